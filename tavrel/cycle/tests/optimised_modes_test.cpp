// The optimised calculation modes on the PbSO4 examples: each job refined in the optimised
// mode its phases allow gives the calculated pattern, the refined values and chi2 of the full
// mode.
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
  std::vector<double> yc, values;
  double chi2 = 0.0;
};

// Three cycles of the example's job from its own start in calculation mode `mode`.
Job_Result refine_example(const std::string& example, const std::string& code,
                          const std::string& name, const std::string& ext, int mode) {
  auto& J = job::Job();
  testing::Scratch_Folder dir("opt_modes_" + code + "_" + std::to_string(mode));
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
  Set_Run_Conditions(J);
  J.Control.Calc_Mode(1) = mode;
  J.Control.Nref_Par = J.Control.Refined_Count;
  J.Control.NCY = 3;
  int abnormal = 0;
  Refine_LSQ(J, abnormal);
  EXPECT_EQ(abnormal, 0);
  Job_Result r;
  for (int i = 1; i <= J.Control.NPTS(1); ++i) r.yc.push_back(J.Arrays.YC(i, 1));
  for (int j = 1; j <= J.Control.Nref_Par; ++j) r.values.push_back(J.Arrays.VALX(j));
  r.chi2 = J.Control.Global_Chi2;
  Close_Run_Files(J);
  return r;
}

TEST(OptimisedModes, PbSO4ExamplesGiveTheFullModesPattern) {
  struct Case {
    const char *example, *code, *name, *ext;
    int mode;
  };
  // X-rays, pseudo-Voigt with low-angle asymmetry: the fast mode; neutrons, TCH pseudo-Voigt
  // with axial divergence: the fast neutron mode and the pseudo-Voigt mode.
  const Case cases[] = {{"pbso4_xray", "pbso4", "PBSO4", ".XRA", 5},
                        {"pbso4_neutron", "pbso4n", "PBSO4", ".CWN", 1},
                        {"pbso4_neutron", "pbso4n", "PBSO4", ".CWN", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.example) + " mode " + std::to_string(c.mode));
    const Job_Result full = refine_example(c.example, c.code, c.name, c.ext, 0);
    const Job_Result opt = refine_example(c.example, c.code, c.name, c.ext, c.mode);
    ASSERT_EQ(full.yc.size(), opt.yc.size());
    ASSERT_GT(full.yc.size(), 1000u);
    double ymax = 0.0;
    for (double y : full.yc) ymax = std::max(ymax, std::abs(y));
    ASSERT_GT(ymax, 0.0);
    for (std::size_t i = 0; i < full.yc.size(); ++i)
      ASSERT_NEAR(opt.yc[i], full.yc[i], 1e-6 * ymax) << "point " << i + 1;
    ASSERT_EQ(full.values.size(), opt.values.size());
    for (std::size_t j = 0; j < full.values.size(); ++j)
      EXPECT_NEAR(opt.values[j], full.values[j], 1e-9 * std::max(1.0, std::abs(full.values[j])))
          << "parameter " << j + 1;
    EXPECT_NEAR(opt.chi2, full.chi2, 1e-9 * full.chi2);
  }
}

}  // namespace
}  // namespace tavrel
