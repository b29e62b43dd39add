// Distance table of a 500-atom cell: every contact within 3 Angstrom of every atom.
#include <benchmark/benchmark.h>

#include <random>

#include "formats/ksx_structure_geometry.h"

namespace {

namespace geo = KSX_Structure_Geometry;

// n atoms at random positions of a cubic cell of edge a, in the group of the symbol.
struct Structure {
  geo::Cell_Type cell;
  geo::SpaceGroup_Type group;
  geo::Xtal_Atom_List_Type atoms;
};

Structure make_structure(const char* symbol, int n, double a) {
  Structure s;
  KSX_Crystal_Metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, s.cell);
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol, s.group);
  KSX_Atoms::Init_Atom_List(n, s.atoms);
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int i = 0; i < n; ++i) {
    s.atoms.Atom[i].Label = "A" + std::to_string(i + 1);
    s.atoms.Atom[i].X = {u(rng), u(rng), u(rng)};
  }
  return s;
}

// 500 atoms in P1, 16 cubic Angstrom each.
void BM_DistanceTable_P1_500(benchmark::State& state) {
  const Structure s = make_structure("P 1", 500, 20.0);
  for (auto _ : state) {
    geo::Calc_Dist_Angle_Table(3.0, 0.0, s.cell, s.group, s.atoms);
    benchmark::DoNotOptimize(geo::Coord_Count.data());
  }
}
BENCHMARK(BM_DistanceTable_P1_500)->Unit(benchmark::kMillisecond);

// The same cell content as 125 independent atoms of P 21/c (500 atoms in the cell).
void BM_DistanceTable_P21c_125x4(benchmark::State& state) {
  const Structure s = make_structure("P 21/c", 125, 20.0);
  for (auto _ : state) {
    geo::Calc_Dist_Angle_Table(3.0, 0.0, s.cell, s.group, s.atoms);
    benchmark::DoNotOptimize(geo::Coord_Count.data());
  }
}
BENCHMARK(BM_DistanceTable_P21c_125x4)->Unit(benchmark::kMillisecond);

}  // namespace
