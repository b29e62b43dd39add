// The UXD reader of the refinement program: the start keys, the
// heading in the listing, the counts per second and the points kept past _STEPCOUNT.
#include <gtest/gtest.h>

#include <string>

#include "reader_test_fixture.h"
#include "tavrel/global_arrays.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

using testing::write_file;

class UxdReader : public testing::Pattern_Test {
 protected:
  UxdReader() : Pattern_Test("uxd_") {}
  void SetUp() override {
    Pattern_Test::SetUp();
    job::Current().Control.Pattern_Count = 1;
  }
  std::string read(const std::string& text) {
    write_file("scan.uxd", text);
    use(1, "scan", ".uxd", 9);
    return stop_of(1);
  }
};

TEST_F(UxdReader, StartKeysHeadingAndRates) {
  auto& J = job::Current();
  // The start angle: "_START=" and "2THETA =" (a blank after the key); a "_2THETA=" line is
  // no start key and leaves the control file's Thmin.
  const struct {
    const char* key;
    double thmin;
  } starts[] = {{"2THETA = 12.5", 12.5}, {"_2THETA=12.5", 3.0}, {"_START=12.5", 12.5}};
  for (const auto& c : starts) {
    SCOPED_TRACE(c.key);
    J.Control.Thmin(1) = 3.0;
    ASSERT_EQ(read(std::string("; range 1\n") + c.key + "\n_STEPSIZE=0.5\n_COUNTS\n4 9 16\n"), "");
    EXPECT_DOUBLE_EQ(J.Control.Thmin(1), c.thmin);
    EXPECT_DOUBLE_EQ(J.Control.Thmax(1), c.thmin + 1.0);
    EXPECT_DOUBLE_EQ(J.Arrays.TXV(3, 1), c.thmin + 1.0);
  }
  // The heading is listed up to the data keyword.
  const std::string out = listing();
  EXPECT_NE(out.find("    ; range 1\n    _START=12.5\n    _STEPSIZE=0.5\n    _COUNTS\n"), std::string::npos) << out;

  // Rates of the 2-theta block become counts; more points than _STEPCOUNT are all kept.
  ASSERT_EQ(read("_START=5\n_STEPSIZE=0.5\n_STEPTIME=2\n_STEPCOUNT=2\n_2THETACPS\n5.0 10\n5.5 20\n6.0 30\n"), "");
  EXPECT_EQ(J.Control.NPTS(1), 3);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(3, 1), 60.0);
  EXPECT_DOUBLE_EQ(J.Arrays.VAR(3, 1), 60.0);
  // A rate without its step time cannot be weighted: refused at the data keyword.
  EXPECT_EQ(read("_START=5\n_STEPSIZE=0.5\n_2THETACPS\n5.0 10\n"),
            " Error on Socabim UXD Intensity file, check your instr parameter! ");
  EXPECT_TRUE(said("scan.uxd, line 3: counts per second without a _STEPTIME line"));
}

TEST_F(UxdReader, StepCountBeyondThePointLimitStopsAtItsLine) {
  auto& J = job::Current();
  J.Run_Dimensions.MaxPOINT = 3;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  // The stop comes at the _STEPCOUNT line: the rest of the heading is neither read nor listed, so
  // a file that ends before its data keyword still stops for its points.
  EXPECT_EQ(read("_START=5\n_STEPCOUNT=4\n_STEPSIZE=0.5\n"), " Too many points ");
  EXPECT_TRUE(said(" => Program can handle    3 points,     4 points were input"));
  const std::string out = listing();
  EXPECT_NE(out.find("    _START=5\n    _STEPCOUNT=4\n => Program can handle    3 points,"), std::string::npos) << out;
  EXPECT_EQ(out.find("_STEPSIZE"), std::string::npos) << out;
  // A count within the limit reads on.
  ASSERT_EQ(read("_START=5\n_STEPCOUNT=3\n_STEPSIZE=0.5\n_COUNTS\n1 2 3\n"), "");
  EXPECT_EQ(J.Control.NPTS(1), 3);
}

// Only the keywords of the reader's table are read: a wavelength given as a word is passed over;
// a data keyword holding "=" is followed by exactly one skipped line, here a blank one, so the
// first counts are kept; a negative step is taken as written; a block without intensities gives
// a pattern of no point; a step of 0 stops (every point at Thmin, the point index would divide by
// it).
TEST_F(UxdReader, OnlyTheTableKeywordsOneSkippedLineAndTheStepAsWritten) {
  auto& J = job::Current();
  ASSERT_EQ(read("_WL1 = Cu\n_WL2=Cu\n_START=5\n_STEPSIZE=0.5\n_COUNTS = 3\n\n4 9 16\n"), "");
  EXPECT_EQ(J.Control.NPTS(1), 3);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(1, 1), 4.0);
  ASSERT_EQ(read("_START=5\n_STEPSIZE=0.5\n_COUNTS = 3\ncolumn names\n4 9 16\n"), "");
  EXPECT_EQ(J.Control.NPTS(1), 3);
  ASSERT_EQ(read("_START=50\n_STEPSIZE=-0.5\n_COUNTS\n4 9 16\n"), "");
  EXPECT_EQ(J.Control.NPTS(1), 3);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 49.0);
  ASSERT_EQ(read("_START=5\n_STEPSIZE=0.5\n_COUNTS\nno counts here\n"), "");
  EXPECT_EQ(J.Control.NPTS(1), 0);
  EXPECT_EQ(read("_START=5\n_STEPSIZE=0\n_COUNTS\n4 9 16\n"),
            " Error on Socabim UXD Intensity file, check your instr parameter! ");
  EXPECT_TRUE(said("scan.uxd, line 3: the step (_STEPSIZE) is zero"));
}

}  // namespace
}  // namespace tavrel
