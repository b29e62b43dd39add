// Line source and template reading of the control file.
#include <algorithm>
#include "tavrel/reader/pcr_input.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "tavrel/file_opening.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace tavrel::pcr {

namespace su = KSX_String_Utilities;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Runs of separators collapse, so no empty word is produced: with commas on, "1,,2" gives two
// words, not three. With commas off, a comma stays part of its word.
std::vector<std::string> split_words(std::string_view s, bool commas = false) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (is_blank(s[i]) || (commas && s[i] == ','))) ++i;
    std::size_t j = i;
    while (j < s.size() && !is_blank(s[j]) && !(commas && s[j] == ',')) ++j;
    if (j > i) w.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

// A Fortran-style real: digits with an optional point and exponent (E or D), finite.
bool to_real(const std::string& w, double& v) {
  const std::optional<double> x = number_words::whole_real(w, true);
  // v is written only on success, so a caller's preset value survives a refused word.
  if (!x || !std::isfinite(*x)) return false;
  v = *x;
  return true;
}

// A whole number that fits an int (its negative too: INT_MIN is refused).
bool to_int(const std::string& w, int& v) {
  const std::optional<int> x = number_words::whole_int(w);
  if (!x || *x == INT_MIN) return false;
  v = *x;
  return true;
}

}  // namespace

bool Load_From_Unit(job::Refinement_Job& J, int unit) {
  // Replacing the whole source drops the lines, the read position and any oversized code word
  // noted in an earlier load, even when the unit turns out to have no file.
  J.Reader.Input = Source{};
  if (!file_units::is_connected(unit)) return false;
  J.Reader.Input.File = file_units::name_of(unit);
  std::string line;
  while (file_units::read_line(unit, line) == file_units::IO_OK) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    J.Reader.Input.Lines.push_back(line);
  }
  return true;
}

// Next is the 0-based index of the line to read. Once a line has been read, it therefore equals
// that line's 1-based number, which is why the messages and Code_Word use it directly.
bool Read_Line(job::Refinement_Job& J, std::string& line) {
  if (J.Reader.Input.Next >= static_cast<int>(J.Reader.Input.Lines.size())) {
    line.clear();
    return false;
  }
  line = J.Reader.Input.Lines[static_cast<std::size_t>(J.Reader.Input.Next++)];
  return true;
}

// Moves the position only; the line stays stored and the next Read_Line returns it again. A read
// that failed at the end did not advance Next, so stepping back after one gives the last line
// again.
void Step_Back(job::Refinement_Job& J) {
  if (J.Reader.Input.Next > 0) --J.Reader.Input.Next;
}

bool At_End(job::Refinement_Job& J) { return J.Reader.Input.Next >= static_cast<int>(J.Reader.Input.Lines.size()); }

void Debug_Echo(job::Refinement_Job& J, std::string_view line) {
  if (!J.Reader.Debug_Pcr) return;
  if (!file_units::is_connected(Debug_Unit)) {
    if (!Open_Result_Unit(J, Debug_Unit, "debug_PCR.lst", file_units::Mode::Write)) {
      // A listing that can't be opened switches the echo off, so the reading goes on and the
      // opening is not tried again for each line.
      J.Reader.Debug_Pcr = false;
      return;
    }
  }
  file_units::write_line(Debug_Unit, fixfmt::trim_right(line));
}

void Content_Error(job::Refinement_Job& J, const std::vector<std::string>& lines) {
  J.Reader.Pcr_Error = 100;
  J.Reader.Pcr_Messages.clear();
  for (const auto& l : lines) J.Reader.Pcr_Messages.push_back(l.substr(0, 132));
}

// A name is handed to the system as a text that ends at its first NUL byte: the file opened or
// written would be another than the line names (unsafe handling of outside input). Other lines
// are read as they stand.
bool Nul_In_File_Name(job::Refinement_Job& J, const std::string& name) {
  if (name.find('\0') == std::string::npos) return false;
  Content_Error(J, {" NUL character (byte 0) in the file name of this line"});
  return true;
}

std::string Line_Location(job::Refinement_Job& J, int line) {
  return " => Control file: " + J.Reader.Input.File + "  line: " + std::to_string(line);
}

double Code_Word(job::Refinement_Job& J, double c) {
  if (J.Reader.Input.Huge_Code_Line == 0 && Code_Number(c) == INT_MAX) {
    J.Reader.Input.Huge_Code = c;
    J.Reader.Input.Huge_Code_Line = J.Reader.Input.Next;
  }
  return c;
}

bool Check_Code_Words(job::Refinement_Job& J) {
  if (J.Reader.Input.Huge_Code_Line == 0) return true;
  Content_Error(J, {" => Code word too large to name a parameter: " +
                 KSX_String_Utilities::pack_string(fixfmt::ES(J.Reader.Input.Huge_Code, 12, 4, 3))});
  // The reading may have moved well past the word by now, so the error is tied to the line stored
  // with it rather than to the current position.
  J.Reader.Input.Error_Line = J.Reader.Input.Huge_Code_Line;
  return false;
}

