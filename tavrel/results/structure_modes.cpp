/*
 * Turns the amplitudes of a phase's symmetry modes into atom positions and writes them to the
 * listing, the summary, a KXF file and viewer files. Write_Mode_Structures gathers what the
 * helpers share in a Mode_Phase, sends single modes or representations through one_structure, and
 * ends with the structure of all modes together. The helpers read parent positions from the atom
 * parameters and add displacements to them, so these parameters may be overwritten only in the
 * last loop. A second call for the same phase would take the moved positions as parents and add
 * the displacements again.
 */
#include "tavrel/results/structure_reports.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/results/structure_reports_detail.h"
#include "tavrel/results/structure_viewer.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using Vec = std::array<double, 3>;
using Pol = Phase_Model_Data_Type::Polarisation_Vector;

const std::string Column_Header =
    "                         X           Y           Z           dx         dy        dz       Dist(A)";
const std::string Box_Line = "box -0.29 1.29  -0.31 1.31 -0.25 1.25";

void out(const std::string& s) { file_units::write_line(Unit::Listing, s); }
void sum(const std::string& s) { file_units::write_line(Unit::Summary, s); }

// Mode m keeps its amplitude in parameter 97 + m of the phase, with 1 as the last index: mode 1 is
// read from 98 and mode 3 from 100. amplitude_param and the parameter name printed for a mode use
// the same place.
double amplitude(job::Refinement_Job& J, int p, int m) { return J.Control.Phase_Pattern_Params.Value(p, 97 + m, 1); }
int amplitude_param(job::Refinement_Job& J, int p, int m) { return J.Control.Phase_Pattern_Params.Num(p, 97 + m, 1); }
double amplitude_sigma(job::Refinement_Job& J, int p, int m) {
  // The deviation is looked up by the number of the refined parameter. A number of 0 or less, as
  // for an amplitude that is not refined, or one beyond the array gives 0 instead of a read
  // outside the useful entries.
  const int n = amplitude_param(J, p, m);
  return n > 0 && n <= J.Arrays.SVALX.extent(1) - 1 ? J.Arrays.SVALX(n) : 0.0;
}

// The moment part of an operator for the arrows: translations and coefficients blanked out,
// x, y, z turned into u, v, w, the blanks and the signs left without a term removed
// ("x+1/2,-y,z" gives "u,-v,w"; "x,y,z-1/2" gives "u,v,w").
std::string moment_operator(const std::string& op) {
  std::string t;
  for (char c : op) {
    if (c == '+' || c == '/' || (c >= '1' && c <= '9')) c = ' ';
    else if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
    if (c != ' ') t += c;
  }
  // A minus is kept when a term follows it. Blanking turns "x-1/2,y,z" into "u-,v,w" and
  // "x,y,z-1/2" into "u,v,w-": the first minus stands before a comma and the second at the end, so
  // both are dropped, while the minus of "-v" stays.
  std::string result;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (t[i] != '-' || (i + 1 < t.size() && t[i + 1] != ',')) result += t[i];
  return result;
}

// What the helpers need to know of the phase, filled once by Write_Mode_Structures. The atoms are
// offset + 1 to offset + nat in the global atom list. symm and msym run in parallel, one pair per
// operator, and must keep equal lengths. spaceg and cell are finished lines, which must be set
// before open_viewer is called.
struct Mode_Phase {
  int p = 0, offset = 0, nat = 0;
  std::vector<Pol> pol;
  std::string base;
  std::vector<std::string> symm, msym;
  std::string spaceg, cell;
  Vec len{};
  std::array<std::array<double, 3>, 3> GD{};
};

Vec parent(job::Refinement_Job& J, int k) { return {J.Control.Atom_Params.Value(k, Slot_X), J.Control.Atom_Params.Value(k, Slot_Y), J.Control.Atom_Params.Value(k, Slot_Z)}; }

