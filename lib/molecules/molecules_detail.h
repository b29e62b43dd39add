// Helpers shared by the files of the molecule module.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "molecules/ksx_molecular_crystals.h"

namespace KSX_Molecular_Crystals::detail {

// Sets the error state with text (cut to 150 characters).
void set_error(std::string_view text);

// The emptied record of the conversions into Cartesian coordinates and the Z-matrix: no
// arrays, numbers 0, flags false and every character of the texts NUL.
void empty_with_nul(Molecule_Type& m);

// Opening steps of a conversion: Out emptied (NUL texts when nul, else the blank empty record),
// then the upper-case source letter, a positive atom count and (with check_arrays) per-atom
// arrays that hold that many atoms tested. False, with the error set to the matching message,
// when a test fails.
bool open_frame(const Molecule_Type& m, Molecule_Type* out, char letter,
                std::string_view type_message, std::string_view atoms_message, bool nul,
                bool check_arrays = true);

// Calls f on each of the seventeen per-atom arrays, in the order of the record.
template <class M, class F>
void for_each_atom_array(M& m, F f) {
  f(m.Atom_Label);
  f(m.Atom_Species);
  f(m.Atom_Tag);
  f(m.Atom_Spare_Pair);
  f(m.Atom_Coord);
  f(m.Atom_Coord_Codes);
  f(m.Atom_Coord_Aux);
  f(m.Atom_Biso);
  f(m.Atom_Biso_Codes);
  f(m.Atom_Biso_Aux);
  f(m.Atom_Occ);
  f(m.Atom_Occ_Codes);
  f(m.Atom_Occ_Aux);
  f(m.Atom_Spare);
  f(m.Atom_Spare_List1);
  f(m.Atom_Spare_List2);
  f(m.Atom_Connectivity);
}

// True when every per-atom array holds at least N_Atoms atoms.
bool arrays_hold_atoms(const Molecule_Type& m);

// The orientation matrix of a placed molecule: Euler_Matrix when set, else built from the
// rotation letter and the angles, stored and marked set.
void set_euler_matrix(Molecule_Type& m);

// Stores the work record into Out (sized, then a full copy) or back into Molecule.
void deliver(const Molecule_Type& work, Molecule_Type& Molecule, Molecule_Type* Out);

// Character k (0-based) of a text, a blank beyond its end.
inline char char_at(std::string_view s, std::size_t k) { return k < s.size() ? s[k] : ' '; }

// True when the one-letter code is exactly the upper-case letter c.
inline bool is_letter(const std::string& code, char c) { return code.size() == 1 && code[0] == c; }

inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 scale(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double dot(const Vec3& a, const Vec3& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline Vec3 cross(const Vec3& u, const Vec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
// M x with each component summed in index order.
inline Vec3 mat_vec(const Mat3& m, const Vec3& x) {
  Vec3 y{};
  for (int i = 0; i < 3; ++i) y[i] = (m[i][0] * x[0] + m[i][1] * x[1]) + m[i][2] * x[2];
  return y;
}
// M^T x.
inline Vec3 mat_t_vec(const Mat3& m, const Vec3& x) {
  Vec3 y{};
  for (int j = 0; j < 3; ++j) y[j] = (m[0][j] * x[0] + m[1][j] * x[1]) + m[2][j] * x[2];
  return y;
}

// u and v exactly parallel or antiparallel, or either of them zero: their cross product has no
// length, so a unit normal built from it divides by zero.
inline bool exactly_parallel(const Vec3& u, const Vec3& v) { return !(norm(cross(u, v)) > 0.0); }

}  // namespace KSX_Molecular_Crystals::detail
