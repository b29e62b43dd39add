// A freshly reset control data model for the code-word tests: one phase, one pattern in use,
// MaxPARAM 500 and the parameter arrays allocated.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"

namespace tavrel::testing {

class Code_Model : public ::testing::Test {
 protected:
  void SetUp() override { reset(500); }
  void TearDown() override { job::Current().Run_Dimensions = Run_Dimensions_Type{}; }

  static void reset(int max_param) {
    auto& J = job::Current();
    Init_Run_Globals(J);
    J.Run_Dimensions.MaxPARAM = max_param;
    J.Arrays.VALX = ksx::Array<double, 1>(ksx::Bounds{0, max_param});
    J.Arrays.NAMPAR = ksx::Array<std::string, 1>(max_param);
    J.Control.Pattern_Count = 1;
    J.Control.Pattern_Flag.fill(1);
    J.Control.Contrib.fill(0);
    J.Control.Contrib(1, 1) = 1;
    J.Control.Aut = false;
    J.Codes.Codes_Decoded = false;
    J.Codes.Highest_Code_Number = 0;
    J.Codes.Phase_Inactive.fill(0);
    J.Codes.Atom_Detail_Level.fill(0);
    J.Reader.Pcr_Error = 0;
    J.Reader.Pcr_Messages.clear();
    // No default profile values: every value a test does not set is 0.
    J.Control.Phase_Pattern_Params.Value.fill(0.0);
  }
};

}  // namespace tavrel::testing
