// Small files of the instrument, UXD, PANalytical and time-of-flight formats: the rules of each
// layout on the points it reads, and every kind of bad file stopping the run with a message
// that names the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "reader_test_fixture.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/data_readers/uxd_reader.h"
#include "tavrel/global_arrays.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::read_file;
using testing::fmt;
using testing::write_file;

// stop_of returns the text of the stop, and the tests compare it as a whole, so the blanks at both
// ends of these strings belong to the expected message.
constexpr const char* Intensity_Error = " Error on Intensity file, check your instr parameter! ";
constexpr const char* Uxd_Error = " Error on Socabim UXD Intensity file, check your instr parameter! ";
// Shared by the formats whose own error line comes first on the console. The table of bad files
// therefore checks that more specific line separately, through its last field.
constexpr const char* Interrupted = " Program interrupted";

// An XRDML file with one tag a line, as the files write them.
std::string xrdml(std::string positions, const std::string& rest) {
  // Each "><" gets a line break between its two characters, and the search resumes at k + 2, which
  // is the "<" after the new break, so the same pair is not found twice. Positions without "><",
  // such as a lone end position, pass through unchanged. The argument is taken by value because it
  // is edited here.
  for (std::size_t k = positions.find("><"); k != std::string::npos; k = positions.find("><", k + 2))
    positions.insert(k + 1, "\n");
  return "<?xml version=\"1.0\"?>\n<xrdMeasurements><xrdMeasurement><scan><dataPoints>\n"
         "<positions axis=\"2Theta\" unit=\"deg\">\n" +
         positions + "\n</positions>\n" + rest + "\n</dataPoints></scan></xrdMeasurement></xrdMeasurements>\n";
}
// One full line of ten 8-column fields, 80 columns in all, holding 1 to 10. It stands for counts
// or for standard deviations, depending on where a case places it.
std::string ten_counts() { return fmt("%8d%8d%8d%8d%8d%8d%8d%8d%8d%8d\n", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }

// With three counts these positions give two intervals, so the step is (10.4 - 10) / 2 = 0.2. The
// string holds "><" once, which xrdml() turns into two lines.
const std::string se = "<startPosition>10</startPosition><endPosition>10.4</endPosition>";

// Gives the tests below a job with one pattern. Those that read several banks or files raise
// Pattern_Count themselves before they call use() and stop_of().
class FormatCases : public testing::Pattern_Test {
 protected:
  FormatCases() : Pattern_Test("case_") {}
  void SetUp() override {
    Pattern_Test::SetUp();
    job::Current().Control.Pattern_Count = 1;
  }
};

// One good file and what must hold after it has been read. The text is written to "case" plus ext
// and read as pattern 1 with format code ins. A case that ought to stop the run belongs in the
// table of bad files instead, since check is reached only when no stop occurred.
struct Case {
  const char* name;
  int ins;
  const char* ext;
  std::string text;
  std::function<void()> check;  // on pattern 1 after reading
};

// All cases run in one test on the same job, so the loop at the end resets the control values
// before each reading, and the listing gathers the output of the whole table for the searches that
// follow it.
TEST_F(FormatCases, RulesOfTheLayouts) {
  auto& J = job::Current();
  // The checks capture nothing and fetch the current job themselves, so they can be stored as
  // plain functions and look at the job as it stands after the reading.
  const std::vector<Case> cases = {
      {"Ins 1: counter 0 and count 0, four counters, a negative counter number", 1, ".dat",
       "5 1 7\n 0     0 4   120-1    50\n",
       [] {
         // The line splits into fields of 2 and 6 columns: (0, 0), (4, 120) and (-1, 50). The
         // variance is the count divided by the number of counters, so the points give 1/1 = 1,
         // 120/4 = 30 and 50/1 = 50. Replacing counter numbers of zero or below by 1 keeps that
         // division defined.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Arrays.IWW(1, 1), 1);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 1.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 1.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(2, 1), 30.0);
         EXPECT_EQ(current_job.Arrays.IWW(3, 1), 1);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(3, 1), 50.0);
       }},
      {"Ins 4: a zero sigma becomes 1, a zero count takes the count before", 4, ".dat",
       "1 1 3\n" + fmt("%8d%8d%8d\n%8.1f%8.1f%8.1f\n", 100, 200, 0, 10.0, 0.0, 5.0),
       [] {
         // Variances are the squared sigmas: 100, 1 for the replaced sigma, and 25. The third
         // count is 0 and becomes 200, so the ratio is the mean of 100/100, 1/200 and 25/200, that
         // is 1.13 / 3, about 0.377. Without the replacement the last term would divide by zero.
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 100.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(2, 1), 1.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(3, 1), 200.0);
         EXPECT_NEAR(current_job.Control.Variance_Ratio(1), (1.0 + 1.0 / 200 + 25.0 / 200) / 3, 1e-12);
       }},
      // Counts below 0.001 enter the variance ratio as they are; a first count of 0, and the
      // zero counts after it that take it, enter it as 0.001.
      {"Ins 4: the variance ratio of small counts", 4, ".dat",
       "1 1 3\n" + fmt("%8.4f%8.4f%8.4f\n%8.2f%8.2f%8.2f\n", 0.0005, 0.0004, 0.0, 0.01, 0.01, 0.01),
       [] {
         // Each sigma of 0.01 gives a variance of 0.0001. The third count takes 0.0004 from the
         // second, so the terms are 0.2, 0.25 and 0.25 and their mean is about 0.233. Raising
         // these counts to 0.001 would give 0.1 for each term instead.
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(3, 1), 0.0004);
         EXPECT_NEAR(current_job.Control.Variance_Ratio(1), (1e-4 / 0.0005 + 1e-4 / 0.0004 + 1e-4 / 0.0004) / 3, 1e-9);
       }},
      {"Ins 4: a first count of 0", 4, ".dat", "1 1 2\n" + fmt("%8d%8d\n%8.1f%8.1f\n", 0, 0, 1.0, 2.0),
       [] {
         // There is no earlier count to take, so both zeros enter the ratio as 0.001. The
         // variances 1 and 4 then give 1000 and 4000, with a mean of 2500.
         auto& current_job = job::Current();
         EXPECT_NEAR(current_job.Control.Variance_Ratio(1), (1.0 / 0.001 + 4.0 / 0.001) / 2, 1e-6);
       }},
      {"Ins 5: sigma 0 gives variance 1, a zero count 0.0001", 5, ".dat", "a\nb\nc\n2 1 1 1 0 0\n1 1 2\n0 400\n0 20\n",
       [] {
         // The last two lines hold the counts 0 and 400, then the sigmas 0 and 20. The first point
         // contributes 1 / 0.0001 = 10000 to the ratio and the second 400 / 400 = 1, so the mean
         // is 5000.5. The replacement value differs from the one used for Ins 4.
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 0.0001);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 1.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(2, 1), 400.0);
         EXPECT_NEAR(current_job.Control.Variance_Ratio(1), (10000.0 + 1.0) / 2, 1e-9);
       }},
      {"Ins 7: a triplet's variance is half its sigma squared", 7, ".dat",
       "    2   300 title\n  20.00    100.0  10.0  20.50    400.0  20.0\n",
       [] {
         // The head gives 2 points and the temperature 300. The sigmas 10 and 20 give 100/2 = 50
         // and 400/2 = 200, and the step is the distance between the two angles, 20.50 - 20.00.
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 50.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(2, 1), 200.0);
         EXPECT_DOUBLE_EQ(current_job.Control.Step(1), 0.5);
         EXPECT_DOUBLE_EQ(current_job.Control.Tsample(1), 300.0);
       }},
      {"Ins 6: 30 data lines and an end line give 290 points; no second monitor", 6, ".dat",
       [] {
         // The head holds the step 0.100 after 16 blank columns, then the start angle 10.000, then
         // two monitors of which the second is 0.
         std::string s = "t\n" + std::string(16, ' ') + "   0.100\n  10.000\n    2000       0\n";
         // Each line is 80 columns, ten fields of a 2-column counter number and a 6-column count.
         // The 72 zeros fill the last nine fields with counter 0 and count 0. The first line
         // starts with such a field too, while the others start with 400 counts on 2 counters.
         for (int j = 1; j <= 30; ++j) s += (j == 1 ? fmt("%2d%6d", 0, 0) : fmt("%2d%6d", 2, 400)) + std::string(72, '0') + "\n";
         // The negative count ends the data. Without such a line the reader goes on looking for
         // data and stops, as the Ins 6 case of the bad files shows.
         return s + fmt("%2d%6d\n", 0, -1000);
       }(),
       [] {
         // Thirty lines hold 300 fields, but the pattern has 290 points, so its end angle is 10 +
         // 289 * 0.1 = 38.9. Point 11 is the first field of the second line, which gives the
         // variance 400 / 2 = 200.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 290);
         EXPECT_DOUBLE_EQ(current_job.Control.Variance_Ratio(1), 1.0);
         // A field of zeros is not left at zero: both the counter number and the count become 1,
         // as for Ins 1.
         EXPECT_EQ(current_job.Arrays.IWW(1, 1), 1);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 1.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(11, 1), 200.0);
         EXPECT_NEAR(current_job.Control.Thmax(1), 10.0 + 289 * 0.1, 1e-9);
       }},
      {"Ins 8: 20 points are enough", 8, ".dat",
       "a\nb\n5.0 0.1 6.9\n" + ten_counts() + ten_counts() + ten_counts() + ten_counts(),
       [] { EXPECT_EQ(job::Current().Control.NPTS(1), 20); }},
      {"Ins 8: a blank line between the counts and their deviations is passed over", 8, ".dat",
       "a\nb\n5.0 0.1 6.9\n" + [] {
         // The range 5.0 to 6.9 by 0.1 gives 20 points, so two lines of ten counts and two of ten
         // deviations are needed. 20 is the smallest number accepted: the same head with an end of
         // 6.8 gives 19 and stops in the table of bad files.
         std::string counts, sigmas;
         for (int l = 0; l < 2; ++l) {
           // The comma joins both appends into one statement, so the two strings grow together
           // under the loop without braces.
           for (int k = 0; k < 10; ++k) counts += "     400", sigmas += "      20";
           counts += "\n", sigmas += "\n";
         }
         // counts already ends with a line break, so the extra one makes the blank line. If it
         // were taken as a line of deviations, the variances would no longer be 20 squared = 400.
         return counts + "\n" + sigmas;
       }(),
       [] {
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 20);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 400.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(20, 1), 400.0);
         EXPECT_DOUBLE_EQ(current_job.Control.Variance_Ratio(1), 1.0);
       }},
      {"Ins 11: counts brought to the mean counting time", 11, ".dat",
       "1\n2\n3\n4\n1 1 3\n    10       100    20       300    30       300\n",
       [] {
         // The pairs are a counting time and a count, and the mean of the times 10, 20 and 30 is
         // 20. The counts become 100 * 20/10 = 200, 300 * 20/20 = 300 and 300 * 20/30 = 200. The
         // variance of the third point equals its normalized count, so the time factor enters it
         // once and not squared.
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 200.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(2, 1), 300.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(3, 1), 200.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(3, 1), 200.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.BK(2, 1), 0.0);
       }},
      {"UXD: three values a line separated by semicolons; a zero count has variance 1", 9, ".uxd",
       "_START=5\n_STEPSIZE=0.5\n_COUNTS\n1;2;3\n0;5;6\n",
       [] {
         // The two lines of three values run on as one series, so the sixth point lies at 5 + 5 *
         // 0.5 = 7.5. The zero count itself stays 0 here, and only its variance is raised to 1,
         // unlike the formats above that replace the count.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 6);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(4, 1), 0.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(4, 1), 1.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.TXV(6, 1), 7.5);
       }},
      {"UXD: fewer counts than _STEPCOUNT make a shorter pattern", 9, ".uxd",
       "_START=10\n_STEPSIZE=0.02\n_STEPCOUNT=10\n_COUNTS\n1 2 3\n",
       [] {
         // The end angle follows the counts that were found, 10 + 2 * 0.02 = 10.04. Taken from the
         // announced ten counts it would be 10.18.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 3);
         EXPECT_DOUBLE_EQ(current_job.Control.Thmax(1), 10.04);
       }},
      {"UXD: the separator of the first line only", 9, ".uxd", "_STEPSIZE=1\n_2THETACOUNTS\n10\t5\n11\t7\n12\t8;9\n",
       [] {
         // The first data line sets the tab as separator. "8;9" on the third line then is no
         // number, and it ends the data after two points without stopping the run.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 2);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 5.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(2, 1), 7.0);
       }},
      {"UXD: counts per second, no start keyword keeps the control file's Thmin", 9, ".uxd",
       "_STEPSIZE = 0.1\n_STEPTIME = 2\n_CPS\n 1.5 2.5\n",
       [] {
         // The step time of 2 is not applied, otherwise the first value would be 3.0.
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 1.5);  // _CPS: taken as they stand
         // 3.0 is the value that the loop below puts into Thmin before each reading.
         EXPECT_DOUBLE_EQ(current_job.Control.Thmin(1), 3.0);
       }},
      {"JCP: LASTX without a blank is not recognised", 13, ".jcp",
       "## FIRSTX= 1\n## LASTX=9\n## DELTAX= 1\n## NPOINTS= 3\n## XYDATA= X++<Y..Y>\n" +
           fmt("%9.3f %11.1f%11.1f%11.1f\n", 1.0, 1.0, 0.0, 3.0) + "## END=\n",
       [] {
         // The end angle stays at the 50.0 set by the loop, neither the 9 of the header nor the 3
         // that the points reach. The positions come from FIRSTX and DELTAX, 1 + 2 * 1 = 3 for the
         // last point. The second count is 0 and takes variance 1.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 3);
         EXPECT_DOUBLE_EQ(current_job.Control.Thmax(1), 50.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.TXV(3, 1), 3.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(2, 1), 1.0);
       }},
      {"JCP: header lines after the data are read up to END", 13, ".jcp",
       "## TITLE= first\n## FIRSTX= 1\n## DELTAX= 1\n## NPOINTS= 5\n## XYDATA= X++<Y..Y>\n" +
           fmt("%9.3f %11.1f%11.1f%11.1f%11.1f%11.1f\n", 1.0, 1.0, 2.0, 3.0, 4.0, 5.0) +
           "## LASTX= 4\n## NPOINTS= 4\n## END=\n",
       [] {
         // Five points are read under the first NPOINTS, then the later header lines lower the
         // number to 4 and set the end angle. The last value in the header therefore wins, even
         // when the data came before it.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 4);
         EXPECT_DOUBLE_EQ(current_job.Control.Thmax(1), 4.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(4, 1), 4.0);
       }},
      {"UDF: the count is trunc(range / step + 1.2), taken at the ScanStepSize line", 13, ".udf",
       "DataAngleRange,   10.0,  12.012,/\nScanStepSize, 0.02,/\nRawScan\n" + [] {
         // Each count fills 8 columns and is followed by one more character: a blank, or the line
         // break after the eighth count of a line and after the last one. 101 counts make twelve
         // full lines and one of five.
         std::string s;
         for (int i = 1; i <= 101; ++i) s += fmt("%8d", i) + (i % 8 && i != 101 ? " " : "\n");
         return s;
       }(),
       [] {
         auto& current_job = job::Current();
         // The range is 2.012, and 2.012 / 0.02 = 100.6. The last point lies at 10 + 100 * 0.02 =
         // 12.0, so the positions follow the step and do not stretch to the 12.012 of the header.
         EXPECT_EQ(current_job.Control.NPTS(1), 101);  // 100.6 + 1.2 truncated
         EXPECT_NEAR(current_job.Arrays.TXV(101, 1), 12.0, 1e-9);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(101, 1), 101.0);
       }},
      {"UDF: 10 to 80 by 0.02 gives 3501 counts, 437 full lines of eight and one of five", 13, ".udf",
       "DataAngleRange,  10.0, 80.0,/\nScanStepSize, 0.02,/\nRawScan\n" + [] {
         // Counts of i % 7 put a zero at each seventh point and make neighbouring counts differ,
         // so a field skipped or read twice shows up as a wrong value further on.
         std::string s;
         for (int i = 1; i <= 3501; ++i) s += fmt("%8d", i % 7) + (i % 8 && i != 3501 ? "," : "\n");
         return s;
       }(),
       [] {
         auto& current_job = job::Current();
         // 70 / 0.02 is 3500, and adding 1.2 before truncating gives 3501 even if the division
         // comes out slightly below the whole number.
         EXPECT_EQ(current_job.Control.NPTS(1), 3501);
         // Since 3500 is a multiple of 7, the last two counts are 1 and 0. A shift by one point at
         // the end of the data would be caught here.
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(3501, 1), 3501 % 7);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(3500, 1), 3500 % 7);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(7, 1), 1.0);  // a count of zero
         EXPECT_NEAR(current_job.Arrays.TXV(3501, 1), 80.0, 1e-9);
       }},
      // Each count is read in its 8 columns, whatever the column passed over after it holds.
      {"UDF: counts in F8.0 fields, eight a line, then the rest", 13, ".udf",
       "DataAngleRange,  10.0, 11.0,/\nScanStepSize, 0.1,/\nRawScan\n"
       "       1;       2;       3;  12.500;       5;       6;       7;       8;\n"
       "    1E+1x      11;      12/\n",
       [] {
         // The range of 1.0 by 0.1 gives 11 counts, eight on the first line and three on the
         // second. A decimal point written in the field is honoured, so the fourth count is 12.5.
         // The ninth field is "    1E+1", which is 10, and the "x" after it falls in the column
         // passed over.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 11);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(4, 1), 12.5);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(9, 1), 10.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(10, 1), 11.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(11, 1), 12.0);
       }},
      {"GSAS STD: a blank or negative counter number counts as one counter", 12, ".gsa",
       "t\nBANK 1 3 1 CONST 1000 2 0 0\n" + fmt("%2s%6d%2d%6d%2d%6d\n", "", 10, -1, 20, 4, 120),
       [] {
         // The bank line gives 3 points in 1 record, with the start 1000 in hundredths of a
         // degree, hence 10.0. The variances are 10/1, 20/1 and 120/4 = 30. Only a counter number
         // above zero divides the count.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 3);
         EXPECT_DOUBLE_EQ(current_job.Control.Thmin(1), 10.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 10.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(2, 1), 20.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(3, 1), 30.0);
       }},
      {"XRDML: reversed positions give a negative step", 13, ".xrdml",
       xrdml("<startPosition>11</startPosition><endPosition>10</endPosition>", "<intensities unit=\"counts\">1 2 3</intensities>"),
       [] {
         // The step comes from the positions and the number of counts, (10 - 11) / (3 - 1) = -0.5,
         // and its sign is kept. A step of exactly zero is refused, as the bad files show.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 3);
         EXPECT_DOUBLE_EQ(current_job.Control.Step(1), -0.5);
         EXPECT_DOUBLE_EQ(current_job.Arrays.TXV(3, 1), 10.0);
       }},
      {"CSV: a negative step is taken as written", 13, ".csv", "Scan step size,-0.5\n[Scan points]\nAngle,Intensity\n11.0,1\n10.5,2\n",
       [] { EXPECT_DOUBLE_EQ(job::Current().Control.Step(1), -0.5); }},
      {"CSV: a blank-separated point and a zero intensity", 13, ".csv",
       "[Scan points]\nAngle,Intensity\n10.0 0\n10.5,4\n",
       [] {
         // One point is separated by a blank and the next by a comma, and both are read. The file
         // names no step and no number of points, so the points run to the end of the file. The
         // zero intensity is kept and its variance becomes 1.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 2);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 0.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 1.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.TXV(2, 1), 10.5);
       }},
      {"XRDML: only the first 2Theta scan", 13, ".xrdml",
       "<xrdMeasurements><xrdMeasurement>\n<scan><dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
           "<startPosition>10</startPosition>\n<endPosition>10.4</endPosition>\n"
           "</positions>\n<intensities unit=\"counts\">1 2 3</intensities>\n</dataPoints></scan>\n"
           "<scan><dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>20</startPosition>\n"
           "<endPosition>30</endPosition>\n</positions>\n<intensities unit=\"counts\">9 9</intensities>\n</dataPoints></scan>\n"
           "</xrdMeasurement></xrdMeasurements>\n",
       [] {
         // The second scan runs from 20 to 30 with counts of 9. Had it been added there would be 5
         // points, and had it replaced the first the step would be 10.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 3);
         EXPECT_NEAR(current_job.Control.Step(1), 0.2, 1e-12);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(3, 1), 3.0);
       }},
      {"XRDML 1.x: intensities include the attenuation and are taken as they stand", 13, ".xrdml",
       xrdml(se, "<beamAttenuationFactors>131.32 1 131.32</beamAttenuationFactors>"
                 "<intensities unit=\"counts\">10 20 30</intensities>"),
       [] {
         // Multiplying by the attenuation factors would give 1313.2 for the first point. The
         // factors stand before the intensities on the same line, so this also checks that they
         // are not read as counts.
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 10.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(3, 1), 30.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(3, 1), 30.0);
       }},
      {"Free format: a title whose first word reads as an infinity is still a title", 0, ".dat",
       "Inf samples 3\n10 1 12\n1 2 3\n", [] { EXPECT_EQ(job::Current().Control.NPTS(1), 3); }},
      {"TOF: fac_y 1000 by default; all-zero line ends the bank; a negative y", 14, ".dat",
       "title\nheading\nBANK 1\n1000 2.5 0.5\n1010 -1 1\n1020 3 1\n0 0 0\n1030 9 9\n",
       [] {
         // The line of zeros is no point, and the line at 1030 after it is not read, which leaves
         // 3 points.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 3);
         // Both the intensity and its sigma are multiplied by 1000: 2.5 becomes 2500, and 0.5
         // becomes 500, whose square is 250000.
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 2500.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 250000.0);
         // A negative intensity is replaced by a small positive one. Its variance is then 1000 and
         // not the 1000000 that the scaled sigma of 1 would give, so such a point follows a rule
         // of its own.
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(2, 1), 1e-5);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(2, 1), 1000.0);
       }},
      {"TOF: a RALF bank of four lines gives three points per unit of time of flight", 14, ".dat",
       "title\nBANK 1 4 RALF\n1000 50 5\n1010 50 5\n1030 50 5\n1040 1 1\n",
       [] {
         // Each point is divided by the distance to the next time of flight, so the last line
         // serves only as the closing edge. The first bin is 10 wide and gives 50 * 1000 / 10 =
         // 5000 with sigma 5 * 1000 / 10 = 500. The second is 20 wide and gives 2500. The pattern
         // ends at 1030, the start of the third bin.
         auto& current_job = job::Current();
         EXPECT_EQ(current_job.Control.NPTS(1), 3);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(1, 1), 5000.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(1, 1), 250000.0);
         EXPECT_DOUBLE_EQ(current_job.Arrays.Y(2, 1), 2500.0);
         EXPECT_DOUBLE_EQ(current_job.Control.Thmax(1), 1030.0);
         EXPECT_DOUBLE_EQ(current_job.Control.Step(1), 20.0);  // 40 over the two increments left
         EXPECT_EQ(current_job.Arrays.IWW(1, 1), 1);
       }},
      {"TOF: no sigma at all, the variances are the intensities", 14, ".dat",
       "title\nfac_y 1\nBANK 1\n1000 5 0\n1010 7 0\n",
       [] {
         // With fac_y 1 the intensities stay 5 and 7. Using them as variances makes each term of
         // the ratio 1, where variances of 0 from the file would give the points no usable weight.
         auto& current_job = job::Current();
         EXPECT_DOUBLE_EQ(current_job.Arrays.VAR(2, 1), 7.0);
         EXPECT_DOUBLE_EQ(current_job.Control.Variance_Ratio(1), 1.0);
       }},
  };
  // The cases run in the order of the table, and those with the same extension overwrite each
  // other's file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that the message shown on a failure comes from this case and not from the one
    // before.
    console_->lines.clear();
    write_file(std::string("case") + c.ext, c.text);
    use(1, "case", c.ext, c.ins);
    // These values stand for the control file and are set again on each turn, because the reading
    // before may have replaced them. They differ from what the files give, so a check can tell
    // whether the reader has set a value or left it alone.
    J.Control.Thmin(1) = 3.0;
    J.Control.Step(1) = 1.0;
    J.Control.Thmax(1) = 50.0;
    J.Control.NPTS(1) = 77;
    // An empty text means the reading ended without a stop. The ASSERT leaves the whole test at
    // the first failure, since check would otherwise look at arrays that were not filled for this
    // case.
    ASSERT_EQ(stop_of(1), "") << (console_->lines.empty() ? "" : console_->lines.front());
    c.check();
  }
  // The listing is searched once after the loop, so these lines may come from any case of the
  // table.
  const std::string out = listing();
  // The second monitor was given as 0 in the Ins 6 case and is listed as 2000, so it takes the
  // value of the first. That is also why the variance ratio of that case is 1.
  EXPECT_NE(out.find("   -> Monitors: " + fixfmt::F(2000, 8, 0) + fixfmt::F(2000, 8, 0)), std::string::npos);
  // The mean of the times 10, 20 and 30 in the Ins 11 case.
  EXPECT_NE(out.find(" => Variable time data collection, Normalizing Time:    20.0000"), std::string::npos);
  EXPECT_NE(out.find("      Data from PANalytical formats"), std::string::npos);
  EXPECT_NE(out.find("    Warning! Problem reading variances!"), std::string::npos);
}

