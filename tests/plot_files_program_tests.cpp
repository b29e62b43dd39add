// Plot files for outside plotting tools (.pl1/.pl2, Grace .agr, IGOR waves) and the
// microstructure report (.mic), written by refinements of the PbSO4 examples and read back
// against the calculated-pattern file of the same refinement and against independent formulas.
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <csignal>
#include <system_error>

#include "program_test_support.h"

namespace program_tests {
namespace {

// A field of the line under the comment line that starts with head, four columns wide (field 1
// at columns 1 to 4), replaced by value.
std::string set_flag(std::string pcr, const std::string& head, int field, int value) {
  std::vector<std::string> lines = lines_of(pcr);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && lines[i - 1].rfind(head, 0) == 0) {
      char v[8];
      std::snprintf(v, sizeof v, "%4d", value);
      lines[i].replace(static_cast<std::size_t>(4 * (field - 1)), 4, v);
    }
    out += lines[i] + "\n";
  }
  return out;
}

// The X-ray example with output switch prf and the excluded region 29 to 30 degrees.
fs::path xray_run(const std::string& name, int prf) {
  const fs::path dir = scratch("plots_" + name);
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) return {};
  std::string pcr = set_flag(read_file(dir / "pbso4.pcr"), "!Ipr Ppl", 10, prf);
  pcr = set_flag(pcr, "!Job Npr", 5, 1);
  pcr = replace_start(pcr, "  160.0000    203.000    221.00", "  160.0000    203.000    221.00\n   29.0000     30.0000");
  write_text(dir / "pbso4.pcr", pcr);
  const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
  EXPECT_EQ(run.status, 0) << run.output;
  return dir;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> f;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find('\t', from)) != std::string::npos; from = at + 1) f.push_back(line.substr(from, at - from));
  f.push_back(line.substr(from));
  return f;
}

// The calculated-pattern file of Prf 3, read back: the point columns (background and difference
// with their offsets removed) and the reflection marks.
struct Point {
  double x, yobs, ycal, diff, backg;
};
struct Mark {
  double pos;
  int level, h, k, l;
};
struct Pattern_File {
  std::vector<Point> points;
  std::vector<Mark> marks;
  double y_max = 0.0, bg_min = 0.0;
};

Pattern_File read_prf(const fs::path& file) {
  Pattern_File p;
  bool data = false;
  std::vector<std::array<double, 5>> raw;
  for (const std::string& l : lines_of(read_file(file))) {
    if (l.rfind(" 2Theta\t", 0) == 0) {
      data = true;
      continue;
    }
    if (!data) continue;
    const std::vector<std::string> f = split_tabs(l);
    if (f.size() == 5) {
      raw.push_back({std::stod(f[0]), std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4])});
    } else if (f.size() == 8) {
      Mark m{std::stod(f[0]), std::stoi(f[5]), 0, 0, 0};
      EXPECT_EQ(std::sscanf(f[6].c_str(), "(%d%d%d)", &m.h, &m.k, &m.l), 3) << l;
      p.marks.push_back(m);
    }
  }
  // The difference is written less a quarter of the largest value, the background less a
  // quarter of its smallest value.
  double bg_low = 1e30;
  for (const auto& r : raw) {
    p.y_max = std::max({p.y_max, r[1], r[2]});
    bg_low = std::min(bg_low, r[4]);
  }
  p.bg_min = bg_low / 0.75;
  for (const auto& r : raw) p.points.push_back({r[0], r[1], r[2], r[3] + p.y_max / 4.0, r[4] + p.bg_min / 4.0});
  return p;
}

bool excluded(double x) { return x >= 29.0 && x <= 30.0; }

std::vector<std::vector<double>> number_rows(const fs::path& file) {
  std::vector<std::vector<double>> rows;
  for (const std::string& l : lines_of(read_file(file))) rows.push_back(numbers_of(l));
  return rows;
}

// The reflection lines of the second and third layouts: position, tick, (h k l), vector number.
void expect_tick_lines(const fs::path& file, const Pattern_File& ref) {
  const std::vector<std::string> lines = lines_of(read_file(file));
  ASSERT_EQ(lines.size(), ref.marks.size());
  for (std::size_t r = 0; r < lines.size(); ++r) {
    double pos = 0.0;
    int tick = -1, h = 0, k = 0, l = 0, ivk = -1;
    ASSERT_EQ(std::sscanf(lines[r].c_str(), "%lf%d (%d%d%d)%d", &pos, &tick, &h, &k, &l, &ivk), 6) << lines[r];
    EXPECT_NEAR(pos, ref.marks[r].pos, 6e-5) << lines[r];
    EXPECT_EQ(tick, 0);  // phase 1 sits on the zero line
    const std::array<int, 3> indices{h, k, l}, expected{ref.marks[r].h, ref.marks[r].k, ref.marks[r].l};
    EXPECT_EQ(indices, expected);
    EXPECT_EQ(ivk, 0);
  }
}

