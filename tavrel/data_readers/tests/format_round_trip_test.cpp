// The round-robin PbSO4 X-ray counts re-written in the layout of every pattern format, read back
// through Read_Pattern_Data to the same points, steps, variances and monitors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "reader_test_fixture.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/global_arrays.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::fmt;
using testing::write_file;

// The reference pattern: x and counts of the GSAS file, 1-based.
struct Xra {
  // Number of points. Both vectors hold n + 1 elements and element 0 is unused, so i = 1 is the
  // first point here as it is in the program's arrays.
  int n = 0;
  // The counts have to be whole numbers: most writers print them without decimals, and the values
  // read back are compared to about 1e-9.
  std::vector<double> x, y;
};

// What a format reads back: point i's x, intensity, variance and counter number.
struct Point {
  // var is the expected entry of VAR, a variance: layouts that carry standard deviations have to
  // square them first.
  double x, y, var;
  // Layouts without counter numbers leave this at 1, and the test then expects 1 in IWW.
  int iww = 1;
};

// One row of the test table. write turns the reference pattern into the text of a file, and point
// works out independently what the reader should store for point i of that file. The two have to
// agree on rounding, counter numbers and monitors, so a change to one usually needs the same
// change in the other.
struct Round_Trip {
  const char* name;
  int ins;
  const char* ext;
  std::function<std::string(const Xra&)> write;
  // Points expected from the file, which may be fewer than the reference has: 400 for Ins 2 and
  // 6000 for Ins 6.
  int npts;
  double thmin, step, thmax;
  // Expected Constant_Step: 1 in the rows whose x values follow from a start and a step, 0 in the
  // triplet, JCP and CSV rows, whose points carry their own x.
  int constant_step;
  std::function<Point(const Xra&, int)> point;
  double variance_ratio = -1;  // < 0: the mean of VAR / max(Y, 0.001) over the points; 0: not checked
  double tsample = -1;         // < 0: not checked
};

// Counter numbers 1 to 4 in turn, and a square root as a file writes it.
int counters(int i) { return 1 + i % 4; }
// Rounds the root to the decimals of the file, so that the expected variance carries the same
// loss. With "%.1f" a count of 200 gives 14.1, whose square is 198.81 and not 200.
double sq(double v, const char* format) { return std::stod(fmt(format, std::sqrt(v))); }

