// The ruvenda program: file names, the molecules, frame points and cell of the input, the
// console listing and the report.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "symmetry/cell_checks.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "tools/ruvenda/ruvenda.h"

namespace ruvenda {

namespace {

namespace fu = file_units;
namespace MC = KSX_Molecular_Crystals;
constexpr int Con = fu::Stdout_Unit;

void put(int u, const std::string& text) { fu::write_line(u, text); }

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string left_adjusted(const std::string& s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? "" : s.substr(p);
}

// Input that cannot be converted: the message names the file and the line.
struct Input_Error {
  int line;
  std::string what;
};

// The text of a line before its "!" comment.
std::string without_comment(const std::string& text) {
  const std::size_t bang = text.find('!');
  return bang == std::string::npos ? text : text.substr(0, bang);
}

// A NUL byte would be copied into the labels and names of the report.
void refuse_nul(const std::string& line, int n) {
  if (without_comment(line).find('\0') != std::string::npos) throw Input_Error{n, "the line holds a NUL byte"};
}

// The numbers of a keyword's text, blank- or comma-separated, up to its "!" comment: false when
// the first n words are not n numbers. extra gets the count of further words that are numbers,
// which the keyword does not take (a decimal comma would otherwise shift the fields).
bool read_reals(const std::string& text, std::size_t n, std::vector<double>& v, std::size_t& extra) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : without_comment(text) + " ") {
    if (c == ' ' || c == ',') {
      if (!cur.empty()) w.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  v.assign(n, 0.0);
  extra = 0;
  if (w.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!fixfmt::parse_free_real(w[i], v[i])) return false;
  double x = 0;
  for (std::size_t i = n; i < w.size(); ++i)
    if (fixfmt::parse_free_real(w[i], x)) ++extra;
  return true;
}

// Coordinates, frame points and cell values beyond this size are slips of the pen; their
// products would overflow the conversions.
constexpr double Value_Limit = 1.0e4;

bool sensible(double v) { return std::isfinite(v) && std::fabs(v) <= Value_Limit; }

std::vector<std::string> blank_words(const std::string& text) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : text + " ") {
    if (c == ' ') {
      if (!cur.empty()) w.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  return w;
}

// How many of the words, from the first, are numbers as the block reader reads them; v gets
// their values.
std::size_t numbers_read(const std::vector<std::string>& words, std::vector<double>& v) {
  std::string text;
  for (const std::string& w : words) text += w + " ";
  v.assign(10, 0.0);
  std::vector<int> iv(10, 0);
  int count = 0;
  KSX_String_Utilities::GETNUM(text, v, iv, count);
  return static_cast<std::size_t>(count);
}

// The atom lines of a molecule block that the reader took from lines header .. last: each must
// be an atom line (not the next keyword) whose words after the label and the species are
// numbers as the reader reads them: three coordinates of a sensible size, then at most the
// connectivity, Biso and Occ. The reader itself takes missing coordinates as zeros and stops at
// the first word that is no number, giving the rest their defaults.
void check_atom_lines(const std::vector<std::string>& lines, int header, int last, const Molecule_Type& m) {
  int at = header;
  auto next = [&]() {
    while (++at <= last) {
      const std::string l = left_adjusted(lines[at - 1]);
      if (l.empty() || l[0] != '!') return true;
    }
    return false;
  };
  const std::string name = fixfmt::trimmed(m.Molecule_Name);
  const std::string head = lower(left_adjusted(lines[header - 1]));
  if (head.rfind("molex", 0) == 0) {
    int skip = 2;
    for (std::size_t c = 0; c < 3; ++c)
      if (c < m.Thermal_Type.size() && m.Thermal_Type[c] == "TLS"[c]) skip += 2;
    for (int k = 0; k < skip; ++k) next();
  }
  for (int i = 1; i <= m.N_Atoms; ++i) {
    if (!next()) return;
    auto w = blank_words(without_comment(left_adjusted(lines[at - 1])));
    const std::string first = w.empty() ? "" : lower(w[0]);
    if (w.empty() || first.rfind("xyz_frame", 0) == 0 || first.rfind("mole", 0) == 0 || first.rfind("cel", 0) == 0)
      throw Input_Error{at, "the block of molecule " + name + " ends before its " + std::to_string(m.N_Atoms) +
                                " atoms"};
    const bool vary = w.size() > 1 && lower(w.back()).rfind("vary", 0) == 0;
    if (vary) w.pop_back();
    const std::vector<std::string> after_species(w.begin() + std::min<std::size_t>(2, w.size()), w.end());
    std::vector<double> v;
    const std::size_t read = numbers_read(after_species, v);
    if (read < 3 || !sensible(v[0]) || !sensible(v[1]) || !sensible(v[2]))
      throw Input_Error{at, "atom " + w[0] + " needs three coordinates, numbers no larger than 1e4 in size"};
    if (read < after_species.size())
      throw Input_Error{at, "atom " + w[0] + ": \"" + after_species[read] + "\" is no number; after its species an "
                            "atom line takes at most x y z N1 N2 N3 Biso Occ"};
    if (!std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(read), [](double x) { return std::isfinite(x); }))
      throw Input_Error{at, "atom " + w[0] + " holds a number beyond the range of reals"};
    if (vary && next()) {
      const auto c = blank_words(without_comment(left_adjusted(lines[at - 1])));
      if (numbers_read(c, v) != c.size())
        throw Input_Error{at, "the codes line of atom " + w[0] + " takes three or five numbers"};
    }
  }
}

std::string ask(const std::string& prompt) {
  fu::write_text(Con, prompt);
  fu::flush(Con);
  std::string line;
  if (fu::read_line(fu::Stdin_Unit, line) != fu::IO_OK) line.clear();
  return fixfmt::trimmed(line.substr(0, std::min<std::size_t>(line.size(), 150)));
}

void get_file_names(Ruvenda_State& R, const std::vector<std::string>& args) {
  R.No_Input = false;
  R.Input_Name.clear();
  R.Report_Name.clear();
  if (args.empty()) {
    R.Input_Name = ask(" =>  Input Data File (.kxf ): ");
    R.Report_Name = ask(" => Output Data File (.tpcr): ");
  } else if (args.size() <= 2) {
    R.Input_Name = fixfmt::trimmed(args[0]);
    if (args.size() == 2) R.Report_Name = fixfmt::trimmed(args[1]);
  } else {
    R.No_Input = true;
    return;
  }
  R.Input_Name = left_adjusted(R.Input_Name);
  R.Report_Name = left_adjusted(R.Report_Name);
  if (R.Input_Name.empty()) {
    R.No_Input = true;
    return;
  }
  if (!file_names::has_dot(R.Input_Name)) R.Input_Name += ".kxf";
  if (R.Report_Name.empty()) R.Report_Name = R.Input_Name;
  const std::size_t dot = file_names::first_dot(R.Report_Name);
  R.Report_Name = dot != std::string::npos ? R.Report_Name.substr(0, dot + 1) + "tpcr"
                                           : R.Report_Name + ".tpcr";
}

// The first word of a line (left-adjusted), in lower case.
std::string keyword_of(const std::string& line) {
  const std::string l = left_adjusted(line);
  return lower(l.substr(0, l.find(' ')));
}

// Keywords of a KXF file that other readers of the suite take; this program passes over them.
bool kxf_keyword(const std::string& k) {
  static const char* const words[] = {"spgr", "spaceg", "subg", "atom", "u_ij", "b_ij", "beta", "title",
                                      "npatt", "cmdl", "wave", "rngsl", "trans"};
  if (k.rfind("phase_", 0) == 0 || k.rfind("patt_", 0) == 0) return true;
  return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return k == w; });
}

