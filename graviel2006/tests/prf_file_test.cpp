// Calculated-pattern files: the two current layouts read back to the values written, the
// instrumental shift, the phases of the reflections from their tick levels, and the refusals.
#include <memory>
#include <cmath>

#include "graviel2006/io/data_files.h"
#include "graviel2006/io/prf_file.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006_test_support.h"
#include "text/fixed_format.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

const std::string tab = "\t";

struct Refl {
  double pos;
  int phase, h, k, l, kv;
};

// A file in the refinement program's layout: header, counts, vectors, excluded regions,
// headings, then the points (and the reflections after them, or on them when combined).
struct Prf_Source {
  int nphases = 2;
  int flag = 0;  // the last header item: 1 time of flight
  double zero = 0.0, c1 = 0.0, c2 = 0.0;
  std::vector<double> x, yobs, ycalc, bg;
  std::vector<Refl> refl;
  std::vector<int> nvk{0, 0};
  std::vector<std::array<double, 3>> vectors;
  std::vector<std::pair<double, double>> excluded;
  bool combined = false;
  std::optional<int> tick_unit;  // the tick step written, when not that of the intensities

  Prf_Source() {
    for (int i = 0; i < 60; ++i) {
      const double t = 10.0 + 0.05 * i;
      x.push_back(t);
      ycalc.push_back(std::round(1000.0 * std::exp(-0.5 * std::pow((t - 11.0) / 0.1, 2)) + 50.0));
      yobs.push_back(ycalc.back() + (i % 3) - 1);
      bg.push_back(50.0);
    }
    refl = {{10.5, 1, 1, 0, 2, 0}, {11.0, 1, -2, 1, 3, 0}, {12.0, 2, 0, 0, 4, 0}};
  }
  double ymax() const {
    double m = 0;
    for (std::size_t i = 0; i < x.size(); ++i) m = std::max({m, yobs[i], ycalc[i]});
    return m;
  }
  std::string text() const {
    std::string out = " Test phase run    CELL: 8.48 5.40 6.96\n";
    out += fixfmt::write("(i3,i7,5f12.5,i5)", nphases, static_cast<int>(x.size()), 1.5406, 1.5444, zero, c1, c2, flag) + "\n";
    std::vector<int> ic(static_cast<std::size_t>(nphases), 0);
    for (const Refl& r : refl) ++ic[static_cast<std::size_t>(r.phase - 1)];
    std::string counts;
    for (int v : ic) counts += fixfmt::I(v, 6);
    for (int v : nvk) counts += fixfmt::I(v, 6);
    out += counts + fixfmt::I(static_cast<int>(excluded.size()), 6) + "\n";
    for (const auto& v : vectors) out += fixfmt::write("(3f10.5)", v[0], v[1], v[2]) + "\n";
    for (const auto& e : excluded) out += fixfmt::write("(2f14.5)", e.first, e.second) + "\n";
    out += std::string(" 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg") + (combined ? "\tBragg" : "") + "\tPosr\t(hkl)\tK\n";
    const int m = tick_unit.value_or(static_cast<int>(ymax() / 16.0));
    auto point = [&](std::size_t i) {
      return fixfmt::write("(f12.4,4(a,f8.2))", x[i], tab, yobs[i], tab, ycalc[i], tab, yobs[i] - ycalc[i], tab, bg[i]);
    };
    auto reflection = [&](const Refl& r) {
      return fixfmt::write("(a,i8,a,3i3,a,2i3)", tab, (1 - r.phase) * m, tab + "(", r.h, r.k, r.l, ")" + tab, r.kv, 0);
    };
    for (std::size_t i = 0; i < x.size(); ++i) {
      out += point(i);
      if (combined && i < refl.size()) out += fixfmt::write("(a,f12.4)", tab, refl[i].pos) + reflection(refl[i]);
      out += "\n";
    }
    if (!combined)
      for (const Refl& r : refl)
        out += fixfmt::F(r.pos, 12, 4) + tab + std::string(8, ' ') + tab + std::string(8, ' ') + tab + std::string(8, ' ') +
               tab + std::string(8, ' ') + reflection(r) + "\n";
    return out;
  }
};

struct Read_Result {
  Diffraction_Pattern p;
  Profile_Display_Record r;
  bool error = true;
  std::string message;
};

Read_Result read(Graviel2006_Job& G, const Session& s, const std::string& text, const std::string& name = "job.prf") {
  write_file(s.dir / name, text);
  Read_Result out;
  Read_PRF_File(G, (s.dir / name).string(), out.p, out.r, out.error, out.message);
  return out;
}

TEST(PrfFile, BothLayoutsReadBackThePointsAndReflectionsWritten) {
  Session session("prf_layouts", {}, false);
  Graviel2006_Job& G = session.G;
  for (bool combined : {false, true}) {
    SCOPED_TRACE(combined ? "Prf=-3" : "Prf=+3");
    Prf_Source src;
    src.combined = combined;
    const Read_Result r = read(G, session, src.text());
    ASSERT_FALSE(r.error) << r.message;
    EXPECT_EQ(r.p.title, " Test phase run    CELL: 8.48 5.40 6.96");  // the leading blank stays
    EXPECT_EQ(r.p.scat_var, "2theta");
    EXPECT_DOUBLE_EQ(r.p.wavelength1, 1.5406);
    ASSERT_EQ(r.p.npts, 60);
    for (std::size_t i = 0; i < 60; i += 7) {
      EXPECT_NEAR(r.p.x[i], src.x[i], 1e-9);
      EXPECT_DOUBLE_EQ(r.p.y[i], src.yobs[i]);
      EXPECT_DOUBLE_EQ(r.p.ycalc[i], src.ycalc[i]);
      EXPECT_DOUBLE_EQ(r.p.bgr[i], src.bg[i]);
    }
    EXPECT_EQ(r.r.kind, "PRF");
    EXPECT_EQ(r.r.file_name, "job.prf");
    EXPECT_EQ(r.r.directory, session.dir.string());
    EXPECT_EQ(r.r.nphases, 2);
    ASSERT_EQ(r.r.nrefl, 3);
    EXPECT_EQ(r.r.refl_phase, (std::vector<int>{1, 1, 2}));
    EXPECT_DOUBLE_EQ(r.r.refl_pos[1], 11.0);
    EXPECT_EQ(r.r.refl_label[0], " (  1  0  2) ph: 1");
    EXPECT_EQ(r.r.refl_label[2], " (  0  0  4) ph: 2");
    // Packed: phase * 2^27 + 2^24 + (h+128) 2^16 + (k+128) 2^8 + (l+128), decoded independently.
    const int code = r.r.refl_code[1];
    EXPECT_EQ(code / (1 << 27), 1);
    EXPECT_EQ((code / 65536) % 256 - 128, -2);
    EXPECT_EQ((code / 256) % 256 - 128, 1);
    EXPECT_EQ(code % 256 - 128, 3);
    EXPECT_DOUBLE_EQ(r.p.xmin, src.x.front());
    EXPECT_DOUBLE_EQ(r.p.xmax, src.x.back());
    EXPECT_DOUBLE_EQ(r.p.ymax, src.ymax());
    // The flags say which arrays hold the points; no standard deviations are read.
    EXPECT_TRUE(r.p.x_allocated && r.p.ycalc_allocated && r.p.bgr_allocated);
    EXPECT_EQ(r.p.bgr.size(), 60u);
    EXPECT_FALSE(r.p.sigma_allocated);
    EXPECT_TRUE(r.p.sigma.empty());
  }
}