// The full-range rows expect 6001 points because (160 - 10) / 0.025 = 6000 steps. The headers hold
// these numbers as fixed text, so the rows only suit a reference pattern of that range and length.
std::vector<Round_Trip> cases() {
  std::vector<Round_Trip> c;
  // Used by the Ins -4 row only. Its lambda captures the value by copy, since the lambda is called
  // after this function has returned.
  const double tau = 2.4621e-6;

  // The variance is the count divided by its counter number: point 3 has counter 4, so a count of
  // 200 there expects 50. The expected Variance_Ratio is still 1.0, not the mean of those
  // quotients.
  c.push_back({"Ins 1 QA7 pairs", 1, ".dat",
               [](const Xra& r) {
                 std::string s = "  10.000   0.025 160.000\n";
                 // Each pair takes eight columns, two for the counter and six for the count; a
                 // count of seven digits would shift the rest of its line. Point 6001 stands alone
                 // on the last line, which the newline after the loop ends.
                 for (int i = 1; i <= r.n; ++i) s += fmt("%2d%6.0f", counters(i), r.y[i]) + (i % 10 == 0 ? "\n" : "");
                 return s + "\n";
               },
               6001, 10.0, 0.025, 160.0, 1,
               [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i] / counters(i), counters(i)}; }, 1.0});

  // Only the first 400 counts are used, on a grid of their own: x is 10.0 + 0.2 (i - 1), which
  // ends at 10.0 + 0.2 * 399 = 89.8.
  c.push_back({"Ins 2 400 channels", 2, ".dat",
               [](const Xra& r) {
                 // The 4711 of the third line is the value expected back in Tsample.
                 std::string s = "12-DEC-89\nPbSO4 slice\n  7 4711\nfirst text\nsecond text\n";
                 for (int j = 1; j <= 40; ++j) {
                   // Only the first line fills the leading seven columns; the others leave them
                   // blank so that the counts stay in the same columns.
                   s += j == 1 ? fmt("%7.3f", 5.0) : std::string(7, ' ');
                   for (int k = 1; k <= 10; ++k) s += fmt("%6.0f", r.y[10 * (j - 1) + k]);
                   s += "\n";
                 }
                 return s;
               },
               400, 10.0, 0.2, 89.8, 1,
               [](const Xra& r, int i) {
                 // The two end channels are expected to take the count of their inner neighbour:
                 // point 1 that of channel 2, point 400 that of channel 399.
                 const int from = i == 1 ? 2 : i == 400 ? 399 : i;
                 return Point{10.0 + 0.2 * (i - 1), r.y[from], r.y[from]};
               },
               1.0, 4711.0});

  c.push_back({"Ins 3 QB3 block", 3, ".dat",
               [](const Xra& r) {
                 std::string s = "    1\n PbSO4 run 22-SEP-89 QB3 data  round robin\n 3 4711\n";
                 // Elements 2, 8 and 11 are the start, the step and the temperature the row
                 // expects back. The others just hold their position number, so a reader that
                 // takes the wrong column gets a visibly wrong value. No end angle is given: 160.0
                 // has to follow from the start, the step and the 6001 points.
                 const double v[12] = {1, 2, 10.0, 4, 5, 6, 7, 8, 0.025, 10, 11, 295.0};
                 s += fmt("%13.0f%9.0f ", v[0], v[1]);
                 for (int k = 2; k < 12; ++k) s += fmt("%8.3f ", v[k]);
                 s += "\n" + fmt("%4d", r.n) + " points\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%2d%8.0f", counters(i), r.y[i]) + (i % 10 == 0 ? "\n" : "");
                 return s + "\n         2\n";
               },
               6001, 10.0, 0.025, 160.0, 1,
               [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i] / counters(i), counters(i)}; }, 1.0, 295.0});

  c.push_back({"Ins 4 counts and sigmas", 4, ".dat",
               [](const Xra& r) {
                 std::string s = "! PbSO4\n   10.0 0.025 160.0\n";
                 // Counts and sigmas alternate line by line in groups of ten. This makes 601
                 // groups, the last of them holding point 6001 alone, which is why the inner loop
                 // also stops at r.n.
                 for (int j = 0; j * 10 < r.n; ++j) {
                   std::string counts, sigmas;
                   for (int i = 10 * j + 1; i <= 10 * j + 10 && i <= r.n; ++i) {
                     counts += fmt("%8.0f", r.y[i]);
                     sigmas += fmt("%8.1f", std::sqrt(r.y[i]));
                   }
                   s += counts + "\n" + sigmas + "\n";
                 }
                 return s;
               },
               6001, 10.0, 0.025, 160.0, 1,
               [](const Xra& r, int i) { return Point{r.x[i], r.y[i], std::pow(sq(r.y[i], "%.1f"), 2)}; }});

  // Two raw scans joined at 85 degrees; monitors that change from point to point and a
  // normalising monitor of 1000.
  c.push_back({"Ins -4 raw scans", -4, ".dat",
               [](const Xra& r) {
                 std::string s = "OCT85PbSO4 synchrotron scans\n       2  1000.0       0.0\n";
                 // Writes one scan: a line with its start, step and end, then one line per point
                 // with the count and its monitor behind 24 blanks. The monitors run through 1010,
                 // 1020 and 1000.
                 auto scan = [&](int from, int to) {
                   s += fmt("%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f\n", r.x[from], 0.025, r.x[to], 1.0, 0.0, 0.0);
                   for (int i = from; i <= to; ++i)
                     s += std::string(24, ' ') + fmt("%7.0f %7d\n", r.y[i], 1000 + 10 * (i % 3));
                 };
                 // Point 3001, at 10 + 3000 * 0.025 = 85 degrees, is written in both scans with
                 // the same count and monitor. The file so has 6002 point lines, but the joined
                 // pattern is expected to have 6001 points.
                 scan(1, 3001);
                 scan(3001, r.n);
                 return s;
               },
               6001, 10.0, 0.025, 160.0, 1,
               [tau](const Xra& r, int i) {
                 // The intensity is divided once by t * m / 1000 and the variance by its square.
                 // For a count of 10000 at i = 1, t = 0.975379 and m = 1010, which gives about
                 // 10150.9 for the intensity and 10304.1 for the variance.
                 const double t = 1.0 - tau * r.y[i], m = 1000 + 10 * (i % 3);
                 return Point{r.x[i], r.y[i] / t * 1000.0 / m, r.y[i] / std::pow(t * m / 1000.0, 2)};
               }});

  c.push_back({"Ins 5 K5.3 with sigmas", 5, ".dat",
               [](const Xra& r) {
                 // The fourth number of the line after the comment is 1 here, where a block of
                 // sigmas follows the counts, and 0 in the next row, which has none.
                 std::string s = "PbSO4\nround robin\nK5.3 layout\n ! a comment\n 6001 295.0 290.0 1 100000 50000\n";
                 s += "10.0 0.025 160.0\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%.0f", r.y[i]) + (i % 10 == 0 ? "\n" : " ");
                 s += "\n";
                 // The sigmas break after eight values and the counts after ten, so the reader
                 // can't rely on one line length for both blocks.
                 for (int i = 1; i <= r.n; ++i) s += fmt("%.4f", std::sqrt(r.y[i])) + (i % 8 == 0 ? "\n" : " ");
                 return s + "\n";
               },
               6001, 10.0, 0.025, 160.0, 1,
               [](const Xra& r, int i) { return Point{r.x[i], r.y[i], std::pow(sq(r.y[i], "%.4f"), 2)}; }, -1, 295.0});

  // Without sigmas the variance is expected to be twice the count, which is the ratio of the last
  // two header numbers, 100000 / 50000.
  c.push_back({"Ins 5 K5.3 with monitors", 5, ".dat",
               [](const Xra& r) {
                 std::string s = "PbSO4\nround robin\nK5.3 layout\n 6001 295.0 290.0 0 100000 50000\n10.0 0.025 160.0\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%.0f", r.y[i]) + (i % 10 == 0 ? "\n" : " ");
                 return s + "\n";
               },
               6001, 10.0, 0.025, 160.0, 1, [](const Xra& r, int i) { return Point{r.x[i], r.y[i], 2.0 * r.y[i]}; },
               2.0});

  // Ten points a line up to the end line; the line before the end line is not used.
  c.push_back({"Ins 6 multidetector", 6, ".dat",
               [](const Xra& r) {
                 // The step stands before the start in this heading. The expected variance is the
                 // count times 2000 / 1000, divided by the counter number: 200 with counter 4
                 // gives 100.
                 std::string s = "PbSO4 multidetector\n" + std::string(16, ' ') + fmt("%8.3f\n%8.3f\n%8.0f%8.0f\n", 0.025, 10.0, 2000.0, 1000.0);
                 // Stops at 6000 to keep each data line full, so the pattern ends at 10 + 5999 *
                 // 0.025 = 159.975.
                 for (int i = 1; i <= 6000; ++i) s += fmt("%2d%6.0f", counters(i), r.y[i]) + (i % 10 == 0 ? "\n" : "");
                 s += " 1   999\n";
                 return s + fmt("%2d%6.0f\n", 0, -1000.0);
               },
               6000, 10.0, 0.025, 159.975, 1,
               [](const Xra& r, int i) { return Point{r.x[i], r.y[i], 2.0 * r.y[i] / counters(i), counters(i)}; }, 2.0});

  // The file holds sqrt(2 y) to one decimal, and the variance is expected to be half its square: a
  // count of 200 is written as 20.0 and gives 200, a count of 100 as 14.1 and gives 99.405.
  c.push_back({"Ins 7 triplets", 7, ".dat",
               [](const Xra& r) {
                 std::string s = fmt("%5d %5.0f %s\n", r.n, 295.0, "PbSO4 triplets");
                 // Nothing separates one triplet from the next. From 100 degrees on x fills all
                 // seven columns and touches the sigma before it, so only the column widths tell
                 // them apart.
                 for (int i = 1; i <= r.n; ++i)
                   s += fmt("%7.3f %8.1f %5.1f", r.x[i], r.y[i], std::sqrt(2.0 * r.y[i])) + (i % 5 == 0 ? "\n" : "");
                 return s + "\n";
               },
               6001, 10.0, 0.025, 160.0, 0,
               [](const Xra& r, int i) { return Point{r.x[i], r.y[i], 0.5 * std::pow(std::stod(fmt("%.1f", std::sqrt(2.0 * r.y[i]))), 2)}; },
               -1, 295.0});

  c.push_back({"Ins 8 count and sigma blocks", 8, ".dat",
               [](const Xra& r) {
                 std::string s = "PbSO4\nHRPT layout\n10.0 0.025 160.0\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%8.0f", r.y[i]) + (i % 10 == 0 ? "\n" : "");
                 // Ends the line of point 6001, so that the sigmas begin on a line of their own.
                 s += "\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%8.3f", std::sqrt(r.y[i])) + (i % 10 == 0 ? "\n" : "");
                 return s + "\n";
               },
               6001, 10.0, 0.025, 160.0, 1,
               [](const Xra& r, int i) { return Point{r.x[i], r.y[i], std::pow(sq(r.y[i], "%.3f"), 2)}; }});

  // Counting times of 10 and 20 s in turn: the counts come back to the mean time.
  c.push_back({"Ins 11 variable counting time", 11, ".dat",
               [](const Xra& r) {
                 std::string s = "PbSO4\nvariable time\n3\n4\n10.0 0.025 160.0\n";
                 // Odd points get 20 s and twice the count, even points 10 s and the plain count,
                 // so the count rate follows the reference at each point.
                 for (int i = 1; i <= r.n; ++i) s += fmt("%6d%10.0f", 10 * (1 + i % 2), r.y[i] * (1 + i % 2)) + (i % 5 == 0 ? "\n" : "");
                 return s + "\n";
               },
               6001, 10.0, 0.025, 160.0, 1,
               [](const Xra& r, int i) {
                 // Of the 6001 points 3001 are odd, which makes the mean about 15.0008 s. The
                 // factor 1 + i % 2 cancels in the next line, so a reference count of 200 expects
                 // about 300.017 at odd and even points alike.
                 const double t_mean = (3001 * 20.0 + 3000 * 10.0) / 6001;  // odd points take 20 s
                 const double y = r.y[i] * (1 + i % 2) * t_mean / (10 * (1 + i % 2));
                 return Point{r.x[i], y, y};
               },
               1.0});

  c.push_back({"Ins 9 UXD counts", 9, ".uxd",
               [](const Xra& r) {
                 std::string s = "; PbSO4\n_FILEVERSION = 1\n_START = 10.000\n_STEPSIZE = 0.025\n_STEPTIME = 1.0\n_STEPCOUNT = 6001\n_COUNTS\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%9.0f", r.y[i]) + (i % 8 == 0 ? "\n" : "");
                 return s + "\n";
               },
               6001, 10.0, 0.025, 160.0, 1, [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i]}; }, 1.0});

  c.push_back({"Ins 9 UXD 2theta and counts per second", 9, ".uxd",
               [](const Xra& r) {
                 std::string s = "_START = 10.000\n_STEPSIZE = 0.025\n_STEPTIME = 2.0\n_2THETACPS = 1\n2THETA;CPS\n";
                 // Counts per second over a step of 2 s: half of a whole count ends in .0 or .5,
                 // so one decimal loses nothing and the reader has to give back the full count. No
                 // step count is given in the header either.
                 for (int i = 1; i <= r.n; ++i) s += fmt("%.3f;%.1f\n", r.x[i], r.y[i] / 2.0);
                 return s;
               },
               6001, 10.0, 0.025, 160.0, 1, [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i]}; }});

  c.push_back({"Ins 13 JCP", 13, ".jcp",
               [](const Xra& r) {
                 std::string s = "## TITLE= PbSO4\n##$WAVELENGTH ALPHA1= 1.54056\n## FIRSTX= 10.0\n## LASTX= 160.0\n"
                                 "## DELTAX= 0.025\n## NPOINTS= 6001\n## XYDATA= X++<Y..Y>\n";
                 // Only the first point of each line has its x; the reader has to supply the other
                 // four. The last line holds point 6001 alone.
                 for (int i = 1; i <= r.n; i += 5) {
                   s += fmt("%9.3f ", r.x[i]);
                   for (int k = i; k < i + 5 && k <= r.n; ++k) s += fmt("%11.3f", r.y[k]);
                   s += "\n";
                 }
                 return s + "## END=\n";
               },
               6001, 10.0, 0.025, 160.0, 0, [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i]}; }});

  c.push_back({"Ins 13 UDF", 13, ".udf",
               [](const Xra& r) {
                 std::string s = "SampleIdent,PbSO4 ,/\nLabdaAlpha1,          1.54060,/\nDataAngleRange,  10.0000, 160.0000,/\n"
                                 "ScanStepSize,    0.025,/\nRawScan\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%8.0f", r.y[i]) + (i % 8 == 0 ? "\n" : " ");
                 return s + "\n";
               },
               6001, 10.0, 0.025, 160.0, 1, [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i]}; }});

  c.push_back({"Ins 13 CSV with a header", 13, ".csv",
               [](const Xra& r) {
                 std::string s = "[Measurement conditions]\nTitle 1,PbSO4 round robin\nK-Alpha1 wavelength,1.54056\n"
                                 "Data angle range,10.0000,160.0000\nScan step size,0.025\nNo. of points,6001\n"
                                 "[Scan points]\nAngle,Intensity\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%.4f,%.0f\n", r.x[i], r.y[i]);
                 return s;
               },
               6001, 10.0, 0.025, 160.0, 0, [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i]}; }});

  // The header gives neither range nor step, so the expected start, step and end can only come
  // from the points themselves.
  c.push_back({"Ins 13 CSV of a bare header, blank-separated points", 13, ".CSV",
               [](const Xra& r) {
                 std::string s = "[Scan points]\nAngle,Intensity\n";
                 for (int i = 1; i <= r.n; ++i) s += fmt("%.4f  %.0f\n", r.x[i], r.y[i]);
                 return s;
               },
               6001, 10.0, 0.025, 160.0, 0, [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i]}; }});

  c.push_back({"Ins 13 XRDML 1.x: start and end, intensities", 13, ".xrdml",
               [](const Xra& r) {
                 // The Omega positions, 5 to 80, are there to be passed over: the range has to
                 // come from the 2Theta axis. No step is written, so 0.025 has to follow from 150
                 // degrees over 6000 intervals.
                 std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<xrdMeasurements xmlns=\"http://www.xrdml.com/XRDMeasurement/1.0\" status=\"Completed\">\n"
                                 " <xrdMeasurement measurementType=\"Scan\" status=\"Completed\">\n"
                                 "  <scan appendNumber=\"0\" mode=\"Continuous\" scanAxis=\"Gonio\" status=\"Completed\">\n"
                                 "   <dataPoints>\n"
                                 "    <positions axis=\"2Theta\" unit=\"deg\">\n"
                                 "     <startPosition>10.000</startPosition>\n     <endPosition>160.000</endPosition>\n"
                                 "    </positions>\n"
                                 "    <positions axis=\"Omega\" unit=\"deg\"><startPosition>5</startPosition>"
                                 "<endPosition>80</endPosition></positions>\n"
                                 "    <commonCountingTime unit=\"seconds\">1.0</commonCountingTime>\n"
                                 "    <intensities unit=\"counts\">";
                 for (int i = 1; i <= r.n; ++i) s += fmt(i == 1 ? "%.0f" : " %.0f", r.y[i]);
                 return s + "</intensities>\n   </dataPoints>\n  </scan>\n </xrdMeasurement>\n</xrdMeasurements>\n";
               },
               6001, 10.0, 0.025, 160.0, 1, [](const Xra& r, int i) { return Point{r.x[i], r.y[i], r.y[i]}; }});

  return c;
}

