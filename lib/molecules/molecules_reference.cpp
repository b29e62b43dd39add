// Reference atoms and the reference frame of a molecule: the three atoms that fix the frame
// moved to positions 1, 2 and 3, and the molecule turned into the frame they span.
#include <algorithm>
#include <string>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"

namespace KSX_Molecular_Crystals {

namespace {

using namespace detail;

// Atom k (1-based) to position t < k, the atoms t..k-1 one place up; references renumbered in
// every row when the connectivity is set.
void move_atom(Molecule_Type& m, int k, int t) {
  auto rot = [&](auto& v) {
    std::rotate(v.begin() + (t - 1), v.begin() + (k - 1), v.begin() + k);
  };
  for_each_atom_array(m, rot);
  if (!m.Connectivity_Set) return;
  for (auto& row : m.Atom_Connectivity)
    for (int& r : row) {
      if (r == k)
        r = t;
      else if (r >= t && r < k)
        ++r;
    }
}

}  // namespace

void Fix_Reference(Molecule_Type& Molecule, Molecule_Type* Molecule_Out,
                   std::optional<int> N_Origin, std::optional<int> N_XAxis,
                   std::optional<int> N_XYPlane) {
  if (Molecule_Out) empty_with_nul(*Molecule_Out);
  int o = N_Origin.value_or(1), x = N_XAxis.value_or(2), p = N_XYPlane.value_or(3);
  Reset_Molecule_Error();
  if (o == x) {
    set_error("The atom defining origin and X axis is the same");
    return;
  }
  if (o == p || x == p) {
    set_error("The atom defining the Plane XY is equal to the origin or that define the X axis");
    return;
  }
  const int n = Molecule.N_Atoms;
  if (!arrays_hold_atoms(Molecule)) {
    set_error("Error in Fix_Reference: N_Atoms is larger than the atom arrays");
    return;
  }
  // An index that leads to a move must name an atom of the molecule.
  auto outside = [n](int v, int stay) { return v != stay && (v < 1 || v > n); };
  if (outside(o, 1) || outside(x, 2) || outside(p, 3)) {
    set_error("Error in Fix_Reference: the reference atoms are not atoms of the molecule");
    return;
  }
  Molecule_Type work = Molecule;
  if (o != 1) {
    move_atom(work, o, 1);
    if (x < o) ++x;
    if (p < o) ++p;
  }
  if (x != 2) {
    move_atom(work, x, 2);
    if (p < x) ++p;
  }
  if (p != 3) move_atom(work, p, 3);
  if (Molecule_Out) {
    Init_Molecule_Record(*Molecule_Out, work.N_Atoms);
    if (Molecule_Out->N_Atoms <= 0) {
      set_error("Error in Fix_Reference: The optional variable was not dimensioned!");
      return;
    }
    *Molecule_Out = work;
  } else {
    Molecule = work;
  }
}

void Fix_Orient_Cartesian(Molecule_Type& Molecule, Molecule_Type* Molecule_Out,
                          std::optional<int> N_Origin, std::optional<int> N_XAxis,
                          std::optional<int> N_XYPlane, Mat3* Axes_Matrix) {
  if (Molecule_Out) empty_with_nul(*Molecule_Out);
  Molecule_Type work;
  Fix_Reference(Molecule, &work, N_Origin.value_or(1), N_XAxis.value_or(2),
                N_XYPlane.value_or(3));
  if (Molecule_Error) return;
  const int n = work.N_Atoms;
  // The axes read atoms 2 and 3, which a smaller molecule does not have.
  if (n < 3) {
    set_error("Error in Fix_Orient_Cartesian: three reference atoms are needed");
    return;
  }
  auto& c = work.Atom_Coord;
  for (int j = 1; j < n; ++j) c[j] = sub(c[j], c[0]);
  c[0] = {0.0, 0.0, 0.0};
  const double l2 = norm(c[1]);
  const Vec3 X = scale(1.0 / l2, c[1]);
  const Vec3 zc = cross(X, c[2]);
  const double lz = norm(zc);
  // An X-axis atom on the origin atom, or three atoms exactly on one line, leave an axis of
  // length 0: every coordinate would come out NaN. Atoms only near a line are oriented as they
  // stand.
  if (!(l2 > 0.0) || !(lz > 0.0)) {
    set_error("Error in Fix_Orient_Cartesian: the reference atoms do not define a plane");
    return;
  }
  const Vec3 Z = scale(1.0 / lz, zc);
  const Vec3 Y = cross(Z, X);
  if (Axes_Matrix)
    for (int i = 0; i < 3; ++i) {
      (*Axes_Matrix)[i][0] = X[i];
      (*Axes_Matrix)[i][1] = Y[i];
      (*Axes_Matrix)[i][2] = Z[i];
    }
  for (int j = 1; j < n; ++j) c[j] = {dot(X, c[j]), dot(Y, c[j]), dot(Z, c[j])};
  if (Molecule_Out)
    *Molecule_Out = work;
  else
    Molecule = work;
}

}  // namespace KSX_Molecular_Crystals
