// Reading the electron-diffraction plane file.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <memory>

#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"
#include "zendrel/tests/zendrel_scripted_fixture.h"

namespace {

std::string read_text(zendrel::Zendrel_State& S, const std::string& text) {
  std::istringstream in(text);
  testing::internal::CaptureStdout();
  zendrel::READ_INPUT_ED(S, in);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(PlaneFile, PlaneLinesLettersLabelsAndReferenceAngles) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  read_text(S, 
      "! planes of a test crystal\n"
      "Reciprocal_Bases\n"
      "0.30 0.40 80.0\n"               // three values: P, ref -10 + 10 = 0
      "0.31 0.41 81.0 P\n"             // a letter without ref: taken as three values, ref 10
      "0.10 0.20 0 30.0 C ! centred net\n"  // four values and C: C conversion, comment as label
      "0.32 0.42 82.0 25.0 p\n"        // lower-case p is kept
      "0.33 0.43 83.0 40.0 L\n"
      "0.34 0.44 84.0\n"               // ref carried: 40 + 10
      "\n"                             // blank line ends the block
      "0.50 0.50 90.0\n"               // ignored
      "camera_constant 2.0\n");        // applied to the block read before
  ASSERT_EQ(S.Job.Num_ED_Planes, 6);
  struct Want {
    double u1, u2, angle, ref;
    char letter;
    const char* label;
  };
  // Ordered by u1 modulus (after the camera constant 2).
  const double cu2 = 2 * std::sqrt(0.1 * 0.1 + 0.2 * 0.2), cang = std::atan(2.0) * 180 / M_PI;
  const Want want[] = {
      {0.40, cu2, cang, 30.0, 'P', " centred net"},  // C: 2 len1 = 0.2, times 2
      {0.60, 0.80, 80.0, 0.0, 'P', " Input plane number:   1"},
      {0.62, 0.82, 81.0, 10.0, 'P', " Input plane number:   2"},
      {0.64, 0.84, 82.0, 25.0, 'p', " Input plane number:   4"},
      {0.68, 0.88, 84.0, 50.0, 'P', " Input plane number:   6"},
      {1.32, 0.86, 83.0, 40.0, 'P', " Input plane number:   5"},  // L: 2 len1
  };
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const auto& p = S.Job.ED_Planes[i];
    EXPECT_NEAR(p.u1_modulus, want[i].u1, 1e-9);
    EXPECT_NEAR(p.u2_modulus, want[i].u2, 1e-9);
    EXPECT_NEAR(p.angle, want[i].angle, 1e-9);
    EXPECT_NEAR(p.ref_angle, want[i].ref, 1e-9);
    EXPECT_EQ(p.centring, want[i].letter);
    EXPECT_EQ(S.Job.ED_Plane_Labels[i], want[i].label);
    EXPECT_TRUE(p.use);
  }
  EXPECT_DOUBLE_EQ(S.Job.Camera_Constant, 2.0);
}

TEST(PlaneFile, KeywordValuesAndTheirErrors) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  const std::string out = read_text(S, 
      "MAX_UNINDEXED 3\n"
      "reciprocal_length_tolerance 0.004\n"
      "angular_tolerance abc\n"
      "camera_constant\n"
      "reciprocal_bases\n"
      "0.2 0.3 90\n"
      "end_reciprocal_bases\n"  // inside the block: ends the block only
      "max_unindexed 9\n"
      "end_reciprocal_bases\n"  // as an ordinary line: stops the reading
      "max_unindexed 7\n");
  EXPECT_EQ(S.Job.Max_Unindexed, 9);
  EXPECT_DOUBLE_EQ(S.Job.Recip_Length_Tol, 0.004);
  EXPECT_DOUBLE_EQ(S.Job.Angular_Tol, 3.0);  // an unreadable value gives 3, not the start 0.5
  EXPECT_DOUBLE_EQ(S.Job.Camera_Constant, 1.0);
  EXPECT_NE(out.find(" => Error reading angular_tolerance, line-> angular_tolerance abc\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" => Error reading camera_constant, line-> camera_constant\n"),
            std::string::npos);
  EXPECT_EQ(S.Job.Num_ED_Planes, 1);
}

TEST(PlaneFile, BlocksLimitsAndOrderOfEqualU1) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  // 41 plane lines: the 41st is ignored. A second block replaces the first.
  std::string text = "reciprocal_bases\n0.9 0.9 90\n\nreciprocal_bases\n";
  for (int i = 0; i < 41; ++i) text += std::to_string(0.5 + 0.01 * (40 - i)) + " 0.3 90\n";
  read_text(S, text);
  EXPECT_EQ(S.Job.Num_ED_Planes, 40);
  EXPECT_NEAR(S.Job.ED_Planes[0].u1_modulus, 0.51, 1e-9);  // 0.50 was the 41st line
  EXPECT_NEAR(S.Job.ED_Planes[39].u1_modulus, 0.90, 1e-9);

  // Two planes sharing the smallest u1 modulus come out ordered by u2.
  read_text(S, "reciprocal_bases\n0.2 0.5 90\n0.3 0.1 90\n0.2 0.4 90\n");
  ASSERT_EQ(S.Job.Num_ED_Planes, 3);
  EXPECT_NEAR(S.Job.ED_Planes[0].u2_modulus, 0.4, 1e-9);
  EXPECT_NEAR(S.Job.ED_Planes[1].u2_modulus, 0.5, 1e-9);
  EXPECT_NEAR(S.Job.ED_Planes[2].u1_modulus, 0.3, 1e-9);
}

TEST(PlaneFile, FileWithoutBlockKeepsThePreviousTableUnscaled) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  read_text(S, "reciprocal_bases\n0.2 0.3 90\n");
  std::istringstream again("camera_constant 2.0\n");
  zendrel::READ_INPUT_ED(S, again);
  ASSERT_EQ(S.Job.Num_ED_Planes, 1);
  EXPECT_NEAR(S.Job.ED_Planes[0].u1_modulus, 0.2, 1e-12);
  S.Job.Camera_Constant = 1.0;
}
