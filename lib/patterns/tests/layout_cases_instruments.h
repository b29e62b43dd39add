// Cases of the numbered instrument layouts, each file written as the instrument's software
// writes it: fixed columns where the layout has them, free format where it has none.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace layout_cases {

namespace instruments_detail {

// A Fortran F field: the value right-aligned in w columns with d decimals.
inline std::string f(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  return buf;
}
// An I field.
inline std::string i(long long v, int w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*lld", w, v);
  return buf;
}

// The count of point k of a small smooth pattern (a peak on a background).
inline double count(int k) { return std::round(100.0 + 900.0 * std::exp(-0.05 * (k - 12) * (k - 12))); }
// A counter number 1 to 4.
inline int counters(int k) { return 1 + k % 4; }

// Pairs (counter number, count), ten a line, in widths 2 and w.
inline std::string pairs(int n, int w) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    out += i(counters(k), 2) + f(count(k), w, 0).substr(0, static_cast<std::size_t>(w));
    if (k % 10 == 9 || k == n - 1) out += "\n";
  }
  return out;
}

// The counts written as an F8.0 field without its decimal point: "     412" (as the PSI and
// synchrotron files write them).
inline std::string c8(double v) { return i(static_cast<long long>(v), 8); }

// The text with the characters from column (1-based) of line (1-based) replaced by with.
inline std::string altered(std::string text, int line, std::size_t column, const std::string& with) {
  std::size_t at = 0;
  for (int k = 1; k < line; ++k) at = text.find('\n', at) + 1;
  return text.replace(at + column - 1, with.size(), with);
}
// The first n lines of the text.
inline std::string first_lines(const std::string& text, int n) {
  std::size_t at = 0;
  for (int k = 0; k < n; ++k) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

inline std::string qa7_old() {
  // 10.0 to 21.5 by 0.5: 24 points.
  return "  10.000   0.500  21.500\n" + pairs(24, 6);
}

inline std::string qa7_multi() {
  std::string out = "Ni3Al 7W4 run 4711 room temperature\n";
  out += std::string(16, ' ') + f(0.5, 8, 3) + "\n";
  out += f(12.0, 8, 3) + "\n";
  out += f(20000.0, 8, 0) + f(10000.0, 8, 0) + "\n";
  out += pairs(30, 6);
  // The end line: first count -1000.
  for (int k = 0; k < 10; ++k) out += i(0, 2) + i(-1000, 6);
  return out + "\n";
}

inline std::string qb3() {
  std::string out = "    1\n";
  out += " QB3 D1A 28/12/26 vanadium can      Y2O3 at 295 K\n";
  out += "       7    4711\n";
  // F13.0, F9.0, 1X, ten F8.3 each followed by a blank.
  const double v[10] = {15.0, 0.0, 1.0, 0.0, 2.0, 0.0, 0.1, 290.0, 0.0, 295.0};
  out += f(54321.0, 13, 0) + f(60.0, 9, 0) + " ";
  for (double x : v) out += f(x, 8, 3) + " ";
  out += "\n";
  out += i(30, 4) + " points of the scan\n";
  out += pairs(30, 8);
  return out + "         1\n";
}

inline std::string nls() {
  // 5.0 to 7.9 by 0.1: 30 points, three blocks.
  std::string out = "! SRS 9.1 LaB6 capillary\n! lambda 0.8\n 5.0 0.1 7.9\n";
  for (int b = 0; b < 3; ++b) {
    for (int k = 10 * b; k < 10 * b + 10; ++k) out += c8(count(k));
    out += "\n";
    for (int k = 10 * b; k < 10 * b + 10; ++k) out += f(std::sqrt(count(k)) + 0.5, 8, 1);
    out += "\n";
  }
  return out;
}

inline std::string k53(int sigma_switch) {
  std::string out = "K5.3 MnO 4.2 K\nsecond heading line\nthird heading line\n! wavelength 2.52\n";
  out += "   25    4.20    4.50 " + std::to_string(sigma_switch) + "  20000.0  10000.0\n";
  out += "  20.00  0.20  24.80\n";
  for (int k = 0; k < 25; ++k) out += f(count(k), 7, 0) + (k % 8 == 7 ? "\n" : "");
  out += "\n";
  if (sigma_switch != 0) {
    for (int k = 0; k < 25; ++k) out += f(std::sqrt(count(k)), 7, 2) + (k % 8 == 7 ? "\n" : "");
    out += "\n";
  }
  return out;
}

inline std::string hrpt(bool with_sigma) {
  std::string out = "HRPT Na2Ca3Al2F14 1.494 A\nT=1.5 K   monitor 250000\n 10.00 0.05 11.45\n";
  for (int k = 0; k < 30; ++k) out += c8(count(k)) + (k % 10 == 9 ? "\n" : "");
  if (with_sigma)
    for (int k = 0; k < 30; ++k) out += f(std::sqrt(count(k)), 8, 2) + (k % 10 == 9 ? "\n" : "");
  return out;
}

// The counting time of point k: 10 s, 20 s for the peak points.
inline double seconds(int k) { return k >= 10 && k < 15 ? 20.0 : 10.0; }

inline std::string time_variable() {
  std::string out = "Variable counting time CeO2\nline two\nline three\nline four\n 30.0 0.1 31.9\n";
  for (int k = 0; k < 20; ++k)
    out += f(seconds(k), 6, 0).substr(0, 6) + f(count(k) * seconds(k) / 10.0, 10, 0).substr(0, 10) +
           (k % 5 == 4 ? "\n" : "");
  return out;
}

}  // namespace instruments_detail

