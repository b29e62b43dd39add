// Moves of the simulated annealing on PbSO4: one trial move (a coordinate shifted in the data
// model) and the cost of the new configuration from the fast structure factors of the
// atom-reflection table, as the annealing makes them thousands of times.
//
// BM_PbSO4_Annealing_Move/N: examples/pbso4_annealing (755 neutron F^2 of PbSO4 simulated by
// the example's first job, 5 atoms, P n m a), the cost over the N reflections of highest index
// (the example's window is 300; 755 is the whole phase). items_per_second are moves per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "job_cycle_support.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/results/final_results.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/search/global_search.h"
#include "tavrel/setup/run_conditions.h"

namespace {

using namespace tavrel;
namespace fs = std::filesystem;

using bench_support::start_job;

void BM_PbSO4_Annealing_Move(benchmark::State& state) {
  auto& J = tavrel::job::Current();
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_annealing";
  const bench_support::Scratch_Folder scratch("tavrel_bench_annealing_moves", example, {"pbso4f2.pcr", "pbso4sa.pcr"});
  try {
    bench_support::run_simulation_job("pbso4f2");  // writes pbso4f2.int
    start_job("pbso4sa", "pbso4f2");
    int first = 0, last = 0;
    Integrated_Range(job::Current(), 1, 1, first, last);
    const auto& V = J.Control.Phase_Pattern_Params.Value;
    const std::array<std::array<double, 3>, 3> metric = {{{V(1, 6, 1), V(1, 11, 1), V(1, 10, 1)},
                                                          {0.0, V(1, 7, 1), V(1, 9, 1)},
                                                          {0.0, 0.0, V(1, 8, 1)}}};
    Fill_Atom_Refl_Table(J, 1, 1, 0, last, first, metric);
    const int window = std::min(static_cast<int>(state.range(0)), last - first + 1);
    const int first_w = last - window + 1;
    double sum = 0.0;
    for (int r = first_w; r <= last; ++r) sum += J.Arrays.FOBS(r, 1) > 0.0 ? J.Arrays.FOBS(r, 1) : 0.0;
    // Parameter 1 (x of Pb) on its one place, moved back and forth.
    ksx::Array<int, 1> atoms(2490), phases(830), domains(830);
    atoms(1) = 65 * 1 + 1;
    double sign = 1.0, cost = 0.0;
    for (auto _ : state) {
      int cursor = J.Control.Nre;
      double delta = 0.01 * sign;
      bool halved = false;
      Apply_SA_Move(J, 1, 1, 1, cursor, 1, atoms, phases, domains, delta, halved);
      Calc_SA_Cost(J, 1, 1, 0, last, first_w, sum, cost);
      benchmark::DoNotOptimize(cost);
      sign = -sign;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["reflections"] = window;
    state.counters["atoms"] = J.Control.Phase_Flags(1).Nat;
    state.counters["operators"] = J.Control.Phase_Flags(1).Nsym;
  } catch (const Program_Stop& s) {
    state.SkipWithError(s.Text.c_str());
  }
}

}  // namespace

BENCHMARK(BM_PbSO4_Annealing_Move)->Arg(300)->Arg(755)->Unit(benchmark::kMicrosecond);