// The tick step is the largest intensity over 16, truncated toward zero, also when every
// intensity is negative: -40 gives -2, so phase 2 has its ticks at 2.
TEST(PrfFile, TheTickStepOfNegativeIntensities) {
  Session session("prf_negative", {}, false);
  Graviel2006_Job& G = session.G;
  Prf_Source src;
  for (std::size_t i = 0; i < src.x.size(); ++i) src.yobs[i] = -40.0 - static_cast<double>(i), src.ycalc[i] = -40.0;
  src.tick_unit = -2;
  const Read_Result r = read(G, session, src.text());
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.r.refl_phase, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(r.r.refl_code[2] / (1 << 27), 2);
}

// An intensity of 1e30 gives a tick step beyond every integer: the file is read, the tick level
// 0 is phase 1's and no other phase's step is matched.
TEST(PrfFile, AnIntensityBeyondTheIntegersKeepsTheTickLevels) {
  Session session("prf_huge", {}, false);
  Graviel2006_Job& G = session.G;
  Prf_Source src;
  src.tick_unit = 0;
  std::string text = src.text();
  const std::size_t first = [&] {
    std::size_t s = 0;
    for (int k = 0; k < 4; ++k) s = text.find('\n', s) + 1;
    return s;
  }();
  text.replace(first + 13, 8, " 1.0E+30");
  const Read_Result r = read(G, session, text);
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_DOUBLE_EQ(r.p.y[0], 1e30);
  EXPECT_DOUBLE_EQ(r.p.ymax, 1e30);
  EXPECT_EQ(r.r.refl_phase, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(r.r.refl_code[2] / (1 << 27), 1);
}

TEST(PrfFile, AbscissaeRegionsAndPositionsLoseTheInstrumentalShift) {
  Session session("prf_shift", {}, false);
  Graviel2006_Job& G = session.G;
  Prf_Source src;
  src.zero = 0.02, src.c1 = 0.05, src.c2 = -0.03;
  src.excluded = {{10.0, 10.2}};
  const Read_Result r = read(G, session, src.text());
  ASSERT_FALSE(r.error) << r.message;
  auto shift = [&](double t) {
    // Displacement with cos(theta), transparency with sin(2theta), as the refinement writes them.
    return 0.02 + 0.05 * std::cos(t / 2.0 * M_PI / 180.0) - 0.03 * std::sin(t * M_PI / 180.0);
  };
  EXPECT_NEAR(r.p.x[5], src.x[5] - shift(src.x[5]), 1e-9);
  EXPECT_NEAR(r.r.refl_pos[2], 12.0 - shift(12.0), 1e-9);
  ASSERT_EQ(r.r.nexcl, 1);
  EXPECT_NEAR(r.r.excl_max[0], 10.2 - shift(10.2), 1e-9);
  // The largest intensity ignores the points inside the region.
  double outside = 0;
  for (std::size_t i = 0; i < src.x.size(); ++i)
    if (r.p.x[i] < r.r.excl_min[0] || r.p.x[i] > r.r.excl_max[0]) outside = std::max({outside, src.yobs[i], src.ycalc[i]});
  EXPECT_DOUBLE_EQ(r.p.ymax, outside);

  // Time of flight (flag 1): only the zero comes off, and the two constants replace the wavelengths.
  Prf_Source tof;
  tof.flag = 1, tof.zero = 5.0, tof.c1 = 7000.0, tof.c2 = -2.0;
  const Read_Result t = read(G, session, tof.text(), "tof.prf");
  ASSERT_FALSE(t.error) << t.message;
  EXPECT_EQ(t.p.scat_var, "TOF");
  EXPECT_DOUBLE_EQ(t.p.wavelength1, 7000.0);
  EXPECT_NEAR(t.p.x[3], tof.x[3] - 5.0, 1e-9);

  // The flag 2 is a 2theta profile, whose abscissae lose the whole shift.
  Prf_Source two = src;
  two.flag = 2;
  const Read_Result e = read(G, session, two.text(), "flag2.prf");
  ASSERT_FALSE(e.error) << e.message;
  EXPECT_EQ(e.p.scat_var, "2theta");
  EXPECT_NEAR(e.p.x[5], src.x[5] - shift(src.x[5]), 1e-9);
}

TEST(PrfFile, PropagationVectorsGoIntoTheLabels) {
  Session session("prf_vectors", {}, false);
  Graviel2006_Job& G = session.G;
  Prf_Source src;
  src.nvk = {1, 0};
  src.vectors = {{0.5, 0.0, 0.25}};
  src.refl[1].kv = 1;
  const Read_Result r = read(G, session, src.text());
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.r.refl_kvec[1], 1);
  EXPECT_EQ(r.r.refl_label[1], " ( -2  1  3) ph: 1, nvk[ 0.5000 0.0000 0.2500]");
  EXPECT_EQ(r.r.refl_kvec[0], 0);
}

// The vector count of a phase has no limit of its own: every vector line declared is read.
TEST(PrfFile, APhaseWithManyPropagationVectorsIsReadWhole) {
  Session session("prf_many_vectors", {}, false);
  Graviel2006_Job& G = session.G;
  Prf_Source src;
  src.nvk = {1001, 0};
  for (int j = 1; j <= 1001; ++j) src.vectors.push_back({0.001 * j, 0.0, 0.5});
  src.refl[1].kv = 2;
  const Read_Result r = read(G, session, src.text());
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.r.nkvec, (std::vector<int>{1001, 0}));
  Profile_Display_Record rec = r.r;
  EXPECT_DOUBLE_EQ(rec.k(1, 1001, 1), 1.001);
  EXPECT_EQ(r.r.refl_label[1], " ( -2  1  3) ph: 1, nvk[ 0.0020 0.0000 0.5000]");
}

