// The instrument layouts of observed patterns: counter-weighted two-axis data (Ins 1 and 3),
// the 400-channel detector (Ins 2), synchrotron data (Ins 4 and -4), counts with monitors or
// standard deviations (Ins 5 and 7), multidetector counts (Ins 6), count and sigma blocks
// (Ins 8) and counts with variable counting time (Ins 11). The shared layout parsers read the
// kept-open data file; these readers keep the run's point arrays, listing and stops.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "patterns/ksx_layout_instruments.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace pl = KSX_Pattern_Layouts;
using pl::Failure_Code;
using data_file::listing;
using data_file::stop_at;

// "the <key>" unless the key names itself so.
std::string named(const std::string& key) { return key.rfind("the ", 0) == 0 ? key : "the " + key; }

// What a refused file is told: the place and the fault, as the other data readers word them.
std::string what_of(const pl::Instrument_Result& r) {
  const auto& f = r.failure;
  switch (f.code) {
    case Failure_Code::End_Of_File:
      return named(f.key) + ": " + (f.detail.empty() ? "the file ends here" : f.detail);
    case Failure_Code::Count_Mismatch: return named(f.key) + ": " + f.detail;
    case Failure_Code::Not_Finite:
      return named(f.detail.empty() ? std::string("value") : f.detail) + ": " +
             (f.key.empty() ? std::string("a value is not a finite number (an infinity or NaN)")
                            : "\"" + f.key + "\" is not a finite number");
    case Failure_Code::Bad_Step:
      return f.key == "Step" ? "the range Thmin Step Thmax: the step is zero or negative" : named(f.key) + " gives no point";
    case Failure_Code::Too_Few_Points: return named(f.key) + " gives no point";
    case Failure_Code::Unknown_Type: return "the word " + f.key + " is not known";
    default: return named(f.key) + ": a field cannot be read as a number";
  }
}

[[noreturn]] void refuse(job::Refinement_Job& J, const pl::Instrument_Result& r, const std::string& what) {
  stop_at(J, r.failure.line, what);
}

// Refuses a failed read with the words of what_of.
void check(job::Refinement_Job& J, const pl::Instrument_Result& r) {
  if (!r.ok()) refuse(J, r, what_of(r));
}

// The points of the result on the constant step of pattern p: count, x, y; the point limit
// applies.
int take_grid(job::Refinement_Job& J, const pl::Instrument_Result& r, int p) {
  data_file::check_point_limit(J, static_cast<long long>(r.points()));
  const int n = static_cast<int>(r.points());
  J.Control.NPTS(p) = n;
  J.Control.Thmin(p) = r.xmin;
  J.Control.Step(p) = r.step;
  J.Control.Thmax(p) = r.xmax;
  for (int i = 1; i <= n; ++i) {
    J.Arrays.TXV(i, p) = r.x[static_cast<std::size_t>(i - 1)];
    J.Arrays.Y(i, p) = r.y[static_cast<std::size_t>(i - 1)];
  }
  return n;
}

// Counts with their numbers of counters: a count at or below 1e-5 becomes 1, a counter number
// at or below 0 becomes 1, and the variance is count * ratio / counters.
void counter_weights(job::Refinement_Job& J, const pl::Instrument_Result& r, int p, double ratio) {
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    J.Arrays.IWW(i, p) = static_cast<int>(r.counters[static_cast<std::size_t>(i - 1)]);
    if (J.Arrays.Y(i, p) <= 1.0e-5) J.Arrays.Y(i, p) = 1.0;
    // A negative counter number, too, counts as one counter (also in the QA7 layout): it would
    // give the point a negative variance (a plainly wrong result).
    if (J.Arrays.IWW(i, p) <= 0) J.Arrays.IWW(i, p) = 1;
    J.Arrays.VAR(i, p) = J.Arrays.Y(i, p) * ratio / J.Arrays.IWW(i, p);
  }
}

double esd(const pl::Instrument_Result& r, int i) { return r.esd[static_cast<std::size_t>(i - 1)]; }

}  // namespace

// ---- Ins 1: old QA7 ----

