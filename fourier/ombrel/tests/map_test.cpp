// The map on the plot limits against an independent periodic trilinear interpolation of the
// unit-cell grid, the whole-cell copy, the oblique flags and the reuse of the arrays.
#include <gtest/gtest.h>

#include <cmath>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"

using namespace ombrel;

namespace {

// The three sizes differ, so axes swapped in the grid order give wrong values or wrong array sizes
// instead of matching by chance.
constexpr int N1 = 8, N2 = 6, N3 = 10;

// A density with no symmetry of its own, on grid point (i, j, k) from 0.
double density(int i, int j, int k) { return std::sin(1.0 + i * 0.9) + 0.5 * std::cos(j * 1.7 - k * 0.4) + 0.1 * i * k; }

// Trilinear interpolation of the periodic grid at fractional (x, y, z).
double trilinear(double x, double y, double z) {
  const double u[3] = {x * N1, y * N2, z * N3};
  const int n[3] = {N1, N2, N3};
  int lo[3];
  double f[3];
  for (int a = 0; a < 3; ++a) {
    // The 1e-9 catches a product that rounding left just under a grid point: 2.9999999999 floors
    // to 3, not 2. The fraction is then slightly negative, and the next line but one sets it to 0.
    const double fl = std::floor(u[a] + 1e-9);
    f[a] = u[a] - fl;
    if (f[a] < 0) f[a] = 0;
    // The remainder of a negative number is negative in C++, so n is added before the second
    // remainder. For x = -0.3 on 8 points, u = -2.4, the floor is -3, and the index becomes 5 with
    // fraction 0.6.
    lo[a] = ((static_cast<int>(fl) % n[a]) + n[a]) % n[a];
  }
  double v = 0;
  // The eight corner weights sum to 1. The upper neighbour wraps as well, so a point beyond the
  // last grid plane is interpolated towards the first.
  for (int di = 0; di < 2; ++di)
    for (int dj = 0; dj < 2; ++dj)
      for (int dk = 0; dk < 2; ++dk)
        v += (di ? f[0] : 1 - f[0]) * (dj ? f[1] : 1 - f[1]) * (dk ? f[2] : 1 - f[2]) *
             density((lo[0] + di) % N1, (lo[1] + dj) % N2, (lo[2] + dk) % N3);
  return v;
}

// Starts from a fresh Fourier_Map, so nothing of an earlier call remains, and fills only the
// unit-cell grid. The map on the limits and its extremes exist only after Resample_Map_To_Limits,
// which has to follow.
void fill_map(Ombrel_Job& O, double lo_x, double hi_x, double lo_y, double hi_y, double lo_z, double hi_z) {
  O.Map = Fourier_Map{};
  O.Map.cell = {5, 6, 7, 90, 90, 90};
  Allocate_Map_Arrays(O, N1, N2, N3);
  for (int k = 1; k <= N3; ++k)
    for (int j = 1; j <= N2; ++j)
      for (int i = 1; i <= N1; ++i) O.Map.cell_at(i, j, k) = density(i - 1, j - 1, k - 1);
  O.Map.x_min = lo_x, O.Map.x_max = hi_x, O.Map.y_min = lo_y, O.Map.y_max = hi_y, O.Map.z_min = lo_z, O.Map.z_max = hi_z;
  // The limits are cut into as many steps as the cell has grid points, whatever their width: 0.25
  // to 0.75 along x gives 0.5 / 8 = 0.0625. Both ends count, hence the N + 1 points per axis in
  // the loops below.
  O.Map.dx = (hi_x - lo_x) / N1;
  O.Map.dy = (hi_y - lo_y) / N2;
  O.Map.dz = (hi_z - lo_z) / N3;
}

TEST(Map_Test, WholeCellRepeatsTheFirstPlaneAndKeepsTheExtremes) {
  Ombrel_Job O;
  fill_map(O, 0, 1, 0, 1, 0, 1);
  Resample_Map_To_Limits(O);
  double lo = 1e30, hi = -1e30;
  for (double v : O.Map.cell_map) lo = std::min(lo, v), hi = std::max(hi, v);
  // Compared exactly: on the whole cell each point falls on a grid point, so no interpolation
  // error is allowed for.
  EXPECT_EQ(O.Map.rho_min, lo);
  EXPECT_EQ(O.Map.rho_max, hi);
  for (int k = 1; k <= N3 + 1; ++k)
    for (int j = 1; j <= N2 + 1; ++j) {
      EXPECT_EQ(O.Map.limits_at(N1 + 1, j, k), O.Map.limits_at(1, j, k));
      EXPECT_EQ(O.Map.limits_at(3, j, k), density(2, (j - 1) % N2, (k - 1) % N3));
    }
}

TEST(Map_Test, LimitsInsideAndAcrossTheCellAreInterpolated) {
  Ombrel_Job O;
  struct Limits {
    double x0, x1, y0, y1, z0, z1;
  };
  // The second box starts below 0 on x, passes 1 on y and z, and spans 1.5 cells on y, so the
  // indices must wrap in both directions.
  for (const Limits& l : {Limits{0.25, 0.75, 0.25, 0.75, 0.25, 0.75}, Limits{-0.3, 0.45, 0.1, 1.6, 0.8, 1.25}}) {
    SCOPED_TRACE(l.x0);
    fill_map(O, l.x0, l.x1, l.y0, l.y1, l.z0, l.z1);
    Resample_Map_To_Limits(O);
    double lo = 1e30, hi = -1e30;
    for (int k = 1; k <= N3 + 1; ++k)
      for (int j = 1; j <= N2 + 1; ++j)
        for (int i = 1; i <= N1 + 1; ++i) {
          const double want = trilinear(l.x0 + (i - 1) * O.Map.dx, l.y0 + (j - 1) * O.Map.dy, l.z0 + (k - 1) * O.Map.dz);
          EXPECT_NEAR(O.Map.limits_at(i, j, k), want, 1e-9) << i << " " << j << " " << k;
          lo = std::min(lo, want), hi = std::max(hi, want);
        }
    // The extremes expected are those of the interpolated points inside the limits, not of the
    // cell's grid.
    EXPECT_NEAR(O.Map.rho_min, lo, 1e-9);
    EXPECT_NEAR(O.Map.rho_max, hi, 1e-9);
  }
  // x = 0.25 is grid point 3 of 8 along a, y = 0.25 lies between points; z = 0.75 is not on the
  // z grid of 10 points either; 0.5 is on all three.
  fill_map(O, 0.25, 0.75, 0.25, 0.75, 0.25, 0.75);
  Resample_Map_To_Limits(O);
  // Point (5, 4, 6) is x = 0.25 + 4 * 0.0625, y = 0.25 + 3 * 0.5 / 6 and z = 0.25 + 5 * 0.05, all
  // 0.5, which is grid point (4, 3, 5) counted from 0.
  EXPECT_NEAR(O.Map.limits_at(5, 4, 6), density(4, 3, 5), 1e-12);
}

TEST(Map_Test, ObliqueFlagsFollowTheCellAngles) {
  Ombrel_Job O;
  fill_map(O, 0, 1, 0, 1, 0, 1);
  // Only the angles change between the calls, so the flags must be worked out anew at each
  // resampling. Gamma alone sets the first flag; alpha and beta together set the other two.
  O.Map.cell = {5, 5, 7, 90, 90, 120};
  Resample_Map_To_Limits(O);
  EXPECT_EQ(O.Map.oblique, (std::array<bool, 3>{true, false, false}));
  O.Map.cell = {5, 5, 7, 95, 100, 90};
  Resample_Map_To_Limits(O);
  EXPECT_EQ(O.Map.oblique, (std::array<bool, 3>{false, true, true}));
}

TEST(Map_Test, SameGridReusesTheArraysAnotherGridResizesThem) {
  Ombrel_Job O;
  fill_map(O, 0, 1, 0, 1, 0, 1);
  // Unchanged data pointers show that the second call kept the storage. After the 4 x 4 x 4 call
  // they may dangle and must not be used.
  const double* cell = O.Map.cell_map.data();
  const double* limits = O.Map.limits_map.data();
  Allocate_Map_Arrays(O, N1, N2, N3);
  EXPECT_EQ(O.Map.cell_map.data(), cell);
  EXPECT_EQ(O.Map.limits_map.data(), limits);
  Allocate_Map_Arrays(O, 4, 4, 4);
  EXPECT_EQ(O.Map.cell_map.size(), 64u);
  // The limits map has one more point per axis than the cell map: 5 * 5 * 5 = 125 against 4 * 4 *
  // 4 = 64.
  EXPECT_EQ(O.Map.limits_map.size(), 125u);
}

}  // namespace