TEST(PrfFile, DamagedFilesAreRefusedWithTheirMessage) {
  Session session("prf_bad", {}, false);
  Graviel2006_Job& G = session.G;
  const std::string good = Prf_Source().text();
  auto lines = [&] {
    std::vector<std::string> out;
    std::size_t s = 0;
    for (std::size_t e; (e = good.find('\n', s)) != std::string::npos; s = e + 1) out.push_back(good.substr(s, e - s));
    return out;
  }();
  auto join = [](const std::vector<std::string>& l, std::size_t upto) {
    std::string t;
    for (std::size_t i = 0; i < upto && i < l.size(); ++i) t += l[i] + "\n";
    return t;
  };
  std::vector<std::string> bad_heading = lines;
  bad_heading[3] = " 2Theta\tYobs";
  std::vector<std::string> bad_point = lines;
  bad_point[10] = "   10.3000\tabc";
  // Counts of more points or reflections than the file holds, beyond two million: read as far as
  // the file goes, which ends at its last line.
  std::vector<std::string> many_points = lines;
  many_points[1] = fixfmt::write("(i3,i7,5f12.5,i5)", 2, 2000001, 1.5406, 1.5444, 0.0, 0.0, 0.0, 0);
  std::vector<std::string> many_reflections = lines;
  many_reflections[2] = fixfmt::I(2000001, 8) + fixfmt::I(1, 6) + fixfmt::I(0, 6) + fixfmt::I(0, 6) + fixfmt::I(0, 6);
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"igor", "IGOR\nWAVES/O X\nBEGIN\n1 2\nEND\n", "ERROR: file type IGOR"},
      {"one line", lines[0] + "\n", "ERROR: Reading line 2"},
      {"header in column 1", lines[0] + "\n" + "12    60     1.54060\n", "Error in number of columns"},
      {"no points", lines[0] + "\n" + fixfmt::write("(i3,i7,5f12.5,i5)", 1, 0, 1.5, 1.5, 0.0, 0.0, 0.0, 0) + "\n",
       "ERROR Format Special: npts <= 0"},
      {"counts missing", join(lines, 2), "Error reading: ic, nvk"},
      {"headings missing", join(lines, 3), "Error reading headings of columns"},
      {"other headings", join(bad_heading, 4), "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read:  2Theta\tYobs"},
      {"bad point", join(bad_point, bad_point.size()), "Error reading profile for Prf=+3"},
      {"reflections cut", join(lines, lines.size() - 1), "Error reading reflections for Prf=+3"},
      {"points beyond the file", join(many_points, many_points.size()), "Error reading profile for Prf=+3"},
      {"reflections beyond the file", join(many_reflections, many_reflections.size()), "Error reading reflections for Prf=+3"},
      {"seventeen phases", lines[0] + "\n" + fixfmt::write("(i3,i7,5f12.5,i5)", 17, 5, 1.5, 1.5, 0.0, 0.0, 0.0, 0) + "\n",
       "Error: number of phases out of the range 0 to 16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read_Result r = read(G, session, c.text);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.message, c.message);
  }
  Read_Result missing;
  Read_PRF_File(G, (session.dir / "none.prf").string(), missing.p, missing.r, missing.error, missing.message);
  EXPECT_TRUE(missing.error);
  EXPECT_EQ(missing.message, "ERROR 00: File not found");
}

// A phase count below 1 reads no reflection or vector counts: the counts line holds the number of
// excluded regions alone, and the points are read as in any other file.
TEST(PrfFile, APhaseCountBelowOneReadsTheExcludedRegionsOnly) {
  Session session("prf_no_phase", {}, false);
  Graviel2006_Job& G = session.G;
  Prf_Source s;
  s.nphases = 0;
  s.refl.clear();
  s.nvk.clear();
  s.excluded = {{10.9, 11.1}};
  const std::string zero = s.text();
  const std::size_t header = zero.find('\n') + 1;
  for (const std::string count : {"  0", " -1"}) {
    SCOPED_TRACE(count);
    const Read_Result r = read(G, session, zero.substr(0, header) + count + zero.substr(header + 3));
    ASSERT_FALSE(r.error) << r.message;
    EXPECT_EQ(r.r.nphases, std::stoi(count));
    EXPECT_EQ(r.r.nrefl, 0);
    ASSERT_EQ(r.r.nexcl, 1);
    EXPECT_DOUBLE_EQ(r.r.excl_min[0], 10.9);
    EXPECT_EQ(r.p.npts, 60);
    // The peak at 11.0 lies in the region: the largest intensity is taken outside it.
    EXPECT_LT(r.p.ymax, 1000.0);
  }
}

// The older block layout with ten phases: two count lines, codes of phases 1 and 9 (phase part
// -1), positions as written, the shift on the abscissae from start and step.
TEST(PrfFile, OlderLayoutWithTenPhases) {
  Session session("prf_older", {}, false);
  Graviel2006_Job& G = session.G;
  std::string counts = "";
  for (int p = 1; p <= 8; ++p) counts += fixfmt::I(p == 1 ? 1 : 0, 5);
  for (int p = 1; p <= 8; ++p) counts += fixfmt::I(0, 3);
  const int code1 = (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 130;  // phase 1, (1 0 2)
  const int code9 = -((1 << 27) + (1 << 24) + 126 * 65536 + 131 * 256 + 128);  // phase 9, (-2 3 0)
  const std::string text = "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", 10.2, 10.0, 0.02, 8, 0) +
                           "\n" + fixfmt::write("(i3,i7,5f10.5)", 10, 11, 1.5406, 1.5444, 0.01, 0.0, 0.0) + "\n" + counts +
                           "\n" + fixfmt::I(1, 5) + fixfmt::I(0, 5) + fixfmt::I(0, 5) + fixfmt::I(0, 5) + fixfmt::I(0, 5) + "\n" +
                           "  100.0   200.0   300.0   400.0   500.0   600.0   700.0   800.0\n  900.0  1000.0  1100.0\n" +
                           "  101.0   201.0   301.0   401.0   501.0   601.0   701.0   801.0\n  901.0  1001.0  1101.0\n" +
                           fixfmt::write("(2i10)", code1, code9) + "\n" + fixfmt::write("(2f8.3)", 10.05, 10.15) + "\n" +
                           fixfmt::I(0, 8) + "\n";
  const Read_Result r = read(G, session, text);
  ASSERT_FALSE(r.error) << r.message;
  ASSERT_EQ(r.p.npts, 11);
  EXPECT_NEAR(r.p.x[5], 10.1 - 0.01, 1e-9);
  EXPECT_DOUBLE_EQ(r.p.y[10], 1100.0);
  EXPECT_DOUBLE_EQ(r.p.ycalc[8], 901.0);
  EXPECT_DOUBLE_EQ(r.p.ymin, 100.0);  // the calculated values do not take part
  EXPECT_DOUBLE_EQ(r.p.xmax, 10.2);   // from the header
  ASSERT_EQ(r.r.nrefl, 2);
  EXPECT_EQ(r.r.refl_phase, (std::vector<int>{1, 9}));
  EXPECT_EQ(r.r.refl_label[1], " ( -2  3  0) ph: 9");
  EXPECT_DOUBLE_EQ(r.r.refl_pos[1], 10.15);
  EXPECT_EQ(r.r.refl_code[0], code1);

  const Read_Result cut = read(G, session, text.substr(0, text.find("  101.0")));
  EXPECT_TRUE(cut.error);
  EXPECT_EQ(cut.message, "ERROR: reading Ycalc values");
}

