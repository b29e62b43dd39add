// Whole-program tests of magnetic phases: the MnO example. The program simulates the neutron
// pattern of the nuclear and the antiferromagnetic phase (k = 1/2 1/2 1/2) with counting noise;
// four jobs refine it from a perturbed start, the moment given by its components, by the
// coefficient of a basis function, by a complex Fourier component and by a spherical moment. Every refined value comes
// back within three standard deviations of the one that made the pattern, and the control file
// each job writes runs again and continues where it stopped.
#include <unistd.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;

struct Mno_Job {
  const char* code;
  const char* moment_name;
  double moment;  // the value that made the pattern
};

// The moment of 4.58 muB along [1 -1 0]: components 4.58/sqrt(2); a basis vector (1 -1 0) with
// that coefficient; a complex component of twice the moment (k equivalent to -k: the Fourier
// factor 1/2 of the complex description counts the component once).
const Mno_Job Jobs[] = {{"mnofit", "Rx_Mn_ph2", 4.58 / std::sqrt(2.0)},
                        {"mnofit_basis", "C1_Mn_ph2", 4.58 / std::sqrt(2.0)},
                        {"mnofit_complex", "Mr_Mn_ph2", 2.0 * 4.58},
                        {"mnofit_spherical", "Rmom_Mn_ph2", 4.58}};