// The RALF mark is state that outlives one call: it is set by the BANK line of the first pattern,
// still holds when the second pattern reads the next bank of that file, and must be gone when the
// third opens another file.
TEST_F(FormatCases, RalfBinningHoldsForTheBanksOfItsFileOnly) {
  auto& J = job::Current();
  // Only the first BANK line carries the word RALF. Both banks hold the same three lines, so the
  // second can differ from the first only if the mark is lost.
  write_file("ralf.dat", "t\nBANK 1 RALF\n1000 50 5\n1010 50 5\n1030 50 5\nBANK 2\n1000 50 5\n1010 50 5\n1030 50 5\n");
  write_file("plain.dat", "t\nBANK 1\n1000 50 5\n1010 50 5\n");
  J.Control.Pattern_Count = 3;
  use(1, "ralf", ".dat", 14);
  use(2, "ralf", ".dat", 14);
  use(3, "plain", ".dat", 14);
  // The patterns have to be read in ascending order, because the second pattern continues in the
  // file where the first one left it.
  for (int p = 1; p <= 3; ++p) ASSERT_EQ(stop_of(p), "") << p;
  // Three lines give two bins, and the first is 50 * 1000 / 10 = 5000. Read as an ordinary bank it
  // would have 3 points starting at 50000.
  EXPECT_EQ(J.Control.NPTS(2), 2);  // the second bank of the RALF file is RALF too
  EXPECT_DOUBLE_EQ(J.Arrays.Y(1, 2), 5000.0);
  // Two lines give two points of 50 * 1000. If the mark were carried over, the second line would
  // be the closing edge, leaving one point of 5000.
  EXPECT_EQ(J.Control.NPTS(3), 2);  // another file starts afresh
  EXPECT_DOUBLE_EQ(J.Arrays.Y(1, 3), 50000.0);
}

