// Peak search and iso-surface of a 128^3 density map of 60 Gaussian atoms in a 20 A cubic cell.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "maps/ksx_density_maps.h"

namespace {

namespace DM = KSX_Density_Maps;

// Builds one synthetic density map on first use and lets three benchmarks read it: a peak search,
// a triangle mesh and the map statistics. Each benchmark fetches the map before its loop, so
// building it is never timed. The mesh benchmark also derives its contour level from the
// statistics beforehand.
constexpr int N = 128;
constexpr double A = 20.0;

// The map of n atoms (Gaussians of 0.5 A) at random positions with heights 1 to 10, the
// three axes summed separably over the periodic images.
const DM::Map_Type& atom_map() {
  static const DM::Map_Type map = [] {
    DM::Map_Type m(N, N, N);
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> gx(N), gy(N), gz(N);
    for (int a = 0; a < 60; ++a) {
      const double x0 = u(rng), y0 = u(rng), z0 = u(rng), h = 1.0 + 9.0 * u(rng);
      auto fill = [](std::vector<double>& g, double c) {
        for (int i = 0; i < N; ++i) {
          double d = double(i) / N - c;
          // Takes the nearest periodic image, leaving d between -0.5 and 0.5. For c = 0.02 and i =
          // 126, 0.964 becomes -0.036, which is 0.71 A instead of 19.3 A.
          d -= std::round(d);
          g[i] = std::exp(-0.5 * d * d * A * A / 0.25);
        }
      };
      fill(gx, x0), fill(gy, y0), fill(gz, z0);
      // The three factors were tabulated per axis, so an atom costs 3 x 128 = 384 exponentials
      // instead of 2,097,152. The map counts from 1 and the tables from 0.
      for (int k = 1; k <= N; ++k)
        for (int j = 1; j <= N; ++j)
          for (int i = 1; i <= N; ++i) m(i, j, k) += h * gx[i - 1] * gy[j - 1] * gz[k - 1];
    }
    return m;
  }();
  return map;
}

void BM_PeakSearch_128cube_P1_60atoms(benchmark::State& state) {
  const DM::Map_Type& rho = atom_map();
  DM::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({A, A, A}, {90, 90, 90}, cell);
  DM::SpaceGroup_Type group;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1", group);
  ksx::Array<double, 2> peaks(4, 100);
  for (auto _ : state) {
    // Set anew for every search to the number of columns in peaks, so no pass starts from a count
    // left by an earlier one.
    int np = 100;
    DM::Search_Density_Peaks(rho, group, cell, np, peaks, true);
    benchmark::DoNotOptimize(np);
  }
}
BENCHMARK(BM_PeakSearch_128cube_P1_60atoms)->Unit(benchmark::kMillisecond);

void BM_Isosurface_128cube_Triangles(benchmark::State& state) {
  const DM::Map_Type& rho = atom_map();
  double mx, mn, mean, sigma;
  DM::Density_Map_Statistics(rho, mx, mn, mean, sigma);
  ksx::Array<double, 2> points(4, DM::Max_Mesh_Points);
  std::vector<int> counts;
  for (auto _ : state) {
    DM::Calc_Isosurface_Mesh(rho, {N, N, N}, 1, {mean + 8.0 * sigma}, "TR", counts, points);
    benchmark::DoNotOptimize(counts.data());
  }
  // With a single level there is one count to report; the test covers an empty list.
  state.counters["points"] = counts.empty() ? 0 : counts[0];
}
BENCHMARK(BM_Isosurface_128cube_Triangles)->Unit(benchmark::kMillisecond);

void BM_Statistics_128cube(benchmark::State& state) {
  const DM::Map_Type& rho = atom_map();
  for (auto _ : state) {
    double mx, mn, mean, sigma;
    DM::Density_Map_Statistics(rho, mx, mn, mean, sigma);
    benchmark::DoNotOptimize(sigma);
  }
}
BENCHMARK(BM_Statistics_128cube)->Unit(benchmark::kMillisecond);

}  // namespace
