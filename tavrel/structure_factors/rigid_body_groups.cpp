// Set-up of the rigid-body groups of a phase: decoding of the group codes from labels and P6,
// orientation matrices and their derivatives, TLS tensors, generated atom positions, centres of
// mass, and the listing of the groups with the conversion of Cartesian Uij of free atoms.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_3d.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "tavrel/model/cycle_state_types.h"
#include "tavrel/run_state.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

// Places the atoms of rigid groups from a few group values and keeps them in step with the
// refinement. Ensure_Rigid_Groups compares the inputs of a phase with a snapshot and, where
// needed, runs setup_groups, which walks the atoms in order: sequence number 0 is a free atom, 1
// opens a group, and other numbers continue it. Positions and converted values are written back
// into the parameter slots that were read. A second pass, list_phase, prints the groups and
// converts free-atom Uij. Groups are numbered through the phases, so each phase relies on the
// offset left by the one before it.
constexpr int Summary_Unit = 8;
constexpr double Two_Pi2 = 19.739208802178716;

// Symbols are upper case and padded with a blank to two characters, the form in which
// Get_Atomic_Mass compares them.
struct Mass_Entry {
  const char* symbol;
  double mass;
};
constexpr Mass_Entry Element_Mass_Table[] = {
    {"H ", 1.00},   {"D ", 2.00},   {"LI", 6.94},   {"BE", 9.01},   {"B ", 10.81},  {"C ", 12.01},
    {"N ", 14.01},  {"O ", 16.00},  {"F ", 19.00},  {"NA", 22.99},  {"MG", 24.31},  {"AL", 26.98},
    {"SI", 28.09},  {"P ", 30.97},  {"S ", 32.06},  {"CL", 35.45},  {"K ", 39.10},  {"CA", 40.08},
    {"SC", 44.96},  {"TI", 47.90},  {"V ", 50.94},  {"CR", 52.00},  {"MN", 54.94},  {"FE", 55.85},
    {"CO", 58.93},  {"NI", 58.71},  {"CU", 63.55},  {"ZN", 65.38},  {"GA", 69.74},  {"GE", 72.59},
    {"AS", 74.92},  {"SE", 78.96},  {"BR", 79.90},  {"RB", 85.47},  {"SR", 87.62},  {"Y ", 88.91},
    {"ZR", 91.22},  {"NB", 92.91},  {"MO", 95.94},  {"TC", 98.91},  {"RU", 101.07}, {"RH", 102.91},
    {"PD", 106.40}, {"AG", 107.87}, {"CD", 112.41}, {"IN", 114.82}, {"SN", 118.69}, {"SB", 121.75},
    {"TE", 127.60}, {"I ", 126.90}, {"CS", 132.91}, {"BA", 137.33}, {"LA", 138.91}, {"HF", 178.49},
    {"TA", 180.95}, {"W ", 183.85}, {"RE", 186.21}, {"OS", 190.20}, {"IR", 192.22}, {"PT", 195.09},
    {"AU", 196.97}, {"HG", 200.59}, {"TL", 204.37}, {"PB", 207.20}, {"BI", 208.98}, {"PO", 209.00},
    {"AT", 210.00}, {"FR", 223.00}, {"RA", 226.03}, {"AC", 227.00}, {"CE", 140.12}, {"PR", 140.91},
    {"ND", 144.24}, {"PM", 145.00}, {"SM", 150.40}, {"EU", 151.96}, {"GD", 157.25}, {"TB", 158.93},
    {"DY", 162.50}, {"HO", 164.93}, {"ER", 167.26}, {"TM", 168.93}, {"YB", 173.04}, {"LU", 174.97},
    {"TH", 232.04}, {"PA", 231.04}, {"U ", 238.03}, {"NP", 237.05}, {"PU", 244.00}, {"AM", 243.00},
    {"CM", 247.00}, {"BK", 247.00}, {"CF", 251.00}, {"ES", 254.00}, {"FM", 257.00}, {"MD", 258.00},
    {"NO", 259.00}, {"LR", 260.00}};

using fixfmt::F;
using fixfmt::I;

// Gives a reference to slot s of atom a, so an assignment through it changes the refinement
// parameter itself.
double& V(job::Refinement_Job& J, int a, int s) { return J.Control.Atom_Params.Value(a, s); }

