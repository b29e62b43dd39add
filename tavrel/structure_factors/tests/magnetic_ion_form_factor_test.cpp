// Magnetic ions of the form-factor data: an MPOL atom gets the <j0>, <j2>, <j4> coefficients (and
// <j6> where the ion has them) of the ion its label names, and its form factor adds the weighted
// <j2> term to <j0>.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace tavrel {
void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
}

namespace {

using namespace tavrel;

// Fe3+ coefficients (A a B b C c D) of <j0> and of <j2>/s^2, typed in from the literature.
constexpr std::array<double, 7> Fe3_j0 = {0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044};
constexpr std::array<double, 7> Fe3_j2 = {1.3602, 11.9980, 1.5188, 5.0030, 0.4705, 1.9910, 0.0038};

double gauss3(const std::array<double, 7>& c, double s2) {
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
}

TEST(MagneticIons, MpolAtomsTakeTheRadialIntegralsOfTheirIon) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Jbt = 1;
  f.Nat = 4;
  const char* typ[] = {"MPOL", "MPOL", "MPOL", "MFE3"};
  const char* label[] = {"Fe3a", "Ce2", "Mn5", "Fe1"};
  for (int a = 1; a <= 4; ++a) {
    J.Control.Atom_Typ(a) = typ[a - 1];
    J.Control.Atom_Label(a) = label[a - 1];
  }
  Set_Scattering_Tables(J, 1, 1, 4, 0, 0, 1);
  auto values = [](int a, int from) {
    auto& current_job = job::Current();
    const int k = std::abs(current_job.Structure.Atom_Species(a, 2, 1));
    std::array<double, 7> v{};
    for (int i = 0; i < 7; ++i) v[static_cast<std::size_t>(i)] = current_job.Structure.Form_Values(from + i, k, 1);
    return v;
  };
  auto nonzero = [](const std::array<double, 7>& v) {
    double s = 0.0;
    for (double x : v) s += std::abs(x);
    return s > 0.0;
  };
  // Fe3a: <j0>, <j2> and <j4> of Fe3+, no <j6>; its index is negative.
  EXPECT_LT(J.Structure.Atom_Species(1, 2, 1), 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_DOUBLE_EQ(values(1, 1)[static_cast<std::size_t>(i)], Fe3_j0[static_cast<std::size_t>(i)]);
    EXPECT_DOUBLE_EQ(values(1, 8)[static_cast<std::size_t>(i)], Fe3_j2[static_cast<std::size_t>(i)]);
  }
  EXPECT_TRUE(nonzero(values(1, 15)));
  EXPECT_FALSE(nonzero(values(1, 22)));
  // A rare earth has <j6> as well; Mn5+ has <j0> alone.
  EXPECT_TRUE(nonzero(values(2, 22)));
  EXPECT_TRUE(nonzero(values(3, 1)));
  for (int from : {8, 15, 22}) EXPECT_FALSE(nonzero(values(3, from))) << from;
  // The type MFE3 gets the same <j0> coefficients, with a positive index.
  EXPECT_GT(J.Structure.Atom_Species(4, 2, 1), 0);
  EXPECT_EQ(values(4, 1), values(1, 1));

  // Fe3a's form factor with weights 1 and 0.7: 0.2696 (<j0> + 0.7 s^2 <j2>/s^2), 0.2696 being
  // the neutron's magnetic amplitude for one Bohr magneton in 1e-12 cm.
  J.Control.Atom_Params.Value(1, 19) = 1.0;
  J.Control.Atom_Params.Value(1, 20) = 0.7;
  for (double s2 : {0.0, 0.05, 0.2}) {
    double fm = 0.0;
    int status = -1;
    Calc_Exp_FormFactor(J, 1, -J.Structure.Atom_Species(1, 2, 1), 1, s2, fm, status);
    EXPECT_NEAR(fm, 0.2696 * (gauss3(Fe3_j0, s2) + 0.7 * s2 * gauss3(Fe3_j2, s2)), 1e-12) << s2;
  }
}

}  // namespace