// The three layouts of the column files hold the observed, calculated, difference and
// background values of the calculated-pattern file of the same refinement.
TEST(PlotFilesProgram, ColumnFilesHoldTheValuesOfTheCalculatedPattern) {
  const fs::path ref_dir = xray_run("prf3", 3);
  if (ref_dir.empty()) GTEST_SKIP() << "PBSO4.XRA is not available";
  const Pattern_File ref = read_prf(ref_dir / "pbso4.prf");
  ASSERT_EQ(ref.points.size(), 6001u);
  ASSERT_GT(ref.marks.size(), 100u);
  const double tol = 0.051;  // the .prf values have one decimal

  for (int prf : {4, 5, 6}) {
    SCOPED_TRACE(prf);
    const fs::path dir = xray_run("prf" + std::to_string(prf), prf);
    EXPECT_FALSE(fs::exists(dir / "pbso4.prf"));
    const auto pl1 = number_rows(dir / "pbso4.pl1");
    if (prf == 4) {
      // Free-format records; the excluded points are blanked, and the zero records that close the
      // region follow the points of the tenth of a degree below it (x - step = 28.975) and of the
      // tenth that starts at its upper limit.
      ASSERT_EQ(pl1.size(), ref.points.size() + 8);
      std::size_t row = 0;
      for (const Point& p : ref.points) {
        const std::vector<double>& v = pl1[row++];
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[0], p.x, 1e-4);
        const double zero = excluded(p.x + 1e-9) || excluded(p.x - 1e-9) ? 0.0 : 1.0;
        EXPECT_NEAR(v[1], zero * p.yobs, tol) << p.x;
        EXPECT_NEAR(v[2], zero * p.ycal, tol) << p.x;
        EXPECT_NEAR(v[3], v[1] - v[2], 0.02);
        const long long t = static_cast<long long>(10.0 * p.x + 1e-7);
        if (t == 289 || t == 300) {
          ASSERT_LT(row, pl1.size());
          EXPECT_EQ(pl1[row], (std::vector<double>{t == 289 ? 28.975 : 30.025, 0, 0, 0})) << p.x;
          ++row;
        }
      }
      // Reflections: position, 10 - phase field, 0.8, none of them inside the region.
      const auto pl2 = number_rows(dir / "pbso4.pl2");
      std::size_t inside = 0;
      for (const Mark& m : ref.marks) inside += m.pos > 29.05 && m.pos < 29.95;
      EXPECT_GT(inside, 0u);
      EXPECT_LE(pl2.size(), ref.marks.size() - inside);
      std::size_t r = 0;
      for (const auto& v : pl2) {
        ASSERT_EQ(v.size(), 3u);
        while (r < ref.marks.size() && std::abs(ref.marks[r].pos - v[0]) > 1e-4) ++r;
        ASSERT_LT(r, ref.marks.size()) << v[0];
        EXPECT_FALSE(v[0] > 29.2 && v[0] < 29.8) << v[0];
        EXPECT_EQ(v[1], 9.0);
        EXPECT_EQ(v[2], 0.8);
      }
      continue;
    }
    ASSERT_EQ(pl1.size(), ref.points.size());
    for (std::size_t i = 0; i < pl1.size(); ++i) {
      const Point& p = ref.points[i];
      const std::vector<double>& v = pl1[i];
      ASSERT_EQ(v.size(), 5u);
      EXPECT_NEAR(v[0], p.x, 1e-4);
      const double d = excluded(p.x) ? 0.0 : p.diff;
      if (prf == 5) {
        // Integers, each truncated; the difference less y_max/4, the background less bg_min/4.
        EXPECT_NEAR(v[1], std::trunc(p.yobs), 1.0);
        EXPECT_NEAR(v[2], std::trunc(p.ycal), 1.0);
        EXPECT_NEAR(v[3], std::trunc(d) - std::trunc(ref.y_max / 4.0), 1.0) << p.x;
        EXPECT_NEAR(v[4], std::trunc(p.backg) - std::trunc(ref.bg_min / 4.0), 1.0);
      } else {
        EXPECT_NEAR(v[1], p.yobs, tol);
        EXPECT_NEAR(v[2], p.ycal, tol);
        EXPECT_NEAR(v[3], d - ref.y_max / 4.0, 0.2) << p.x;
        EXPECT_NEAR(v[4], p.backg - ref.bg_min / 4.0, 0.2);
      }
    }
    expect_tick_lines(dir / "pbso4.pl2", ref);
    fs::remove_all(dir);
  }
  fs::remove_all(ref_dir);
}

