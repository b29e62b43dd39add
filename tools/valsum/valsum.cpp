// The valsum program: reads the structure and its keyword lines, has the library build the
// table of neighbours, and writes the listing CODE.bvs with the distributions, the polyhedra
// distortion and the bond-valence sums (and, when asked, the bond-valence map).
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/ksx_structure_input.h"
#include "math/ksx_math_general.h"
#include "symmetry/cell_checks.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "tools/valsum/valsum.h"

namespace valsum {

namespace {

namespace fu = file_units;
using KSX_Bond_Valence::Bvs_Atom_List_Type;

constexpr int Lst = 1;    // listing CODE.bvs
constexpr int Kxf = 2;    // KXF_file.kxf
constexpr int Restr = 3;  // restraints file
constexpr int Con = fu::Stdout_Unit;

void put(int lun, const std::string& text) { fu::write_line(lun, text); }

bool read_int(const std::string& w, int& v) {
  std::size_t p = (w[0] == '+' || w[0] == '-') ? 1 : 0;
  if (p == w.size() || w.find_first_not_of("0123456789", p) != std::string::npos) return false;
  try {
    v = std::stoi(w);
  } catch (...) {
    return false;
  }
  return true;
}

// The text after the keyword word that starts the line, but no earlier than column col: the
// values of "TOLERANCE 35" are read after the whole word, as those of "TOL 35".
std::string values_after(const std::string& line, std::size_t col) {
  std::size_t p = line.find_first_of(" \t");
  if (p == std::string::npos) p = line.size();
  p = std::max(p, col - 1);
  return p < line.size() ? line.substr(p) : std::string();
}

void banner(int lun, int indent) {
  const std::string eq = "                      ==============================";
  const std::string st = "    ***********************************************************************";
  put(lun, fixfmt::write("(/,/,6(A,/))", eq, "                      ====== PROGRAM VALSUM ======",
                         eq, st,
                         "    * Distances, angles and Bond-Valence Sums from  *.kxf or *.cif files  *",
                         st, std::string(indent, ' ') + "(THK - Ostrel, version: February 2010 )"));
}

// Reports of the files that could not be written, on the console.
bool close_file(int unit, const std::string& name) {
  if (fu::close(unit) == fu::IO_OK) return true;
  const std::string reason = fu::failure_reason(unit);
  put(Con, " => Error writing file: " + name + (reason.empty() ? "" : " (" + reason + ")"));
  return false;
}

int line_of(const std::string& file, const std::vector<std::string>& keys);
std::string where(const std::string& file, int line);

// The error report of the bond-valence module's species or table step ("    Species on list: ",
// "    Setting Table: "), with the line of the input that caused it when one is known.
void bvs_step_error(const std::string& step, const std::string& file, int line) {
  const std::string mess = step + fixfmt::trimmed(KSX_Bond_Valence::Bvs_Error_Text);
  put(Con, "\n" + mess);
  if (line > 0) put(Con, where(file, line));
  put(Con, " => PROGRAM VALSUM finished in error!\n");
  put(Lst, "\n" + mess);
  if (line > 0) put(Lst, where(file, line));
  put(Lst, " => PROGRAM VALSUM finished in error!");
}

struct Job : Job_Keywords {
  std::string Job_Code;
  std::string Input_File;  // the structure file read: CODE.kxf, CODE.cif or the name given
  bool Is_Cif = false;
  KSX_Crystal_Metrics::Cell_Type Cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type SpG;
  KSX_Atoms::Xtal_Atom_List_Type Atoms;
  KSX_Structure_Input::File_Lines_Type Kxf_Lines;
  Bvs_Atom_List_Type Bvs_Atoms;
  // The neighbours of the atoms within Dmax, filled by the distance report.
  KSX_Structure_Geometry::Coord_Table_Type Coord;
  bool Bvs_Possible = true;
};

// Bond-valence configuration from the atoms; false (after the error report) on a species error.
bool build_bvs_atoms(Job& J, bool& built) {
  using namespace KSX_Bond_Valence;
  if (built) return true;
  built = true;
  Alloc_Bvs_Atom_List(J.Atoms.N_Atoms, J.Bvs_Atoms);
  for (int i = 0; i < J.Atoms.N_Atoms; ++i) J.Bvs_Atoms.Atom[i] = J.Atoms.Atom[i];
  Set_Bvs_Species(J.Bvs_Atoms, J.SpG.Multiplicity, J.Tolerance);
  if (!Bvs_Error) return true;
  bvs_step_error("    Species on list: ", J.Input_File, 0);
  return false;
}

// Numbers of the file lines that Scan_Keywords takes for the keyword key, in file order.
std::vector<int> keyword_lines(const KSX_Structure_Input::File_Lines_Type& lines, const std::string& key) {
  std::vector<int> found;
  for (int n = 0; n < lines.N_Lines && n < static_cast<int>(lines.Line.size()); ++n)
    if (fixfmt::trimmed(KSX_String_Utilities::u_case(lines.Line[n])).rfind(key, 0) == 0) found.push_back(n + 1);
  return found;
}

// Listing and console lines for the pairs whose internal-table parameters were replaced by a
// BVPAR line (the values used and the table's values with their source).
void report_given_pairs(const Bvs_Atom_List_Type& A, const ksx::Matrix<double>& d0,
                        const ksx::Matrix<double>& b0, const ksx::Matrix<int>& ref) {
  using namespace KSX_Bond_Valence;
  for (int i = 1; i <= A.N_Cations; ++i)
    for (int j = A.N_Cations + 1; j <= A.N_Spec; ++j) {
      if (ref(i, j) == 0 || A.Table_ref(i, j) != 0) continue;
      const int r = ref(i, j) < static_cast<int>(Bvs_References.size()) ? ref(i, j) : 0;
      const std::string line =
          " => BVPAR parameters used for " + fixfmt::trimmed(A.Species[i - 1]) + " - " +
          fixfmt::trimmed(A.Species[j - 1]) + ": d0=" + fixfmt::F(A.Table_d0(i, j), 6, 3) + " B0=" +
          fixfmt::F(A.Table_b(i, j), 6, 3) + " instead of the internal table's d0=" + fixfmt::F(d0(i, j), 6, 3) +
          " B0=" + fixfmt::F(b0(i, j), 6, 3) + " (" + fixfmt::trimmed(Bvs_References[r]) + ")";
      put(Lst, line);
      put(Con, line);
    }
  put(Lst, "");
}

// Steps after the listing is open; returns the exit status: 1 after any error stop, so a
// run that failed part way is never reported as a success.
int run_listing(Job& J) {
  using namespace KSX_Bond_Valence;
  namespace SG = KSX_Structure_Geometry;
  const std::string code = J.Job_Code;
  if (J.Is_Cif) {
    put(Lst, " => Data obtained from CIF file: " + J.Input_File + "\n");
    if (fu::open(Kxf, "KXF_file.kxf", fu::Mode::Replace) != fu::IO_OK) {
      const std::string reason = fu::failure_reason(Kxf);
      put(Con, " => Error writing file: KXF_file.kxf" + (reason.empty() ? "" : " (" + reason + ")"));
      put(Con, "\n => PROGRAM VALSUM finished in error!");
      return 1;
    } else {
      // Moved into place with the listing at the end of a run that went well.
      put(Kxf, "Title  KXF-file generated from CIF file: " + J.Input_File);
      KSX_Structure_Input::Write_KXF(Kxf, J.Cell, J.SpG, J.Atoms);
    }
  } else {
    put(Lst, " => Content of the input file: \n");
    for (int n = 0; n < J.Kxf_Lines.N_Lines; ++n)
      put(Lst, std::string(10, ' ') + fixfmt::pad(J.Kxf_Lines.Line[n], 256));
  }
  put(Lst, " ");
  put(Lst, "");
  KSX_Crystal_Metrics::write_crystal_cell(J.Cell, Lst);
  KSX_Crystallographic_Symmetry::write_spacegroup(J.SpG, Con);
  KSX_Atoms::Write_Atoms_Table(J.Atoms, std::nullopt, Lst);

  for (int i = 0; i < J.Atoms.N_Atoms; ++i)
    if (std::fabs(J.Atoms.Atom[i].Charge) <= 0.001) {
      J.Bvs_Possible = false;
      break;
    }
  J.Tolerance = 20.0;
  if (J.Is_Cif) {
    J.List_Distances = true;
  } else {
    J.Bvpar_Lines.assign(Job_Keywords::Max_Bvpar, "");
    J.Bvpar_File_Line.assign(Job_Keywords::Max_Bvpar, 0);
    J.N_Bvpar = 0;
    Scan_Keywords(J.Kxf_Lines, J);
  }

  // The library sizes its table of neighbours by the distance limit ((Dmax/0.4)^3 places per
  // atom) and fills it at once: a limit that would need more memory than a run can have is
  // refused here, as the error of the distance calculation.
  {
    const double q = J.Dmax / 0.4;
    const double per_atom = std::max(static_cast<double>(J.SpG.Multiplicity) * J.Atoms.N_Atoms,
                                     std::isfinite(q) ? q * q * q : 1e300);
    constexpr double Max_Places = 2.0e7;
    if (per_atom * J.Atoms.N_Atoms > Max_Places) {
      const std::string& input = J.Input_File;
      const std::string mess = fixfmt::write(
          "(A,F10.3,A)", " => The distance limit DMAX =", J.Dmax,
          " is too large for the table of neighbours of this structure");
      for (int u : {Lst, Con}) {
        put(u, "\n" + mess);
        put(u, where(input, J.Is_Cif ? 0 : line_of(input, {"DMAX"})));
      }
      return 1;
    }
  }
  SG::Reset_Geometry_Error();
  if (J.Write_Restraints)
    SG::Write_Distances_Restraints(J.Coord, J.Dmax, J.Dangl, J.Cell, J.SpG, J.Atoms, Lst, Restr);
  else if (J.List_Distances)
    SG::Write_Distances_Restraints(J.Coord, J.Dmax, J.Dangl, J.Cell, J.SpG, J.Atoms, Lst);
  else
    SG::Write_Distances_Restraints(J.Coord, J.Dmax, J.Dangl, J.Cell, J.SpG, J.Atoms);
  if (SG::Geometry_Error) {
    const std::string mess = "\n" + fixfmt::pad(SG::Geometry_Error_Text, 150);
    put(Lst, mess);
    put(Con, mess);
    return 1;
  }

  Calc_Bond_Distributions(J.Atoms, J.Coord, J.Dmax, Lst);
  bool built = false;
  Reset_Bvs_Error();
  if (J.Polyhedra_Wanted) {
    if (!build_bvs_atoms(J, built)) return 1;
    Calc_Polyhedra_Distortion(J.Bvs_Atoms, J.Coord, J.SpG, J.Cell, Lst);
  }
  bool sums_written = false;
  if (!J.Bvs_Possible) {
    put(Lst, "\n => Bond-Valence calculations imposible: ionic charges must be provided!");
  } else {
    if (!build_bvs_atoms(J, built)) return 1;
    int refused = 0;  // number of the BVPAR text refused, 0 when none
    if (J.Bvpar_Given) {
      // The table fills the pairs it knows, the BVPAR lines those of other cations; then the
      // given lines are applied over all pairs, so that a given pair wins over the table.
      Set_Bvs_Table(J.Bvs_Atoms, J.N_Bvpar, J.Bvpar_Lines, &refused);
      if (!Bvs_Error) {
        const ksx::Matrix<double> d0 = J.Bvs_Atoms.Table_d0, b0 = J.Bvs_Atoms.Table_b;
        const ksx::Matrix<int> ref = J.Bvs_Atoms.Table_ref;
        Set_Bvs_Pair_Params(J.Bvs_Atoms, J.N_Bvpar, J.Bvpar_Lines, &refused);
        if (!Bvs_Error) report_given_pairs(J.Bvs_Atoms, d0, b0, ref);
      }
    } else {
      Set_Bvs_Table(J.Bvs_Atoms);
    }
    if (Bvs_Error) {
      bvs_step_error("    Setting Table: ", J.Input_File, refused > 0 ? J.Bvpar_File_Line[refused - 1] : 0);
      return 1;
    }
    // The map is made before the sums: a map that cannot be made (a test ion that is not in the
    // structure, a grid too fine, a file that cannot be written) ends the run before the
    // summary file of an earlier run is replaced. The sums change nothing the map uses.
    if (J.Map_Wanted) {
      // The last MAP line is the one whose values are used.
      const std::vector<int> found = keyword_lines(J.Kxf_Lines, "MAP");
      const int map_line = found.empty() ? 0 : found.back();
      const auto& g = J.Map_Grid;
      if (g[0] < 1 || g[1] < 1 || g[2] < 1 || !std::isfinite(J.Map_Range) || !(J.Map_Range > 0.0)) {
        for (int u : {Lst, Con}) {
          put(u, "\n => The MAP line needs three positive grid divisions, a test ion and a positive range");
          put(u, where(J.Input_File, map_line));
        }
        put(Con, "\n => PROGRAM VALSUM finished in error!");
        return 1;
      }
      Calc_Bvs_Map(J.Bvs_Atoms, J.SpG, J.Cell, code, g[0], g[1], g[2], J.Map_Atom, J.Map_Range);
      if (Bvs_Error) {
        const std::string text = fixfmt::trimmed(Bvs_Error_Text);
        // A file that cannot be written is no fault of the MAP line's values.
        const bool values = text.find("The map file cannot be written") == std::string::npos;
        for (int u : {Lst, Con}) {
          put(u, "\n" + fixfmt::pad(Bvs_Error_Text, 150));
          if (values) put(u, where(J.Input_File, map_line));
        }
        put(Con, "\n => PROGRAM VALSUM finished in error!");
        return 1;
      }
    }
    if (J.Bvpar_Given)
      Calc_BVS(J.Bvs_Atoms, J.Coord, Lst, J.N_Bvpar, J.Bvpar_Lines,
               fixfmt::pad(J.Job_Code, 256));
    else
      Calc_BVS(J.Bvs_Atoms, J.Coord, Lst, fixfmt::pad(J.Job_Code, 256));
    // An error of the sums (a summary file that cannot be written) ends the run in error.
    if (Bvs_Error) {
      const std::string mess = "\n" + fixfmt::pad(Bvs_Error_Text, 150);
      put(Lst, mess);
      put(Con, mess);
      put(Con, "\n => PROGRAM VALSUM finished in error!");
      return 1;
    }
    sums_written = true;
  }
  if (!J.Is_Cif && J.Bvs_Possible && sums_written) {
    std::ifstream sum(code + "_sum.bvs");
    for (std::string l; file_units::get_line(sum, l);) put(Con, l);
  }
  // The console's end lines follow when the listing has been written (Main_Valsum).
  put(Lst, "\n => Normal End of: PROGRAM VALSUM ");
  return 0;
}

// Number of the first line of the file that starts (after blanks, case-blind) with one of the
// keys; 0 when none does.
int line_of(const std::string& file, const std::vector<std::string>& keys) {
  std::ifstream in(file);
  int n = 0;
  for (std::string l; file_units::get_line(in, l);) {
    ++n;
    l = KSX_String_Utilities::u_case(l);
    l.erase(0, l.find_first_not_of(" \t"));
    for (const std::string& k : keys)
      if (l.rfind(KSX_String_Utilities::u_case(k), 0) == 0) return n;
  }
  return 0;
}

// " => File: NAME, line N" (without the line when it is not known).
std::string where(const std::string& file, int line) {
  return " => File: " + file + (line > 0 ? ", line " + std::to_string(line) : "");
}

// The item of the structure file that a reader message is about, as the keys of its line.
std::vector<std::string> keys_of(const std::string& mess, bool cif) {
  const std::string m = KSX_String_Utilities::u_case(mess);
  if (m.find("CELL") != std::string::npos)
    return cif ? std::vector<std::string>{"_CELL_"} : std::vector<std::string>{"CELL"};
  if (m.find("SPACE") != std::string::npos || m.find("SYMM") != std::string::npos)
    return cif ? std::vector<std::string>{"_SYMMETRY_SPACE_GROUP", "_SPACE_GROUP"}
               : std::vector<std::string>{"SPGR", "SPACEG"};
  if (m.find("ATOM") != std::string::npos)
    return cif ? std::vector<std::string>{"_ATOM_SITE"} : std::vector<std::string>{"ATOM"};
  return {};
}

}  // namespace

namespace {

// A cell of the programs' rule (positive lengths, angles between 0 and 180 degrees and a volume
// of at least a thousandth of a b c: the readers accept any numbers, and a flat or impossible
// cell would make the neighbour search run without end) whose constants and metrics are finite.
bool possible_cell(const KSX_Crystal_Metrics::Cell_Type& c) {
  // Constants beyond the real range, or so large that the volume or the metrics overflow.
  if (!std::isfinite(c.cell_volume) || !(c.rcell_volume > 0.0) || !std::isfinite(c.rcell_volume)) return false;
  for (const auto* m : {&c.GD, &c.GR, &c.Cr_Orth_cel, &c.Orth_Cr_cel})
    for (const auto& row : *m)
      for (double v : row)
        if (!std::isfinite(v)) return false;
  return cell_checks::possible_cell(c.cell_len, c.cell_ang);
}

// The first ATOM line of the KXF lines whose atom the reader did not keep (a coordinate that is
// no number) or whose coordinates are beyond any use: larger than 1e9 cells a fractional
// coordinate no longer holds the position to a millionth of the cell. 0 when all are fine.
int bad_atom_line(const KSX_Structure_Input::File_Lines_Type& lines, const KSX_Atoms::Xtal_Atom_List_Type& atoms) {
  for (int n = 0; n < lines.N_Lines && n < static_cast<int>(lines.Line.size()); ++n) {
    const auto w = fixfmt::free_words(KSX_String_Utilities::u_case(fixfmt::trimmed(lines.Line[n])));
    if (w.empty() || w[0] != "ATOM") continue;
    bool usable = false;
    for (int i = 0; i < atoms.N_Atoms && !usable && w.size() >= 2; ++i) {
      if (KSX_String_Utilities::u_case(fixfmt::trimmed(atoms.Atom[i].Label)) != w[1].substr(0, 10)) continue;
      usable = true;
      for (double x : atoms.Atom[i].X) usable = usable && std::isfinite(x) && std::fabs(x) <= 1e9;
    }
    if (!usable) return n + 1;
  }
  return 0;
}

// The first ATOM line of the KXF lines with a value after the coordinates (Biso, Occ, Spin,
// Charge) that is no finite number: the reader stops at such a word and keeps the defaults of
// the values from there on. The numbers end at the "#" of the free text or a "!" comment. 0 when
// all are fine.
int bad_value_line(const KSX_Structure_Input::File_Lines_Type& lines) {
  for (int n = 0; n < lines.N_Lines && n < static_cast<int>(lines.Line.size()); ++n) {
    std::string text = fixfmt::trimmed(lines.Line[n]);
    if (const auto h = text.find('#'); h != std::string::npos) text.resize(h);
    const auto w = fixfmt::free_words(text);
    if (w.size() < 6 || KSX_String_Utilities::u_case(w[0]) != "ATOM") continue;
    for (std::size_t i = 6; i < w.size() && i < 10 && w[i][0] != '!'; ++i) {
      std::vector<double> v, sd;
      int count = 0;
      KSX_String_Utilities::getnum_std(w[i], v, sd, count);
      if (KSX_String_Utilities::String_Error || count != 1 || !std::isfinite(v[0]) || !std::isfinite(sd[0]))
        return n + 1;
    }
  }
  return 0;
}

// What stands at the path of an input file.
enum class Input_State { Missing, File, Unusable };

// The state of path, found without following it into an exception: a symbolic-link loop, a name
// too long for the system or a folder is Unusable, reported on the console with the system's
// reason; a name that leads to nothing is Missing.
Input_State input_state(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) return Input_State::Missing;
  std::string reason;
  if (ec)
    reason = ec.message();
  else if (fs::is_directory(st))
    reason = "Is a directory";
  if (reason.empty()) return Input_State::File;
  put(Con, " => Error opening file: " + path + " (" + reason + ")");
  return Input_State::Unusable;
}

}  // namespace