using Mat3 = std::array<std::array<double, 3>, 3>;

Vec3 orthogonal(const Mat3& T, const Vec3& a, const Vec3& b) {
  Vec3 d{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d[i] += T[i][j] * (a[j] - b[j]);
  return d;
}

double length(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Why the three points give no frame (blank when they give one): z runs along P1 - P3 and x
// lies in the plane of P1 - P3 and P2 - P3, so neither may vanish and they must not be parallel.
std::string frame_fault(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Mat3& T) {
  constexpr double Shortest = 1.0e-4;  // Angstrom
  constexpr double Smallest_Sine = 1.0e-5;
  const Vec3 u = orthogonal(T, p1, p3), v = orthogonal(T, p2, p3);
  if (length(u) < Shortest) return "P1 and P3 coincide";
  if (length(v) < Shortest) return "P2 and P3 coincide";
  const Vec3 c{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  if (length(c) < Smallest_Sine * length(u) * length(v)) return "the three points lie on one line";
  return "";
}

// Molecules, frame points and cell of the input lines. Lines of no use to the run (a keyword
// that neither this program nor a KXF reader knows, a frame line of no molecule) are noted on
// the console.
void read_molecules(Ruvenda_State& R, const std::vector<std::string>& lines) {
  const int nlines = static_cast<int>(lines.size());
  std::vector<bool> used(lines.size(), false);
  std::array<int, Max_Molecules> frame_line{};
  R.N_Molecules = 0;
  R.Molecules.assign(Max_Molecules, Molecule_Type{});
  int next = 1;  // line where the reader goes on
  while (R.N_Molecules < Max_Molecules) {
    ++R.N_Molecules;
    int start = next;
    MC::Read_Molecule_Lines(lines, start, nlines, R.Molecules[R.N_Molecules - 1]);
    if (MC::Molecule_Error || next > nlines) {
      if (R.N_Molecules == 1)
        put(Con, "  Error in read_molecule: " + fixfmt::trimmed(MC::Molecule_Error_Text));
      // The end of the file ends the reading; a block that is there but cannot be read is an
      // error, not a molecule less, named at the line where the reader stopped.
      for (int h = next; MC::Molecule_Error && h <= nlines; ++h)
        if (lower(left_adjusted(lines[h - 1])).rfind("mole", 0) == 0)
          throw Input_Error{start >= h && start <= nlines ? start : h,
                            "the molecule block cannot be read: " + fixfmt::trimmed(MC::Molecule_Error_Text)};
      --R.N_Molecules;
      next = nlines + 1;
      break;
    }
    int header = next;
    while (header < start && lower(left_adjusted(lines[header - 1])).rfind("mole", 0) != 0) ++header;
    for (int n = header; n <= start; ++n) {
      refuse_nul(lines[n - 1], n);
      used[n - 1] = true;
    }
    check_atom_lines(lines, header, start, R.Molecules[R.N_Molecules - 1]);
    // Lines after the block up to the next one: an XYZ_Frame line gives its frame.
    int k = start + 1;
    for (; k <= nlines; ++k) {
      const std::string l = lower(left_adjusted(lines[k - 1].substr(0, 132)));
      if (l.rfind("xyz_frame", 0) == 0) {
        refuse_nul(l, k);
        std::vector<double> v;
        std::size_t extra = 0;
        // A frame line that cannot be read would leave the molecule without its frame.
        if (!read_reals(l.size() > 9 ? l.substr(9) : "", 9, v, extra))
          throw Input_Error{k, "XYZ_Frame needs nine numbers, the fractional coordinates of its three points"};
        if (extra > 0)
          throw Input_Error{k, "XYZ_Frame takes nine numbers, the line holds " + std::to_string(9 + extra)};
        if (!std::all_of(v.begin(), v.end(), sensible))
          throw Input_Error{k, "XYZ_Frame points must be numbers no larger than 1e4 in size"};
        const int m = R.N_Molecules - 1;
        R.P1[m] = {v[0], v[1], v[2]};
        R.P2[m] = {v[3], v[4], v[5]};
        R.P3[m] = {v[6], v[7], v[8]};
        R.Has_XYZ_Frame[m] = true;
        frame_line[m] = k;
        used[k - 1] = true;
        ++k;
        break;
      } else if (l.rfind("mole", 0) == 0) {
        break;
      }
    }
    next = k;
  }
  MC::Reset_Molecule_Error();
  // A CELL line that cannot give a cell is an error: the run would go on without one, or with
  // the cell of an earlier line, and convert the molecules wrongly.
  for (int n = 1; n <= nlines; ++n) {
    const std::string& line = lines[n - 1];
    const std::string l = lower(left_adjusted(line.substr(0, std::min<std::size_t>(line.size(), 132))));
    if (l.rfind("cel", 0) != 0) continue;
    used[n - 1] = true;
    refuse_nul(l, n);
    std::vector<double> v;
    std::size_t extra = 0;
    if (!read_reals(l.size() > 4 ? l.substr(4) : "", 6, v, extra) || !std::all_of(v.begin(), v.end(), sensible))
      throw Input_Error{n, "CELL needs a b c alpha beta gamma, numbers no larger than 1e4 in size"};
    if (extra > 0)
      throw Input_Error{n, "CELL takes six numbers, a b c alpha beta gamma; the line holds " + std::to_string(6 + extra)};
    // A flat cell would give metrics of no meaning and the neighbour search would not end.
    if (!cell_checks::possible_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}))
      throw Input_Error{n, "the cell is refused: its edges must be positive and its angles give a positive volume"};
    KSX_Crystal_Metrics::Crys_Error = false;
    KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, R.Cell,
                                          std::string("A"));
    if (KSX_Crystal_Metrics::Crys_Error)
      throw Input_Error{n, "the cell is refused: " + fixfmt::trimmed(left_adjusted(KSX_Crystal_Metrics::Crys_Error_Text))};
    R.Cell_Given = true;
  }
  // The frame points are fractional coordinates: without a cell they place nothing.
  for (int m = 0; m < R.N_Molecules; ++m) {
    if (!R.Has_XYZ_Frame[m]) continue;
    if (!R.Cell_Given) throw Input_Error{frame_line[m], "XYZ_Frame needs the cell, and the file has no CELL line"};
    const std::string fault = frame_fault(R.P1[m], R.P2[m], R.P3[m], R.Cell.Cr_Orth_cel);
    if (!fault.empty()) throw Input_Error{frame_line[m], "the XYZ_Frame points give no frame: " + fault};
  }
  // Blocks after the tenth are not read, and their lines are not looked at.
  int looked_at = nlines;
  for (int n = next; n <= nlines && looked_at == nlines; ++n)
    if (lower(left_adjusted(lines[n - 1])).rfind("mole", 0) == 0) looked_at = n - 1;
  for (int n = 1; n <= looked_at; ++n) {
    const std::string k = keyword_of(lines[n - 1]);
    if (used[n - 1] || k.empty() || k[0] == '!' || kxf_keyword(k)) continue;
    const std::string word = fixfmt::trimmed(left_adjusted(lines[n - 1]).substr(0, k.size()));
    if (k.rfind("xyz_frame", 0) == 0)
      put(Con, " => Line " + std::to_string(n) + " of file " + R.Input_Name +
                   ": an XYZ_Frame line that follows no molecule block, ignored");
    else
      put(Con, " => Line " + std::to_string(n) + " of file " + R.Input_Name + ": unknown keyword \"" + word +
                   "\", the line is ignored");
  }
}