class FormatRoundTrip : public testing::Pattern_Test {
 protected:
  FormatRoundTrip() : Pattern_Test("fmt_") {}
  void SetUp() override {
    // The base class sets up first, so the pattern count set here is the one that stands. The
    // two-bank test raises it to 2 itself.
    Pattern_Test::SetUp();
    job::Current().Control.Pattern_Count = 1;
  }
  // The counts of the GSAS file.
  bool reference(Xra& r) {
    auto& J = job::Current();
    const std::string path = std::string(KSX_SHARED_DATA) + "/pbso4/PBSO4.XRA";
    // Checked before any reading, so that a missing data folder makes the callers skip and not
    // fail.
    if (!fs::exists(path)) return false;
    // The reference itself comes through the reader, as Ins 12. The rows therefore compare the
    // other layouts with what this one yields.
    use(1, std::string(KSX_SHARED_DATA) + "/pbso4/PBSO4", ".XRA", 12);
    EXPECT_EQ(stop_of(1), "");
    r.n = J.Control.NPTS(1);
    r.x.assign(r.n + 1, 0.0);
    r.y.assign(r.n + 1, 0.0);
    // Copied out because the next file read as pattern 1 replaces these arrays.
    for (int i = 1; i <= r.n; ++i) r.x[i] = J.Arrays.TXV(i, 1), r.y[i] = J.Arrays.Y(i, 1);
    return true;
  }
};

