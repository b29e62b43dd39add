// The ruvenda program: file names, the molecules, frame points and cell of the input, the
// console listing and the report.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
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

// The first n numbers of the text (blank- or comma-separated); false when fewer are there.
bool read_reals(const std::string& text, std::size_t n, std::vector<double>& v) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : text + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!cur.empty()) w.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  v.assign(n, 0.0);
  if (w.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!fixfmt::parse_free_real(w[i], v[i])) return false;
  return true;
}

// Input that cannot be converted: the message names the file and the line.
struct Input_Error {
  int line;
  std::string what;
};

// Coordinates, frame points and cell values beyond this size are slips of the pen; their
// products would overflow the conversions.
constexpr double Value_Limit = 1.0e4;

bool sensible(double v) { return std::isfinite(v) && std::fabs(v) <= Value_Limit; }

std::vector<std::string> blank_words(const std::string& text) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : text + " ") {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) w.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  return w;
}

// The atom lines of a molecule block that the reader took from lines header .. last: each must
// be an atom line (not the next keyword) with three numbers of a sensible size after the label
// and the species. The reader itself takes missing or unreadable coordinates as zeros.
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
    std::string text = left_adjusted(lines[at - 1]);
    if (const auto bang = text.find('!'); bang != std::string::npos) text.resize(bang);
    auto w = blank_words(text);
    const std::string first = w.empty() ? "" : lower(w[0]);
    if (w.empty() || first.rfind("xyz_frame", 0) == 0 || first.rfind("mole", 0) == 0 || first.rfind("cel", 0) == 0)
      throw Input_Error{at, "the block of molecule " + name + " ends before its " + std::to_string(m.N_Atoms) +
                                " atoms"};
    const bool vary = w.size() > 1 && lower(w.back()).rfind("vary", 0) == 0;
    if (vary) w.pop_back();
    double v = 0;
    for (std::size_t j = 2; j < 5; ++j)
      if (j >= w.size() || !fixfmt::parse_free_real(w[j], v) || !sensible(v))
        throw Input_Error{at, "atom " + w[0] + " needs three coordinates, numbers no larger than 1e4 in size"};
    if (vary) next();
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

// Molecules, frame points and cell of the input lines.
void read_molecules(Ruvenda_State& R, const std::vector<std::string>& lines) {
  const int nlines = static_cast<int>(lines.size());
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
      // error, not a molecule less.
      for (int h = next; MC::Molecule_Error && h <= nlines; ++h)
        if (lower(left_adjusted(lines[h - 1])).rfind("mole", 0) == 0)
          throw Input_Error{h, "the molecule block cannot be read: " + fixfmt::trimmed(MC::Molecule_Error_Text)};
      --R.N_Molecules;
      break;
    }
    int header = next;
    while (header < start && lower(left_adjusted(lines[header - 1])).rfind("mole", 0) != 0) ++header;
    check_atom_lines(lines, header, start, R.Molecules[R.N_Molecules - 1]);
    // Lines after the block up to the next one: an XYZ_Frame line gives its frame.
    int k = start + 1;
    for (; k <= nlines; ++k) {
      const std::string l = lower(left_adjusted(lines[k - 1].substr(0, 132)));
      if (l.rfind("xyz_frame", 0) == 0) {
        std::vector<double> v;
        // A frame line that cannot be read would leave the molecule without its frame.
        if (!read_reals(l.size() > 9 ? l.substr(9) : "", 9, v))
          throw Input_Error{k, "XYZ_Frame needs nine numbers, the fractional coordinates of its three points"};
        if (!std::all_of(v.begin(), v.end(), sensible))
          throw Input_Error{k, "XYZ_Frame points must be numbers no larger than 1e4 in size"};
        const int m = R.N_Molecules - 1;
        R.P1[m] = {v[0], v[1], v[2]};
        R.P2[m] = {v[3], v[4], v[5]};
        R.P3[m] = {v[6], v[7], v[8]};
        R.Has_XYZ_Frame[m] = true;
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
    std::vector<double> v;
    if (!read_reals(l.size() > 4 ? l.substr(4) : "", 6, v) || !std::all_of(v.begin(), v.end(), sensible))
      throw Input_Error{n, "CELL needs a b c alpha beta gamma, numbers no larger than 1e4 in size"};
    KSX_Crystal_Metrics::Crys_Error = false;
    KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, R.Cell,
                                          std::string("A"));
    if (KSX_Crystal_Metrics::Crys_Error)
      throw Input_Error{n, "the cell is refused: " + fixfmt::trimmed(left_adjusted(KSX_Crystal_Metrics::Crys_Error_Text))};
    R.Cell_Given = true;
  }
}

// " (<reason>)", the reason of the last failed open or close of unit; blank without.
std::string reason_text(int unit) {
  const std::string r = fu::failure_reason(unit);
  return r.empty() ? "" : " (" + r + ")";
}

}  // namespace

int Main_Ruvenda(const std::vector<std::string>& args) {
  Ruvenda = Ruvenda_State{};
  Ruvenda_State& R = Ruvenda;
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
      lines.push_back(l);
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
      put(Con, "    " + fixfmt::trimmed(left_adjusted(lines[e.line - 1])));
      // The report of an earlier run stays as it was.
      fu::close(Report_Unit, false);
      return 1;
    }
  }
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
  Convert_Molecule_Coordinates();
  put(Con, " => Program finished ... see output file: " + R.Report_Name);
  if (fu::close(Report_Unit) != fu::IO_OK) {
    put(Con, " => Error writing file: " + R.Report_Name + reason_text(Report_Unit));
    return 1;
  }
  return 0;
}

}  // namespace ruvenda
