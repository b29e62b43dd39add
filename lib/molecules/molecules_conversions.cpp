// One-step conversions between Cartesian, fractional and spherical coordinates, and the
// orientation matrix of a molecule.
#include <string>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"

namespace KSX_Molecular_Crystals {

namespace {

using namespace detail;
using KSX_Math_General::cosd_dp;
using KSX_Math_General::sind_dp;

}  // namespace

namespace detail {

// Common entry checks of the conversions. The output record is reset before the input is tested,
// so a refused call does not leave an earlier result in it; for the same reason out must not be
// the input molecule itself. The part of atoms_message before its colon is reused for the array
// error, so that message has to begin with the routine's name and a colon.
bool open_frame(const Molecule_Type& m, Molecule_Type* out, char letter,
                std::string_view type_message, std::string_view atoms_message, bool nul,
                bool check_arrays) {
  if (out) {
    if (nul)
      empty_with_nul(*out);
    else
      Init_Molecule_Record(*out);
  }
  if (!is_letter(m.Coordinates_Type, letter)) {
    set_error(type_message);
    return false;
  }
  if (m.N_Atoms < 1) {
    set_error(atoms_message);
    return false;
  }
  // Reading atom N_Atoms of shorter arrays would run past their end.
  if (check_arrays && !arrays_hold_atoms(m)) {
    // Named as the atom-count message names the routine ("Error in Name: ...").
    set_error(std::string(atoms_message.substr(0, atoms_message.find(':'))) +
              ": N_Atoms is larger than the atom arrays");
    return false;
  }
  return true;
}

// Builds the matrix once and keeps it. Code that changes Orientation or Rotation_Type must also
// clear Euler_Matrix_Set or rebuild the matrix, else the old rotation stays in use.
void set_euler_matrix(Molecule_Type& m) {
  if (m.Euler_Matrix_Set) return;
  Euler_Matrix_From_Angles(m.Rotation_Type, m.Orientation[0], m.Orientation[1], m.Orientation[2],
                           m.Euler_Matrix);
  m.Euler_Matrix_Set = true;
}

}  // namespace detail

// The matrix is the product of rotations by a1 about z, a2 about y and a3 about z. Its columns are
// the molecule's axes in the Cartesian axes of the cell, so it takes molecule coordinates to cell
// axes and its transpose takes them back.
void Euler_Matrix_From_Angles(std::string_view Letter, double Angle1, double Angle2,
                              double Angle3, Mat3& Matrix) {
  double a1 = Angle1, a2 = Angle2, a3 = Angle3;
  // Euler angles are shifted to the polar ones first: E angles -60, 40, 140 become 30, 40, 50. Any
  // other letter, or an empty one, is taken as polar.
  if (!Letter.empty() && Letter[0] == 'E') {
    a1 = Angle1 + 90.0;
    a3 = Angle3 - 90.0;
  }
  const double c1 = cosd_dp(a1), s1 = sind_dp(a1);
  const double c2 = cosd_dp(a2), s2 = sind_dp(a2);
  const double c3 = cosd_dp(a3), s3 = sind_dp(a3);
  Matrix[0][0] = (c1 * c2) * c3 - s1 * s3;
  Matrix[1][0] = (s1 * c2) * c3 + c1 * s3;
  // Subtracting from 0.0 gives a plain zero where a unary minus would turn a zero product into -0.
  Matrix[2][0] = 0.0 - s2 * c3;
  Matrix[0][1] = (0.0 - (c1 * c2) * s3) - s1 * c3;
  Matrix[1][1] = c1 * c3 - (s1 * c2) * s3;
  Matrix[2][1] = s2 * s3;
  Matrix[0][2] = c1 * s2;
  Matrix[1][2] = s1 * s2;
  Matrix[2][2] = c2;
}

void Spherical_to_Cartesian(Molecule_Type& Molecule, Molecule_Type* Molecule_Out) {
  if (!open_frame(Molecule, Molecule_Out, 'S',
                  "Error in Spherical_to_Cartesian: the input molecule is not in Spherical "
                  "coordinates",
                  "Error in Spherical_to_Cartesian: No atoms are defined", true))
    return;
  Molecule_Type work = Molecule;
  for (int i = 0; i < Molecule.N_Atoms; ++i) {
    const Vec3& s = Molecule.Atom_Coord[i];
    const double r = s[0], st = sind_dp(s[1]);
    // The triple is radius, angle from z, angle around z, in degrees: {2, 90, 0} gives (2, 0, 0).
    work.Atom_Coord[i] = {(st * cosd_dp(s[2])) * r, (st * sind_dp(s[2])) * r, cosd_dp(s[1]) * r};
  }
  work.Coordinates_Type = "C";
  deliver(work, Molecule, Molecule_Out);
}

void Fractional_to_Cartesian(Molecule_Type& Molecule, const Cell_Type& Cell,
                             Molecule_Type* Molecule_Out) {
  if (!open_frame(Molecule, Molecule_Out, 'F',
                  "Error in Fractional_to_Cartesian: the input molecule is not in fractional "
                  "coordinates",
                  "Error in Fractional_to_Cartesian: No atoms are defined", true))
    return;
  Molecule_Type work = Molecule;
  const Mat3& A = Cell.Cr_Orth_cel;
  // For a placed molecule this is the exact reverse of Cartesian_to_Fractional: take off the
  // centre while still fractional, go to Cartesian cell axes, then turn into the molecule's axes.
  // In a cubic cell of edge 10 with centre (0.5, 0.5, 0.5) and no rotation, (0.6, 0.5, 0.5)
  // becomes (1, 0, 0).
  if (Molecule.In_Crystal) {
    set_euler_matrix(work);
    const Mat3& E = work.Euler_Matrix;
    for (int i = 0; i < work.N_Atoms; ++i) {
      const Vec3 w = mat_vec(A, sub(work.Atom_Coord[i], work.Centre));
      // The transpose serves as the inverse because the matrix is a pure rotation.
      work.Atom_Coord[i] = mat_t_vec(E, w);
    }
  } else {
    // Without a placement there is no centre to take off. The coordinates must be Cartesian before
    // the reference frame is fixed on them.
    for (int i = 0; i < work.N_Atoms; ++i) work.Atom_Coord[i] = mat_vec(A, work.Atom_Coord[i]);
    // A refusal of the reference frame stays in the error state for the caller; the molecule
    // is delivered in the Cartesian axes of the cell all the same.
    Fix_Orient_Cartesian(work);
  }
  work.Coordinates_Type = "C";
  deliver(work, Molecule, Molecule_Out);
}

void Cartesian_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell,
                             Molecule_Type* Molecule_Out) {
  if (!open_frame(Molecule, Molecule_Out, 'C',
                  "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian "
                  "coordinates",
                  "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable",
                  false))
    return;
  // Centre and orientation mean something only for a placed molecule, so without them there is no
  // way back to fractions of the cell.
  if (!Molecule.In_Crystal) {
    set_error("Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    return;
  }
  Molecule_Type work = Molecule;
  set_euler_matrix(work);
  for (int i = 0; i < work.N_Atoms; ++i) {
    const Vec3 f = mat_vec(Cell.Orth_Cr_cel, mat_vec(work.Euler_Matrix, work.Atom_Coord[i]));
    // The centre is fractional, so it is added last, after the rotation and the change to cell
    // fractions.
    work.Atom_Coord[i] = add(f, work.Centre);
  }
  work.Coordinates_Type = "F";
  deliver(work, Molecule, Molecule_Out);
}

void Cartesian_to_Spherical(Molecule_Type& Molecule, Molecule_Type* Molecule_Out) {
  if (!open_frame(Molecule, Molecule_Out, 'C',
                  "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian "
                  "coordinates",
                  "Error in Cartesian_to_Spherical: No atoms are defined", false))
    return;
  Molecule_Type work = Molecule;
  for (int i = 0; i < work.N_Atoms; ++i) {
    Vec3& c = work.Atom_Coord[i];
    double r = 0.0, theta = 0.0, phi = 0.0;
    // The results go to locals first, so c is not overwritten while it is being read. "D" asks for
    // degrees, which Spherical_to_Cartesian expects.
    KSX_Math_3D::get_spheric_coord_dp(c, r, theta, phi, std::string("D"));
    c = {r, theta, phi};
  }
  work.Coordinates_Type = "S";
  deliver(work, Molecule, Molecule_Out);
}

}  // namespace KSX_Molecular_Crystals