// The Grace project holds the observed, calculated and shifted difference curves outside the
// excluded region and the Bragg ticks, with world limits and tick spacings that follow them.
TEST(PlotFilesProgram, GraceProjectHoldsTheCurvesAndTicksOfThePattern) {
  const fs::path ref_dir = xray_run("grace_ref", 3);
  if (ref_dir.empty()) GTEST_SKIP() << "PBSO4.XRA is not available";
  const Pattern_File ref = read_prf(ref_dir / "pbso4.prf");
  const fs::path dir = xray_run("grace", 7);
  EXPECT_FALSE(fs::exists(dir / "pbso4.prf"));
  const std::vector<std::string> agr = lines_of(read_file(dir / "pbso4.agr"));
  ASSERT_GT(agr.size(), 400u);
  EXPECT_EQ(agr[0], "# Grace project file");
  EXPECT_EQ(agr[7], "@map font 0 to \"Times-Roman\", \"Times-Roman\"");
  EXPECT_EQ(agr[21], "@map color 0 to (255, 255, 255), \"white\"");

  // The sets and their data.
  std::map<std::string, std::vector<std::vector<double>>> sets;
  std::map<std::string, int> set_lines;
  std::string target;
  std::vector<std::string> settings_lines;
  for (const std::string& l : agr) {
    if (l.rfind("@target ", 0) == 0) {
      target = l.substr(8);
      continue;
    }
    if (l.rfind("@    s", 0) == 0) ++set_lines[l.substr(5, 2)];
    if (l.rfind("@", 0) == 0 || l.rfind("#", 0) == 0) {
      settings_lines.push_back(l);
      continue;
    }
    if (!target.empty()) sets[target].push_back(numbers_of(l));
  }
  for (const char* s : {"s0", "s1", "s2", "s3"}) EXPECT_EQ(set_lines[s], 49) << s;

  // The difference less a quarter of the maximum; its lowest point counts the excluded ones as 0.
  double i_max = 0.0, y_min = 1e30;
  std::vector<Point> kept;
  for (const Point& p : ref.points) {
    i_max = std::max({i_max, p.yobs, p.ycal});
    y_min = std::min(y_min, (excluded(p.x) ? 0.0 : p.diff) - 0.25 * ref.y_max);
    if (!excluded(p.x)) kept.push_back(p);
  }
  for (const char* s : {"G0.S0", "G0.S1", "G0.S2"}) ASSERT_EQ(sets[s].size(), kept.size()) << s;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_NEAR(sets["G0.S0"][i][0], kept[i].x, 1e-4);
    EXPECT_NEAR(sets["G0.S0"][i][1], kept[i].yobs, 0.051);
    EXPECT_NEAR(sets["G0.S1"][i][1], kept[i].ycal, 0.051);
    EXPECT_NEAR(sets["G0.S2"][i][1], kept[i].diff - 0.25 * ref.y_max, 0.11);
  }
  std::vector<Mark> ticks;
  for (const Mark& m : ref.marks)
    if (!excluded(m.pos)) ticks.push_back(m);
  ASSERT_EQ(sets["G0.S3"].size(), ticks.size());
  for (std::size_t r = 0; r < ticks.size(); ++r) {
    EXPECT_NEAR(sets["G0.S3"][r][0], ticks[r].pos, 1e-4);
    EXPECT_EQ(sets["G0.S3"][r][1], 0.0);
  }

  // The setting line that starts with key.
  auto setting = [&](const std::string& key) {
    for (const std::string& l : settings_lines)
      if (l.rfind(key, 0) == 0) return l;
    return std::string();
  };
  auto value = [&](const std::string& key) { return numbers_of(setting(key).substr(key.size())).at(0); };
  EXPECT_NEAR(value("@    world xmin "), 10.0, 1e-5);
  EXPECT_NEAR(value("@    world xmax "), 160.0, 1e-5);
  EXPECT_NEAR(value("@    world ymin "), y_min, 0.11);
  EXPECT_NEAR(value("@    world ymax "), ref.y_max, 0.051);
  // The y spacing starts at 10^4 for a maximum between 10^4 and 10^5 and doubles while the
  // range still holds ten of them or more.
  double spacing = i_max < 1e4 ? 1000.0 : 1e4;
  while (std::llround((i_max - y_min) / spacing) >= 10) spacing *= 2.0;
  char major[40];
  std::snprintf(major, sizeof major, "@    yaxis  tick major%8lld", static_cast<long long>(spacing));
  EXPECT_EQ(setting("@    yaxis  tick major "), major);
  EXPECT_EQ(setting("@    xaxis  tick major "), "@    xaxis  tick major      10");
  EXPECT_EQ(setting("@    xaxis  label \""), "@    xaxis  label \"2Theta (degrees)\"");
  EXPECT_EQ(setting("@    title \""), "@    title \" PbSO4 X-ray round robin, Cu Ka1/Ka2, Bragg-Brentano \" ");
  fs::remove_all(dir);
  fs::remove_all(ref_dir);
}

