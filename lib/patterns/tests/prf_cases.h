// The profile result files (.prf) that both plotting programs must read alike: one small file per
// layout as the refinement program writes it, the points and reflections every reader must give,
// and damaged variants with the line every reader must name. The instrument constants are zero,
// so the abscissae need no correction and every program shows them as written.
#pragma once

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

namespace prf_cases {

struct Point {
  int index = 0;
  double x = 0.0, yobs = 0.0, ycalc = 0.0;
};

struct Reflection {
  int index = 0;
  double position = 0.0;
  int phase = 0;       // 0: not compared
  std::string hkl;     // as "(  1  0  2)"; empty: not compared
};

struct Damaged {
  std::string name;
  std::string text;
  int line = 0;
  // The file ends after its points and reflections: a reader that goes on at an end of file
  // loads them.
  bool profile_whole = false;
};

enum class Axis { Two_Theta, Time_Of_Flight, Energy };

struct Case {
  std::string name;
  std::string text;
  int npts = 0;
  int nrefl = 0;
  int nphases = 0;
  Axis axis = Axis::Two_Theta;
  double lambda1 = 0.0;  // compared when not 0
  std::vector<Point> points;
  std::vector<Reflection> reflections;
  std::vector<Damaged> damaged;
};

namespace detail {

inline std::string fmt(const char* f, auto... v) {
  char b[512];
  std::snprintf(b, sizeof b, f, v...);
  return b;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t s = 0;
  for (std::size_t e; (e = text.find('\n', s)) != std::string::npos; s = e + 1) out.push_back(text.substr(s, e - s));
  return out;
}

inline std::string join(const std::vector<std::string>& l, std::size_t upto = std::string::npos) {
  std::string t;
  for (std::size_t i = 0; i < l.size() && i < upto; ++i) t += l[i] + "\n";
  return t;
}

// The text with line n (from 1) replaced.
inline std::string with_line(const std::string& text, std::size_t n, const std::string& line) {
  auto l = lines(text);
  l.at(n - 1) = line;
  return join(l);
}

inline double peak(double x, double at) { return 40.0 + 900.0 / (1.0 + (x - at) * (x - at) / 0.01); }

// A point line of the column layouts: x, then observed, calculated, difference, background.
inline std::string point(double x, double yo, double yc) {
  return fmt("%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f", x, yo, yc, yo - yc, 40.0);
}

inline std::string ref_fields(int marker, int h, int k, int l, int vk) {
  return fmt("\t%8d\t(%3d%3d%3d)\t%3d%3d", marker, h, k, l, vk, 0);
}

}  // namespace detail

// +3 layout, 2theta, one phase and one excluded region: points, then one line per reflection.
inline Case columns_plus3() {
  using namespace detail;
  Case c{"columns +3, 2theta", "", 12, 3, 1, Axis::Two_Theta, 1.5406, {}, {}, {}};
  std::string t = " PbSO4 test  CELL:    8.47800   5.39700   6.95900   90.0000   90.0000   90.0000   SPGR: P n m a\n";
  t += fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, 12, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0);
  t += fmt("%6d%6d%6d\n", 3, 0, 1);
  t += fmt("%14.5f%14.5f\n", 9.0, 10.05);
  t += " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < 12; ++i) {
    const double x = 10.0 + 0.1 * i;
    const double yc = std::round(peak(x, 10.5) * 100) / 100, yo = yc + (i % 3) - 1;
    t += point(x, yo, yc) + "\n";
    if (i == 0) c.points.push_back({0, x, yo, yc});
    if (i == 5) c.points.push_back({5, x, yo, yc});
    if (i == 11) c.points.push_back({11, x, yo, yc});
  }
  const struct { double pos; int h, k, l; } r[] = {{10.5, 1, 0, 2}, {10.8, -2, 1, 3}, {11.05, 0, 0, 4}};
  for (const auto& f : r) t += fmt("%12.4f\t        \t        \t        \t        ", f.pos) + ref_fields(0, f.h, f.k, f.l, 0) + "\n";
  c.reflections = {{0, 10.5, 1, "(  1  0  2)"}, {2, 11.05, 1, "(  0  0  4)"}};
  c.text = t;
  const std::size_t heading = 5;
  c.damaged = {
      {"counts cut short", join(lines(t), 2), 2},
      {"letters in a count", with_line(t, 3, "     x     0     1"), 3},
      {"unknown column heading", with_line(t, heading, " 2Theta\tYobs"), heading},
      {"a point with letters", with_line(t, heading + 4, "   10.3000\tabc"), heading + 4},
      {"reflections cut short", join(lines(t), lines(t).size() - 1), static_cast<int>(lines(t).size()) - 1},
      {"seventeen phases", with_line(t, 2, fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d", 17, 12, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0)), 2},
  };
  return c;
}

// -3 layout, time of flight, two phases, one propagation vector: reflections on the point lines.
inline Case columns_minus3_tof() {
  using namespace detail;
  Case c{"columns -3, time of flight", "", 10, 4, 2, Axis::Time_Of_Flight, 0.0, {}, {}, {}};
  std::string t = " TOF two phases\n";
  t += fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 2, 10, 0.0, 0.0, 0.0, 0.0, 0.0, 1);
  t += fmt("%5d%5d%5d%5d%5d\n", 3, 1, 0, 1, 0);
  t += fmt("%10.5f%10.5f%10.5f\n", 0.5, 0.0, 0.5);
  t += " T.O.F.\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK\n";
  const struct { double pos; int marker, h, k, l, vk; } r[] = {
      {5010.0, 0, 1, 1, 0, 0}, {5030.0, 0, 2, 0, 0, 1}, {5060.0, 0, 1, 1, 1, 0}, {5045.0, -1, 1, 0, 0, 0}};
  // The ticks of phase 2 stand one step lower: a sixteenth of the highest intensity.
  double top = 0.0;
  for (int i = 0; i < 10; ++i) top = std::max(top, std::round(peak((5000.0 + 10.0 * i) / 100.0, 50.3) * 100) / 100 + 2);
  const int step = static_cast<int>(top * 0.0625);
  for (int i = 0; i < 10; ++i) {
    const double x = 5000.0 + 10.0 * i;
    const double yc = std::round(peak(x / 100.0, 50.3) * 100) / 100, yo = yc + 2;
    t += point(x, yo, yc);
    if (i < 4) t += fmt("\t%12.4f", r[i].pos) + ref_fields(r[i].marker * step, r[i].h, r[i].k, r[i].l, r[i].vk);
    t += "\n";
    if (i == 0 || i == 9) c.points.push_back({i, x, yo, yc});
  }
  c.reflections = {{0, 5010.0, 1, "(  1  1  0)"}, {3, 5045.0, 2, "(  1  0  0)"}};
  c.text = t;
  c.damaged = {
      {"vector missing", join(lines(t), 3), 3},
      {"a combined line cut", with_line(t, 7, point(5010.0, 1.0, 1.0) + "\t   5030.0000\t     abc"), 7},
  };
  return c;
}

