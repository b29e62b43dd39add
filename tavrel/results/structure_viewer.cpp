/*
 * Writes the viewer files of the phases: cell, box, atoms with their display text and, for
 * magnetic phases, a block of moments in braces. Write_Structure_Files walks the phases, opening a
 * file or choosing that of an earlier phase, and Write_Phase_Vst then writes atoms, magnetic block
 * or both according to its mode. Write_Domain_Vst sends the same block through a domain's rotation
 * and translation, one file per domain. Because a linked magnetic phase appends to an earlier
 * file, the phase files stay open until the last phase is done.
 */
#include "tavrel/results/structure_viewer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <optional>
#include <string>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/listing/coordinate_conversions.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/results/structure_reports.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

struct Colour {
  const char* Name;
  double R, G, B;
};

// The order matters, since Find_Colour searches from the last entry back: DEEPPINK must stand
// after PINK, and DARKGREEN and SEAGREEN after GREEN, or the shorter name would match inside the
// longer one. The search starts at index 18, which has to follow the size of the table.
constexpr std::array<Colour, 19> Colour_Table{{
    {"BLACK", 0, 0, 0},         {"WHITE", 1, 1, 1},         {"YELLOW", 1, 1, 0},
    {"RED", 1, 0, 0},           {"GREEN", 0, 1, 0},         {"BLUE", 0, 0, 1},
    {"GREY", 0.5, 0.5, 0.5},    {"VIOLET", 0.9, 0.5, 0.9},  {"CYAN", 0, 1, 1},
    {"BROWN", 0.54, 0.27, 0.07}, {"DARKGREEN", 0, 0.39, 0}, {"SEAGREEN", 0.18, 0.54, 0.34},
    {"ORANGE", 1, 0.64, 0},     {"SALMON", 0.97, 0.5, 0.44}, {"PINK", 1, 0.75, 0.79},
    {"DEEPPINK", 1, 0.08, 0.57}, {"MAGENTA", 1, 0, 1},      {"PURPLE", 0.63, 0.12, 0.94},
    {"GOLD", 1, 0.84, 0},
}};

const std::string Default_Box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";

// Changes ASCII letters alone and keeps the length, so a position found in the upper-case copy is
// valid in the original text. The keyword searches in this file depend on that.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// 1-based position of key in s, 0 when absent.
std::size_t pos1(const std::string& s, const std::string& key) {
  const std::size_t p = s.find(key);
  return p == std::string::npos ? 0 : p + 1;
}

// Characters from..to (1-based, inclusive) of s; empty when the range is empty.
std::string part(const std::string& s, std::size_t from, std::size_t to) {
  if (from < 1) from = 1;
  if (to > s.size()) to = s.size();
  if (to < from) return {};
  return s.substr(from - 1, to - from + 1);
}

void put(int unit, const std::string& line) { file_units::write_line(unit, line); }

// The atom's display text: its control-file line from the "#" on.
std::string display_text(job::Refinement_Job& J, int k) {
  const std::string& t = J.Control.Atom_Text(k);
  const std::size_t h = t.find('#');
  // The result starts with "#" or is 80 blanks, and is 80 characters long in both cases.
  return h == std::string::npos ? std::string(80, ' ') : fixfmt::pad(t.substr(h), 80);
}

// What follows the coordinates on an atom line: the display text after "#" up to the first
// structure keyword (BOND before CONN before POLY), with a colour name turned into RGBA.
std::string tail_text(const std::string& text, bool poly_ends = true) {
  const std::string u = upper(text);
  // The end is chosen by the rank of the keyword and not by its place: where BOND is present it
  // ends the tail even if CONN comes earlier. For "#color red  bond Fe O" the "#" is at 1 and BOND
  // at 13, so characters 2 to 12 are kept. With poly_ends false, POLY and what follows stay in the
  // tail.
  const std::size_t iB = pos1(u, "BOND"), iC = pos1(u, "CONN"), iP = poly_ends ? pos1(u, "POLY") : 0,
                    iH = pos1(u, "#");
  const std::size_t end = iB ? iB - 1 : iC ? iC - 1 : iP ? iP - 1 : 80;
  std::string tail = fixfmt::pad(part(text, iH + 1, end), 132);
  if (upper(tail).find("COLOR") != std::string::npos) {
    std::size_t q = 0;
    // The name is replaced by its four numbers and the rest of the tail is dropped: "color red"
    // becomes "color" followed by 1.00 0.00 0.00 1.00. The padding to 132 above supplies the
    // blanks that Find_Colour needs after a short name.
    const std::string rgba = Find_Colour(upper(tail), q);
    if (!rgba.empty()) tail = fixfmt::pad(tail.substr(0, q) + rgba, 132);
  }
  return tail;
}

