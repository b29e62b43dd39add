// Helpers of the geometry tests: a reference neighbour search (every image of an atom in a wide
// box of translations, without slab test or translation ranges, so that a search that misses
// contacts near the cell edges, or for coordinates outside [0, 1), shows up), the sorted
// distances of a row of the coordination table, and the lines a routine lists on a unit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats_test_support.h"
#include "text/file_units.h"

namespace geometry_reference {

using Vec3 = std::array<double, 3>;

// Sorted distances (Angstrom) of the distinct images xs + c + t (|t_k| <= box plus the offset of
// xs from xi) within dmax of xi and not closer than 0.001; images within 0.001 (sum of the
// fractional differences) of one found before, or of xi, count once.
inline std::vector<double> distances(const Vec3& xi, const std::vector<Vec3>& images,
                                     const std::vector<Vec3>& centring,
                                     const KSX_Crystal_Metrics::Cell_Type& cell, double dmax,
                                     int box = 6) {
  std::vector<Vec3> seen{xi};
  std::vector<double> d;
  for (const auto& xs : images) {
    std::array<int, 3> base{};
    for (int a = 0; a < 3; ++a) base[a] = static_cast<int>(std::lround(xi[a] - xs[a]));
    for (int t1 = base[0] - box; t1 <= base[0] + box; ++t1)
      for (int t2 = base[1] - box; t2 <= base[1] + box; ++t2)
        for (int t3 = base[2] - box; t3 <= base[2] + box; ++t3)
          for (const auto& c : centring) {
            const Vec3 xp = {xs[0] + c[0] + t1, xs[1] + c[1] + t2, xs[2] + c[2] + t3};
            const bool dup = std::any_of(seen.begin(), seen.end(), [&](const Vec3& p) {
              return std::abs(p[0] - xp[0]) + std::abs(p[1] - xp[1]) + std::abs(p[2] - xp[2]) <=
                     0.001;
            });
            if (dup) continue;
            const double r = KSX_Structure_Geometry::Calc_Distance_Frac(xi, xp, cell);
            if (r > dmax || r < 0.001) continue;
            seen.push_back(xp);
            d.push_back(r);
          }
  }
  std::sort(d.begin(), d.end());
  return d;
}

// Distances of atom i as the coordination table t holds them, sorted.
inline std::vector<double> table_distances(const KSX_Structure_Geometry::Coord_Table_Type& t,
                                           int i) {
  std::vector<double> d;
  for (int s = 1; s <= t.Coord_Count[i - 1]; ++s) d.push_back(t.Coord_Dist(i, s));
  std::sort(d.begin(), d.end());
  return d;
}

// Atoms 1 and 2 of t have the sorted distances want1 and want2 (within 1e-9).
inline void expect_distances_of_two(const KSX_Structure_Geometry::Coord_Table_Type& t,
                                    const std::vector<double>& want1,
                                    const std::vector<double>& want2) {
  const std::vector<double>* want[2] = {&want1, &want2};
  for (int i = 1; i <= 2; ++i) {
    const std::vector<double> got = table_distances(t, i);
    ASSERT_EQ(got.size(), want[i - 1]->size()) << "atom " << i;
    for (std::size_t s = 0; s < got.size(); ++s)
      EXPECT_NEAR(got[s], (*want[i - 1])[s], 1e-9) << "atom " << i;
  }
}

// The lines that call(unit) writes on a unit opened on a scratch file of this process.
template <class F>
std::vector<std::string> listing(const std::string& prefix, int unit, F call) {
  const auto path = formats_test::temp_path(prefix, "listing.txt");
  EXPECT_EQ(file_units::open(unit, path, file_units::Mode::Write), file_units::IO_OK);
  call(unit);
  file_units::close(unit);
  auto lines = formats_test::raw_lines(path);
  std::filesystem::remove(path);
  return lines;
}

}  // namespace geometry_reference
