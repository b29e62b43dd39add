// Whole-program tests of integrated single-crystal data of a rigid-body phase and of a phase
// given by symmetry modes: the simulated intensities refined back from a perturbed start, and
// the written control file running again.
#include <unistd.h>

#include "program_test_support.h"

namespace {

using namespace program_tests;

// Reads the number that follows the first occurrence of the label, so a quantity printed once per
// cycle yields its earliest value. At most 24 characters are parsed; stod skips leading blanks and
// stops at the first character that cannot continue the number. An absent label gives -1.0, which
// a lower-bound check on a chi2 rejects.
double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1.0;
  return std::stod(text.substr(at + label.size(), 24));
}

TEST(IntegratedKindsProgram, RigidBodyPhaseRefinesBackFromAMovedGroup) {
  const fs::path dir = scratch("integrated_rigid");
  for (const char* f : {"pbso4rsx.pcr", "pbso4rsxfit.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_rigid_single_crystal" / f, dir / f);
  // The simulation has to run first: the refinement below names its output, pbso4rsx, as the data
  // to fit.
  const Run_Result sim = run_program(dir, {"pbso4rsx"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  ASSERT_TRUE(fs::exists(dir / "pbso4rsx.int"));
  const Run_Result fit = run_program(dir, {"pbso4rsxfit", "pbso4rsx"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_GT(value_after(fit.output, "Global user-weigthed Chi2 (Bragg contrib.):"), 100.0);  // the start is off
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  const std::string pcr = read_file(dir / "pbso4rsxfit.pcr");
  const std::vector<double> centre = numbers_of(line_after(lines_of(pcr), "S1     S", 2));
  // Index 5 is read below, so at least six numbers are needed.
  ASSERT_GE(centre.size(), 6u);
  EXPECT_NEAR(centre[3], 0.0633, 2e-5);
  EXPECT_NEAR(centre[5], 0.6842, 2e-5);
  const double chi2_written = value_after(pcr, "Current global Chi2 (Bragg contrib.) =");
  // Rules out the -1.0 of a missing label, which would otherwise pass the upper bound that
  // follows.
  ASSERT_GE(chi2_written, 0.0);
  EXPECT_LT(chi2_written, 1e-3);
  // The refinement starts from the control file written by the previous run, so its first printed
  // chi2 must match the one stored there.
  const Run_Result again = run_program(dir, {"pbso4rsxfit", "pbso4rsx"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NEAR(value_after(again.output, "Global user-weigthed Chi2 (Bragg contrib.):"), chi2_written, 1e-3);
}

TEST(IntegratedKindsProgram, SymmetryModePhaseRefinesBackItsAmplitudes) {
  const fs::path dir = scratch("integrated_modes");
  for (const char* f : {"batio3sx.pcr", "batio3sxfit.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "batio3_modes_single_crystal" / f, dir / f);
  const Run_Result sim = run_program(dir, {"batio3sx"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  const Run_Result fit = run_program(dir, {"batio3sxfit", "batio3sx"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  const auto lines = lines_of(read_file(dir / "batio3sxfit.pcr"));
  const double want[3] = {0.06, 0.11, -0.03};
  // Amplitude m + 1 is looked up m + 1 lines past the A_MODES line, with its value first: m = 2
  // takes the third line and accepts -0.0305 to -0.0295.
  for (int m = 0; m < 3; ++m) {
    const std::vector<double> v = numbers_of(line_after(lines, "A_MODES", m + 1));
    ASSERT_GE(v.size(), 2u) << m;
    EXPECT_NEAR(v[0], want[m], 5e-4) << "A" << m + 1;
  }
  // Taken before the second run, which works on the same control file.
  const double chi2_written = value_after(read_file(dir / "batio3sxfit.pcr"), "Current global Chi2 (Bragg contrib.) =");
  const Run_Result again = run_program(dir, {"batio3sxfit", "batio3sx"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NEAR(value_after(again.output, "Global user-weigthed Chi2 (Bragg contrib.):"), chi2_written, 1e-3);
}

}  // namespace
