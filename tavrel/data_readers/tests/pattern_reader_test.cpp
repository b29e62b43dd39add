#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "reader_test_fixture.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/data_readers/gsas_reader.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;
using testing::fmt;

constexpr const char* Intensity_Error = " Error on Intensity file, check your instr parameter! ";

std::string shared(const std::string& rel) { return std::string(KSX_SHARED_DATA) + "/" + rel; }

std::string line_fmt(const char* format, auto... v) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, v...);
  return buf;
}

// The GSAS data records of the file after its BANK line, read independently as ten fields of
// eight columns a line: the first two columns (blank or a counter number) and the last six (the
// count).
struct Gsas_Field {
  int counters;
  double count;
};
std::vector<Gsas_Field> gsas_fields(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line) && line.rfind("BANK", 0) != 0) {
  }
  std::vector<Gsas_Field> v;
  while (std::getline(in, line)) {
    line.resize(80, ' ');
    for (int k = 0; k < 10; ++k) {
      const std::string f = line.substr(8 * static_cast<std::size_t>(k), 8);
      const std::string c = f.substr(0, 2);
      const std::string n = f.substr(2);
      v.push_back({c == "  " ? 0 : std::stoi(c), n == "      " ? 0.0 : std::stod(n)});
    }
  }
  return v;
}

class PatternReader : public testing::Pattern_Test {
 protected:
  PatternReader() : Pattern_Test("data_") {}
};

// ---- GSAS ----

TEST_F(PatternReader, GsasXrayCountsOfTheRoundRobinFile) {
  auto& J = job::Current();
  const std::string path = shared("pbso4/PBSO4.XRA");
  if (!fs::exists(path)) GTEST_SKIP() << "shared data folder absent: " << path;
  use(1, shared("pbso4/PBSO4"), ".XRA", 12, 0);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 6001);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 10.0);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.025);
  EXPECT_NEAR(J.Control.Thmax(1), 160.0, 1e-9);
  EXPECT_EQ(J.Control.Constant_Step(1), 1);
  EXPECT_DOUBLE_EQ(J.Control.Variance_Ratio(1), 1.0);
  const std::vector<Gsas_Field> counts = gsas_fields(path);
  ASSERT_GE(counts.size(), 6001u);
  double ymax = 0;
  for (int i = 1; i <= 6001; ++i) {
    const double c = counts[static_cast<std::size_t>(i - 1)].count;
    const double y = c <= 1e-5 ? 1.0 : c;
    ymax = std::max(ymax, y);
    ASSERT_DOUBLE_EQ(J.Arrays.Y(i, 1), y) << "point " << i;
    ASSERT_DOUBLE_EQ(J.Arrays.VAR(i, 1), y) << "point " << i;
    ASSERT_NEAR(J.Arrays.TXV(i, 1), 10.0 + (i - 1) * 0.025, 1e-9);
    ASSERT_EQ(J.Arrays.IWW(i, 1), 1);
  }
  EXPECT_DOUBLE_EQ(J.Control.Ymax(1), ymax);
  EXPECT_NEAR(J.Arrays.TXV(6002, 1), 160.025, 1e-9);  // one abscissa beyond the last point
  EXPECT_EQ(J.Files.Data_File_Open, 0);
  EXPECT_FALSE(file_units::is_connected(Unit::Data));
  const std::string out = listing();
  EXPECT_NE(out.find(" => Reading Intensity data  =>>"), std::string::npos);
  EXPECT_NE(out.find(" -> IBANK,NCHAN,NREC:     1 6001  601"), std::string::npos);
  EXPECT_NE(out.find(" -> DATTYP          : STD"), std::string::npos);
}

TEST_F(PatternReader, GsasNeutronCountsWithCounterNumbers) {
  auto& J = job::Current();
  const std::string path = shared("pbso4/PBSO4.CWN");
  if (!fs::exists(path)) GTEST_SKIP() << "shared data folder absent: " << path;
  use(1, shared("pbso4/PBSO4"), ".CWN", 12, 1);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 2919);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 10.0);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.05);
  EXPECT_NEAR(J.Control.Thmax(1), 155.9, 1e-9);
  const std::vector<Gsas_Field> pairs = gsas_fields(path);
  ASSERT_GE(pairs.size(), 2919u);
  int tens = 0;
  for (int i = 1; i <= 2919; ++i) {
    const Gsas_Field& f = pairs[static_cast<std::size_t>(i - 1)];
    const int counters = f.counters > 0 ? f.counters : 1;
    tens += counters == 10;
    ASSERT_EQ(J.Arrays.IWW(i, 1), counters) << i;
    ASSERT_DOUBLE_EQ(J.Arrays.Y(i, 1), f.count) << i;
    ASSERT_DOUBLE_EQ(J.Arrays.VAR(i, 1), f.count / counters) << i;
    ASSERT_NEAR(J.Arrays.TXV(i, 1), 10.0 + (i - 1) * 0.05, 1e-9) << i;
  }
  EXPECT_GT(tens, 100);  // the counter numbers of two digits are read as such
}