bool Check_Fmt(job::Refinement_Job& J, std::string line, std::string_view tmpl, Fields& out) {
  su::init_findfmt(J.Reader.Input.Next - 1);
  std::string fmt;
  // The read format of a long template (the 101 flags of a mode-selection line, 36 shape
  // indices) needs more room than the usual 132 characters.
  su::FindFMT(0, line, tmpl, fmt, std::nullopt,
              std::max<std::size_t>(132, 12 * tmpl.size()));
  if (su::FindFMT_Error_Number != 0) {
    J.Reader.Pcr_Error = su::FindFMT_Error_Number;
    // At most five of the checker's messages are passed on, added after those already in the list.
    // If it left none, the line number is reported instead.
    for (int k = 0; k < su::FindFMT_Messages.nlines && k < 5; ++k)
      J.Reader.Pcr_Messages.push_back(su::FindFMT_Messages.txt[static_cast<std::size_t>(k)]);
    if (su::FindFMT_Messages.nlines == 0)
      J.Reader.Pcr_Messages.push_back(" => Please check your input file at line: " +
                             fixfmt::I(J.Reader.Input.Next, 6) + " !");
    return false;
  }
  // The old contents of out are dropped only after the template check passes. A number refused
  // further down leaves out partly filled, so it is usable only when the result is true.
  out = Fields{};
  out.Line = line;
  const std::vector<std::string> words = split_words(line);
  // A number the template accepts but that does not fit its variable is a read error.
  auto unreadable = [&] {
    J.Reader.Pcr_Error = 2;
    J.Reader.Pcr_Messages.push_back(" => Please check your input file at line: " +
                           fixfmt::I(J.Reader.Input.Next, 6) + " !");
    return false;
  };
  std::size_t k = 0;
  // Word k of the line belongs to letter k of the template. Num and Words both grow by one entry
  // per letter, so either is indexed by template position: "ff3" on "3.5 120 BVS" gives Num 3.5,
  // 120, 0 and Words "", "", "BVS".
  for (char c : tmpl) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Letters beyond the last word still get an entry, 0 or an empty text, so callers can index
    // every template position.
    const bool have = k < words.size();
    if (u == 'I') {
      int v = 0;
      if (have && !to_int(words[k], v)) return unreadable();
      out.Num.push_back(static_cast<double>(v));
      out.Words.push_back("");
    } else if (u == 'F') {
      double v = 0.0;
      if (have && !to_real(words[k], v)) return unreadable();
      out.Num.push_back(v);
      out.Words.push_back("");
    } else {
      std::size_t width = 0;
      // A digit or letter gives the greatest length of a text word: '4' keeps 4 characters, 'A' 10
      // and 'B' 11. Longer words are cut, not refused.
      if (u >= '1' && u <= '9') width = static_cast<std::size_t>(u - '0');
      else width = static_cast<std::size_t>(u - 'A' + 10);
      std::string w = have ? words[k] : std::string();
      if (w.size() > width) w.resize(width);
      out.Num.push_back(0.0);
      out.Words.push_back(w);
    }
    ++k;
  }
  return true;
}

bool Find_Fmt(job::Refinement_Job& J, std::string_view tmpl, Fields& out) {
  std::string line;
  for (;;) {
    if (!Read_Line(J, line)) {
      // The end of the file has its own code, -1, which sets it apart from a content error (100)
      // and an unreadable number (2).
      J.Reader.Pcr_Error = -1;
      J.Reader.Pcr_Messages.push_back(" => Non FATAL End of file !,  logical unit: " +
                             fixfmt::I(Pcr_Unit, 4));
      return false;
    }
    Debug_Echo(J, line);
    const std::string t = Trim(line);
    // The empty test must come first, since line[0] is looked at only when the line has text. A
    // "!" after leading blanks does not make a comment here; such a line goes on to the template
    // check.
    if (t.empty() || line[0] == '!' || line[0] == '#') continue;
    break;
  }
  return Check_Fmt(J, line, tmpl, out);
}

std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && is_blank(s[a])) ++a;
  while (b > a && is_blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::string Left(std::string_view s) {
  std::size_t a = 0;
  while (a < s.size() && is_blank(s[a])) ++a;
  return std::string(s.substr(a));
}

bool Starts_With(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

int Read_Reals(std::string_view text, int n, std::vector<double>& out) {
  out.clear();
  for (const auto& w : split_words(text, true)) {
    if (static_cast<int>(out.size()) >= n) break;
    double v = 0.0;
    // The first word that is not a real ends the list: "1.0 2.0 x 3.0" gives 2 values. Callers
    // compare the count with n to detect a short line.
    if (!to_real(w, v)) break;
    out.push_back(v);
  }
  return static_cast<int>(out.size());
}

bool Read_Int(std::string_view text, int& v) {
  const auto w = split_words(text, true);
  // Only the first word counts, and v keeps its value when the result is false.
  return !w.empty() && to_int(w[0], v);
}

std::string Word(std::string_view line, int k) {
  const auto w = split_words(line);
  return k >= 0 && k < static_cast<int>(w.size()) ? w[static_cast<std::size_t>(k)] : std::string();
}

// A keyword is a whole word of the line (exact case), not any substring: searched as a
// substring, "dtt1t" would also free dtt1 and "nonzero" the zero point, parameters that the
// line does not name.
bool Has_Keyword(std::string_view line, std::string_view word) {
  for (const auto& w : split_words(line, true))
    if (w == word) return true;
  return false;
}

bool Keyword_Number(std::string_view line, std::string_view word, int& n) {
  const auto w = split_words(line, true);
  for (std::size_t k = 0; k < w.size(); ++k) {
    // The first word that begins with the keyword settles the result; later ones are not tried.
    // For the keyword "back_", both "back_10" and "back_ 10" give 10.
    if (!Starts_With(w[k], word)) continue;
    const std::string rest = w[k].substr(word.size());
    if (!rest.empty()) return Read_Int(rest, n);
    if (k + 1 < w.size()) return Read_Int(w[k + 1], n);
    return false;
  }
  return false;
}

}  // namespace tavrel::pcr