#include "fourier/ombrel/ombrel_section.h"

namespace {

TEST(Section_Test, LayerRangesAreSummedWithTheSignFilter) {
  Ombrel_Job O;
  fill_map(O, 0, 1, 0, 1, 0, 1);
  Resample_Map_To_Limits(O);
  // Direction 2: y-z sections stepping along x; layers 2..4 (x = 0.25 / dx rounded, 0.5 / dx).
  struct Mode {
    bool all, positive, negative;
  };
  for (const Mode& mode : {Mode{true, false, false}, Mode{false, true, false}, Mode{false, false, true}}) {
    // A fresh view for each mode, so no sum flag or range is carried over from the mode before.
    O.View = Map_View{};
    O.View.view_dir = 2;
    O.View.add_layers = true;
    O.View.range_from[0] = 0.25;  // layer 2
    O.View.range_to[0] = 0.5;     // layer 4
    O.View.sum_all = mode.all, O.View.sum_positive = mode.positive, O.View.sum_negative = mode.negative;
    Build_Section(O);
    // The section's first index runs along y and its second along z, each with the repeated end
    // point.
    ASSERT_EQ(O.Current_Section.nh, N2 + 1);
    ASSERT_EQ(O.Current_Section.nv, N3 + 1);
    for (int j = 1; j <= N3 + 1; ++j)
      for (int i = 1; i <= N2 + 1; ++i) {
        double want = 0;
        for (int k = 2; k <= 4; ++k) {
          // Layer k is grid plane k - 1 counted from 0, so layers 2 to 4 lie at x = 0.125, 0.25
          // and 0.375.
          const double v = density(k - 1, (i - 1) % N2, (j - 1) % N3);
          if (mode.all || (mode.positive && v >= 0) || (mode.negative && v < 0)) want += v;
        }
        EXPECT_NEAR(O.Current_Section.at(i, j), want, 1e-12);
      }
  }
}

}  // namespace
