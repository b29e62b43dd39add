// The Z-matrix: conversions from Cartesian and spherical coordinates into a Z-matrix and back,
// and the placement and measurement of one atom against three reference positions.
#include <cmath>
#include <limits>
#include <string>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_general.h"
#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"

namespace KSX_Molecular_Crystals {

namespace {

using namespace detail;
using KSX_Math_General::acosd_dp;
using KSX_Math_General::cosd_dp;
using KSX_Math_General::sind_dp;

// Angle in degrees between u and v; a cosine beyond +-1 gives 0 or 180.
double bond_angle(const Vec3& u, const Vec3& v) {
  return acosd_dp(dot(u, v) / (norm(u) * norm(v)));
}

// A torsion within 0.001 degrees of -180 is stored as +180.
constexpr double Torsion_Fold_Tolerance = 0.001;
double folded_torsion(double t) {
  return std::abs(t + 180.0) <= Torsion_Fold_Tolerance ? 180.0 : t;
}

bool is_atom(int r, int n) { return r >= 1 && r <= n; }

// Position from distance, bond angle and torsion (Z) in the frame of R1: e1 along R1->R2, m at
// right angles to it on the side of torsion 0, nh = e1 x m.
void place_in_frame(const Vec3& Z, Vec3& X, const Vec3& R1, const Vec3& e1, const Vec3& m,
                    const Vec3& nh) {
  const double d = Z[0];
  const double q = cosd_dp(Z[1]);
  const double s = std::sqrt(std::abs(1.0 - q * q));
  // The sine of the torsion chooses the side of the plane, for torsions beyond 180 too, so a
  // torsion is the same dihedral as that angle less 360 (200 is -160, 270 is -90). Choosing
  // the side by the sign of the value alone would place a torsion written from 0 to 360 at its
  // mirror image (270 as 90): the molecule would be built with the wrong hand.
  const double a = d * q;
  const double b = d * s * cosd_dp(Z[2]);
  const double w = d * s * sind_dp(Z[2]);
  for (int j = 0; j < 3; ++j) X[j] = R1[j] + a * e1[j] + b * m[j] + w * nh[j];
}

// A unit vector at right angles to the unit vector e: the part of the y axis (of the z axis
// when e leans further towards y than towards z) at right angles to it.
Vec3 perpendicular(const Vec3& e) {
  Vec3 a{0.0, 1.0, 0.0};
  if (std::abs(e[1]) > std::abs(e[2])) a = {0.0, 0.0, 1.0};
  const Vec3 p = sub(a, scale(dot(a, e), e));
  return scale(1.0 / norm(p), p);
}

}  // namespace

void Get_Position_From_Zmatrix(const Vec3& Z, Vec3& X, const Vec3& R1, const Vec3& R2,
                               const Vec3& R3) {
  const Vec3 u = sub(R2, R1);
  const Vec3 e1 = scale(1.0 / norm(u), u);
  const Vec3 n = cross(u, sub(R3, R2));
  const Vec3 nh = scale(1.0 / norm(n), n);
  const Vec3 m = cross(nh, e1);
  place_in_frame(Z, X, R1, e1, m, nh);
}

void place_first_zmatrix_atoms(std::vector<Vec3>& c, std::vector<std::array<int, 3>>& ref, int n) {
  if (n < 1) return;
  c[0] = {0.0, 0.0, 0.0};
  ref[0] = {0, 0, 0};
  if (n >= 2) {
    c[1] = {c[1][0], 0.0, 0.0};
    ref[1] = {1, 0, 0};
  }
  if (n >= 3) {
    const double d = c[2][0], theta = c[2][1];
    if (ref[2][0] == 1) {
      c[2] = {d * cosd_dp(theta), d * sind_dp(theta), 0.0};
      ref[2] = {1, 2, 0};
    } else {
      c[2] = {c[1][0] + d * cosd_dp(180.0 - theta), d * sind_dp(180.0 - theta), 0.0};
      ref[2] = {2, 1, 0};
    }
  }
}

bool zmatrix_references_on_line(const Vec3& R1, const Vec3& R2, const Vec3& R3) {
  return exactly_parallel(sub(R2, R1), sub(R3, R2));
}

bool place_on_reference_line(const Vec3& Z, Vec3& X, const Vec3& R1, const Vec3& R2) {
  const Vec3 u = sub(R2, R1);
  if (!(norm(u) > 0.0)) return false;
  const Vec3 e1 = scale(1.0 / norm(u), u);
  const Vec3 m = perpendicular(e1);
  place_in_frame(Z, X, R1, e1, m, cross(e1, m));
  return true;
}

void Get_Zmatrix_From_Position(Vec3& Z, const Vec3& X, const Vec3& R1, const Vec3& R2,
                               const Vec3& R3) {
  const Vec3 v = sub(X, R1), t = sub(R2, R1);
  const double d = norm(v);
  const double angle = acosd_dp(dot(v, t) / d / norm(t));
  const double torsion = folded_torsion(KSX_Structure_Geometry::Calc_Torsion_Angle(X, R1, R2, R3));
  Z = {d, angle, torsion};
}

void Zmatrix_to_Cartesian(Molecule_Type& Molecule, Molecule_Type* Molecule_Out) {
  if (!open_frame(Molecule, Molecule_Out, 'Z',
                  "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
                  "Error in Zmatrix_to_Cartesian: Not atoms are defined", false))
    return;
  Molecule_Type work = Molecule;
  const int n = work.N_Atoms;
  auto& c = work.Atom_Coord;
  auto& ref = work.Atom_Connectivity;
  place_first_zmatrix_atoms(c, ref, n);
  // References that coincide or lie exactly on one line would make the placement divide by
  // zero and give NaN coordinates with no error; they are met here instead. References only
  // near one line are placed by the formula as they stand.
  // While every atom placed lies on the x axis the plane of the frame is not fixed yet: the
  // first atom off the axis is put into the xy plane (y > 0 for torsion 0), whatever its
  // references, which can only lie on the axis too. After that, references on one line leave
  // the torsion without meaning, unless the atom itself lies on their line.
  bool plane = n >= 3 && !exactly_parallel(sub(c[2], c[0]), sub(c[1], c[0]));
  for (int i = 3; i < n; ++i) {
    const auto& r = ref[i];
    // A missing reference, or one that names no atom, leaves the atom as it is.
    if (!is_atom(r[0], n) || !is_atom(r[1], n) || !is_atom(r[2], n)) continue;
    const Vec3 z = c[i];
    const Vec3 &r1 = c[r[0] - 1], &r2 = c[r[1] - 1], &r3 = c[r[2] - 1];
    if (zmatrix_references_on_line(r1, r2, r3)) {
      const double q = cosd_dp(z[1]);
      const bool on_line = !(std::sqrt(std::abs(1.0 - q * q)) > 0.0);
      if ((plane && !on_line) || !place_on_reference_line(z, c[i], r1, r2)) {
        set_error("Error in Zmatrix_to_Cartesian: the reference atoms coincide or lie on one "
                  "line for atom: " + work.Atom_Label[i]);
        return;
      }
    } else {
      Get_Position_From_Zmatrix(z, c[i], r1, r2, r3);
    }
    if (!plane) plane = !exactly_parallel(sub(c[i], c[0]), sub(c[1], c[0]));
  }
  work.Coordinates_Type = "C";
  deliver(work, Molecule, Molecule_Out);
}

void Cartesian_to_Zmatrix(Molecule_Type& Molecule, Molecule_Type* Molecule_Out,
                          const Cell_Type* Cell, std::optional<double> Min_Distance,
                          std::optional<double> Max_Distance) {
  if (!open_frame(Molecule, Molecule_Out, 'C',
                  "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian "
                  "coordinates",
                  "Error in Cartesian_to_Zmatrix: Not atoms are defined", true))
    return;
  if (Molecule.N_Atoms < 3) {
    set_error("Error in Cartesian_to_Zmatrix: You need at least three atoms");
    return;
  }
  if (!Molecule.Connectivity_Set) {
    Connectivity(Molecule, Min_Distance, Max_Distance);
    if (Molecule_Error) {
      set_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    Molecule.Connectivity_Set = true;
  }
  Molecule_Type work = Molecule;
  const int n = work.N_Atoms;
  const auto& r = Molecule.Atom_Coord;
  auto& c = work.Atom_Coord;
  auto& ref = work.Atom_Connectivity;

  // Atoms on one place give lengths of 0, and the bond angles and the frame built on them
  // would divide by zero (NaN); such a molecule is refused. Atoms only near one place are
  // measured as they stand.
  auto on_top = [&](int i) {
    set_error("Error in Cartesian_to_Zmatrix: two atoms lie on one place at atom: " +
              Molecule.Atom_Label[i]);
  };
  c[0] = {0.0, 0.0, 0.0};
  ref[0] = {0, 0, 0};
  c[1] = {norm(sub(r[1], r[0])), 0.0, 0.0};
  ref[1] = {1, 0, 0};
  if (!(c[1][0] > 0.0)) return on_top(1);
  Vec3 u, v;
  if (ref[2][0] == 1) {
    ref[2] = {1, 2, 0};
    u = sub(r[2], r[0]);
    v = sub(r[1], r[0]);
  } else {
    ref[2] = {2, 1, 0};
    u = sub(r[2], r[1]);
    v = sub(r[0], r[1]);
  }
  if (!(norm(u) > 0.0)) return on_top(2);
  c[2] = {norm(u), bond_angle(u, v), 0.0};
  // The first atom (from atom 3 on) off the line of atoms 1 and 2; n when they all lie exactly
  // on it.
  int first_off = 2;
  while (first_off < n && exactly_parallel(sub(r[first_off], r[0]), sub(r[1], r[0]))) ++first_off;

  if (Molecule.In_Crystal) {
    Mat3 M = Molecule.Euler_Matrix;
    if (!Molecule.Euler_Matrix_Set)
      Euler_Matrix_From_Angles(Molecule.Rotation_Type, Molecule.Orientation[0],
                               Molecule.Orientation[1], Molecule.Orientation[2], M);
    // Frame of the Z-matrix: e1 along 1->2, e3 normal to the plane of atoms 1, 2 and 3,
    // e2 = e3 x e1. Atoms 1, 2 and 3 exactly on one line leave that normal of length 0 and the
    // matrix NaN; the frame is then that of the first atom off their line, which the Z-matrix
    // puts in the plane of e1 and e2, and when all atoms lie on the line any e2 at right angles
    // to it serves.
    const Vec3 d12 = sub(r[1], r[0]);
    const Vec3 e1 = scale(1.0 / norm(d12), d12);
    Vec3 nn = cross(e1, sub(r[2], r[0]));
    if (!(norm(nn) > 0.0))
      nn = cross(e1, first_off < n ? sub(r[first_off], r[0]) : perpendicular(e1));
    const Vec3 e3 = scale(1.0 / norm(nn), nn);
    const Vec3 e2 = cross(e3, e1);
    Mat3 MF{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const Vec3& e = j == 0 ? e1 : (j == 1 ? e2 : e3);
        MF[i][j] = (M[i][0] * e[0] + M[i][1] * e[1]) + M[i][2] * e[2];
      }
    work.Euler_Matrix = MF;
    work.Euler_Matrix_Set = true;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    double phi = nan, theta = nan, chi = nan;
    KSX_Structure_Geometry::Get_PhiTheChi(MF, phi, theta, chi, std::string("D"));
    if (!std::isnan(phi)) {
      // The angles of Get_PhiTheChi are polar angles. Stored unshifted under the letter "E"
      // they would name another orientation than the new matrix, and a molecule written and
      // read again would turn; so Euler angles take the first angle 90 lower and the third 90
      // higher, the same rotation, and the angles rebuild the matrix.
      if (is_letter(work.Rotation_Type, 'E')) {
        phi -= 90.0;
        chi += 90.0;
      }
      work.Orientation = {phi, theta, chi};
    }
    if (!Cell) {
      if (dot(r[0], r[0]) > 0.00001) {
        set_error(
            "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be "
            "provided ");
        return;
      }
    } else {
      work.Centre = add(work.Centre, mat_vec(Cell->Orth_Cr_cel, mat_vec(M, r[0])));
    }
  }

  for (int i = 3; i < n; ++i) {
    const auto& nr = Molecule.Atom_Connectivity[i];
    // References that name no atom, the atom itself or one atom twice.
    if (!is_atom(nr[0], n) || !is_atom(nr[1], n) || !is_atom(nr[2], n) || nr[0] == i + 1 ||
        nr[1] == i + 1 || nr[2] == i + 1 || nr[0] == nr[1] || nr[0] == nr[2] ||
        nr[1] == nr[2]) {
      set_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                Molecule.Atom_Label[i]);
      return;
    }
    const Vec3 a = sub(r[i], r[nr[0] - 1]);
    const Vec3 b2 = sub(r[nr[1] - 1], r[nr[0] - 1]);
    const Vec3 b3 = sub(r[nr[2] - 1], r[nr[1] - 1]);
    if (!(norm(a) > 0.0) || !(norm(b2) > 0.0) || !(norm(b3) > 0.0)) return on_top(i);
    c[i][0] = norm(a);
    c[i][1] = bond_angle(a, b2);
    if (exactly_parallel(b2, b3)) {
      // N1, N2, N3 exactly on one line give the torsion no meaning: its 0 would not say where
      // the atom stands. That is right for an atom on their line, and for the first atom off
      // the line of all earlier ones, which fixes the plane with torsion 0; any other atom
      // needs other references.
      if (first_off < i && !exactly_parallel(a, b2)) {
        set_error("Error in Cartesian_to_Zmatrix: the reference atoms lie on one line for atom: " +
                  Molecule.Atom_Label[i]);
        return;
      }
      c[i][2] = 0.0;
    } else {
      c[i][2] = folded_torsion(KSX_Structure_Geometry::Calc_Torsion_Angle(
          r[i], r[nr[0] - 1], r[nr[1] - 1], r[nr[2] - 1]));
    }
  }
  work.Coordinates_Type = "Z";
  deliver(work, Molecule, Molecule_Out);
}

void Spherical_to_Zmatrix(Molecule_Type& Molecule, Molecule_Type* Molecule_Out,
                          const Cell_Type* Cell) {
  if (!open_frame(Molecule, Molecule_Out, 'S',
                  "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical "
                  "coordinates",
                  "Error in Spherical_to_ZMatrix: No atoms are defined", true))
    return;
  Molecule_Type work = Molecule;
  Spherical_to_Cartesian(work);
  if (Molecule_Error) {
    set_error("Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
    return;
  }
  Cartesian_to_Zmatrix(work, nullptr, Cell);
  if (Molecule_Error) {
    set_error("Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
    return;
  }
  deliver(work, Molecule, Molecule_Out);
}

}  // namespace KSX_Molecular_Crystals
