// Derivatives of the calculated profile of a magnetic phase against central differences,
// through the whole chain of the cycle: the list of satellites from the generator, the magnetic
// kernel, the reflection routine, the overlap table, the point profile. One row per refinable
// class of the moment descriptions (components, basis coefficients, complex moments, cones).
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

enum class Kind { Components, Basis, Complex, Cone };

// A magnetic phase of two Mn2+ atoms in a monoclinic cell (operators x,y,z and -x,y+1/2,-z with
// a magnetic matrix and a phase of their own), one incommensurate vector, neutrons of 2.4 A.
void magnetic_model(Kind kind) {
  auto& J = job::Current();
  cycle_testing::mn_phase(kind == Kind::Cone ? 5 : 1, kind == Kind::Basis ? -2 : 1,
                          kind == Kind::Complex ? 2 : 0, kind == Kind::Cone ? 0 : 2, "P 1");
  if (kind == Kind::Complex) {
    const double c[2][5] = {{2.2, 1.4, 25.0, 40.0, 65.0}, {1.7, 0.8, -30.0, 110.0, 20.0}};
    for (int a = 1; a <= 2; ++a)
      for (int s = 0; s < 5; ++s) J.Control.Atom_Params.Value(a, 6 + s) = c[a - 1][s];
  }
  if (kind == Kind::Cone) {
    const double c[2][3] = {{2.5, 30.0, 0.13}, {1.8, 55.0, 0.41}};
    for (int a = 1; a <= 2; ++a)
      for (int s = 0; s < 3; ++s) J.Control.Atom_Params.Value(a, 6 + s) = c[a - 1][s];
    J.Control.Atom_Params.Value(1, 9) = 40.0;
    J.Control.Atom_Params.Value(1, 10) = 65.0;
  }
  if (kind == Kind::Basis) {
    Phase_Flags_Type& f = J.Control.Phase_Flags(1);
    f.N_Bas = 2;
    f.Basis_Imag[1] = 1;
    const std::vector<std::array<double, 3>> r1 = {{1, 0, 0.5}, {0, 1, 0}}, i1 = {{0, 0.5, 0}, {0.3, 0, 0}};
    const std::vector<std::array<double, 3>> r2 = {{-1, 0, -0.5}, {0, 1, 0}};
    J.Reader.Basis_Functions(1) = {Operator_Basis{{r1}, {i1}}, Operator_Basis{{r2}, {i1}}};
  }
  cycle_testing::finish_mn_model();
}

struct Magnetic_Case {
  std::string name;
  Kind kind;
  int atom, slot;
  double step;
};

void PrintTo(const Magnetic_Case& c, std::ostream* os) { *os << c.name; }

class MagneticProfileDerivatives : public ::testing::TestWithParam<Magnetic_Case> {};

TEST_P(MagneticProfileDerivatives, AgreeWithCentralDifferences) {
  const Magnetic_Case& c = GetParam();
  tavrel::testing::Captured_Console console;
  try {
    magnetic_model(c.kind);
  } catch (const Program_Stop& s) {
    FAIL() << "stop: " << s.Text;
  }
  cycle_testing::expect_atom_profile_derivatives(c.name, c.atom, c.slot, c.step);
}

INSTANTIATE_TEST_SUITE_P(
    EveryClass, MagneticProfileDerivatives,
    ::testing::Values(Magnetic_Case{"Rx", Kind::Components, 1, 6, 1e-5},
                      Magnetic_Case{"Iz", Kind::Components, 2, 11, 1e-5},
                      Magnetic_Case{"MagPh", Kind::Components, 1, 12, 1e-6},
                      Magnetic_Case{"x_magnetic", Kind::Components, 2, 1, 1e-6},
                      Magnetic_Case{"Biso_magnetic", Kind::Components, 1, 4, 1e-4},
                      Magnetic_Case{"C1", Kind::Basis, 1, 6, 1e-5},
                      Magnetic_Case{"C2_imaginary", Kind::Basis, 2, 7, 1e-5},
                      Magnetic_Case{"Mr", Kind::Complex, 1, 6, 1e-5},
                      Magnetic_Case{"Chi", Kind::Complex, 2, 8, 1e-4},
                      Magnetic_Case{"cone_moment", Kind::Cone, 1, 6, 1e-5},
                      Magnetic_Case{"cone_axis_theta", Kind::Cone, 1, 10, 1e-4}),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
