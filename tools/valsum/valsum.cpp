// The valsum program: reads the structure and its keyword lines, has the library build the
// table of neighbours, and writes the listing CODE.bvs with the distributions, the polyhedra
// distortion and the bond-valence sums (and, when asked, the bond-valence map).
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "formats/cif_tokenizer.h"
#include "formats/ksx_structure_geometry.h"
#include "formats/structure_input_cif_detail.h"
#include "formats/ksx_structure_input.h"
#include "math/ksx_math_general.h"
#include "symmetry/cell_checks.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"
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
  const std::optional<int> x = number_words::whole_int(w);
  if (x) v = *x;
  return x.has_value();
}

// The values of a keyword line: the text from column col ("DMAX3.5 0" gives 3.5 and 0). The
// longer words that pass the tests (TOLERANCE 35, as the front-end writes it) would leave the
// rest of the word at that column and the values given unread, so that the run would use the
// defaults in their place and end normally (a failure reported as success): the rest of a word
// that is no number is passed over.
std::string values_after(const std::string& line, std::size_t col) {
  if (col - 1 >= line.size()) return {};
  std::string rest = line.substr(col - 1);
  const auto w = fixfmt::free_words(rest);
  double x = 0;
  if (rest[0] != ' ' && rest[0] != '\t' && !w.empty() && !fixfmt::parse_free_real(w[0], x) &&
      !fixfmt::is_non_finite_real(w[0])) {
    const std::size_t p = rest.find_first_of(" \t");
    rest = p == std::string::npos ? std::string() : rest.substr(p);
  }
  return rest;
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

// The error report of the bond-valence module's species or table step ("    Species on list: ",
// "    Setting Table: ").
// A where line (" => In file: ..., line: N") follows the message when one is given.
void bvs_step_error(const std::string& step, const std::string& where = std::string()) {
  const std::string mess = step + fixfmt::trimmed(KSX_Bond_Valence::Bvs_Error_Text);
  put(Con, "\n" + mess);
  if (!where.empty()) put(Con, where);
  put(Con, " => PROGRAM VALSUM finished in error!\n");
  put(Lst, "\n" + mess);
  if (!where.empty()) put(Lst, where);
  put(Lst, " => PROGRAM VALSUM finished in error!");
}

// The line (from 1) of the KXF lines that holds BVPAR text k (from 0) as Scan_Keywords kept it.
int bvpar_file_line(const KSX_Structure_Input::File_Lines_Type& lines, int k) {
  for (int n = 0; n < lines.N_Lines && n < static_cast<int>(lines.Line.size()); ++n)
    if (fixfmt::trimmed(KSX_String_Utilities::u_case(lines.Line[n])).rfind("BVPAR", 0) == 0 && k-- == 0) return n + 1;
  return 0;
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
  bool Bvs_Possible = true;
  file_units::Run_Files Files;  // the structure file read and the files written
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
  bvs_step_error("    Species on list: ");
  return false;
}

// Steps after the listing is open; returns the exit status: 1 after any error stop, so that a
// run that failed part way is not reported as a success to the front-end that started it.
int run_listing(Job& J) {
  using namespace KSX_Bond_Valence;
  namespace SG = KSX_Structure_Geometry;
  const std::string code = J.Job_Code;
  if (J.Is_Cif) {
    put(Lst, " => Data obtained from CIF file: " + code + ".cif\n");
    if (fu::open_output(J.Files, Kxf, "KXF_file.kxf", fu::Mode::Replace) != fu::IO_OK) {
      const std::string reason = fu::output_failure_reason(J.Files, Kxf);
      put(Con, " => Error writing file: KXF_file.kxf" + (reason.empty() ? "" : " (" + reason + ")"));
      put(Con, "\n => PROGRAM VALSUM finished in error!");
      return 1;
    }
    put(Kxf, "Title  KXF-file generated from CIF file: " + code + ".cif");
    KSX_Structure_Input::Write_KXF(Kxf, J.Cell, J.SpG, J.Atoms);
    if (!close_file(Kxf, "KXF_file.kxf")) {
      put(Con, "\n => PROGRAM VALSUM finished in error!");
      return 1;
    }
    put(Con, " => A KXF-file has been generated from CIF -> KXF_file.kxf");
    put(Con, "    This file may be used to add instructions for VALSUM");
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
    J.N_Bvpar = 0;
    Scan_Keywords(J.Kxf_Lines, J);
    if (!J.Refusal.empty()) {
      for (int u : {Lst, Con})
        put(u, "\n" + J.Refusal + "\n => In file: " + code + ".kxf, line: " + std::to_string(J.Refusal_Line) +
                   "\n => PROGRAM VALSUM finished in error!");
      return 1;
    }
  }

  // The library sizes its table of neighbours by the distance limit ((Dmax/0.4)^3 places per
  // atom) and fills it at once: a limit that would need more memory than a run can have would
  // end the program without a word. It is reported as the error of the distance calculation.
  {
    const double q = J.Dmax / 0.4;
    const double per_atom = std::max(static_cast<double>(J.SpG.Multiplicity) * J.Atoms.N_Atoms,
                                     std::isfinite(q) ? q * q * q : 1e300);
    constexpr double Max_Places = 2.0e7;
    if (per_atom * J.Atoms.N_Atoms > Max_Places) {
      const std::string mess = fixfmt::write(
          "(A,F10.3,A)", " => The distance limit DMAX =", J.Dmax,
          " is too large for the table of neighbours of this structure");
      for (int u : {Lst, Con}) put(u, "\n" + mess);
      return 1;
    }
  }
  SG::Reset_Geometry_Error();
  if (J.Write_Restraints)
    SG::Write_Distances_Restraints(J.Dmax, J.Dangl, J.Cell, J.SpG, J.Atoms, Lst, Restr);
  else if (J.List_Distances)
    SG::Write_Distances_Restraints(J.Dmax, J.Dangl, J.Cell, J.SpG, J.Atoms, Lst);
  else
    SG::Write_Distances_Restraints(J.Dmax, J.Dangl, J.Cell, J.SpG, J.Atoms);
  if (SG::Geometry_Error) {
    const std::string mess = "\n" + fixfmt::pad(SG::Geometry_Error_Text, 150);
    put(Lst, mess);
    put(Con, mess);
    return 1;
  }

  Calc_Bond_Distributions(J.Atoms, J.Dmax, Lst);
  bool built = false;
  Reset_Bvs_Error();
  if (J.Polyhedra_Wanted) {
    if (!build_bvs_atoms(J, built)) return 1;
    Calc_Polyhedra_Distortion(J.Bvs_Atoms, J.SpG, J.Cell, Lst);
  }
  int status = 0;
  bool sums_written = false;
  if (!J.Bvs_Possible) {
    put(Lst, "\n => Bond-Valence calculations imposible: ionic charges must be provided!");
  } else {
    if (!build_bvs_atoms(J, built)) return 1;
    if (J.Bvpar_Given)
      Set_Bvs_Table(J.Bvs_Atoms, J.N_Bvpar, J.Bvpar_Lines);
    else
      Set_Bvs_Table(J.Bvs_Atoms);
    if (Bvs_Error) {
      bvs_step_error("    Setting Table: ");
      return 1;
    }
    // The table serves only the cations it lacks from the BVPAR lines: a line for a pair it
    // has would be left out without a word, and the sums computed with other parameters than
    // the ones given (a failure reported as success). The lines are applied over the table,
    // one by one so that a line refused is named, and the sums are listed with them.
    for (int k = 0; J.Bvpar_Given && k < J.N_Bvpar; ++k) {
      Set_Bvs_Pair_Params(J.Bvs_Atoms, 1, {J.Bvpar_Lines[static_cast<std::size_t>(k)]});
      if (Bvs_Error) {
        bvs_step_error("    Setting Table: ",
                       " => In file: " + J.Input_File + ", line: " + std::to_string(bvpar_file_line(J.Kxf_Lines, k)));
        return 1;
      }
    }
    if (J.Bvpar_Given)
      Calc_BVS(J.Bvs_Atoms, Lst, J.N_Bvpar, J.Bvpar_Lines, fixfmt::pad(J.Job_Code, 256));
    else
      Calc_BVS(J.Bvs_Atoms, Lst, fixfmt::pad(J.Job_Code, 256));
    sums_written = !Bvs_Error;
    if (!Bvs_Error && J.Map_Wanted)
      Calc_Bvs_Map(J.Bvs_Atoms, J.SpG, J.Cell, code, J.Map_Grid[0], J.Map_Grid[1], J.Map_Grid[2], J.Map_Atom,
                   J.Map_Range);
  }
  if (Bvs_Error) {
    const std::string mess = "\n" + fixfmt::pad(Bvs_Error_Text, 150);
    put(Lst, mess);
    put(Con, mess);
    // A summary or map file that could not be written is a failure of the run, not its end.
    if (Bvs_Error_Text.find("cannot be written") != std::string::npos) {
      put(Con, "\n => PROGRAM VALSUM finished in error!");
      status = 1;
    }
  }
  if (!J.Is_Cif && J.Bvs_Possible && sums_written) {
    std::ifstream sum(fu::held_replacement(code + "_sum.bvs"));  // put in place at the end
    for (std::string l; file_units::get_line(sum, l);) put(Con, l);
  }
  // The console's end lines follow when the listing has been written (Main_Valsum).
  if (status == 0) put(Lst, "\n => Normal End of: PROGRAM VALSUM ");
  return status;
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

// The CIF reader keeps 2048 characters of a line, the most a CIF line may hold: a longer line
// (a label of thousands of characters) would lose its last values and be reported as a loop
// that does not fill its last row. The first such line is named instead; blank when none.
std::string overlong_cif_line(const std::string& path) {
  constexpr std::size_t Cif_Line_Width = 2048;
  int unit = -1;
  KSX_String_Utilities::get_logunit(unit);
  if (unit < 0 || fu::open(unit, path, fu::Mode::Read) != fu::IO_OK) return {};  // the reader reports it
  std::string problem;
  int number = 0;
  for (std::string l; problem.empty() && fu::read_line(unit, l) == fu::IO_OK;) {
    ++number;
    if (l.size() > Cif_Line_Width)
      problem = " => File " + path + ", line " + std::to_string(number) + ": the line holds " +
                std::to_string(l.size()) + " characters, more than the 2048 a CIF line may hold";
  }
  fu::close(unit);
  return problem;
}

namespace cd = KSX_Structure_Input::cif_detail;

// Phase 1 of a CIF input as the CIF reader takes it: the first data block after any
// "data_global" one, else the whole text.
void cif_phase_one(const KSX_Structure_Input::File_Lines_Type& L, cd::Cif_Tokens& tok, cd::Cif_Block& b) {
  cd::tokenize(L.Line, 1, L.N_Lines, tok);
  const auto& t = tok.tokens;
  std::size_t begin = 0, end = t.size();
  bool started = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != cd::Cif_Kind::Data) continue;
    if (!started && KSX_String_Utilities::l_case(t[i].text.substr(0, 11)) == "data_global") continue;
    if (started) {
      end = i;
      break;
    }
    started = true;
    begin = i + 1;
  }
  cd::build_block(tok, begin, end, b);
}

