// The retrieval program on single-crystal numors written here in the layouts of QE8, QF4 and
// QJ9: the header listing of -inf, and the reciprocal-space map, whose cells are checked against
// the diffraction geometry worked out here from the cell, the orientation and the detector.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "harvel_test_support.h"

namespace {

using namespace harvel_tests;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

Sxtal_Numor listed_numor(const std::string& instrument, int numor) {
  Sxtal_Numor s;
  s.instrument = instrument;
  s.numor = numor;
  s.title = "Crystal " + std::to_string(numor);
  s.hmin = {-1.5, -2.25, 0.5 + numor};
  s.hmax = {1.5, 2.25, 3.75 + numor};
  s.temperatures = {10.5, 10.25, 10.75 + numor};
  s.wave = 1.17 + 0.001 * numor;
  s.ub = {{{0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}}};
  s.omegas = {10.0, 10.1};
  s.counts = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  return s;
}

TEST(HarvelInfo, HeadersOfSingleCrystalNumorsListed) {
  for (const std::string typed : {"QE8", "qf4", "QJ9"}) {
    SCOPED_TRACE(typed);
    const std::string instrument = typed == "qf4" ? "QF4" : typed;
    const fs::path dir = scratch("info_" + instrument);
    fs::create_directories(dir / "data");
    for (int n : {11, 12}) write_sxtal(dir / "data", listed_numor(instrument, n));
    // QF4 refuses a point-detector numor after its texts were read: its line still comes.
    Sxtal_Numor point = listed_numor(instrument, 13);
    point.detector_kind = 1;
    if (instrument == "QF4") write_sxtal(dir / "data", point);
    const int last = instrument == "QF4" ? 13 : 12;
    const Run_Result r = run_harvel(
        dir, split("-ins " + typed + " -num 11 " + std::to_string(last) + " -inf -dir " + quoted(dir / "data")));
    EXPECT_EQ(r.status, instrument == "QF4" ? 1 : 0) << r.screen;
    const std::vector<std::string> inf = lines_of(read_file(dir / ("info_data_" + typed + ".inf")));
    ASSERT_EQ(inf.size(), 4u + (last - 10)) << r.screen;
    EXPECT_EQ(inf[0], "  INFORMATION ABOUT NUMORS 000011 TO 0000" + std::to_string(last) + " FROM " + instrument);
    EXPECT_EQ(inf[1], "  " + std::string(62, '='));
    EXPECT_EQ(inf[2], " ");
    EXPECT_EQ(inf[3],
              "   Numor          Title                                  Header                 Hmin    Kmin    Lmin      "
              "Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength");
    for (int n = 11; n <= last; ++n) {
      SCOPED_TRACE(n);
      const std::string& l = inf[4 + n - 11];
      ASSERT_EQ(l.size(), 166u) << l;
      EXPECT_NE(r.screen.find(l), std::string::npos);  // also on the screen
      EXPECT_EQ(std::stoi(l.substr(0, 8)), n);
      EXPECT_EQ(l.substr(8, 2), "  ");
      EXPECT_EQ(fixfmt::trimmed(l.substr(10, 32)), "Crystal " + std::to_string(n));
      EXPECT_NE(l.substr(44, 32).find("exp1"), std::string::npos);
      EXPECT_NE(l.substr(44, 32).find("20-Dec-26 01:00"), std::string::npos);
      const Sxtal_Numor s = listed_numor(instrument, n);
      std::vector<double> want(s.hmin.begin(), s.hmin.end());
      want.insert(want.end(), s.hmax.begin(), s.hmax.end());
      want.insert(want.end(), s.temperatures.begin(), s.temperatures.end());
      if (n == 13) std::fill(want.begin(), want.end(), 0.0);  // its numbers were never read
      for (int g = 0; g < 3; ++g) {
        for (int v = 0; v < 3; ++v)
          EXPECT_NEAR(std::stod(l.substr(76 + 26 * g + 8 * v, 8)), want[3 * g + v], 1e-9) << l;
        EXPECT_EQ(l.substr(100 + 26 * g, 2), "  ");
      }
      EXPECT_NEAR(std::stod(l.substr(154, 12)), n == 13 ? 0.0 : s.wave, 1e-9) << l;
    }
    if (instrument == "QF4") {
      EXPECT_NE(r.screen.find("This numor was made using Point detector in the QF4 Instrument"), std::string::npos);
    }
    EXPECT_NE(r.screen.find(" => The information about read Numors are in file: info_data_" + typed + ".inf"),
              std::string::npos);
    // Headers only: no map is asked for or written.
    EXPECT_EQ(r.screen.find("Enter (h,k,l)min"), std::string::npos);
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().filename().string().rfind("Z_hkl_", 0), 0u);
  }
}

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;
constexpr double deg = 3.14159265358979323846 / 180.0;

