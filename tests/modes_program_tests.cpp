// Whole-program tests of symmetry-mode phases: the BaTiO3 example (a polar distortion of the
// cubic perovskite described by three mode amplitudes over the parent positions).
#include <unistd.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace program_tests {
namespace {

struct Amplitude {
  double value = 0.0, sigma = 0.0;
};

// The amplitudes and their deviations from the summary's block of symmetry modes.
std::map<std::string, Amplitude> read_amplitudes(const fs::path& sum) {
  std::map<std::string, Amplitude> a;
  std::istringstream in(read_file(sum));
  const std::regex row(R"(^\s+(A\d_\S+)\s+(-?\d+\.\d+)\s+(\d+\.\d+))");
  bool in_block = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("=> Amplitudes of symmetry modes") != std::string::npos) in_block = true;
    std::smatch m;
    if (in_block && std::regex_search(line, m, row)) a[m[1]] = {std::stod(m[2]), std::stod(m[3])};
  }
  return a;
}

// The program calculates the pattern of the distorted structure with counting noise, then
// refines it from a perturbed start: the three amplitudes, and the Biso of every atom, come
// back to the values that made the pattern within three standard deviations. The control file
// that the refinement writes runs again and starts where the refinement ended.
TEST(ModesProgram, BaTiO3ExampleReturnsToTheModeAmplitudesAndItsWrittenControlFileContinues) {
  const fs::path dir = scratch("modes_batio3");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "symmetry_modes";
  for (const char* f : {"batio3sim.pcr", "batio3fit.pcr"}) fs::copy_file(example / f, dir / f);

  const Run_Result fit = simulate_and_refine(dir, "batio3sim", "batio3fit");
  ASSERT_EQ(fit.status, 0);
  const Summary s = read_summary(dir / "batio3fit.sum");

  const std::map<std::string, Amplitude> a = read_amplitudes(dir / "batio3fit.sum");
  const std::map<std::string, double> truth = {{"A1_GM4-", 0.060}, {"A2_GM4-", 0.110}, {"A3_GM4-", -0.030}};
  const std::map<std::string, double> start = {{"A1_GM4-", 0.025}, {"A2_GM4-", 0.065}, {"A3_GM4-", 0.0}};
  ASSERT_EQ(a.size(), truth.size());
  for (const auto& [name, value] : truth) {
    const auto it = a.find(name);
    ASSERT_NE(it, a.end()) << name;
    EXPECT_GT(it->second.sigma, 0.0) << name;
    // The start lies four deviations away and more (the deviations vary with the run's counting
    // noise): the data, not the start, set the result.
    EXPECT_GT(std::abs(start.at(name) - value), 4.0 * it->second.sigma) << name;
    EXPECT_LE(std::abs(it->second.value - value), 3.0 * it->second.sigma) << name << " " << it->second.value;
  }
  const std::map<std::string, double> biso = {{"Ba", 0.40}, {"Ti", 0.45}, {"O1", 0.60}, {"O2", 0.60}};
  for (const auto& [name, b] : biso) {
    const auto it = s.atoms.find(name);
    ASSERT_NE(it, s.atoms.end()) << name;
    EXPECT_LE(std::abs(it->second.b - b), 3.0 * it->second.sb) << name << " Biso " << it->second.b;
    // The reference positions stay as given: the distortion lives in the amplitudes.
    EXPECT_EQ(it->second.z, name == "Ti" || name == "O2" ? 0.5 : 0.0) << name;
  }

  // The written control file holds the refined amplitudes and continues the refinement.
  const std::vector<std::string> pcr = lines_of(read_file(dir / "batio3fit.pcr"));
  const std::vector<double> first_amplitude = numbers_of(line_after(pcr, "A_MODES"));
  ASSERT_GE(first_amplitude.size(), 2u);
  EXPECT_NEAR(first_amplitude.back(), 191.0, 1e-9);
  EXPECT_NEAR(first_amplitude.end()[-2], a.at("A1_GM4-").value, 1e-6);
  expect_refinement_continues(dir, {"batio3fit", "batio3sim.sim"}, fit.output);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace program_tests