// The IGOR waves carry the pattern columns of the refinement, the tick positions with the zero
// shift only, the excluded region and offsets that stack difference and ticks below the pattern.
TEST(PlotFilesProgram, IgorWavesHoldThePatternTicksAndOffsets) {
  const fs::path ref_dir = xray_run("igor_ref", 3);
  if (ref_dir.empty()) GTEST_SKIP() << "PBSO4.XRA is not available";
  const Pattern_File ref = read_prf(ref_dir / "pbso4.prf");
  const auto finals = final_values(read_file(ref_dir / "pbso4.out"));
  const double zero = finals.at("Zero_pat1").value, sycos = finals.at("SyCos_pat1").value;
  const fs::path dir = xray_run("igor", 2);
  const std::vector<std::string> lines = lines_of(read_file(dir / "pbso4.prf"));
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], "IGOR");
  std::map<std::string, std::vector<std::vector<double>>> waves;
  std::map<std::string, std::string> commands;
  std::string wave;
  for (const std::string& l : lines) {
    if (l.rfind("WAVES", 0) == 0) wave = l.substr(5);
    else if (l == "END") wave.clear();
    else if (l.rfind("X ", 0) == 0) commands[l.substr(0, std::min<std::size_t>(l.size(), 20))] = l;
    else if (!wave.empty() && l != "BEGIN") waves[wave].push_back(numbers_of(l));
  }
  const auto& main = waves["     TwoTheta,       Iobs,   Icalc,  Diff"];
  ASSERT_EQ(main.size(), ref.points.size());
  double i_top = 0.0, d_top = -99999.0;
  for (std::size_t i = 0; i < main.size(); ++i) {
    const Point& p = ref.points[i];
    ASSERT_EQ(main[i].size(), 4u);
    EXPECT_NEAR(main[i][0], p.x, 6e-4);
    EXPECT_NEAR(main[i][1], p.yobs, 0.06);
    EXPECT_NEAR(main[i][2], p.ycal, 0.06);
    if (!excluded(p.x)) {
      EXPECT_NEAR(main[i][3], p.diff, 0.11);
    }
    EXPECT_NEAR(main[i][3], main[i][1] - main[i][2], 0.011);  // also inside the excluded region
    i_top = std::max({i_top, main[i][1], main[i][2]});
    d_top = std::max(d_top, main[i][1] - main[i][2]);
  }
  const long long h = static_cast<long long>(i_top / 30.0), e = h / 4;
  const auto& ticks = waves["     Phase1, tik1"];
  ASSERT_EQ(ticks.size(), ref.marks.size());
  for (std::size_t r = 0; r < ticks.size(); ++r) {
    // The marked position less its displacement term (SyCos cos theta).
    double t = ref.marks[r].pos - zero;
    for (int it = 0; it < 3; ++it) t = ref.marks[r].pos - zero - sycos * std::cos(t / 2.0 / 57.2958);
    EXPECT_NEAR(ticks[r][0], t + zero, 1.2e-3);
    EXPECT_EQ(ticks[r][1], -static_cast<double>(h));
  }
  EXPECT_EQ(waves[" Excrg1, excl1"], (std::vector<std::vector<double>>{{29.0, -double(h)}, {30.0, -double(h)}}));
  const long long offset = -static_cast<long long>(d_top + (h + e));
  long long written = 0;
  ASSERT_EQ(std::sscanf(commands["X Modify offset(Diff"].c_str(), "X Modify offset(Diff)={0,%lld}", &written), 1);
  EXPECT_NEAR(written, offset, 1.0);
  EXPECT_NE(commands["X TextBox /F=2/S=3/A"].find("\"Files: pbso4\\rDate of fit: \\Z09 "), std::string::npos);
  // The chi2 of the refinement, as the summary gives it.
  char chi2[16];
  std::snprintf(chi2, sizeof chi2, "%7.2f", read_summary(ref_dir / "pbso4.sum").chi2);
  EXPECT_NE(commands["X TextBox /F=2/S=3/A"].find(std::string("\\Z12\\rPbSO4\\rChi2 = ") + chi2 + "\""),
            std::string::npos)
      << commands["X TextBox /F=2/S=3/A"];
  EXPECT_EQ(commands["X Append excl1 vs Ex"], "X Append excl1 vs Excrg1");
  EXPECT_EQ(commands["X | Title of data se"], "X | Title of data set: PbSO4 X-ray round robin, Cu Ka1/Ka2, Bragg-Brentano");
  fs::remove_all(dir);
  fs::remove_all(ref_dir);
}

// The size (or strain) direction file: 91 x 361 directions of unit length in reciprocal
// space, each with the value and deviation expected; the map is the ball of radius 1/1.05
// (every direction has the largest value).
using Direction_Value = std::function<double(double hc, double kc, double lc)>;

void expect_direction_file(const fs::path& file, const fs::path& map, const std::string& title,
                           const Direction_Value& value, const Direction_Value& sigma, double tolerance,
                           bool ball = true) {
  const std::vector<std::string> lines = lines_of(read_file(file));
  const std::vector<double> cell = numbers_of(line_after(lines, " => Unit cell parameters: "));
  ASSERT_EQ(cell.size(), 6u);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind(" ------", 0) != 0) ++at;
  ASSERT_EQ(lines.size() - at - 1, 91u * 361u);
  const double deg = 3.14159265358979 / 180.0;
  for (int t = 0; t <= 90; ++t)
    for (int p = 0; p <= 360; ++p) {
      const std::vector<double> v = numbers_of(lines[++at]);
      ASSERT_EQ(v.size(), 10u) << lines[at];
      ASSERT_EQ(v[0], t);
      ASSERT_EQ(v[1], p);
      const double hc = std::sin(t * deg) * std::cos(p * deg), kc = std::sin(t * deg) * std::sin(p * deg), lc = std::cos(t * deg);
      EXPECT_NEAR(v[2], value(hc, kc, lc), tolerance) << lines[at];
      EXPECT_NEAR(v[3], sigma(hc, kc, lc), tolerance) << lines[at];
      EXPECT_NEAR(v[7], hc, 1e-5);
      EXPECT_NEAR(v[8], kc, 1e-5);
      EXPECT_NEAR(v[9], lc, 1e-5);
      // An orthorhombic cell: (h/a, k/b, l/c) is the Cartesian direction itself.
      EXPECT_NEAR(v[4] / cell[0], hc, 2e-4);
      EXPECT_NEAR(v[5] / cell[1], kc, 2e-4);
      EXPECT_NEAR(v[6] / cell[2], lc, 2e-4);
    }
  const std::string bin = read_file(map);
  ASSERT_GT(bin.size(), 61u * 61u * 61u * 4u + 80u);
  EXPECT_EQ(bin.substr(0, 85), title + std::string(80 - title.size(), ' ') + "04.06");
  const std::size_t map_at = bin.size() - 61u * 61u * 61u * 4u;
  auto f32 = [&](std::size_t offset) {
    float x;
    std::memcpy(&x, bin.data() + offset, 4);
    return x;
  };
  auto i32 = [&](std::size_t offset) {
    std::int32_t x;
    std::memcpy(&x, bin.data() + offset, 4);
    return x;
  };
  EXPECT_EQ(f32(map_at - 8), 5.0f);
  EXPECT_EQ(f32(map_at - 4), 0.0f);
  const std::size_t grid = map_at - 8 - 56;
  EXPECT_EQ(std::vector<int>({i32(grid), i32(grid + 4), i32(grid + 8)}), std::vector<int>({61, 61, 61}));
  EXPECT_NEAR(f32(grid + 44), 1.0 / 60.0, 1e-7);
  if (!ball) return;
  int inside = 0;
  for (int ix = 0; ix < 61; ++ix)
    for (int iy = 0; iy < 61; ++iy)
      for (int iz = 0; iz < 61; ++iz) {
        const double x = -1 + ix / 30.0, y = -1 + iy / 30.0, z = -1 + iz / 30.0;
        const double r = std::sqrt(x * x + y * y + z * z);
        const float m = f32(map_at + 4u * static_cast<std::size_t>((ix * 61 + iy) * 61 + iz));
        if (std::abs(r - 1.0 / 1.05) < 1e-4) continue;
        EXPECT_EQ(m, r < 1.0 / 1.05 ? 5.0f : 0.0f) << x << " " << y << " " << z;
        inside += m == 5.0f;
      }
  EXPECT_GT(inside, 90000);  // 4/3 pi (30/1.05)^3 grid points
}

