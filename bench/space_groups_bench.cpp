// Construction of space groups from the table of settings, and orbits of positions.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_symmetry_tables.h"

namespace {

namespace sym = KSX_Crystallographic_Symmetry;
namespace tables = KSX_Symmetry_Tables;

std::vector<std::string> setting_symbols(bool hall) {
  tables::set_spgr_info();
  std::vector<std::string> symbols;
  for (const auto& row : *tables::Spgr_Info)
    symbols.push_back(hall ? row.hall_symbol : row.hm_symbol);
  return symbols;
}

// The Hermann-Mauguin symbols of the 230 standard groups: the first setting of each number.
std::vector<std::string> standard_symbols() {
  tables::set_spgr_info();
  std::vector<std::string> symbols;
  int last = 0;
  for (const auto& row : *tables::Spgr_Info) {
    if (row.spg_number == last) continue;
    last = row.spg_number;
    symbols.push_back(row.hm_symbol);
  }
  return symbols;
}

// Set_SpaceGroup for the 230 standard symbols (one iteration builds all 230 groups).
void BM_Set_SpaceGroup_standard_symbols(benchmark::State& state) {
  const std::vector<std::string> symbols = standard_symbols();
  sym::SpaceGroup_Type g;
  for (auto _ : state) {
    for (const auto& s : symbols) {
      sym::Set_SpaceGroup(s, g);
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  if (sym::Symm_Error) state.SkipWithError(sym::Symm_Error_Text.c_str());
  if (symbols.size() != 230) state.SkipWithError("the table does not give 230 standard groups");
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(symbols.size()));
}
BENCHMARK(BM_Set_SpaceGroup_standard_symbols)->Unit(benchmark::kMillisecond);

// Set_SpaceGroup for all 612 settings by their Hermann-Mauguin symbols (one iteration builds
// all 612 groups).
void BM_Set_SpaceGroup_all_settings_hm(benchmark::State& state) {
  const std::vector<std::string> symbols = setting_symbols(false);
  sym::SpaceGroup_Type g;
  for (auto _ : state) {
    for (const auto& s : symbols) {
      sym::Set_SpaceGroup(s, g);
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  if (sym::Symm_Error) state.SkipWithError(sym::Symm_Error_Text.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(symbols.size()));
}
BENCHMARK(BM_Set_SpaceGroup_all_settings_hm)->Unit(benchmark::kMillisecond);

// The same through the Hall symbols of the 612 settings (mode "HAL").
void BM_Set_SpaceGroup_all_settings_hall(benchmark::State& state) {
  const std::vector<std::string> symbols = setting_symbols(true);
  sym::SpaceGroup_Type g;
  for (auto _ : state) {
    for (const auto& s : symbols) {
      sym::Set_SpaceGroup(s, g, nullptr, std::nullopt, "HAL");
      benchmark::DoNotOptimize(g.Multiplicity);
    }
  }
  if (sym::Symm_Error) state.SkipWithError(sym::Symm_Error_Text.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(symbols.size()));
}
BENCHMARK(BM_Set_SpaceGroup_all_settings_hall)->Unit(benchmark::kMillisecond);

std::vector<std::array<double, 3>> random_positions(int n) {
  std::mt19937 gen(17);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::array<double, 3>> x(n);
  for (auto& p : x) p = {u(gen), u(gen), u(gen)};
  // Every tenth position on a special site of the groups below.
  for (int k = 0; k < n; k += 10) x[k] = {0.0, 0.0, x[k][2]};
  return x;
}

// get_orbit of 10^4 positions in a group given by its symbol (argument: index into the list).
void BM_get_orbit_10k(benchmark::State& state) {
  static const char* groups[] = {"P 21/c", "P 4/m m m", "F m -3 m"};
  sym::SpaceGroup_Type g;
  sym::Set_SpaceGroup(groups[state.range(0)], g);
  state.SetLabel(groups[state.range(0)]);
  const auto x = random_positions(10000);
  std::vector<std::array<double, 3>> orb;
  int mult = 0;
  for (auto _ : state) {
    for (const auto& p : x) {
      sym::get_orbit(p, g, mult, orb);
      benchmark::DoNotOptimize(mult);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(x.size()));
}
BENCHMARK(BM_get_orbit_10k)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// get_multip_pos of 10^4 positions in F m -3 m (192 operators).
void BM_get_multip_pos_10k(benchmark::State& state) {
  sym::SpaceGroup_Type g;
  sym::Set_SpaceGroup("F m -3 m", g);
  const auto x = random_positions(10000);
  for (auto _ : state) {
    long long total = 0;
    for (const auto& p : x) total += sym::get_multip_pos(p, g);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(x.size()));
}
BENCHMARK(BM_get_multip_pos_10k)->Unit(benchmark::kMillisecond);

}  // namespace