// The first value of the atom-site loops of a CIF block that is a real but no finite one
// ("NaN", "inf", "1e999"), named with its line: blank when there is none. The CIF reader reads
// such a word as 0, as one that is no number, so that the atom would stand at the origin or have
// no displacement, and the run would list and use another structure than the one given.
std::string non_finite_cif_value(const std::string& path, const cd::Cif_Block& b) {
  // The columns the reader takes numbers from: the site loop's and the six anisotropic ones of
  // each kind.
  static const std::vector<std::string> numeric = [] {
    std::vector<std::string> n = {"_atom_site_fract_x",   "_atom_site_fract_y",        "_atom_site_fract_z",
                                  "_atom_site_occupancy", "_atom_site_U_iso_or_equiv", "_atom_site_B_iso_or_equiv"};
    for (const char* kind : {"U", "B", "beta"})
      for (const char* ij : {"11", "22", "33", "12", "13", "23"})
        n.push_back(std::string("_atom_site_aniso_") + kind + "_" + ij);
    return n;
  }();
  std::size_t column = 0;
  for (const char* key : {"_atom_site_fract_x", "_atom_site_aniso_label"}) {
    const cd::Cif_Loop* loop = b.loop_of(key, column);
    if (!loop) continue;
    for (std::size_t v = 0; v < loop->n_values; ++v) {
      const cd::Cif_Token& value = b.token(loop->first_value + v);
      if (value.quoted) continue;
      const std::string_view tag = b.token(loop->first_tag + v % loop->n_tags).text;
      if (std::none_of(numeric.begin(), numeric.end(), [&](std::string_view n) { return cd::equal_nocase(n, tag); }))
        continue;
      // A standard deviation in parentheses goes with the value.
      const std::string_view number = value.text.substr(0, value.text.find('('));
      if (fixfmt::is_non_finite_real(number))
        return " => File " + path + ", line " + std::to_string(value.line) + ": the value " + std::string(value.text) +
               " of " + std::string(tag) + " is no finite number";
    }
  }
  return {};
}