TEST_F(FormatRoundTrip, EveryLayoutReadsBackTheRoundRobinCounts) {
  auto& J = job::Current();
  Xra r;
  if (!reference(r)) GTEST_SKIP() << "shared data folder absent: " << KSX_SHARED_DATA;
  ASSERT_EQ(r.n, 6001);
  for (const Round_Trip& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::string text = c.write(r);
    // Rows with the same extension write to the same file name, so each file has to be finished
    // with before the next row starts.
    write_file(std::string("pbso4") + c.ext, text);
    use(1, "pbso4", c.ext, c.ins);
    // A failed ASSERT leaves the whole test, so the rows after the failing one aren't run.
    ASSERT_EQ(stop_of(1), "") << (console_->lines.empty() ? "" : console_->lines.front());
    ASSERT_EQ(J.Control.NPTS(1), c.npts);
    EXPECT_NEAR(J.Control.Thmin(1), c.thmin, 1e-9);
    EXPECT_NEAR(J.Control.Step(1), c.step, 1e-9);
    EXPECT_NEAR(J.Control.Thmax(1), c.thmax, 1e-9);
    EXPECT_EQ(J.Control.Constant_Step(1), c.constant_step);
    double ratio = 0.0;
    for (int i = 1; i <= c.npts; ++i) {
      const Point e = c.point(r, i);
      ASSERT_NEAR(J.Arrays.TXV(i, 1), e.x, 1e-9) << "point " << i;
      // The tolerance is relative above 1 and absolute below it: 1e-5 for an intensity of 10000,
      // 1e-9 for a count of zero.
      ASSERT_NEAR(J.Arrays.Y(i, 1), e.y, 1e-9 * std::max(1.0, e.y)) << "point " << i;
      ASSERT_NEAR(J.Arrays.VAR(i, 1), e.var, 1e-9 * std::max(1.0, e.var)) << "point " << i;
      ASSERT_EQ(J.Arrays.IWW(i, 1), e.iww) << "point " << i;
      // Summed from the expected values, not the stored ones. The floor of 0.001 keeps a zero
      // count from dividing by zero.
      ratio += e.var / std::max(e.y, 0.001);
    }
    if (c.variance_ratio > 0) {
      EXPECT_NEAR(J.Control.Variance_Ratio(1), c.variance_ratio, 1e-12);
    } else if (c.variance_ratio < 0) {
      EXPECT_NEAR(J.Control.Variance_Ratio(1), ratio / c.npts, 1e-9);
    }
    if (c.tsample >= 0) {
      EXPECT_DOUBLE_EQ(J.Control.Tsample(1), c.tsample);
    }
    // Reading must leave the data file as it was written, and the next check wants its unit
    // released.
    EXPECT_EQ(read_file(std::string("pbso4") + c.ext), text);
    EXPECT_FALSE(file_units::is_connected(Unit::Data));
  }
}

