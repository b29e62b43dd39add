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
  void TearDown() override { Run_Dimensions = Run_Dimensions_Type{}; }

  static void reset(int max_param) {
    Init_Run_Globals();
    Run_Dimensions.MaxPARAM = max_param;
    VALX = ksx::Array<double, 1>(ksx::Bounds{0, max_param});
    NAMPAR = ksx::Array<std::string, 1>(max_param);
    Num_Patterns = 1;
    Pattern_Flag.fill(1);
    Contributes.fill(0);
    Contributes(1, 1) = 1;
    Aut = false;
    Codes_Decoded = false;
    Highest_Code_Number = 0;
    Phase_Inactive.fill(0);
    Atom_Detail_Level.fill(0);
    Pcr_Error = 0;
    Pcr_Messages.clear();
    // No default profile values: every value a test does not set is 0.
    Phase_Pattern_Params.Value.fill(0.0);
  }
};

}  // namespace tavrel::testing
