// Generation of reflection lists to sin(theta)/lambda = 1 1/Angstrom.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {

namespace RU = KSX_Reflections_Utilities;

// Cell lengths are in Angstrom and angles in degrees.
struct bench_case {
  const char* group;
  std::array<double, 3> len, ang;
};

// The benchmark argument is the index into this table. A case added here runs only when both
// DenseRange(0, 2) registrations below are widened.
const bench_case cases[] = {
    {"P 1 21/c 1", {10.2, 8.4, 12.1}, {90, 103, 90}},
    {"F d -3 m", {10.0, 10.0, 10.0}, {90, 90, 90}},
    {"P 63/m m c", {8.0, 8.0, 12.0}, {90, 90, 120}},
};

void setup(int i, RU::Cell_Type& c, RU::SpaceGroup_Type& g) {
  KSX_Crystal_Metrics::set_crystal_cell(cases[i].len, cases[i].ang, c);
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(cases[i].group, g);
}

// Unique reflections of a 1000-1250 cubic-Angstrom cell, ordered by sin(theta)/lambda.
void BM_hkl_uni_reflect_to_stl_1(benchmark::State& state) {
  RU::Cell_Type c;
  RU::SpaceGroup_Type g;
  setup(static_cast<int>(state.range(0)), c, g);
  // The buffer is sized once, outside the timed loop, from the cell volume and the group's
  // multiplicity. Its limit of 1.0 has to stay equal to the upper limit given to hkl_uni_reflect,
  // or the estimate no longer belongs to the list generated.
  std::vector<RU::Refl_Short_Type> r(RU::get_maxnumref(1.0, c.cell_volume, std::nullopt, g.Multiplicity));
  int n = 0;
  for (auto _ : state) {
    RU::hkl_uni_reflect(c, g, true, 0.0, 1.0, "s", n, r);
    benchmark::DoNotOptimize(n);
  }
  state.SetLabel(std::string(cases[state.range(0)].group) + ", " + std::to_string(n) + " reflections");
  // n holds the count from the last iteration; each iteration generates the same list, so
  // iterations times n gives reflections per second.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_hkl_uni_reflect_to_stl_1)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Every present reflection of the sphere, for single-crystal work.
void BM_hkl_gen_sxtal_list_to_stl_1(benchmark::State& state) {
  RU::Cell_Type c;
  RU::SpaceGroup_Type g;
  setup(static_cast<int>(state.range(0)), c, g);
  // Declared outside the loop, so the same list object is handed to every iteration.
  RU::Refl_List_Type list;
  int n = 0;
  for (auto _ : state) {
    RU::hkl_gen_sxtal_list(c, g, 0.0, 1.0, n, list);
    benchmark::DoNotOptimize(list.nref);
  }
  state.SetLabel(std::string(cases[state.range(0)].group) + ", " + std::to_string(n) + " reflections");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_hkl_gen_sxtal_list_to_stl_1)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