void Read_QA7_Data(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  const auto r = pl::read_old_qa7(in);
  if (r.failure.code == Failure_Code::Bad_Step && r.failure.key != "Step")
    refuse(J, r, "the range Thmin Step Thmax gives no point");
  if (!r.ok() && r.failure.key == "counter number and count") {
    auto named_pairs = r;
    named_pairs.failure.key = "the pairs of counter number and count";
    check(J, named_pairs);
  }
  check(J, r);
  take_grid(J, r, p);
  counter_weights(J, r, p, 1.0);
  Write_DATT_Line(J, p);
}

// ---- Ins 3: QB3 ----

void Read_QB3_Data(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  const int start = data_file::line_number(J);
  // The pairs fill as many lines as they need (a last line may hold fewer than ten). Reading only
  // the rounded tenth of the count in lines would drop up to four points of the scan and take the
  // last line of pairs for the closing line.
  // The head is listed, and the point limit applied, before the pairs are read.
  const auto r = pl::read_qb3(in, [&](const pl::Instrument_Result& head) {
    int nset = 0;
    if (fixfmt::read(head.header[0], "(i5)", nset) != fixfmt::Read_OK)
      stop_at(J, start + 1, "the number of data sets: a field cannot be read as a number");
    if (!head.run_line) stop_at(J, start + 3, "the line of the run number: 2 integers expected");
    listing("  -> Parameters from *.dat file:");
    listing("     Nset:" + fixfmt::I(nset, 5));
    std::string text18, text10, title;
    fixfmt::read(head.header[1], "(1x,a18,a10,a)", text18, text10, title);
    listing(text18 + " " + text10 + " " + title.substr(0, 72));
    J.Control.Numor(p) = head.numor;
    listing(fixfmt::I(head.identifier, 8) + fixfmt::I(head.numor, 8));
    const std::vector<double>& v = head.scan_values;
    listing(fixfmt::write("(f13.0,f9.0,1x,10(f8.3,1x))", v));
    J.Control.Tsample(p) = *head.t_sample;
    const long long n = head.declared_points;
    listing(fixfmt::I(static_cast<int>(std::min<long long>(n, 99999)), 4) + " " + head.count_text);
    data_file::check_point_limit(J, n);
    listing(" -> Numor & Tsample: " + fixfmt::I(J.Control.Numor(p), 6) + fixfmt::F(J.Control.Tsample(p), 8, 4));
    if (J.Control.Rpa > 0) {
      std::string datt = "DATT " + fixfmt::I(J.Control.Numor(p), 8) + fixfmt::I(1, 4) + fixfmt::F(J.Control.Tsample(p), 12, 2);
      for (int k : {10, 11, 4, 5, 6, 7, 8}) datt += fixfmt::F(v[static_cast<std::size_t>(k - 1)], 8, 3);
      file_units::write_line(Unit::Rpa, datt + head.count_text);
    }
    data_file::summary(" => Numor & Tsample: " + fixfmt::I(J.Control.Numor(p), 6) + fixfmt::F(J.Control.Tsample(p), 8, 2));
    // Ten pairs a line; a count that is not a multiple of ten ends in a shorter line.
    listing(" => Number of data lines: " + fixfmt::I(static_cast<int>((n + 9) / 10), 5));
    listing(" ");
  });
  if (!r.ok() && r.failure.key == "the point count" && r.failure.code == Failure_Code::Bad_Value)
    refuse(J, r, "the line of the point count: columns 1 to 4 are not an integer");
  if (!r.ok() && r.failure.key == "the point count") refuse(J, r, "the line of the point count gives no point");
  if (!r.ok() && r.failure.key == "counter number and count") {
    auto named_pairs = r;
    named_pairs.failure.key = "the pairs of counter number and count";
    check(J, named_pairs);
  }
  check(J, r);
  if (!r.closing_bank)
    stop_at(J, data_file::line_number(J), r.closing_line ? "the closing line of the data set: a field cannot be read as a number"
                                                     : "the closing line of the data set: the file ends here");
  take_grid(J, r, p);
  J.Files.Bank_Number = r.bank;
  counter_weights(J, r, p, 1.0);
}

// ---- Ins 2: 400-channel detector ----