// The parent position of atom k moved by the records that select applies to.
template <typename Select>
Vec displaced(job::Refinement_Job& J, const Mode_Phase& mp, int k, Select select) {
  // Each selected record with the atom's label adds amplitude times vector times coefficient, in
  // fractions of the cell edges. With amplitude 0.5, component 0.02 and coefficient 1 the
  // coordinate moves by 0.01. Records are matched by label and not by index, so atoms of the phase
  // with equal labels receive the same shift.
  Vec x = parent(J, k);
  const std::string label = fixfmt::trimmed(J.Control.Atom_Label(k));
  for (const Pol& v : mp.pol)
    if (fixfmt::trimmed(v.Atm) == label && select(v))
      for (int j = 0; j < 3; ++j) x[j] += amplitude(J, mp.p, v.Nm) * v.V[j] * v.Coeff;
  return x;
}

// Length of a fractional displacement through the metric tensor, whose off-diagonal terms make it
// right for oblique cells too. In a cubic cell of edge 5, GD holds 25 on the diagonal, and a shift
// of 0.01 along x gives sqrt(25 * 0.0001) = 0.05. The lower bound of 0 keeps rounding from sending
// a negative number to the root.
double length(const Mode_Phase& mp, const Vec& d) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += d[i] * mp.GD[i][j] * d[j];
  return std::sqrt(std::max(s, 0.0));
}

// D and Dmax come from one_structure in the same units, ten times the shift along each axis. The
// common scale brings the largest component to 1.2: with Dmax 0.6 it is 2, so the arrows keep
// their relative lengths.
void arrow_block(job::Refinement_Job& J, const Mode_Phase& mp, int unit, const std::vector<Vec>& D, double Dmax) {
  auto put = [&](const std::string& s) { file_units::write_line(unit, s); };
  // No displacement at all gives no arrow, so the scale is never divided by zero.
  const double S = Dmax > 0.0 ? 1.2 / Dmax : 0.0;
  put("arrow_disp");
  put("{");
  put("LATTICE " + fixfmt::pad(J.Control.Phase_Space_Groups(mp.p).Lattice_Letter, 1).substr(0, 1));
  put("K   0.0   0.0   0.0");
  for (std::size_t i = 0; i < mp.symm.size(); ++i) {
    put(fixfmt::pad(mp.symm[i], 80));
    put(fixfmt::pad(mp.msym[i], 80));
  }
  for (int i = 1; i <= mp.nat; ++i) {
    const Vec& d = D[static_cast<std::size_t>(i - 1)];
    // An atom that does not move gets no arrow. D is ten times the real shift, so the limit of
    // 1e-5 stands for a summed shift of 1e-6 A.
    if (std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2]) < 1e-5) continue;
    const int k = mp.offset + i;
    // The arrow starts at the parent position, which matches the atom lines because arrows are
    // asked for together with show_parent.
    const Vec x = parent(J, k);
    std::string L = "MATOM " + fixfmt::pad(J.Control.Atom_Label(k), 6) + " " + J.Control.Atom_Typ(k);
    Continue_At(L, 17, fixfmt::write("(3f10.5)", x[0], x[1], x[2]));
    put(fixfmt::trimmed(L) + "   Scale " + fixfmt::F(S, 8, 4));
    put("SKP    1   1  " + fixfmt::write("(3f10.5)", d[0], d[1], d[2]) + "  0.00000  0.00000  0.00000    0.00000");
  }
  put("}");
}

// One structure (a single mode or representation): the viewer file (when wanted) and the
// listing of positions and displacements.
template <typename Select>
void one_structure(job::Refinement_Job& J, const Mode_Phase& mp, int unit, bool show_parent, bool arrows, Select select) {
  // A negative unit means that just the listing is wanted. D has one entry per atom, in atom
  // order, and arrow_block relies on that order to find the atom of each displacement.
  std::vector<Vec> D(static_cast<std::size_t>(mp.nat));
  double Dmax = 0.0;
  for (int i = 1; i <= mp.nat; ++i) {
    const int k = mp.offset + i;
    const Vec x0 = parent(J, k), x = displaced(J, mp, k, select);
    std::string L = "Atom " + fixfmt::pad(J.Control.Atom_Label(k), 6) + " " + fixfmt::pad(J.Control.Atom_Typ(k), 4);
    const std::size_t at[3] = {16, 28, 40};
    // With show_parent the atoms stay at their undistorted places and the arrows carry the shift;
    // otherwise the moved positions are written and the shift is seen in the listing columns
    // alone.
    for (int j = 0; j < 3; ++j) Continue_At(L, at[j], Value_Text(show_parent ? x0[j] : x[j], 0.0));
    const Vec d{x[0] - x0[0], x[1] - x0[1], x[2] - x0[2]};
    Vec& Di = D[static_cast<std::size_t>(i - 1)];
    for (int j = 0; j < 3; ++j) {
      // Fractions become lengths along the cell axes, times ten: edge 5 and shift 0.01 give 0.5.
      // Dmax is the largest single component over all atoms, not the longest vector.
      Di[j] = 10.0 * mp.len[j] * d[j];
      Dmax = std::max(Dmax, std::abs(Di[j]));
    }
    // The viewer line is written before L is continued, since the next step replaces everything
    // after column 51 with the displacement columns of the listing.
    if (unit >= 0) file_units::write_line(unit, fixfmt::trimmed(L) + "  " + Atom_Display_Tail(J, k));
    Continue_At(L, 51, fixfmt::write("(3f10.5)", d[0], d[1], d[2]) + fixfmt::F(length(mp, d), 12, 5));
    out("     " + fixfmt::trimmed(L));
  }
  if (unit < 0) return;
  for (int i = 1; i <= mp.nat; ++i)
    for (const std::string& line : Structure_Instruction_Lines(J, mp.offset + i)) file_units::write_line(unit, line);
  if (arrows) arrow_block(J, mp, unit, D, Dmax);
}