// What stands at the path of an input file.
enum class Input_State { Missing, File, Unusable };

// The state of path, found by the checked opener of the file units without opening it: a FIFO
// or a device (which would wait for a writer or never end), a symbolic-link loop, a name too
// long for the system, a folder or a file that cannot be read is Unusable, reported on the
// console with the reason; a name that leads to nothing is Missing.
Input_State input_state(const std::string& path) {
  const fu::Input_Failure failure = fu::input_failure(path);
  if (failure.missing) return Input_State::Missing;
  if (failure.reason.empty()) return Input_State::File;
  put(Con, " => Error opening file: " + path + " (" + failure.reason + ")");
  return Input_State::Unusable;
}

// The lines (from 1) that the KXF structure reader searches for phase 1: from the first PHASE_
// line to the second, or all lines when there are none.
struct Kxf_Range {
  int first = 1, last = 0;
};

Kxf_Range phase_one(const KSX_Structure_Input::File_Lines_Type& L) {
  Kxf_Range r{1, L.N_Lines};
  int seen = 0;
  for (int i = 1; i <= L.N_Lines && seen < 2; ++i) {
    const std::string& line = L.Line[static_cast<std::size_t>(i - 1)];
    const std::size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos || KSX_String_Utilities::l_case(line.substr(p, 6)) != "phase_") continue;
    (seen++ == 0 ? r.first : r.last) = i;
  }
  return r;
}

