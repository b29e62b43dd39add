// Cube table, iso-surface mesh and contour segments.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "maps/ksx_density_maps.h"

namespace DM = KSX_Density_Maps;

namespace {

constexpr int Edge_Corners[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                     {7, 8}, {8, 5}, {1, 5}, {2, 6}, {4, 8}, {3, 7}};

std::set<int> cut_edges(int index) {
  std::set<int> s;
  for (int e = 0; e < 12; ++e) {
    const bool a = (index >> (Edge_Corners[e][0] - 1)) & 1, b = (index >> (Edge_Corners[e][1] - 1)) & 1;
    if (a != b) s.insert(e + 1);
  }
  return s;
}

// A sphere-like map: R - r around the cell centre, in grid steps, on an n^3 grid.
DM::Map_Type sphere_map(int n, double radius) {
  DM::Map_Type m(n, n, n);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double dx = i - 1 - n / 2.0 + 0.3, dy = j - 1 - n / 2.0 - 0.2, dz = k - 1 - n / 2.0 + 0.1;
        m(i, j, k) = radius - std::sqrt(dx * dx + dy * dy + dz * dz);
      }
  return m;
}

using Key = std::tuple<long, long, long>;
Key key_of(const ksx::Array<double, 2>& p, int c, int n) {
  return {std::lround(p(1, c) * n * 2), std::lround(p(2, c) * n * 2), std::lround(p(3, c) * n * 2)};
}

}  // namespace

// The table is constant data: every entry as the run-time fill used to give it (the FNV-1a hash
// of Nelem, Elem_Type and the 12 edges of entries 0 to 255).
TEST(CubeTable, EntriesAreThoseOfTheRunTimeFill) {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&](int v) { h = (h ^ static_cast<unsigned>(v)) * 1099511628211ULL; };
  for (const DM::Cube_Case_Type& e : DM::Cube_Cases) {
    mix(e.Nelem);
    mix(e.Elem_Type);
    for (int v : e.Edges) mix(v);
  }
  EXPECT_EQ(h, 11941800029487158892ULL);
}

TEST(CubeTable, EveryEntryCutsExactlyItsEdges) {
  for (int idx = 0; idx < 256; ++idx) {
    const DM::Cube_Case_Type& e = DM::Cube_Cases[idx];
    const std::set<int> cut = cut_edges(idx);
    if (idx == 0 || idx == 255) {
      EXPECT_EQ(e.Nelem, 0);
      continue;
    }
    ASSERT_GE(e.Nelem, 1) << idx;
    ASSERT_LE(e.Nelem, 4) << idx;
    if (idx >= 128) {
      EXPECT_EQ(e.Elem_Type, 1) << idx;
    }
    const int per = DM::Cube_Type_Points(e.Elem_Type);
    ASSERT_GT(per, 0) << idx;
    ASSERT_LE(per * e.Nelem, 12) << idx;
    std::set<int> used(e.Edges.begin(), e.Edges.begin() + per * e.Nelem);
    EXPECT_EQ(used, cut) << "entry " << idx;
    EXPECT_EQ(cut_edges(255 - idx), cut);
  }
  // Entries of the design.
  EXPECT_EQ(DM::Cube_Cases[27].Elem_Type, 5);
  EXPECT_EQ(DM::Cube_Cases[27].Nelem, 2);
  EXPECT_EQ(DM::Cube_Cases[30].Edges, (std::array<int, 12>{5, 8, 9, 10, 11, 12, 1, 10, 11, 4, 0, 0}));
  EXPECT_EQ(DM::Cube_Cases[135].Edges, (std::array<int, 12>{3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12}));

  std::array<int, 8> flags{};
  DM::Cube_Corner_Flags(flags, 90);
  EXPECT_EQ(flags, (std::array<int, 8>{0, 1, 0, 1, 1, 0, 1, 0}));
  EXPECT_EQ(DM::Cube_Config_Index(flags, false), 90);
  EXPECT_EQ(DM::Cube_Config_Index(flags, true), 165);

  std::array<double, 3> p{};
  DM::Cube_Edge_Midpoint(p, 12);
  EXPECT_EQ(p, (std::array<double, 3>{1, 1, 0.5}));
  DM::Cube_Edge_Midpoint(p, 13);
  EXPECT_EQ(p, (std::array<double, 3>{0, 0, 0}));
  // Edge 6 runs from corner 6 (y = 0) to corner 7 (y = 1); values 1 and 3 cross 1.5 at y = 0.25.
  std::array<double, 8> v{};
  v[5] = 1.0, v[6] = 3.0;
  DM::Cube_Edge_Crossing(p, 6, 1.5, v);
  EXPECT_EQ(p, (std::array<double, 3>{1, 0.25, 1}));
  v[6] = 1.0;
  DM::Cube_Edge_Crossing(p, 6, 1.5, v);
  EXPECT_EQ(p, (std::array<double, 3>{1, 0.5, 1}));
}