struct Gsas_Case {
  const char* name;
  int job;
  std::string text;  // the file
  int npts;
  double thmin, step, thmax;
  int constant_step;
  double variance_ratio;  // < 0: not checked
  struct Point {
    int i;
    double x, y, var;
    int iww;
  };
  std::vector<Point> points;
};

std::vector<Gsas_Case> gsas_cases() {
  std::vector<Gsas_Case> c;
  // Counts with counter numbers: a blank counter field is 1, a zero count becomes 1.
  c.push_back({"STD pairs",
               0,
               "title\nBANK 1 3 1 CONST 1000.0 2.0 0 0\n" + line_fmt("%2d%6d%2s%6d%2d%6d", 2, 100, "", 0, 3, 30) + "\n",
               3, 10.0, 0.02, 10.04, 1, 1.0,
               {{1, 10.0, 100, 50, 2}, {2, 10.02, 1, 1, 1}, {3, 10.04, 30, 10, 3}}});
  // Time of flight: ten counts of eight columns, no unit conversion; "CONS" as many files write it.
  c.push_back({"STD time of flight, CONS",
               -1,
               "t\nBANK 2 12 2 CONS 1000.0 2.0 0 0 STD\n" + line_fmt("%8d%8d%8d%8d%8d%8d%8d%8d%8d%8d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10) +
                   "\n" + line_fmt("%8d%8d", 11, 12) + "\n",
               12, 1000.0, 2.0, 1022.0, 1, 1.0, {{1, 1000.0, 1, 1, 1}, {12, 1022.0, 12, 12, 1}}});
  // Intensities with standard deviations, five pairs a line.
  c.push_back({"ESD",
               0,
               "t\nBANK 1 6 2 CONST 2000 5 0 0 ESD\n" +
                   line_fmt("%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f", 100.0, 10.0, 400.0, 40.0, 0.0, 0.0, 50.0, 5.0,
                            10.0, 2.0) +
                   "\n" + line_fmt("%8.1f%8.1f", 20.0, 4.0) + "\n",
               6, 20.0, 0.05, 20.25, 1, (1.0 + 4.0 + 0.0 + 0.5 + 0.4 + 0.8) / 6.0,
               {{1, 20.0, 100, 100, 1}, {3, 20.1, 0, 0, 1}, {6, 20.25, 20, 16, 1}}});
  // ALT on a constant step: x stored times 32 in centidegrees; intensities F7.4 and sigmas
  // F5.4 with implied decimals; x, Thmin and Step all in degrees.
  c.push_back({"ALT CONST",
               0,
               "t\nBANK 1 2 1 CONST 1000 2 0 0 ALT\n" + line_fmt("%8d%7d%5d%8d%7d%5d", 32000, 1000000, 5000, 32064, 2000000, 10000) + "\n",
               2, 10.0, 0.02, 10.02, 1, -1,
               {{1, 10.0, 100.0, 0.25, 1}, {2, 10.02, 200.0, 1.0, 1}}});
  // ALT with variable bins: N triplets give N - 1 points, counts per 1000 units of x.
  c.push_back({"ALT RALF",
               -1,
               "t\nBANK 1 3 1 RALF 32000 64 32000 0.001 ALT\n" +
                   line_fmt("%8d%7.1f%5.1f%8d%7.1f%5.1f%8d%7.1f%5.1f", 32000, 10.0, 1.0, 32064, 30.0, 2.0, 32192, 0.0, 0.0) + "\n",
               2, 1000.0, 2.0, 1002.0, 0, -1,
               {{1, 1000.0, 5000.0, 250000.0, 1}, {2, 1002.0, 7500.0, 250000.0, 1}}});
  return c;
}

TEST_F(PatternReader, GsasDataTypesAndBinnings) {
  auto& J = job::Current();
  for (const Gsas_Case& c : gsas_cases()) {
    SCOPED_TRACE(c.name);
    write_file("bank.gsa", c.text);
    use(1, "bank", ".gsa", 12, c.job);
    J.Control.Pattern_Count = 1;
    ASSERT_EQ(stop_of(1), "");
    EXPECT_EQ(J.Control.NPTS(1), c.npts);
    EXPECT_NEAR(J.Control.Thmin(1), c.thmin, 1e-9);
    EXPECT_NEAR(J.Control.Step(1), c.step, 1e-9);
    EXPECT_NEAR(J.Control.Thmax(1), c.thmax, 1e-9);
    EXPECT_EQ(J.Control.Constant_Step(1), c.constant_step);
    if (c.variance_ratio >= 0) {
      EXPECT_NEAR(J.Control.Variance_Ratio(1), c.variance_ratio, 1e-12);
    }
    for (const auto& pt : c.points) {
      EXPECT_NEAR(J.Arrays.TXV(pt.i, 1), pt.x, 1e-9) << pt.i;
      EXPECT_NEAR(J.Arrays.Y(pt.i, 1), pt.y, 1e-9) << pt.i;
      EXPECT_NEAR(J.Arrays.VAR(pt.i, 1), pt.var, 1e-9) << pt.i;
      EXPECT_EQ(J.Arrays.IWW(pt.i, 1), pt.iww) << pt.i;
    }
  }
}

TEST_F(PatternReader, ConsecutivePatternsTakeTheBanksOfOneFile) {
  auto& J = job::Current();
  // Bank 2 leaves out its binning: it keeps the type and coefficients of bank 1.
  write_file("two.gsa", "title\nBANK 1 2 1 CONST 1000 2 0 0 STD\n" + line_fmt("%8d%8d", 10, 20) + "\nBANK 2 3 1\n" +
                            line_fmt("%8d%8d%8d", 30, 40, 50) + "\n");
  write_file("other.gsa", "x\nBANK 7 1 1 CONST 500 1 0 0\n      99\n");
  use(1, "two", ".gsa", 12);
  use(2, "two", ".gsa", 12);
  use(3, "other", ".gsa", 12);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Files.Data_File_Open, -1);
  ASSERT_EQ(stop_of(2), "");
  EXPECT_EQ(J.Files.Data_File_Open, 0);
  ASSERT_EQ(stop_of(3), "");
  EXPECT_EQ(J.Control.NPTS(1), 2);
  EXPECT_EQ(J.Control.NPTS(2), 3);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(3, 2), 50.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(2), 10.0);
  EXPECT_DOUBLE_EQ(J.Control.Step(2), 0.02);
  EXPECT_EQ(J.Files.Bank_Number, 7);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(1, 3), 99.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(3), 5.0);
}