// Two banks of one time-of-flight file, read by two patterns; the heading gives the intensity
// multiplier, the run number and the temperature.
TEST_F(FormatRoundTrip, MultiBankTimeOfFlightReadsTwoBanks) {
  auto& J = job::Current();
  Xra r;
  if (!reference(r)) GTEST_SKIP() << "shared data folder absent: " << KSX_SHARED_DATA;
  // The run number is expected as 12345, without the letters before it, and fac_y 1.0 leaves the
  // intensities unchanged.
  std::string s = "PbSO4 as two banks\nInstrument: XYZ\nRun number : XYZ12345\nTEMP2 295.5\nfac_y 1.0\n";
  s += "BANK 1 3000 STD\n";
  for (int i = 1; i <= 3000; ++i) s += fmt("%.3f %.0f %.4f\n", r.x[i], r.y[i], std::sqrt(r.y[i]));
  s += "BANK 2 3001 STD\n! comment line\n";
  // Bank 2 starts at 3001, so the banks share no point and its length is 6001 - 3001 + 1 = 3001,
  // as its heading says.
  for (int i = 3001; i <= r.n; ++i) s += fmt("%.3f %.0f %.4f\n", r.x[i], r.y[i], std::sqrt(r.y[i]));
  write_file("tof.dat", s);
  J.Control.Pattern_Count = 2;
  use(1, "tof", ".dat", 14);
  use(2, "tof", ".dat", -14);
  // The patterns have to be taken in this order, since they share one file: Data_File_Open is -1
  // after the first bank, while the second is still to come, and 0 after the last.
  ASSERT_EQ(stop_of(1), "");
  EXPECT_EQ(J.Files.Data_File_Open, -1);
  ASSERT_EQ(stop_of(2), "");
  EXPECT_EQ(J.Files.Data_File_Open, 0);
  EXPECT_EQ(J.Control.Numor(1), 12345);
  EXPECT_DOUBLE_EQ(J.Control.Tsample(1), 295.5);
  for (int p = 1; p <= 2; ++p) {
    SCOPED_TRACE(p);
    // Turns a bank's point number into the reference's: point 3001 of bank 2 is 3001 + 3001 - 1 =
    // 6001.
    const int first = p == 1 ? 1 : 3001, n = p == 1 ? 3000 : 3001;
    ASSERT_EQ(J.Control.NPTS(p), n);
    EXPECT_EQ(J.Control.Constant_Step(p), 0);
    EXPECT_NEAR(J.Control.Thmin(p), r.x[first], 1e-9);
    EXPECT_NEAR(J.Control.Thmax(p), r.x[first + n - 1], 1e-9);
    EXPECT_NEAR(J.Control.Step(p), 0.025, 1e-9);
    for (int i = 1; i <= n; ++i) {
      const int k = first + i - 1;
      ASSERT_NEAR(J.Arrays.TXV(i, p), r.x[k], 1e-9) << i;
      ASSERT_DOUBLE_EQ(J.Arrays.Y(i, p), r.y[k]) << i;
      ASSERT_NEAR(J.Arrays.VAR(i, p), std::pow(sq(r.y[k], "%.4f"), 2), 1e-9 * r.y[k]) << i;
      ASSERT_EQ(J.Arrays.IWW(i, p), 1) << i;
    }
  }
  EXPECT_NE(listing().find("    Maximum R-expected: "), std::string::npos);
}

}  // namespace
}  // namespace tavrel
