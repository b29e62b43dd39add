// A one-phase model with multipolar atoms for the form-factor, density and kernel tests.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "tavrel/tests/test_support.h"

namespace multipole_tests {

using namespace tavrel;
using Mat3 = std::array<std::array<double, 3>, 3>;

inline constexpr Mat3 Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Rotation by angle (degrees) about a unit Cartesian axis.
inline Mat3 rotation(std::array<double, 3> n, double angle) {
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& v : n) v /= l;
  const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0.0) + (1 - c) * n[i] * n[j];
  r[0][1] -= s * n[2];
  r[0][2] += s * n[1];
  r[1][0] += s * n[2];
  r[1][2] -= s * n[0];
  r[2][0] -= s * n[1];
  r[2][1] += s * n[0];
  return r;
}

inline std::array<double, 3> mul(const Mat3& m, const std::array<double, 3>& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Resets the run data and makes phase 1 a cell of the given edges (right angles unless given)
// in the given group.
inline void reset_phase(std::array<double, 3> edges, const std::string& group = "P 1",
                        std::array<double, 3> angles = {90, 90, 90}) {
  auto& J = job::Current();
  tavrel::testing::Reset_Model_State();
  KSX_Crystal_Metrics::set_crystal_cell(edges, angles, J.Control.Phase_Cells(1));
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(group, J.Control.Phase_Space_Groups(1));
  J.Control.Local_Frame_Count = 0;
  J.Arrays.DERIV = ksx::Array<double, 1>(300);
}

// Atom a of type typ with slot values (slot 19 onwards) and a multipole record of the given
// integers and local matrix.
inline void set_atom(int a, const std::string& typ, const std::vector<double>& params,
                     std::array<int, 6> ints = {}, const Mat3& local = Identity,
                     std::array<double, 3> x = {0.5, 0.5, 0.5}) {
  auto& J = job::Current();
  J.Control.Atom_Typ(a) = typ;
  J.Control.Atom_Label(a) = "Mag" + std::to_string(a);
  for (int k = 0; k < 3; ++k) J.Control.Atom_Params.Value(a, k + 1) = x[k];
  J.Control.Atom_Params.Value(a, Slot_Occ) = 1.0;
  for (std::size_t k = 0; k < params.size(); ++k) J.Control.Atom_Params.Value(a, 19 + static_cast<int>(k)) = params[k];
  if (typ == "MULT" || typ == "DIPO" || typ == "QUAD" || typ == "HXAP" || typ == "DISP") {
    const int r = ++J.Control.Local_Frame_Count;
    J.Control.Atom_Spc(a) = r;
    J.Control.Multipole_Frame_Lines(r) = Multipole_Frame_Line{};
    J.Control.Multipole_Frame_Lines(r).Exponents = ints;
    J.Control.Multipole_Frame_Lines(r).Matrix = local;
  }
}

}  // namespace multipole_tests