// The line of the KXF input that gives the space-group text (SPGR, else SPACEG) and that text;
// 0 when there is none.
int kxf_spgr_line(const KSX_Structure_Input::File_Lines_Type& L, std::string& text) {
  const Kxf_Range r = phase_one(L);
  for (const char* key : {"spgr", "spaceg"}) {
    int at = r.first;
    KSX_String_Utilities::read_key_str(L.Line, at, r.last, key, text);
    const std::size_t p = text.find_first_not_of(' ');
    text = p == std::string::npos ? std::string() : fixfmt::trimmed(text.substr(p));
    if (!text.empty()) return at;
  }
  return 0;
}

// The first ATOM line of phase 1 that the KXF reader cannot read (with the ATOM line's U_IJ,
// B_IJ or BETA line), and the reader's message; 0 when all are read. The reader's error state
// is left as it was.
int unread_atom_line(const KSX_Structure_Input::File_Lines_Type& L, std::string& message) {
  namespace SI = KSX_Structure_Input;
  const bool error = SI::Input_Error;
  const std::string text = SI::Input_Error_Text;
  const Kxf_Range r = phase_one(L);
  const auto head = [&](int i) {
    const std::string& s = L.Line[static_cast<std::size_t>(i - 1)];
    return KSX_String_Utilities::u_case(s.substr(0, std::min<std::size_t>(4, s.size())));
  };
  const auto adjusted = [&](int i) {
    const std::string& s = L.Line[static_cast<std::size_t>(i - 1)];
    const std::size_t p = s.find_first_not_of(' ');
    return p == std::string::npos ? std::string() : s.substr(p);
  };
  int bad = 0;
  const int last = std::min(r.last, static_cast<int>(L.Line.size()));
  for (int i = std::max(r.first, 1); i <= last && bad == 0; ++i) {
    if (head(i) != "ATOM") continue;
    std::string line = adjusted(i);
    KSX_Atoms::Xtal_Atom_Type atom;
    SI::Get_KXF_Atom_Line(line, atom);
    if (SI::Input_Error) {
      bad = i;
    } else if (i < static_cast<int>(L.Line.size())) {
      const std::string next = adjusted(i + 1);
      const std::string key = KSX_String_Utilities::u_case(next.substr(0, std::min<std::size_t>(4, next.size())));
      if (key == "U_IJ" || key == "B_IJ" || key == "BETA") {
        SI::Get_KXF_Aniso_Line(next, atom, KSX_String_Utilities::l_case(key));
        if (SI::Input_Error) bad = i + 1;
      }
    }
    if (bad > 0) message = fixfmt::trimmed(SI::Input_Error_Text);
  }
  SI::Input_Error = error;
  SI::Input_Error_Text = text;
  return bad;
}