// The element shown for a magnetic atom: characters 2 and 3 of its type, or 2 alone when 3 is
// a digit (MFE3 gives FE, MV3 gives V).
std::string display_element(const std::string& typ) {
  const std::string t = fixfmt::pad(typ, 4);
  if (t[2] >= '0' && t[2] <= '9') return t.substr(1, 1);
  return t.substr(1, 2);
}

void write_atom_part(job::Refinement_Job& J, int n, int offset, int unit, int mode) {
  const int nat = J.Control.Phase_Flags(n).Nat;
  for (int i = 1; i <= nat; ++i) {
    const int k = offset + i;
    const bool magnetic_atom = J.Control.Atom_N_t(k) == 1 || J.Control.Atom_N_t(k) == 3;
    const std::string species = (mode == -10 && magnetic_atom) ? display_element(J.Control.Atom_Typ(k)) : J.Control.Atom_Typ(k);
    put(unit, "ATOM " + fixfmt::pad(J.Control.Atom_Label(k), 6) + "  " + fixfmt::pad(species, 4) + "  " +
                  fixfmt::write("(3f9.5)", J.Control.Atom_Params.Value(k, Slot_X), J.Control.Atom_Params.Value(k, Slot_Y),
                                J.Control.Atom_Params.Value(k, Slot_Z)) +
                  "  " + fixfmt::trimmed(tail_text(display_text(J, k))));
  }
  // A second pass, so that the BOND, CONN and POLY lines follow the complete list of atoms.
  for (int i = 1; i <= nat; ++i)
    for (const std::string& line : Structure_Instruction_Lines(J, offset + i)) put(unit, line);
}


// ---- Magnetic block ----

enum class Situation { Combined, Stand_Alone, Linked };

// A domain of a magnetic-domain file: its rotation turns every moment and, when the domain set
// has translations, the rotation and translation move every atom.
struct Domain_Op {
  std::array<std::array<int, 3>, 3> W{};
  Coord_Vector t{};
  bool Move = false;
};

double moment(job::Refinement_Job& J, int k, int slot) { return J.Control.Atom_Params.Value(k, slot); }

Coord_Vector position(job::Refinement_Job& J, int k) {
  return {J.Control.Atom_Params.Value(k, Slot_X), J.Control.Atom_Params.Value(k, Slot_Y), J.Control.Atom_Params.Value(k, Slot_Z)};
}

std::string vec3(const Coord_Vector& v) { return fixfmt::write("(3f9.5)", v[0], v[1], v[2]); }

bool is_magnetic(job::Refinement_Job& J, int k) { return J.Control.Atom_N_t(k) == 1 || J.Control.Atom_N_t(k) == 3; }

// L(i) (Orth_Cr_cel u)(i): the Cartesian vector u along the unit vectors of the cell axes.
Coord_Vector along_cell(job::Refinement_Job& J, int n, const Coord_Vector& u) {
  // The matrix gives fractions of the cell edges, and the edge lengths turn these into components
  // measured along the axes. In a cubic cell of edge 5 the matrix holds 0.2, so a moment of 3
  // along z stays 5 * 0.2 * 3 = 3.
  const auto& c = J.Control.Phase_Cells(n);
  Coord_Vector r{};
  for (int i = 0; i < 3; ++i)
    r[i] = c.cell_len[i] * (c.Orth_Cr_cel[i][0] * u[0] + c.Orth_Cr_cel[i][1] * u[1] + c.Orth_Cr_cel[i][2] * u[2]);
  return r;
}

Coord_Vector scaled(double f, const Coord_Vector& v) { return {f * v[0], f * v[1], f * v[2]}; }

std::string k_line(job::Refinement_Job& J, int n, int j) {
  return "K  " + fixfmt::write("(3f10.5)", J.Control.Prop_Vectors.Value(1, j, n), J.Control.Prop_Vectors.Value(2, j, n),
                               J.Control.Prop_Vectors.Value(3, j, n));
}

const std::string Zero_K = "K     0.00000   0.00000   0.00000";

void identity_pair(int unit) {
  put(unit, "SYMM  x,y,z");
  put(unit, "MSYM  u,v,w,0.0");
}

// The display text read for a magnetic atom: ENVELOP sets the group text (kept for the atoms
// that follow) and leaves the tail blank.
std::string magnetic_tail(job::Refinement_Job& J, int k, bool poly_ends, std::string& group) {
  const std::string text = display_text(J, k);
  if (const std::size_t iE = pos1(upper(text), "ENVELOP")) {
    group = part(text, iE, 80);
    return {};
  }
  return tail_text(text, poly_ends);
}

std::string matom_line(const std::string& name, const std::string& element, const Coord_Vector& x,
                       const std::string& group) {
  return "MATOM " + name + "  " + fixfmt::pad(element, 4) + "  " + vec3(x) + "  SCALE 1.0 GROUP " +
         fixfmt::trimmed(group);
}