// The older layout's header and counts by their fields: the step with 5 implied decimals, nothing
// read after the version field, and with six phases every count in a field of 5 as the
// refinement program writes the line (16i5), the vector count of phase 6 included.
TEST(PrfFile, OlderLayoutCountsAndStepByTheirFields) {
  Session session("prf_older_fields", {}, false);
  Graviel2006_Job& G = session.G;
  // Reflections of phases 1..6, then their vector counts: one vector in phase 1, one in phase 6.
  const std::string counts = fixfmt::write("(16i5)", std::vector<int>{2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const int code1 = (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 130;  // phase 1, (1 0 2)
  const int code2 = (1 << 27) + (1 << 24) + 130 * 65536 + 128 * 256 + 128;  // phase 1, (2 0 0)
  const std::string text = "Old run\n3111   1.0000  0.0100\n  10.200  10.000   10000       8       1\n" +
                           fixfmt::write("(i3,i7,5f10.5)", 6, 3, 1.5406, 1.5444, 0.01, 0.0, 0.0) + "\n" + counts + "\n" +
                           "  100.0   200.0   300.0\n  101.0   201.0   301.0\n" + fixfmt::write("(2i10)", code1, code2) + "\n" +
                           fixfmt::write("(2f8.3)", 10.05, 10.15) + "\n" + fixfmt::I(0, 8) + "\n" +
                           fixfmt::write("(3f10.5)", 0.5, 0.0, 0.0) + "\n" + fixfmt::write("(3f10.5)", 0.0, 0.25, 0.0) + "\n" +
                           fixfmt::I(1, 3) + fixfmt::I(0, 3) + "\n";
  Read_Result r = read(G, session, text);
  ASSERT_FALSE(r.error) << r.message;
  ASSERT_EQ(r.p.npts, 3);
  EXPECT_NEAR(r.p.x[1], 10.1 - 0.01, 1e-9);  // "   10000" is 0.1
  EXPECT_NEAR(r.p.x[2], 10.2 - 0.01, 1e-9);
  EXPECT_EQ(r.p.scat_var, "2theta");  // the 1 after the version field is not read
  EXPECT_EQ(r.r.nkvec, (std::vector<int>{1, 0, 0, 0, 0, 1}));
  EXPECT_DOUBLE_EQ(r.r.k(1, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(r.r.k(2, 1, 6), 0.25);
  EXPECT_EQ(r.r.refl_label[0], " (  1  0  2) ph: 1, nvk[ 0.5000 0.0000 0.0000]");
}

// The text with its line i (from 0) replaced.
std::string with_line(const std::string& text, std::size_t i, const std::string& line) {
  std::size_t s = 0;
  for (std::size_t k = 0; k < i; ++k) s = text.find('\n', s) + 1;
  return text.substr(0, s) + line + text.substr(text.find('\n', s));
}

// The current layouts by the columns of their edit lists: the header's items counted from
// column 2 as blanks separate them, vectors with five implied decimals, regions in fields of 14,
// the tick level an integer and nothing read after the vector number.
TEST(PrfFile, CurrentLayoutsByTheirColumns) {
  Session session("prf_columns", {}, false);
  Graviel2006_Job& G = session.G;
  Prf_Source tof;
  tof.flag = 1;
  const std::string header = tof.text().substr(tof.text().find('\n') + 1, 75);
  // Eight items, the first in column 1: read as a 7-item header, the flag not taken.
  Read_Result r = read(G, session, with_line(tof.text(), 1, "2  " + header.substr(3)));
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.p.scat_var, "2theta");
  r = read(G, session, with_line(tof.text(), 1, "2  " + header.substr(3, 67)));
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.message, "Error in number of columns");

  Prf_Source vec;
  vec.nvk = {1, 0};
  vec.vectors = {{0.0, 0.0, 0.0}};
  r = read(G, session, with_line(vec.text(), 3, "     50000         0     25000"));
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_DOUBLE_EQ(r.r.k(1, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(r.r.k(3, 1, 1), 0.25);

  Prf_Source excl;
  excl.excluded = {{10.0, 10.2}};
  r = read(G, session, with_line(excl.text(), 3, "10.0 10.2"));
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.message, "Error reading excluded regions");

  Prf_Source refl;
  const std::string text = refl.text();
  const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
  std::string line = text.substr(last, text.size() - 1 - last);
  r = read(G, session, text.substr(0, last) + line.substr(0, 73) + "abc\n");
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.r.nrefl, 3);
  r = read(G, session, text.substr(0, last) + line.substr(0, 49) + "   -12.5" + line.substr(57) + "\n");
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.message, "Error reading reflections for Prf=+3");
}

// A name that ends in one NUL is no name handed over with two: it is refused as a selection of
// several files.
TEST(PrfFile, ANameWithOneClosingNulIsRefused) {
  Session session("prf_nul", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "a.prf", Prf_Source().text());
  Open_Prf_File(G, (session.dir / "a.prf").string() + std::string(1, '\0'));
  EXPECT_EQ(G.Store.nperfiles, 0);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "Trying to select more than one file!");
  Open_Prf_File(G, (session.dir / "a.prf").string() + std::string(2, '\0'));
  EXPECT_EQ(G.Store.nperfiles, 1);
}

// An older file of one phase: three points from thmin by 0.1, the codes and positions given,
// and the lines after the excluded count (vectors and their indices) as written.
std::string older_file(double thmin, double zero, int nrefl, int nvk, const std::string& codes, const std::string& tail) {
  return "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", thmin + 0.2, thmin, 0.1, 8, 0) + "\n" +
         fixfmt::write("(i3,i7,5f10.5)", 1, 3, 1.5406, 1.5444, zero, 0.0, 0.0) + "\n" + fixfmt::I(nrefl, 5) + fixfmt::I(nvk, 5) +
         "\n  100.0   200.0   300.0\n  101.0   201.0   301.0\n" + codes + "\n" + fixfmt::write("(2f8.3)", 10.05, 10.15) +
         "\n" + fixfmt::I(0, 8) + "\n" + tail;
}

