// Writing and reading the representation-analysis input file and the start of modalix.
#include "tools/gmodalix/gmodalix.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/core/environment.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"
#include "tools/front_end/front_end.h"

namespace gmodalix {
namespace {

// A text of blanks alone comes back empty. Only the blank character counts, so tabs stay.
std::string rtrim(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}
// The test for npos is needed here: substr from npos would throw on a blank text.
std::string ltrim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}
// Removes the first word of s and left-adjusts the rest; returns the word.
std::string cut_word(std::string& s) {
  // The caller's text shrinks in place, so repeated calls walk along a line: "ATOM Fe Fe 0.5"
  // gives "ATOM" and leaves "Fe Fe 0.5". A blank text gives an empty word and stays empty.
  s = ltrim(s);
  const auto b = s.find(' ');
  std::string w = b == std::string::npos ? s : s.substr(0, b);
  s = b == std::string::npos ? std::string() : ltrim(s.substr(b));
  return w;
}
std::string fixed(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  return buf;
}
// Exactly w characters, cut or padded: "Fe" with 4 gives "Fe  ". The padding keeps the columns
// after it in place.
std::string left(const std::string& s, std::size_t w) {
  std::string r = s.substr(0, std::min(s.size(), w));
  r.resize(w, ' ');
  return r;
}
// The numbers of a text (blank or comma separated); the scan stops at the first word that is
// not one.
std::vector<double> numbers(const std::string& text) {
  std::string t = text;
  for (char& c : t)
    if (c == ',') c = ' ';
  std::istringstream in(t);
  std::vector<double> v;
  std::string w;
  while (in >> w) {
    const std::optional<double> d = number_words::whole_real(w);
    if (!d) break;
    v.push_back(*d);
  }
  return v;
}
// The part of a label before its first underscore: "Fe_1" gives "Fe", a label without one gives a
// blank group.
std::string group_of(const std::string& label) {
  const auto u = label.find('_');
  return u == std::string::npos ? std::string() : label.substr(0, u);
}

// The item of a line by its keyword: SPGR and GEN are the space group, ATOM and SUBL the atoms.
std::string item_of(const std::string& raw) {
  // Four characters decide, so TITLE matches as TITL and BASIR as BASI; the padding lets a bare
  // GEN match "GEN ".
  const std::string kw = KSX_String_Utilities::u_case(left(ltrim(raw), 4));
  if (kw == "TITL" || kw == "KVEC" || kw == "BASI" || kw == "ATOM") return kw;
  if (kw == "SPGR" || kw == "GEN ") return "SPGR";
  if (kw == "SUBL") return "ATOM";
  return {};
}

// The lines written for the job, each with its item (atoms and sublattice blocks are one item).
std::vector<front_end::Keyed_Line> smb_lines(const Gmodalix_Job& job) {
  std::vector<front_end::Keyed_Line> t;
  auto put = [&t](const std::string& s) { t.push_back({item_of(s), s}); };
  // Position lines start with "At", which item_of does not know, so their key is given outright;
  // they must be replaced together with their SUBL line.
  auto put_position = [&t](const std::string& s) { t.push_back({"ATOM", s}); };
  put("TITLE " + rtrim(job.title));
  // A comma marks generators; a symbol without one goes out as SPGR.
  if (job.space_group.find(',') != std::string::npos)
    put("GEN  " + rtrim(job.space_group));
  else
    put("SPGR  " + rtrim(job.space_group));
  put("KVEC " + fixed(job.kvec[0], 8, 4) + fixed(job.kvec[1], 8, 4) + fixed(job.kvec[2], 8, 4) + " " +
      left(job.zone_label, 2));
  put(std::string("BASIR") + (job.polar == 0 ? " AXIAL" : "") + (job.in_unit_cell == 1 ? " CEL" : ""));
  // The count is held to the ten places of the atoms array before it is used as an index.
  const int n = std::max(0, std::min(job.atom_count, 10));
  auto xyz = [&](const Gmodalix_Atom& a) { return fixed(a.x, 9, 5) + fixed(a.y, 9, 5) + fixed(a.z, 9, 5); };
  if (n >= 1 && !job.sublattices) {
    for (int i = 0; i < n; ++i) {
      const Gmodalix_Atom& a = job.atoms[i];
      put("ATOM " + left(a.label, 4) + " " + left(a.label, 4) + xyz(a));
    }
  } else if (n >= 1) {
    int i = 0;
    while (i < n) {
      // Neighbouring atoms of one group form a block: Fe_1, Fe_2, O_1 give a SUBL of 2 for Fe,
      // then one of 1 for O. A group that comes back later in the list opens a second block.
      const std::string g = group_of(rtrim(job.atoms[i].label));
      int j = i;
      while (j < n && group_of(rtrim(job.atoms[j].label)) == g) ++j;
      char count[16];
      std::snprintf(count, sizeof count, "%6d", j - i);
      put("SUBL " + left(g, 4) + count);
      for (int k = i; k < j; ++k) put_position("At   " + xyz(job.atoms[k]));
      i = j;
    }
  }
  return t;
}

}  // namespace