std::string skp_line(int first, int second, const Coord_Vector& R, const Coord_Vector& I, double phase,
                     const std::optional<std::string>& tail) {
  std::string line = "SKP         " + fixfmt::I(first, 3) + fixfmt::I(second, 3) + vec3(R) + "  " + vec3(I) + "  " +
                     fixfmt::F(phase, 9, 5);
  if (tail) line += "  " + fixfmt::trimmed(*tail);
  return line;
}

Coord_Vector turned(const Domain_Op* d, const Coord_Vector& v) {
  if (!d) return v;
  Coord_Vector r{};
  const Coord_Matrix W{{{double(d->W[0][0]), double(d->W[0][1]), double(d->W[0][2])},
                        {double(d->W[1][0]), double(d->W[1][1]), double(d->W[1][2])},
                        {double(d->W[2][0]), double(d->W[2][1]), double(d->W[2][2])}}};
  // The translation passed is zero, since a moment has a direction but no place; moved adds the
  // shift for positions.
  Apply_Sym_Op(W, v, r, {0, 0, 0}, 0);
  return r;
}

Coord_Vector moved(const Domain_Op* d, const Coord_Vector& x) {
  // Without translations in the domain set the atoms stay where they are, not even rotated, while
  // turned still acts on their moments.
  if (!d || !d->Move) return x;
  Coord_Vector r = turned(d, x);
  for (int i = 0; i < 3; ++i) r[i] += d->t[i];
  return r;
}

// Index 0 falls back to the first K line, which exists even when the phase has no propagation
// vector, and a negative index is used by its absolute value: -2 gives 2.
int k_index(job::Refinement_Job& J, int k) { return J.Control.Atom_Ikv(k) == 0 ? 1 : std::abs(J.Control.Atom_Ikv(k)); }

// Writes a MATOM line for each new position and an SKP line with the moment for each atom. The
// moment comes from one of three storage forms: a helix with two amplitudes and three angles,
// spherical components, or components along the cell axes.
void write_general_atoms(job::Refinement_Job& J, int n, int offset, int unit, Situation where, const Domain_Op* domain) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(n);
  const bool poly_ends = !domain && where == Situation::Linked;
  const Coord_Vector L{J.Control.Phase_Cells(n).cell_len[0], J.Control.Phase_Cells(n).cell_len[1], J.Control.Phase_Cells(n).cell_len[2]};
  const Coord_Matrix& A = J.Control.Phase_Cells(n).Orth_Cr_cel;
  std::string group;
  for (int i = 1; i <= f.Nat; ++i) {
    const int k = offset + i;
    // In the combined file the atoms without a moment are already drawn by write_atom_part. The
    // other files list them here, since no other atom lines are written for the phase.
    if (!domain && where == Situation::Combined && !is_magnetic(J, k)) continue;
    const std::string tail = magnetic_tail(J, k, poly_ends, group);
    Coord_Vector R{}, I{};
    if (f.Hel == 2) {
      const double Mr = moment(J, k, 6), Mi = moment(J, k, 7), chi = moment(J, k, 8), phi = moment(J, k, 9), th = moment(J, k, 10);
      const double cf = KSX_Math_General::cosd_dp(phi), sf = KSX_Math_General::sind_dp(phi);
      const double ct = KSX_Math_General::cosd_dp(th), st = KSX_Math_General::sind_dp(th);
      const double cc = KSX_Math_General::cosd_dp(chi), sc = KSX_Math_General::sind_dp(chi);
      // e1 and e2 are perpendicular unit vectors turned by the angles phi, th and chi; with all
      // three at 0 they are the Cartesian x and y axes. The real part lies along e1 and the
      // imaginary part along e2, so unequal Mr and Mi describe an ellipse.
      const Coord_Vector e1{cf * ct * cc - sf * sc, sf * ct * cc + cf * sc, -st * cc};
      const Coord_Vector e2{-cf * ct * sc - sf * cc, cf * cc - sf * ct * sc, st * sc};
      R = along_cell(J, n, scaled(Mr, e1));
      I = along_cell(J, n, scaled(Mi, e2));
    } else if (domain ? f.Jbt == -Jbt_Magnetic : f.Jbt < 0) {
      // Domain files read spherical components only for Jbt -1 (a cone phase is written with
      // its stored columns there).
      Sph_To_Cryst_Vector(moment(J, k, 6), moment(J, k, 7), moment(J, k, 8), A, L, R);
      Sph_To_Cryst_Vector(moment(J, k, 9), moment(J, k, 10), moment(J, k, 11), A, L, I);
    } else {
      R = {moment(J, k, 6), moment(J, k, 7), moment(J, k, 8)};
      I = {moment(J, k, 9), moment(J, k, 10), moment(J, k, 11)};
    }
    // An atom at the place of an earlier one gets no second MATOM line, just a further SKP line.
    // Entries of one site should therefore stand next to each other, as the SKP line lands below
    // the last MATOM written. The limit is 0.001 on the summed differences, and whole cells are
    // not removed: 0 and 1 count as different places. Domain files skip the test and write a MATOM
    // for every atom.
    bool shared = false;
    const Coord_Vector x = position(J, k);
    if (!domain)
      for (int e = 1; e < i && !shared; ++e) {
        const Coord_Vector y = position(J, offset + e);
        shared = std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]) < 0.001;
      }
    if (!shared)
      put(unit, matom_line(fixfmt::pad(J.Control.Atom_Label(k), 6), display_element(J.Control.Atom_Typ(k)), moved(domain, x), group));
    put(unit, skp_line(k_index(J, k), J.Control.Atom_Imag(k), turned(domain, R), turned(domain, I), moment(J, k, 12), tail));
  }
}

