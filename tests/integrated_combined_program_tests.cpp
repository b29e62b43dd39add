// Whole-program tests of integrated single-crystal data of phases that carry nuclear and
// magnetic scattering in one atom list (structure types 10 and 15): the simulated intensities of
// type 10, refined at the values that made them, agree to chi2 0, so that the simulation and the
// refinement compute the same intensities; the nuclear part of both against a direct sum. The
// simulation computes no intensities for type 15.

#include <cmath>

#include "program_test_support.h"

namespace {

using namespace program_tests;

double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1.0;
  return std::stod(text.substr(at + label.size(), 24));
}

// The MnO example with its atom as a combined atom: type 10 with the moment line, type 15 with
// one component line on the propagation vector (nuclear part on the nuclear lattice).
std::string combined_job(int jbt) {
  const std::string src = read_file(fs::path(KSX_EXAMPLES_DIR) / "mno_single_crystal" / "mnosx.pcr");
  const std::string atoms =
      jbt == 10 ? "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ  N_t Spc\n"
                  "Mn     MMN2  1  0  0.00000  0.00000  0.00000  0.40000  1.00000  1  0\n"
                  "                 0.00     0.00     0.00     0.00     0.00\n"
                  "   3.2385  -3.2385   0.0000   0.0000   0.0000   0.0000   0.0000\n"
                  "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                : "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ  N_t Nki\n"
                  "Mn     MN    1  1  0.00000  0.00000  0.00000  0.40000  1.00000  0  1\n"
                  "                 0.00     0.00     0.00     0.00     0.00\n"
                  "   3.2385  -3.2385   0.0000   0.0000   0.0000   0.0000   0.0000  1  1\n"
                  "     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
  const std::size_t a = src.find("!Atom Typ"), b = src.find("!-------> Scale");
  std::string job = src.substr(0, a) + atoms + src.substr(b);
  const std::string flags = "0.0 0.0 1.0   1   4  -1";
  job.replace(job.find(flags), flags.size(), "0.0 0.0 1.0  " + std::to_string(jbt) + "   4  -1");
  return job;
}

TEST(IntegratedCombinedProgram, SimulatedIntensitiesRefineAtTheirOwnValuesToChi2Zero) {
  for (int jbt : {10, 15}) {
    SCOPED_TRACE(jbt);
    const fs::path dir = scratch("integrated_combined_" + std::to_string(jbt));
    const std::string sim = combined_job(jbt);
    write_text(dir / "sim.pcr", sim);
    const Run_Result s = run_program(dir, {"sim"});
    ASSERT_EQ(s.status, 0) << s.output;
    if (jbt == 15) {
      int lines = 0;
      for (const std::string& l : lines_of(read_file(dir / "sim.int"))) {
        const std::vector<double> v = numbers_of(l);
        if (l.empty() || l[0] == '!' || v.size() < 12) continue;
        EXPECT_EQ(v[4], 0.0) << l;
        ++lines;
      }
      EXPECT_GT(lines, 20);
      continue;
    }
    // Both the satellites and the nuclear-lattice reflections carry intensity.
    int satellites = 0, nuclear = 0;
    for (const std::string& l : lines_of(read_file(dir / "sim.int"))) {
      const std::vector<double> v = numbers_of(l);
      if (l.empty() || l[0] == '!' || v.size() < 12) continue;
      EXPECT_GT(v[4], 0.1) << l;
      ++(v[3] == 0 ? nuclear : satellites);
      if (v[3] == 0) {
        // Direct sum over the four F-centring positions of Mn at the origin: F = 4 b exp(-B s^2),
        // b = -0.373 (10^-12 cm), B 0.4, times the scale 2.0.
        const double s2 = (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / (4.0 * 4.4457 * 4.4457);
        const double F = 4.0 * -0.373 * std::exp(-0.4 * s2);
        EXPECT_NEAR(v[4], 2.0 * F * F, 2e-4) << l;
      }
    }
    EXPECT_GT(satellites, 20);
    EXPECT_GT(nuclear, 5);
    // The same job as a refinement with no free parameter reads the simulated file.
    const std::string cry4 = "   0   4   0   0   0   0\n";
    std::string fit = sim;
    fit.replace(fit.find(cry4), cry4.size(), "   0   1   0   0   0   0\n");
    write_text(dir / "fit.pcr", fit);
    const Run_Result f = run_program(dir, {"fit", "sim"});
    ASSERT_EQ(f.status, 0) << f.output;
    const double chi2 = value_after(f.output, "Global user-weigthed Chi2 (Bragg contrib.):");
    ASSERT_GE(chi2, 0.0) << f.output;
    EXPECT_LT(chi2, 1e-4);
  }
}

}  // namespace
