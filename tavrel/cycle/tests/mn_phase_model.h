// The magnetic phase of the whole-cycle derivative tests: two Mn2+ atoms in a monoclinic cell on
// a flat constant-wavelength neutron pattern, and the check of an atom parameter's profile
// derivatives against central differences.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/powder_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/tests/test_support.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {
void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
}

namespace tavrel::cycle_testing {

inline constexpr int Mn_Points = 301;  // 10 to 40 degrees

// Pattern 1 (neutrons of 2.4 A, flat counts of 100) and phase 1: two Mn2+ atoms in a monoclinic
// cell (space group `group`; operators x,y,z and -x,y+1/2,-z with a magnetic matrix and a phase
// of their own, nsym of them used), one incommensurate vector, with positions and moments. The
// caller adds what its variant needs, then calls finish_mn_model.
inline void mn_atoms(int jbt, int isy, int hel, int nsym, const char* group);

inline void mn_phase(int jbt, int isy, int hel, int nsym, const char* group) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  tavrel::testing::Reset_Model_State();
  Init_Reflection_Lists(J);
  J.Run_Dimensions = Run_Dimensions_Type{2000, 1500, 40, 1500};
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  Clear_Moments_Ready(J);
  J.Control.Nph = 1;
  J.Control.Pattern_Flag(1) = 1;
  J.Control.Job(1) = 1;
  J.Control.Uni(1) = 0;
  J.Control.Calc_Mode(1) = 0;
  J.Control.Lambda1(1) = 2.4;
  J.Control.Thmin(1) = 10.0;
  J.Control.Step(1) = 0.1;
  J.Control.Thmax(1) = 10.0 + 0.1 * (Mn_Points - 1);
  J.Control.Constant_Step(1) = 1;
  J.Control.NPTS(1) = J.Control.NPTS(1) = Mn_Points;
  J.Control.Wdt(1) = 8.0;
  J.Control.Bkpos(1) = 40.0;
  J.Control.Ymax(1) = 1.0e9;
  for (int i = 1; i <= Mn_Points; ++i) {
    J.Arrays.TXV(i, 1) = J.Control.Thmin(1) + J.Control.Step(1) * (i - 1);
    J.Arrays.VAR(i, 1) = 1.0;
    J.Arrays.Y(i, 1) = 100.0;
  }
  mn_atoms(jbt, isy, hel, nsym, group);
}

