// The cell search from the shortest reciprocal vectors, on spots computed here from known cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>
#include <memory>

#include "symmetry/ksx_crystal_metrics.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

namespace {

using Vec3 = std::array<double, 3>;
constexpr double deg = M_PI / 180.0;

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Lattice {
  const char* name;
  std::array<double, 6> cell;  // conventional a, b, c, alpha, beta, gamma
  char centring;               // P, I, F
  const char* type_prefix;     // start of the expected cell-type text
};

bool allowed(char centring, int h, int k, int l) {
  if (centring == 'I') return (h + k + l) % 2 == 0;
  if (centring == 'F') return (h + k) % 2 == 0 && (k + l) % 2 == 0;
  return true;
}

// Direct basis in Cartesian space (a along x, b in the xy plane), reciprocal basis by cross
// products: an independent route to the reciprocal vectors of the spots.
std::array<Vec3, 3> reciprocal_basis(const std::array<double, 6>& p) {
  const double ca = std::cos(p[3] * deg), cb = std::cos(p[4] * deg), cg = std::cos(p[5] * deg),
               sg = std::sin(p[5] * deg);
  const Vec3 a{p[0], 0, 0};
  const Vec3 b{p[1] * cg, p[1] * sg, 0};
  const double cx = p[2] * cb, cy = p[2] * (ca - cb * cg) / sg;
  const Vec3 c{cx, cy, std::sqrt(p[2] * p[2] - cx * cx - cy * cy)};
  const double v = dot(a, cross(b, c));
  auto scaled = [v](Vec3 x) {
    for (double& e : x) e /= v;
    return x;
  };
  return {scaled(cross(b, c)), scaled(cross(c, a)), scaled(cross(a, b))};
}

double volume(const std::array<double, 6>& p) {
  const double ca = std::cos(p[3] * deg), cb = std::cos(p[4] * deg), cg = std::cos(p[5] * deg);
  return p[0] * p[1] * p[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
}

// Spots of a few zone planes through the origin (the nodes an electron-diffraction series
// records), reflections allowed by the centring, 0 < |s| <= s_max.
void load_spots(zendrel::Zendrel_State& S, const Lattice& lat, double s_max) {
  const auto r = reciprocal_basis(lat.cell);
  const std::vector<std::array<int, 3>> zones{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0},
                                              {1, -1, 0}, {1, 0, 1}, {0, 1, 1}};
  std::set<std::array<int, 3>> seen;
  S.Points.Reflec_Cart.clear();
  for (const auto& z : zones)
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l) {
          if ((h == 0 && k == 0 && l == 0) || h * z[0] + k * z[1] + l * z[2] != 0) continue;
          if (!allowed(lat.centring, h, k, l) || !seen.insert({h, k, l}).second) continue;
          Vec3 x{};
          for (int i = 0; i < 3; ++i) x[i] = h * r[0][i] + k * r[1][i] + l * r[2][i];
          if (std::sqrt(dot(x, x)) > s_max) continue;
          S.Points.Reflec_Cart.push_back({x[0], x[1], x[2], 0.0, 0.0});
        }
  S.Points.Num_Reflec = static_cast<int>(S.Points.Reflec_Cart.size());
  S.Points.Reflec_Capacity = S.Points.Num_Reflec;
  S.Points.Reflec_Hkl.assign(S.Points.Num_Reflec, {0, 0, 0});
  S.Points.Reflec_Inside.assign(S.Points.Num_Reflec, true);
}

void set_points(zendrel::Zendrel_State& S, const std::vector<Vec3>& pts, const std::vector<bool>& inside) {
  S.Points.Reflec_Cart.clear();
  for (const Vec3& p : pts) S.Points.Reflec_Cart.push_back({p[0], p[1], p[2], 0.0, 0.0});
  S.Points.Num_Reflec = static_cast<int>(pts.size());
  S.Points.Reflec_Capacity = S.Points.Num_Reflec;
  S.Points.Reflec_Hkl.assign(pts.size(), {0, 0, 0});
  S.Points.Reflec_Inside = inside;
}

std::string run_search(zendrel::Zendrel_State& S, bool& ok) {
  testing::internal::CaptureStdout();
  zendrel::SEARCH_SHORTEST_VECTORS(S, ok);
  return testing::internal::GetCapturedStdout();
}

void reset_state(zendrel::Zendrel_State& S) {
  S.Job.ED_Mode = false;
  S.Job.Num_ED_Planes = 0;
  S.Job.ED_Planes = {};
  S.Job.ED_Plane_Uvw = {};
  S.Job.Dmin = 2.0;  // s_max 0.5
  KSX_Crystal_Metrics::set_crystal_cell({1, 1, 1}, {90, 90, 90}, S.Job.Current_Cell);
}

