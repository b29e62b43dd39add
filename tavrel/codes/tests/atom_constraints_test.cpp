#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/atom_constraints.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace tavrel {
namespace {

namespace sym = KSX_Crystallographic_Symmetry;
using Mat3i = std::array<std::array<int, 3>, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;

constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};

sym::SpaceGroup_Type group(const std::string& symbol) {
  sym::SpaceGroup_Type g;
  sym::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(sym::Symm_Error) << symbol << ": " << sym::Symm_Error_Text;
  return g;
}

// Rank of a row list, by elimination with partial pivoting.
int rank_of(std::vector<std::vector<double>> a) {
  int rank = 0;
  const int cols = a.empty() ? 0 : static_cast<int>(a[0].size());
  for (int c = 0; c < cols && rank < static_cast<int>(a.size()); ++c) {
    int pivot = rank;
    for (int r = rank; r < static_cast<int>(a.size()); ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (std::fabs(a[pivot][c]) < 1e-9) continue;
    std::swap(a[pivot], a[rank]);
    for (int r = 0; r < static_cast<int>(a.size()); ++r) {
      if (r == rank) continue;
      const double f = a[r][c] / a[rank][c];
      for (int k = 0; k < cols; ++k) a[r][k] -= f * a[rank][k];
    }
    ++rank;
  }
  return rank;
}

// The rotations of the operators that leave x in place up to a lattice translation, found
// directly from the group's operator list.
std::vector<Mat3i> site_rotations(const sym::SpaceGroup_Type& g, const Vec3& x) {
  std::vector<Mat3i> out;
  for (int j = 0; j < g.Multiplicity; ++j) {
    const auto& op = g.Ops[j];
    double off = 0.0;
    for (int i = 0; i < 3; ++i) {
      double y = op.Translation[i];
      for (int k = 0; k < 3; ++k) y += op.Rotation[i][k] * x[k];
      off += std::fabs(y - x[i] - std::round(y - x[i]));
    }
    if (off < 1e-6) out.push_back(op.Rotation);
  }
  return out;
}

// Free coordinates of the site: the dimension of the common null space of R - I.
int free_coordinates(const std::vector<Mat3i>& rots) {
  std::vector<std::vector<double>> rows;
  for (const Mat3i& r : rots)
    for (int i = 0; i < 3; ++i) {
      std::vector<double> row(3);
      for (int k = 0; k < 3; ++k) row[k] = r[i][k] - (i == k ? 1.0 : 0.0);
      rows.push_back(row);
    }
  return 3 - rank_of(rows);
}

Mat3 tensor_of(const std::array<double, 6>& b) {
  Mat3 m{};
  for (int k = 0; k < 6; ++k) m[pairs[k][0]][pairs[k][1]] = m[pairs[k][1]][pairs[k][0]] = b[k];
  return m;
}

// R B R^T in the order b11 b22 b33 b12 b13 b23.
std::array<double, 6> rotated(const Mat3i& r, const std::array<double, 6>& b) {
  const Mat3 m = tensor_of(b);
  std::array<double, 6> out{};
  for (int k = 0; k < 6; ++k) {
    const int i = pairs[k][0], j = pairs[k][1];
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) out[k] += r[i][p] * m[p][q] * r[j][q];
  }
  return out;
}

// Free betas of the site: the dimension of the common null space of the beta transformation
// minus the identity.
int free_betas(const std::vector<Mat3i>& rots) {
  std::vector<std::vector<double>> rows;
  for (const Mat3i& r : rots) {
    std::array<std::array<double, 6>, 6> t{};  // column c: the image of unit beta c
    for (int c = 0; c < 6; ++c) {
      std::array<double, 6> e{};
      e[c] = 1.0;
      const auto img = rotated(r, e);
      for (int k = 0; k < 6; ++k) t[k][c] = img[k];
    }
    for (int k = 0; k < 6; ++k) {
      std::vector<double> row(6);
      for (int c = 0; c < 6; ++c) row[c] = t[k][c] - (k == c ? 1.0 : 0.0);
      rows.push_back(row);
    }
  }
  return 6 - rank_of(rows);
}

int number_of(double code) { return static_cast<int>(std::fabs(code) / 10.0); }
double multiplier_of(double code) {
  return (std::fabs(code) - 10.0 * number_of(code)) * (code < 0.0 ? -1.0 : 1.0);
}