TEST(IsosurfaceMesh, SinglePointLevelsAndLimits) {
  const int n = 10;
  DM::Map_Type rho(n, n, n);
  rho(4, 5, 6) = 2.0;
  ksx::Array<double, 2> pts(4, DM::Max_Mesh_Points);
  for (const char* mode : {"TR", "tr", "PO", "Tr", "T"}) {
    std::vector<int> counts;
    DM::Calc_Isosurface_Mesh(rho, {n, n, n}, 1, {1.0}, mode, counts, pts);
    ASSERT_EQ(counts[0], 24) << mode;
    for (int c = 1; c <= 24; ++c) {
      EXPECT_EQ(pts(4, c), 1.0);
      const double d = std::abs(pts(1, c) - 0.3) + std::abs(pts(2, c) - 0.4) + std::abs(pts(3, c) - 0.5);
      EXPECT_NEAR(d, 0.5 / n, 1e-12);
    }
  }
  // Two corners on one edge (configuration 3): one quadrilateral in polygon mode, two
  // triangles in triangle mode (configuration 252).
  EXPECT_EQ(DM::Cube_Cases[3].Nelem, 1);
  EXPECT_EQ(DM::Cube_Cases[3].Elem_Type, 2);
  EXPECT_EQ(DM::Cube_Cases[252].Nelem, 2);
  EXPECT_EQ(DM::Cube_Cases[252].Elem_Type, 1);
  std::vector<int> counts;

  // Levels above or at the bottom of every value give nothing; nlev 0 leaves everything.
  DM::Calc_Isosurface_Mesh(rho, {n, n, n}, 2, {5.0, -1.0}, "TR", counts, pts);
  EXPECT_EQ(counts, (std::vector<int>{0, 0}));
  counts = {7};
  pts(1, 1) = 42.0;
  DM::Calc_Isosurface_Mesh(rho, {n, n, n}, 0, {}, "TR", counts, pts);
  EXPECT_EQ(counts, std::vector<int>{7});
  EXPECT_EQ(pts(1, 1), 42.0);

  // Plane k = 1 seen from a cube whose upper corner index is N + 1 and one whose lower is 0.
  DM::Map_Type edge(n, n, n);
  edge(5, 5, 1) = 2.0;
  DM::Calc_Isosurface_Mesh(edge, {n, n, n}, 1, {1.0}, "TR", counts, pts);
  EXPECT_EQ(counts[0], 48);  // the point at z = 0 and its image at z = 1

  // A rough map whose surface overflows the list: the total stops at the limit.
  const int m = 40;
  DM::Map_Type rough(m, m, m);
  for (int k = 1; k <= m; ++k)
    for (int j = 1; j <= m; ++j)
      for (int i = 1; i <= m; ++i) rough(i, j, k) = ((i * 7 + j * 13 + k * 29) % 5) - 2.0;
  counts.clear();
  DM::Calc_Isosurface_Mesh(rough, {m, m, m}, 2, {0.5, -0.5}, "TR", counts, pts);
  EXPECT_LE(counts[0] + counts[1], DM::Max_Mesh_Points);
  EXPECT_GT(counts[0] + counts[1], DM::Max_Mesh_Points - 12);
  // A smaller list is filled to its size and not beyond.
  ksx::Array<double, 2> small(4, 100);
  DM::Calc_Isosurface_Mesh(rough, {m, m, m}, 1, {0.5}, "TR", counts, small);
  EXPECT_LE(counts[0], 100);
  EXPECT_GT(counts[0], 88);
}