// Each block of the older layout by the fields of its own edit list: a vector field without a
// point has five decimals, a codes line holds eight fields of 10 (blank ones are 0), a count
// line missing after the first of ten phases is the second one's failure; the kind comes from
// the first abscissa once corrected.
TEST(PrfFile, OlderLayoutBlocksByTheirFields) {
  Session session("prf_older_blocks", {}, false);
  Graviel2006_Job& G = session.G;
  const int code1 = (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 130;  // phase 1, (1 0 2)
  const std::string two = fixfmt::write("(2i10)", code1, code1);

  Read_Result r = read(G, session, older_file(10.0, 0.0, 2, 1, two, "     50000         0    250000\n  1  1\n"));
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_DOUBLE_EQ(r.r.k(1, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(r.r.k(3, 1, 1), 2.5);

  r = read(G, session, older_file(10.0, 0.0, 2, 0, fixfmt::I(code1, 10), ""));
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.r.refl_code, (std::vector<int>{code1, 0}));
  EXPECT_DOUBLE_EQ(r.r.refl_pos[1], 10.15);

  std::string counts;
  for (int p = 1; p <= 8; ++p) counts += fixfmt::I(0, 5);
  r = read(G, session, "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", 10.2, 10.0, 0.1, 8, 0) + "\n" +
                           fixfmt::write("(i3,i7,5f10.5)", 10, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0) + "\n" + counts + "\n");
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.message, "ERROR: reading nphases > 8 (Part 2)");

  const struct {
    double thmin, zero;
    const char* kind;
  } kinds[] = {{181.0, 2.0, "2theta"}, {179.0, -2.0, "TOF"}, {179.0, 0.0, "2theta"}, {181.0, 0.0, "TOF"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.thmin + k.zero);
    r = read(G, session, older_file(k.thmin, k.zero, 0, 0, "", ""));
    ASSERT_FALSE(r.error) << r.message;
    EXPECT_EQ(r.p.scat_var, k.kind);
  }
}

// An older file's count of points is not held to two million: a count beyond the points it holds
// reads them as far as the file goes and ends at its end with the block's message.
TEST(PrfFile, AnOlderCountOfPointsBeyondTheFileEndsAtItsEnd) {
  Session session("prf_older_many_points", {}, false);
  Graviel2006_Job& G = session.G;
  for (const int npts : {2000001, 9999999}) {
    SCOPED_TRACE(npts);
    const Read_Result r = read(G, session, "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", 10.2, 10.0, 0.1, 8, 0) +
                                               "\n" + fixfmt::write("(i3,i7,5f10.5)", 1, npts, 1.5406, 1.5444, 0.0, 0.0, 0.0) + "\n" +
                                               fixfmt::write("(2i5)", 0, 0) + "\n  100.0   200.0   300.0\n");
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.message, "ERROR: reading Yobs values");
  }
}

// An older file whose phase has more than a thousand propagation vectors reads them all.
TEST(PrfFile, AnOlderFileWithManyPropagationVectorsIsReadWhole) {
  Session session("prf_older_many_vectors", {}, false);
  Graviel2006_Job& G = session.G;
  const int code1 = (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 130;  // phase 1, (1 0 2)
  std::string vectors;
  for (int j = 1; j <= 1001; ++j) vectors += fixfmt::write("(3f10.5)", 0.001 * j, 0.0, 0.5) + "\n";
  const Read_Result r = read(G, session, older_file(10.0, 0.0, 1, 1001, fixfmt::I(code1, 10), vectors + fixfmt::I(2, 3) + "\n"));
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.r.nkvec, (std::vector<int>{1001}));
  Profile_Display_Record rec = r.r;
  EXPECT_DOUBLE_EQ(rec.k(1, 1001, 1), 1.001);
  EXPECT_EQ(r.r.refl_label[0], " (  1  0  2) ph: 1, nvk[ 0.0020 0.0000 0.5000]");
}

// An older file's vector indices are kept as written, also those beyond their phase's vectors;
// only an index among them puts a vector into the label.
TEST(PrfFile, AnOlderFilesVectorIndicesAreKeptAndLabelled) {
  Session session("prf_older_indices", {}, false);
  Graviel2006_Job& G = session.G;
  const int code1 = (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 130;  // phase 1, (1 0 2)
  const std::string text = "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", 10.2, 10.0, 0.1, 8, 0) + "\n" +
                           fixfmt::write("(i3,i7,5f10.5)", 2, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0) + "\n" +
                           fixfmt::write("(16i5)", std::vector<int>{3, 0, 1, 2}) + "\n  100.0   200.0   300.0\n  101.0   201.0   301.0\n" +
                           fixfmt::write("(3i10)", code1, code1, code1) + "\n" + fixfmt::write("(3f8.3)", 10.05, 10.1, 10.15) + "\n" +
                           fixfmt::I(0, 8) + "\n" + fixfmt::write("(3f10.5)", 0.5, 0.0, 0.0) + "\n" +
                           fixfmt::write("(3f10.5)", 0.0, 0.5, 0.0) + "\n" + fixfmt::write("(3f10.5)", 0.0, 0.0, 0.5) + "\n" +
                           fixfmt::write("(3i3)", 1, 2, -1) + "\n";
  const Read_Result r = read(G, session, text);
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.r.refl_kvec, (std::vector<int>{1, 2, -1}));
  EXPECT_EQ(r.r.refl_label[0], " (  1  0  2) ph: 1, nvk[ 0.5000 0.0000 0.0000]");
  EXPECT_EQ(r.r.refl_label[1], " (  1  0  2) ph: 1");
  EXPECT_EQ(r.r.refl_label[2], " (  1  0  2) ph: 1");
}

// An older file's reflection takes the phase its code gives, also one outside the file's phases
// (a phase part of 0, phase 9 of a two-phase file); its label then shows no vector.
TEST(PrfFile, AnOlderFilesPhasesAreTheCodesOwn) {
  Session session("prf_older_phases", {}, false);
  Graviel2006_Job& G = session.G;
  const int code0 = (1 << 24) + 129 * 65536 + 128 * 256 + 130;                     // phase part 0, (1 0 2)
  const int code9 = -((1 << 27) + (1 << 24) + 126 * 65536 + 131 * 256 + 128);      // phase 9, (-2 3 0)
  const std::string text = "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", 10.2, 10.0, 0.1, 8, 0) + "\n" +
                           fixfmt::write("(i3,i7,5f10.5)", 2, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0) + "\n" +
                           fixfmt::write("(16i5)", std::vector<int>{2, 0, 1, 0}) + "\n  100.0   200.0   300.0\n  101.0   201.0   301.0\n" +
                           fixfmt::write("(2i10)", code0, code9) + "\n" + fixfmt::write("(2f8.3)", 10.05, 10.15) + "\n" +
                           fixfmt::I(0, 8) + "\n" + fixfmt::write("(3f10.5)", 0.5, 0.0, 0.0) + "\n" + fixfmt::write("(2i3)", 1, 1) + "\n";
  const Read_Result r = read(G, session, text);
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.r.refl_phase, (std::vector<int>{0, 9}));
  EXPECT_EQ(r.r.refl_code, (std::vector<int>{code0, code9}));
  EXPECT_EQ(r.r.refl_kvec, (std::vector<int>{1, 1}));
  EXPECT_EQ(r.r.refl_label[0], " (  1  0  2) ph: 0");
  EXPECT_EQ(r.r.refl_label[1], " ( -2  3  0) ph: 9");
}