TEST(MagneticProgram, MnOExampleReturnsToTheMomentInEveryDescription) {
  const fs::path dir = scratch("mno_magnetic");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic";
  for (const char* f : {"mnosim.pcr", "mnofit.pcr", "mnofit_basis.pcr", "mnofit_complex.pcr", "mnofit_spherical.pcr"})
    fs::copy_file(example / f, dir / f);
  const Run_Result sim = run_program(dir, {"mnosim"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  use_kept_draw(dir, "mnosim");
  // The strongest magnetic reflection, (1/2 1/2 1/2), is in the simulated listing.
  EXPECT_NE(read_file(dir / "mnosim.out").find("MnO magnetic"), std::string::npos);

  const std::map<std::string, double> truth = {
      {"Scale_ph1_pat1", 2.5}, {"Cell_A_ph1_pat1", 4.4457}, {"Biso_Mn_ph1", 0.40},
      {"Biso_O_ph1", 0.60},    {"U-Cagl_ph1_pat1", 0.06},   {"V-Cagl_ph1_pat1", -0.12},
      {"W-Cagl_ph1_pat1", 0.10}, {"Y-cos_ph1_pat1", 0.05},  {"Zero_pat1", 0.0}};
  for (const Mno_Job& job : Jobs) {
    SCOPED_TRACE(job.code);
    const Run_Result fit = run_program(dir, {job.code, "mnosim.sim"});
    ASSERT_EQ(fit.status, 0) << fit.output;
    EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos);
    const std::vector<double> chi2 = cycle_chi2(fit.output);
    ASSERT_FALSE(chi2.empty());
    EXPECT_GT(chi2.back(), 0.8);
    EXPECT_LT(chi2.back(), 1.2);
    const auto values = final_values(read_file(dir / (std::string(job.code) + ".out")));
    std::map<std::string, double> expected = truth;
    expected[job.moment_name] = job.moment;
    for (const auto& [name, t] : expected) {
      const auto it = values.find(name);
      ASSERT_NE(it, values.end()) << name;
      EXPECT_GT(it->second.sigma, 0.0) << name;
      EXPECT_LE(std::abs(it->second.value - t), 3.0 * it->second.sigma)
          << name << " " << it->second.value << " (" << it->second.sigma << ") against " << t;
    }
    // The written control file continues the refinement: its first cycle has the last chi2.
    const Run_Result again = run_program(dir, {job.code, "mnosim.sim"});
    ASSERT_EQ(again.status, 0) << again.output;
    const std::vector<double> next = cycle_chi2(again.output);
    ASSERT_FALSE(next.empty());
    EXPECT_NEAR(next.front(), chi2.back(), 0.01 * chi2.back());
    const auto values_again = final_values(read_file(dir / (std::string(job.code) + ".out")));
    // and stays at the solution (the first run stopped on shifts below 0.05 sigma).
    EXPECT_NEAR(values_again.at(job.moment_name).value, values.at(job.moment_name).value,
                0.5 * values.at(job.moment_name).sigma);
  }
  fs::remove_all(dir);
}

// With SAVE_MAG_STRF the magnetic phase's structure-factor vectors and interaction vectors go to
// <code>_ph2.mstf: the interaction vector is perpendicular to the scattering vector and its
// squared length, times the centring count squared, is the calculated F2 of the reflection
// list. The merged reflection list with its RF2 goes to <code>2.hkl.
TEST(MagneticProgram, StructureFactorFileAndReflectionList) {
  const fs::path dir = scratch("mno_mstf");
  ASSERT_TRUE(write_mno_simulation_saving_structure_factors(dir));
  const Run_Result sim = run_program(dir, {"mnosim"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  ASSERT_TRUE(fs::exists(dir / "mnosim_ph2.mstf"));
  EXPECT_FALSE(fs::exists(dir / "mnosim_ph1.mstf"));
  const std::vector<std::string> lines = lines_of(read_file(dir / "mnosim_ph2.mstf"));
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "   Magnetic structure factor and Magnetic Interaction vector from Tavrel  ");
  int rows = 0;
  std::vector<double> first;
  for (std::size_t i = 5; i < lines.size(); ++i) {
    const std::vector<double> v = numbers_of(lines[i]);
    ASSERT_EQ(v.size(), 20u) << lines[i];
    if (first.empty()) first = v;
    // Q = H + k (components 4-6), M (7-12), M_perp (13-18): cubic cell, so the components
    // along the axes are Cartesian.
    double dot_re = 0.0, dot_im = 0.0, q2 = 0.0;
    for (int k = 0; k < 3; ++k) {
      dot_re += v[4 + k] * v[13 + k];
      dot_im += v[4 + k] * v[16 + k];
      q2 += v[4 + k] * v[4 + k];
    }
    EXPECT_NEAR(dot_re / std::sqrt(q2), 0.0, 2e-4) << lines[i];
    EXPECT_NEAR(dot_im / std::sqrt(q2), 0.0, 2e-4) << lines[i];
    ++rows;
  }
  EXPECT_GT(rows, 30);
  // The first reflection is (1/2 1/2 1/2): with moments perpendicular to [111] the interaction
  // vector is the whole structure-factor vector, of length 4 x 0.2696 x 4.58 <j0> (4 Mn per cell).
  ASSERT_EQ(first.size(), 20u);
  EXPECT_NEAR(first[4], 0.5, 1e-4);
  double m2 = 0.0, p2 = 0.0;
  for (int k = 0; k < 6; ++k) m2 += first[7 + k] * first[7 + k], p2 += first[13 + k] * first[13 + k];
  EXPECT_NEAR(p2, m2, 1e-3 * m2);
  const double s2 = 0.25 / (first[19] * first[19]);
  const double j0 = 0.4220 * std::exp(-17.684 * s2) + 0.5948 * std::exp(-6.005 * s2) +
                    0.0043 * std::exp(0.609 * s2) - 0.0219;
  const double expected = 4.0 * 0.2696 * 4.58 * j0 * std::exp(-0.4 * s2);
  EXPECT_NEAR(std::sqrt(p2), expected, 2e-3 * expected);

  const std::vector<std::string> list = lines_of(read_file(dir / "mnosim2.hkl"));
  ASSERT_GT(list.size(), 6u);
  EXPECT_EQ(list[0].rfind("! Phase No:   2 MnO magnetic", 0), 0u) << list[0];
  EXPECT_NE(list[1].find(" RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = "), std::string::npos) << list[1];
  // The (1/2 1/2 1/2) entry: F2(calc) equals |M_perp|^2 of the structure-factor file.
  const std::vector<double> e = numbers_of(list[6]);
  ASSERT_GE(e.size(), 11u) << list[6];
  EXPECT_NEAR(e[6], p2, 2e-3 * p2) << list[6];
  fs::remove_all(dir);
}

// The same structure as one nuclear and magnetic phase (Jbt 10, F -1 with the vector k): the
// nuclear part at the nuclear positions, the magnetic part at the satellites only. The
// simulated counts are those of the two-phase job within their counting noise.
TEST(MagneticProgram, NuclearAndMagneticPhaseAsTheTwoPhases) {
  const fs::path dir = scratch("mno_combined");
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic" / "mnosim.pcr", dir / "mnosim.pcr");
  fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / "mno_combined.pcr", dir / "mnocomb.pcr");
  ASSERT_EQ(run_program(dir, {"mnosim"}).status, 0);
  const Run_Result one = run_program(dir, {"mnocomb"});
  ASSERT_EQ(one.status, 0) << one.output;
  // Each run draws its own counting noise: the counts agree within it.
  const std::vector<double> two = sim_counts(read_file(dir / "mnosim.sim"));
  const std::vector<double> single = sim_counts(read_file(dir / "mnocomb.sim"));
  ASSERT_EQ(two.size(), 2801u);
  EXPECT_TRUE(counts_agree_within_noise(two, single));
  fs::remove_all(dir);
}

}  // namespace