TEST(IsosurfaceMesh, SphereIsClosedAndEnclosesItsVolume) {
  const int n = 32;
  const double radius = 9.0;  // grid steps
  const DM::Map_Type rho = sphere_map(n, radius);
  ksx::Array<double, 2> pts(4, DM::Max_Mesh_Points);
  std::vector<int> counts;
  DM::Calc_Isosurface_Mesh(rho, {n, n, n}, 1, {0.0}, "TR", counts, pts);
  const int np = counts[0];
  ASSERT_EQ(np % 3, 0);
  ASSERT_GT(np, 300);
  // Closed: every side of a triangle is shared by exactly two triangles.
  std::map<std::pair<Key, Key>, int> sides;
  double volume = 0;
  const double cx = n / 2.0 - 0.3, cy = n / 2.0 + 0.2, cz = n / 2.0 - 0.1;
  std::set<Key> vertices;
  for (int t = 1; t <= np; t += 3) {
    std::array<Key, 3> k = {key_of(pts, t, n), key_of(pts, t + 1, n), key_of(pts, t + 2, n)};
    for (int s = 0; s < 3; ++s) {
      auto a = k[s], b = k[(s + 1) % 3];
      if (b < a) std::swap(a, b);
      ++sides[{a, b}];
      vertices.insert(k[s]);
    }
    // Signed volume of the cone from the centre, oriented outward.
    std::array<std::array<double, 3>, 3> v;
    for (int q = 0; q < 3; ++q)
      v[q] = {pts(1, t + q) * n - cx, pts(2, t + q) * n - cy, pts(3, t + q) * n - cz};
    const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                       v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                       v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
    volume += std::abs(det) / 6.0;
  }
  for (const auto& [side, uses] : sides) ASSERT_EQ(uses, 2);
  const double exact = 4.0 / 3.0 * M_PI * radius * radius * radius;
  EXPECT_NEAR(volume / exact, 1.0, 0.02);

  // Polygon mode cuts the same cube edges.
  DM::Calc_Isosurface_Mesh(rho, {n, n, n}, 1, {0.0}, "PO", counts, pts);
  std::set<Key> poly;
  for (int c = 1; c <= counts[0]; ++c) poly.insert(key_of(pts, c, n));
  EXPECT_EQ(poly, vertices);
}

TEST(ContourSegments, SingleCellAndAnalyticLevelLines) {
  ksx::Array<double, 2> d(ksx::Bounds{0, 1}, ksx::Bounds{0, 1});
  d(0, 0) = 0, d(1, 0) = 1, d(1, 1) = 2, d(0, 1) = 1;
  ksx::Array<double, 1> x(ksx::Bounds{0, 1}), y(ksx::Bounds{0, 1});
  x(0) = 0, x(1) = 1, y(0) = 0, y(1) = 1;
  ksx::Array<double, 2> seg(3, DM::Max_Mesh_Points);
  int npts = 0;
  DM::Calc_Contour_Segments(d, 0, 1, 0, 1, x, y, {0.5}, 1, npts, seg);
  ASSERT_EQ(npts, 4);
  for (int c = 1; c <= 4; ++c) {
    EXPECT_EQ(seg(3, c), 1.0);
    EXPECT_NEAR(seg(1, c) + seg(2, c), 0.5, 1e-12);  // the line x + y = 0.5 cuts off corner (0, 0)
  }
  DM::Calc_Contour_Segments(d, 0, 1, 0, 1, x, y, {0.5}, 1, npts, seg);
  EXPECT_EQ(npts, 8);

  // f = x^2 + 2 y^2 on [-1, 1]^2: every end point lies on its level line within h^2.
  const int m = 41;
  const double h = 2.0 / (m - 1);
  ksx::Array<double, 2> f(m, m);
  ksx::Array<double, 1> gx(m), gy(m);
  for (int i = 1; i <= m; ++i) gx(i) = gy(i) = -1.0 + (i - 1) * h;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) f(i, j) = gx(i) * gx(i) + 2 * gy(j) * gy(j);
  const std::vector<double> levels = {0.1, 0.3, 0.6};
  npts = 0;
  DM::Calc_Contour_Segments(f, 1, m, 1, m, gx, gy, levels, 3, npts, seg);
  ASSERT_GT(npts, 100);
  std::array<double, 3> length{};
  for (int c = 1; c <= npts; ++c) {
    const int lv = static_cast<int>(seg(3, c));
    ASSERT_GE(lv, 1);
    ASSERT_LE(lv, 3);
    const double v = seg(1, c) * seg(1, c) + 2 * seg(2, c) * seg(2, c);
    ASSERT_NEAR(v, levels[lv - 1], h * h) << c;
    if (c % 2 == 0) length[lv - 1] += std::hypot(seg(1, c) - seg(1, c - 1), seg(2, c) - seg(2, c - 1));
  }
  // The lines are whole ellipses: their lengths match the perimeter (Ramanujan's formula).
  for (int lv = 0; lv < 3; ++lv) {
    const double a = std::sqrt(levels[lv]), b = std::sqrt(levels[lv] / 2);
    const double perim = M_PI * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    EXPECT_NEAR(length[lv] / perim, 1.0, 0.01) << lv;
  }
}
