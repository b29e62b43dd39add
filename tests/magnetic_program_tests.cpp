// Whole-program tests of magnetic phases: the MnO example. The program simulates the neutron
// pattern of the nuclear and the antiferromagnetic phase (k = 1/2 1/2 1/2) with counting noise;
// three jobs refine it from a perturbed start, the moment given by its components, by the
// coefficient of a basis function and by a complex Fourier component. Every refined value comes
// back within three standard deviations of the one that made the pattern, and the control file
// each job writes runs again and continues where it stopped.
#include <unistd.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;

struct Final_Value {
  double value = 0.0, sigma = 0.0;
};

// The final list of the refined parameters of a listing, by name.
std::map<std::string, Final_Value> final_values(const std::string& listing) {
  std::map<std::string, Final_Value> v;
  const std::regex final_line(R"(->  Parameter number\s+(\d+) : (\S+)\s+(\S+)\s*\( \+/-\s+(\S+)\s*\))");
  for (const std::string& l : lines_of(listing)) {
    std::smatch m;
    if (std::regex_search(l, m, final_line)) v[m[2]] = {std::stod(m[3]), std::stod(m[4])};
  }
  return v;
}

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
                        {"mnofit_complex", "Mr_Mn_ph2", 2.0 * 4.58}};

TEST(MagneticProgram, MnOExampleReturnsToTheMomentInEveryDescription) {
  const fs::path dir = scratch("mno_magnetic_" + std::to_string(getpid()));
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic";
  for (const char* f : {"mnosim.pcr", "mnofit.pcr", "mnofit_basis.pcr", "mnofit_complex.pcr"})
    fs::copy_file(example / f, dir / f);
  const Run_Result sim = run_program(dir, {"mnosim"});
  ASSERT_EQ(sim.status, 0) << sim.output;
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

}  // namespace