// Basis model: every magnetic atom expanded over the operators of the phase, its moment the
// sum of the basis functions of its representation weighted by its coefficients.
void write_basis_atoms(job::Refinement_Job& J, int n, int offset, int unit, Situation where, const Domain_Op* domain) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(n);
  const bool poly_ends = !domain && where != Situation::Stand_Alone;
  const auto& spg = J.Control.Phase_Space_Groups(n);
  const auto& basis = J.Reader.Basis_Functions(n);
  // Slots of the nine coefficients in order. Slot 12 is left out because it holds the phase
  // written on the SKP line.
  static constexpr int coefficient_slot[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
  std::string group;
  for (int i = 1; i <= f.Nat; ++i) {
    const int k = offset + i;
    if (!is_magnetic(J, k)) continue;
    const std::string tail = magnetic_tail(J, k, poly_ends, group);
    // The domain moves the atom before the operators of the phase act, so the images below are
    // images of the moved position.
    const Coord_Vector x = moved(domain, position(J, k));
    // In this model the value selects the representation. The SKP line therefore gets a fixed 1 as
    // its second number, matching the single identity pair that the block holds for basis models.
    const int r = J.Control.Atom_Imag(k);
    for (int j = 1; j <= f.Nsym && j <= static_cast<int>(spg.Ops.size()); ++j) {
      const auto& op = spg.Ops[static_cast<std::size_t>(j - 1)];
      Coord_Vector p{};
      for (int a = 0; a < 3; ++a)
        p[a] = op.Rotation[a][0] * x[0] + op.Rotation[a][1] * x[1] + op.Rotation[a][2] * x[2] + op.Translation[a];
      // The image is named after its atom and operator, with the blanks of the three-wide number
      // removed: "Fe1" and operator 3 give "Fe1_3".
      std::string name = fixfmt::trimmed(J.Control.Atom_Label(k)) + "_" + fixfmt::I(j, 3);
      std::erase(name, ' ');
      // M stays zero if no basis functions are stored for this operator or representation; the
      // atom is then still written, with a zero moment.
      std::array<std::complex<double>, 3> M{};
      // Only nine coefficients exist: further basis functions add nothing.
      const int nb = std::min(f.N_Bas, 9);
      if (j <= static_cast<int>(basis.size()) && r >= 1 && r <= static_cast<int>(basis[j - 1].Real.size())) {
        const auto& br = basis[j - 1].Real[r - 1];
        // A representation without imaginary parts has none stored.
        const bool has_imag = r <= static_cast<int>(basis[j - 1].Imag.size());
        for (int l = 1; l <= nb && l <= static_cast<int>(br.size()); ++l) {
          std::array<double, 3> bi{};
          if (has_imag && l <= static_cast<int>(basis[j - 1].Imag[r - 1].size())) bi = basis[j - 1].Imag[r - 1][l - 1];
          const double C = moment(J, k, coefficient_slot[l - 1]);
          // A flag of 1 turns the coefficient into a purely imaginary one: C = 2 with the real
          // function (1, 0, 0) gives 2i along the first axis, which ends up as I = (2, 0, 0) and
          // leaves R at zero.
          const std::complex<double> c = f.Basis_Imag[l - 1] == 1 ? std::complex<double>(0.0, C) : C;
          for (int a = 0; a < 3; ++a) M[a] += c * std::complex<double>(br[l - 1][a], bi[a]);
        }
      }
      const Coord_Vector R{M[0].real(), M[1].real(), M[2].real()}, I{M[0].imag(), M[1].imag(), M[2].imag()};
      put(unit, matom_line(fixfmt::pad(name, 10), display_element(J.Control.Atom_Typ(k)), p, group));
      put(unit, skp_line(k_index(J, k), 1, turned(domain, R), turned(domain, I), moment(J, k, 12), tail));
    }
  }
}