// An older file's counts are taken as they stand, a negative one too: the reflections read are
// their sum (none when it is below 1, the blocks still taking their line), the vectors are read
// phase by phase, none for a phase with a negative count, and a phase count below 1 reads none.
TEST(PrfFile, AnOlderFilesNegativeCountsAreReadAsTheyStand) {
  Session session("prf_older_negative", {}, false);
  Graviel2006_Job& G = session.G;
  const int code1 = (1 << 27) + (1 << 24) + 129 * 65536 + 128 * 256 + 130;      // phase 1, (1 0 2)
  const int code2 = 2 * (1 << 27) + (1 << 24) + 130 * 65536 + 128 * 256 + 128;  // phase 2, (2 0 0)
  const std::string head = "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", 10.2, 10.0, 0.1, 8, 0) + "\n";
  const std::string points = "  100.0   200.0   300.0\n  101.0   201.0   301.0\n";
  const std::string text = head + fixfmt::write("(i3,i7,5f10.5)", 2, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0) + "\n" +
                           fixfmt::write("(16i5)", std::vector<int>{3, -1, -1, 2}) + "\n" + points +
                           fixfmt::write("(2i10)", code1, code2) + "\n" + fixfmt::write("(2f8.3)", 10.05, 10.15) + "\n" +
                           fixfmt::I(0, 8) + "\n" + fixfmt::write("(3f10.5)", 0.5, 0.0, 0.0) + "\n" +
                           fixfmt::write("(3f10.5)", 0.0, 0.25, 0.0) + "\n" + fixfmt::write("(2i3)", 0, 2) + "\n";
  Read_Result r = read(G, session, text);
  ASSERT_FALSE(r.error) << r.message;
  ASSERT_EQ(r.r.nrefl, 2);
  EXPECT_EQ(r.r.refl_phase, (std::vector<int>{1, 2}));
  EXPECT_EQ(r.r.nkvec, (std::vector<int>{-1, 2}));
  EXPECT_DOUBLE_EQ(r.r.k(2, 2, 2), 0.25);
  EXPECT_EQ(r.r.refl_kvec, (std::vector<int>{0, 2}));
  EXPECT_EQ(r.r.refl_label[1], " (  2  0  0) ph: 2, nvk[ 0.0000 0.2500 0.0000]");

  const Read_Result none = read(G, session, head + fixfmt::write("(i3,i7,5f10.5)", 1, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0) + "\n" +
                                                fixfmt::write("(2i5)", -2, 0) + "\n" + points + "\n\n" + fixfmt::I(0, 8) + "\n");
  ASSERT_FALSE(none.error) << none.message;
  EXPECT_EQ(none.r.nrefl, -2);  // the sum as it stands, with no reflection lists made
  EXPECT_TRUE(none.r.refl_code.empty() && none.r.refl_label.empty());
  EXPECT_EQ(none.p.npts, 3);

  // A phase count below 1: the count line reads no counts, and no reflections follow.
  const Read_Result no_phase = read(G, session, head + fixfmt::write("(i3,i7,5f10.5)", -1, 3, 1.5406, 1.5444, 0.0, 0.0, 0.0) + "\n" +
                                                    "\n" + points + "\n\n" + fixfmt::I(0, 8) + "\n");
  ASSERT_FALSE(no_phase.error) << no_phase.message;
  EXPECT_EQ(no_phase.r.nphases, -1);
  EXPECT_EQ(no_phase.r.nrefl, 0);
  EXPECT_DOUBLE_EQ(no_phase.p.y[2], 300.0);
}

// An older time-of-flight file (first abscissa above 180) loses its zero only: its two further
// constants are time-of-flight ones, which the 2theta form of the shift would take as angle terms
// and move every abscissa and region limit by thousands of microseconds; the kind is told by the
// first time less its zero.
TEST(PrfFile, AnOlderTimeOfFlightFileLosesItsZeroOnly) {
  Session session("prf_older_tof", {}, false);
  Graviel2006_Job& G = session.G;
  const std::string text = "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", 1020.0, 1000.0, 10.0, 8, 1) + "\n" +
                           fixfmt::write("(i3,i7,5f10.5)", 1, 3, 0.0, 0.0, 5.0, 5000.0, -2.0) + "\n" + fixfmt::I(0, 5) +
                           fixfmt::I(0, 5) + "\n  100.0   200.0   300.0\n  101.0   201.0   301.0\n\n\n" + fixfmt::I(1, 8) + "\n" +
                           fixfmt::write("(2f8.2)", 1005.0, 1010.0) + "\n";
  const Read_Result r = read(G, session, text);
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.p.scat_var, "TOF");
  ASSERT_EQ(r.p.npts, 3);
  EXPECT_NEAR(r.p.x[0], 995.0, 1e-9);
  EXPECT_NEAR(r.p.x[2], 1015.0, 1e-9);
  ASSERT_EQ(r.r.nexcl, 1);
  EXPECT_NEAR(r.r.excl_min[0], 1000.0, 1e-9);
  EXPECT_NEAR(r.r.excl_max[0], 1005.0, 1e-9);

  // A first time that the 2theta form would bring below 180 is a time of flight all the same.
  const std::string later = "Old run\n3111   1.0000  0.0100\n" + fixfmt::write("(2f8.3,f8.5,2i8)", 1520.0, 1500.0, 10.0, 8, 1) +
                            "\n" + fixfmt::write("(i3,i7,5f10.5)", 1, 3, 0.0, 0.0, 5.0, 5000.0, -2.0) + "\n" + fixfmt::I(0, 5) +
                            fixfmt::I(0, 5) + "\n  100.0   200.0   300.0\n  101.0   201.0   301.0\n\n\n" + fixfmt::I(0, 8) + "\n";
  const Read_Result t = read(G, session, later, "later.prf");
  ASSERT_FALSE(t.error) << t.message;
  EXPECT_EQ(t.p.scat_var, "TOF");
  ASSERT_EQ(t.p.npts, 3);
  EXPECT_NEAR(t.p.x[0], 1495.0, 1e-9);
}

