// Derivatives of the calculated profile of a modulated phase with moments against central
// differences, through the whole chain of the cycle: main reflections and satellites of both
// vectors from the generator, the modulated and magnetic kernels together, the reflection
// routine, the overlap table, the point profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/powder_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
void Set_Scattering_Tables(int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
}

using namespace tavrel;
using tavrel::cycle_testing::Block;

namespace {

constexpr int Points = 301;  // 10 to 40 degrees


// A modulated phase (structure type 15) of two Mn2+ atoms in a monoclinic cell (operators
// x,y,z and -x,y+1/2,-z with a magnetic matrix and a phase of their own): the moments on
// vector 1, a displacement wave of atom 1 on vector 2 (k = (0 1/2 0)), neutrons of 2.4 A. The
// pattern holds main reflections (nuclear), satellites of vector 1 (magnetic) and of vector 2
// (nuclear, from the wave).
void modulated_model() {
  Num_Patterns = 1;
  Init_Run_Globals();
  Init_Reflection_Lists();
  Run_Dimensions = Run_Dimensions_Type{2000, 1500, 40, 1500};
  Deallocate_Global_Arrays();
  Allocate_Global_Arrays();
  Clear_Moments_Ready();
  Nph = 1;
  Pattern_Flag(1) = 1;
  Job(1) = 1;
  Uni(1) = 0;
  Calc_Mode(1) = 0;
  Lambda1(1) = 2.4;
  Thmin(1) = 10.0;
  Step(1) = 0.1;
  Thmax(1) = 10.0 + 0.1 * (Points - 1);
  Constant_Step(1) = 1;
  NPTS(1) = Pattern_Points(1) = Points;
  Wdt(1) = 8.0;
  Bkpos(1) = 40.0;
  Bkg_Limit(1) = 1.0e9;
  for (int i = 1; i <= Points; ++i) {
    TXV(i, 1) = Thmin(1) + Step(1) * (i - 1);
    VAR(i, 1) = 1.0;
    Y(i, 1) = 100.0;
  }
  Phase_Flags_Type& f = Phase_Flags(1);
  f.Jbt = 15;
  f.Isy = 1;
  f.Hel = 0;
  Contributes(1, 1) = 1;
  Phase_Npr(1, 1) = 7;
  Jtyp(1, 1) = 1;
  Space_Group_Symbol(1) = "P 1";
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1 21 1", Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({5.1, 6.3, 7.2}, {90.0, 104.0, 90.0}, Phase_Cells(1));
  Phase_Cell_Set(1) = 1;
  f.Nsym = 2;
  f.Cen = 1;
  f.MagMat = 1;
  Cen_Lat_Factor(1) = 1.0;
  Sym_Op_Code(1, 1) = 1;
  Sym_Op_Code(2, 1) = -2;
  Sym_Op_Trans(2, 2, 1) = 0.5;
  Phase_Model_Data(1).Mag_Rot[0][0] = 1;
  Phase_Model_Data(1).Mag_Rot[1][0] = 2;
  Phase_Model_Data(1).Mag_Phase[1][0] = 0.17;
  f.Nvk = 2;
  Prop_Vectors.Value(1, 1, 1) = 0.13;
  Prop_Vectors.Value(3, 1, 1) = 0.29;
  Prop_Vectors.Value(2, 2, 1) = 0.5;
  Mag_Vector_Flag.fill(0);
  Dep_Vector_Flag.fill(0);
  Mag_Vector_Flag(1, 1) = 1;
  Dep_Vector_Flag(1, 0) = Dep_Vector_Flag(1, 2) = 1;
  // Displacement matrices by vector: the operator's own rotation (codes 1 and 2) and a phase.
  f.DepMat = 2;
  auto& md = Phase_Model_Data(1);
  for (int s = 0; s < 2; ++s)
    for (int m = 0; m < 2; ++m) md.Dep_Rot[s][m] = s + 1, md.Dep_Phase[s][m] = 0.07 * s;
  f.Nat = 2;
  const double xyz[2][3] = {{0.11, 0.23, 0.31}, {0.61, 0.13, 0.77}};
  const double mom[2][6] = {{1.2, -0.7, 2.1, 0.3, 0.9, -0.4}, {-0.5, 1.4, 0.8, 1.1, 0.2, 0.6}};
  for (int a = 1; a <= 2; ++a) {
    Atom_Label(a) = a == 1 ? "Mn1" : "Mn2";
    Atom_Typ(a) = "MMN2";
    Atom_N_t(a) = 1;
    Atom_Imag(a) = 1;
    for (int c = 0; c < 3; ++c) Atom_Params.Value(a, 1 + c) = xyz[a - 1][c];
    Atom_Params.Value(a, Slot_Biso) = 0.5;
    Atom_Params.Value(a, Slot_Occ) = 1.0;
    for (int s = 0; s < 6; ++s) Atom_Params.Value(a, 6 + s) = mom[a - 1][s];
    Atom_Params.Value(a, 12) = 0.1 * a;
    Atom_Ikv(a) = 1;
    Atom_Nki(a) = Atom_N_Dvec(a) = 0;
  }
  Atom_Nki(1) = Atom_N_Dvec(1) = 1;
  Atom_Dep(1, 1) = 1, Atom_Dvek(1, 1) = 2;
  const double wave[7] = {0.04, -0.06, 0.09, 0.05, 0.02, -0.07, 0.12};  // R, I (A), phase
  for (int q = 0; q < 7; ++q) Atom_Params.Value(1, 19 + q) = wave[q];
  Set_Scattering_Tables(1, 1, 2, 0, 3, 1);

  auto& V = Phase_Pattern_Params.Value;
  V.fill(0.0);
  V(1, Slot_Scale, 1) = 5.0;
  const auto& G = Phase_Cells(1).GR;
  V(1, 6, 1) = G[0][0], V(1, 7, 1) = G[1][1], V(1, 8, 1) = G[2][2];
  V(1, 9, 1) = 2 * G[1][2], V(1, 10, 1) = 2 * G[0][2], V(1, 11, 1) = 2 * G[0][1];
  V(1, Slot_U, 1) = 0.03;
  V(1, Slot_V, 1) = -0.02;
  V(1, Slot_W, 1) = 0.05;
  V(1, Slot_PY, 1) = 0.03;
  Pattern_Params.Value.fill(0.0);
  Pattern_Params.Value(Slot_Background + 1, 1) = 100.0;
  Nref_Par = 0;
  Gen_Powder_Reflections(1, Run_Dimensions.MaxREFLX, 1);
  Phase_Refl_Count(1, 1) = NREFL(1, 1);
  for (int r = 1; r <= NREFL(1, 1); ++r) REFS(r, 3, 1) *= MLT(r, 1);
}

struct Modulated_Case {
  std::string name;
  int atom, slot;
  double step;
};

void PrintTo(const Modulated_Case& c, std::ostream* os) { *os << c.name; }

class ModulatedProfileDerivatives : public ::testing::TestWithParam<Modulated_Case> {};

TEST_P(ModulatedProfileDerivatives, AgreeWithCentralDifferences) {
  const Modulated_Case& c = GetParam();
  tavrel::testing::Captured_Console console;
  try {
    modulated_model();
  } catch (const Program_Stop& s) {
    FAIL() << "stop: " << s.Text;
  }
  ASSERT_GT(Phase_Refl_Count(1, 1), 20);
  ASSERT_LT(Phase_Refl_Count(1, 1), Run_Dimensions.MaxOVERL);
  Nref_Par = 1;
  NAMPAR(1) = c.name;
  Atom_Params.Num(c.atom, c.slot) = 1;
  Atom_Params.Code(c.atom, c.slot) = 1.0;
  double& value = Atom_Params.Value(c.atom, c.slot);
  std::vector<double> analytic(Points + 1), up(Points + 1), down(Points + 1);
  cycle_testing::calc_pattern();
  for (int i = 1; i <= Points; ++i) {
    cycle_testing::point_derivs(i);
    analytic[static_cast<std::size_t>(i)] = DERIV(1);
  }
  const auto counts = [&](std::vector<double>& out) {
    cycle_testing::calc_pattern();
    for (int i = 1; i <= Points; ++i) out[static_cast<std::size_t>(i)] = YC(i, 1) + BK(i, 1);
  };
  const double v0 = value;
  value = v0 + c.step;
  counts(up);
  value = v0 - c.step;
  counts(down);
  value = v0;
  double largest = 0.0, worst = 0.0;
  for (int i = 1; i <= Points; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const double numeric = (up[k] - down[k]) / (2.0 * c.step);
    largest = std::max(largest, std::abs(numeric));
    worst = std::max(worst, std::abs(analytic[k] - numeric));
  }
  ASSERT_GT(largest, 0.0) << c.name << ": the profile does not depend on the parameter";
  EXPECT_LE(worst / largest, 1e-5) << c.name << " largest " << largest;
}

INSTANTIATE_TEST_SUITE_P(
    EveryClass, ModulatedProfileDerivatives,
    ::testing::Values(Modulated_Case{"moment_Rx", 1, 6, 1e-5},
                      Modulated_Case{"moment_Iz", 2, 11, 1e-5},
                      Modulated_Case{"wave_Rz", 1, 21, 1e-6},
                      Modulated_Case{"wave_Ix", 1, 22, 1e-6},
                      Modulated_Case{"wave_phase", 1, 25, 1e-6},
                      Modulated_Case{"x_both_parts", 2, 1, 1e-6},
                      Modulated_Case{"Biso_both_parts", 1, 4, 1e-4}),
    [](const auto& info) { return info.param.name; });

}  // namespace
