// Whole-program tests of commensurately modulated phases: the chain example (an O wave of
// k = (1/3 0 0) displacing the atoms along c over a threefold supercell).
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

struct Wave_Values {
  std::vector<double> real, real_sigma, imag, imag_sigma;  // x, y, z components
};

// The first wave of an atom from the summary's block of displacement parameters: its real line
// and the imaginary line after it.
Wave_Values read_wave(const fs::path& sum, const std::string& atom) {
  Wave_Values w;
  std::istringstream in(read_file(sum));
  const std::regex pair(R"((-?\d+\.\d+)\(\s*(\d+)\))");
  bool in_block = false;
  auto values = [&](const std::string& line, std::vector<double>& v, std::vector<double>& s) {
    for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it) {
      double x = 0.0, sx = 0.0;
      value_and_sigma((*it)[1], (*it)[2], x, sx);
      v.push_back(x), s.push_back(sx);
    }
  };
  for (std::string line; std::getline(in, line);) {
    if (line.find("==> Atomic Displacement parameters:") != std::string::npos) in_block = true;
    if (line.find("==> PROFILE PARAMETERS") != std::string::npos) in_block = false;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (in_block && first == atom) {
      values(line, w.real, w.real_sigma);
      std::getline(in, line);
      values(line, w.imag, w.imag_sigma);
      break;
    }
  }
  return w;
}

// The program calculates the pattern of the modulated structure with counting noise (main
// reflections and the satellites of +-k), and a pattern so drawn is refined from a perturbed start: the real and
// imaginary amplitudes of the wave, the Biso of both atoms and the scale come back to the
// values that made the pattern within three standard deviations. The control file that the
// refinement writes holds the refined wave, runs again and starts where the refinement ended.
TEST(ModulatedProgram, ChainExampleReturnsToTheWaveAmplitudesAndItsWrittenControlFileContinues) {
  const fs::path dir = scratch("modulated_chain");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "modulated_chain";
  for (const char* f : {"chainsim.pcr", "chainfit.pcr"}) fs::copy_file(example / f, dir / f);

  // The simulation runs; the refinement takes one drawn pattern kept with the tests, as each
  // run draws its own counting noise and from this start the cycles settle within their limit
  // only for some draws.
  const Run_Result simulated = run_program(dir, {"chainsim"});
  ASSERT_EQ(simulated.status, 0) << simulated.output;
  use_kept_draw(dir, "chainsim");
  const Run_Result fit = run_program(dir, {"chainfit", "chainsim.sim"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  const Summary s = read_summary(dir / "chainfit.sum");
  EXPECT_GT(s.chi2, 0.8);
  EXPECT_LT(s.chi2, 1.2);
  EXPECT_LE(std::abs(s.scale - 200.0), 3.0 * s.scale_sigma) << s.scale;

  const Wave_Values w = read_wave(dir / "chainfit.sum", "O");
  ASSERT_EQ(w.real.size(), 3u);
  ASSERT_GE(w.imag.size(), 3u);
  const double truth[2] = {0.35, 0.20}, start[2] = {0.30, 0.24};
  const double got[2] = {w.real[2], w.imag[2]}, sigma[2] = {w.real_sigma[2], w.imag_sigma[2]};
  for (int c = 0; c < 2; ++c) {
    EXPECT_GT(sigma[c], 0.0) << c;
    EXPECT_GT(std::abs(start[c] - truth[c]), 3.0 * sigma[c]) << c;  // the data decide, not the start
    EXPECT_LE(std::abs(got[c] - truth[c]), 3.0 * sigma[c]) << c << " " << got[c];
  }
  // The unrefined components stay as given.
  EXPECT_EQ(w.real[0], 0.0);
  EXPECT_EQ(w.imag[1], 0.0);
  const std::pair<const char*, double> biso[] = {{"Sr", 0.50}, {"O", 0.70}};
  for (const auto& [name, b] : biso) {
    const auto it = s.atoms.find(name);
    ASSERT_NE(it, s.atoms.end()) << name;
    EXPECT_LE(std::abs(it->second.b - b), 3.0 * it->second.sb) << name << " Biso " << it->second.b;
  }

  // The written control file holds the refined wave and continues the refinement.
  const std::vector<std::string> pcr = lines_of(read_file(dir / "chainfit.pcr"));
  std::vector<double> wave, codes;
  for (std::size_t i = 0; i + 1 < pcr.size(); ++i)
    if (pcr[i].find("<-DepPar") != std::string::npos) wave = numbers_of(pcr[i]), codes = numbers_of(pcr[i + 1]);
  ASSERT_GE(wave.size(), 9u);
  EXPECT_NEAR(wave[2], got[0], 1e-5);
  EXPECT_NEAR(wave[5], got[1], 1e-5);
  ASSERT_EQ(codes.size(), 7u);
  EXPECT_EQ(codes[2], 191.0);
  EXPECT_EQ(codes[5], 201.0);
  expect_refinement_continues(dir, {"chainfit", "chainsim.sim"}, fit.output);
  fs::remove_all(dir);
}

// Calculated intensities of the final reflection tables of a listing, summed over the
// reflections at one 2theta (to 0.01 degree); a phase with propagation vectors has its IVK
// column before Mult.
std::map<long, double> intensities_by_angle(const fs::path& out) {
  std::map<long, double> by_angle;
  std::istringstream in(read_file(out));
  const std::regex row(R"(^\s+\d+\s+\d+\s+-?\d+\s+-?\d+\s+-?\d+(?:\s+\d+)?\s+\d+\s+[0-9.]+\s+([0-9.]+)\s+([0-9.]+)\s)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, row)) by_angle[std::lround(std::stod(m[1]) * 100.0)] += std::stod(m[2]);
  }
  return by_angle;
}

// Nuclear and magnetic atoms in one modulated phase (a Mn moment on the vector (1/2 0 0), no
// displacement wave) scatter as the same atoms given as a nuclear phase beside a magnetic
// phase: main reflections nuclear only, satellites magnetic only (no nuclear scattering of the
// average structure at the non-lattice points of a vector that carries no wave).
TEST(ModulatedProgram, MomentsOfAModulatedPhaseScatterAsTheSameAtomsInANuclearAndAMagneticPhase) {
  const fs::path dir = scratch("modulated_magnetic");
  for (const char* f : {"modmag_one_phase.pcr", "modmag_two_phases.pcr"})
    fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / f, dir / f);
  for (const char* job : {"modmag_one_phase", "modmag_two_phases"}) {
    const Run_Result r = run_program(dir, {job});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  const std::map<long, double> one = intensities_by_angle(dir / "modmag_one_phase.out");
  const std::map<long, double> two = intensities_by_angle(dir / "modmag_two_phases.out");
  ASSERT_GT(one.size(), 20u);
  ASSERT_EQ(one.size(), two.size());
  double magnetic = 0.0;
  for (const auto& [angle, value] : two) {
    const auto it = one.find(angle);
    ASSERT_NE(it, one.end()) << angle / 100.0;
    EXPECT_NEAR(it->second, value, 0.15 + 1e-3 * value) << "2theta " << angle / 100.0;
    if (angle == 1725) magnetic = value;  // (1/2 0 0): the first satellite
  }
  EXPECT_GT(magnetic, 100.0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace program_tests
