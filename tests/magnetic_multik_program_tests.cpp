// Whole-program tests of a magnetic structure with two propagation vectors, k1 = (1/2 0 0) and
// k2 = (0 1/2 0), whose two Fourier components are not collinear: Mn1 (0 3.1 1.4) muB with k1
// and Mn2 (2.4 0 0) muB with k2 on the same site. The moment of the site is the sum of the two
// modulations, so that the structure is also a commensurate one in the 2a x 2b supercell.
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


fs::path with_fixtures(const std::string& name) {
  const fs::path dir = scratch(name);
  for (const char* f : {"multik_sim.pcr", "multik_fit.pcr", "multik_supercell.pcr"})
    fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / f, dir / f);
  return dir;
}

// Published <j0> of Mn2+ (coefficients A a B b C c D).
double mn2_j0(double s2) {
  return 0.4220 * std::exp(-17.684 * s2) + 0.5948 * std::exp(-6.005 * s2) +
         0.0043 * std::exp(0.609 * s2) - 0.0219;
}

// The two-vector description simulates the pattern of the supercell given by its four explicit
// moments (k = 0, scale 1/16 for the four cells), and the satellite next to each vector has
// |M_perp|^2 = (0.2696 <j0> m exp(-B s^2))^2 with the whole moment perpendicular to Q.
TEST(MagneticTwoVectors, PatternEqualsTheSupercellOfTheSummedMoments) {
  const fs::path dir = with_fixtures("multik_super");
  const Run_Result a = run_program(dir, {"multik_sim"});
  ASSERT_EQ(a.status, 0) << a.output;
  const Run_Result b = run_program(dir, {"multik_supercell"});
  ASSERT_EQ(b.status, 0) << b.output;
  const std::vector<double> two_k = sim_counts(read_file(dir / "multik_sim.sim"));
  const std::vector<double> super = sim_counts(read_file(dir / "multik_supercell.sim"));
  ASSERT_EQ(two_k.size(), 2301u);
  EXPECT_TRUE(counts_agree_within_noise(two_k, super));

  struct Satellite {
    const char* line;  // h k l n of the entry
    double d, m2;      // d-spacing and squared moment
  };
  const Satellite satellites[] = {{"   0   0   0   1", 10.0, 3.1 * 3.1 + 1.4 * 1.4},
                                  {"   0   0   0   2", 11.2, 2.4 * 2.4}};
  const std::vector<std::string> list = lines_of(read_file(dir / "multik_sim2.hkl"));
  for (const Satellite& s : satellites) {
    SCOPED_TRACE(s.line);
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const std::string& l) { return l.rfind(s.line, 0) == 0; });
    ASSERT_NE(it, list.end());
    std::istringstream in(*it);
    int h, k, l, n, mult;
    double fobs, fcalc;
    in >> h >> k >> l >> n >> mult >> fobs >> fcalc;
    const double s2 = 1.0 / (4.0 * s.d * s.d);
    const double amplitude = 0.2696 * mn2_j0(s2) * std::exp(-0.4 * s2);
    EXPECT_EQ(mult, 2);
    EXPECT_NEAR(fcalc, amplitude * amplitude * s.m2, 2e-3);
  }
  fs::remove_all(dir);
}

// From a start 0.5 muB off in every component (and scale and Biso off), the refinement of the
// simulated pattern returns to the moments of both vectors within three standard deviations.
TEST(MagneticTwoVectors, RefinementReturnsToTheMomentsOfBothVectors) {
  const fs::path dir = with_fixtures("multik_fit");
  ASSERT_EQ(run_program(dir, {"multik_sim"}).status, 0);
  use_kept_draw(dir, "multik_sim");
  const Run_Result fit = run_program(dir, {"multik_fit", "multik_sim.sim"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos);
  const std::vector<double> chi2 = cycle_chi2(fit.output);
  ASSERT_FALSE(chi2.empty());
  EXPECT_GT(chi2.back(), 0.8);
  EXPECT_LT(chi2.back(), 1.2);
  const auto values = final_values(read_file(dir / "multik_fit.out"));
  const std::map<std::string, double> truth = {{"Scale_ph1_pat1", 2.0}, {"Biso_Mn_ph1", 0.40},
                                               {"Ry_Mn1_ph2", 3.1},     {"Rz_Mn1_ph2", 1.4},
                                               {"Rx_Mn2_ph2", 2.4}};
  for (const auto& [name, t] : truth) {
    const auto it = values.find(name);
    ASSERT_NE(it, values.end()) << name;
    EXPECT_GT(it->second.sigma, 0.0) << name;
    EXPECT_LE(std::abs(it->second.value - t), 3.0 * it->second.sigma)
        << name << " " << it->second.value << " (" << it->second.sigma << ") against " << t;
  }
  fs::remove_all(dir);
}

}  // namespace