const Lattice lattices[] = {
    {"cubic P", {5.0, 5.0, 5.0, 90, 90, 90}, 'P', "Cubic"},
    {"orthorhombic P", {4.2, 5.6, 7.3, 90, 90, 90}, 'P', "Orthorhombic"},
    {"monoclinic P", {5.1, 6.3, 7.2, 90, 100, 90}, 'P', "Monoclinic, primitive"},
    {"tetragonal I", {4.5, 4.5, 7.9, 90, 90, 90}, 'I', "Tetragonal, I-centred"},
    {"cubic F", {7.0, 7.0, 7.0, 90, 90, 90}, 'F', "Cubic"},
    {"triclinic", {5.2, 6.1, 7.4, 80, 85, 77}, 'P', "Triclinic cell (Niggli Cell)"},
};

}  // namespace

TEST(CellSearch, FindsKnownCellsFromZonePlaneSpots) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  for (const Lattice& lat : lattices) {
    SCOPED_TRACE(lat.name);
    reset_state(S);
    load_spots(S, lat, 0.5);
    bool ok = false;
    const std::string listing = run_search(S, ok);
    ASSERT_TRUE(ok) << listing;
    const auto& cell = S.Job.Current_Cell;
    EXPECT_NEAR(cell.cell_volume, volume(lat.cell), 0.01 * volume(lat.cell)) << listing;
    std::array<double, 3> got = cell.cell_len, want{lat.cell[0], lat.cell[1], lat.cell[2]};
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 0.02) << listing;
    // The best cell is the first listed; its type text follows the lattice.
    const auto first = listing.find(" -> Cell #   1: ");
    ASSERT_NE(first, std::string::npos) << listing;
    const auto type_at = listing.find("Cell-Type: ", first);
    EXPECT_EQ(listing.compare(type_at + 11, std::string(lat.type_prefix).size(), lat.type_prefix), 0)
        << listing;
    // Every spot is indexed: its length follows from its indices in the adopted cell.
    for (int p = 0; p < S.Points.Num_Reflec; ++p) {
      const auto& h = S.Points.Reflec_Hkl[p];
      double s2 = 0;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s2 += h[i] * cell.GR[i][j] * h[j];
      const auto& x = S.Points.Reflec_Cart[p];
      EXPECT_NEAR(std::sqrt(s2), std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]), 2e-3)
          << "point " << p;
    }
  }
}

TEST(CellSearch, VectorLengthBoundsAndTooFewVectors) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  struct Case {
    const char* what;
    std::vector<Vec3> pts;
    const char* count_line;
  };
  const Case cases[] = {
      // 0.008 and s_max itself are taken, their difference 0.492 too; 0.5001 is not.
      {"bounds inclusive", {{0.008, 0, 0}, {0.5, 0, 0}}, "vectors:      3"},
      {"above s_max", {{0.5001, 0, 0}}, "vectors:      0"},
      // Two coincident points: two point vectors, the zero difference is dropped.
      {"coincident points", {{0.2, 0.1, 0}, {0.2, 0.1, 0}}, "vectors:      2"},
      {"one point", {{0.2, 0, 0}}, "vectors:      1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_state(S);
    set_points(S, c.pts, std::vector<bool>(c.pts.size(), true));
    bool ok = true;
    const std::string listing = run_search(S, ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(listing.find(c.count_line), std::string::npos) << listing;
    EXPECT_NE(listing.find(" => A total of    0 different cells has been found"), std::string::npos);
    EXPECT_EQ(listing.find("Printing"), std::string::npos);
    EXPECT_DOUBLE_EQ(S.Job.Current_Cell.cell_len[0], 1.0);  // nothing adopted
  }
}

TEST(CellSearch, PointsOutsideTheBoxAreIgnoredButReindexed) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  reset_state(S);
  load_spots(S, lattices[0], 0.5);
  // A far point outside the box: it would break the lattice if it took part.
  S.Points.Reflec_Cart.push_back({0.0731, 0.0417, 0.0123, 0, 0});
  S.Points.Reflec_Cart.push_back({0.4, 0.2, 0.0, 0, 0});
  S.Points.Num_Reflec += 2;
  S.Points.Reflec_Hkl.resize(S.Points.Num_Reflec, {9, 9, 9});
  S.Points.Reflec_Inside.push_back(false);
  S.Points.Reflec_Inside.push_back(false);
  bool ok = false;
  const std::string listing = run_search(S, ok);
  ASSERT_TRUE(ok) << listing;
  EXPECT_NEAR(S.Job.Current_Cell.cell_len[0], 5.0, 0.01);
  const auto& h = S.Points.Reflec_Hkl[S.Points.Num_Reflec - 1];
  EXPECT_EQ(std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2]), 3);  // (2 1 0) in some setting
}

