// The instrument layouts of observed patterns: counter-weighted two-axis data (Ins 1 and 3),
// the 400-channel detector (Ins 2), synchrotron data (Ins 4 and -4), counts with monitors or
// standard deviations (Ins 5 and 7), multidetector counts (Ins 6), count and sigma blocks
// (Ins 8) and counts with variable counting time (Ins 11).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using data_file::listing;
using data_file::need_line;
using data_file::points_on_step;
using data_file::read_fixed_line;
using data_file::read_fixed_records;
using data_file::stop;
using Targets = std::vector<fixfmt::Target>;

// A point count the file states or its range gives: at least one point, within MaxPOINT.
int checked_count(long long n, const char* what) {
  if (n < 1) stop(std::string(what) + " gives no point");
  data_file::check_point_limit(n);
  return static_cast<int>(n);
}

// Thmin, Step, Thmax in free format (they may spread over lines), with a positive step.
void read_range(int p) {
  std::vector<double> r;
  data_file::read_values(3, r, "the range Thmin Step Thmax");
  Thmin(p) = r[0];
  Step(p) = r[1];
  Thmax(p) = r[2];
  data_file::check_step(Step(p), "the range Thmin Step Thmax");
}

// Integers of one free-format line.
std::vector<int> read_int_line(int n, const char* what) {
  const std::string line = need_line(what);
  std::vector<int> v(static_cast<std::size_t>(n));
  if (!read_free_ints(line, v)) stop(std::string(what) + ": " + std::to_string(n) + " integers expected");
  return v;
}

// x of every point on the constant step.
void set_grid(int p) {
  for (int i = 1; i <= NPTS(p); ++i) TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
}

// Counts with their numbers of counters: a count at or below 1e-5 becomes 1, a counter number
// at or below 0 becomes 1, and the variance is count / counters.
void counter_weights(int p, double ratio) {
  for (int i = 1; i <= NPTS(p); ++i) {
    if (Y(i, p) <= 1.0e-5) Y(i, p) = 1.0;
    if (IWW(i, p) <= 0) IWW(i, p) = 1;
    VAR(i, p) = Y(i, p) * ratio / IWW(i, p);
  }
  set_grid(p);
}

}  // namespace

// ---- Ins 1: old QA7 ----

void Read_QA7_Data(int p) {
  read_range(p);
  NPTS(p) = checked_count(points_on_step(Thmin(p), Step(p), Thmax(p), 1.5), "the range Thmin Step Thmax");
  read_fixed_records(NPTS(p), 10, "i2,f6.0", [p](int i, Targets& t) {
    t.emplace_back(&IWW(i, p));
    t.emplace_back(&Y(i, p));
  }, "the pairs of counter number and count");
  counter_weights(p, 1.0);
  Write_DATT_Line(p);
}

// ---- Ins 3: QB3 ----

void Read_QB3_Data(int p) {
  listing("  -> Parameters from *.dat file:");
  int nset = 0;
  read_fixed_line("(i5)", {&nset}, "the number of data sets");
  listing("     Nset:" + fixfmt::I(nset, 5));
  std::string text18, text10, title;
  const std::string head = need_line("the heading line");
  fixfmt::read(head, "(1x,a18,a10,a)", text18, text10, title);
  listing(text18 + " " + text10 + " " + title.substr(0, 72));
  const std::vector<int> ids = read_int_line(2, "the line of the run number");
  Numor(p) = ids[1];
  listing(fixfmt::I(ids[0], 8) + fixfmt::I(ids[1], 8));

  constexpr const char* scan_format = "(f13.0,f9.0,1x,10(f8.3,1x))";
  std::vector<double> v(12);
  Targets tv;
  for (double& x : v) tv.emplace_back(&x);
  read_fixed_line(scan_format, tv, "the line of the twelve scan values");
  listing(fixfmt::write(scan_format, v));
  Thmin(p) = v[2];
  Step(p) = v[8];
  Tsample(p) = v[11];
  data_file::check_step(Step(p), "the line of the twelve scan values");

  int n = 0;
  std::string count_text;
  const std::string count_line = need_line("the line of the point count");
  if (fixfmt::read(count_line, "(i4,a)", n, count_text) != fixfmt::Read_OK)
    stop("the line of the point count: columns 1 to 4 are not an integer");
  listing(fixfmt::I(n, 4) + " " + count_text);
  NPTS(p) = checked_count(n, "the line of the point count");
  listing(" -> Numor & Tsample: " + fixfmt::I(Numor(p), 6) + fixfmt::F(Tsample(p), 8, 4));
  if (Rpa > 0) {
    std::string datt = "DATT " + fixfmt::I(Numor(p), 8) + fixfmt::I(1, 4) + fixfmt::F(Tsample(p), 12, 2);
    for (int k : {10, 11, 4, 5, 6, 7, 8}) datt += fixfmt::F(v[static_cast<std::size_t>(k - 1)], 8, 3);
    file_units::write_line(Unit::Rpa, datt + count_text);
  }
  data_file::summary(" => Numor & Tsample: " + fixfmt::I(Numor(p), 6) + fixfmt::F(Tsample(p), 8, 2));
  // Ten pairs a line; a count that is not a multiple of ten ends in a shorter line.
  listing(" => Number of data lines: " + fixfmt::I((NPTS(p) + 9) / 10, 5));
  listing(" ");
  Thmax(p) = Thmin(p) + (NPTS(p) - 1) * Step(p);
  read_fixed_records(NPTS(p), 10, "i2,f8.0", [p](int i, Targets& t) {
    t.emplace_back(&IWW(i, p));
    t.emplace_back(&Y(i, p));
  }, "the pairs of counter number and count");
  read_fixed_line("(i10)", {&Bank_Number}, "the closing line of the data set");
  counter_weights(p, 1.0);
}