TEST_F(PatternReader, AFileKeptForAPatternThatReadsNothingIsNotReadByTheNextName) {
  // Pattern 2 names the file of pattern 1 but reads no data; pattern 3 reads its own file from
  // its start.
  write_file("a.gsa", "t\nBANK 1 1 1 CONST 1000 2 0 0\n      11\nBANK 2 1 1 CONST 1000 2 0 0\n      22\n");
  write_file("b.gsa", "t\nBANK 1 1 1 CONST 1000 2 0 0\n      33\n");
  use(1, "a", ".gsa", 12);
  use(2, "a", ".gsa", 12);
  use(3, "b", ".gsa", 12);
  ASSERT_EQ(stop_of(1), "");
  ASSERT_EQ(stop_of(3), "");
  EXPECT_DOUBLE_EQ(job::Current().Arrays.Y(1, 3), 33.0);
}

TEST_F(PatternReader, GsasBankLineSearchAndRangeCut) {
  auto& J = job::Current();
  const std::string bank = "BANK 1 4 1 CONST 1000 500 0 0 ESD\n" +
                           line_fmt("%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f%8.1f", 1.0, 1.0, 2.0, 1.0, 3.0, 1.0, 4.0, 1.0) + "\n";
  J.Control.Pattern_Count = 1;
  // Six heading lines: the BANK line is the seventh and is found.
  write_file("h7.gsa", "1\n2\n3\n4\n5\n6\n" + bank);
  use(1, "h7", ".gsa", 12, -1);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 4);
  // A TOFRG range cuts ESD data: 1.0 as the lower limit cuts nothing, 1200 to 2200 keeps two.
  J.Control.TOF_Range1(1) = 1.0;
  J.Control.TOF_Range2(1) = 20000.0;
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 4);
  J.Control.TOF_Range1(1) = 1200.0;
  J.Control.TOF_Range2(1) = 2200.0;
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 2);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 1500.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 2000.0);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(1, 1), 2.0);
  // The eighth line is too late; a lower-case "bank" is no BANK line.
  J.Control.TOF_Range1(1) = J.Control.TOF_Range2(1) = 0.0;
  write_file("h8.gsa", "1\n2\n3\n4\n5\n6\n7\n" + bank);
  use(1, "h8", ".gsa", 12, -1);
  EXPECT_EQ(stop_of(1), " => Error in the input GSAS-file: BANK not found!");
  write_file("lower.gsa", "t\nbank 1 4 1 CONST 1000 500 0 0 ESD\n");
  use(1, "lower", ".gsa", 12, -1);
  EXPECT_EQ(stop_of(1), " => Error in the input GSAS-file: BANK not found!");
}