// Cone model: the first atom fixes the cone axis; each moment is a rotating part (real and
// imaginary) and, for Irf 0, a fixed part along the axis on the zero propagation vector.
void write_cone_atoms(job::Refinement_Job& J, int n, int offset, int unit, Situation where) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(n);
  const bool linked = where == Situation::Linked;
  const bool fixed_part = J.Control.Irf(n, 1) == 0;
  std::string group;
  Coord_Vector u1{}, u2{}, u3{};
  for (int i = 1; i <= f.Nat; ++i) {
    const int k = offset + i;
    // The axis is read from the first atom alone and kept for the others, whose own angles in
    // slots 9 and 10 are not used. u3 is the cone axis and u1 and u2 span the plane across it;
    // with both angles 0 they are z, x and y.
    if (i == 1) {
      const double phi = moment(J, k, 9), th = moment(J, k, 10);
      const double cf = KSX_Math_General::cosd_dp(phi), sf = KSX_Math_General::sind_dp(phi);
      const double ct = KSX_Math_General::cosd_dp(th), st = KSX_Math_General::sind_dp(th);
      u1 = {cf * ct, sf * ct, -st};
      u2 = {-sf, cf, 0.0};
      u3 = {cf * st, sf * st, ct};
    }
    const std::string tail = magnetic_tail(J, k, linked, group);
    // psi is the half angle of the cone, measured from its axis. M = 4 and psi = 30 give a
    // rotating part of 4 * 0.5 = 2 and a fixed part of 4 * 0.8660 = 3.4641.
    const double M = moment(J, k, 6), psi = moment(J, k, 7);
    const double sp = KSX_Math_General::sind_dp(psi), cp = KSX_Math_General::cosd_dp(psi);
    // The cell lengths are applied after the Cartesian-to-fractional matrix, so that the
    // moment keeps its length in oblique cells (before it, they give a wrong moment there).
    const Coord_Vector R = along_cell(J, n, scaled(M * sp, u1)), I = along_cell(J, n, scaled(M * sp, u2));
    const Coord_Vector x = position(J, k);
    // The phase grows with the position along the propagation vector, to which the two stored
    // phases are added: k = (0, 0, 0.25) and z = 0.5 give 0.125 plus slots 8 and 12.
    const double ph = J.Control.Prop_Vectors.Value(1, 1, n) * x[0] + J.Control.Prop_Vectors.Value(2, 1, n) * x[1] +
                      J.Control.Prop_Vectors.Value(3, 1, n) * x[2] + moment(J, k, 8) + moment(J, k, 12);
    put(unit, matom_line(fixfmt::pad(J.Control.Atom_Label(k), 6), display_element(J.Control.Atom_Typ(k)), x, group));
    if (fixed_part) {
      put(unit, skp_line(1, 1, along_cell(J, n, scaled(M * cp, u3)), {0, 0, 0}, 0.0, tail));
      put(unit, skp_line(2, 1, R, I, ph, linked ? std::optional<std::string>(tail) : std::nullopt));
    } else {
      put(unit, skp_line(1, 1, R, I, ph, tail));
    }
  }
}

void write_magnetic_block(job::Refinement_Job& J, int n, int offset, int unit, Situation where, const Domain_Op* domain = nullptr) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(n);
  // Domain files and combined files do not take the cone path; their atoms go through the general
  // or the basis writer.
  const bool cone = !domain && std::abs(f.Jbt) == Jbt_Magnetic_User_Model && where != Situation::Combined;
  put(unit, " ");
  put(unit, "{");
  put(unit, "LATTICE " + fixfmt::pad(J.Control.Spg_Symbol(n), 1).substr(0, 1));
  if (cone) {
    // Must come before the propagation vector, and under the same Irf test as in write_cone_atoms,
    // or the K numbers on the SKP lines would point to the wrong vectors.
    if (J.Control.Irf(n, 1) == 0) put(unit, Zero_K);
    put(unit, k_line(J, n, 1));
    identity_pair(unit);
    write_cone_atoms(J, n, offset, unit, where);
    put(unit, "}");
    return;
  }
  if (f.Nvk == 0) {
    put(unit, Zero_K);
  } else {
    const int m = fixfmt::trimmed(J.Control.Minus_K_Flag(n)) == "Y" ? f.Nvk / 2 : f.Nvk;
    for (int j = 1; j <= m; ++j) put(unit, k_line(J, n, j));
  }
  const auto& spg = J.Control.Phase_Space_Groups(n);
  // Symmetry lines that were read in come first and are copied as they stand. Operators are
  // generated from the space group for a combined file without them, and everything else gets the
  // identity pair.
  if (!J.Reader.Sym_Lines(n).empty() && f.Isy != -2) {
    for (const std::string& line : J.Reader.Sym_Lines(n)) put(unit, fixfmt::trimmed(line));
  } else if (!domain && where == Situation::Combined && f.Time_Reversal[0] == 1 && f.Isy != -2) {
    // Atoms of the basis model are already expanded over the operators: they take the
    // identity pair, so that no image is made twice (the viewer's images of the expanded atoms
    // would put on each site moments that the basis functions do not give it: a wrong structure).
    const int reduced = spg.Num_Ops;
    // The operator texts and time-reversal signs are read at the same index, so both must cover
    // the doubled count of a centrosymmetric group: 24 reduced operators give 48 pairs.
    const int count = spg.Centred == 2 ? 2 * reduced : reduced;
    for (int j = 1; j <= count && j <= 48; ++j) {
      const auto& op = spg.Ops[static_cast<std::size_t>(j - 1)];
      put(unit, "SYMM " + fixfmt::pad(spg.Op_Texts[static_cast<std::size_t>(j - 1)], 40));
      put(unit, "MSYM " + fixfmt::trimmed(Get_Msym_Text(op.Rotation, f.Time_Reversal[static_cast<std::size_t>(j - 1)])) +
                    ",0.0");
    }
  } else {
    identity_pair(unit);
  }
  if (f.Isy == -2)
    write_basis_atoms(J, n, offset, unit, where, domain);
  else
    write_general_atoms(J, n, offset, unit, where, domain);
  put(unit, "}");
}