void Read_400_Channel_Data(job::Refinement_Job& J, int p) {
  constexpr int channels = 400;
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  listing("  -> Parameters from *.dat file:");
  // The run is listed from the lines before the data, before the data are read.
  const auto r = pl::read_400_channel(in, [&](const pl::Instrument_Result& head) {
    listing(" ");
    listing("=> Date of experiment: " + head.date.substr(0, 80));
    J.Control.Numor(p) = head.numor;
    J.Files.Bank_Number = 1;
    J.Control.Tsample(p) = J.Control.Numor(p);
    Write_DATT_Line(J, p);
    data_file::summary(" -> Numor & Tsample: " + fixfmt::I(J.Control.Numor(p), 6) + fixfmt::F(J.Control.Tsample(p), 8, 2));
    listing(" => Numor: " + fixfmt::I(J.Control.Numor(p), 7) + " Title of experiment: " + head.title.substr(0, 80));
    listing(std::string(11, ' ') + head.heading[0].substr(0, 80));
    listing(std::string(11, ' ') + head.heading[1].substr(0, 80) + "IO: " + fixfmt::I(head.identifier, 5));
    data_file::check_point_limit(J, head.declared_points);
  });
  if (!r.ok() && r.failure.key == "the run line") refuse(J, r, "the line of the run number: 2 integers expected");
  if (!r.ok() && r.failed_record > 0) {
    auto at_line = r;
    at_line.failure.key = "data line " + std::to_string(r.failed_record) + " of 40";
    check(J, at_line);
  }
  check(J, r);
  take_grid(J, r, p);
  // The edge channels are copies of their neighbours.
  J.Arrays.Y(1, p) = J.Arrays.Y(2, p);
  J.Arrays.Y(channels, p) = J.Arrays.Y(channels - 1, p);
  J.Control.Thmax(p) = J.Control.Thmin(p) + 79.8;
  for (int i = 1; i <= channels; ++i) J.Arrays.VAR(i, p) = J.Arrays.Y(i, p);
}

// ---- Ins 4: synchrotron counts with standard deviations ----

void Read_Synchrotron_Sigma_Data(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  const auto r = pl::read_synchrotron_sigma(in);
  if (!r.ok() && r.failed_record > 0) {
    auto in_block = r;
    in_block.failure.key = "the " + r.failure.key + " of block " + std::to_string(r.failed_record);
    check(J, in_block);
  }
  if (r.failure.code == Failure_Code::Bad_Value) refuse(J, r, "the range line does not give Thmin Step Thmax");
  if (r.failure.code == Failure_Code::Bad_Step && r.failure.key == "Step")
    refuse(J, r, "the range line: the step is zero or negative");
  if (r.failure.code == Failure_Code::Bad_Step) refuse(J, r, "the range line gives no point");
  check(J, r);
  const int n = take_grid(J, r, p);
  // A deviation below 1e-5 after the first point counts as 1; a count below 1e-5 takes the
  // count before it.
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    double s = esd(r, i);
    if (i > 1) {
      if (s < 1.0e-5) s = 1.0;
      if (J.Arrays.Y(i, p) < 1.0e-5) J.Arrays.Y(i, p) = J.Arrays.Y(i - 1, p);
    }
    J.Arrays.VAR(i, p) = s * s;
    // A count of 0 is left only by a first count of 0 and the counts that take it: the ratio
    // term 1/0 would make the variance ratio infinite (a plainly wrong result), so it uses 0.001.
    const double y = J.Arrays.Y(i, p);
    sum += J.Arrays.VAR(i, p) / (y != 0.0 ? y : 0.001);
  }
  J.Control.Variance_Ratio(p) = sum / n;
  Write_DATT_Line(J, p);
}

// ---- Ins -4: raw synchrotron scans ----