// The neutron example with a resolution file: the microstructure report gives for every
// broadened reflection the apparent size of the Scherrer formula from the refined Lorentzian
// size parameter Y, and the maximum strain from the refined Gaussian strain U; the averages close
// the file. With the phase's switch Jvi = 5 the same size and strain are written for every
// direction, with deviations from those of Y and U, and as maps.
TEST(PlotFilesProgram, MicrostructureReportGivesScherrerSizesAndStrains) {
  const fs::path dir = scratch("plots_mic");
  if (!prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN")) GTEST_SKIP() << "PBSO4.CWN is not available";
  std::string pcr = set_flag(read_file(dir / "pbso4n.pcr"), "!Job Npr", 12, 1);
  pcr = replace_start(pcr, "!\n!Ipr", "pbso4n.irf\n!\n!Ipr");
  pcr = replace_start(pcr, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0",
                      "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   1\n!\n"
                      "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                      "   5   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0");
  write_text(dir / "pbso4n.pcr", pcr);
  write_text(dir / "pbso4n.irf", "PbSO4 neutron resolution\n 0.06 -0.20 0.20 0.0 0.0 0.0\n");
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto finals = final_values(read_file(dir / "pbso4n.out"));
  const double y = finals.at("Y-cos_ph1_pat1").value, u = finals.at("U-Cagl_ph1_pat1").value;
  const double lambda = 1.909, pi = 3.14159265358979;
  // A Lorentzian FWHM Y/cos(theta) in degrees 2theta has the integral breadth pi/2 of it in
  // radians: D = lambda / (beta cos(theta)). A Gaussian FWHM sqrt(U) tan(theta) has the
  // breadth sqrt(pi / ln 2)/2 of it, and e = beta d / 2 in units of 10^-4.
  const double size = lambda / ((pi / 2.0) * y * (pi / 180.0));
  const double strain = 0.5 * std::sqrt(pi / std::log(2.0)) / 2.0 * std::sqrt(u) * (pi / 180.0) / 2.0 * 1e4;

  const std::vector<std::string> mic = lines_of(read_file(dir / "pbso4n1.mic"));
  ASSERT_GT(mic.size(), 60u);
  EXPECT_EQ(mic[0], "!  MICRO-STRUCTURAL ANALYSIS FROM TAVREL (still under development!)");
  EXPECT_EQ(mic[2], "!  Pattern No:  1 Phase No:   1 PbSO4" + std::string(25, ' '));
  int lines = 0;
  for (const std::string& l : mic) {
    if (l.empty() || l[0] == '!' || l.find("Average") != std::string::npos) continue;
    const std::vector<double> v = numbers_of(l);
    ASSERT_EQ(v.size(), 20u) << l;
    ++lines;
    const double s = v[0], hgo = v[1], hgi = v[2], two_theta = v[14];
    EXPECT_NEAR(s, 2.0 * std::sin(two_theta / 2.0 * pi / 180.0) / lambda, 1e-4);
    EXPECT_NEAR(v[9], size, 0.02) << l;
    EXPECT_NEAR(v[10], strain, 2e-4) << l;
    // betaG: the Gaussian sample breadth in 1/A x 1000.
    const double beta_g = std::sqrt(std::abs(hgo * hgo - hgi * hgi)) * 0.5 * std::sqrt(pi / std::log(2.0)) * (pi / 180.0) *
                          std::cos(two_theta / 2.0 * pi / 180.0) / lambda * 1000.0;
    EXPECT_NEAR(v[5], beta_g, 2e-3) << l;
  }
  EXPECT_GT(lines, 100);
  const std::string average = line_after(mic, "  Average apparent size   and standard deviation (anisotropy):", 0);
  ASSERT_FALSE(average.empty());
  const std::vector<double> a = numbers_of(average.substr(64));
  EXPECT_NEAR(a.at(0), size, 0.02);
  EXPECT_NEAR(std::stod(average.substr(average.find('(', 60) + 1)), 0.0, 0.01);
  const std::string strains = line_after(mic, "  Average maximum strain and standard deviation (anisotropy):", 0);
  ASSERT_FALSE(strains.empty());
  EXPECT_NEAR(numbers_of(strains.substr(63)).at(0), strain, 2e-4);

  const double s_y = finals.at("Y-cos_ph1_pat1").sigma, s_u = finals.at("U-Cagl_ph1_pat1").sigma;
  auto constant = [](double c) { return [c](double, double, double) { return c; }; };
  expect_direction_file(dir / "pbso4n_size_1.siz", dir / "pbso4n_size_1.bin", "Average-Size Diagram", constant(size),
                        constant(size * s_y / y), 0.02);
  expect_direction_file(dir / "pbso4n_strain_1.str", dir / "pbso4n_strain_1.bin", " Micro-Strain Diagram",
                        constant(strain), constant(strain * s_u / (2.0 * u)), 2e-4);
  fs::remove_all(dir);
}

// A plot file that cannot be written in full (a file-size limit above the listing, 167 KB, and
// below the file) is reported with the system's reason and leaves the earlier file as it
// was; the run ends with the failure status and leaves no temporary file.
TEST(PlotFilesProgram, FailedPlotFileKeepsTheEarlierFile) {
  struct Case {
    int prf;
    const char* file;
    rlim_t limit;
  };
  for (const Case& c : {Case{7, "pbso4.agr", 300000}, Case{4, "pbso4.pl1", 180000}}) {
    SCOPED_TRACE(c.file);
    const fs::path dir = scratch("plots_full_disk");
    if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is not available";
    write_text(dir / "pbso4.pcr", set_flag(read_file(dir / "pbso4.pcr"), "!Ipr Ppl", 10, c.prf));
    write_text(dir / c.file, "earlier plot\n");
    const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"}, [&c] {
      const rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
    });
    EXPECT_NE(run.status, 0);
    const std::string reason = " (" + std::system_category().message(EFBIG) + ")";
    EXPECT_NE(run.output.find(std::string(" => Error writing file: ") + c.file + reason), std::string::npos)
        << run.output;
    EXPECT_EQ(read_file(dir / c.file), "earlier plot\n");
    EXPECT_NE(read_file(dir / "pbso4.out").find("Pattern#  1 Phase No:   1"), std::string::npos);
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    fs::remove_all(dir);
  }
}