// ---- Ins 2: 400-channel detector ----

void Read_400_Channel_Data(int p) {
  constexpr int channels = 400;
  listing("  -> Parameters from *.dat file:");
  const std::string date = need_line("the date line");
  listing(" ");
  listing("=> Date of experiment: " + date.substr(0, 80));
  const std::string title = need_line("the title line");
  const std::vector<int> ids = read_int_line(2, "the line of the run number");
  Numor(p) = ids[1];
  Bank_Number = 1;
  Tsample(p) = Numor(p);
  Write_DATT_Line(p);
  data_file::summary(" -> Numor & Tsample: " + fixfmt::I(Numor(p), 6) + fixfmt::F(Tsample(p), 8, 2));
  const std::string text1 = need_line("the first text line");
  const std::string text2 = need_line("the second text line");
  listing(" => Numor: " + fixfmt::I(Numor(p), 7) + " Title of experiment: " + title.substr(0, 80));
  listing(std::string(11, ' ') + text1.substr(0, 80));
  listing(std::string(11, ' ') + text2.substr(0, 80) + "IO: " + fixfmt::I(ids[0], 5));

  data_file::check_point_limit(channels);
  // Every data line has the layout of the first: a 7-column field (theta of channel 1 on the
  // first line, unused after it) and ten counts of six columns.
  double theta1 = 0.0;
  for (int j = 1; j <= channels / 10; ++j) {
    Targets t;
    double unused = 0.0;
    t.emplace_back(j == 1 ? &theta1 : &unused);
    for (int k = 1; k <= 10; ++k) t.emplace_back(&Y(10 * (j - 1) + k, p));
    read_fixed_line("(f7.3,10f6.0)", t, "data line " + std::to_string(j) + " of 40");
  }
  Y(1, p) = Y(2, p);
  Y(channels, p) = Y(channels - 1, p);
  Thmin(p) = 2.0 * theta1;
  Step(p) = 0.2;
  NPTS(p) = channels;
  Thmax(p) = Thmin(p) + 79.8;
  for (int i = 1; i <= channels; ++i) {
    VAR(i, p) = Y(i, p);
    TXV(i, p) = Thmin(p) + (i - 1) * 0.2;
  }
}

// ---- Ins 4: synchrotron counts with standard deviations ----

