// Peak search on maps built from known Gaussian peaks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "maps/ksx_density_maps.h"

namespace DM = KSX_Density_Maps;
namespace CS = KSX_Crystallographic_Symmetry;

namespace {

using Vec3 = std::array<double, 3>;

struct Gauss {
  Vec3 x;
  double height;
};

DM::Cell_Type cubic_cell(double a) {
  DM::Cell_Type c;
  KSX_Crystal_Metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, c);
  return c;
}

CS::SpaceGroup_Type group(const char* symbol) {
  CS::SpaceGroup_Type g;
  CS::Set_SpaceGroup(symbol, g);
  return g;
}

double frac(double v) { return v - std::floor(v); }

// Every symmetry image of each Gaussian, with periodic sums, sampled on an n^3 grid of a cubic
// cell of side a; sigma in Angstrom.
DM::Map_Type gaussian_map(int n, double a, double sigma, const std::vector<Gauss>& peaks,
                          const CS::SpaceGroup_Type& g) {
  std::vector<Gauss> all;
  for (const auto& p : peaks)
    for (int o = 0; o < g.Multiplicity; ++o) {
      const Vec3 y = CS::applyso(g.Ops[o], p.x);
      all.push_back({{frac(y[0]), frac(y[1]), frac(y[2])}, p.height});
    }
  DM::Map_Type m(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const Vec3 x = {double(i - 1) / n, double(j - 1) / n, double(k - 1) / n};
        double v = 0;
        for (const auto& p : all) {
          double d2 = 0;
          for (int c = 0; c < 3; ++c) {
            double d = x[c] - p.x[c];
            d -= std::round(d);
            d2 += d * d * a * a;
          }
          v += p.height * std::exp(-d2 / (2 * sigma * sigma));
        }
        m(i, j, k) = v;
      }
  return m;
}

// Smallest distance, in grid steps, between x and an image of y.
double grid_steps_to_image(const Vec3& x, const Vec3& y, const CS::SpaceGroup_Type& g, int n) {
  double best = 1e9;
  for (int o = 0; o < g.Multiplicity; ++o) {
    const Vec3 im = CS::applyso(g.Ops[o], y);
    double d2 = 0;
    for (int c = 0; c < 3; ++c) {
      double d = x[c] - im[c];
      d -= std::round(d);
      d2 += d * d;
    }
    best = std::min(best, std::sqrt(d2) * n);
  }
  return best;
}

Vec3 column(const ksx::Array<double, 2>& t, int c) { return {t(1, c), t(2, c), t(3, c)}; }

}  // namespace

TEST(DensityPeaks, GaussianPeaksFoundOnceInTheAsymmetricUnit) {
  const int n = 40;
  const double a = 10.0;
  const DM::Cell_Type cell = cubic_cell(a);
  for (const char* symbol : {"P 1", "P -1", "P 21/c"}) {
    const CS::SpaceGroup_Type g = group(symbol);
    // Off-grid positions; heights in decreasing order.
    const std::vector<Gauss> truth = {{{0.213, 0.127, 0.331}, 10.0},
                                      {{0.381, 0.0917, 0.774}, 6.0},
                                      {{0.0432, 0.1811, 0.5623}, 3.0}};
    const DM::Map_Type rho = gaussian_map(n, a, 0.45, truth, g);
    ksx::Array<double, 2> peaks(4, 10);
    int np = 10;
    DM::Search_Density_Peaks(rho, g, cell, np, peaks);
    EXPECT_FALSE(DM::Map_Error);
    ASSERT_EQ(np, 3) << symbol;  // the symmetry images of each peak merged into one
    for (int p = 1; p <= 3; ++p) {
      const Vec3 x = column(peaks, p);
      EXPECT_LT(grid_steps_to_image(x, truth[p - 1].x, g, n), 0.05) << symbol << " peak " << p;
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(x[c], g.Asym_Unit[c][0]) << symbol;
        EXPECT_LE(x[c], g.Asym_Unit[c][1] + 1e-5) << symbol;
      }
      // Row 4: the map value at the grid point of the maximum, close to the height.
      EXPECT_LE(peaks(4, p), truth[p - 1].height * 1.0001);
      EXPECT_GT(peaks(4, p), truth[p - 1].height * 0.8);
    }
    for (int c = 4; c <= 10; ++c) EXPECT_EQ(peaks(1, c), 0.0);
  }
}