// The cell line and the box line from the phase's cell display text; keep_blanks writes the
// pieces of the text with their trailing blanks (domain files).
void write_cell_and_box(job::Refinement_Job& J, int n, int unit, bool keep_blanks) {
  auto piece = [&](const std::string& s) { return keep_blanks ? s : fixfmt::trimmed(s); };
  const std::string cell_text = fixfmt::pad(J.Reader.Cell_Info(n), 80);
  const std::string ucell = upper(cell_text);
  const std::size_t b = pos1(ucell, "BOX"), h = pos1(ucell, "#");
  std::string after_angles, box = Default_Box;
  // Without BOX the default box is used, and the text after "#" follows the angles, or a standard
  // display text if there is no "#". With BOX the text is cut there: "# display multiple BOX -1 1"
  // has BOX at 20, so characters 2 to 19 go to the cell line and the rest becomes the box line.
  if (!b) {
    after_angles = h ? piece(part(cell_text, h + 1, 80)) : " DISPLAY MULTIPLE";
  } else {
    after_angles = piece(part(cell_text, h + 1, b - 1));
    box = piece(part(cell_text, b, 80));
  }
  std::string cell = "CELL ";
  for (int j = 1; j <= 3; ++j) cell += fixfmt::F(Phase_Cell_Value(J, n, j, 1), 12, 6);
  for (int j = 4; j <= 6; ++j) cell += fixfmt::F(Phase_Cell_Value(J, n, j, 1), 9, 4);
  put(unit, cell + "  " + after_angles);
  put(unit, box);
}

}  // namespace

std::string Atom_Display_Tail(job::Refinement_Job& J, int k) { return fixfmt::trimmed(tail_text(display_text(J, k))); }

std::vector<std::string> Structure_Instruction_Lines(job::Refinement_Job& J, int k) {
  std::vector<std::string> lines;
  const std::string text = display_text(J, k);
  if (fixfmt::trimmed(text).empty()) return lines;
  const std::string u = upper(text);
  // Each line runs from the first occurrence of its keyword to the end of the text, in the
  // original case, so whatever follows the keyword stays on it. The order is BOND, CONN, POLY
  // whatever their order in the text; a keyword that is absent gives no line.
  for (const char* key : {"BOND", "CONN", "POLY"})
    if (const std::size_t q = pos1(u, key)) lines.push_back(text.substr(q - 1));
  return lines;
}

std::string Find_Colour(const std::string& text, std::size_t& position) {
  // Each name is padded to nine characters, so RED must be followed by six blanks to be found. The
  // table is in upper case and lower-case text finds nothing. On success position is the 0-based
  // start of the name and the result four fields, the last being 1.00; otherwise the result is
  // empty and position is left alone.
  for (int e = 18; e >= 0; --e) {
    const std::size_t q = text.find(fixfmt::pad(Colour_Table[e].Name, 9));
    if (q == std::string::npos) continue;
    position = q;
    return fixfmt::write("(4f5.2)", Colour_Table[e].R, Colour_Table[e].G, Colour_Table[e].B, 1.0);
  }
  return {};
}