// The phase and its two atoms alone, on arrays the caller has set up.
inline void mn_atoms(int jbt, int isy, int hel, int nsym, const char* group) {
  auto& J = job::Current();
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Jbt = jbt;
  f.Isy = isy;
  f.Hel = hel;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Phase_Npr(1, 1) = 7;
  J.Control.Jtyp(1, 1) = 1;
  J.Control.Spg_Symbol(1) = "P 1";
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(group, J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({5.1, 6.3, 7.2}, {90.0, 104.0, 90.0}, J.Control.Phase_Cells(1));
  J.Control.Phase_Cell_Set(1) = 1;
  f.Nsym = nsym;
  f.Cen = 1;
  f.MagMat = 1;
  J.Reader.Cen_Lat_Factor(1) = 1.0;
  J.Reader.Sym_Op_Code(1, 1) = 1;
  J.Reader.Sym_Op_Code(2, 1) = -2;
  J.Reader.Sym_Op_Trans(2, 2, 1) = 0.5;
  J.Control.Phase_Model_Data(1).MagMat_Code[0][0] = 1;
  J.Control.Phase_Model_Data(1).MagMat_Code[1][0] = 2;
  J.Control.Phase_Model_Data(1).MagMat_Phase[1][0] = 0.17;
  f.Nvk = 1;
  J.Control.Prop_Vectors.Value(1, 1, 1) = 0.13;
  J.Control.Prop_Vectors.Value(3, 1, 1) = 0.29;
  f.Nat = 2;
  const double xyz[2][3] = {{0.11, 0.23, 0.31}, {0.61, 0.13, 0.77}};
  const double mom[2][6] = {{1.2, -0.7, 2.1, 0.3, 0.9, -0.4}, {-0.5, 1.4, 0.8, 1.1, 0.2, 0.6}};
  for (int a = 1; a <= 2; ++a) {
    J.Control.Atom_Label(a) = a == 1 ? "Mn1" : "Mn2";
    J.Control.Atom_Typ(a) = "MMN2";
    J.Control.Atom_N_t(a) = 1;
    J.Control.Atom_Imag(a) = 1;
    for (int c = 0; c < 3; ++c) J.Control.Atom_Params.Value(a, 1 + c) = xyz[a - 1][c];
    J.Control.Atom_Params.Value(a, Slot_Biso) = 0.5;
    J.Control.Atom_Params.Value(a, Slot_Occ) = 1.0;
    for (int s = 0; s < 6; ++s) J.Control.Atom_Params.Value(a, 6 + s) = mom[a - 1][s];
    J.Control.Atom_Params.Value(a, 12) = 0.1 * a;
  }
}

// Sets the scattering tables, the profile and cell values of the phase and a flat background,
// and generates the reflections of the model as for a powder.
inline void finish_mn_model() {
  auto& J = job::Current();
  Set_Scattering_Tables(J, 1, 1, 2, 0, 3, 1);

  auto& V = J.Control.Phase_Pattern_Params.Value;
  V.fill(0.0);
  V(1, Slot_Scale, 1) = 5.0;
  const auto& G = J.Control.Phase_Cells(1).GR;
  V(1, 6, 1) = G[0][0], V(1, 7, 1) = G[1][1], V(1, 8, 1) = G[2][2];
  V(1, 9, 1) = 2 * G[1][2], V(1, 10, 1) = 2 * G[0][2], V(1, 11, 1) = 2 * G[0][1];
  V(1, Slot_U, 1) = 0.03;
  V(1, Slot_V, 1) = -0.02;
  V(1, Slot_W, 1) = 0.05;
  V(1, Slot_PY, 1) = 0.03;
  J.Control.Pattern_Params.Value.fill(0.0);
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 100.0;
  J.Control.Nref_Par = 0;
  Gen_Powder_Reflections(J, 1, J.Run_Dimensions.MaxREFLX, 1);
  J.Control.Phase_Refl_Count(1, 1) = J.Control.Phase_Refl_Count(1, 1);
  for (int r = 1; r <= J.Control.Phase_Refl_Count(1, 1); ++r) J.Arrays.REFS(r, 3, 1) *= J.Arrays.MLT(r, 1);
}

// The derivatives of every point's count by atom parameter (atom, slot) agree with central
// differences of step `step` within 1e-5 of the largest one.
inline void expect_atom_profile_derivatives(const std::string& name, int atom, int slot, double step) {
  auto& J = job::Current();
  ASSERT_GT(J.Control.Phase_Refl_Count(1, 1), 20);
  ASSERT_LT(J.Control.Phase_Refl_Count(1, 1), J.Run_Dimensions.MaxOVERL);
  J.Control.Nref_Par = 1;
  J.Arrays.NAMPAR(1) = name;
  J.Control.Atom_Params.Num(atom, slot) = 1;
  J.Control.Atom_Params.Code(atom, slot) = 1.0;
  double& value = J.Control.Atom_Params.Value(atom, slot);
  std::vector<double> analytic(Mn_Points + 1), up(Mn_Points + 1), down(Mn_Points + 1);
  cycle_testing::calc_pattern();
  for (int i = 1; i <= Mn_Points; ++i) {
    cycle_testing::point_derivs(i);
    analytic[static_cast<std::size_t>(i)] = J.Arrays.DERIV(1);
  }
  const auto counts = [&](std::vector<double>& out) {
    auto& current_job = job::Current();
    cycle_testing::calc_pattern();
    for (int i = 1; i <= Mn_Points; ++i) out[static_cast<std::size_t>(i)] = current_job.Arrays.YC(i, 1) + current_job.Arrays.BK(i, 1);
  };
  const double v0 = value;
  value = v0 + step;
  counts(up);
  value = v0 - step;
  counts(down);
  value = v0;
  double largest = 0.0, worst = 0.0;
  for (int i = 1; i <= Mn_Points; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double numeric = (up[k] - down[k]) / (2.0 * step);
    largest = std::max(largest, std::abs(numeric));
    worst = std::max(worst, std::abs(analytic[k] - numeric));
  }
  ASSERT_GT(largest, 0.0) << name << ": the profile does not depend on the parameter";
  EXPECT_LE(worst / largest, 1e-5) << name << " largest " << largest;
}

}  // namespace tavrel::cycle_testing