// The parameters that the codes define: per parameter number, the shift of each value.
template <std::size_t N>
std::vector<std::array<double, N>> shifts_of(const std::array<double, N>& codes) {
  std::set<int> numbers;
  for (double c : codes)
    if (c != 0.0) numbers.insert(number_of(c));
  std::vector<std::array<double, N>> out;
  for (int n : numbers) {
    std::array<double, N> d{};
    for (std::size_t k = 0; k < N; ++k)
      if (codes[k] != 0.0 && number_of(codes[k]) == n) d[k] = multiplier_of(codes[k]);
    out.push_back(d);
  }
  return out;
}

// Every Wyckoff position of groups of all crystal systems, hexagonal and rhombohedral axes
// included: every position of each orbit (not only its representative), at a point with
// general values of its variables. The constrained coordinates and betas must stay invariant
// under the site's operators and keep exactly as many parameters as the site leaves free.
TEST(SiteConstraints, EveryWyckoffPositionKeepsItsFreeParametersAndItsSymmetry) {
  const char* groups[] = {"P -1",      "P 2/m",     "C 2/c",    "P n m a",   "F m m m",
                          "P 4/m m m", "I 41/a m d", "P -3 m 1", "R -3 m",    "R -3 m:R",
                          "P 63/m m c", "P m -3 m", "F d -3 m", "P -4",      "P 6/m m m",
                          "P -6 m 2",  "P -3 1 m",  "P 3 1 2",  "I a -3 d",  "P 42/m n m",
                          "R 3 m:R",   "P -4 3 m",  "I m -3 m", "P 6 2 2",   "C m c m"};
  const Vec3 v{0.0917, 0.1739, 0.2963};
  int sites = 0;
  for (const char* name : groups) {
    const sym::SpaceGroup_Type g = group(name);
    ASSERT_GT(g.Wyckoff.Num_Orbits, 0) << name;
    for (int o = 0; o < g.Wyckoff.Num_Orbits; ++o) {
      const auto& orbit = g.Wyckoff.Orbits[o];
      for (int q = 0; q < orbit.Num_Positions; ++q) {
        const std::string& text = orbit.Positions[q];
        SCOPED_TRACE(std::string(name) + " position " + text);
        Mat3i p{};
        Vec3 t{};
        sym::read_xsym(text, 1, p, t, false);
        Vec3 x = t;
        std::vector<std::vector<double>> prow;
        for (int i = 0; i < 3; ++i) {
          for (int k = 0; k < 3; ++k) x[i] += p[i][k] * v[k];
          prow.push_back({double(p[i][0]), double(p[i][1]), double(p[i][2])});
        }
        const std::vector<Mat3i> rots = site_rotations(g, x);
        const int want_xyz = free_coordinates(rots);
        ASSERT_EQ(want_xyz, rank_of(prow)) << "the table and the site disagree";
        ++sites;

        // Coordinates, with the routine finding the stabilizer itself.
        int highest = 3;
        std::array<double, 3> codes{11.0, 21.0, 31.0};
        Get_atompos_ctr(x, g, highest, codes);
        EXPECT_EQ(highest, 3);
        const auto xyz_shifts = shifts_of(codes);
        EXPECT_EQ(static_cast<int>(xyz_shifts.size()), want_xyz)
            << codes[0] << " " << codes[1] << " " << codes[2];
        double worst = 0.0;  // largest move of a constrained shift under a site operator
        for (const auto& d : xyz_shifts)
          for (const Mat3i& r : rots)
            for (int i = 0; i < 3; ++i)
              worst = std::max(worst, std::fabs(r[i][0] * d[0] + r[i][1] * d[1] +
                                                r[i][2] * d[2] - d[i]));
        EXPECT_LT(worst, 1e-12) << codes[0] << " " << codes[1] << " " << codes[2];

        // Betas, with the library's stabilizer given.
        Site_Stabilizer site;
        sym::get_stabilizer(x, g, site.order, site.operators, site.translations);
        ASSERT_EQ(site.order, static_cast<int>(rots.size()));
        std::array<double, 6> betas{0.011, 0.013, 0.017, 0.002, 0.003, 0.005};
        std::array<double, 6> bcodes{11, 21, 31, 41, 51, 61};
        highest = 6;
        get_atombet_ctr(x, betas, g, highest, bcodes, &site);
        const auto b_shifts = shifts_of(bcodes);
        EXPECT_EQ(static_cast<int>(b_shifts.size()), free_betas(rots));
        double worst_value = 0.0, worst_shift = 0.0;
        for (const Mat3i& r : rots) {
          const auto img = rotated(r, betas);
          for (int k = 0; k < 6; ++k) worst_value = std::max(worst_value, std::fabs(img[k] - betas[k]));
          for (const auto& d : b_shifts) {
            const auto dimg = rotated(r, d);
            for (int k = 0; k < 6; ++k) worst_shift = std::max(worst_shift, std::fabs(dimg[k] - d[k]));
          }
        }
        EXPECT_LT(worst_value, 1e-12);
        EXPECT_LT(worst_shift, 1e-12);
      }
    }
  }
  EXPECT_GT(sites, 300);
}