TEST(CellSearch, ElectronDiffractionPlanesGetIndicesAndZoneAxes) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  reset_state(S);
  load_spots(S, lattices[1], 0.5);  // orthorhombic P
  S.Job.ED_Mode = true;
  S.Job.Dmin = 100.0;  // not the bound in this mode
  S.Job.Num_ED_Planes = 12;
  for (auto& pl : S.Job.ED_Planes) pl.u2_modulus = 0.01;  // would keep every vector out
  S.Job.ED_Planes[9].u2_modulus = 0.5;                     // plane 10 sets the bound
  auto row_of = [&S](const Vec3& x) {
    for (int p = 0; p < S.Points.Num_Reflec; ++p) {
      const auto& c = S.Points.Reflec_Cart[p];
      if (std::fabs(c[0] - x[0]) + std::fabs(c[1] - x[1]) + std::fabs(c[2] - x[2]) < 1e-9)
        return p + 1;
    }
    return 0;
  };
  const auto r = reciprocal_basis(lattices[1].cell);
  Vec3 b2{2 * r[1][0], 2 * r[1][1], 2 * r[1][2]};
  // Plane 1: u1 = a*, u2 = 2 b*: zone axis [001] after removing the common factor.
  S.Job.ED_Planes[0].node_u1 = row_of(r[0]);
  S.Job.ED_Planes[0].node_u2 = row_of(b2);
  // Plane 2: u1 = b*, u2 = 2 b*: parallel indices give [0 0 0].
  S.Job.ED_Planes[1].node_u1 = row_of(r[1]);
  S.Job.ED_Planes[1].node_u2 = row_of(b2);
  // Plane 3: its u2 node lies outside the box, so it keeps its earlier values.
  S.Job.ED_Planes[2].node_u1 = row_of(r[0]);
  S.Job.ED_Planes[2].node_u2 = row_of(r[2]);
  S.Job.ED_Planes[2].hkl_u1 = {7, 7, 7};
  S.Job.ED_Plane_Uvw[2] = {5, 5, 5};
  ASSERT_GT(S.Job.ED_Planes[0].node_u1 * S.Job.ED_Planes[0].node_u2, 0);
  ASSERT_GT(S.Job.ED_Planes[2].node_u2, 0);
  S.Points.Reflec_Inside[S.Job.ED_Planes[2].node_u2 - 1] = false;
  bool ok = false;
  const std::string listing = run_search(S, ok);
  ASSERT_TRUE(ok) << listing;
  const auto& p1 = S.Job.ED_Planes[0];
  EXPECT_EQ(std::abs(p1.hkl_u1[0]) + std::abs(p1.hkl_u1[1]) + std::abs(p1.hkl_u1[2]), 1);
  EXPECT_EQ(std::abs(p1.hkl_u2[0]) + std::abs(p1.hkl_u2[1]) + std::abs(p1.hkl_u2[2]), 2);
  const auto& z1 = S.Job.ED_Plane_Uvw[0];
  EXPECT_EQ(std::abs(z1[0]) + std::abs(z1[1]) + std::abs(z1[2]), 1);
  EXPECT_EQ(S.Job.ED_Plane_Uvw[1], (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(S.Job.ED_Planes[2].hkl_u1, (std::array<int, 3>{7, 7, 7}));
  EXPECT_EQ(S.Job.ED_Plane_Uvw[2], (std::array<int, 3>{5, 5, 5}));
  EXPECT_NE(listing.find("  Reciprocal plane #  1  basis indices: ("), std::string::npos) << listing;
  EXPECT_NE(listing.find("  Reciprocal plane #  2"), std::string::npos);
  EXPECT_EQ(listing.find("  Reciprocal plane #  3"), std::string::npos);
}

TEST(CellSearch, ListingLinesOfACubicCell) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  reset_state(S);
  load_spots(S, lattices[0], 0.5);
  bool ok = false;
  const std::string listing = run_search(S, ok);
  ASSERT_TRUE(ok);
  for (const char* line : {
           " => There are ",
           "     1",  // first group: number and members in six columns each
           " => A total of    ",
           "Niggli Cell:     5.0000    5.0000    5.0000   90.0000   90.0000   90.0000\n",
           " => Printing the list of distinct cells\n",
           " -> Cell #   1:    5.000   5.000   5.000   90.00   90.00   90.00  RFactor:   0.0000  "
           "Cell-Type: Cubic",
       })
    EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  // A group line: "[", three components of ten columns, "]".
  const auto g = listing.find("    0.2000: [");
  ASSERT_NE(g, std::string::npos) << listing;
  EXPECT_EQ(listing[g + 13 + 30], ']');
}