// Every bad data file stops with its message, names the file and line where it can, leaves the
// file as it was and closes it.
TEST_F(PatternReader, BadDataFilesStopWithTheirMessages) {
  auto& J = job::Current();
  const struct {
    const char* name;
    int ins;
    std::string text;
    std::string stop;
    std::string said;  // part of a message line before the stop
  } cases[] = {
      {"truncated bank", 12, "t\nBANK 1 25 3 CONST 1000 2 0 0\n" + std::string(10, ' ') + "1       2       3       4       5       6       7       8       9      10\n", Intensity_Error,
       "the file ends after 10 of 25 points"},
      {"non-numeric count", 12, "t\nBANK 1 3 1 CONST 1000 2 0 0\n  10  xx  30\n", Intensity_Error, "line 3"},
      {"no channel count", 12, "t\nBANK 1\n", Intensity_Error, "no number of channels"},
      {"channel count not an integer", 12, "t\nBANK 1 3.5 1 CONST 1000 2 0 0\n", Intensity_Error,
       "item 2 of the BANK line"},
      {"zero step", 12, "t\nBANK 1 2 1 CONST 1000 0 0 0\n  10  20\n", Intensity_Error, "zero or negative"},
      {"STD with RALF", 12, "t\nBANK 1 2 1 RALF 1000 2 0 0\n", " => Only BINTYP=CONST is allowed for standard data",
       " => Data file data.dat, line 2: binning RALF"},
      {"ESD with RALF", 12, "t\nBANK 1 2 1 RALF 1000 2 0 0 ESD\n", " => Only BINTYP=CONST is allowed for ESD data", ""},
      {"ALT with SLOG", 12, "t\nBANK 1 2 1 SLOG 1000 2 0 0 ALT\n", " => Only BINTYP=RALF or CONST is allowed for ALT data",
       ""},
      {"unknown data type", 12, "t\nBANK 1 2 1 CONST 1000 2 0 0 FXYE\n", Intensity_Error, "FXYE"},
      {"more channels than points", 12, "t\nBANK 1 7001 701 CONST 1000 2 0 0\n", " Too many points ",
       " => Program can handle 7000 points,  7001 points were input"},
      {"free format: no header", 0, "! only a comment\n", " End of file *.DAT ", "no header line"},
      {"free format: eight titles", 0, "a\nb\nc\nd\ne\nf\ng\nh\n10 1 12\n", Intensity_Error, "eight lines"},
      {"free format: counts missing", 0, "10 1 14\n1 2 3\n", Intensity_Error, "end of file after 3 of 5 values"},
      {"free format: not a count", 0, "10 1 12\n1 two 3\n", Intensity_Error, "\"two\" is not a number"},
      // A step of 0 gives no count (the point index of a position would divide by it).
      {"free format: zero step", 0, "12 0 10\n1 2 3\n", Intensity_Error, "data.dat, line 1: the step of the header line is zero"},
      {"free format: BANK line of zero step", 0, "BANK" + fixfmt::pad(" 1  2", 37) + "     5.0 0.0\n1 2\n",
       Intensity_Error, "data.dat, line 1: the step of the BANK line is zero"},
      {"x, y, sigma: sigma missing", 10, "1\n2\n3\n4\n5\n6\n10 20 1\n11 30\n", " Program interrupted",
       " Error reading a profile DATA file:"},
      {"x, y, sigma: one point", 10, "1\n2\n3\n4\n5\n6\n10 20 1\n", Intensity_Error, "fewer than two"},
      {"x, y, sigma: INTER with four fields", 10, "XYDATA\nINTER 1 1 2\n", " Program interrupted",
       "at line:      2"},
      {"x, y, sigma: zero interpolation step", 10, "XYDATA\nINTER 1 1 1 0\n3\n4\n5\n6\n10 2 1\n11 3 1\n", Intensity_Error,
       "interpolation step"},
      {"invalid format code", 15, "x\n", " Invalid INSTR parameter ", "Ins =  15"},
      {"invalid negative format code", -5, "x\n", " Invalid INSTR parameter ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console_->lines.clear();
    J.Control.Pattern_Count = 1;
    write_file("data.dat", c.text);
    use(1, "data", ".dat", c.ins);
    EXPECT_EQ(stop_of(1), c.stop);
    if (!c.said.empty()) {
      EXPECT_TRUE(said(c.said)) << (console_->lines.empty() ? "" : console_->lines[0]);
    }
    EXPECT_EQ(read_file("data.dat"), c.text);
    EXPECT_FALSE(file_units::is_connected(Unit::Data));
    EXPECT_EQ(J.Files.Data_File_Open, 0);
  }
  // The file named by the control file is absent under every extension.
  use(1, "absent", "", 12);
  EXPECT_EQ(stop_of(1),
            " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=absent Unit: 4\n    (" +
                std::system_category().message(ENOENT) + ")");
  // The point limit names both counts in the listing.
  EXPECT_NE(listing().find("                       7001 points were input"), std::string::npos);
}

// ---- Free-format layouts ----

// The round-robin X-ray counts written in the two free-format layouts read back to the points of
// the GSAS file.
// The counts of the header line are those its formula gives: a negative step counts down, and a
// range of Thmax below Thmin or a BANK line of no or a negative count reads no point (the run then
// finds no reflection under any point and stops there).
TEST_F(PatternReader, FreeFormatCountsAsTheHeaderGivesThem) {
  auto& J = job::Current();
  const struct {
    const char* name;
    std::string text;
    int points;
  } cases[] = {
      {"negative step", "12 -1 10\n1 2 3\n", 3},
      {"Thmin above Thmax", "20 0.02 10\n1 2 3\n", 0},
      {"BANK line without points", "BANK" + fixfmt::pad(" 1  0", 37) + "     5.0 0.5\n1 2\n", 0},
      {"BANK line with a negative count", "BANK" + fixfmt::pad(" 1 -4", 37) + "     5.0 0.5\n1 2\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    J.Control.Pattern_Count = 1;
    write_file("data.dat", c.text);
    use(1, "data", ".dat", 0);
    EXPECT_EQ(stop_of(1), "");
    EXPECT_EQ(J.Control.NPTS(1), c.points);
  }
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.5);
}

// A UDF header without DataAngleRange keeps the pattern's range; the count is taken at the
// ScanStepSize line from the range known there; the header is listed in the order of its lines.
TEST_F(PatternReader, UdfHeaderKeepsThePatternsRangeAndIsListedInItsOrder) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("data.udf", "ScanStepSize, 1.0,/\nSampleIdent,quartz,/\nRawScan\n       1        2        3        4        5\n");
  use(1, "data", ".udf", 13);
  J.Control.Thmin(1) = 5.0;
  J.Control.Thmax(1) = 9.0;
  J.Control.Step(1) = 0.5;
  EXPECT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 5);  // trunc((9 - 5) / 1 + 1.2)
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 1.0);
  EXPECT_DOUBLE_EQ(J.Arrays.TXV(5, 1), 9.0);
  const std::string out = listing();
  const std::size_t step = out.find(" -> Scan step size:"), sample = out.find(" -> Sample Identification: quartz,/\n");
  ASSERT_NE(step, std::string::npos) << out;
  ASSERT_NE(sample, std::string::npos) << out;
  EXPECT_LT(step, sample) << out;
  EXPECT_EQ(out.find(" -> Data angle range:"), std::string::npos) << out;
}