void Write_Phase_Vst(job::Refinement_Job& J, int n, int offset, int unit, int mode) {
  const std::string name = fixfmt::pad(J.Control.Phase_Name(n), 164);
  const std::string uname = upper(name.substr(0, 132));
  std::string view, background;
  // The last keyword found wins, and the order is needed: "SVIEW 1 0 0" also contains VIEW, which
  // first stores "VIEW 1 0 0", and the later SVIEW then stores the full text. Keywords are looked
  // for in the first 132 characters of the phase name.
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
    if (const std::size_t i = pos1(uname, key)) view = name.substr(i - 1, 132);
  if (!fixfmt::trimmed(view).empty()) {
    // i is 1-based, so i + 2 is the 0-based place just after BKG. "VIEW 0 0 1 BKG RED" has BKG at
    // 12: the background is taken from index 14 and the view keeps its first 11 characters.
    if (const std::size_t i = pos1(view, "BKG")) {
      background = view.substr(i + 2);
      view = view.substr(0, i - 1);
    }
  } else if (const std::size_t i = pos1(uname, "BKG")) {
    background = uname.substr(i + 2);
  }
  // A linked magnetic phase adds only its magnetic block to the nuclear phase's file.
  if (mode != 0 && mode != -1 && mode != -10) {
    write_magnetic_block(J, n, offset, unit, Situation::Linked);
    return;
  }

  put(unit, "!   FILE for Vistrel: generated automatically by Tavrel ");
  put(unit, mode == -10 ? "!Title: " + fixfmt::trimmed(name) : "!Title: " + name);
  const std::string symbol = fixfmt::pad(J.Control.Spg_Symbol(n), 20);
  // Here the symmetry was read as operator lines, so they are written as generators in place of
  // the space group symbol. MSYM lines are skipped and the four-letter keyword is cut off: "SYMM
  // x,y,z" becomes "GENR x,y,z". The inversion and the lattice translations are not among those
  // lines and are added from Cen and the first letter of the symbol.
  if (mode == -10 && J.Control.Phase_Flags(n).Isy == -1) {
    for (const std::string& stored : J.Reader.Sym_Lines(n)) {
      const std::string line = fixfmt::pad(stored, 256);
      if (line.find("MSYM") == std::string::npos) put(unit, "GENR " + fixfmt::trimmed(line.substr(4)));
    }
    if (J.Control.Phase_Flags(n).Cen == 2) put(unit, "GENR -x,-y,-z");
    switch (symbol[0]) {
      case 'A': put(unit, "GENR x,y+1/2,z+1/2"); break;
      case 'B': put(unit, "GENR x+1/2,y,z+1/2"); break;
      case 'C': put(unit, "GENR x+1/2,y+1/2,z"); break;
      case 'I': put(unit, "GENR x+1/2,y+1/2,z+1/2"); break;
      case 'R':
        put(unit, "GENR x+2/3,y+1/3,z+1/3");
        put(unit, "GENR x+1/3 ,y+2/3,z+2/3");
        break;
      // Two translations are enough for generators: their sum (1, 1/2, 1/2) is the third one, (0,
      // 1/2, 1/2), after a whole cell is removed.
      case 'F':
        put(unit, "GENR x+1/2,y+1/2,z");
        put(unit, "GENR x+1/2,y,z+1/2");
        break;
      default: break;
    }
  } else {
    put(unit, "SPACEG " + symbol);
  }

  write_cell_and_box(J, n, unit, false);
  if (!fixfmt::trimmed(view).empty()) put(unit, fixfmt::trimmed(view));
  if (!fixfmt::trimmed(background).empty()) {
    std::size_t q = 0;
    const std::string rgba = Find_Colour(fixfmt::pad(background, 132), q);
    // Text without a known colour name is kept as it is, which lets numbers be given directly.
    if (!rgba.empty()) background = rgba;
    put(unit, "BKG " + fixfmt::trimmed(background));
  }
  // The nuclear atoms come before the magnetic block, which adds moments to the same file in mode
  // -10.
  if (mode == 0 || mode == -10) write_atom_part(J, n, offset, unit, mode);
  if (mode == -1) write_magnetic_block(J, n, offset, unit, Situation::Stand_Alone);
  if (mode == -10) write_magnetic_block(J, n, offset, unit, Situation::Combined);
}

int Open_Structure_File(job::Refinement_Job& J, const std::string& name) {
  int unit = 0;
  // The library supplies a free unit number; a negative one is handled like a failed opening and
  // stops the run. The unit is returned open, and closing it is up to the caller.
  KSX_String_Utilities::get_logunit(unit);
  if (unit < 0 || Open_Output_Unit(J, unit, name, file_units::Mode::Replace) != file_units::IO_OK)
    Write_Message_Stop(J, " => Error opening file: " + name + Open_Failure_Text(J, unit), true);
  return unit;
}

std::string Get_Msym_Text(const std::array<std::array<int, 3>, 3>& rotation, int sign) {
  const int d = KSX_Math_3D::determ_a_i(rotation);
  // A moment is an axial vector: it turns with the rotation times its determinant and the
  // time-reversal sign. For the mirror "x,y,-z" the determinant is -1, so sign 1 gives "-u,-v,w"
  // and sign -1 gives "u,v,-w".
  const int s = d >= 0 ? sign : -sign;
  std::array<std::array<int, 3>, 3> w{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) w[i][j] = s * rotation[i][j];
  std::string text;
  KSX_Crystallographic_Symmetry::get_symsymbi(w, {0.0, 0.0, 0.0}, text, 20);
  for (char& c : text)
    if (c == 'x') c = 'u';
    else if (c == 'y') c = 'v';
    else if (c == 'z') c = 'w';
  return fixfmt::pad(text, 20);
}