std::string Modalix_Smb_Text(const Gmodalix_Job& job) {
  return front_end::merge_job_lines(job.file_lines, job.written_as_read, smb_lines(job));
}

// The file is named after code, while reading goes by file_path.
std::string Write_Modalix_Smb(const Gmodalix_Job& job) {
  const std::string name = rtrim(job.code) + ".smb";
  if (!platform::write_text_file(name, Modalix_Smb_Text(job))) return " => Error writing file: " + name;
  return {};
}

// A blank path or a missing file returns before anything in the job is changed.
std::string Read_Modalix_Smb(Gmodalix_Job& job) {
  if (rtrim(job.file_path).empty()) return {};
  const std::string name = rtrim(job.file_path) + ".smb";
  if (!platform::file_exists(name)) return "File not exists";
  // Binary mode keeps the line ends as they stand in the file, since read_job_lines records each
  // one for writing back.
  std::ifstream in(name, std::ios::binary);
  job.file_lines = front_end::read_job_lines(in);
  for (front_end::Keyed_Line& l : job.file_lines) l.key = item_of(l.text);
  // add_atom appends at atom_count, so a second read must start from zero.
  job.atom_count = 0;
  auto add_atom = [&job](const std::string& label, double x, double y, double z) {
    // The list holds ten atoms: further atoms of the file are dropped.
    if (job.atom_count >= 10) return;
    job.atoms[job.atom_count++] = Gmodalix_Atom{label.substr(0, std::min<std::size_t>(label.size(), 4)), x, y, z};
  };
  const std::size_t n_lines = job.file_lines.size();
  // The loop runs by index because a SUBL block moves li past its own position lines.
  for (std::size_t li = 0; li < n_lines; ++li) {
    std::string raw = job.file_lines[li].text;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Only this copy is cut to 80 characters; file_lines keeps the full text for writing back.
    if (raw.size() > 80) raw.resize(80);
    std::string line = ltrim(raw);
    const std::string kw = KSX_String_Utilities::u_case(left(line, 4));
    if (kw == "TITL") {
      cut_word(line);
      job.title = rtrim(line);
    } else if (kw == "SPGR" || kw == "GEN ") {
      cut_word(line);
      job.space_group = rtrim(line);
    } else if (kw == "KVEC") {
      cut_word(line);
      // Without this trim the last blank could be a trailing one and the label would come out
      // empty. "0.5 0 0 X" splits into the label "X" and the numbers "0.5 0 0".
      line = rtrim(line);
      // The label is the text after the last blank, the whole rest when it holds none.
      const auto b = line.rfind(' ');
      job.zone_label = line.substr(b == std::string::npos ? 0 : b + 1, 2);
      if (b == std::string::npos) continue;
      const std::vector<double> v = numbers(line.substr(0, b));
      // Any other count of numbers leaves kvec as it was.
      if (v.size() == 3) job.kvec = {v[0], v[1], v[2]};
    } else if (kw == "BASI") {
      job.polar = line.find("AXIAL") == std::string::npos ? 1 : 0;
      job.in_unit_cell = line.find("CEL") == std::string::npos ? 0 : 1;
    } else if (kw == "ATOM") {
      job.sublattices = 0;
      cut_word(line);
      const std::string label = cut_word(line);
      // The label stands twice on an ATOM line, as smb_lines writes it; the second is dropped so
      // that the numbers come first.
      cut_word(line);
      const std::vector<double> v = numbers(line);
      if (v.size() == 3) add_atom(label, v[0], v[1], v[2]);
    } else if (kw == "SUBL") {
      // The last ATOM or SUBL line read decides which layout the job has.
      job.sublattices = 1;
      cut_word(line);
      std::string label = cut_word(line);
      if (label.size() > 4) label.resize(4);
      const std::vector<double> v = numbers(line);
      const int m = v.empty() ? 0 : static_cast<int>(v[0]);
      for (int i = 1; i <= m; ++i) {
        // Taking the line here keeps the outer loop from reading it as a keyword line. A count
        // larger than the lines left ends at the end of the file.
        if (++li >= n_lines) break;
        // The position lines belong to the block.
        job.file_lines[li].key = "ATOM";
        std::string pos = job.file_lines[li].text;
        if (pos.size() > 80) pos.resize(80);
        // The first four characters are the line's tag and are skipped.
        const std::vector<double> x = numbers(pos.size() > 4 ? pos.substr(4) : std::string());
        // A position line without three numbers gives no atom.
        if (x.size() < 3) continue;
        // The number is the line's place in the block, so a line skipped above leaves a gap: Fe_1,
        // then Fe_3.
        add_atom(rtrim(label) + "_" + std::to_string(i), x[0], x[1], x[2]);
      }
    }
  }
  // This must follow the whole parse. Both sides of the later comparison come from smb_lines, so a
  // file's own spacing or number format does not count as an edit.
  job.written_as_read = smb_lines(job);
  return {};
}

std::string Run_Modalix(const Gmodalix_Job& job, const std::string& program) {
  return front_end::run_on_code(program, job.code, job.file_path);
}

}  // namespace gmodalix