void Scan_Keywords(const KSX_Structure_Input::File_Lines_Type& Lines, Job_Keywords& K) {
  for (int n = 0; n < Lines.N_Lines; ++n) {
    const std::string line = fixfmt::trimmed(KSX_String_Utilities::u_case(Lines.Line[n]));
    auto starts = [&](const char* key) { return line.rfind(key, 0) == 0; };
    // The numbers a keyword takes at most, counted after its word (named as written).
    const auto takes = [&](std::size_t col, std::size_t count) {
      if (K.Refused_Line != 0 || !fixfmt::more_free_numbers(values_after(line, col), count)) return;
      K.Refused_Line = n + 1;
      K.Refused_Text = " => " + line.substr(0, line.find_first_of(" \t")) + " takes " +
                       (count == 0 ? std::string("no number") : std::to_string(count) + (count == 1 ? " number" : " numbers")) +
                       ": the line holds more (a decimal comma?)";
    };
    if (starts("TITL")) {
      K.Title = line.size() > 5 ? line.substr(5) : "";
    } else if (starts("BVPAR")) {
      K.Bvpar_Given = true;
      // Cation, anion, d0 and B0: numbers after the two species words and two values.
      takes(6, 4);
      const std::size_t p = line.find_first_of(" \t");
      if (K.N_Bvpar < Job_Keywords::Max_Bvpar) {
        std::string text = p == std::string::npos ? "" : line.substr(p + 1, 80);
        for (char& c : text)
          if (c == '\t') c = ' ';
        K.Bvpar_Lines[K.N_Bvpar] = text;
        K.Bvpar_File_Line[K.N_Bvpar++] = n + 1;
      }
    } else if (starts("DMAX")) {
      takes(5, 2);
      const auto w = fixfmt::free_words(values_after(line, 5));
      double a = 0, b = 0;
      if (w.size() >= 2 && fixfmt::parse_free_real(w[0], a) && fixfmt::parse_free_real(w[1], b)) {
        K.Dmax = a, K.Dangl = b;
      } else {
        K.Dmax = 3.2, K.Dangl = 0.0;
      }
    } else if (starts("TOL")) {
      takes(4, 1);
      const auto w = fixfmt::free_words(values_after(line, 4));
      double t = 0;
      K.Tolerance = (!w.empty() && fixfmt::parse_free_real(w[0], t) && t >= 0.001) ? t : 20.0;
    } else if (starts("DISTAN")) {
      takes(7, 0);
      K.List_Distances = true;
    } else if (starts("RESTR")) {
      takes(6, 0);
      K.Write_Restraints = true;
    } else if (starts("MAP")) {
      // Three divisions, the test ion and the range.
      takes(4, 5);
      K.Map_Wanted = true;
      const auto w = fixfmt::free_words(values_after(line, 4));
      std::array<int, 3> g{};
      double r = 0;
      if (w.size() >= 5 && read_int(w[0], g[0]) && read_int(w[1], g[1]) && read_int(w[2], g[2]) &&
          fixfmt::parse_free_real(w[4], r)) {
        K.Map_Grid = g, K.Map_Atom = w[3].substr(0, 4), K.Map_Range = r;
      } else {
        K.Map_Grid = {32, 32, 32}, K.Map_Atom.clear(), K.Map_Range = 4.0;
      }
    } else if (starts("VDIST")) {
      takes(6, 0);
      K.Polyhedra_Wanted = true;
    }
  }
}