// Banks read in turn: the lines after a closing "0 0 0" line belong to no bank, so the next
// pattern takes the points of the next BANK line.
TEST_F(FormatCases, MultibankBanksInTurnAfterAClosingLine) {
  // The line "7 7 7" has the form of a data point. Were it taken for the second pattern, that
  // pattern would begin at 7 and not at 2000.
  auto& J = job::Current();
  write_file("closed.dat", "t\nBANK 1\n1000 50 5\n1010 60 5\n0 0 0\n7 7 7\nBANK 2\n2000 70 5\n2010 80 5\n");
  J.Control.Pattern_Count = 2;
  use(1, "closed", ".dat", 14);
  use(2, "closed", ".dat", 14);
  for (int p = 1; p <= 2; ++p) ASSERT_EQ(stop_of(p), "") << p;
  // These are ASSERTs because the checks below index into the points of the second pattern.
  ASSERT_EQ(J.Control.NPTS(1), 2);
  ASSERT_EQ(J.Control.NPTS(2), 2);
  EXPECT_DOUBLE_EQ(J.Arrays.TXV(1, 2), 2000.0);
  // The second intensity of BANK 2 is scaled by the default factor, 80 * 1000.
  EXPECT_DOUBLE_EQ(J.Arrays.Y(2, 2), 80000.0);
}

