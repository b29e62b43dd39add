// Whole-program test of integrated intensities of a magnetic phase: the MnO single-crystal
// example simulated and checked against the intensities worked by hand, refined back from a
// perturbed start, and its written control file running again.
#include <unistd.h>

#include <cmath>
#include <sstream>

#include "program_test_support.h"

namespace {

using namespace program_tests;

fs::path scratch_mno(const std::string& name) { return scratch("mno_sx_" + name); }

double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1.0;
  return std::stod(text.substr(at + label.size(), 24));
}

// Intensity of a satellite h of MnO worked by hand: the four Mn of the face-centred cell add up
// coherently, F^2 = scale (4 x 0.2696 mu f(s))^2 sin^2(alpha) exp(-2 B s^2), alpha the angle
// between h and the moment (along [1 -1 0], 3.2385 sqrt 2 muB), f the Mn2+ <j0> of the tables.
double hand_intensity(const std::array<double, 3>& h) {
  const double a = 4.4457, s2 = (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / (4.0 * a * a);
  const double f = 0.4220 * std::exp(-17.684 * s2) + 0.5948 * std::exp(-6.005 * s2) + 0.0043 * std::exp(0.609 * s2) - 0.0219;
  const double c = (h[0] - h[1]) / std::sqrt(2.0 * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]));
  const double mu = 3.2385 * std::sqrt(2.0);
  return 2.0 * std::pow(4.0 * 0.2696 * mu * f, 2) * (1.0 - c * c) * std::exp(-2.0 * 0.4 * s2);
}

TEST(MagneticSingleCrystalProgram, MnoIsSimulatedAsWorkedByHandAndRefinesBack) {
  const fs::path dir = scratch_mno("example");
  for (const char* f : {"mnosx.pcr", "mnosxfit.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mno_single_crystal" / f, dir / f);
  const Run_Result sim = run_program(dir, {"mnosx"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  EXPECT_NE(sim.output.find("Simulation of single crystal intensities"), std::string::npos);
  const auto lines = lines_of(read_file(dir / "mnosx.int"));
  int satellites = 0;
  for (std::size_t i = 7; i < lines.size(); ++i) {
    const std::vector<double> v = numbers_of(lines[i]);
    // h k l ivk, Gcalc and 0.1, the code, y and q, then the satellite's position after the two
    // fields of the file's own format (4i4,2f13.4,i3,4f8.4) that stay blank.
    ASSERT_EQ(v.size(), 12u) << lines[i];
    ASSERT_GE(lines[i].size(), 77u);
    EXPECT_EQ(lines[i].substr(61, 16), std::string(16, ' ')) << lines[i];
    if (v[3] == 0) {
      EXPECT_EQ(v[4], 0.0) << lines[i];  // nuclear-lattice reflections have no magnetic part
      continue;
    }
    const double I = hand_intensity({v[9], v[10], v[11]});
    EXPECT_NEAR(v[4], I, 1e-4 + 1e-4 * I) << lines[i];
    ++satellites;
  }
  EXPECT_EQ(satellites, 35);

  const Run_Result fit = run_program(dir, {"mnosxfit", "mnosx"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  EXPECT_GT(value_after(fit.output, "Chi2(Intens):"), 100.0);  // the start is off
  const std::string pcr = read_file(dir / "mnosxfit.pcr");
  const std::vector<double> mn = numbers_of(line_after(lines_of(pcr), "Mn     MMN2", 0));
  ASSERT_GE(mn.size(), 10u);
  EXPECT_NEAR(mn[5], 0.40, 2e-3);     // Biso
  EXPECT_NEAR(mn[7], 3.2385, 1e-3);   // Rx
  EXPECT_NEAR(mn[8], -3.2385, 1e-3);  // Ry
  EXPECT_LT(value_after(read_file(dir / "mnosxfit.sum"), " =>    RF2 -factor :"), 0.1);

  // The written control file runs again and continues where the run stopped (to the rounding
  // of the written moment).
  const double chi2_written = value_after(pcr, "Current global Chi2 (Bragg contrib.) =");
  ASSERT_GE(chi2_written, 0.0);
  const Run_Result again = run_program(dir, {"mnosxfit", "mnosx"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NEAR(value_after(again.output, "Chi2(Intens):"), chi2_written, 1e-3);
  EXPECT_NE(again.output.find("Convergence reached at this CYCLE"), std::string::npos) << again.output;
}

}  // namespace