// " (<reason>)", the reason of the last failed open or close of unit; blank without.
std::string reason_text(int unit) {
  const std::string r = fu::failure_reason(unit);
  return r.empty() ? "" : " (" + r + ")";
}

}  // namespace

int Main_Ruvenda(const std::vector<std::string>& args) {
  Ruvenda_State R;
  get_file_names(R, args);
  bool report_open = false;
  if (!R.No_Input) {
    std::error_code ec;
    if (std::filesystem::is_directory(R.Input_Name, ec)) {
      put(Con, " => Error opening file: " + R.Input_Name + " (Is a directory)");
      return 1;
    }
    std::ifstream in(R.Input_Name);
    if (!in) {
      put(Con, " => Error opening file: " + R.Input_Name + " (the file cannot be read)");
      return 1;
    }
    std::vector<std::string> lines;
    for (std::string l; file_units::get_line(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      // A TAB separates words as a blank does, for this program and for the block reader.
      std::replace(l.begin(), l.end(), '\t', ' ');
      lines.push_back(l);
    }
    // Opening the report would truncate its own input (a name typed twice, a link) before it
    // is read, so the run stops with nothing written.
    if (fu::same_file(R.Input_Name, R.Report_Name)) {
      put(Con, " => Error: the output file " + R.Report_Name + " is the input file " + R.Input_Name +
                   "; nothing is written");
      return 1;
    }
    if (fu::open(Report_Unit, R.Report_Name, fu::Mode::Replace) != fu::IO_OK) {
      put(Con, " => Error opening file: " + R.Report_Name + reason_text(Report_Unit));
      return 1;
    }
    report_open = true;
    try {
      read_molecules(R, lines);
    } catch (const Input_Error& e) {
      put(Con, " => Error in the input file: " + R.Input_Name + ", line " + std::to_string(e.line) + ": " + e.what);
      std::string shown = fixfmt::trimmed(left_adjusted(lines[e.line - 1]));
      std::replace(shown.begin(), shown.end(), '\0', ' ');
      put(Con, "    " + shown);
      // The report of an earlier run stays as it was.
      fu::close(Report_Unit, false);
      return 1;
    }
  }
  // Every stop on an error returns exit status 1, so a run that computed nothing never
  // reports success.
  if (R.N_Molecules == 0) {
    put(Con, " => No molecule is loaded!... program interrupted!");
    if (!R.No_Input) put(Con, " => File: " + R.Input_Name);
    // The report of an earlier run stays as it was.
    if (report_open) fu::close(Report_Unit, false);
    return 1;
  }
  if (!R.Cell_Given) put(Con, " => No cell given! ... program interrupted!");

  const std::string dash = "  ----------------------------------------------------------------------";
  const std::string banner[] = {dash, "  PROGRAM RUVENDA: Conversion of molecules to rigid bodies for Tavrel",
                                dash, "                  (THK -- Pendrix version: December 2004)",
                                std::string(18, ' ')};
  for (const std::string& l : banner) put(Report_Unit, l);
  put(Report_Unit, "  Information about the unit cell and reference frames: ");
  for (const std::string& l : banner) put(Con, l);
  put(Con, fixfmt::write("(a,i2)", " => Number of molecules read: ", R.N_Molecules));
  for (int i = 1; i <= R.N_Molecules; ++i) {
    const Molecule_Type& m = R.Molecules[i - 1];
    put(Con, fixfmt::write("(a,i2,a)", "        Name of molecule #", i,
                           ": " + fixfmt::trimmed(m.Molecule_Name)));
    put(Con, "        Type of coordinates : " + m.Coordinates_Type);
  }
  const std::vector<int> failed = Convert_Molecule_Coordinates(R);
  if (!failed.empty()) {
    std::string which;
    for (int i : failed) which += (which.empty() ? "#" : ", #") + std::to_string(i);
    put(Con, " => Error: the conversion of molecule " + which + " failed; the file " + R.Report_Name +
                 " is not written");
    // The report of an earlier run stays as it was.
    fu::close(Report_Unit, false);
    return 1;
  }
  put(Con, " => Program finished ... see output file: " + R.Report_Name);
  if (fu::close(Report_Unit) != fu::IO_OK) {
    put(Con, " => Error writing file: " + R.Report_Name + reason_text(Report_Unit));
    return 1;
  }
  return 0;
}

}  // namespace ruvenda