void Read_Synchrotron_Sigma_Data(int p) {
  std::string line;
  for (;;) {
    line = need_line("the range Thmin Step Thmax");
    const std::size_t first = line.find_first_not_of(' ');
    line = first == std::string::npos ? std::string() : line.substr(first);
    if (line.empty() || line[0] != '!') break;
  }
  std::vector<double> r(3);
  if (!data_file::reals(line, r)) stop("the range line does not give Thmin Step Thmax");
  Thmin(p) = r[0];
  Step(p) = r[1];
  Thmax(p) = r[2];
  data_file::check_step(Step(p), "the range line");
  const int n = checked_count(points_on_step(Thmin(p), Step(p), Thmax(p), 1.5), "the range line");
  NPTS(p) = n;

  // Blocks of ten counts and ten sigmas; a block wholly beyond the last point (when the count
  // is a multiple of ten) is not read, so a file may leave it out.
  std::vector<double> sigma(static_cast<std::size_t>(n) + 11, 0.0);
  std::vector<double> counts(10), sigmas(10);
  for (int j = 1; j <= n / 10 + 1; ++j) {
    const int first = 10 * (j - 1) + 1;
    if (first > n) break;
    Targets tc, ts;
    for (double& c : counts) tc.emplace_back(&c);
    for (double& s : sigmas) ts.emplace_back(&s);
    read_fixed_line("(10f8.0)", tc, "the counts of block " + std::to_string(j));
    read_fixed_line("(10f8.1)", ts, "the standard deviations of block " + std::to_string(j));
    for (int k = 0; k < 10 && first + k <= n; ++k) {
      Y(first + k, p) = counts[static_cast<std::size_t>(k)];
      sigma[static_cast<std::size_t>(first + k)] = sigmas[static_cast<std::size_t>(k)];
    }
  }
  for (int i = 2; i <= n; ++i) {
    double& s = sigma[static_cast<std::size_t>(i)];
    if (s < 1.0e-5) s = 1.0;
    if (Y(i, p) < 1.0e-5) Y(i, p) = Y(i - 1, p);
  }
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double s = sigma[static_cast<std::size_t>(i)];
    VAR(i, p) = s * s;
    TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
    sum += VAR(i, p) / std::max(Y(i, p), 0.001);
  }
  Variance_Ratio(p) = sum / n;
  Write_DATT_Line(p);
}

// ---- Ins -4: raw synchrotron scans ----

void Read_Synchrotron_Scans(int p) {
  constexpr double tau = 2.4621e-6;  // dead time of the detector
  std::string date, title;
  const std::string first = need_line("the line of date and title");
  fixfmt::read(first, "(a5,a56)", date, title);
  listing(title);
  int scans = 0;
  double r_mon = 0.0, unused = 0.0;
  read_fixed_line("(i8,f8.0,f10.0)", {&scans, &r_mon, &unused}, "the line of scan count and monitor");
  if (scans < 1) stop("the scan count is zero or negative");
  const bool oct_feb = date == "OCT85" || date == "FEB86";
  if (!oct_feb && date != "AUG86") {
    listing("     When was this data taken. OCT85,FEB86 or AUG86 ?");
    stop("the date " + date + " names no layout of the point lines");
  }
  int npts = 0;
  double sum = 0.0;
  for (int s = 1; s <= scans; ++s) {
    const std::string what = "scan " + std::to_string(s);
    double a = 0, step = 0, b = 0, k_div = 0, d_mon = 0, e_rate = 0;
    read_fixed_line("(6f8.0)", {&a, &step, &b, &k_div, &d_mon, &e_rate}, "the header of " + what);
    data_file::check_step(step, "the header of " + what);
    if (!(k_div > 0.0)) stop("the count divisor K of " + what + " is zero or negative");
    const long long n = points_on_step(a, step, b, 1.5);
    if (n < (s == 1 ? 1 : 2)) stop("the range of " + what + " gives no new point");
    Step(p) = step;
    if (s == 1) Thmin(p) = a;
    if (s == scans) Thmax(p) = b;
    const long long m = s == 1 ? n : n - 1;
    data_file::check_point_limit(npts + m);
    // A later scan starts at the last angle of the one before: its first point line repeats
    // that point and is passed over.
    if (s > 1) need_line("the first point line of " + what);
    for (int k = 1; k <= m; ++k) {
      double count = 0.0, monitor = 0.0;
      const std::string pw = "point " + std::to_string(k) + " of " + what;
      if (oct_feb) read_fixed_line("(24x,f7.0,1x,f7.0)", {&count, &monitor}, pw);
      else read_fixed_line("(51x,f10.0,1x,f10.0)", {&monitor, &count}, pw);
      const int i = npts + k;
      const double y = count / k_div;
      const double t = 1.0 - tau * y;
      const double mon = monitor - d_mon;
      if (!(t > 0.0)) stop(pw + ": the count rate is beyond the dead-time correction");
      if (!(mon > 0.0)) stop(pw + ": the monitor is zero or below");
      Y(i, p) = (y / t - e_rate) * r_mon / mon;
      if (std::abs(Y(i, p)) < 0.01) Y(i, p) = 1.0;
      const double w = k_div * t * mon / r_mon;
      VAR(i, p) = count / (w * w);
      TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
      sum += VAR(i, p) / Y(i, p);
    }
    npts += static_cast<int>(m);
  }
  NPTS(p) = npts;
  Variance_Ratio(p) = sum / npts;
  Write_DATT_Line(p);
}

// ---- Ins 5: K5.3 ----