// Runs of blanks count as one separator. A blank line and a line with a word both return 1, so a
// result of 1 does not tell a caller that the line holds a number.
TEST_F(FormatCases, CountLineItems) {
  EXPECT_EQ(Count_Line_Items("  1.0   2.0    3"), 3);
  EXPECT_EQ(Count_Line_Items("     "), 1);
  EXPECT_EQ(Count_Line_Items("word"), 1);
}

TEST_F(FormatCases, QB3RunLinesAndSummary) {
  auto& J = job::Current();
  // The third line holds the bank number 3 and the run number 4711, and the first line gives the
  // number of data lines, which the listing repeats at the end of this test.
  std::string s = "    1\n run QB3            x10chars  title\n 3 4711\n";
  s += fmt("%13.0f%9.0f ", 1.0, 2.0);
  // Each value takes 8 columns and a blank. The last of the ten is the sample temperature, and the
  // second to sixth and the eighth and ninth return in the DATT line.
  for (double v : {10.0, 4.0, 5.0, 6.0, 7.0, 8.0, 0.1, 10.5, 11.5, 295.25}) s += fmt("%8.3f ", v);
  // The number of points stands in the first four columns, and the text after it closes the DATT
  // line.
  s += "\n  10 text\n";
  // Ten pairs of a 2-column and an 8-column field make one line for the ten points.
  for (int i = 1; i <= 10; ++i) s += fmt("%2d%8d", 1, 100 * i);
  s += "\n         3\n";
  write_file("qb3.dat", s);
  use(1, "qb3", ".dat", 3);
  // The DATT line is written only when Rpa is above zero. Both output units are opened before the
  // reading because the reader writes to them while it runs.
  J.Control.Rpa = 1;
  ASSERT_EQ(file_units::open(Unit::Rpa, "job.rpa", file_units::Mode::Write), file_units::IO_OK);
  ASSERT_EQ(file_units::open(Unit::Summary, "job.sum", file_units::Mode::Write), file_units::IO_OK);
  ASSERT_EQ(stop_of(1), "");
  // Closed before the files are read back, so that what was written is complete on disk.
  file_units::close(Unit::Rpa);
  file_units::close(Unit::Summary);
  EXPECT_EQ(J.Control.Numor(1), 4711);
  EXPECT_EQ(J.Files.Bank_Number, 3);
  EXPECT_DOUBLE_EQ(J.Control.Tsample(1), 295.25);
  // The line is compared in full, because its order differs from that of the data file: the
  // temperature comes first, then 10.5 and 11.5, then the five values 4 to 8, then the text.
  EXPECT_EQ(read_file("job.rpa"),
            "DATT     4711   1      295.25  10.500  11.500   4.000   5.000   6.000   7.000   8.000 text\n");
  EXPECT_EQ(read_file("job.sum"), " => Numor & Tsample:   4711  295.25\n");
  EXPECT_NE(listing().find(" => Number of data lines:     1"), std::string::npos);
}