inline std::vector<Case> instruments_cases() {
  namespace d = instruments_detail;
  std::vector<Case> cases;
  auto pair_sigma = [](int k, double f) { return std::sqrt(d::count(k) * f / d::counters(k)); };
  // A case read by mode, Ins and Job, format number, format button; npts points.
  auto make = [](std::string name, std::string file, std::string text, std::string mode, int ins, int job, int format,
                 int button, int npts) {
    Case c;
    c.name = std::move(name);
    c.file_name = std::move(file);
    c.text = std::move(text);
    c.lib_mode = std::move(mode);
    c.tavrel_ins = ins;
    c.tavrel_job = job;
    c.graviel_format = format;
    c.graviel2006_format = button;
    c.npts = npts;
    return c;
  };

  {
    Case c = make("old_qa7_counter_pairs", "qa7old.dat", d::qa7_old(), "QA7OLD", 1, 1, 3, 6, 24);  // QA7OLD button, neutrons
    c.points = {{0, 10.0, d::count(0), pair_sigma(0, 1.0)},
                {12, 16.0, d::count(12), pair_sigma(12, 1.0)},
                {23, 21.5, d::count(23), pair_sigma(23, 1.0)}};
    c.damaged = {{"letter_in_count", d::altered(c.text, 3, 5, "x"), 3}, {"data_end_early", d::first_lines(c.text, 3), 3}};
    cases.push_back(c);
  }
  {
    // Three data lines before the end line: the last of them is not part of the pattern.
    Case c = make("qa7_multidetector_end_line", "ni3al.7w4", d::qa7_multi(), "QA7", 6, 1, 7, 5, 20);  // QA7 button, neutrons
    c.points = {{0, 12.0, d::count(0), pair_sigma(0, 2.0)},
                {12, 18.0, d::count(12), pair_sigma(12, 2.0)},
                {19, 21.5, d::count(19), pair_sigma(19, 2.0)}};
    // An end line on the second data line leaves no point: refused at the end line.
    const std::string end_line = c.text.substr(c.text.rfind('\n', c.text.size() - 2) + 1);
    c.damaged = {{"mark_in_count", d::altered(c.text, 6, 5, "?"), 6},
                 {"no_end_line", d::first_lines(c.text, 7), 7},
                 {"no_point_before_the_end_line", d::first_lines(c.text, 5) + end_line, 6}};
    cases.push_back(c);
  }
  {
    Case c = make("qb3_run_header", "y2o3.qb3", d::qb3(), "QB3", 3, 1, 4, 2, 30);  // QB3 button, neutrons
    c.points = {{0, 15.0, d::count(0), pair_sigma(0, 1.0)},
                {12, 16.2, d::count(12), pair_sigma(12, 1.0)},
                {29, 17.9, d::count(29), pair_sigma(29, 1.0)}};
    // A letter in a count of line 7; a file that ends after its first data line.
    c.damaged = {{"letter_in_count", d::altered(c.text, 7, 13, "z"), 7}, {"data_end_early", d::first_lines(c.text, 6), 6}};
    cases.push_back(c);
  }
  {
    Case c = make("nls_counts_and_sigma_blocks", "lab6.nls", d::nls(), "NLS", 4, 0, 5, 3, 30);  // NLS button
    auto e = [](int k) { return std::round((std::sqrt(d::count(k)) + 0.5) * 10.0) / 10.0; };
    c.points = {{0, 5.0, d::count(0), e(0)}, {12, 6.2, d::count(12), e(12)}, {29, 7.9, d::count(29), e(29)}};
    c.damaged = {{"mark_in_counts_of_block_2", d::altered(c.text, 6, 4, "#"), 6}};
    // Every program reads the last block too: points 21 to 30 come from the file.
    cases.push_back(c);
  }
  {
    Case c = make("k53_with_standard_deviations", "mno.k53", d::k53(1), "K53", 5, 1, 6, 4, 25);  // K53 button, neutrons
    auto e = [](int k) { return std::round(std::sqrt(d::count(k)) * 100.0) / 100.0; };
    c.points = {{0, 20.0, d::count(0), e(0)}, {12, 22.4, d::count(12), e(12)}, {24, 24.8, d::count(24), e(24)}};
    std::string bad = c.text;
    bad.replace(bad.find("   25 "), 6, "   2x ");  // line 5, the point count
    c.damaged = {{"count_line_unreadable", bad, 5}};
    cases.push_back(c);
  }
  {
    Case c = make("k53_monitor_normalised", "mno_mon.k53", d::k53(0), "K53", 5, 1, 6, 4, 25);  // K53 button, neutrons
    // The variance is Mon1/Mon2 times the count.
    c.points = {{0, 20.0, d::count(0), std::sqrt(2.0 * d::count(0))},
                {24, 24.8, d::count(24), std::sqrt(2.0 * d::count(24))}};
    cases.push_back(c);
  }
  {
    Case c = make("hrpt_count_and_sigma_blocks", "nacaalf.dat", d::hrpt(true), "HRPT", 8, 1, 8, 7, 30);  // DMC button, neutrons
    auto e = [](int k) { return std::round(std::sqrt(d::count(k)) * 100.0) / 100.0; };
    c.points = {{0, 10.0, d::count(0), e(0)}, {12, 10.6, d::count(12), e(12)}, {29, 11.45, d::count(29), e(29)}};
    const std::string bad = d::altered(c.text, 5, 10, "k");  // the second line of counts
    std::string few = c.text;
    few.replace(few.find("11.45"), 5, "10.90");  // 19 points
    // Cut after 20 of its 30 counts: refused at the end of the file.
    c.damaged = {{"letter_in_count", bad, 5}, {"fewer_than_20_points", few, 3}, {"cut_within_the_counts", d::first_lines(c.text, 5), 5}};
    cases.push_back(c);
  }
  {
    Case c = make("variable_counting_time", "ceo2.tim", d::time_variable(), "TIMEVARIABLE", 11, 0, 10, 13, 20);  // TIMEVARIABLE button
    // Counts brought to the mean counting time, 12.5 s; the variance is the normalised count.
    auto y = [](int k) { return d::count(k) * d::seconds(k) / 10.0 * 12.5 / d::seconds(k); };
    c.points = {{0, 30.0, y(0), std::sqrt(y(0))}, {12, 31.2, y(12), std::sqrt(y(12))}, {19, 31.9, y(19), std::sqrt(y(19))}};
    // Point 6, the first of line 7, has no counting time.
    c.damaged = {{"zero_counting_time", d::altered(c.text, 7, 1, "    0."), 7}};
    cases.push_back(c);
  }
  return cases;
}

}  // namespace layout_cases
