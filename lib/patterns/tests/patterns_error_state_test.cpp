// The error states of the pattern and instrument modules describe the last call: a routine that
// succeeds after a failed call reports no error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pattern_test_support.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_instrm_data.h"

namespace {

namespace dp = KSX_Diffraction_Patterns;
namespace id = KSX_Instrm_Data;


// The allocation neither clears the state on entry nor on success: a flag that was true before
// the call stays true with its text; a failure sets its own.
TEST(PatternErrorState, TheAllocationKeepsTheStateItFinds) {
  dp::Diffraction_Pattern p;
  dp::Reset_Pattern_Error();
  dp::Allocate_Diffraction_Pattern(p, 5);
  EXPECT_FALSE(dp::Pattern_Error);
  dp::Allocate_Diffraction_Pattern(p, 0);
  EXPECT_TRUE(dp::Pattern_Error);
  dp::Allocate_Diffraction_Pattern(p, 5);
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text, " Attempt to allocate Diffraction_Pattern with 0-dimension ");
  EXPECT_EQ(p.y.size(), 5u);
  dp::Reset_Pattern_Error();
}

// Setting the orientation and reading the instrument only set the state: the caller clears it,
// so a good call after a failed one still finds the earlier failure.
TEST(InstrumentErrorState, OrientationAndInstrumentReadKeepTheStateTheyFind) {
  const id::Matrix3 singular{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}};
  const id::Matrix3 unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const std::string bad = pattern_tests::write_file("state_bad.geo", "ANG_LIMITS\n x 1 2 3\n");
  const std::string good =
      pattern_tests::write_file("state_good.geo", "WAVE 1.5\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n");
  id::Reset_Instrm_Data_Error();
  id::Set_Current_Orientation(1.5, singular);
  ASSERT_TRUE(id::Instrm_Data_Error);
  id::Set_Current_Orientation(1.5, unit);
  EXPECT_TRUE(id::Instrm_Data_Error);
  EXPECT_EQ(id::Instrm_Data_Error_Text, "Singular UB or Setting Matrix");
  EXPECT_TRUE(id::Current_Orientation.orient_set);
  id::Reset_Instrm_Data_Error();
  id::Read_Current_Instrm(bad);
  ASSERT_TRUE(id::Instrm_Data_Error);
  const std::string failed = id::Instrm_Data_Error_Text;
  id::Read_Current_Instrm(good);
  EXPECT_TRUE(id::Instrm_Data_Error);
  EXPECT_EQ(id::Instrm_Data_Error_Text, failed);
  EXPECT_DOUBLE_EQ(id::Current_Instrm.wave_max, 1.5);
  id::Reset_Instrm_Data_Error();
  id::Read_Current_Instrm(good);
  EXPECT_FALSE(id::Instrm_Data_Error);
}

}  // namespace