// The formats that know their count from their head list that head and apply the point limit
// before they read a point: a count beyond the limit stops as too many points, whatever the data
// after it hold; the 400-channel run is listed before its data lines are read.
// The multidetector heading is listed before its data lines are read.
TEST_F(FormatCases, MultidetectorHeadingListedBeforeItsData) {
  // The heading is complete, but " xx" stands where the first data line is due. The reading has to
  // stop there, and finding the heading in the listing proves it was written before the stop.
  write_file("md.dat", "t\n" + std::string(16, ' ') + "   6.000\n  10.000\n    1000    1000\n xx\n");
  use(1, "md", ".dat", 6);
  EXPECT_EQ(stop_of(1), Intensity_Error);
  EXPECT_NE(listing().find("   ->   Title: t\n\n   ->    Step:  6.000\n   ->   Thmin:   10.000\n   -> Monitors:    1000.   1000.\n"),
            std::string::npos)
      << listing();
}

TEST_F(FormatCases, HeadListedAndPointLimitBeforeTheData) {
  auto& J = job::Current();
  // The format needs 40 lines of ten counts and the file holds one. The run stops at the second,
  // after the head has been listed.
  write_file("short.dat", "date\ntitle\n3 4711\nfirst\nsecond\n" + std::string(7, ' ') + ten_counts());
  use(1, "short", ".dat", 2);
  EXPECT_EQ(stop_of(1), Intensity_Error);
  // "IO:     3" follows the second comment line directly, without a line break, and 3 is the first
  // number of the third line of the file.
  EXPECT_NE(listing().find("  -> Parameters from *.dat file:\n\n=> Date of experiment: date\n => Numor:    4711 Title of experiment: title\n"
                           "           first\n           secondIO:     3\n"),
            std::string::npos)
      << listing();

  // The limit is lowered before the arrays are released and allocated again, so that the arrays
  // and the limit in the job agree for the cases below.
  J.Run_Dimensions.MaxPOINT = 25;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  // The files end where the data would begin, so a reader that looked for points before testing
  // the limit would stop with another message. The counts come from the head: (20 - 1) / 0.5 + 1 =
  // 39 for Ins 8, (40 - 10) / 1 + 1 = 31 for Ins 11, and a fixed 400 for Ins 2.
  const struct {
    const char* name;
    int ins;
    std::string text;
    // Joined directly to the limit lines in the search, so nothing may be written between the two.
    std::string head;  // the listing right before the point-limit lines
    // Five columns wide with leading blanks, as the message prints it.
    std::string count;
  } cases[] = {
      {"Ins 5: 30 points announced, no data after", 5, "a\nb\nc\n  ! note\n30 1 1 0 1 1\n",
       " -> Heading of input data:\n\n   -> a\n   -> b\n   -> c\n   -> ! note\n", "   30"},
      {"Ins 8: a range of 39 points, no counts", 8, "h1\nh2\n1 0.5 20\n", " -> Heading of input data:\n\n   -> h1\n   -> h2\n\n",
       "   39"},
      {"Ins 11: a range of 31 points, no pairs", 11, "1\n2\n3\n4\n10 1 40\n",
       "   -> 4\n   -> THMIN,STEP,THMAX, NPTS:    10.0000    1.0000   40.0000      31\n", "   31"},
      {"Ins 2: 400 channels, no data lines", 2, "date\ntitle\n3 4711\nfirst\nsecond\n", "           secondIO:     3\n", "  400"},
      {"Ins 3: 30 points announced, no pairs", 3,
       [] {
         // The same head as in the QB3 test above, but announcing 30 points, which is 5 beyond the
         // limit.
         std::string s = "    1\n title\n 3 4711\n" + fmt("%13.0f%9.0f ", 1.0, 2.0);
         for (double v : {10.0, 4.0, 5.0, 6.0, 7.0, 8.0, 0.1, 10.0, 11.0, 295.0}) s += fmt("%8.3f ", v);
         return s + "\n  30 text\n";
       }(),
       "  30  text\n", "   30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console_->lines.clear();
    // The listing is started again for each case. Otherwise a heading left by an earlier case
    // could satisfy the search, or an earlier line could break the check that no "-> NPTS:" line
    // was written.
    file_units::close(Unit::Listing);
    ASSERT_EQ(file_units::open(Unit::Listing, "job.out", file_units::Mode::Write), file_units::IO_OK);
    write_file("many.dat", c.text);
    use(1, "many", ".dat", c.ins);
    EXPECT_EQ(stop_of(1), " Too many points ");
    // The console has the message on one line, while the listing breaks it after the comma and
    // indents the rest by 22 blanks.
    EXPECT_TRUE(said(" => Program can handle   25 points, " + c.count + " points were input"));
    EXPECT_NE(listing().find(c.head + " => Program can handle   25 points,\n" + std::string(22, ' ') + c.count + " points were input"),
              std::string::npos)
        << listing();
    // That line must not appear when the limit stops the run. The Ins 11 heading also contains
    // "NPTS:", but not directly after the arrow, so it does not match.
    EXPECT_EQ(listing().find("   -> NPTS:"), std::string::npos);
  }
}

// For each file this checks both messages, that the data file is unchanged, and that the reader
// has let go of it. The expected line numbers count from 1 and include the header lines.
TEST_F(FormatCases, BadFilesStopAndNameTheFile) {
  // A complete head that announces 30 points. Followed by two lines of ten pairs it gives the
  // message "after 20 of 30 points".
  const std::string qb3_head = [] {
    std::string s = "    1\n title\n 3 4711\n" + fmt("%13.0f%9.0f ", 1.0, 2.0);
    for (double v : {10.0, 4.0, 5.0, 6.0, 7.0, 8.0, 0.1, 10.0, 11.0, 295.0}) s += fmt("%8.3f ", v);
    return s + "\n  30 text\n";
  }();
  const std::string ten_pairs = [] {
    std::string s;
    for (int i = 1; i <= 10; ++i) s += fmt("%2d%8d", 1, i);
    return s + "\n";
  }();
  // The local string hides the function of the same name, so the call needs the namespace in
  // front: inside its own initializer the plain name already means the string.
  const std::string ten_counts = tavrel::ten_counts();
  // Counts in the messages can be traced from the heads. For the short UDF line, (10.7 - 10.0) /
  // 0.1 + 1.2 truncates to 8 counts, and the line ends after 5, so count 6 of 8 is the blank one.
  // In the XRDML file cut at 150 characters, the lines through the start position take 145, so the
  // cut falls inside the <endPosition> tag.
  const struct {
    const char* name;
    int ins;
    const char* ext;
    std::string text;
    // Compared whole with the stop text, unlike the next field.
    std::string stop;
    std::string said;  // part of a message line before the stop
  } cases[] = {
      {"Ins 1 truncated", 1, ".dat", "10 1 14\n 1     5 1     6\n", Intensity_Error, "the line ends before point 5 of 5"},
      {"Ins 1 non-numeric count", 1, ".dat", "10 1 11\n 1   abc 1     6\n", Intensity_Error, "cannot be read as a number"},
      {"Ins 1 zero step", 1, ".dat", "10 0 11\n", Intensity_Error, "the step is zero or negative"},
      {"Ins 1 negative step", 1, ".dat", "11 -1 10\n", Intensity_Error, "the step is zero or negative"},
      {"Ins 3 more points declared than the file holds", 3, ".dat", qb3_head + ten_pairs + ten_pairs, Intensity_Error,
       "the file ends after 20 of 30 points"},
      {"Ins 2 truncated", 2, ".dat", "date\ntitle\n1 2\na\nb\n" + std::string(7, ' ') + ten_counts, Intensity_Error,
       "data line 2 of 40: the file ends here"},
      {"Ins 4 sigmas missing", 4, ".dat", "10 1 12\n" + fmt("%8d%8d%8d\n", 1, 2, 3), Intensity_Error,
       "the standard deviations of block 1"},
      // A zero divisor or a zero corrected monitor would make the intensity infinite.
      {"Ins -4 zero divisor", -4, ".dat",
       "OCT85title\n       1  1000.0       0.0\n" + fmt("%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f\n", 10.0, 1.0, 11.0, 0.0, 0.0, 0.0) +
           std::string(24, ' ') + "    100    1000\n" + std::string(24, ' ') + "    100    1000\n",
       Intensity_Error, "line 3: the count divisor K of scan 1 is zero or negative"},
      {"Ins -4 zero corrected monitor", -4, ".dat",
       "OCT85title\n       1  1000.0       0.0\n" + fmt("%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f\n", 10.0, 1.0, 11.0, 1.0, 1000.0, 0.0) +
           std::string(24, ' ') + "    100    1000\n" + std::string(24, ' ') + "    100    1000\n",
       Intensity_Error, "line 4: point 1 of scan 1: the monitor is zero or below"},
      {"Ins 10 interpolation over x that does not ascend", 10, ".dat",
       "XYDATA\nINTER 1 1 1 0.5\nt\nt\nt\nt\n10 1 1\n9 2 1\n11 3 1\n", Intensity_Error,
       "x values must ascend for the interpolation"},
      {"Ins -4 unknown date", -4, ".dat", "DEC99title\n       1  1000.0       0.0\n", Intensity_Error, "the date DEC99"},
      {"Ins 5 counts missing", 5, ".dat", "a\nb\nc\n5 1 1 0 1 1\n10 1 14\n1 2 3\n", Intensity_Error,
       "end of file after 3 of 5 values"},
      {"Ins 5 declared count not a number", 5, ".dat", "a\nb\nc\nfive 1 1 0 1 1\n", Intensity_Error, "cannot be read"},
      {"Ins 6 no end line", 6, ".dat", "t\n" + std::string(16, ' ') + "   6.000\n  10.000\n    1000    1000\n" + ten_counts,
       Intensity_Error, "data line 2 (no end line before it)"},
      {"Ins 7 more triplets declared than the file holds", 7, ".dat",
       "    5   295 title\n  20.00    100.0  10.0  20.50    400.0  20.0\n", Intensity_Error, "the line ends before point 5 of 5"},
      {"Ins 8 fewer than 20 points", 8, ".dat", "a\nb\n5.0 0.1 6.8\n", Intensity_Error, "fewer than 20 points"},
      {"Ins 8 sigma block cut short", 8, ".dat", "a\nb\n1 1 20\n" + ten_counts + ten_counts + ten_counts, Intensity_Error,
       "the standard deviations: the file ends after 10 of 20 points"},
      {"Ins 11 zero counting time", 11, ".dat", "1\n2\n3\n4\n10 1 12\n    10       100     0       100    10       100\n",
       " Zero time in *.DAT ", "point 2 has no counting time"},
      {"Ins 14 line of two numbers", 14, ".dat", "t\nBANK 1\n1000 5\n", Interrupted, " Error reading a profile DATA file:"},
      {"Ins 14 RALF bin of no width", 14, ".dat", "t\nBANK 1 RALF\n1000 50 5\n1000 50 5\n1010 50 5\n", Intensity_Error,
       "the times of flight of the RALF bank do not ascend"},
      {"Ins 14 no BANK line", 14, ".dat", "t\nheading\n", Intensity_Error, "before its first BANK line"},
      {"UXD without a block keyword", 9, ".uxd", "_START = 10\n_STEPSIZE = 0.02\n", Uxd_Error, "the file ends here"},
      {"UXD zero step", 9, ".uxd", "_STEPSIZE = 0\n_COUNTS\n1 2\n", Uxd_Error, "the step (_STEPSIZE) is zero"},
      {"UXD start not a number", 9, ".uxd", "_START = ten\n", Uxd_Error, "not a number"},
      {"JCP without END", 13, ".jcp", "## TITLE= x\n", Interrupted, " Error reading a profile JCP-DATA file: end of file!"},
      {"JCP more points declared than the block holds", 13, ".jcp",
       "## DELTAX= 0.1\n## NPOINTS= 11\n## XYDATA= X++<Y..Y>\n" + fmt("%9.3f %11.1f%11.1f%11.1f%11.1f%11.1f\n", 1.0, 1.0, 2.0, 3.0, 4.0, 5.0) +
           "## END=\n",
       Intensity_Error, "the data line of point 6 of 11"},
      {"UDF without RawScan", 13, ".udf", "SampleIdent,x,/\n", Interrupted, " Error reading a profile UDF-DATA file: end of file!"},
      {"UDF non-numeric count", 13, ".udf",
       "DataAngleRange,  10.0, 10.4,/\nScanStepSize, 0.1,/\nRawScan\n      10       xx        3        4        5\n", Intensity_Error,
       "the counts: a field cannot be read as a number"},
      // Counts that do not stand in their fields stop at their line.
      {"UDF line short of its eight counts", 13, ".udf",
       "DataAngleRange,  10.0, 10.7,/\nScanStepSize, 0.1,/\nRawScan\n       1,       2,       3,       4,       5\n"
       "       6,       7,       8\n",
       Intensity_Error, "bad.udf, line 4: the counts: count 6 of 8 of the line is blank"},
      {"UDF count wider than its field", 13, ".udf",
       "DataAngleRange,  10.0, 10.1,/\nScanStepSize, 0.1,/\nRawScan\n123456789,       2\n", Intensity_Error,
       "bad.udf, line 4: the counts: count 1 of 2 of the line runs on past its 8 columns"},
      {"UDF line of more counts than its fields", 13, ".udf",
       "DataAngleRange,  10.0, 10.1,/\nScanStepSize, 0.1,/\nRawScan\n       1,       2,       3\n", Intensity_Error,
       "bad.udf, line 4: the counts: the line holds more than its 2 counts"},
      {"UDF two numbers in one field", 13, ".udf",
       "DataAngleRange,  10.0, 10.1,/\nScanStepSize, 0.1,/\nRawScan\n   1   2,       3\n", Intensity_Error,
       "bad.udf, line 4: the counts: a field cannot be read as a number"},
      {"CSV step of 0", 13, ".csv", "Scan step size,0\n[Scan points]\nAngle,Intensity\n11.0,1\n", Intensity_Error,
       "bad.csv, line 1: the step is zero"},
      {"CSV of points only", 13, ".csv", "10.0,1\n10.1,2\n", Interrupted, " Error reading a profile CSV-DATA file: end of file!"},
      {"CSV without scan points", 13, ".csv", "Title 1,x\n", Interrupted, " Error reading a profile CSV-DATA file: end of file!"},
      // Within a declared count, the end of the file or a line that is no point stops at its line.
      {"CSV short of the declared count", 13, ".csv", "No. of points,5\n[Scan points]\nAngle,Intensity\n10.0,1\n10.1,2\n",
       Intensity_Error, "bad.csv, line 5: \"No. of points\" announces 5 points, the file holds 2"},
      {"CSV unreadable line within the declared count", 13, ".csv",
       "No. of points,4\n[Scan points]\nAngle,Intensity\n10.0,1\n10.1,abc\n10.2,3\n", Intensity_Error,
       "bad.csv, line 5: a scan point is not an angle and an intensity"},
      {"XRDML without counts", 13, ".xrdml", xrdml(se, ""), Interrupted,
       " Error reading a profile XRDML-DATA file: <intensities unit=\"counts\"> string not found!"},
      {"XRDML cut short before the end position", 13, ".xrdml",
       xrdml(se, "<intensities unit=\"counts\">1 2 3</intensities>").substr(0, 150), Interrupted,
       " Error reading a profile XRDML-DATA file: <endPosition> string not found!"},
      {"XRDML of the counts element of later schemas", 13, ".xrdml", xrdml(se, "<counts unit=\"counts\">1 2 3</counts>"),
       Interrupted, " Error reading a profile XRDML-DATA file: <intensities unit=\"counts\"> string not found!"},
      {"XRDML start position on the positions line", 13, ".xrdml",
       "<positions axis=\"2Theta\" unit=\"deg\"><startPosition>10</startPosition>\n<endPosition>11</endPosition>\n"
       "<intensities unit=\"counts\">1 2</intensities>\n",
       Interrupted, " Error reading a profile XRDML-DATA file: <startPosition> string not found!"},
      {"XRDML non-numeric count", 13, ".xrdml", xrdml(se, "<intensities unit=\"counts\">1 x 3</intensities>"), Interrupted,
       " Error reading a profile XRDML-DATA file: error reading the intensities"},
      {"XRDML zero step", 13, ".xrdml",
       xrdml("<startPosition>10</startPosition><endPosition>10</endPosition>", "<intensities unit=\"counts\">1 2 3</intensities>"),
       Intensity_Error, "the 2Theta start and end positions: the step is zero"},
      {"XRDML without start position", 13, ".xrdml", xrdml("<endPosition>10</endPosition>", "<intensities unit=\"counts\">1 2</intensities>"),
       Interrupted, "<startPosition> string not found!"},
      // A value that is not finite stops at its line, whether it is read in free format or in
      // fixed columns, also where an unreadable value would only end the data.
      {"GSAS STD records short of the bank", 12, ".gsa", "t\nBANK 1 12 2 CONST 1000 2 0 0\n" + fmt("%2d%6d\n", 1, 10),
       Intensity_Error, "the data records of the bank"},
      {"GSAS STD count infinite", 12, ".gsa", "t\nBANK 1 3 1 CONST 1000 2 0 0\n" + fmt("%2d%6d%2d%6s%2d%6d\n", 1, 10, 1, "inf", 1, 30),
       Intensity_Error, "bad.gsa, line 3: the data records of the bank: a value is not a finite number"},
      {"GSAS ESD deviation NaN", 12, ".gsa", "t\nBANK 1 2 1 CONST 1000 2 0 0 ESD\n" + fmt("%8d%8s%8d%8d\n", 10, "nan", 20, 4),
       Intensity_Error, "bad.gsa, line 3: the data records of the bank: a value is not a finite number"},
      {"free format count NaN", 0, ".dat", "10 1 12\n1 2\nnan\n", Intensity_Error,
       "bad.dat, line 3: intensities: \"nan\" is not a finite number"},
      {"free format count beyond the range", 0, ".dat", "10 1 12\n1 1e999 3\n", Intensity_Error,
       "bad.dat, line 2: intensities: \"1e999\" is not a finite number"},
      {"free format header infinite", 0, ".dat", "title\n10 -Infinity 12\n1 2 3\n", Intensity_Error,
       "bad.dat, line 2: \"-Infinity\" is not a finite number"},
      {"Ins 5 count infinite", 5, ".dat", "a\nb\nc\n3 1 1 0 1 1\n10 1 12\n1 INF 3\n", Intensity_Error,
       "bad.dat, line 6: the counts: \"INF\" is not a finite number"},
      {"x, y, sigma NaN", 10, ".dat", "1\n2\n3\n4\n5\n6\n10 20 1\n11 NaN 1\n", Intensity_Error,
       "bad.dat, line 8: \"NaN\" is not a finite number"},
      {"UXD count NaN", 9, ".uxd", "_START=5\n_STEPSIZE=0.5\n_COUNTS\n1 2 3\n4 nan 6\n", Intensity_Error,
       "bad.uxd, line 5: \"nan\" is not a finite number"},
      {"CSV intensity infinite", 13, ".csv", "[Scan points]\nAngle,Intensity\n10.0,1\n10.5,inf\n", Intensity_Error,
       "bad.csv, line 4: \"inf\" is not a finite number"},
      {"Ins 14 intensity infinite", 14, ".dat", "t\nBANK 1\n1000 5 1\n1010 inf 1\n", Intensity_Error,
       "bad.dat, line 4: \"inf\" is not a finite number"},
      {"JCP count NaN in fixed columns", 13, ".jcp",
       "## DELTAX= 0.1\n## NPOINTS= 5\n## XYDATA= X++<Y..Y>\n" + fmt("%9.3f %11.1f%11.1f%11s%11.1f%11.1f\n", 1.0, 1.0, 2.0, "NaN", 4.0, 5.0) +
           "## END=\n",
       Intensity_Error, "bad.jcp, line 4: the data line of point 1 of 5: a value is not a finite number"},
      {"XRDML count NaN", 13, ".xrdml", xrdml(se, "<intensities unit=\"counts\">1 nan 3</intensities>"), Intensity_Error,
       "bad.xrdml, line 7: \"nan\" is not a finite number"},
      {"unknown format code", 15, ".dat", "x\n", " Invalid INSTR parameter ", "Ins =  15"},
      {"unknown negative format code", -13, ".dat", "x\n", " Invalid INSTR parameter ", "Ins = -13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed for the checks with said(): messages of an earlier case, which name the same kind of
    // file, would otherwise be found again.
    console_->lines.clear();
    const std::string file = std::string("bad") + c.ext;
    write_file(file, c.text);
    use(1, "bad", c.ext, c.ins);
    // EXPECT and not ASSERT, so one wrong message does not hide the results of the cases after it.
    EXPECT_EQ(stop_of(1), c.stop);
    EXPECT_TRUE(said(c.said)) << (console_->lines.empty() ? "" : console_->lines.back());
    EXPECT_TRUE(said("Data file " + file)) << (console_->lines.empty() ? "" : console_->lines.back());
    // The reader must leave the data file as it was, even when it gives up halfway.
    EXPECT_EQ(read_file(file), c.text);
    // A stop must still disconnect the data unit and clear the open mark. The next case uses the
    // same unit for another file, and a mark left set would make the reader's state disagree with
    // the closed unit.
    EXPECT_FALSE(file_units::is_connected(Unit::Data));
    EXPECT_EQ(job::Current().Files.Data_File_Open, 0);
  }
}

}  // namespace
}  // namespace tavrel