// The CELL line of the KXF input and the angles written on it; 0 when there is none.
int kxf_cell_line(const KSX_Structure_Input::File_Lines_Type& L, std::array<double, 3>& angles) {
  const Kxf_Range r = phase_one(L);
  int at = r.first, n = 0;
  std::vector<double> v, s;
  KSX_String_Utilities::read_key_valuestd(L.Line, at, r.last, "cell", v, s, n);
  if (n != 6) return 0;
  angles = {v[3], v[4], v[5]};
  return at;
}

}  // namespace

void Scan_Keywords(const KSX_Structure_Input::File_Lines_Type& Lines, Job_Keywords& K) {
  for (int n = 0; n < Lines.N_Lines; ++n) {
    const std::string line = fixfmt::trimmed(KSX_String_Utilities::u_case(Lines.Line[n]));
    auto starts = [&](const char* key) { return line.rfind(key, 0) == 0; };
    const auto refuse = [&K](int at, const std::string& text) {
      if (!K.Refusal.empty()) return;
      K.Refusal = text;
      K.Refusal_Line = at + 1;
    };
    // The numbers of a keyword line are separated by blanks or commas, so that a decimal comma
    // makes two numbers of one ("DMAX 2,5 0" giving 2 and an angle limit of 5) and the run would
    // end normally on a misread value (a failure reported as success): such a line is refused.
    const auto decimal_comma = [&](const char* key, std::size_t skip, std::size_t items) {
      if (number_words::has_decimal_comma(values_after(line, skip), items))
        refuse(n, " => A number of the keyword " + std::string(key) +
                      " is written with a decimal comma (the decimal sign is \".\")");
    };
    if (starts("TITL")) {
      K.Title = line.size() > 5 ? line.substr(5) : "";
    } else if (starts("BVPAR")) {
      K.Bvpar_Given = true;
      decimal_comma("BVPAR", 6, 4);
      const std::size_t p = line.find_first_of(" \t");
      // A d0 or B0 that is no finite number reads as one and gives NaN valences and sums (a
      // plainly wrong result): it is refused at its line.
      const auto w = fixfmt::free_words(p == std::string::npos ? std::string() : line.substr(p + 1, 80));
      for (std::size_t i = 2; i < 4 && i < w.size(); ++i)
        if (fixfmt::is_non_finite_real(w[i]))
          refuse(n, " => Wrong value of the keyword BVPAR: d0 and B0 must be finite numbers");
      if (K.N_Bvpar < Job_Keywords::Max_Bvpar) {
        std::string text = p == std::string::npos ? "" : line.substr(p + 1, 80);
        for (char& c : text)
          if (c == '\t') c = ' ';
        K.Bvpar_Lines[K.N_Bvpar++] = text;
      }
    } else if (starts("DMAX")) {
      decimal_comma("DMAX", 5, 2);
      const auto w = fixfmt::free_words(values_after(line, 5));
      double a = 0, b = 0;
      // A limit of 0 or below is taken as given (no neighbour is found); a value that is no
      // finite number would silently become the default (a failure reported as success): it is
      // refused.
      if (w.size() >= 2 && (fixfmt::is_non_finite_real(w[0]) || fixfmt::is_non_finite_real(w[1])))
        refuse(n, " => Wrong value of the keyword DMAX: the distances must be finite numbers");
      if (w.size() >= 2 && fixfmt::parse_free_real(w[0], a) && fixfmt::parse_free_real(w[1], b)) {
        K.Dmax = a, K.Dangl = b;
      } else {
        K.Dmax = 3.2, K.Dangl = 0.0;
      }
    } else if (starts("TOL")) {
      decimal_comma("TOL", 4, 1);
      const auto w = fixfmt::free_words(values_after(line, 4));
      double t = 0;
      if (!w.empty() && fixfmt::is_non_finite_real(w[0]))
        refuse(n, " => Wrong value of the keyword TOL: the tolerance must be a finite number");
      K.Tolerance = (!w.empty() && fixfmt::parse_free_real(w[0], t) && t >= 0.001) ? t : 20.0;
    } else if (starts("DISTAN")) {
      K.List_Distances = true;
    } else if (starts("RESTR")) {
      K.Write_Restraints = true;
    } else if (starts("MAP")) {
      // Three divisions, the test ion and the range.
      K.Map_Wanted = true;
      decimal_comma("MAP", 4, 5);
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
  }
  if (J.Job_Code.find_first_not_of(' ') == std::string::npos) return 0;

  // CODE.kxf is read when it exists, else CODE.cif; the code is used as typed.
  Input_State state = Input_State::Missing;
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
  if (state == Input_State::Unusable) {
    put(Con, "\n => PROGRAM VALSUM finished in error!");
    return 1;
  }
  const std::string code = J.Job_Code;
  const std::string& input = J.Input_File;

  SI::Init_Err_Input();
  KSX_Crystallographic_Symmetry::init_err_symm();
  SI::File_Lines_Type cif_lines;
  if (J.Is_Cif)
    SI::Read_Xtal_Structure_File(input, J.Cell, J.SpG, J.Atoms, "CIF", std::nullopt, nullptr, &cif_lines);
  else
    SI::Read_Xtal_Structure_File(input, J.Cell, J.SpG, J.Atoms, "KXF", std::nullopt, nullptr, &J.Kxf_Lines);
  // The files the run writes; none of them may be the structure file read, which would be lost.
  std::vector<std::string> outputs = {code + ".bvs", code + "_sum.bvs", code + ".map", "KSX_Restraints.tpcr"};
  if (J.Is_Cif) outputs.push_back("KXF_file.kxf");
  std::string same_as_input, one_file;
  fu::note_input(J.Files, input);
  for (const std::string& out : outputs) {
    const fu::Output_Clash clash = fu::output_clash(J.Files, out);
    if (clash.input && same_as_input.empty()) same_as_input = out;
    if (!clash.file.empty() && !clash.input && one_file.empty()) one_file = clash.file + " and " + out;
    fu::note_output(J.Files, out);
  }
  std::string problem = J.Is_Cif ? overlong_cif_line(input) : std::string();
  // The input's line that the problem is on (0 when not known), for a problem to name the file.
  std::optional<int> problem_line;
  // The cell angles as written, with the line of the cell (of the first angle of 0 or less in a
  // CIF), when they can be found.
  std::array<double, 3> angles{90.0, 90.0, 90.0};
  int cell_line = 0;
  cd::Cif_Tokens cif_tokens;
  cd::Cif_Block cif_block;
  if (J.Is_Cif && problem.empty() && !SI::Input_Error) {
    cif_phase_one(cif_lines, cif_tokens, cif_block);
    std::array<double, 6> c{};
    std::array<int, 6> status{}, at{};
    cd::block_cell(cif_block, c, nullptr, &status, &at);
    for (int i = 0; i < 3; ++i) {
      if (status[3 + i] != 0) continue;
      angles[i] = c[3 + i];
      if (angles[i] < 1.0e-5 && cell_line == 0) cell_line = at[3 + i];
    }
  } else if (!J.Is_Cif) {
    cell_line = kxf_cell_line(J.Kxf_Lines, angles);
  }
  std::string atom_message;
  if (!problem.empty()) {
  } else if (const int a = J.Is_Cif ? 0 : unread_atom_line(J.Kxf_Lines, atom_message); a > 0) {
    // The reader leaves out an atom line it cannot read and goes on: the run would work on a
    // structure without that atom and end normally (a failure reported as success).
    problem = atom_message;
    problem_line = a;
  } else if (SI::Input_Error) {
    problem = fixfmt::trimmed(SI::Input_Error_Text);
  } else if (J.Is_Cif && !(problem = non_finite_cif_value(input, cif_block)).empty()) {
  } else if (!possible_cell(J.Cell) || !cell_checks::possible_cell(J.Cell.cell_len, angles)) {
    // The search of neighbours in a flat or impossible cell would not end. An angle written as 0
    // or below is made 90 degrees by the cell set-up (an angle left out): the run would list and
    // use another cell than the one written, and end as if it had read it.
    problem = " => The cell of the file is not a possible cell (lengths, angles or volume)";
    problem_line = cell_line;
  } else if (!J.Is_Cif && KSX_Crystallographic_Symmetry::Symm_Error) {
    // The KXF reader leaves a space group it could not build to the caller: run with it, every
    // atom would be listed as non-coordinated and the run end normally.
    // Some symbols (a rotation of order 5 or 7) fail without a message of the symmetry module.
    std::string symbol;
    problem_line = kxf_spgr_line(J.Kxf_Lines, symbol);
    problem = fixfmt::trimmed(KSX_Crystallographic_Symmetry::Symm_Error_Text);
    if (problem.empty()) problem = " => Wrong space group symbol: " + symbol;
  } else if (!same_as_input.empty()) {
    problem = " => The output file " + same_as_input + " is the input file " + input + ": nothing is written";
  } else if (!one_file.empty()) {
    problem = " => The output files " + one_file + " are one file: nothing is written";
  }
  if (!problem.empty()) {
    put(Con, problem);
    if (problem_line)
      put(Con, " => In file: " + input + (*problem_line > 0 ? ", line: " + std::to_string(*problem_line) : ""));
    put(Con, "\n => PROGRAM VALSUM finished in error!");
    return 1;
  }

  const std::string listing = code + ".bvs";
  // The results are put in place together at the end, or none of them: a run that fails part
  // way leaves every file of an earlier run (the listing tells why).
  fu::hold_replacements();
  if (fu::open_output(J.Files, Lst, listing, fu::Mode::Replace) != fu::IO_OK) {
    fu::abandon_replacements();
    const std::string reason = fu::output_failure_reason(J.Files, Lst);
    put(Con, " => Error writing file: " + listing + (reason.empty() ? "" : " (" + reason + ")"));
    put(Con, "\n => PROGRAM VALSUM finished in error!");
    return 1;
  }
  banner(Lst, 20);
  put(Lst, " ");
  put(Lst, "");
  int status = run_listing(J);
  std::string refused, reason;
  if (status != 0 || !fu::replace_refusal(listing).empty()) {
    fu::abandon_replacements();
  } else if (!fu::commit_replacements(&refused, &reason)) {
    if (!refused.empty()) put(Con, " => Error writing file: " + refused + " (" + reason + ")");
    put(Con, "\n => PROGRAM VALSUM finished in error!");
    status = 1;
  }
  if (status != 0)
    for (int lun : {Con, Lst}) put(lun, " => No result of this run is kept: the files of an earlier run stay");
  // The listing is kept also after an error stop: it holds the messages of that stop.
  if (!close_file(Lst, listing) && status == 0) {
    put(Con, "\n => PROGRAM VALSUM finished in error!");
    status = 1;
  }
  if (status == 0) {
    put(Con, "\n => Normal End of: PROGRAM VALSUM ");
    put(Con, " => Results in File: " + listing);
  }
  KSX_Bond_Valence::Free_Bvs_Atom_List(J.Bvs_Atoms);
  return status;
}

}  // namespace valsum
