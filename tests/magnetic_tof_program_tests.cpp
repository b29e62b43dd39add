// Whole-program test of a magnetic phase in a time-of-flight pattern: MnO (nuclear phase and
// antiferromagnetic phase with k = 1/2 1/2 1/2) simulated over d = 1.25 .. 10 A and refined
// back from a perturbed start.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;

TEST(MagneticTof, MnOIsRefinedBackFromItsTimeOfFlightPattern) {
  const fs::path dir = scratch("mno_tof");
  for (const char* f : {"mnotof_sim.pcr", "mnotof_fit.pcr"})
    fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / f, dir / f);
  const Run_Result sim = run_program(dir, {"mnotof_sim"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  use_kept_draw(dir, "mnotof_sim");

  // The (1/2 1/2 1/2) satellite at d = 2a/sqrt(3): the moment (3.2385 -3.2385 0) is
  // perpendicular to Q, F = 4 (lattice) x 0.2696 <j0> m exp(-B s^2), with Mn2+'s published <j0>.
  const std::vector<std::string> list = lines_of(read_file(dir / "mnotof_sim2.hkl"));
  const auto it = std::find_if(list.begin(), list.end(), [](const std::string& l) {
    return l.rfind("   0   0   0   1", 0) == 0;
  });
  ASSERT_NE(it, list.end());
  std::istringstream in(*it);
  int h, k, l, n, mult;
  double fobs, fcalc;
  in >> h >> k >> l >> n >> mult >> fobs >> fcalc;
  const double d = 2.0 * 4.4457 / std::sqrt(3.0), s2 = 1.0 / (4.0 * d * d);
  const double j0 = 0.4220 * std::exp(-17.684 * s2) + 0.5948 * std::exp(-6.005 * s2) +
                    0.0043 * std::exp(0.609 * s2) - 0.0219;
  const double F = 4.0 * 0.2696 * j0 * std::exp(-0.4 * s2);
  EXPECT_NEAR(fcalc, F * F * 2.0 * 3.2385 * 3.2385, 2e-3);

  const Run_Result fit = run_program(dir, {"mnotof_fit", "mnotof_sim.sim"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos);
  const std::vector<double> chi2 = cycle_chi2(fit.output);
  ASSERT_FALSE(chi2.empty());
  EXPECT_GT(chi2.back(), 0.8);
  EXPECT_LT(chi2.back(), 1.2);
  const auto values = final_values(read_file(dir / "mnotof_fit.out"));
  const std::map<std::string, double> truth = {{"Scale_ph1_pat1", 10.0},
                                               {"Cell_A_ph1_pat1", 4.4457},
                                               {"Biso_Mn_ph1", 0.40},
                                               {"Rx_Mn_ph2", 3.2385}};
  for (const auto& [name, t] : truth) {
    const auto v = values.find(name);
    ASSERT_NE(v, values.end()) << name;
    EXPECT_GT(v->second.sigma, 0.0) << name;
    EXPECT_LE(std::abs(v->second.value - t), 3.0 * v->second.sigma)
        << name << " " << v->second.value << " (" << v->second.sigma << ") against " << t;
  }
  fs::remove_all(dir);
}

}  // namespace