// Copies the X-ray and neutron patterns of PbSO4 into dir; false when they are not available.
bool copy_pbso4_patterns(const fs::path& dir) {
  const fs::path xray = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA";
  const fs::path neutron = fs::path(KSX_EXAMPLES_DIR) / "pbso4_neutron" / "PBSO4.CWN";
  if (!fs::exists(xray) || !fs::exists(neutron)) return false;
  fs::copy_file(xray, dir / "PBSO4.XRA");
  fs::copy_file(neutron, dir / "PBSO4.CWN");
  return true;
}

// The points of the count pattern blocks of a GVZ file, block by block.
std::vector<std::vector<std::vector<double>>> gvz_blocks(const std::vector<std::string>& gvz, std::size_t count) {
  std::vector<std::vector<std::vector<double>>> blocks(count);
  int block = -1;
  for (const std::string& l : gvz) {
    if (l.rfind("# >>>>>>>> PATTERN #:", 0) == 0) block = std::stoi(l.substr(22)) - 1;
    else if (block >= 0 && !l.empty() && l[0] != '#') blocks[static_cast<std::size_t>(block)].push_back(numbers_of(l));
  }
  return blocks;
}

// A refinement of the neutron (reference, Anm -1) and X-ray (Anm 1) patterns of PbSO4 writes
// the GVZ file of the X-ray pattern: on a common grid of 2 sin(theta)/lambda, the difference of
// the Lorentz-corrected net observed patterns (the X-ray one on the scale of the neutron one),
// the same for the calculated patterns, and the difference of the two offset by 1.2 times the
// lowest observed difference. Recomputed here from the two calculated-pattern files.
TEST(PlotFilesProgram, GvzFileHoldsTheAnomalousDifferencesOfTwoPatterns) {
  const fs::path dir = scratch("plots_gvz");
  if (!copy_pbso4_patterns(dir)) GTEST_SKIP() << "the PbSO4 data are not available";
  fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_anomalous.pcr", dir / "anom.pcr");
  const Run_Result run = run_program(dir, {"anom"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Calculating Anomalous_Difference_Patterns"), std::string::npos);

  // Per pattern: s and the corrected net observed and calculated values (Rpolarz 0).
  struct Corrected {
    std::vector<double> s, obs, calc;
    double sum = 0.0;
  };
  auto corrected = [&](const std::string& prf) {
    const Pattern_File p = read_prf(dir / prf);
    const std::vector<double> head = numbers_of(lines_of(read_file(dir / prf)).at(1));
    const double lambda = head.at(2), zero = head.at(4);
    Corrected c;
    for (const Point& q : p.points) {
      const double th = (q.x - zero) / 2.0 * 3.14159265358979 / 180.0;
      const double L = 0.5 / (std::cos(th) * std::sin(th) * std::sin(th));
      c.s.push_back(2.0 * std::sin(th) / lambda);
      c.obs.push_back((q.yobs - q.backg) / L);
      c.calc.push_back((q.ycal - q.backg) / L);
      c.sum += c.calc.back();
    }
    return c;
  };
  Corrected r = corrected("anom_2.prf"), n = corrected("anom_1.prf");
  const double f = n.sum / r.sum;
  const std::size_t N = std::max(r.s.size(), n.s.size());
  const double x0 = std::max(r.s.front(), n.s.front()), x1 = std::min(r.s.back(), n.s.back());
  auto at = [](const std::vector<double>& x, const std::vector<double>& y, double v) {
    const std::size_t i = std::upper_bound(x.begin(), x.end(), v) - x.begin();
    if (i == 0) return y.front();
    if (i >= x.size()) return y.back();
    return y[i - 1] + (v - x[i - 1]) * (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
  };

  const std::vector<std::string> gvz = lines_of(read_file(dir / "anom_21.gvz"));
  ASSERT_GT(gvz.size(), 3 * N);
  EXPECT_EQ(gvz.at(1), "# .GVZ (Graviel Graphics file) created by Tavrel:");
  EXPECT_EQ(line_after(gvz, "# NUMBER OF PATTERNS:", 0), "# NUMBER OF PATTERNS:            3          ");
  EXPECT_EQ(gvz.back(), "# END OF FILE ");
  const std::vector<double> xlim = numbers_of(line_after(gvz, "# XMIN XMAX: ", 0).substr(13));
  ASSERT_EQ(xlim.size(), 6u);
  EXPECT_NEAR(xlim[0], x0, 2e-6);
  EXPECT_NEAR(xlim[1], x1, 2e-6);
  const std::vector<std::vector<std::vector<double>>> blocks = gvz_blocks(gvz, 3);
  for (const auto& b : blocks) ASSERT_EQ(b.size(), N);
  EXPECT_EQ(line_after(gvz, "# >>>>>>>> PATTERN #:      3", 1), "#        FILE NAME  :  Difference: PBSO4 minus PBSO4");
  std::vector<double> d_obs(N), d_cal(N);
  double lowest = 1e30;
  for (std::size_t j = 0; j < N; ++j) {
    const double x = x0 + static_cast<double>(j) * (x1 - x0) / static_cast<double>(N - 1);
    EXPECT_NEAR(blocks[0][j][0], x, 2e-6);
    d_obs[j] = f * at(r.s, r.obs, x) - at(n.s, n.obs, x);
    d_cal[j] = f * at(r.s, r.calc, x) - at(n.s, n.calc, x);
    lowest = std::min(lowest, d_obs[j]);
  }
  for (std::size_t j = 0; j < N; ++j) {
    const double tol = 0.05 + 2e-4 * std::abs(d_obs[j]);  // the .prf values are rounded
    EXPECT_NEAR(blocks[0][j][1], d_obs[j], tol) << j;
    EXPECT_NEAR(blocks[1][j][1], d_cal[j], tol) << j;
    EXPECT_NEAR(blocks[2][j][1], d_obs[j] - d_cal[j] + 1.2 * lowest, tol + 1e-4 * std::abs(lowest)) << j;
  }
  fs::remove_all(dir);
}

// The same two patterns with Anm 2 on the X-ray one: its profile recomputed with the neutron
// structure factors (the non-resonant profile) and a noisy observation of it give the
// simulated differences. The plot file holds the net observed pattern scaled to 100, the
// resonant and non-resonant profiles and their difference below them; the calculated-pattern
// file holds the observed and calculated differences in its block layout. The noise has a
// fixed seed: a second run writes the same files.
TEST(PlotFilesProgram, SimulatedAnomalousFilesHoldTheirDifferencesAndRepeat) {
  const fs::path dir = scratch("plots_anomalous");
  if (!copy_pbso4_patterns(dir)) GTEST_SKIP() << "the PbSO4 data are not available";
  std::vector<std::string> pcr = lines_of(read_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_anomalous.pcr"));
  std::string text;
  for (std::size_t i = 0; i < pcr.size(); ++i) {
    if (i >= 2 && pcr[i - 2].rfind("!Job Npr", 0) == 0) pcr[i].replace(48, 4, "   2");  // Anm of pattern 2
    text += pcr[i] + "\n";
  }
  write_text(dir / "anom.pcr", text);
  std::map<int, std::string> prf, gvz_points;
  for (int run_number : {1, 2}) {
    const Run_Result run = run_program(dir, {"anom"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Calculating Anomalous_Simulated_Difference_Patterns"), std::string::npos);
    prf[run_number] = read_file(dir / "anom_21.prf");
    for (const std::string& l : lines_of(read_file(dir / "anom_21.gvz")))
      if (l.empty() || l[0] != '#') gvz_points[run_number] += l + "\n";
  }
  EXPECT_EQ(prf[1], prf[2]);
  EXPECT_EQ(gvz_points[1], gvz_points[2]);

  const std::vector<std::string> gvz = lines_of(read_file(dir / "anom_21.gvz"));
  EXPECT_EQ(line_after(gvz, "# NUMBER OF PATTERNS:", 0), "# NUMBER OF PATTERNS:            4          ");
  EXPECT_EQ(line_after(gvz, "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : ", 0),
            "# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : PbSO4 neutron and X-ray patterns: anomalous "
            "differences of the X-ray pattern");
  const std::vector<std::vector<std::vector<double>>> blocks = gvz_blocks(gvz, 4);
  const std::size_t n = 6001;
  for (const auto& b : blocks) ASSERT_EQ(b.size(), n);
  double top = -1e30, lowest_dc = 1e30;
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(blocks[0][i][0], 10.0 + 0.025 * static_cast<double>(i), 1e-6);
    top = std::max(top, blocks[0][i][1]);
  }
  EXPECT_NEAR(top, 100.0, 1e-5);

  // The block layout: title, the two difference blocks of eight F7.3 values a line.
  const std::vector<std::string> lines = lines_of(prf[1]);
  ASSERT_GT(lines.size(), 2 * n / 8);
  EXPECT_EQ(lines[0].rfind("Anomalous-Difference patterns for : PbSO4 neutron and X-ray", 0), 0u);
  std::vector<double> values;
  for (std::size_t l = 5; l < 5 + 2 * ((n + 7) / 8); ++l)
    for (double v : numbers_of(lines.at(l))) values.push_back(v);
  ASSERT_EQ(values.size(), 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    // Calculated difference: resonant less non-resonant profile; the plot shows it moved down.
    const double d_c = blocks[1][i][1] - blocks[2][i][1];
    EXPECT_NEAR(values[n + i], d_c, 1.1e-3) << i;
    lowest_dc = std::min(lowest_dc, blocks[3][i][1] - d_c);
    // The non-resonant profile is a profile: never negative.
    EXPECT_GE(blocks[2][i][1], 0.0);
  }
  // Every X-ray reflection has its neutron partner: the non-resonant profile has its peaks where
  // the resonant one has them.
  double both = 0.0, rr = 0.0, nn = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    both += blocks[1][i][1] * blocks[2][i][1];
    rr += blocks[1][i][1] * blocks[1][i][1];
    nn += blocks[2][i][1] * blocks[2][i][1];
  }
  EXPECT_GT(both / std::sqrt(rr * nn), 0.5);
  // The offset is 1.2 times the lowest observed difference.
  double lowest_do = 1e30;
  for (std::size_t i = 0; i < n; ++i) lowest_do = std::min(lowest_do, values[i]);
  EXPECT_NEAR(lowest_dc, 1.2 * lowest_do, 2e-3);
  fs::remove_all(dir);
}

// A quadratic form of the Lorentzian size (Size-Model 30, S1 h^2 + S2 k^2 + S3 l^2 over 1/d^2,
// times 0.036475625 lambda) makes the size depend on the direction: the report and the size
// file give, reflection by reflection and direction by direction, the Scherrer size of the
// Lorentzian FWHM (Y + F(hkl))/cos(theta).
TEST(PlotFilesProgram, AnisotropicSizesFollowTheirQuadraticForm) {
  const fs::path dir = scratch("plots_aniso");
  if (!prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN")) GTEST_SKIP() << "PBSO4.CWN is not available";
  std::string pcr = set_flag(read_file(dir / "pbso4n.pcr"), "!Job Npr", 12, 1);
  pcr = replace_start(pcr, "!\n!Ipr", "pbso4n.irf\n!\n!Ipr");
  pcr = replace_start(pcr, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0",
                      "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   1\n!\n"
                      "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                      "   5   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0");
  pcr = replace_start(pcr, "   0.120000  -0.400000   0.400000   0.000000   0.050000   0.000000   0.000000    0",
                      "   0.120000  -0.400000   0.400000   0.000000   0.050000   0.000000   0.000000   30");
  pcr = replace_start(pcr, "   481.00     0.00   461.00   471.00     0.00     0.00     0.00     0.00",
                      "   481.00     0.00   461.00   471.00     0.00     0.00     0.00     0.00\n"
                      "!   Size quadratic form\n   0.0020   0.0050   0.0080   0.0000   0.0000   0.0000\n"
                      "     0.00     0.00     0.00     0.00     0.00     0.00");
  write_text(dir / "pbso4n.pcr", pcr);
  write_text(dir / "pbso4n.irf", "PbSO4 neutron resolution\n 0.06 -0.20 0.20 0.0 0.0 0.0\n");
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto finals = final_values(read_file(dir / "pbso4n.out"));
  const double y = finals.at("Y-cos_ph1_pat1").value, s_y = finals.at("Y-cos_ph1_pat1").sigma;
  const double lambda = 1.909, pi = 3.14159265358979, w = 0.036475625 * lambda;
  const double S[3] = {0.002, 0.005, 0.008};
  auto scherrer = [&](double hl) { return lambda / ((pi / 2.0) * hl * (pi / 180.0)); };

  // Reflections: F = w (S1 h^2 + S2 k^2 + S3 l^2) d^2.
  int lines = 0;
  double smallest = 1e30, largest = 0.0;
  for (const std::string& l : lines_of(read_file(dir / "pbso4n1.mic"))) {
    if (l.empty() || l[0] == '!' || l.find("Average") != std::string::npos) continue;
    const std::vector<double> v = numbers_of(l);
    ASSERT_EQ(v.size(), 20u) << l;
    // d from the listed position (more digits than s): lambda = 2 d sin(theta).
    const double d = lambda / (2.0 * std::sin(v[14] / 2.0 * pi / 180.0)), d2 = d * d;
    const double F = w * (S[0] * v[11] * v[11] + S[1] * v[12] * v[12] + S[2] * v[13] * v[13]) * d2;
    EXPECT_NEAR(v[9], scherrer(y + F), 0.05) << l;
    smallest = std::min(smallest, v[9]);
    largest = std::max(largest, v[9]);
    ++lines;
  }
  EXPECT_GT(lines, 100);
  EXPECT_GT(largest - smallest, 50.0);

  // Directions: for the unit vector u the indices are (a ux, b uy, c uz).
  const std::vector<double> cell = numbers_of(line_after(lines_of(read_file(dir / "pbso4n_size_1.siz")),
                                                         " => Unit cell parameters: "));
  ASSERT_EQ(cell.size(), 6u);
  auto F = [&](double hc, double kc, double lc) {
    return w * (S[0] * std::pow(cell[0] * hc, 2) + S[1] * std::pow(cell[1] * kc, 2) + S[2] * std::pow(cell[2] * lc, 2));
  };
  expect_direction_file(
      dir / "pbso4n_size_1.siz", dir / "pbso4n_size_1.bin", "Average-Size Diagram",
      [&](double hc, double kc, double lc) { return scherrer(y + F(hc, kc, lc)); },
      [&](double hc, double kc, double lc) { return scherrer(y + F(hc, kc, lc)) * s_y / (y + F(hc, kc, lc)); }, 0.05,
      false);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace program_tests