void Read_Synchrotron_Scans(job::Refinement_Job& J, int p) {
  constexpr double tau = 2.4621e-6;  // dead time of the detector
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  const int start = data_file::line_number(J);
  const auto r = pl::read_synchrotron_scans(in);
  const auto& f = r.failure;
  if (!(f.code == Failure_Code::End_Of_File && f.key == "date and title")) listing(r.title);
  if (f.code == Failure_Code::Too_Few_Points) refuse(J, r, "the scan count is zero or negative");
  if (f.code == Failure_Code::Unknown_Type) {
    // Going on without the scan's point lines would correct and keep whatever the point rows
    // held before as the scan's points: the run stops instead (a failure reported as success).
    listing("     When was this data taken. OCT85,FEB86 or AUG86 ?");
    stop_at(J, start + 1, "the date " + r.date + " names no layout of the point lines");
  }
  if (!r.ok() && !f.detail.empty()) {
    if (f.code == Failure_Code::Bad_Step)
      refuse(J, r, f.key == "Step" ? f.detail + ": the step is zero or negative" : f.detail + " gives no new point");
    auto in_scan = r;
    in_scan.failure.key = f.detail;
    in_scan.failure.detail.clear();
    check(J, in_scan);
  }
  check(J, r);
  data_file::check_point_limit(J, static_cast<long long>(r.points()));
  const double r_mon = *r.monitor;
  int i = 0;
  int line = start + 2;  // the line of the scan count
  double sum = 0.0;
  // A divisor K, a dead-time factor or a corrected monitor of zero or below would divide by zero
  // or turn the point's sign: the intensity would be infinite or garbage (a plainly wrong
  // result), so such a point stops the run.
  for (std::size_t s = 0; s < r.scans.size(); ++s) {
    const auto& sc = r.scans[s];
    const std::string what = "scan " + std::to_string(s + 1);
    ++line;  // its header
    if (!(sc.divisor > 0.0)) stop_at(J, line, "the count divisor K of " + what + " is zero or negative");
    if (s > 0) ++line;  // the point line that repeats the last point of the scan before
    J.Control.Step(p) = sc.step;
    for (int k = 1; k <= sc.points; ++k) {
      ++i;
      ++line;
      const std::string pw = "point " + std::to_string(k) + " of " + what;
      const double count = r.y[static_cast<std::size_t>(i - 1)];
      const double y = count / sc.divisor;
      const double t = 1.0 - tau * y;
      const double mon = r.monitors[static_cast<std::size_t>(i - 1)] - sc.monitor_offset;
      if (!(t > 0.0)) stop_at(J, line, pw + ": the count rate is beyond the dead-time correction");
      if (!(mon > 0.0)) stop_at(J, line, pw + ": the monitor is zero or below");
      J.Arrays.Y(i, p) = (y / t - sc.rate_offset) * r_mon / mon;
      if (std::abs(J.Arrays.Y(i, p)) < 0.01) J.Arrays.Y(i, p) = 1.0;
      const double w = sc.divisor * t * mon / r_mon;
      J.Arrays.VAR(i, p) = count / (w * w);
      J.Arrays.TXV(i, p) = r.x[static_cast<std::size_t>(i - 1)];
      sum += J.Arrays.VAR(i, p) / J.Arrays.Y(i, p);
    }
  }
  J.Control.Thmin(p) = r.xmin;
  J.Control.Thmax(p) = r.xmax;
  J.Control.NPTS(p) = i;
  J.Control.Variance_Ratio(p) = sum / i;
  Write_DATT_Line(J, p);
}

// ---- Ins 5: K5.3 ----