struct Position_Case {
  const char* group;
  Vec3 x;
  std::array<double, 3> codes, expected;
};

// The code words of named sites.
TEST(SiteConstraints, CoordinateCodesOfNamedSites) {
  const Position_Case cases[] = {
      {"P 2/m", {0.0, 0.31, 0.0}, {21, 31, 41}, {0, 31, 0}},               // 2 0,y,0
      {"P 4/m m m", {0.11, 0.11, 0.27}, {21, 31, 41}, {21, 21, 41}},       // m x,x,z
      {"P -3 m 1", {0.11, -0.11, 0.27}, {21, 31, 41}, {21, -21, 41}},      // m x,-x,z
      {"P 63/m m c", {0.11, 0.22, 0.27}, {21, 31, 41}, {21, 22, 41}},      // m x,2x,z
      {"P 63/m m c", {0.22, 0.11, 0.27}, {21, 31, 41}, {21, 20.5, 41}},    // m 2x,x,z
      {"P 63/m m c", {0.11, 0.22, 0.27}, {-21, 31, 41}, {-21, -22, 41}},   // sign of x carried
      {"R -3 m:R", {0.11, 0.11, 0.11}, {11, 21, 31}, {11, 11, 11}},        // 3+ x,x,x
      {"P m -3 m", {0.11, 0.11, 0.11}, {11, 21, 31}, {11, 11, 11}},        // 3 and mirrors
      {"P m -3 m", {0.5, 0.17, 0.17}, {11, 21, 31}, {0, 21, 21}},          // 1/2,y,y
      {"P m -3 m", {0.0, 0.0, 0.0}, {11, 21, 31}, {0, 0, 0}},              // m-3m
      {"P -1", {0.5, 0.0, 0.5}, {11, 21, 31}, {0, 0, 0}},                  // inversion centre
      {"P -4", {0.5, 0.5, 0.5}, {11, 21, 31}, {0, 0, 0}},                  // point of -4
      {"P -4", {0.5, 0.5, 0.27}, {11, 21, 31}, {0, 0, 31}},                // its axis only
      {"P -1", {0.1, 0.2, 0.3}, {30.0005, 21, -40.5}, {0, 21, -40.5}},    // tiny multiplier
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " at " + std::to_string(c.x[0]) + "," +
                 std::to_string(c.x[1]) + "," + std::to_string(c.x[2]));
    const auto g = group(c.group);
    int highest = 7;
    auto codes = c.codes;
    Get_atompos_ctr(c.x, g, highest, codes);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(codes[i], c.expected[i], 1e-9) << i;
    EXPECT_EQ(highest, 7);
  }
}

TEST(SiteConstraints, CoordinatesMarkedWithoutANumberAreNumberedFirst) {
  const auto g = group("P 2/m");
  // General position: only the numbering.
  int highest = 12;
  std::array<double, 3> codes{1.0, 0.5, 0.0};
  Get_atompos_ctr({0.1, 0.2, 0.3}, g, highest, codes);
  EXPECT_DOUBLE_EQ(codes[0], 131.0);
  EXPECT_DOUBLE_EQ(codes[1], 140.5);
  EXPECT_DOUBLE_EQ(codes[2], 0.0);
  EXPECT_EQ(highest, 14);
  // On the two-fold axis the numbers of x and z are handed out and then left unused.
  highest = 12;
  codes = {1.0, 1.0, 1.0};
  Get_atompos_ctr({0.0, 0.2, 0.5}, g, highest, codes);
  EXPECT_DOUBLE_EQ(codes[0], 0.0);
  EXPECT_DOUBLE_EQ(codes[1], 141.0);
  EXPECT_DOUBLE_EQ(codes[2], 0.0);
  EXPECT_EQ(highest, 15);
}