// A simulation written with no phase: only points.
inline Case columns_no_phase() {
  using namespace detail;
  Case c{"columns +3, no phase", "", 4, 0, 0, Axis::Two_Theta, 1.5406, {}, {}, {}};
  std::string t = " simulated background\n";
  t += fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 0, 4, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0);
  t += fmt("%6d\n", 0);
  t += " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
  for (int i = 0; i < 4; ++i) t += point(20.0 + i, 40.0 + i, 40.0) + "\n";
  c.points = {{0, 20.0, 40.0, 40.0}, {3, 23.0, 43.0, 40.0}};
  c.text = t;
  return c;
}

// The older block layout ("3111"), energy, one phase: values eight a line, then codes and positions.
inline Case blocks_energy() {
  using namespace detail;
  Case c{"blocks, energy", "", 10, 2, 1, Axis::Energy, 0.0, {}, {}, {}};
  std::string t = " energy dispersive\n";
  t += fmt("3111   1.0000%9.4f\n", 0.0);
  t += fmt("%8.3f%8.3f%8.5f%8d%8d\n", 19.0, 10.0, 1.0, 8, 2);
  t += fmt("%3d%7d%10.5f%10.5f%10.5f%10.5f%10.5f\n", 1, 10, 0.0, 0.0, 0.0, 0.0, 0.0);
  t += fmt("%5d%5d\n", 2, 0);
  std::string yo, yc;
  for (int i = 0; i < 10; ++i) {
    const double o = 100.0 + i, k = 98.0 + i;
    yo += fmt("%7.1f ", o), yc += fmt("%7.1f ", k);
    if (i == 7) yo += "\n", yc += "\n";
    if (i == 0 || i == 4 || i == 9) c.points.push_back({i, 10.0 + i, o, k});
  }
  t += yo + "\n" + yc + "\n";
  auto code = [](int phase, int h, int k, int l) { return phase * (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128); };
  t += fmt("%10d%10d\n", code(1, 1, 1, 1), code(1, 2, 0, 0));
  t += fmt("%8.3f%8.3f\n", 12.5, 15.25);
  t += fmt("%8d\n", 1);
  t += fmt("%8.2f%8.2f\n", 18.5, 19.0);
  c.reflections = {{0, 12.5, 1, "(  1  1  1)"}, {1, 15.25, 1, "(  2  0  0)"}};
  c.text = t;
  c.damaged = {
      {"calculated values cut short", join(lines(t), 8), 8},
      {"asterisks among the observed values", with_line(t, 6, "  100.0 *******"), 6},
      {"excluded region missing", join(lines(t), lines(t).size() - 1), static_cast<int>(lines(t).size()) - 1, true},
  };
  return c;
}