void Read_K53_Data(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  listing(" -> Heading of input data:");
  listing(" ");
  // The point limit applies as soon as the line of the point count is read.
  const auto r = pl::read_k53(in, [&](const pl::Instrument_Result& head) {
    for (const auto& h : head.header) listing("   -> " + h);
    data_file::check_point_limit(J, head.declared_points);
    listing("   -> NPTS: " + fixfmt::I(static_cast<int>(head.declared_points), 5) + " Temperature (Sample & Regul): " +
            fixfmt::F(*head.t_sample, 8, 2) + fixfmt::F(*head.t_setting, 8, 2));
  });
  if (r.failure.code == Failure_Code::Bad_Value && r.failure.key.rfind("point count", 0) == 0)
    refuse(J, r, "the line of point count, temperatures, sigma switch and monitors cannot be read");
  if (r.failure.code == Failure_Code::Too_Few_Points) refuse(J, r, "the line of the point count gives no point");
  check(J, r);
  const int n = static_cast<int>(r.points());
  J.Control.Tsample(p) = *r.t_sample;
  const double mon1 = *r.monitor, mon2 = r.monitor2;
  take_grid(J, r, p);
  listing("   -> THMIN,STEP,THMAX,MONITs: " + fixfmt::F(J.Control.Thmin(p), 12, 5) + fixfmt::F(J.Control.Step(p), 12, 5) +
          fixfmt::F(J.Control.Thmax(p), 12, 5) + fixfmt::F(mon1, 12, 1) + fixfmt::F(mon2, 12, 1));
  if (!r.esd.empty()) {
    listing("   -> Standard deviations of Yi read from file ");
    listing(" ");
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double s = esd(r, i);
      J.Arrays.VAR(i, p) = s * s < 1.0e-6 ? 1.0 : s * s;
      J.Arrays.Y(i, p) = std::max(J.Arrays.Y(i, p), 0.0001);
      sum += J.Arrays.VAR(i, p) / J.Arrays.Y(i, p);
    }
    J.Control.Variance_Ratio(p) = sum / n;
  } else {
    double cnorm = 1.0;
    if (mon1 > 1.0 && mon2 > 1.0) {
      cnorm = mon1 / mon2;
      listing("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
    } else {
      listing("   -> Standard deviations of Yi assumed SQRT(Yi) ");
    }
    listing(" ");
    J.Control.Variance_Ratio(p) = cnorm;
    for (int i = 1; i <= n; ++i) J.Arrays.VAR(i, p) = cnorm * J.Arrays.Y(i, p);
  }
  Write_DATT_Line(J, p);
}

// ---- Ins 7: x, y, sigma triplets ----

void Read_Triplet_Data(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  const auto r = pl::read_triplets(in);
  if (r.failure.code == Failure_Code::Too_Few_Points) refuse(J, r, "the heading line gives no point");
  if (!r.ok() && r.failure.key != "the triplets x, y, sigma") {
    auto heading = r;
    heading.failure.key = "the heading line";
    check(J, heading);
  }
  check(J, r);
  J.Control.Tsample(p) = *r.t_sample;
  const int n = take_grid(J, r, p);
  J.Control.Constant_Step(p) = 0;
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double s = esd(r, i);
    J.Arrays.VAR(i, p) = 0.5 * s * s;
    sum += J.Arrays.VAR(i, p) / std::max(J.Arrays.Y(i, p), 0.001);
  }
  J.Control.Variance_Ratio(p) = sum / n;
  Write_DATT_Line(J, p);
}

// ---- Ins 6: multidetector counts with counter numbers ----

void Read_Multidetector_Data(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  // The heading is listed before the data lines are read.
  const auto r = pl::read_qa7(in, [&](const pl::Instrument_Result& head) {
    listing(" -> Heading of input data:");
    listing(" ");
    listing("   ->   Title: " + head.title);
    listing(" ");
    listing("   ->    Step: " + fixfmt::F(head.step, 6, 3));
    listing("   ->   Thmin: " + fixfmt::F(head.xmin, 8, 3));
    const double mon1 = *head.monitor;
    double mon2 = head.monitor2;
    if (mon2 < 1.0) {
      mon2 = mon1;
      J.Control.Variance_Ratio(p) = 1.0;
    } else {
      J.Control.Variance_Ratio(p) = mon1 / mon2;
    }
    listing("   -> Monitors: " + fixfmt::F(mon1, 8, 0) + fixfmt::F(mon2, 8, 0));
  });
  const auto& f = r.failure;
  if (f.code == Failure_Code::Bad_Step)
    refuse(J, r, r.step > 0.0 ? "the step leaves room for no data line" : "the line of the step: the step is zero or negative");
  if (f.code == Failure_Code::Too_Few_Points) refuse(J, r, "the data lines before the end line gives no point");
  if (!r.ok() && r.failed_record > 0) {
    auto at_line = r;
    at_line.failure.key = "data line " + std::to_string(r.failed_record) + " (no end line before it)";
    check(J, at_line);
  }
  if (!r.ok()) {
    auto header = r;
    header.failure.key = f.key == "title" ? "the title line" : "the line of the " + f.key;
    check(J, header);
  }
  // Every data line read must fit, the line before the end line too (its points are read but
  // not kept): the first line that goes beyond the limit is the count listed.
  const long long lines_read = static_cast<long long>(r.points()) / 10 + 1;
  const int max_point = J.Run_Dimensions.MaxPOINT;
  if (10 * lines_read > max_point) data_file::check_point_limit(J, 10LL * (max_point / 10 + 1));
  take_grid(J, r, p);
  counter_weights(J, r, p, J.Control.Variance_Ratio(p));
  Write_DATT_Line(J, p);
}