// A purely linear map without an origin shift, which makes it valid for differences of positions
// as well as for positions.
RB_Vec3 frac_to_cart(job::Refinement_Job& J, int ph, const RB_Vec3& x) { return RB_Apply(J.Control.Phase_Cells(ph).Cr_Orth_cel, x); }
RB_Vec3 add(const RB_Vec3& a, const RB_Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
RB_Vec3 sub(const RB_Vec3& a, const RB_Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
RB_Vec3 position(job::Refinement_Job& J, int a) { return {V(J, a, 1), V(J, a, 2), V(J, a, 3)}; }
RB_Mat3 transpose(const RB_Mat3& m) {
  RB_Mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// Element-wise derivative of RB_Rz by its angle; the constant 1 on the axis becomes 0. It must
// follow any change of sign convention in RB_Rz, as dRy must follow RB_Ry.
RB_Mat3 dRz(double a) {
  return {{{-std::sin(a), -std::cos(a), 0.0}, {std::cos(a), -std::sin(a), 0.0}, {0.0, 0.0, 0.0}}};
}
RB_Mat3 dRy(double a) {
  return {{{-std::sin(a), 0.0, std::cos(a)}, {0.0, 0.0, 0.0}, {-std::cos(a), 0.0, -std::sin(a)}}};
}

// Returns distance, polar angle from z and azimuth, in the order that from_spherical reads.
RB_Vec3 spherical(const RB_Vec3& v) {
  double r = 0.0, t = 0.0, p = 0.0;
  KSX_Math_3D::get_spheric_coord_dp(v, r, t, p);
  return {r, t, p};
}

// Off while a quiet set-up runs the second pass for its conversions only.
bool& Listing_On(job::Refinement_Job& J) { return J.Caches.Rigid_Groups.Listing_On; }
void listing(job::Refinement_Job& J, const std::string& l) {
  if (Listing_On(J)) file_units::write_line(Listing_Unit, fixfmt::trim_right(l));
}
void screen(job::Refinement_Job& J, const std::string& l) {
  if (Listing_On(J)) Write_Message(J, l);
}
void both(job::Refinement_Job& J, const std::string& l) {
  screen(J, l);
  listing(J, l);
}

// Reports the text and then throws, so control does not come back. Callers rely on this and go on
// after a failed check as if the condition held.
[[noreturn]] void stop(job::Refinement_Job& J, const std::string& text) {
  Write_Message_Stop(J, text, true);
  throw Program_Stop{text};
}

// Orientation of group j from its three angles, with the derivative matrices.
void set_orientation(job::Refinement_Job& J, int j, double theta, double phi, double chi) {
  // The stored order is chi, phi, theta: satellite() and the listing pick theta at index 2 and phi
  // at index 1.
  J.Structure.Group_Angles(j) = {chi, phi, theta};
  // Points the z axis of the group along the direction (theta, phi). With theta of 90 degrees and
  // phi of 0, the vector (0, 0, 1) becomes (1, 0, 0). Chi acts first in the full rotation and
  // spins the group about its own z axis.
  J.Structure.Group_Orient(j) = RB_Mul(RB_Rz(phi), RB_Ry(theta));
  J.Structure.Group_Rot_Chi(j) = RB_Rz(chi);
  J.Structure.Group_Rot(j) = RB_Mul(J.Structure.Group_Orient(j), J.Structure.Group_Rot_Chi(j));
  // Product rule: in each derivative the factor of one angle is replaced by its derivative while
  // the order of the three factors stays as in Group_Rot.
  J.Structure.Group_dRot_Theta(j) = RB_Mul(RB_Mul(RB_Rz(phi), dRy(theta)), RB_Rz(chi));
  J.Structure.Group_dRot_Phi(j) = RB_Mul(RB_Mul(dRz(phi), RB_Ry(theta)), RB_Rz(chi));
  J.Structure.Group_dRot_Chi(j) = RB_Mul(RB_Mul(RB_Rz(phi), RB_Ry(theta)), dRz(chi));
}

// Spherical internal coordinates of a group atom by its KIND. A KIND other than 0, 1, 2 keeps
// the atom's values, except in the set-up of integrated data, which reads them as spherical.
void internal_coordinates(job::Refinement_Job& J, int I_atom, bool integrated) {
  // KIND 0 means that slots 9 to 11 are spherical, 1 Cartesian, 2 cylindrical. Cylindrical values
  // pass through Cartesian ones so that a single form remains for the placement.
  const int kind = J.Control.Atom_Coord_Type(I_atom);
  if (kind == 0 || (integrated && kind != 1 && kind != 2)) {
    J.Structure.Atom_Local_Sph(I_atom) = {V(J, I_atom, 9), V(J, I_atom, 10), V(J, I_atom, 11)};
  } else if (kind == 1) {
    J.Structure.Atom_Local_Sph(I_atom) = spherical({V(J, I_atom, 9), V(J, I_atom, 10), V(J, I_atom, 11)});
  } else if (kind == 2) {
    RB_Vec3 c{};
    KSX_Math_3D::get_cart_from_cylin_dp(V(J, I_atom, 9), V(J, I_atom, 10), V(J, I_atom, 11), c);
    J.Structure.Atom_Local_Sph(I_atom) = spherical(c);
  }
}

// Inverse of spherical(): distance 2, polar angle 90 degrees and azimuth 0 give (2, 0, 0).
RB_Vec3 from_spherical(const RB_Vec3& s) {
  return {s[0] * std::sin(s[1]) * std::cos(s[2]), s[0] * std::sin(s[1]) * std::sin(s[2]),
          s[0] * std::cos(s[1])};
}

// Decodes a group code (P6 or P16): type (nearest integer) and the two decimals.
void decode(double code, int& t, int& n) {
  // Rounding both parts absorbs the inexact storage of decimals: 2.03 gives type 2 and number 3,
  // -3.01 gives type -3 and number 1. The integer is the nearest one, so the number read from the
  // decimals is at most 50.
  t = static_cast<int>(std::lround(code));
  n = std::abs(static_cast<int>(std::lround(100.0 * (code - t))));
}

// A label whose number cannot be read ends the run here, since the number decides whether the atom
// is free, opens a group or continues one.
void split_or_stop(job::Refinement_Job& J, int a) {
  std::string prefix;
  int number = 0;
  if (!Split_Atom_Label(J.Control.Atom_Label(a), prefix, number))
    stop(J, " Error reading the number of the atom label: " + fixfmt::trimmed(J.Control.Atom_Label(a)));
  J.Structure.Atom_Label_Prefix(a) = prefix;
  J.Structure.Atom_Group_Seq(a) = number;
}

// Requires the atom to carry the label prefix of the current group. With j below 1 no group has
// been opened yet, which also stops the run.
void check_prefix(job::Refinement_Job& J, int a, int j) {
  if (j >= 1 && J.Structure.Atom_Label_Prefix(a) == J.Structure.Group_Prefix(j)) return;
  Write_Message(J, " =>PB : Atoms in a group must have the same label i.e \"" +
                (j >= 1 ? J.Structure.Group_Prefix(j) : std::string("  ")) + "\"");
  stop(J, "  Atoms in a group must have the same label");
}

// The satellite decoding shared by both set-ups: reference group and atoms, origin and the
// angles theta, phi (stored back in columns 7 and 8).
void satellite(job::Refinement_Job& J, int ph, int natoms, int atom_offset, int first_offset, int I_atom, int j, int n,
               double& theta, double& phi) {
  J.Structure.Group_Ref_Group(j) = n;
  int a1 = 0, a2 = 0;
  // Slot 16 packs both reference atoms into one value: 12.07 means atoms 12 and 7. The number is
  // compared with the atom's place in the whole atom list, not within the phase.
  decode(V(J, I_atom, 16), a1, a2);
  J.Structure.Group_Ref_Atoms(j) = {a1, a2};
  // Counts group openings from the phase's offset, so that n is matched in the numbering that runs
  // through all phases. Atom a1 must lie in group n itself, otherwise the search fails.
  int counter = first_offset;
  bool found = false;
  for (int k = 1; k <= natoms; ++k) {
    const int a = atom_offset + k;
    if (J.Structure.Atom_Group_Seq(a) == 1) ++counter;
    if (counter == n && a == a1 && J.Structure.Atom_Group_Seq(a) != 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    Write_Message(J, " => The satellite group No" + I(j, 2) + " has not a reference group");
    Write_Message(J, "   or the reference group is not correct");
    stop(J, " Satellite group without ref. group");
  }
  // The reference group has to come earlier because its atom positions and angles are read below
  // and must already belong to this pass.
  if (n >= j) stop(J, "Put Main Group before its satellites");
  J.Structure.Group_Ref_Point1(j) = position(J, a1);
  if (a2 != 0 && a2 >= 1 && a2 <= NATS) {
    J.Structure.Group_Ref_Point2(j) = position(J, a2);
    // With two reference atoms the axis of the satellite is the line from a2 to a1, taken in
    // Cartesian space since angles between fractional vectors have no direct meaning.
    const RB_Vec3 v = frac_to_cart(J, ph, sub(position(J, a1), position(J, a2)));
    const RB_Vec3 s = spherical(v);
    theta = s[1];
    phi = s[2];
  } else {
    J.Structure.Group_Ref_Point2(j) = {0.0, 0.0, 0.0};
    // Without a second reference atom the satellite takes over the axis of its reference group.
    theta = J.Structure.Group_Angles(n)[2];
    phi = J.Structure.Group_Angles(n)[1];
  }
  // Stored back so that the parameters show the angles in use; they are derived again at each
  // set-up and follow the reference atoms.
  V(J, I_atom, 7) = theta;
  V(J, I_atom, 8) = phi;
}

// ---- Listing of the groups and conversion of free-atom ADPs ----

std::string prefix2(job::Refinement_Job& J, int j) { return fixfmt::pad(J.Structure.Group_Prefix(j), 2); }
// An atom label as the listing writes it: its whole 6-character field (blank for no atom).
std::string label6(job::Refinement_Job& J, int a) {
  // Numbers outside 1 to NATS give six blanks, so a missing reference atom keeps the columns
  // aligned and reads nothing outside the array.
  return fixfmt::pad(a >= 1 && a <= NATS ? J.Control.Atom_Label(a) : std::string(), 6).substr(0, 6);
}

// Second pass over the atoms, run after all groups of the phase are placed. It must run in quiet
// set-ups too, because it also converts the Uij of free atoms; listing() and screen() suppress the
// text then.
void list_phase(job::Refinement_Job& J, int ph, int natoms, int atom_offset, int first_offset, bool listed_phase) {
  const int p_first = first_offset;
  if (listed_phase) {
    screen(J, " ");
    screen(J, "==========> Phase " + I(ph, 2));
    listing(J, "");
    listing(J, " ==========> Phase " + I(ph, 2));
  }
  const auto& O = J.Control.Phase_Cells(ph).Orth_Cr_cel;
  for (int j = p_first + 1; j <= J.Structure.Group_Count; ++j) {
    if (std::abs(J.Structure.Group_Type(j)) == 3 && J.Structure.Group_Com_Flag(j) == 1) {
      listing(J, "");
      listing(J, " => Mass of RBG no.: " + I(j, 2) + " is " + F(J.Structure.Group_Mass(j), 8, 1) + " atomic units");
      // The stored centre is a Cartesian offset from the group origin, so it is made fractional
      // and added to the origin.
      const RB_Vec3 c = add(J.Structure.Group_Origin(j), RB_Apply(O, J.Structure.Group_Com(j)));
      listing(J, " => Fractional coordinates of the Center of Mass:" + F(c[0], 9, 4) + F(c[1], 9, 4) +
              F(c[2], 9, 4));
      listing(J, "");
    }
  }
  // Groups are counted again in the order of the set-up. Both j and t keep their values from the
  // opening atom through the rest of the group.
  int j = p_first;
  int t = 0;
  const std::string header = " Nr   X     Y     Z     Biso      D     Alpha     Rz";
  auto row = [&](int a) {
    const RB_Vec3& s = J.Structure.Atom_Local_Sph(a);
    both(J, " " + I(J.Structure.Atom_Group_Seq(a), 2) + F(V(J, a, 1), 6, 3) + F(V(J, a, 2), 6, 3) + F(V(J, a, 3), 6, 3) +
         F(V(J, a, 4), 8, 3) + F(s[0], 8, 3) + F(s[1], 8, 3) + F(s[2], 8, 3));
  };
  for (int i = 1; i <= natoms; ++i) {
    const int a = atom_offset + i;
    const std::string label = fixfmt::pad(J.Control.Atom_Label(a), 6);
    if (J.Structure.Atom_Group_Seq(a) == 0) {
      // A negative code in slot 6 asks for the free atom to be listed; the conversion below does
      // not depend on it.
      const bool list = V(J, a, 6) < 0.0;
      if (list)
        both(J, " " + label + F(V(J, a, 1), 6, 3) + F(V(J, a, 2), 6, 3) + F(V(J, a, 3), 6, 3) + "  Biso:" +
             F(V(J, a, 4), 6, 3));
      // Slots 9 to 14 hold the six anisotropic values of a free atom. When all are practically 0
      // the atom is isotropic and slot 15 is not examined.
      double sum = 0.0;
      for (int k = 9; k <= 14; ++k) sum += std::abs(V(J, a, k));
      if (sum >= 1e-7) {
        // Slot 15 tells how the six values are meant: 1 for Cartesian Uij to convert, 0 for betas
        // to keep; other values end the run.
        const long f = std::lround(V(J, a, 15));
        bool converted = false;
        if (f == 1) {
          // Cartesian Uij into the betas of the exponent exp(-h^T beta h): beta = 2 pi^2 O U O^T
          // (x_frac = O x_cart); O^T U O would give wrong betas in any non-orthogonal cell.
          const double u[3][3] = {{V(J, a, 9), V(J, a, 12), V(J, a, 13)},
                                  {V(J, a, 12), V(J, a, 10), V(J, a, 14)},
                                  {V(J, a, 13), V(J, a, 14), V(J, a, 11)}};
          // Written out as a fourfold sum over O, U and the transpose of O. In a cubic cell of 10,
          // U11 = 0.01 gives 0.1 * 0.01 * 0.1 = 0.0001, and after the factor of 19.739 a beta11 of
          // about 0.00197.
          double b[3][3] = {};
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
              for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) b[p][q] += O[p][k] * u[k][l] * O[q][l];
          // The slots run 11, 22, 33, 12, 13, 23, matching the places from which u was filled.
          V(J, a, 9) = Two_Pi2 * b[0][0];
          V(J, a, 10) = Two_Pi2 * b[1][1];
          V(J, a, 11) = Two_Pi2 * b[2][2];
          V(J, a, 12) = Two_Pi2 * b[0][1];
          V(J, a, 13) = Two_Pi2 * b[0][2];
          V(J, a, 14) = Two_Pi2 * b[1][2];
          J.Control.Dum = 1;
          converted = true;
        } else if (f != 0) {
          Write_Message(J, "Error in converting atomic temperature factors");
          stop(J, "Parameter xl(iat,15) is 1 (Uij)");
        }
        if (list) {
          if (converted) both(J, "==> Converting Uij factors into Betaij factors");
          std::string l = " Betaij: ";
          for (int k = 9; k <= 14; ++k) l += F(V(J, a, k), 10, 5);
          both(J, l);
        }
        // Marks the values as betas. Later set-ups pass through here again, and with the mark
        // still at 1 they would convert the converted values once more.
        V(J, a, 15) = 0.0;
      }
      continue;
    }
    if (J.Structure.Atom_Group_Seq(a) == 1) {
      ++j;
      t = J.Structure.Group_Type(j);
      // The sign of the type controls the report: negative types are printed, positive ones are
      // set up without a word.
      if (t == -1 || t == -3 || t == -5) {
        screen(J, " ");
        screen(J, " ==> Standard option : rigid-body group " + prefix2(J, j) + " Nr " + I(j, 2));
        listing(J, "");
        listing(J, " ==> Standard option : rigid-body group " + prefix2(J, j) + " Nr " + I(j, 2));
        if (t == -3) both(J, " ==> Generating spherical coordinates");
      } else if (t == -2) {
        const auto [a1, a2] = J.Structure.Group_Ref_Atoms(j);
        const std::string l1 = label6(J, a1);
        // With one reference atom its label is shown twice, which tells the reader that the axis
        // comes from the reference group.
        const std::string l2 = a2 >= 1 && a2 <= NATS ? label6(J, a2) : l1;
        both(J, " ==> Satellite group " + prefix2(J, j) + " Nr " + I(j, 2) + "  -> reference atoms : (" + l1 +
             "," + l2 + ") of group Nr " + I(J.Structure.Group_Ref_Group(j), 2));
      }
      if (t < 0 && t != -4) {
        const RB_Vec3& o = J.Structure.Group_Origin(j);
        const RB_Vec3& g = J.Structure.Group_Angles(j);
        both(J, " " + prefix2(J, j) + " :" + F(o[0], 6, 3) + F(o[1], 6, 3) + F(o[2], 6, 3) + "    Theta :" +
             F(g[2], 6, 3) + "  Phi :" + F(g[1], 6, 3) + "  Chi :" + F(g[0], 6, 3));
      }
      if (t == -5) {
        const RB_Vec3 c = add(J.Structure.Group_Origin(j), RB_Apply(O, J.Structure.Group_Com(j)));
        const auto& T = J.Structure.Group_T(j);
        const auto& L = J.Structure.Group_L(j);
        const auto& S = J.Structure.Group_S(j);
        // Factors from radians to degrees: d for S, which is linear in the angle, and its square k
        // for L.
        constexpr double k = 3282.8064, d = 57.29578;
        listing(J, " ==> TLS option: coord. of centre of mass:" + F(c[0], 6, 3) + F(c[1], 6, 3) + F(c[2], 6, 3));
        // T (11 12 13 / 22 23 / 33), L in degrees^2, S in degrees A, row by row.
        const std::string r1 = "    |" + F(T[0], 6, 4) + " " + F(T[3], 6, 4) + " " + F(T[4], 6, 4) + " |    |" +
                               F(k * L[0], 6, 2) + " " + F(k * L[3], 6, 2) + " " + F(k * L[4], 6, 2) + " |    |" +
                               F(d * S[0], 6, 4) + " " + F(d * S[3], 6, 4) + " " + F(d * S[4], 6, 4) + " |";
        const std::string r2 = " T= |       " + F(T[1], 6, 4) + " " + F(T[5], 6, 4) + " | L= |       " +
                               F(k * L[1], 6, 2) + " " + F(k * L[5], 6, 2) + " | S= |" + F(d * S[6], 6, 4) +
                               " " + F(d * S[1], 6, 4) + " " + F(d * S[5], 6, 4) + " |";
        const std::string r3 = "    |              " + F(T[2], 6, 4) + " |    |              " +
                               F(k * L[2], 6, 2) + " |    |" + F(d * S[7], 6, 4) + " " + F(d * S[8], 6, 4) +
                               " " + F(d * S[2], 6, 4) + " |";
        listing(J, r1);
        listing(J, r2);
        listing(J, r3);
        // The screen has its own, narrower frame: "|   |" between the tensors and "T=|".
        const std::string s1 = "   |" + F(T[0], 6, 4) + " " + F(T[3], 6, 4) + " " + F(T[4], 6, 4) + " |   |" +
                               F(k * L[0], 6, 2) + " " + F(k * L[3], 6, 2) + " " + F(k * L[4], 6, 2) + " |   |" +
                               F(d * S[0], 6, 4) + " " + F(d * S[3], 6, 4) + " " + F(d * S[4], 6, 4) + " |";
        const std::string s2 = " T=|       " + F(T[1], 6, 4) + " " + F(T[5], 6, 4) + " | L=|       " +
                               F(k * L[1], 6, 2) + " " + F(k * L[5], 6, 2) + " | S=|" + F(d * S[6], 6, 4) +
                               " " + F(d * S[1], 6, 4) + " " + F(d * S[5], 6, 4) + " |";
        const std::string s3 = "   |              " + F(T[2], 6, 4) + " |   |              " +
                               F(k * L[2], 6, 2) + " |   |" + F(d * S[7], 6, 4) + " " + F(d * S[8], 6, 4) +
                               " " + F(d * S[2], 6, 4) + " |";
        screen(J, " ==> TLS option: coord. of centre of mass:" + F(c[0], 7, 3) + F(c[1], 7, 3) + F(c[2], 7, 3));
        screen(J, s1);
        screen(J, s2);
        screen(J, s3);
        // In the last cycle the principal axes go to the summary unit as well.
        const bool last = J.Cycle.Cycle_Number == J.Control.NCY;
        // Tested here because the routine gets the units directly and does not pass through
        // listing(), which would apply the switch itself.
        if (Listing_On(J))
          list_tl_eigen_blocks(J.Structure.Group_Prefix(j), T, L, j, Listing_Unit, Summary_Unit, last, false);
      }
      if (t == -1 || t == -3 || t == -5) {
        listing(J, header);
        screen(J, header);
        row(a);
      }
      // The opening atom of a satellite goes on to the distance report below; for the other types
      // its row has been written or none is wanted.
      if (std::abs(t) != 2) continue;
    }
    if (j < 1) continue;
    if (t == -1 || t == -3 || t == -5) {
      if (J.Structure.Atom_Group_Seq(a) != 1) row(a);
      continue;
    }
    if (std::abs(t) == 2 && t < 0) {
      const auto& C = J.Control.Phase_Cells(ph).Cr_Orth_cel;
      // Length of a fractional difference after conversion to Cartesian axes, so it holds in
      // oblique cells too.
      auto dist = [&](const RB_Vec3& u, const RB_Vec3& v) {
        const RB_Vec3 c = RB_Apply(C, sub(u, v));
        return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      };
      const auto [a1, a2] = J.Structure.Group_Ref_Atoms(j);
      const std::string lab = label6(J, a), lab1 = label6(J, a1), lab2 = label6(J, a2);
      auto zero = [&](const std::string& x, const std::string& y) {
        both(J, " **** The distance (" + x + ")-(" + y + ") is zero ****");
      };
      const RB_Vec3 x = position(J, a), P1 = J.Structure.Group_Ref_Point1(j), P2 = J.Structure.Group_Ref_Point2(j);
      const double d1 = dist(x, P1);
      if (d1 < 1e-6) zero(lab, lab1);
      double alpha = 0.0;
      const int s1 = a1 >= 1 && a1 <= NATS ? J.Structure.Atom_Group_Seq(a1) : 0;
      if (a2 != 0) {
        const double d2 = dist(P1, P2);
        if (d2 < 1e-6) {
          screen(J, " *** PB of distance in the main chain ***");
          zero(lab2, lab1);
        }
        const double d3 = dist(x, P2);
        if (d3 < 1e-6) zero(lab, lab2);
        // Both sides meeting at the first reference atom must have a length, since their product
        // is the divisor. Otherwise alpha stays 0 and the shorter line without an angle is
        // printed.
        if (d1 >= 1e-6 && d2 >= 1e-6) {
          // Law of cosines for the angle at the first reference atom. Sides of 1.5 and 1.5 with
          // 2.45 opposite give a cosine of about -0.334 and an angle of about 109.5 degrees. The
          // clamp keeps rounding on a straight line from making acos return NaN.
          const double q = std::clamp((d1 * d1 + d2 * d2 - d3 * d3) / (2.0 * d1 * d2), -1.0, 1.0);
          alpha = std::acos(q) * 57.29577951308232;
        }
      }
      const int sq = J.Structure.Atom_Group_Seq(a);
      const std::string head = " " + I(sq, 2) + F(x[0], 6, 3) + F(x[1], 6, 3) + F(x[2], 6, 3) + F(V(J, a, 4), 8, 3);
      if (std::abs(alpha) <= 1e-7) {
        both(J, head + " D(" + I(sq, 2) + "-" + I(s1, 2) + ") :" + F(d1, 6, 3) + "                      RZ:" +
             F(J.Structure.Atom_Local_Sph(a)[2], 6, 3));
      } else {
        // The sequence number of the second reference atom is read after a range check and shown
        // as 0 when the number names no atom.
        const int s2 = a2 >= 1 && a2 <= NATS ? J.Structure.Atom_Group_Seq(a2) : 0;
        both(J, head + " D(" + I(sq, 2) + "-" + I(s1, 2) + ") :" + F(d1, 6, 3) + " (" + I(sq, 2) + "-" +
             I(s1, 2) + "-" + I(s2, 2) + ") :" + F(alpha, 8, 3) + " RZ:" + F(J.Structure.Atom_Local_Sph(a)[2], 6, 3));
      }
    }
  }
}

}  // namespace

// Turns a vector counter-clockwise about z by a radians: (1, 0, 0) goes to (cos a, sin a, 0).
RB_Mat3 RB_Rz(double a) {
  return {{{std::cos(a), -std::sin(a), 0.0}, {std::sin(a), std::cos(a), 0.0}, {0.0, 0.0, 1.0}}};
}
// Turns z towards x for a positive angle: (0, 0, 1) goes to (sin a, 0, cos a), which is what makes
// theta a polar angle.
RB_Mat3 RB_Ry(double a) {
  return {{{std::cos(a), 0.0, std::sin(a)}, {0.0, 1.0, 0.0}, {-std::sin(a), 0.0, std::cos(a)}}};
}
// Applied to a vector, the product acts with b first and a second. The sums start from the zeroed
// c.
RB_Mat3 RB_Mul(const RB_Mat3& a, const RB_Mat3& b) {
  RB_Mat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
RB_Vec3 RB_Apply(const RB_Mat3& a, const RB_Vec3& v) {
  return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
          a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}

void Reset_Rigid_Body_Groups(job::Refinement_Job& J) {
  J.Structure.Atom_Group_Seq.fill(0);
  J.Structure.Atom_Label_Prefix.fill("");
  J.Structure.Atom_Local_Sph.fill({});
  J.Structure.Atom_Local_Cart.fill({});
  J.Structure.Group_Type.fill(0);
  J.Structure.Group_Is_TLS.fill(0);
  J.Structure.Group_TLS_Block.fill(0);
  J.Structure.Group_Com.fill({});
  J.Structure.Group_Mass.fill(0.0);
  // With the flags at 0 the next Ensure_Rigid_Groups does a full set-up without looking at the
  // snapshots, which are therefore left in the cache.
  J.Structure.Phase_Groups_Done.fill(0);
  J.Structure.Phase_Group_Offset.fill(0);
  J.Structure.Phase_Molecule_Count.fill(0);
  J.Structure.Group_Count = 0;
  J.Structure.TLS_Param_Start = TLS_First_Position;
  J.Structure.Ort_File_Done = false;
  // -1 differs from any cycle number from 0 up, so the first call of the run counts as a new
  // cycle.
  J.Structure.Group_Setup_Cycle = -1;
  for (auto& m : J.Structure.RGB_Molecules) m = RGB_Molecule_Type{};
}

// "C12" gives prefix "C " and number 12, "CA1" gives "CA" and 1, "Oxy" gives "Ox" and 0, which
// marks a free atom. "C1A" fails because of the letter after the digits. Characters beyond the
// sixth are ignored, and prefix may already be set when false is returned.
bool Split_Atom_Label(const std::string& label, std::string& prefix, int& number) {
  const std::string l = fixfmt::pad(label, 6).substr(0, 6);
  const std::size_t end = fixfmt::trimmed(l).size();
  std::size_t d = 0;
  while (d < end && !(l[d] >= '0' && l[d] <= '9')) ++d;
  // No digit within the label is not an error: the atom simply belongs to no group.
  if (d >= end) {
    prefix = l.substr(0, 2);
    number = 0;
    return true;
  }
  prefix = fixfmt::pad(l.substr(0, d), 2).substr(0, 2);
  // Free-format integer from the digit to the end of the label.
  std::string rest = fixfmt::trimmed(l.substr(d));
  std::size_t k = 0;
  while (k < rest.size() && rest[k] >= '0' && rest[k] <= '9') ++k;
  // A free-format read stops at a blank or comma; anything else after the digits is an error.
  if (k < rest.size() && rest[k] != ' ' && rest[k] != ',') return false;
  const std::optional<int> n = number_words::whole_int(std::string_view(rest).substr(0, k));
  if (!n) return false;
  number = *n;
  return true;
}

// Brings the symbol to the form of the table, so "c" is looked up as "C " and "Fe" as "FE". When
// the symbol is not found, mass is left unchanged and error must be tested.
void Get_Atomic_Mass(std::string& symbol, double& mass, int& error) {
  symbol = fixfmt::pad(symbol, 2).substr(0, 2);
  for (char& c : symbol)
    if (c >= 'a') c = static_cast<char>(c - 32);
  for (const auto& e : Element_Mass_Table)
    if (symbol == e.symbol) {
      mass = e.mass;
      error = 0;
      return;
    }
  error = 1;
}

namespace {

// full: the set-up of the powder kernel (banner, check file, listing).
void setup_groups(job::Refinement_Job& J, int pattern, int phase, int natoms, int atom_offset, bool full,
                  bool integrated) {
  // The banner appears once, at the first full set-up that finds the flag unset.
  if (full && !J.Structure.RB_Banner_Done) {
    J.Structure.RB_Banner_Done = true;
    const std::string version = "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
    const std::string credit = "Rigid bodies, satellites, TLS groups and Z-matrix molecules";
    const std::string rule(72, '=');
    screen(J, " ");
    screen(J, std::string(8, ' ') + version);
    screen(J, " ");
    screen(J, "    " + credit);
    screen(J, "    " + rule);
    listing(J, "");
    listing(J, std::string(8, ' ') + version);
    listing(J, "");
    listing(J, "    " + credit);
    listing(J, "    " + rule);
    listing(J, "");
  }
  J.Structure.Phase_Groups_Done(phase) = 1;
  J.Structure.TLS_Param_Start = TLS_First_Position;
  // K is the last position used in the phase's further parameters. Each TLS group takes the 21
  // values after it, in the order in which the groups appear, and the count restarts for each
  // phase because the values are stored per phase.
  int K = TLS_First_Position;
  if (natoms > NATS) stop(J, " Number of atoms greater than the maximum:" + I(NATS, 3));
  // The offset is written at the end of the set-up of the preceding phase, so phases have to be
  // set up in ascending order the first time.
  const int first_offset = phase == 1 ? 0 : J.Structure.Phase_Group_Offset(phase);
  int mol = 0;
  for (int q = 1; q < phase; ++q) mol += J.Structure.Phase_Molecule_Count(q);
  // Going back to the offset lets a repeated set-up overwrite the groups of this phase instead of
  // appending them again.
  J.Structure.Group_Count = first_offset;
  bool listed = false;
  int n_molecules = 0;
  if (full && !J.Structure.Ort_File_Done) {
    const std::string name = fixfmt::trimmed(J.Status.File_Names(0)) + std::to_string(phase % 10) + ".ort";
    // The unit number depends on the phase, and a unit already connected is left open, so a
    // repeated set-up does not start its file anew.
    if (!file_units::is_connected(139 + phase)) Open_Result_Unit(J, 139 + phase, name, file_units::Mode::Write);
  }
  const auto& C = J.Control.Phase_Cells(phase).Cr_Orth_cel;
  const auto& O = J.Control.Phase_Cells(phase).Orth_Cr_cel;
  double chi = 0.0;
  for (int i = 1; i <= natoms; ++i) {
    const int a = atom_offset + i;
    split_or_stop(J, a);
    if (J.Structure.Atom_Group_Seq(a) == 0) {
      // A free atom has no group origin; its Cartesian vector is taken from the cell origin.
      J.Structure.Atom_Local_Cart(a) = RB_Apply(C, position(J, a));
      continue;
    }
    if (J.Structure.Atom_Group_Seq(a) == 1) {
      const int j = ++J.Structure.Group_Count;
      if (j > Max_RB_Groups) stop(J, "  Number of groups greater than maximum: " + I(Max_RB_Groups, 3));
      J.Structure.Group_Prefix(j) = J.Structure.Atom_Label_Prefix(a);
      // In the global search the sign of the code is dropped, which leaves the type unchanged and
      // silences the listing of the group.
      if (std::abs(J.Control.Cry) >= Cry_Global_Search) V(J, a, 6) = std::abs(V(J, a, 6));
      int t = 0, n = 0;
      decode(V(J, a, 6), t, n);
      // The decimals have two meanings: for a main group 1 requests the centre of mass, for a
      // satellite they are the number of its reference group. The flag is stored for both, which
      // is why the mass step below excludes satellites.
      J.Structure.Group_Com_Flag(j) = n;
      if (t < 0) listed = true;
      chi = 0.0;
      J.Structure.Group_Mass(j) = 0.0;
      J.Structure.Group_Com(j) = {0.0, 0.0, 0.0};
      J.Structure.Group_Ref_Group(j) = 0;
      J.Structure.Group_TLS_Block(j) = 0;
      // A code of 0 is taken as an ordinary group, and the slot is changed to match.
      if (t == 0) {
        t = 1;
        V(J, a, 6) = 1.0;
      }
      J.Structure.Group_Type(j) = t;
      double theta = V(J, a, 7), phi = V(J, a, 8);
      switch (std::abs(t)) {
        case 1:
          chi = V(J, a, 15);
          break;
        case 5: {
          chi = V(J, a, 15);
          J.Structure.Group_T(j) = {};
          J.Structure.Group_L(j) = {};
          J.Structure.Group_S(j) = {};
          J.Structure.Group_Is_TLS(j) = 1;
          // The block ends at K + 21, which must not pass MPAR. The test stands before the first
          // read of the block.
          if (K > MPAR - 21) {
            Write_Message(J, "==> Dimension of MPAR = " + std::to_string(MPAR) + " too low ! Dimension required : " +
                          std::to_string(K + 21));
            stop(J, "Dimension out of range with TLS option");
          }
          const int p0 = K + 1;
          auto& P = J.Control.Phase_Pattern_Params.Value;
          for (int k = 0; k < 6; ++k) {
            J.Structure.Group_T(j)[k] = P(phase, p0 + k, pattern);
            J.Structure.Group_L(j)[k] = P(phase, p0 + 6 + k, pattern);
          }
          const double s11 = P(phase, p0 + 12, pattern), s33 = P(phase, p0 + 14, pattern);
          // The trace of S is held at 0, so S22 follows from the other two and is written back to
          // keep the parameter in agreement. S11 = 0.002 and S33 = 0.001 give -0.003.
          P(phase, p0 + 13, pattern) = -(s11 + s33);
          J.Structure.Group_S(j) = {s11, -(s11 + s33), s33, P(phase, p0 + 15, pattern), P(phase, p0 + 16, pattern),
                        P(phase, p0 + 17, pattern), P(phase, p0 + 18, pattern), P(phase, p0 + 19, pattern),
                        P(phase, p0 + 20, pattern)};
          // Keeps the position before the block, so value number i of the group (1 to 21) is found
          // at Group_TLS_Block + i.
          J.Structure.Group_TLS_Block(j) = K;
          K += 21;
          break;
        }
        case 2:
          // Theta and phi are passed by reference and replaced by the direction of the satellite's
          // axis; chi remains the atom's own value.
          satellite(J, phase, natoms, atom_offset, first_offset, a, j, n, theta, phi);
          chi = V(J, a, 15);
          break;
        case 3: {
          double ph = 0.0, th = 0.0, ch = 0.0;
          RB_Mat3 M{};
          // Type 3 describes the group by positions. The frame comes from the opening atom and the
          // two fractional points in its slots 9 to 11 and 12 to 14, the latter also being the
          // group origin.
          KSX_Structure_Geometry::Get_Molecule_Frame_Angles(position(J, a), {V(J, a, 9), V(J, a, 10), V(J, a, 11)},
                                                            {V(J, a, 12), V(J, a, 13), V(J, a, 14)}, C, ph, th, ch, &M);
          J.Structure.Group_Frame(j) = M;
          theta = th;
          phi = ph;
          chi = ch;
          // The derived angles and the code 1 or -1 turn the parameters into an ordinary group, so
          // the next set-up takes case 1 and the conversion happens once. Group_Type stays 3
          // during this pass, because the remaining atoms still have to be converted.
          V(J, a, 7) = th;
          V(J, a, 8) = ph;
          V(J, a, 15) = ch;
          V(J, a, 6) = V(J, a, 6) < 0.0 ? -1.0 : 1.0;
          break;
        }
        case 4:
          ++mol;
          if (mol > Max_RB_Molecules) stop(J, "  Number of molecules greater than maximum: " + I(Max_RB_Molecules, 3));
          // Here a molecule is just registered, with its first atom and a count that grows below.
          // Its atoms are placed afterwards by Calc_Molecule_Atoms.
          J.Structure.Molecule_First_Atom(mol) = a;
          J.Structure.Molecule_Atom_Count(mol) = 0;
          ++n_molecules;
          chi = V(J, a, 15);
          break;
        default:
          Write_Message(J, " => Group No" + I(j, 2) + " unknown option");
          stop(J, " abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
      }
      set_orientation(J, j, theta, phi, chi);
      // A satellite is attached to its first reference atom; the other types read their origin
      // from slots 12 to 14 of the opening atom.
      J.Structure.Group_Origin(j) = std::abs(t) == 2 ? J.Structure.Group_Ref_Point1(j) : RB_Vec3{V(J, a, 12), V(J, a, 13), V(J, a, 14)};
    }
    const int j = J.Structure.Group_Count;
    check_prefix(J, a, j);
    const int t = std::abs(J.Structure.Group_Type(j));
    // The atoms of a molecule are counted and then passed over, since their slots 9 to 11 are
    // Z-matrix values and not group coordinates.
    if (t == 4) {
      ++J.Structure.Molecule_Atom_Count(mol);
      continue;
    }
    if (t == 3) {
      int first = a;
      while (first > atom_offset + 1 && J.Structure.Atom_Group_Seq(first) != 1) --first;
      const RB_Mat3& M = J.Structure.Group_Frame(j);
      // Expresses the atom in the group frame: difference from the origin, made Cartesian, then
      // turned by the transpose of M, which is the inverse of a rotation. The origin is read from
      // the opening atom, found by walking back to sequence number 1.
      const RB_Vec3 w = RB_Apply(transpose(M), RB_Apply(C, sub(position(J, a), {V(J, first, 12), V(J, first, 13), V(J, first, 14)})));
      J.Structure.Atom_Local_Sph(a) = spherical(w);
      // Slots 9 to 11 are overwritten after the frame has been computed from them; at the opening
      // atom they held one of the points defining it.
      for (int k = 0; k < 3; ++k) V(J, a, 9 + k) = J.Structure.Atom_Local_Sph(a)[k];
      // The converted values are spherical: the next set-up reads them so (with the atom's
      // old KIND they would be read as Cartesian or cylindrical and the atom would move).
      J.Control.Atom_Coord_Type(a) = 0;
      J.Structure.Atom_Local_Cart(a) = RB_Apply(M, from_spherical(J.Structure.Atom_Local_Sph(a)));
      const RB_Vec3 x = add(J.Structure.Group_Origin(j), RB_Apply(O, J.Structure.Atom_Local_Cart(a)));
      for (int k = 0; k < 3; ++k) V(J, a, 1 + k) = x[k];
    } else {
      internal_coordinates(J, a, integrated);
      // Placement chain of the groups: internal spherical values to Cartesian, rotation by
      // Group_Rot, conversion to fractional, then the origin added. The rotated vector is stored
      // because the centre of mass below needs it.
      J.Structure.Atom_Local_Cart(a) = RB_Apply(J.Structure.Group_Rot(j), from_spherical(J.Structure.Atom_Local_Sph(a)));
      const RB_Vec3 x = add(J.Structure.Group_Origin(j), RB_Apply(O, J.Structure.Atom_Local_Cart(a)));
      for (int k = 0; k < 3; ++k) V(J, a, 1 + k) = x[k];
    }
    // Centre of mass, relative to the main group's origin (a satellite atom through its first
    // reference atom: its own vector starts at that atom, and adding it alone would put the
    // centre in the wrong place).
    int g = j;
    RB_Vec3 r = J.Structure.Atom_Local_Cart(a);
    // For a satellite the mass is credited to the main group it hangs on, not to the satellite
    // itself.
    if (t == 2) {
      g = J.Structure.Group_Ref_Group(j);
      const int a1 = J.Structure.Group_Ref_Atoms(j)[0];
      r = add(r, J.Structure.Atom_Local_Cart(a1));
    }
    if (g >= 1 && J.Structure.Group_Com_Flag(g) == 1 && std::abs(J.Structure.Group_Type(g)) != 2) {
      std::string symbol = fixfmt::pad(J.Control.Atom_Typ(a), 2).substr(0, 2);
      double m = 0.0;
      int err = 0;
      Get_Atomic_Mass(symbol, m, err);
      if (err != 0) {
        Write_Message(J, " => Undefined atom : " + fixfmt::pad(J.Control.Atom_Typ(a), 4) + " in centre of mass calculations");
        stop(J, " Problem with IPG=1 option");
      }
      const double Mg = J.Structure.Group_Mass(g);
      // Running weighted mean, using the mass before this atom is added. A mass of 12 at x = 0
      // followed by 16 at x = 1.4 gives 22.4 / 28 = 0.8. The mass may be raised after the loop
      // over the three components, not before.
      for (int k = 0; k < 3; ++k) J.Structure.Group_Com(g)[k] = (J.Structure.Group_Com(g)[k] * Mg + m * r[k]) / (Mg + m);
      J.Structure.Group_Mass(g) = Mg + m;
    }
  }
  // Stored one place ahead, where the set-up of the next phase looks for its starting group
  // number.
  J.Structure.Phase_Group_Offset(phase + 1) = J.Structure.Group_Count;
  J.Structure.Phase_Molecule_Count(phase) = n_molecules;
  // Switches the text off for the second pass of a quiet set-up. The destructor turns it on again
  // even when stop() throws out of list_phase, so later set-ups are not left silent.
  struct Quiet {
    bool& on;
    Quiet(bool& listing_on, bool full) : on(listing_on) { on = full; }
    ~Quiet() { on = true; }
  } quiet(Listing_On(J), full);
  list_phase(J, phase, natoms, atom_offset, first_offset, listed);
}

}  // namespace

void Set_Rigid_Body_Groups(job::Refinement_Job& J, int pattern, int phase, int natoms, int atom_offset) {
  setup_groups(J, pattern, phase, natoms, atom_offset, true, false);
}

void Refresh_Rigid_Body_Groups(job::Refinement_Job& J, int pattern, int phase, int natoms, int atom_offset) {
  setup_groups(J, pattern, phase, natoms, atom_offset, false, false);
}

namespace {

// What the set-up of a phase reads: the values of the atoms' slots, labels and kinds, the TLS
// values of the pattern and the cell.
void setup_inputs(job::Refinement_Job& J, int pattern, int phase, int nat, int offset, std::vector<double>& v) {
  // The values are strung together without names and compared as a whole. Whatever else
  // setup_groups comes to read must be added here, or a change of it would not cause a new set-up.
  v.clear();
  // The pattern belongs to the key because TLS values are stored per pattern, so a change of
  // pattern sets the phase up again.
  v.push_back(pattern);
  for (int a = offset + 1; a <= offset + nat && a <= NATS; ++a) {
    for (int s = 1; s <= 16; ++s) v.push_back(V(J, a, s));
    v.push_back(J.Control.Atom_Coord_Type(a));
    for (char c : J.Control.Atom_Label(a)) v.push_back(c);
  }
  // The TLS values are among the phase's further parameters.
  const int last = std::min(MPAR, TLS_First_Position + std::max(J.Control.Phase_Flags(phase).Furth, 0));
  for (int k = TLS_First_Position + 1; k <= last; ++k) v.push_back(J.Control.Phase_Pattern_Params.Value(phase, k, pattern));
  for (const auto& row : J.Control.Phase_Cells(phase).Orth_Cr_cel)
    for (double x : row) v.push_back(x);
}

std::vector<std::vector<double>>& phase_inputs(job::Refinement_Job& J) { return J.Caches.Rigid_Groups.phase_inputs; }

}  // namespace

// Decides between three outcomes: nothing when the inputs are unchanged, a quiet refresh when they
// changed within the cycle, and a full set-up at the first call of a phase in a cycle. The
// molecules follow the groups in both of the latter.
void Ensure_Rigid_Groups(job::Refinement_Job& J, int pattern, int phase, int nat, int offset, bool powder) {
  bool cycle_changed = false;
  if (J.Cycle.Cycle_Number != J.Structure.Group_Setup_Cycle) {
    // The flags of all phases are cleared at once, so each phase gets its full set-up when it is
    // next asked for in the new cycle.
    J.Structure.Phase_Groups_Done.fill(0);
    J.Structure.Group_Setup_Cycle = J.Cycle.Cycle_Number;
    cycle_changed = true;
  }
  auto& snapshot = phase_inputs(J)[static_cast<std::size_t>(phase)];
  // A buffer kept in the cache, which avoids a new allocation at each call; its contents have no
  // meaning between calls.
  std::vector<double>& now = J.Caches.Rigid_Groups.now;
  const bool done = J.Structure.Phase_Groups_Done(phase) == 1;
  if (done) {
    setup_inputs(J, pattern, phase, nat, offset, now);
    if (now == snapshot) return;
  }
  // A new cycle sets the phase up with its listing; parameters changed within a cycle (the
  // final calculation after the last shifts) set it up again quietly, since otherwise the group
  // atoms would keep the places of the values before the shifts and the final structure factors
  // and written positions would not belong to the refined values.
  const bool full = !done || cycle_changed;
  if (full && powder)
    Set_Rigid_Body_Groups(J, pattern, phase, nat, offset);
  else if (full)
    Set_Atom_Groups_Int(J, phase, nat, offset);
  else
    Refresh_Rigid_Body_Groups(J, pattern, phase, nat, offset);
  // The molecules can be placed after the group set-up has found their first atoms and sizes.
  // Their listing is limited to a full set-up in cycle 1 and switched off again straight after.
  if (J.Structure.Phase_Molecule_Count(phase) != 0) {
    J.Structure.Molecule_Listing_On = full && J.Structure.Group_Setup_Cycle == 1;
    Calc_Molecule_Atoms(J, phase);
    J.Structure.Molecule_Listing_On = false;
  }
  // Taken after the set-up, which itself changes slots it reads, such as positions, satellite
  // angles and converted codes. A snapshot from before would differ at the next call although
  // nobody had changed a value.
  setup_inputs(J, pattern, phase, nat, offset, snapshot);
}

// The integrated-data kernels see the same structure as the powder kernel (satellites with
// their chi, converted groups, TLS groups with their tensors of the first pattern): the same
// set-up without its banner, check file and listing. A reduced set-up would leave the atoms of
// TLS and converted groups where they were and turn satellites without their chi, so that
// simulated intensities and the annealing cost would follow another structure than the one
// refined (and TLS groups moved by the search would not move their atoms).
// The groups of integrated data are set up as those of a powder pattern (quietly, with the TLS
// values of pattern 1): set up without the chi of satellites, without TLS groups and without
// converted groups, the simulated intensities and the search would belong to atoms at other
// places than the model puts them (satellites turned, atoms of TLS and converted groups left
// where they were), a plainly wrong structure.
void Set_Atom_Groups_Int(job::Refinement_Job& J, int phase, int natoms, int atom_offset) {
  // The last argument also makes coordinates of an unknown KIND count as spherical, where the
  // powder set-up would keep the atom's earlier values.
  setup_groups(J, 1, phase, natoms, atom_offset, false, true);
}

}  // namespace tavrel