// Writes the head that all viewer files of the mode phase share and returns the unit still open;
// the caller adds the atoms and must close it.
int open_viewer(job::Refinement_Job& J, const Mode_Phase& mp, const std::string& name, const std::string& title) {
  const int unit = Open_Structure_File(J, name);
  file_units::write_line(unit, title);
  file_units::write_line(unit, fixfmt::pad(mp.spaceg, 80));
  file_units::write_line(unit, fixfmt::pad(mp.cell, 80));
  file_units::write_line(unit, Box_Line);
  return unit;
}

}  // namespace

void Write_Mode_Structures(job::Refinement_Job& J, int p, int nat) {
  Mode_Phase mp;
  mp.p = p;
  mp.offset = code_places::atoms_before(J, p);
  mp.nat = nat;
  mp.pol = J.Control.Phase_Model_Data(p).Pol_Vectors;
  mp.base = fixfmt::trimmed(J.Status.File_Names(0)) + "_" + std::to_string(p);
  const auto& cell = J.Control.Phase_Cells(p);
  const auto& spg = J.Control.Phase_Space_Groups(p);
  mp.len = cell.cell_len;
  mp.GD = cell.GD;
  // The first flag chooses the kind of output: below 2 in absolute value gives single modes,
  // exactly 2 gives representations. For a single mode, its own flag 1 draws parent positions with
  // arrows, 0 draws the moved positions, and a negative flag gives no viewer file.
  const std::vector<int>& flags = J.Control.Phase_Model_Data(p).Amp_Flags;
  const int modes = J.Reader.Amp_Count(p);
  // Modes are numbered from 1. A mode without a stored flag counts as -1, so it appears in the
  // listing but gets no viewer file; with no flags at all the phase follows the single-mode
  // branch.
  auto flag = [&](int m) { return m >= 1 && m <= static_cast<int>(flags.size()) ? flags[static_cast<std::size_t>(m - 1)] : -1; };
  // A representation's name goes into a file name: one holding a folder separator would name a
  // file in another folder than the job's, which the control file could place anywhere, and a
  // NUL byte would cut the name the system opens (unsafe handling of outside input). Such a name
  // stops the run before any of the phase's files is opened.
  if (J.Control.Phase_Flags(p).Nat > 0 && std::abs(flag(1)) == 2)
    for (const Pol& v : mp.pol)
      if (fixfmt::trimmed(v.Irrep).find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        Write_Message_Stop(J, " => Irreducible representation " + fixfmt::trimmed(v.Irrep) + " of phase " + std::to_string(p) +
                                  " cannot name a file: its name holds a folder separator or a NUL byte", true);

  const std::string rule = "   " + std::string(71, '=');
  const std::string title = "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: " + fixfmt::I(p, 3);
  out("");
  out(rule);
  out(title);
  out("   ===    Preceded by the structures corresponding to single modes     ===");
  out(rule);
  out("");
  sum("");
  sum(rule);
  sum(title);
  sum(rule);
  sum("");

  const int kxf = Open_Structure_File(J, mp.base + ".kxf");
  auto kput = [&](const std::string& s) { file_units::write_line(kxf, s); };
  kput("!");
  kput(fixfmt::trimmed("Title  KXF-file generated from Tavrel for phase: " + J.Control.Phase_Name(p)));
  std::string line = "CELL";
  for (int j = 0; j < 3; ++j) line += " " + Value_Text(cell.cell_len[j], cell.cell_len_std[j]);
  for (int j = 0; j < 3; ++j) line += " " + Value_Text(cell.cell_ang[j], cell.cell_ang_std[j]);
  kput(line);
  kput("!");
  kput("SpGR  " + fixfmt::trimmed(spg.HM_Symbol));
  kput("!");

  mp.cell = "CELL " + fixfmt::write("(3f11.5)", cell.cell_len[0], cell.cell_len[1], cell.cell_len[2]) +
            fixfmt::write("(3f11.4)", cell.cell_ang[0], cell.cell_ang[1], cell.cell_ang[2]);
  mp.spaceg = "SPACEG " + fixfmt::pad(spg.HM_Symbol, 20);
  // Any Centred value other than 1 doubles the count, so 4 stored operators give 8 lines. The
  // number of stored texts is the upper bound, which keeps the index below valid.
  const int n_op = std::min(spg.Centred == 1 ? spg.Num_Ops : 2 * spg.Num_Ops, static_cast<int>(spg.Op_Texts.size()));
  for (int i = 0; i < n_op; ++i) {
    mp.symm.push_back("SYMM " + fixfmt::pad(spg.Op_Texts[static_cast<std::size_t>(i)], 40));
    // A displacement turns with the rotation part alone, without the determinant sign that a
    // magnetic moment needs: "-x,y+1/2,-z" gives "-u,v,-w, 0.0".
    mp.msym.push_back("MSYM " + moment_operator(spg.Op_Texts[static_cast<std::size_t>(i)]) + ", 0.0");
  }

  const int first = flag(1);
  if (J.Control.Phase_Flags(p).Nat > 0 && std::abs(first) < 2) {
    for (int m = 1; m <= modes; ++m) {
      const int F = flag(m);
      const std::string name_text = " with amplitude " + fixfmt::trimmed(J.Control.Further_Param_Name(97 + m, p)) + " :";
      const std::string amp = fixfmt::F(amplitude(J, p, m), 10, 5);
      int unit = -1;
      if (F >= 0) {
        std::string number = std::to_string(m);
        unit = open_viewer(J, mp, mp.base + "_mode_" + number + ".vzm",
                           "!Title: Structure corresponding to the single mode #" + fixfmt::I(m, 3) + name_text + amp);
      }
      out("");
      out(" => Structure corresponding to the single mode #" + fixfmt::I(m, 3) + name_text + amp);
      out(Column_Header);
      one_structure(J, mp, unit, F == 1, F == 1, [m](const Pol& v) { return v.Nm == m; });
      if (unit >= 0) Close_Result_File(J, unit);
      out("");
    }
  } else if (J.Control.Phase_Flags(p).Nat > 0 && std::abs(first) == 2) {
    std::vector<std::string> irreps;
    for (const Pol& v : mp.pol)
      if (std::find(irreps.begin(), irreps.end(), fixfmt::trimmed(v.Irrep)) == irreps.end())
        irreps.push_back(fixfmt::trimmed(v.Irrep));
    // Several records can carry the same amplitude number, one for each atom the mode moves, yet
    // that amplitude must enter the sum once. The list outlives the loop over representations, so
    // a number met in an earlier one is not counted again.
    std::vector<int> used;
    for (const std::string& r : irreps) {
      double A2 = 0.0, S2 = 0.0;
      for (const Pol& v : mp.pol)
        if (fixfmt::trimmed(v.Irrep) == r && std::find(used.begin(), used.end(), v.Nm) == used.end()) {
          used.push_back(v.Nm);
          // A fixed amplitude counts with its value and no deviation: taken from the one entry
          // of no parameter, every fixed mode would count with the same value (or none), and the
          // global amplitude would leave out displacements that the positions carry.
          const double a = amplitude(J, p, v.Nm), s = amplitude_sigma(J, p, v.Nm);
          A2 += a * a;
          S2 += (a * s) * (a * s);
        }
      // The global amplitude is the root of the summed squares, and its deviation follows from
      // error propagation with independent amplitudes. Amplitudes 3 and 4 with deviations 0.1 give
      // A = 5, S2 = 0.09 + 0.16 = 0.25 and SA = 0.5 / 5 = 0.1. Near zero the division is left out.
      const double A = std::sqrt(A2), SA = A > 1e-6 ? std::sqrt(S2) / A : S2;
      // A file is opened for either sign of the flag: 2 draws parent positions with arrows, -2 the
      // moved positions.
      const int unit = open_viewer(J, mp, mp.base + "_Irrep_" + r + ".vzm",
                                   "!Title: Structure corresponding to the single Irreducible representation:" + r);
      out("");
      out(" => Structure corresponding to the single Irreducible representation:" + r);
      out(Column_Header);
      // The viewer file's lines and the listing's are independent: the global amplitude
      // follows the atoms in the listing.
      one_structure(J, mp, unit, first == 2, first == 2, [&r](const Pol& v) { return fixfmt::trimmed(v.Irrep) == r; });
      const std::string global =
          "   => Global Amplitude of Representation " + fixfmt::pad(r, 12) + " : " + Value_Text(A, SA);
      out("");
      out(global);
      sum(global);
      Close_Result_File(J, unit);
      out("");
    }
    sum(" ");
  }

  // The final structure with every mode.
  out("");
  out(" => Final Complete Structure with contribution of all modes ");
  out("                           X             Y             Z           Biso           Occ             dx        dy        dz"
      "       Dist(A)");
  sum("");
  sum("                           X             Y             Z           Biso           Occ     ");
  kput("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
  for (int i = 1; i <= mp.nat; ++i) {
    const int k = mp.offset + i;
    const Vec x0 = parent(J, k), x = displaced(J, mp, k, [](const Pol&) { return true; });
    // Variances of the three coordinates. The contributions of the refined amplitudes are added as
    // squares, without correlations between them: a factor of 0.02 and an amplitude deviation of
    // 0.01 add 0.0002 squared.
    Vec sx{};
    const std::string label = fixfmt::trimmed(J.Control.Atom_Label(k));
    for (const Pol& v : mp.pol)
      if (fixfmt::trimmed(v.Atm) == label && amplitude_param(J, p, v.Nm) > 0)
        for (int j = 0; j < 3; ++j) sx[j] += std::pow(v.V[j] * v.Coeff * amplitude_sigma(J, p, v.Nm), 2);
    std::string L = "Atom " + fixfmt::pad(J.Control.Atom_Label(k), 6) + " " + fixfmt::pad(Bvs_Species(J, p, k), 4);
    const std::size_t at[5] = {18, 32, 46, 60, 74};
    for (int j = 0; j < 3; ++j) Continue_At(L, at[j], Value_Text(x[j], std::sqrt(sx[j])));
    Continue_At(L, at[3], Value_Text(J.Control.Atom_Params.Value(k, Slot_Biso), Atom_Sigma(J, k, Slot_Biso)));
    Continue_At(L, at[4], Value_Text(J.Control.Atom_Params.Value(k, Slot_Occ), Atom_Sigma(J, k, Slot_Occ)));
    // The KXF file and the summary take the line as it stands here; the displacement columns added
    // below are meant for the listing.
    kput(fixfmt::trimmed(L));
    sum("     " + fixfmt::trimmed(L));
    const Vec d{x[0] - x0[0], x[1] - x0[1], x[2] - x0[2]};
    Continue_At(L, 87, fixfmt::write("(3f10.5)", d[0], d[1], d[2]) + fixfmt::F(length(mp, d), 12, 5));
    out("     " + fixfmt::trimmed(L));
    // The final position replaces the parent of this atom. Doing so inside the loop disturbs no
    // other atom, because each shift is computed from the atom's own parent, read at the top of
    // the turn.
    J.Control.Atom_Params.Value(k, Slot_X) = x[0];
    J.Control.Atom_Params.Value(k, Slot_Y) = x[1];
    J.Control.Atom_Params.Value(k, Slot_Z) = x[2];
  }
  kput("!");
  sum("");
  out("");
  Write_Valsum_Instructions(J, p, kxf);
  Close_Result_File(J, kxf);
}

}  // namespace tavrel