// The text waves for IGOR: points, the reflections of two phases and one excluded region.
inline Case igor_waves() {
  using namespace detail;
  Case c{"IGOR waves", "", 5, 3, 2, Axis::Two_Theta, 0.0, {}, {}, {}};
  std::string t = "IGOR\nWAVES     TwoTheta,       Iobs,   Icalc,  Diff\nBEGIN\n";
  for (int i = 0; i < 5; ++i) {
    const double x = 30.0 + 0.02 * i, yo = 500.0 + i, yc = 498.0 + i;
    t += fmt("%12.3f%12.2f%12.2f%12.2f\n", x, yo, yc, yo - yc);
    if (i == 0 || i == 4) c.points.push_back({i, x, yo, yc});
  }
  t += "END\nWAVES     Phase1, tik1\nBEGIN\n";
  t += fmt("%12.3f %10d\n%12.3f %10d\n", 30.01, 0, 30.05, 0);
  t += "END\nWAVES     Phase2, tik2\nBEGIN\n";
  t += fmt("%12.3f %10d\n", 30.03, -50);
  t += "END\nWAVES Excrg1, excl1\nBEGIN\n";
  t += fmt("%12.2f %10d\n%12.2f %10d\n", 30.06, -100, 30.08, -100);
  t += "END\nX Silent 1\nX DefaultFont Times\n";
  c.reflections = {{0, 30.01, 1, ""}, {2, 30.03, 2, ""}};
  c.text = t;
  c.damaged = {{"a point with letters", with_line(t, 5, "      30.040      abc"), 5}};
  return c;
}