struct Beta_Case {
  const char* group;
  Vec3 x;
  std::array<double, 6> codes, expected;
};

TEST(SiteConstraints, BetaCodesOfNamedSites) {
  const Beta_Case cases[] = {
      // Three-fold axis along c: b22 = b11, b12 = b11 / 2.
      {"P -3 m 1", {0.0, 0.0, 0.27}, {21, 31, 41, 51, 61, 71}, {21, 21, 41, 20.5, 0, 0}},
      // Mirror x,2x,z: b12 = b22 / 2, b13 = b23 / 2.
      {"P 63/m m c", {0.11, 0.22, 0.27}, {11, 21, 31, 41, 51, 61}, {11, 21, 31, 20.5, 60.5, 61}},
      // Mirror 2x,x,z: b12 = b11 / 2, b23 = b13 / 2.
      {"P 63/m m c", {0.22, 0.11, 0.27}, {11, 21, 31, 41, 51, 61}, {11, 21, 31, 10.5, 51, 50.5}},
      // Mirror x,-x,z: b22 = b11, b23 = -b13.
      {"P -3 m 1", {0.11, -0.11, 0.27}, {11, 21, 31, 41, 51, 61}, {11, 11, 31, 41, 51, -51}},
      // Three-fold axis x,x,x on rhombohedral axes: b22 = b33 = b11, b13 = b23 = b12.
      {"R -3 m:R", {0.11, 0.11, 0.11}, {11, 21, 31, 41, 51, 61}, {11, 11, 11, 41, 41, 41}},
      // Two-fold axis along b of a monoclinic cell.
      {"P 2/m", {0.0, 0.31, 0.5}, {11, 21, 31, 41, 51, 61}, {11, 21, 31, 0, 51, 0}},
      // Untied components come back with multiplier 1, whatever the sign of their input code.
      {"P -1", {0.1, 0.2, 0.3}, {11, 21, 31, 40.5, -51, 61}, {11, 21, 31, 41, 51, 61}},
      // A tied component whose own code is 0 stays fixed; one tied to a fixed component too.
      {"P 4/m m m", {0.0, 0.0, 0.27}, {11, 0, 31, 0, 0, 0}, {11, 0, 31, 0, 0, 0}},
      {"P 4/m m m", {0.11, 0.11, 0.27}, {0, 21, 31, 41, 51, 61}, {0, 0, 31, 41, 51, 51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " at " + std::to_string(c.x[0]) + "," +
                 std::to_string(c.x[1]) + "," + std::to_string(c.x[2]));
    const auto g = group(c.group);
    int highest = 7;
    auto codes = c.codes;
    std::array<double, 6> betas{0.011, 0.013, 0.017, 0.002, 0.003, 0.005};
    get_atombet_ctr(c.x, betas, g, highest, codes);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(codes[k], c.expected[k], 1e-9) << k;
    EXPECT_EQ(highest, 7);
  }
}

TEST(SiteConstraints, BetaValuesFollowTheTiesWhateverTheCodes) {
  const auto cubic = group("P m -3 m");
  std::array<double, 6> betas{0.004, 0.005, 0.006, 0.001, 0.001, 0.001};
  std::array<double, 6> codes{11, 21, 31, 41, 51, 61};
  int highest = 6;
  get_atombet_ctr({0.0, 0.0, 0.0}, betas, cubic, highest, codes);
  const std::array<double, 6> want{0.004, 0.004, 0.004, 0, 0, 0}, want_codes{11, 11, 11, 0, 0, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(betas[k], want[k]) << k;
    EXPECT_DOUBLE_EQ(codes[k], want_codes[k]) << k;
  }
  // All codes 0: nothing changes, not even the values.
  betas = {0.004, 0.005, 0.006, 0.001, 0.001, 0.001};
  codes = {0, 0, 0, 0, 0, 0.005};
  get_atombet_ctr({0.0, 0.0, 0.0}, betas, cubic, highest, codes);
  EXPECT_DOUBLE_EQ(betas[1], 0.005);
  EXPECT_DOUBLE_EQ(betas[3], 0.001);
  EXPECT_DOUBLE_EQ(codes[5], 0.005);
  // A fixed component is brought into line with the one it is tied to; on the hexagonal axis
  // b12 becomes b11 / 2.
  betas = {0.01, 0.03, 0.02, 0.007, 0.004, 0.005};
  codes = {11, 0, 0, 0, 0, 0};
  get_atombet_ctr({1.0 / 3.0, 2.0 / 3.0, 0.27}, betas, group("P -3 m 1"), highest, codes);
  const std::array<double, 6> hex{0.01, 0.01, 0.02, 0.005, 0, 0}, hex_codes{11, 0, 0, 0, 0, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(betas[k], hex[k]) << k;
    EXPECT_DOUBLE_EQ(codes[k], hex_codes[k]) << k;
  }
  // Rhombohedral axes, three-fold axis: b22 = b33 = b11, b13 = b23 = b12.
  betas = {0.01, 0.03, 0.02, 0.007, 0.004, 0.005};
  codes = {11, 21, 31, 41, 51, 61};
  get_atombet_ctr({0.2, 0.2, 0.2}, betas, group("R -3 m:R"), highest, codes);
  const std::array<double, 6> rho{0.01, 0.01, 0.01, 0.007, 0.007, 0.007};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(betas[k], rho[k]) << k;
}

TEST(SiteConstraints, BetasMarkedWithoutANumberAreNumberedFirst) {
  for (const bool cubic_site : {false, true}) {
    SCOPED_TRACE(cubic_site);
    const auto g = group(cubic_site ? "P m -3 m" : "P -1");
    const Vec3 x = cubic_site ? Vec3{0.5, 0.5, 0.5} : Vec3{0.1, 0.2, 0.3};
    std::array<double, 6> betas{0.004, 0.005, 0.006, 0.001, 0.001, 0.001};
    std::array<double, 6> codes{1, 1, 1, 1, 1, 1};
    int highest = 20;
    get_atombet_ctr(x, betas, g, highest, codes);
    const std::array<double, 6> general{211, 221, 231, 241, 251, 261}, cubic{211, 211, 211, 0, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(codes[k], (cubic_site ? cubic : general)[k]) << k;
    EXPECT_EQ(highest, 26);
  }
}

std::vector<std::string> lines_of(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(SiteConstraints, DiagnosticLinesGoToTheDebugUnit) {
  const auto file = std::filesystem::temp_directory_path() / "tavrel_site_debug.inf";
  scratch_folders::removed_after(file);
  constexpr int unit = 77;
  ASSERT_EQ(file_units::open(unit, file.string(), file_units::Mode::Write), file_units::IO_OK);
  const auto g = group("P 2/m");
  int highest = 0;
  std::array<double, 3> codes{11, 21, 31};
  Get_atompos_ctr({0.0, 0.31, 0.5}, g, highest, codes, nullptr, unit);
  std::array<double, 6> betas{0.011, 0.013, 0.017, 0.002, 0.003, 0.005};
  std::array<double, 6> bcodes{11, 21, 31, 41, 51, 61};
  get_atombet_ctr({0.0, 0.31, 0.5}, betas, g, highest, bcodes, nullptr, unit);
  file_units::close(unit);
  const std::vector<std::string> want{
      "",
      " => Atom Position:   0.00000   0.31000   0.50000",
      " => List of symmetry element of the stabilizer without identity:",
      "     Operator  2:  -x,y,-z+1" + std::string(26, ' ') + "2 0,y,1/2" +
          std::string(26, ' ') + "  ssymb:    0    b    0",
      "     Codes positions:     0.0000   21.0000    0.0000",
      "     Codes   string : (   0  b  0 )",
      "     Codes on Betas       :    11.0000   21.0000   31.0000    0.0000   51.0000    0.0000",
      "     Codes and multipliers:  a b c 0 e 0   1.000  1.000  1.000  0.000  1.000  0.000",
      "     Beta_TOT matrix:  ",
      std::string(22, ' ') + "     34.0000      0.0000      6.0000",
      std::string(22, ' ') + "      0.0000     26.0000      0.0000",
      std::string(22, ' ') + "      6.0000      0.0000     22.0000"};
  EXPECT_EQ(lines_of(file), want);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace tavrel