// The shift undone is the one the refinement program applied: zero + c1 cos(theta) + c2 sin(2theta),
// so that a peak it placed at 2theta + shift comes back to 2theta.
TEST(PrfFile, TheShiftIsTheRefinementsCosineOfThetaAndSineOfTwoTheta) {
  constexpr double deg = M_PI / 180.0;
  for (double two_theta : {20.0, 60.0, 120.0}) {
    SCOPED_TRACE(two_theta);
    EXPECT_NEAR(Prf_Shift(two_theta, 0.01, 0.0, 0.1), 0.01 + 0.1 * std::sin(two_theta * deg), 1e-12);
    EXPECT_NEAR(Prf_Shift(two_theta, 0.0, 0.2, 0.0), 0.2 * std::cos(two_theta / 2 * deg), 1e-12);
  }
  EXPECT_EQ(Prf_Shift(60.0, 0.01, 0.2, 0.1, true), 0.0);
}

// A slot read again takes nothing of the profile it held: a PRF file gives no temperature,
// monitor or step, and the new profile has none.
TEST(PrfFile, AReadSlotKeepsNoValueOfItsFormerProfile) {
  Session session("prf_reset_slot", {}, false);
  Graviel2006_Job& G = session.G;
  Prf_Source a;
  write_file(session.dir / "a.prf", a.text());
  Diffraction_Pattern p;
  Profile_Display_Record r;
  p.t_sample = 300.0, p.monitor = 5.0e4, p.step = 0.05, p.constant_step = true, p.sigma_present = true;
  p.pattern_kind = "neutrons_cw", p.legend_y = "Counts";
  bool error = true;
  std::string message;
  Read_PRF_File(G, (session.dir / "a.prf").string(), p, r, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(p.t_sample, 0.0);
  EXPECT_EQ(p.monitor, 0.0);
  EXPECT_EQ(p.step, 0.0);
  EXPECT_FALSE(p.constant_step || p.sigma_present);
  EXPECT_EQ(p.pattern_kind, "");
  EXPECT_EQ(p.legend_y, "");
}

TEST(PrfFile, SingleCrystalLayoutOneReflectionALine) {
  Session session("prf_mono", {}, false);
  Graviel2006_Job& G = session.G;
  const Read_Result r = read(G, session, "Crystal run\n SinTheta/Lambda  F2obs  F2calc\n"
                                      "0.30 120.0 118.0 4.0 0.0 1 0 2\n0.10,50.0,55.0,2.0,0.0,-1,1,0\n");
  ASSERT_FALSE(r.error) << r.message;
  EXPECT_EQ(r.p.scat_var, "mono");
  EXPECT_EQ(r.r.kind, "MONO");
  ASSERT_EQ(r.r.nrefl, 2);
  EXPECT_DOUBLE_EQ(r.p.xmin, 0.10);  // searched: the lines are not in order
  EXPECT_DOUBLE_EQ(r.p.xmax, 0.30);
  EXPECT_DOUBLE_EQ(r.p.sigma[1], 2.0);
  EXPECT_DOUBLE_EQ(r.p.ymax, 120.0);
  EXPECT_EQ(r.r.refl_label[1], " ( -1  1  0) ph: 1");
  // The arrays made are flagged, the background and the point status that are not made are not.
  EXPECT_TRUE(r.p.x_allocated && r.p.y_allocated && r.p.ycalc_allocated && r.p.sigma_allocated);
  EXPECT_FALSE(r.p.bgr_allocated || r.p.status_allocated);

  const Read_Result empty = read(G, session, "Crystal run\n Sin\n", "empty.prf");
  EXPECT_FALSE(empty.error);
  EXPECT_EQ(empty.p.npts, 0);
  EXPECT_EQ(empty.r.kind, "PRF");
  EXPECT_EQ(empty.p.scat_var, "");

  const Read_Result bad = read(G, session, "Crystal run\n Sin\n0.3 1 2 3\n", "bad.prf");
  EXPECT_TRUE(bad.error);
  EXPECT_EQ(bad.message, "ERROR: reading reflection 1 of the single-crystal file bad.prf");

  // Every line after line 2 is a reflection: a blank one does not read as one.
  const Read_Result blank = read(G, session, "Crystal run\n Sin\n0.30 120.0 118.0 4.0 0.0 1 0 2\n\n", "blank.prf");
  EXPECT_TRUE(blank.error);
  EXPECT_EQ(blank.message, "ERROR: reading reflection 2 of the single-crystal file blank.prf");
  // Read in free format, not by columns: values that run together are no reflection.
  const Read_Result joined =
      read(G, session, "Crystal run\n Sin\n     0.30000    120.0000    118.0000      4.0000-999999.0000   1   0   2\n", "joined.prf");
  EXPECT_TRUE(joined.error);
}

TEST(PrfFile, OpeningASecondFileAsksBeforeReplacingTheFirst) {
  for (int answer : {platform::Answer_Yes, platform::Answer_No}) {
    SCOPED_TRACE(answer);
    Session session("prf_open", platform::Script{}.box(answer));
    Graviel2006_Job& G = session.G;
    Prf_Source a, b;
    b.yobs[0] = 777.0;
    write_file(session.dir / "a.prf", a.text());
    write_file(session.dir / "b.prf", b.text());
    Open_Prf_File(G, (session.dir / "a.prf").string());
    Plot_ReMake(G);
    ASSERT_EQ(G.Store.nperfiles, 1);
    EXPECT_EQ(G.Store.ProfilePRFactive, 1);
    Open_Prf_File(G, (session.dir / "b.prf").string());
    EXPECT_EQ(G.Store.nperfiles, 1);
    EXPECT_EQ(Slot(G, 1).display.file_name, answer == platform::Answer_Yes ? "b.prf" : "a.prf");
    EXPECT_EQ(G.Config.Recent_Files[0], (session.dir / "b.prf").string());
    EXPECT_EQ(G.Config.Recent_Files[1], (session.dir / "a.prf").string());
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
}

// A name is cut of its trailing blanks only: a leading blank belongs to the file's name, and the
// question before replacing the shown profile names that file with its leading blank.
TEST(PrfFile, ALeadingBlankOfTheNameIsKept) {
  Session session("prf_lead", platform::Script{}.box(platform::Answer_Yes));
  Graviel2006_Job& G = session.G;
  write_file(session.dir / " a.prf", Prf_Source{}.text());
  Open_Prf_File(G, " a.prf  ");
  ASSERT_EQ(G.Store.nperfiles, 1) << ::testing::PrintToString(session.errors());
  EXPECT_EQ(Slot(G, 1).display.file_name, " a.prf");
  EXPECT_EQ(G.Config.Recent_Files[0], " a.prf");
  Plot_ReMake(G);
  Open_Prf_File(G, " a.prf");
  EXPECT_EQ(G.Store.nperfiles, 1);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().box.text, "The main window contain a PRF profile:\r\r a.prf\r\rDo you want overwrite this profile?");
  EXPECT_EQ(boxes.back().box.title, "Warning");
}

// A name beyond 250 characters opens the file it names, not the one its first 250 characters
// name.
TEST(PrfFile, ANameBeyondTwoHundredAndFiftyCharactersOpensItsOwnFile) {
  Session session("prf_long_name", {});
  Graviel2006_Job& G = session.G;
  const std::string cut_name = std::string(246, 'n') + ".prf", whole = cut_name + "x";
  write_file(session.dir / cut_name, Prf_Source{}.text());
  write_file(session.dir / whole, Prf_Source{}.text());
  Open_Prf_File(G, whole);
  ASSERT_EQ(G.Store.nperfiles, 1) << ::testing::PrintToString(session.errors());
  EXPECT_EQ(Slot(G, 1).display.file_name, whole);
}

// A recent entry with a leading blank reopens that file, not one named without the blank.
TEST(PrfFile, ARecentEntryKeepsItsLeadingBlank) {
  Session session("prf_recent_lead");
  Graviel2006_Job& G = session.G;
  write_file(session.dir / " a.prf", Prf_Source{}.text());
  G.Config.Recent_Files[0] = " a.prf";
  Open_Recent_File(G, G.Config.Recent_Files[0]);
  ASSERT_EQ(G.Store.nperfiles, 1) << ::testing::PrintToString(session.errors());
  EXPECT_EQ(Slot(G, 1).display.file_name, " a.prf");
  EXPECT_EQ(G.Config.Recent_Files, (std::array<std::string, 5>{" a.prf", "-", "-", "-", "-"}));
}

// A file in a folder longer than 250 characters keeps the whole folder, so that no output is
// written over it.
TEST(PrfFile, AFolderBeyondTwoHundredAndFiftyCharactersIsKeptWhole) {
  Session session("prf_long_folder", {}, false);
  Graviel2006_Job& G = session.G;
  std::filesystem::path folder = std::filesystem::absolute(session.dir);
  while (folder.string().size() <= 260) folder /= std::string(60, 'f');
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "long.prf").string();
  write_file(file, Prf_Source{}.text());
  G.Store.nperfiles = 1;
  bool error = true;
  std::string message;
  Read_PRF_File(G, file, Slot(G, 1).pattern, Slot(G, 1).display, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(Slot(G, 1).display.directory, folder.string());
  EXPECT_EQ(Slot(G, 1).display.file_name, "long.prf");
  EXPECT_FALSE(Export_Refusal(G, file).empty());
  G.Store.nperfiles = 0;
  std::filesystem::remove_all(std::filesystem::absolute(session.dir) / std::string(60, 'f'));
}

// A time-of-flight file refused in place of a 2theta one leaves the plot in 2theta.
TEST(PrfFile, ARefusedReplacementKeepsTheXSpaceOfTheProfileKept) {
  Session session("prf_open_space", platform::Script{}.box(platform::Answer_No));
  Graviel2006_Job& G = session.G;
  Prf_Source a, tof;
  tof.flag = 1, tof.c1 = 7000.0;
  write_file(session.dir / "a.prf", a.text());
  write_file(session.dir / "tof.prf", tof.text());
  Open_Prf_File(G, (session.dir / "a.prf").string());
  Plot_ReMake(G);
  Open_Prf_File(G, (session.dir / "tof.prf").string());
  EXPECT_EQ(Slot(G, 1).display.file_name, "a.prf");
  EXPECT_EQ(G.Store.xspace, "2theta");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A file opened beside other profiles joins their x-space (converted or refused); only a file
// that is alone in the store, or replaces the only profile, brings its own.
TEST(PrfFile, AFileOpenedBesideOtherProfilesJoinsTheirSpace) {
  constexpr double Pi = 3.14159265358979323846;
  Prf_Source two_theta, tof;
  tof.flag = 1, tof.c1 = 5000.0, tof.c2 = 0.0;
  auto data_profile = [](Graviel2006_Job& G, const std::string& space) {
    Profile_Slot& s = Slot(G, 1);
    s.pattern.npts = 3, s.pattern.x = {1.0, 2.0, 3.0}, s.pattern.y = {5.0, 6.0, 7.0};
    s.pattern.scat_var = "2theta", s.pattern.wavelength1 = 1.5406;
    s.display.kind = "DATA", s.display.file_name = "d.dat";
    G.Store.nperfiles = 1, G.Store.xspace = space;
  };
  {
    Session session("prf_join_d");
    Graviel2006_Job& G = session.G;
    write_file(session.dir / "a.prf", two_theta.text());
    data_profile(G, "d-space");
    Open_Prf_File(G, (session.dir / "a.prf").string());
    ASSERT_EQ(G.Store.nperfiles, 2);
    EXPECT_EQ(G.Store.xspace, "d-space");
    EXPECT_NEAR(Slot(G, 2).pattern.x.front(), 1.5406 / (2 * std::sin(two_theta.x.back() / 2 * Pi / 180)), 1e-6);
    EXPECT_TRUE(session.errors().empty());
  }
  {
    Session session("prf_join_refused", platform::Script{}.box());
    Graviel2006_Job& G = session.G;
    write_file(session.dir / "t.prf", tof.text());
    data_profile(G, "2theta");
    Open_Prf_File(G, (session.dir / "t.prf").string());
    EXPECT_EQ(G.Store.nperfiles, 1);
    EXPECT_EQ(G.Store.xspace, "2theta");
    ASSERT_EQ(session.errors().size(), 1u);
    EXPECT_EQ(session.errors()[0].rfind("Present space: 2theta, file in TOF,", 0), 0u);
  }
  for (int answer : {platform::Answer_Yes, platform::Answer_No}) {
    SCOPED_TRACE(answer);
    Session session("prf_replace_space", platform::Script{}.box(answer));
    Graviel2006_Job& G = session.G;
    write_file(session.dir / "t.prf", tof.text());
    write_file(session.dir / "a.prf", two_theta.text());
    Open_Prf_File(G, (session.dir / "t.prf").string());
    Plot_ReMake(G);
    ASSERT_EQ(G.Store.xspace, "TOF");
    Open_Prf_File(G, (session.dir / "a.prf").string());
    EXPECT_EQ(G.Store.nperfiles, 1);
    EXPECT_EQ(G.Store.xspace, answer == platform::Answer_Yes ? "2theta" : "TOF");
    EXPECT_EQ(fixfmt::trimmed(Slot(G, 1).pattern.scat_var), G.Store.xspace);
  }
}

}  // namespace
}  // namespace graviel2006::testing