// The JCP header is listed in the order of its lines, after-data lines too: the title from the
// column after the equals sign, the count as declared, an edge angle that is no number as the
// pattern held it (no stop), a wavelength that is no number not at all.
TEST_F(PatternReader, JcpHeaderListedInTheOrderOfItsLines) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("data.jcp", "## TITLE= quartz\n##$WAVELENGTH ALPHA1= x\n## NPOINTS= 7\n## FIRSTX= bad\n## DELTAX= 1\n"
                         "## XYDATA= X++<Y..Y>\n" +
                             fmt("%9.3f %11.1f%11.1f%11.1f%11.1f%11.1f\n%9.3f %11.1f%11.1f\n", 5.0, 1.0, 2.0, 3.0, 4.0, 5.0,
                                 10.0, 6.0, 7.0) +
                             "## LASTX= 11\n## END=\n");
  use(1, "data", ".jcp", 13);
  J.Control.Thmin(1) = 5.0;
  EXPECT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 7);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 5.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 11.0);
  EXPECT_DOUBLE_EQ(J.Arrays.TXV(7, 1), 11.0);
  const std::string out = listing();
  EXPECT_NE(out.find(" -> Title:  quartz\n -> No. of points:     7\n -> Initial angle:    5.00000\n"
                     " -> Scan step size:   1.000000\n -> Final   angle:   11.00000\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("wavelength"), std::string::npos) << out;
}

// A JCP count above the point limit stops at its line with the point-limit messages; a blank
// intensity within the count stops at its line.
TEST_F(PatternReader, JcpCountAboveThePointLimitAndBlankIntensities) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("data.jcp", "## DELTAX= 1\n## NPOINTS= 7001\n## XYDATA= X++<Y..Y>\n");
  use(1, "data", ".jcp", 13);
  EXPECT_EQ(stop_of(1), " Too many points ");
  EXPECT_NE(listing().find(" => Program can handle 7000 points,"), std::string::npos) << listing();
  EXPECT_NE(listing().find("\n                       7001 points were input"), std::string::npos) << listing();
  write_file("data.jcp", "## DELTAX= 1\n## NPOINTS= 5\n## XYDATA= X++<Y..Y>\n" +
                             fmt("%9.3f %11.1f%11.1f%11.1f\n", 5.0, 1.0, 2.0, 3.0) + "## END=\n");
  use(1, "data", ".jcp", 13);
  EXPECT_EQ(stop_of(1), " Error on Intensity file, check your instr parameter! ");
}

// UDF: a wavelength that is no number is passed over; a count above the point limit stops at
// the ScanStepSize line with the point-limit messages; a range that cannot be read stops.
TEST_F(PatternReader, UdfWavelengthsPassedOverAndCountAboveThePointLimit) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("data.udf", "LabdaAlpha1,abc,/\nDataAngleRange, 10.0, 11.0,/\nScanStepSize, 0.5,/\nRawScan\n"
                         "       1        2        3\n");
  use(1, "data", ".udf", 13);
  EXPECT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 3);
  EXPECT_EQ(listing().find("wavelength"), std::string::npos) << listing();
  write_file("data.udf", "DataAngleRange, 10.0, 80.0,/\nScanStepSize, 0.01,/\nRawScan\n       1\n");
  EXPECT_EQ(stop_of(1), " Too many points ");
  EXPECT_NE(listing().find("\n                       7001 points were input"), std::string::npos) << listing();
  write_file("data.udf", "DataAngleRange, 10.0,/\nScanStepSize, 0.5,/\nRawScan\n       1\n");
  EXPECT_EQ(stop_of(1), " Error on Intensity file, check your instr parameter! ");
}

