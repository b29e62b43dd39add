// Laue intensity data (examples/pbso4_laue: PbSO4, 704 observations, 322 reference reflections
// in one synthetic list, 20 refined parameters), at the model after the example's refinement:
//
// BM_Laue_Normal_Eqs: one pass of the Laue normal equations: the structure factor of every
// measured unique reflection with its derivatives, the corrections of every observation
// (Lorentz factor, Chebyshev spectrum, efficiency) and the normal-matrix terms.
// BM_Laue_Cycle: one whole cycle: the normal equations, the agreement factors, the solution,
// the shifts and the cycle's listing.
#include <benchmark/benchmark.h>

#include "job_cycle_support.h"

#include <filesystem>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/run_conditions.h"

namespace {

using namespace tavrel;
namespace fs = std::filesystem;

void laue_job(benchmark::State& state, bool whole_cycle) {
  auto& J = tavrel::job::Current();
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_laue";
  const bench_support::Scratch_Folder scratch("tavrel_bench_laue", example, {"pbso4laue.pcr", "pbso4_laue.int"});
  J.Status.File_Names.fill(std::string());
  J.Status.File_Names(0) = "pbso4laue";
  J.Status.File_Names(1) = "pbso4laue";
  try {
    bench_support::set_up_job();
    J.Control.Nref_Par = J.Control.Refined_Count;
    int status = 0;
    Refine_LSQ(J, status);
    J.Control.NCY = 1;
    for (auto _ : state) {
      if (whole_cycle) {
        status = 0;
        Refine_LSQ(J, status);
      } else {
        Calc_Laue_Normal_Eqs(J, 1, J.Control.Nref_Par);
      }
    }
    state.counters["observations"] = J.Cycle.Nref_Obs(1, 1);
    state.counters["unique_reflections"] = J.Cycle.Laue_Ref_Count[1];
    state.counters["parameters"] = J.Control.Nref_Par;
  } catch (const Program_Stop& s) {
    state.SkipWithError(s.Text.c_str());
  }
}

void BM_Laue_Normal_Eqs(benchmark::State& s) { laue_job(s, false); }
void BM_Laue_Cycle(benchmark::State& s) { laue_job(s, true); }
BENCHMARK(BM_Laue_Normal_Eqs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Laue_Cycle)->Unit(benchmark::kMicrosecond);

}  // namespace