void Read_K53_Data(int p) {
  listing(" -> Heading of input data:");
  listing(" ");
  for (int k = 1; k <= 3; ++k) listing("   -> " + need_line("the three heading lines"));
  std::string line;
  for (;;) {
    line = need_line("the line of point count, temperatures and monitors");
    const std::size_t first = line.find_first_not_of(' ');
    line = first == std::string::npos ? std::string() : line.substr(first);
    if (line.empty() || line[0] != '!') break;
    listing("   -> " + line);
  }
  const auto items = free_format_items(line, 6);
  int n = 0, sigma_switch = 0;
  double treg = 0.0, mon1 = 0.0, mon2 = 0.0;
  if (items.size() < 6 || !parse_free_int(items[0], n) || !data_file::real(items[1], Tsample(p)) ||
      !data_file::real(items[2], treg) || !parse_free_int(items[3], sigma_switch) ||
      !data_file::real(items[4], mon1) || !data_file::real(items[5], mon2))
    stop("the line of point count, temperatures, sigma switch and monitors cannot be read");
  NPTS(p) = checked_count(n, "the line of the point count");
  listing("   -> NPTS: " + fixfmt::I(n, 5) + " Temperature (Sample & Regul): " + fixfmt::F(Tsample(p), 8, 2) +
          fixfmt::F(treg, 8, 2));
  read_range(p);
  listing("   -> THMIN,STEP,THMAX,MONITs: " + fixfmt::F(Thmin(p), 12, 5) + fixfmt::F(Step(p), 12, 5) +
          fixfmt::F(Thmax(p), 12, 5) + fixfmt::F(mon1, 12, 1) + fixfmt::F(mon2, 12, 1));
  std::vector<double> counts;
  data_file::read_values(n, counts, "the counts");
  for (int i = 1; i <= n; ++i) Y(i, p) = counts[static_cast<std::size_t>(i - 1)];
  if (sigma_switch != 0) {
    listing("   -> Standard deviations of Yi read from file ");
    listing(" ");
    std::vector<double> sigma;
    data_file::read_values(n, sigma, "the standard deviations");
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double s = sigma[static_cast<std::size_t>(i - 1)];
      VAR(i, p) = s * s < 1.0e-6 ? 1.0 : s * s;
      Y(i, p) = std::max(Y(i, p), 0.0001);
      sum += VAR(i, p) / Y(i, p);
    }
    Variance_Ratio(p) = sum / n;
  } else {
    double cnorm = 1.0;
    if (mon1 > 1.0 && mon2 > 1.0) {
      cnorm = mon1 / mon2;
      listing("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
    } else {
      listing("   -> Standard deviations of Yi assumed SQRT(Yi) ");
    }
    listing(" ");
    Variance_Ratio(p) = cnorm;
    for (int i = 1; i <= n; ++i) VAR(i, p) = cnorm * Y(i, p);
  }
  set_grid(p);
  Write_DATT_Line(p);
}

// ---- Ins 7: x, y, sigma triplets ----

void Read_Triplet_Data(int p) {
  int n = 0;
  std::string title;
  read_fixed_line("(i5,1x,f5.0,1x,a72)", {&n, &Tsample(p), &title}, "the heading line");
  NPTS(p) = checked_count(n, "the heading line");
  std::vector<double> sigma(static_cast<std::size_t>(n) + 1, 0.0);
  read_fixed_records(n, 5, "f7.2,1x,f8.1,1x,f5.1", [&](int i, Targets& t) {
    t.emplace_back(&TXV(i, p));
    t.emplace_back(&Y(i, p));
    t.emplace_back(&sigma[static_cast<std::size_t>(i)]);
  }, "the triplets x, y, sigma");
  Constant_Step(p) = 0;
  Thmin(p) = TXV(1, p);
  Step(p) = n >= 2 ? TXV(2, p) - TXV(1, p) : 0.0;
  Thmax(p) = TXV(n, p);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double s = sigma[static_cast<std::size_t>(i)];
    VAR(i, p) = 0.5 * s * s;
    sum += VAR(i, p) / std::max(Y(i, p), 0.001);
  }
  Variance_Ratio(p) = sum / n;
  Write_DATT_Line(p);
}

// ---- Ins 6: multidetector counts with counter numbers ----