// The CSV header is listed in the order of its lines, the title from column 8; a wavelength
// or a step that is no number leaves its field as it was; a declared count above the point
// limit stops with the point-limit messages.
TEST_F(PatternReader, CsvHeaderListedInTheOrderOfItsLines) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("data.csv", "No. of points,2\nTitle 1,quartz\nK-Alpha1 wavelength,abc\nScan step size,x\n[Scan points]\n"
                         "Angle,Intensity\n10.0,1\n10.5,0\n");
  use(1, "data", ".csv", 13);
  J.Control.Step(1) = 0.5;
  EXPECT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 2);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.5);
  const std::string out = listing();
  EXPECT_NE(out.find(" -> No. of points:     2\n -> Title of data file: ,quartz\n -> Scan step size:   0.500000\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("wavelength"), std::string::npos) << out;
  write_file("data.csv", "No. of points,7001\n[Scan points]\nAngle,Intensity\n10.0,1\n");
  EXPECT_EQ(stop_of(1), " Too many points ");
}

TEST_F(PatternReader, FreeFormatLayoutsReadTheRoundRobinCounts) {
  auto& J = job::Current();
  const std::string path = shared("pbso4/PBSO4.XRA");
  if (!fs::exists(path)) GTEST_SKIP() << "shared data folder absent: " << path;
  J.Control.Pattern_Count = 1;
  use(1, shared("pbso4/PBSO4"), ".XRA", 12, 0);
  ASSERT_EQ(stop_of(1), "");
  const int n = J.Control.NPTS(1);
  std::vector<double> x(n + 1), y(n + 1), v(n + 1);
  for (int i = 1; i <= n; ++i) x[i] = J.Arrays.TXV(i, 1), y[i] = J.Arrays.Y(i, 1), v[i] = J.Arrays.VAR(i, 1);

  std::ostringstream ins0, ins10;
  ins0 << "! PbSO4, Cu Ka\nPbSO4 round robin\n  10.000 0.025 160.000  TSAMP 295.5\n";
  ins10 << "XYDATA\nPbSO4 round robin\nTEMP 295.5\nINTER 1.0 1.0 0 0.0\n! comment\nlast heading line\n";
  for (int i = 1; i <= n; ++i) {
    ins0 << y[i] << (i % 10 == 0 ? "\n" : " ");
    ins10 << line_fmt("%.3f %.0f %.6f\n", x[i], y[i], std::sqrt(v[i]));
  }
  write_file("xra0.dat", ins0.str());
  write_file("xra10.dat", ins10.str());
  for (int ins : {0, 10}) {
    SCOPED_TRACE(ins);
    use(1, ins == 0 ? "xra0" : "xra10", ".dat", ins, 0);
    ASSERT_EQ(stop_of(1), "");
    ASSERT_EQ(J.Control.NPTS(1), n);
    EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 10.0);
    EXPECT_NEAR(J.Control.Step(1), 0.025, 1e-9);
    EXPECT_NEAR(J.Control.Thmax(1), 160.0, 1e-9);
    EXPECT_DOUBLE_EQ(J.Control.Tsample(1), 295.5);
    EXPECT_EQ(J.Control.Constant_Step(1), ins == 0 ? 1 : 0);
    for (int i = 1; i <= n; ++i) {
      ASSERT_NEAR(J.Arrays.TXV(i, 1), x[i], 1e-9) << i;
      ASSERT_DOUBLE_EQ(J.Arrays.Y(i, 1), y[i]) << i;
      ASSERT_NEAR(J.Arrays.VAR(i, 1), v[i], 1e-6 * v[i]) << i;
    }
  }
}

TEST_F(PatternReader, FreeFormatBankHeadersAndThinning) {
  auto& J = job::Current();
  // Bank number and count in columns 5 to 41, Thmin and Step in columns 47 to 90.
  auto bank = [](const char* counts, const char* range) { return "BANK" + fixfmt::pad(counts, 37) + "     " + range + "\n"; };
  write_file("banks.dat", bank(" 1  4", "5.0 0.5") + "1 2\n3 4\n" + bank(" 2  3", "8.0 1.0") + "7 8 9\n");
  use(1, "banks", ".dat", 0);
  use(2, "banks", ".dat", 0);
  J.Control.Pattern_Count = 2;
  J.Control.Ste(2) = 2;
  ASSERT_EQ(stop_of(1), "");
  ASSERT_EQ(stop_of(2), "");
  EXPECT_EQ(J.Control.NPTS(1), 4);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 6.5);
  EXPECT_DOUBLE_EQ(J.Arrays.TXV(4, 1), 6.5);
  EXPECT_EQ(J.Files.Bank_Number, 2);
  // Every second point of the three: one point is left, and Step doubled.
  EXPECT_EQ(J.Control.NPTS(2), 1);
  EXPECT_DOUBLE_EQ(J.Control.Step(2), 2.0);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(1, 2), 7.0);

  // Thinning by 3 of 100 points keeps points 1, 4, 7, ...
  std::ostringstream f;
  f << "1.0 0.1 10.9\n";
  for (int i = 1; i <= 100; ++i) f << i << "\n";
  write_file("hundred.dat", f.str());
  J.Control.Pattern_Count = 1;
  use(1, "hundred", ".dat", 0);
  J.Control.Ste(1) = 3;
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 33);
  EXPECT_NEAR(J.Control.Step(1), 0.3, 1e-12);
  EXPECT_NEAR(J.Control.Thmax(1), 1.0 + 32 * 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(33, 1), 97.0);
  EXPECT_NEAR(J.Arrays.TXV(2, 1), 1.3, 1e-12);
}

