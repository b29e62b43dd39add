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
#include "tavrel/cycle/tests/mn_phase_model.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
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

using namespace tavrel;
using tavrel::cycle_testing::Block;

namespace {

// A modulated phase (structure type 15) of two Mn2+ atoms in a monoclinic cell (operators
// x,y,z and -x,y+1/2,-z with a magnetic matrix and a phase of their own): the moments on
// vector 1, a displacement wave of atom 1 on vector 2 (k = (0 1/2 0)), neutrons of 2.4 A. The
// pattern holds main reflections (nuclear), satellites of vector 1 (magnetic) and of vector 2
// (nuclear, from the wave).
void modulated_model() {
  auto& J = job::Current();
  cycle_testing::mn_phase(15, 1, 0, 2, "P 1 21 1");
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Nvk = 2;
  J.Control.Prop_Vectors.Value(2, 2, 1) = 0.5;
  J.Reader.Mag_Vector_Flag.fill(0);
  J.Reader.Dep_Vector_Flag.fill(0);
  J.Reader.Mag_Vector_Flag(1, 1) = 1;
  J.Reader.Dep_Vector_Flag(1, 0) = J.Reader.Dep_Vector_Flag(1, 2) = 1;
  // Displacement matrices by vector: the operator's own rotation (codes 1 and 2) and a phase.
  f.DepMat = 2;
  auto& md = J.Control.Phase_Model_Data(1);
  for (int s = 0; s < 2; ++s)
    for (int m = 0; m < 2; ++m) md.Dep_Rot[s][m] = s + 1, md.Dep_Phase[s][m] = 0.07 * s;
  for (int a = 1; a <= 2; ++a) {
    J.Control.Atom_Ikv(a) = 1;
    J.Control.Atom_Nki(a) = J.Control.Atom_N_Dvec(a) = 0;
  }
  J.Control.Atom_Nki(1) = J.Control.Atom_N_Dvec(1) = 1;
  J.Control.Atom_Dep(1, 1) = 1, J.Control.Atom_Dvek(1, 1) = 2;
  const double wave[7] = {0.04, -0.06, 0.09, 0.05, 0.02, -0.07, 0.12};  // R, I (A), phase
  for (int q = 0; q < 7; ++q) J.Control.Atom_Params.Value(1, 19 + q) = wave[q];
  cycle_testing::finish_mn_model();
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
  cycle_testing::expect_atom_profile_derivatives(c.name, c.atom, c.slot, c.step);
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
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