void Write_Domain_Vst(job::Refinement_Job& J, int p) {
  const int index = J.Control.Phase_Flags(p).MagDom_Set;
  // An index outside the table means that the phase has no domain set, and nothing is written.
  // Twin sets and empty sets are left out by the next test.
  if (index < 1 || index > Max_Magnetic_Domain_Sets) return;
  const Magnetic_Domain_Set& set = J.Control.Magnetic_Domain_Sets(index);
  if (set.Twin || set.Count <= 0) return;
  const int offset = code_places::atoms_before(J, p);
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  for (int e = 1; e <= set.Count && e <= Max_Magnetic_Domains; ++e) {
    Domain_Op d;
    for (int i = 0; i < 3; ++i) {
      // The set counts rows, columns and domains from 1, while Domain_Op counts from 0.
      for (int j = 0; j < 3; ++j) d.W[i][j] = set.Rotation(i + 1, j + 1, e);
      d.t[i] = set.Translation(i + 1, e);
    }
    d.Move = set.Translated;
    const std::string name = code + "_ph" + std::to_string(p) + "_dom" + std::to_string(e) + ".vzm";
    // Each domain has its own file, closed before the next is opened. Job "abc", phase 1 and
    // domain 2 give "abc_ph1_dom2.vzm".
    const int unit = Open_Structure_File(J, name);
    put(unit, "!   FILE for Vistrel: Magnetic Domain #" + fixfmt::I(e, 2));
    put(unit, "!Title: " + fixfmt::pad(J.Control.Phase_Name(p), 164));
    put(unit, "SPACEG " + fixfmt::pad(J.Control.Spg_Symbol(p), 20));
    write_cell_and_box(J, p, unit, true);
    write_magnetic_block(J, p, offset, unit, Situation::Stand_Alone, &d);
    Close_Result_File(J, unit);
  }
}

void Write_Structure_Files(job::Refinement_Job& J) {
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  // Marks the phases whose file this call opened, on unit 130 plus the phase number. Linking, the
  // closing at the end and the cleanup after an exception all go by this record.
  ksx::Array<int, 1> opened(NPHT);
  try {
    int offset = 0;
    for (int k = 1; k <= J.Control.Nph; ++k) {
      const Phase_Flags_Type& f = J.Control.Phase_Flags(k);
      const int jbt = std::abs(f.Jbt);
      // Phases drawn by the structure-drawing program and profile-matching phases get no file.
      if (f.Jvi == 1 || f.Jvi == 2) Write_Sch_File(J, k);
      if (f.Jvi != 1 && f.Jvi != 2 && jbt != Jbt_Matching_Fixed_Scale && jbt != Jbt_Matching_Variable_Scale) {
        int link = 0;
        if (jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model) {
          // The padding to seven characters ends a one-digit number with a blank, so "magph2 " is
          // not found in a name that holds "magph21". The name searched is that of the earlier
          // phase, which thereby names the magnetic phase it accepts.
          const std::string key = fixfmt::pad("magph" + std::to_string(k), 7);
          for (int v = 1; v < k && !link; ++v)
            if (fixfmt::pad(J.Control.Phase_Name(v), 164).find(key) != std::string::npos) link = v;
          // Appended only where the linked phase has a file of its own: its unit is not open
          // otherwise, and the block would go to no file of the run.
          if (link && !opened(link)) link = 0;
        }
        if (link) {
          // The number of the linked phase serves as mode: being 1 or more, it makes
          // Write_Phase_Vst append the magnetic block alone to that phase's open file.
          Write_Phase_Vst(J, k, offset, 130 + link, link);
        } else {
          const std::string name = code + std::to_string(k) + ".vzm";
          if (Open_Output_Unit(J, 130 + k, name, file_units::Mode::Replace) != file_units::IO_OK)
            Write_Message_Stop(J, " => Error opening file: " + name + Open_Failure_Text(J, 130 + k), true);
          opened(k) = 1;
          // A magnetic phase gets -1 and has the block alone after the head, a phase both nuclear
          // and magnetic gets -10, and any other gets 0.
          Write_Phase_Vst(J, k, offset, 130 + k, (jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model) ? -1 : jbt == Jbt_Crystal_Magnetic ? -10 : 0);
        }
      }
      if (f.Jdi == 3 || f.Jdi == 4) Write_Distance_Report(J, k);
      // Must run for every phase, also for those without a file, since the atoms of all phases lie
      // one after another in a single list.
      offset += f.Nat;
    }
  } catch (...) {
    // Closes the units opened so far before the exception goes on, so that none stays occupied.
    for (int k = 1; k <= NPHT; ++k)
      if (opened(k)) file_units::close(130 + k, false);
    throw;
  }
  // Closing waits until here because a later magnetic phase may still append to any of these
  // files.
  for (int k = 1; k <= J.Control.Nph; ++k)
    if (opened(k)) Close_Result_File(J, 130 + k);
}

}  // namespace tavrel