void Read_Multidetector_Data(int p) {
  listing(" -> Heading of input data:");
  listing(" ");
  listing("   ->   Title: " + need_line("the title line"));
  listing(" ");
  read_fixed_line("(16x,f8.3)", {&Step(p)}, "the line of the step");
  listing("   ->    Step: " + fixfmt::F(Step(p), 6, 3));
  read_fixed_line("(f8.3)", {&Thmin(p)}, "the line of the first angle");
  listing("   ->   Thmin: " + fixfmt::F(Thmin(p), 8, 3));
  data_file::check_step(Step(p), "the line of the step");
  double mon1 = 0.0, mon2 = 0.0;
  read_fixed_line("(2f8.0)", {&mon1, &mon2}, "the line of the monitors");
  if (mon2 < 1.0) {
    mon2 = mon1;
    Variance_Ratio(p) = 1.0;
  } else {
    Variance_Ratio(p) = mon1 / mon2;
  }
  listing("   -> Monitors: " + fixfmt::F(mon1, 8, 0) + fixfmt::F(mon2, 8, 0));

  // Ten points a line up to an end line (first count -1000) or the lines of 180 degrees; the
  // line before the end line is not used.
  const long long lines = std::llround(18.0 / Step(p));
  if (lines < 2) stop("the step leaves room for no data line");
  long long read = lines;
  for (long long j = 1; j <= lines; ++j) {
    const long long k = 10 * (j - 1);
    data_file::check_point_limit(k + 10);
    const int base = static_cast<int>(k);
    Targets t;
    for (int i = 1; i <= 10; ++i) {
      t.emplace_back(&IWW(base + i, p));
      t.emplace_back(&Y(base + i, p));
    }
    read_fixed_line("(10(i2,f6.0))", t, "data line " + std::to_string(j) + " (no end line before it)");
    if (std::abs(Y(base + 1, p) + 1000.0) < 0.001) {
      read = j - 1;
      for (int i = 1; i <= 10; ++i) IWW(base + i, p) = 1;
      break;
    }
  }
  NPTS(p) = checked_count(10 * read - 10, "the data lines before the end line");
  Thmax(p) = Thmin(p) + (NPTS(p) - 1) * Step(p);
  counter_weights(p, Variance_Ratio(p));
  Write_DATT_Line(p);
}

// ---- Ins 8: count and sigma blocks ----

void Read_Count_Sigma_Blocks(int p) {
  listing(" -> Heading of input data:");
  listing(" ");
  listing("   -> " + need_line("the first heading line"));
  listing("   -> " + need_line("the second heading line"));
  listing(" ");
  read_range(p);
  const long long n = points_on_step(Thmin(p), Step(p), Thmax(p), 1.005);
  if (n < 20) stop("the range gives fewer than 20 points");
  NPTS(p) = checked_count(n, "the range");
  const int np = NPTS(p);
  read_fixed_records(np, 10, "f8.0", [p](int i, Targets& t) { t.emplace_back(&Y(i, p)); }, "the counts");
  read_fixed_records(np, 10, "f8.0", [p](int i, Targets& t) { t.emplace_back(&VAR(i, p)); },
                     "the standard deviations");
  double sum = 0.0;
  for (int i = 1; i <= np; ++i) {
    VAR(i, p) *= VAR(i, p);
    IWW(i, p) = 1;
    sum += VAR(i, p) / std::max(Y(i, p), 0.001);
  }
  set_grid(p);
  Variance_Ratio(p) = sum / np;
  Write_DATT_Line(p);
}

// ---- Ins 11: variable counting time ----

void Read_Variable_Time_Data(int p) {
  listing(" -> Heading of input data:");
  listing(" ");
  for (int k = 1; k <= 4; ++k) listing("   -> " + need_line("the four heading lines"));
  read_range(p);
  const long long n = points_on_step(Thmin(p), Step(p), Thmax(p), 1.5);
  listing("   -> THMIN,STEP,THMAX, NPTS: " + fixfmt::F(Thmin(p), 10, 4) + fixfmt::F(Step(p), 10, 4) +
          fixfmt::F(Thmax(p), 10, 4) + fixfmt::I(n, 8));
  NPTS(p) = checked_count(n, "the range");
  const int np = NPTS(p);
  read_fixed_records(np, 5, "f6.0,f10.0", [p](int i, Targets& t) {
    t.emplace_back(&BK(i, p));
    t.emplace_back(&Y(i, p));
  }, "the pairs of counting time and count");
  double sum = 0.0;
  for (int i = 1; i <= np; ++i) {
    if (BK(i, p) < 1.0e-6) {
      for (int k = 1; k <= np; ++k) BK(k, p) = 0.0;
      stop("point " + std::to_string(i) + " has no counting time", " Zero time in *.DAT ");
    }
    sum += BK(i, p);
  }
  set_grid(p);
  const double t_norm = sum / np;
  for (int i = 1; i <= np; ++i) {
    Y(i, p) = Y(i, p) * t_norm / BK(i, p);
    VAR(i, p) = Y(i, p);
    BK(i, p) = 0.0;
  }
  listing(" => Variable time data collection, Normalizing Time: " + fixfmt::F(t_norm, 10, 4));
}

}  // namespace tavrel