int Main_Valsum(const std::vector<std::string>& args) {
  namespace SI = KSX_Structure_Input;
  KSX_Math_General::set_epsg(0.001);
  Job J;
  if (!args.empty()) J.Job_Code = fixfmt::trimmed(args[0].substr(0, 256));
  banner(Con, 21);
  put(Con, " ");
  if (args.empty()) {
    put(Con, " => Code of the file xx.kxf(cif) (give xx): ");
    std::string line;
    if (fu::read_line(fu::Stdin_Unit, line) != fu::IO_OK) {
      // End of input is no answer: the run did not happen.
      put(Con, " => No code given: end of input");
      put(Con, "\n => PROGRAM VALSUM finished in error!");
      return 1;
    }
    J.Job_Code = fixfmt::trimmed(line.substr(0, std::min<std::size_t>(line.size(), 256)));
    // Leading blanks are not part of a code.
    J.Job_Code.erase(0, J.Job_Code.find_first_not_of(' '));
  }
  if (J.Job_Code.empty()) return 0;

  // A name given with the extension .kxf or .cif is that file, and the code is the name without
  // it; otherwise CODE.kxf is read when it exists, else CODE.cif.
  const std::size_t dot = file_names::last_dot(J.Job_Code);
  const std::string ext = dot == std::string::npos ? "" : KSX_String_Utilities::u_case(J.Job_Code.substr(dot));
  Input_State state = Input_State::Missing;
  if (ext == ".KXF" || ext == ".CIF") {
    J.Input_File = J.Job_Code;
    J.Is_Cif = ext == ".CIF";
    J.Job_Code.resize(dot);
    state = input_state(J.Input_File);
    if (state == Input_State::Missing) {
      put(Con, " File: " + J.Input_File + " does'nt exist!");
      return 1;
    }
  } else {
    for (const char* e : {".kxf", ".cif"}) {
      J.Input_File = J.Job_Code + e;
      J.Is_Cif = e[1] == 'c';
      state = input_state(J.Input_File);
      if (state != Input_State::Missing) break;
    }
    if (state == Input_State::Missing) {
      put(Con, " File: " + J.Job_Code + ".kxf (or .cif) does'nt exist!");
      return 1;
    }
  }
  if (state == Input_State::Unusable) {
    put(Con, "\n => PROGRAM VALSUM finished in error!");
    return 1;
  }
  const std::string code = J.Job_Code;
  const std::string& input = J.Input_File;

  SI::Init_Err_Input();
  if (J.Is_Cif)
    SI::Read_Xtal_Structure_File(input, J.Cell, J.SpG, J.Atoms, "CIF");
  else
    SI::Read_Xtal_Structure_File(input, J.Cell, J.SpG, J.Atoms, "KXF", std::nullopt, nullptr, &J.Kxf_Lines);
  // The keyword lines as the run will read them, for the lines that cannot be taken.
  Job_Keywords keys;
  if (!J.Is_Cif) Scan_Keywords(J.Kxf_Lines, keys);
  // The files the run writes; none of them may be the structure file read.
  std::vector<std::string> outputs = {code + ".bvs", code + "_sum.bvs", code + ".map", "KSX_Restraints.tpcr"};
  if (J.Is_Cif) outputs.push_back("KXF_file.kxf");
  std::string same_as_input;
  for (const std::string& out : outputs)
    if (same_as_input.empty() && fu::same_file(out, input)) same_as_input = out;
  // A structure the readers accept without a usable group or without atoms cannot be treated
  // either: it is reported as an input error, naming the line where one can be found.
  std::string problem;
  int line = 0;
  if (SI::Input_Error) {
    problem = fixfmt::trimmed(SI::Input_Error_Text);
    const auto error_keys = keys_of(problem, J.Is_Cif);
    line = error_keys.size() ? line_of(input, error_keys) : 0;
    // An atom the reader could not read: the line of that atom rather than the first ATOM line.
    if (!J.Is_Cif && error_keys.size() && error_keys[0] == "ATOM")
      if (const int n = bad_atom_line(J.Kxf_Lines, J.Atoms); n > 0) line = n;
  } else if (J.SpG.Num_Ops <= 0) {
    problem = " => The space group of the file is missing or not understood";
    line = J.Is_Cif ? line_of(input, {"_symmetry_space_group", "_space_group"})
                    : line_of(input, {"SPGR", "SPACEG"});
  } else if (J.Atoms.N_Atoms <= 0) {
    problem = " => No atoms have been found in the file";
  } else if (const int n = J.Is_Cif ? 0 : bad_atom_line(J.Kxf_Lines, J.Atoms); n > 0) {
    problem = " => The atom of this line cannot be read: label, species and three coordinates within 1e9 are needed";
    line = n;
  } else if (const int m = J.Is_Cif ? 0 : bad_value_line(J.Kxf_Lines); m > 0) {
    problem = " => The atom of this line cannot be read: Biso, Occ, Spin and Charge must be numbers";
    line = m;
  } else if (!possible_cell(J.Cell)) {
    problem = " => The cell of the file is not a possible cell (lengths, angles or volume)";
    line = J.Is_Cif ? line_of(input, {"_cell_length_a", "_cell_angle_alpha"}) : line_of(input, {"CELL"});
  } else if (keys.Refused_Line > 0) {
    problem = keys.Refused_Text;
    line = keys.Refused_Line;
  } else if (!same_as_input.empty()) {
    problem = " => The output file " + same_as_input + " is the input file " + input + ": nothing is written";
  }
  if (!problem.empty()) {
    put(Con, problem);
    put(Con, where(input, line));
    put(Con, "\n => PROGRAM VALSUM finished in error!");
    return 1;
  }

  const std::string listing = code + ".bvs";
  if (fu::open(Lst, listing, fu::Mode::Replace) != fu::IO_OK) {
    const std::string reason = fu::failure_reason(Lst);
    put(Con, " => Error writing file: " + listing + (reason.empty() ? "" : " (" + reason + ")"));
    put(Con, "\n => PROGRAM VALSUM finished in error!");
    return 1;
  }
  banner(Lst, 20);
  put(Lst, " ");
  put(Lst, "");
  int status = run_listing(J);
  // A run that failed leaves the earlier listing and KXF file as they were; its messages are on
  // the console.
  if (status != 0) {
    fu::close(Lst, false);
    if (fu::is_connected(Kxf)) fu::close(Kxf, false);
  } else {
    // The KXF file first: when it cannot be written, the earlier listing stays too.
    if (fu::is_connected(Kxf)) {
      if (close_file(Kxf, "KXF_file.kxf")) {
        put(Con, " => A KXF-file has been generated from CIF -> KXF_file.kxf");
        put(Con, "    This file may be used to add instructions for VALSUM");
      } else {
        status = 1;
      }
    }
    if (status != 0)
      fu::close(Lst, false);
    else if (!close_file(Lst, listing))
      status = 1;
    // The run ended well only when its files are in place.
    if (status == 0) {
      put(Con, "\n => Normal End of: PROGRAM VALSUM ");
      put(Con, " => Results in File: " + listing);
    } else {
      put(Con, "\n => PROGRAM VALSUM finished in error!");
    }
  }
  KSX_Bond_Valence::Free_Bvs_Atom_List(J.Bvs_Atoms);
  return status;
}

}  // namespace valsum