TEST(DensityPeaks, SingleMaximumHolesTiesAndEmptyMap) {
  const DM::Cell_Type cell = cubic_cell(5.0);
  const CS::SpaceGroup_Type p1 = group("P 1");
  const int n = 20;
  ksx::Array<double, 2> peaks(4, 5);

  // One isolated maximum on a zero background.
  DM::Map_Type rho(n, n, n);
  rho(6, 8, 11) = 4.0;
  int np = 5;
  DM::Search_Density_Peaks(rho, p1, cell, np, peaks);
  ASSERT_EQ(np, 1);
  EXPECT_NEAR(peaks(1, 1), 5.0 / n, 1e-12);
  EXPECT_NEAR(peaks(2, 1), 7.0 / n, 1e-12);
  EXPECT_NEAR(peaks(3, 1), 10.0 / n, 1e-12);
  EXPECT_EQ(peaks(4, 1), 4.0);

  // Two equal neighbours along a: one peak, from the first of them.
  rho(7, 8, 11) = 4.0;
  np = 5;
  DM::Search_Density_Peaks(rho, p1, cell, np, peaks);
  ASSERT_EQ(np, 1);
  EXPECT_GT(peaks(1, 1), 5.0 / n);
  EXPECT_LT(peaks(1, 1), 5.5 / n);

  // A hole deeper than the peak comes first with the absolute switch, with its sign.
  rho(15, 3, 4) = -9.0;
  np = 5;
  DM::Search_Density_Peaks(rho, p1, cell, np, peaks, true);
  ASSERT_EQ(np, 2);
  EXPECT_EQ(peaks(4, 1), -9.0);
  EXPECT_NEAR(peaks(1, 1), 14.0 / n, 1e-12);
  EXPECT_EQ(peaks(4, 2), 4.0);
  np = 5;
  DM::Search_Density_Peaks(rho, p1, cell, np, peaks);
  EXPECT_EQ(np, 1);

  // A value below 0.0005 of the largest scales to 0 and is never a peak.
  DM::Map_Type faint(n, n, n);
  faint(3, 3, 3) = 1.0;
  faint(12, 12, 12) = 0.0004;
  np = 5;
  DM::Search_Density_Peaks(faint, p1, cell, np, peaks);
  EXPECT_EQ(np, 1);

  DM::Map_Type zero(n, n, n);
  np = 5;
  DM::Search_Density_Peaks(zero, p1, cell, np, peaks);
  EXPECT_EQ(np, 0);
}

