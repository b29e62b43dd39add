// The optimised calculation modes on the examples whose phases they serve: each job refined
// with Opt = 1 (in the mode its phases get, or a mode forced) gives the full mode's results to
// single precision: the calculated pattern, refined values within 0.05 sigma, their standard
// deviations, chi2, the R factors, the deviance and the phase's Bragg R and RF factors to their
// printed digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/run_conditions.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

struct Job_Result {
  std::vector<double> yc, values, sigmas;
  double chi2 = 0.0, rp = 0.0, rwp = 0.0, dev = 0.0, rb = 0.0, rf = 0.0;
  int mode = 0;
};

// Three cycles of the example's job from its own start with Opt = opt; mode > 0 forces that
// calculation mode.
Job_Result refine_example(const std::string& example, const std::string& code,
                          const std::string& name, const std::string& ext, int opt, int mode) {
  auto& J = job::Current();
  testing::Scratch_Folder dir("opt_modes_" + code + "_" + std::to_string(opt) + "_" + std::to_string(mode));
  const fs::path from = fs::path(KSX_EXAMPLES_DIR) / example;
  fs::copy_file(from / (code + ".pcr"), code + ".pcr");
  fs::copy_file(from / (name + ext), name + ext);
  testing::Captured_Console console;
  J.Status.File_Names.fill(std::string());
  J.Status.Data_Ext.fill(std::string());
  J.Status.File_Names(0) = code;
  J.Status.File_Names(1) = name;
  J.Status.Data_Ext(1) = ext;
  J.Status.Run_Error = false;
  Open_Run_File(J, 1, 1, 1);
  Open_Run_File(J, 2, 1, 1);
  J.Reader.Pcr_Error = 0;
  Read_Control_File(J);
  EXPECT_EQ(J.Reader.Pcr_Error, 0);
  J.Control.Opt = opt;
  Set_Run_Conditions(J);
  if (mode > 0) J.Control.Calc_Mode(1) = mode;
  J.Control.Nref_Par = J.Control.Refined_Count;
  J.Control.NCY = 3;
  int abnormal = 0;
  Refine_LSQ(J, abnormal);
  EXPECT_EQ(abnormal, 0);
  Job_Result r;
  for (int i = 1; i <= J.Control.NPTS(1); ++i) r.yc.push_back(J.Arrays.YC(i, 1));
  for (int j = 1; j <= J.Control.Nref_Par; ++j) r.values.push_back(J.Arrays.VALX(j));
  for (int j = 1; j <= J.Control.Nref_Par; ++j) r.sigmas.push_back(J.Arrays.SVALX(j));
  r.chi2 = J.Control.Global_Chi2;
  r.rp = J.Reflections.Agreement_Stats(1).All.Rp;
  r.rwp = J.Reflections.Agreement_Stats(1).All.Rwp;
  r.dev = J.Reflections.Agreement_Stats(1).All.Deviance;
  r.rb = J.Cycle.Phase_Bragg_R(1, 1);
  r.rf = J.Cycle.Phase_RF(1, 1);
  r.mode = J.Control.Calc_Mode(1);
  Close_Run_Files(J);
  return r;
}

TEST(OptimisedModes, ExamplesGiveTheFullModesResultsToSinglePrecision) {
  struct Case {
    const char *example, *code, *name, *ext;
    int mode, expected;  // mode forced (0: the one Opt gives), the mode the run takes
  };
  // Opt gives a pattern of fewer than 16 phases mode 10 when all its phases have profile code 7
  // and mode 0 otherwise; the fast modes 1 and 5 are forced. X-rays, pseudo-Voigt with
  // low-angle asymmetry: the fast X-ray mode; neutrons, TCH pseudo-Voigt with axial divergence:
  // the pseudo-Voigt mode and the fast neutron mode; the rigid-body phase of profile code 7:
  // the pseudo-Voigt mode.
  const Case cases[] = {{"pbso4_xray", "pbso4", "PBSO4", ".XRA", 5, 5},
                        {"pbso4_neutron", "pbso4n", "PBSO4", ".CWN", 0, 10},
                        {"pbso4_neutron", "pbso4n", "PBSO4", ".CWN", 1, 1},
                        {"pbso4_rigid", "pbso4r", "PBSO4", ".CWN", 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.example) + " mode " + std::to_string(c.expected));
    const Job_Result full = refine_example(c.example, c.code, c.name, c.ext, 0, 0);
    const Job_Result opt = refine_example(c.example, c.code, c.name, c.ext, 1, c.mode);
    EXPECT_EQ(full.mode, 0);
    EXPECT_EQ(opt.mode, c.expected);
    ASSERT_EQ(full.yc.size(), opt.yc.size());
    ASSERT_GT(full.yc.size(), 1000u);
    double ymax = 0.0;
    for (double y : full.yc) ymax = std::max(ymax, std::abs(y));
    ASSERT_GT(ymax, 0.0);
    for (std::size_t i = 0; i < full.yc.size(); ++i)
      ASSERT_NEAR(opt.yc[i], full.yc[i], 1e-5 * ymax) << "point " << i + 1;
    ASSERT_EQ(full.values.size(), opt.values.size());
    for (std::size_t j = 0; j < full.values.size(); ++j) {
      EXPECT_GT(full.sigmas[j], 0.0) << "parameter " << j + 1;
      EXPECT_NEAR(opt.values[j], full.values[j], 0.05 * full.sigmas[j]) << "parameter " << j + 1;
      EXPECT_NEAR(opt.sigmas[j], full.sigmas[j], 5e-4 * full.sigmas[j]) << "parameter " << j + 1;
    }
    EXPECT_NEAR(opt.chi2, full.chi2, 0.005);
    EXPECT_NEAR(opt.rp, full.rp, 0.005);
    EXPECT_NEAR(opt.rwp, full.rwp, 0.005);
    EXPECT_GT(full.dev, 0.0);
    EXPECT_NEAR(opt.dev, full.dev, 5e-4 * full.dev);  // E10.3
    EXPECT_GT(full.rb, 0.0);
    // Printed F8.3: within one unit of the last digit. The calculated counts' single-precision
    // errors grow in these sums of differences of observed and calculated intensities, and move
    // with the compiler's rounding (3.4e-4 and 5.2e-4 on the X-ray example in the optimised and
    // the debugging build).
    EXPECT_NEAR(opt.rb, full.rb, 0.001);
    EXPECT_NEAR(opt.rf, full.rf, 0.001);
  }
}

}  // namespace
}  // namespace tavrel