// The single-crystal list: one reflection a line.
inline Case single_crystal() {
  using namespace detail;
  Case c{"single crystal", "", 3, 3, 1, Axis::Two_Theta, 0.0, {}, {}, {}};
  std::string t = " single crystal test\n";
  t += " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv        Additional information            \n";
  const struct { double stl, o, k, s; int h, kk, l; } r[] = {
      {0.12345, 1520.5, 1500.25, 20.0, 1, 0, 0}, {0.25, 310.0, 320.0, 5.5, 1, 1, 0}, {0.3, 88.75, 90.0, 2.0, -1, 2, 3}};
  for (int i = 0; i < 3; ++i) {
    t += fmt("%12.5f%12.2f%12.2f%12.2f%12.2f%4d%4d%4d%5d  run 7\n", r[i].stl, r[i].o, r[i].k, r[i].s, (r[i].o - r[i].k) / r[i].s,
             r[i].h, r[i].kk, r[i].l, 0);
  }
  c.points = {{0, 0.12345, 1520.5, 1500.25}, {2, 0.3, 88.75, 90.0}};
  c.reflections = {{2, 0.3, 1, ""}};
  c.text = t;
  c.damaged = {{"a reflection line with letters", with_line(t, 4, "     0.25000      abc"), 4}};
  return c;
}

inline std::vector<Case> all() {
  return {columns_plus3(), columns_minus3_tof(), columns_no_phase(), blocks_energy(), igor_waves(), single_crystal()};
}

// ---------------------------------------------------------------------------------------------
// Raw multi-counter step scans (.7W4)

struct Counter_Point {
  int counter = 1;  // from 1
  int index = 0;    // from 0
  double x = 0.0, y = 0.0;
};

struct Counter_Case {
  std::string name;
  std::string text;
  int counters = 0;
  int npts = 0;
  double wavelength = 0.0;
  std::vector<Counter_Point> points;
  std::vector<Damaged> damaged;  // line: the line every program names
};

namespace detail {

// A scan of n counters: twelve header lines, then records of the angle, the counts and the
// temperature; records of more than ten counters run over a second line.
inline std::string counter_scan(int n, int records, bool with_efficiencies, std::vector<Counter_Point>* points) {
  std::string t = "7W4 scan 1234  run of 28-12-26\n POWDER  lambda : 1.2255  A\n sample: PbSO4\n";
  for (int j = 1; j <= 50; ++j) t += with_efficiencies ? fmt("%7.3f", 0.95 + 0.002 * j) : std::string();
  t += with_efficiencies ? "\n" : " efficiencies not measured\n";
  for (int j = 1; j <= n; ++j) t += fmt("%7.3f", 0.25 * (j - 1));
  t += "\n alpha1 10'\n monitor 100000\n omega 0.0\n T sample 295.0\n owner nobody\n ----\n 2Theta_#1 counts...\n";
  for (int r = 0; r < records; ++r) {
    const double angle = 10.0 + 0.1 * r;
    t += fmt("%8.3f", angle);
    for (int j = 1; j <= n; ++j) {
      const double count = 100.0 * j + r;
      t += fmt("%8.0f", count);
      if (j == 10) t += "\n";
      if (points && (r == 0 || r == records - 1) && (j == 1 || j == n || j == 7))
        points->push_back({j, r, angle - 0.25 * (j - 1), count});
    }
    t += fmt("%8.2f\n", 295.0 + r);
  }
  return t;
}

}  // namespace detail

inline std::vector<Counter_Case> counter_cases() {
  using namespace detail;
  Counter_Case twenty{"twenty counters", "", 20, 4, 1.2255, {}, {}};
  twenty.text = counter_scan(20, 4, false, &twenty.points) + "  10.400     101     202\n";  // a record cut short
  Counter_Case fifty{"fifty counters", "", 50, 3, 1.2255, {}, {}};
  fifty.text = counter_scan(50, 3, true, &fifty.points);
  const std::string whole = counter_scan(20, 2, false, nullptr);
  twenty.damaged = {
      {"ends after line 6", join(lines(whole), 6), 7},
      {"ten shifts", with_line(whole, 5, "  0.000  0.250  0.500  0.750  1.000  1.250  1.500  1.750  2.000  2.250"), 5},
  };
  return {twenty, fifty};
}

}  // namespace prf_cases