TEST(DensityPeaks, DistinctPeaksByDistanceAfterSymmetry) {
  const CS::SpaceGroup_Type p1 = group("P 1");
  const DM::Cell_Type cell = cubic_cell(5.0);
  struct Case {
    double x2;
    int expected;
  };
  // 0.25 A apart merges, 0.26 A apart does not; 0.01 and 0.98 lie 0.15 A apart across the face
  // but 4.85 A apart by direct difference, and both are kept.
  for (const Case& c : {Case{0.30 + 0.25 / 5, 1}, Case{0.30 + 0.26 / 5, 2}}) {
    ksx::Array<double, 2> peaks(4, 4);
    int np = 0;
    DM::Add_Distinct_Peak({0.30, 0.5, 0.5, 2.0}, p1, cell, np, peaks);
    DM::Add_Distinct_Peak({c.x2, 0.5, 0.5, 1.0}, p1, cell, np, peaks);
    EXPECT_EQ(np, c.expected) << c.x2;
  }
  ksx::Array<double, 2> peaks(4, 4);
  int np = 0;
  DM::Add_Distinct_Peak({0.01, 0.5, 0.5, 2.0}, p1, cell, np, peaks);
  DM::Add_Distinct_Peak({0.98, 0.5, 0.5, 1.0}, p1, cell, np, peaks);
  EXPECT_EQ(np, 2);

  // In P -1 the inverted image of a stored peak is the same peak.
  const CS::SpaceGroup_Type pm1 = group("P -1");
  np = 0;
  DM::Add_Distinct_Peak({0.2, 0.3, 0.4, 2.0}, pm1, cell, np, peaks);
  DM::Add_Distinct_Peak({0.8, 0.7, 0.6, 2.0}, pm1, cell, np, peaks);
  EXPECT_EQ(np, 1);
  // A full table takes nothing more.
  ksx::Array<double, 2> one(4, 1);
  np = 0;
  DM::Add_Distinct_Peak({0.1, 0.1, 0.1, 1.0}, p1, cell, np, one);
  DM::Add_Distinct_Peak({0.5, 0.5, 0.5, 1.0}, p1, cell, np, one);
  EXPECT_EQ(np, 1);
}

TEST(DensityPeaks, InterpolatedPositionOfALogQuadraticMaximum) {
  // ln v quadratic around (5, 5, 5) shifted by (0.3, -0.2, 0.1) steps: the fit recovers it.
  const int n = 10;
  DM::Int_Map_Type im(n, n, n);
  const Vec3 off = {0.3, -0.2, 0.1};
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double d2 = std::pow(i - 5 - off[0], 2) + std::pow(j - 5 - off[1], 2) +
                          std::pow(k - 5 - off[2], 2);
        im(i, j, k) = static_cast<int>(std::lround(1000 * std::exp(-0.5 * d2)));
      }
  Vec3 pos{};
  DM::Interpol_Peak_Position(pos, im, 5, 5, 5);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(pos[c] * n, 4.0 + off[c], 0.02) << c;
  // A fitted offset beyond one grid step (here 1.5 along a) falls back to the grid point.
  DM::Int_Map_Type far(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double d2 = 0.2 * std::pow(i - 6.5, 2) + std::pow(j - 5, 2) + std::pow(k - 5, 2);
        far(i, j, k) = static_cast<int>(std::lround(1000 * std::exp(-0.5 * d2)));
      }
  DM::Interpol_Peak_Position(pos, far, 5, 5, 5);
  EXPECT_NEAR(pos[0], 4.0 / n, 1e-12);
  EXPECT_NEAR(pos[1], 4.0 / n, 1e-12);
}

// Peaks come in bands of 10/1000 of the largest value, and within a band in the visiting order
// (c outermost): a maximum of 995 visited before one of 1000 is listed first.
TEST(DensityPeaks, ListedByBandsThenInVisitingOrder) {
  const DM::Cell_Type cell = cubic_cell(5.0);
  const CS::SpaceGroup_Type p1 = group("P 1");
  const int n = 20;
  DM::Map_Type rho(n, n, n);
  rho(15, 5, 5) = 0.995;
  rho(4, 10, 10) = 1.0;
  rho(2, 15, 15) = 0.985;
  struct Case {
    int wanted;
    std::vector<double> values;
  };
  for (const Case& c : {Case{1, {0.995}}, Case{3, {0.995, 1.0, 0.985}}}) {
    ksx::Array<double, 2> peaks(4, 3);
    int np = c.wanted;
    DM::Search_Density_Peaks(rho, p1, cell, np, peaks);
    ASSERT_EQ(np, c.wanted);
    for (int p = 1; p <= np; ++p) EXPECT_EQ(peaks(4, p), c.values[p - 1]) << p;
  }
}