// ---- Ins 8: count and sigma blocks ----

void Read_Count_Sigma_Blocks(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  listing(" -> Heading of input data:");
  listing(" ");
  // The count of the range is checked before any count is read.
  const auto r = pl::read_count_sigma_blocks(in, false, [&](const pl::Instrument_Result& head) {
    listing("   -> " + head.header[0]);
    listing("   -> " + head.header[1]);
    listing(" ");
    if (head.declared_points < 20) stop_at(J, head.first_data_line - 1, "the range gives fewer than 20 points");
    data_file::check_point_limit(J, head.declared_points);
  });
  const auto& f = r.failure;
  if (f.code == Failure_Code::Bad_Step && f.key != "Step") refuse(J, r, "the range gives fewer than 20 points");
  check(J, r);
  const int np = static_cast<int>(r.points());
  // Every point has its deviation in the second block.
  if (r.esd.empty())
    stop_at(J, data_file::line_number(J),
            "the standard deviations: the file ends after 0 of " + std::to_string(np) + " points");
  take_grid(J, r, p);
  double sum = 0.0;
  for (int i = 1; i <= np; ++i) {
    J.Arrays.VAR(i, p) = esd(r, i) * esd(r, i);
    J.Arrays.IWW(i, p) = 1;
    sum += J.Arrays.VAR(i, p) / std::max(J.Arrays.Y(i, p), 0.001);
  }
  J.Control.Variance_Ratio(p) = sum / np;
  Write_DATT_Line(J, p);
}

// ---- Ins 11: variable counting time ----

void Read_Variable_Time_Data(job::Refinement_Job& J, int p) {
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  listing(" -> Heading of input data:");
  listing(" ");
  // The count of the range is listed and checked before any pair is read.
  const auto r = pl::read_variable_time(in, [&](const pl::Instrument_Result& head) {
    for (const auto& h : head.header) listing("   -> " + h);
    listing("   -> THMIN,STEP,THMAX, NPTS: " + fixfmt::F(head.xmin, 10, 4) + fixfmt::F(head.step, 10, 4) +
            fixfmt::F(head.xmax, 10, 4) + fixfmt::I(static_cast<int>(head.declared_points), 8));
    data_file::check_point_limit(J, head.declared_points);
  });
  if (!r.ok() && r.failure.key == "counting time and count") {
    auto pairs = r;
    pairs.failure.key = "the pairs of counting time and count";
    check(J, pairs);
  }
  check(J, r);
  const int np = static_cast<int>(r.points());
  take_grid(J, r, p);
  double sum = 0.0;
  for (int i = 1; i <= np; ++i) {
    const double t = r.times[static_cast<std::size_t>(i - 1)];
    if (t < 1.0e-6)
      stop_at(J, r.first_data_line + (i - 1) / 5, "point " + std::to_string(i) + " has no counting time",
              " Zero time in *.DAT ");
    sum += t;
  }
  const double t_norm = sum / np;
  for (int i = 1; i <= np; ++i) {
    J.Arrays.Y(i, p) = J.Arrays.Y(i, p) * t_norm / r.times[static_cast<std::size_t>(i - 1)];
    J.Arrays.VAR(i, p) = J.Arrays.Y(i, p);
    J.Arrays.BK(i, p) = 0.0;
  }
  listing(" => Variable time data collection, Normalizing Time: " + fixfmt::F(t_norm, 10, 4));
}

}  // namespace tavrel