TEST_F(PatternReader, XYSigmaWeightsAndInterpolation) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  // Sigmas all zero: the variances are the counts, and a zero count gets the variance 1 of a
  // zero count, not the weight of a count of 1e-5.
  write_file("counts.dat", "1\n2\n3\n4\n5\n6\n10 100 0\n11 0 0\n12 -5 0\n13 400 0\n");
  use(1, "counts", ".dat", 10);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 4);
  EXPECT_DOUBLE_EQ(J.Arrays.VAR(1, 1), 100.0);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(2, 1), 1e-5);
  EXPECT_DOUBLE_EQ(J.Arrays.VAR(2, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Arrays.VAR(3, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Variance_Ratio(1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 1.0);

  // Normalised data keep their small sigmas; a negative intensity keeps its sigma; a missing
  // sigma among given ones takes the variance 1; the all-zero line is dropped.
  write_file("norm.dat", "1\n2\n3\n4\n5\n6\n0 0 0\n1.0 0.002 0.001\n1.5 -0.001 0.002\n2.0 30 0\n");
  use(1, "norm", ".dat", 10);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 3);
  EXPECT_NEAR(J.Arrays.VAR(1, 1), 1e-6, 1e-18);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(2, 1), 1e-5);
  EXPECT_NEAR(J.Arrays.VAR(2, 1), 4e-6, 1e-18);
  EXPECT_DOUBLE_EQ(J.Arrays.VAR(3, 1), 1.0);

  // Without the heading lines 1 to 6 are comments, also when they hold numbers; a point of zeros
  // after ten points is dropped and the data go on.
  std::string later = "1\n2\n3\n4\n5 5 1\n6 6 1\n";
  for (int i = 1; i <= 11; ++i) later += std::to_string(10 + i) + " 5 1\n" + (i == 10 ? "0 0 0\n" : "");
  write_file("later.dat", later);
  use(1, "later", ".dat", 10);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 11);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 11.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 21.0);
  EXPECT_NE(listing().find(" -> COMMENT: 6 6 1"), std::string::npos);
  EXPECT_NE(listing().find("    First 6 lines are considered as COMMENTS"), std::string::npos);

  // The limits of a time-of-flight range hold for x as the file gives it, before fac_x.
  J.Control.TOF_Range1(1) = 1500.0;
  J.Control.TOF_Range2(1) = 2500.0;
  write_file("tof.dat", "XYDATA\nINTER 10.0 1.0 0 0.0\n3\n4\n5\n6\n1000 5 1\n2000 5 1\n2400 5 1\n3000 5 1\n");
  use(1, "tof", ".dat", 10);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 2);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 20000.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 24000.0);
  J.Control.TOF_Range1(1) = J.Control.TOF_Range2(1) = 0.0;

  // Scale factors and the interpolation onto a constant step: points already on the step come
  // back unchanged (also below 1); irregular points are interpolated without a floor.
  write_file("grid.dat", "XYDATA\nINTER 2.0 10.0 2 0.5\nTEMP 12.5\n3\n4\n5\nskipped line\n"
                         "1.0 0.01 0.01\n1.25 0.04 0.01\n1.5 0.09 0.01\n1.75 0.16 0.01\n");
  use(1, "grid", ".dat", 10);
  J.Control.Rpa = 0;
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.Constant_Step(1), 1);
  ASSERT_EQ(J.Control.NPTS(1), 4);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 2.0);
  EXPECT_DOUBLE_EQ(J.Control.Step(1), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Tsample(1), 12.5);
  EXPECT_EQ(J.Control.Numor(1), 1);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(J.Arrays.Y(i, 1), 0.1 * i * i, 1e-12) << i;
    EXPECT_NEAR(J.Arrays.VAR(i, 1), 0.01, 1e-12) << i;
    EXPECT_NEAR(J.Arrays.TXV(i, 1), 1.5 + 0.5 * i, 1e-12) << i;
  }
  const std::string out = listing();
  EXPECT_NE(out.find(" -> Input X-values multiplied internally by       2.0000"), std::string::npos);
  EXPECT_NE(out.find(" -> XY-DATA are supplied with constant STEP =  0.50000"), std::string::npos);

  write_file("irregular.dat", "XYDATA\nINTER 1 1 1 0.1\n3\n4\n5\n6\n0.0 0.0 0.1\n0.15 0.0225 0.1\n0.3 0.09 0.1\n0.5 0.25 0.1\n");
  use(1, "irregular", ".dat", 10);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 6);
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 0.5);
  EXPECT_LT(J.Arrays.Y(2, 1), 0.05);  // no floor at 1
  for (int i = 1; i <= 6; ++i) EXPECT_GT(J.Arrays.VAR(i, 1), 0.0);

  // More points than MaxPOINT stop instead of being cut off.
  J.Run_Dimensions.MaxPOINT = 3;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  write_file("many.dat", "1\n2\n3\n4\n5\n6\n1 1 1\n2 1 1\n3 1 1\n4 1 1\n5 1 1\n");
  use(1, "many", ".dat", 10);
  EXPECT_EQ(stop_of(1), " Too many points ");
  EXPECT_TRUE(said(" => Program can handle    3 points,     5 points were input"));

  // Multidetector counts: the line before the end line, whose points are not kept, must fit too.
  J.Run_Dimensions.MaxPOINT = 25;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  std::string pairs;
  for (int k = 0; k < 10; ++k) pairs += " 1   100";
  const std::string qc5 = "t\n" + std::string(16, ' ') + "   0.100\n  10.000\n    1000    1000\n";
  write_file("qc5.dat", qc5 + pairs + "\n" + pairs + "\n" + pairs + "\n 0 -1000\n");
  use(1, "qc5", ".dat", 6);
  EXPECT_EQ(stop_of(1), " Too many points ");
  EXPECT_TRUE(said(" => Program can handle   25 points,    30 points were input"));
  write_file("qc5.dat", qc5 + pairs + "\n" + pairs + "\n 0 -1000\n");
  use(1, "qc5", ".dat", 6);
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 10);
}