Vec mul(const Mat& m, const Vec& v) {
  Vec r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

Mat mul(const Mat& a, const Mat& b) {
  Mat r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

Vec unit(const Vec& v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}

Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Turns about the vertical axis (from +y towards +x seen from above is negative) and about x.
Mat turn_z(double a) { return {{{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}}}; }
Mat turn_x(double a) { return {{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}}; }

// The detectors of the instruments as the run sets them: distance, pixel width and height (mm),
// columns and rows, flat or curved about the vertical axis through the sample; the tilt of the
// crystal and the turn of the detector away from each spot put the spots far from the centre.
struct Map_Instrument {
  std::string name;
  double D, W, H;
  int columns, rows;
  bool flat;
  double tilt, detector_turn;
};

TEST(HarvelMap, ReflectionsOfAKnownCrystalLandInTheirCells) {
  const std::vector<Map_Instrument> instruments = {{"QE8", 488.0, 2.0, 2.0, 32, 32, true, 2.0, 3.0},
                                                   {"QJ9", 760.0, 2.5, 1.56, 640, 256, false, 6.0, 20.0}};
  for (const Map_Instrument& ins : instruments) {
    SCOPED_TRACE(ins.name);
    const fs::path dir = scratch("map_geometry_" + ins.name);
    fs::create_directories(dir / "data");
    // Orthorhombic cell 4 x 5 x 6, oriented so that the zone h + k + l = 0 lies in the horizontal
    // plane, then tilted out of it: the rows of U are two directions across [111] and [111]
    // itself.
    const double a = 4.0, b = 5.0, c = 6.0, lambda = 1.2;
    const Mat B = {{{1 / a, 0, 0}, {0, 1 / b, 0}, {0, 0, 1 / c}}};
    const Vec n = unit({a, b, c});
    const Vec u1 = unit(cross(n, {0, 0, 1}));
    const Mat U = {u1, cross(n, u1), n};
    const Mat UB = mul(turn_x(ins.tilt * deg), mul(turn_z(25 * deg), mul(U, B)));
    // Pixel coordinates count from 0 with the centre at (N - 1) / 2; the run's pixel indices
    // start at 1.
    const double xc = 0.5 * (ins.columns - 1), zc = 0.5 * (ins.rows - 1);
    const std::vector<Vec> reflections = {{1, -1, 0}, {2, -1, -1}, {-1, 2, -1}, {1, 1, -2}};
    for (std::size_t r = 0; r < reflections.size(); ++r) {
      const Vec h = reflections[r];
      // z1 = UB h turned by omega about the vertical axis meets the Ewald sphere of the beam
      // along +y when its y component is -lambda |z1|^2 / 2.
      const Vec z1 = mul(UB, h);
      const double q2 = z1[0] * z1[0] + z1[1] * z1[1] + z1[2] * z1[2];
      const double rho = std::hypot(z1[0], z1[1]);
      const double omega =
          std::round((std::acos(-lambda * q2 / 2 / rho) - std::atan2(z1[0], z1[1])) / deg * 1000) / 1000;
      const double co = std::cos(omega * deg), so = std::sin(omega * deg);
      const Vec z4 = {co * z1[0] + so * z1[1], -so * z1[0] + co * z1[1], z1[2]};
      ASSERT_NEAR(z4[1], -lambda * q2 / 2, 1e-4);
      // The diffracted beam, the detector centre turned to one side of it or the other, and
      // where the beam meets the detector.
      const Vec kf = {z4[0], 1 / lambda + z4[1], z4[2]};
      const double gamma = std::atan2(kf[0], kf[1]) / deg;
      const double gamma_c = gamma + (r % 2 ? -ins.detector_turn : ins.detector_turn);
      double x = 0, z = 0;  // on the detector from its centre, z upwards
      if (ins.flat) {
        const double cg = std::cos(gamma_c * deg), sg = std::sin(gamma_c * deg);
        const Vec v = {kf[0] * cg - kf[1] * sg, kf[0] * sg + kf[1] * cg, kf[2]};
        x = v[0] * ins.D / v[1];
        z = v[2] * ins.D / v[1];
      } else {
        x = (gamma - gamma_c) * deg * ins.D;  // along the arc
        z = kf[2] * ins.D / std::hypot(kf[0], kf[1]);
      }
      // Columns count against x; rows count upwards on the flat detector, downwards on the
      // curved one.
      const long col = std::lround(xc - x / ins.W);
      const long row = std::lround(ins.flat ? zc + z / ins.H : zc - z / ins.H);
      ASSERT_TRUE(col >= 1 && col <= ins.columns && row >= 1 && row <= ins.rows) << col << " " << row;
      Sxtal_Numor s;
      s.instrument = ins.name;
      s.numor = 101 + static_cast<int>(r);
      s.angles = {0, 0, 0, gamma_c, 0};
      s.ub = UB;
      s.wave = lambda;
      s.n_pixels = ins.columns * ins.rows;
      if (r == 0) s.hmin = {-2.5, -2.5, -2.5}, s.hmax = {2.5, 2.5, 2.5};  // the range offered starts from these
      s.omegas = {omega - 0.2, omega, omega + 0.2};
      s.counts.assign(3, std::vector<int>(s.n_pixels, 0));
      s.counts[1][(col - 1) * ins.rows + (row - 1)] = 1000;  // rows fastest
      write_sxtal(dir / "data", s);
    }
    const Run_Result run = run_harvel(dir, split("-ins " + ins.name + " -num 101 104 -dir " + quoted(dir / "data")),
                                      "-2.5 -2.5 -2.5\n2.5 2.5 2.5\n100 100 100\n\n");
    ASSERT_EQ(run.status, 0) << run.screen;
    EXPECT_NE(run.screen.find(" => Cell parameters:     4.0000    5.0000    6.0000   90.00   90.00   90.00"),
              std::string::npos)
        << run.screen;
    const std::string bytes = read_file(dir / "Z_hkl_000101_000104.bin");
    const int nd = 100;
    ASSERT_EQ(bytes.size(), 112u + 4u * nd * nd * nd);
    auto f32 = [&](std::size_t at) {
      float v;
      std::memcpy(&v, bytes.data() + at, 4);
      return v;
    };
    EXPECT_NEAR(f32(80), 100 / a, 1e-3);
    EXPECT_NEAR(f32(84), 100 / b, 1e-3);
    EXPECT_NEAR(f32(88), 100 / c, 1e-3);
    auto cell = [&](int i, int j, int k) { return f32(112 + 4 * ((std::size_t(k - 1) * nd + (j - 1)) * nd + (i - 1))); };
    for (const Vec& h : reflections) {
      SCOPED_TRACE(testing::Message() << h[0] << " " << h[1] << " " << h[2]);
      // Cell m of an axis is centred on -2.5 + m * 0.05, finer than a few pixels of the detector.
      std::array<int, 3> at{};
      for (int m = 0; m < 3; ++m) at[m] = static_cast<int>(std::lround((h[m] + 2.5) / 0.05));
      const float peak = cell(at[0], at[1], at[2]);
      EXPECT_GT(peak, 0.0f);
      for (int i = at[0] - 2; i <= at[0] + 2; ++i)
        for (int j = at[1] - 2; j <= at[1] + 2; ++j)
          for (int k = at[2] - 2; k <= at[2] + 2; ++k)
            if (std::array<int, 3>{i, j, k} != at) {
              EXPECT_LT(cell(i, j, k), peak) << i << " " << j << " " << k;
            }
    }
    if (!HasFailure()) fs::remove_all(dir);  // the QJ9 frames are large
  }
}

TEST(HarvelMap, ALongListOfQJ9NumorsLeavesTheUnitsForTheMap) {
  // The QJ9 reader keeps each file connected; sixty numors would hold every unit up to the one
  // the map file is written on.
  const fs::path dir = scratch("map_qj9");
  fs::create_directories(dir / "data");
  for (int n = 201; n <= 260; ++n) {
    Sxtal_Numor s;
    s.instrument = "QJ9";
    s.numor = n;
    s.angles = {0, 0, 0, 40.0, 0};
    s.ub = {{{0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}}};
    s.hmin = {-5, -5, -5};
    s.hmax = {5, 5, 5};
    s.omegas = {10.0 + 0.1 * (n - 201)};
    s.counts = {{7, 7, 7, 7}};
    write_sxtal(dir / "data", s);
  }
  const Run_Result r =
      run_harvel(dir, split("-ins QJ9 -num 201 260 -dir " + quoted(dir / "data")), "-1 -1 -1\n1 1 1\n4 4 4\n\n");
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(read_file(dir / "Z_hkl_000201_000260.bin").size(), 112u + 4u * 64u);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace

namespace {

using namespace harvel_tests;

// A numor that cannot be read is skipped: the map is built from the others, and the run fails.
TEST(HarvelMap, AnUnreadNumorIsSkipped) {
  const fs::path dir = scratch("map_unread");
  fs::create_directories(dir / "data");
  Sxtal_Numor s;
  s.instrument = "QJ9";
  s.angles = {0, 0, 0, 40.0, 0};
  s.ub = {{{0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}}};
  s.hmin = {-5, -5, -5};
  s.hmax = {5, 5, 5};
  s.counts = {{7, 7, 7, 7}};
  for (int n = 301; n <= 303; ++n) {
    s.numor = n;
    s.omegas = {10.0 + 0.1 * (n - 301)};
    write_sxtal(dir / "data", s);
  }
  const auto args = split("-ins QJ9 -num 301 303 -dir " + quoted(dir / "data"));
  const std::string answers = "-1 -1 -1\n1 1 1\n4 4 4\n\n";
  ASSERT_EQ(run_harvel(dir, args, answers).status, 0);
  const std::string map = read_file(dir / "Z_hkl_000301_000303.bin");
  ASSERT_FALSE(map.empty());
  numor_layouts::write_lines(dir / "data" / "000302", {"damaged"});
  fs::remove(dir / "Z_hkl_000301_000303.bin");
  const Run_Result r = run_harvel(dir, args, answers);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.screen.find("000302"), std::string::npos) << r.screen;
  EXPECT_NE(r.screen.find(" => Now we have to construct I(qh,qk,ql)\n"), std::string::npos) << r.screen;
  EXPECT_EQ(read_file(dir / "Z_hkl_000301_000303.bin").size(), map.size());
}

}  // namespace