TEST_F(PatternReader, DattLinesOfTheRunFile) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  J.Control.Rpa = 1;
  ASSERT_EQ(file_units::open(Unit::Rpa, "job.rpa", file_units::Mode::Write), file_units::IO_OK);
  write_file("t.dat", "10 1 12 TSAMP 4.25\n1 2 3\n");
  use(1, "t", ".dat", 0);
  J.Control.Numor(1) = 123;
  J.Files.Bank_Number = 2;
  ASSERT_EQ(stop_of(1), "");
  file_units::close(Unit::Rpa);
  EXPECT_EQ(read_file("job.rpa"), "DATT      123   2        4.25\n");
}

// TSAMP is read from the Thmin Step Thmax line only, an unreadable value gives 0; a comment has
// its "!" or "#" in the first column (an indented one is a title line).
TEST_F(PatternReader, FreeFormatTsampOnTheHeaderLineAndCommentsInTheFirstColumn) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  struct Case {
    const char* text;
    double tsample;
    const char* stop;
  } cases[] = {
      {"10 1 12 TSAMP 295.5\n1 2 3\n", 295.5, ""},
      {"10 1 12 TSAMP warm\n1 2 3\n", 0.0, ""},
      {"Title TSAMP 77 K\n10 1 12\n1 2 3\n", -1.0, ""},
      {"a\nb\nc\nd\ne\nf\n ! g\nh\n10 1 12\n1 2 3\n", -1.0, " Error on Intensity file, check your instr parameter! "},
      {"a\nb\nc\nd\ne\nf\n! g\n# h\ni\n10 1 12\n1 2 3\n", -1.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    J.Control.Tsample(1) = -1.0;
    write_file("t.dat", c.text);
    use(1, "t", ".dat", 0);
    EXPECT_EQ(stop_of(1), c.stop);
    if (*c.stop == 0) {
      EXPECT_DOUBLE_EQ(J.Control.Tsample(1), c.tsample);
    }
  }
}

// The PANalytical reader is chosen by the extension as each format is spelt; another
// extension stops the run, naming the file, where it would have left the pattern without points.
TEST_F(PatternReader, PanalyticalExtensionsAsSpeltAndOthersStop) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("scan.Csv", "[Scan points]\nAngle,Intensity\n10.0,5\n10.5,7\n");
  use(1, "scan", ".Csv", 13);
  EXPECT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Control.NPTS(1), 2);
  for (const char* ext : {".cSv", ".dat"}) {
    SCOPED_TRACE(ext);
    write_file(std::string("scan") + ext, "10.0,5\n10.5,7\n11.0,9\n");
    use(1, "scan", ext, 13);
    EXPECT_EQ(stop_of(1), " Error on Intensity file, check your instr parameter! ");
    EXPECT_TRUE(said(std::string(" => Data file scan") + ext + ": the extension \"" + ext +
                     "\" is none of the PANalytical formats"));
  }
}

}  // namespace
}  // namespace tavrel
