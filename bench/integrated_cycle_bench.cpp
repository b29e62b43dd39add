// The least-squares cycle of integrated single-crystal data.
//
// BM_PbSO4_SXtal_Cycle: one whole cycle of the refinement of examples/pbso4_single_crystal (755
// neutron F^2 of PbSO4 with isotropic extinction, 16 refined parameters), timed at the converged
// model after the example's own refinement: the structure factors and extinction of every
// reflection with the normal equations, their solution, the shifts, the agreement factors and
// the cycle's listing. The data are simulated first by the example's simulation job.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "job_cycle_support.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/results/final_results.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/run_conditions.h"

namespace {

using namespace tavrel;
namespace fs = std::filesystem;

using bench_support::start_job;

void BM_PbSO4_SXtal_Cycle(benchmark::State& state) {
  auto& J = tavrel::job::Current();
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal";
  const bench_support::Scratch_Folder scratch("tavrel_bench_integrated_cycle", example, {"pbso4sx.pcr", "pbso4sxfit.pcr"});
  try {
    bench_support::run_simulation_job("pbso4sx");  // writes pbso4sx.int
    start_job("pbso4sxfit", "pbso4sx");
    int status = 0;
    Refine_LSQ(J, status);
    J.Control.NCY = 1;
    for (auto _ : state) {
      status = 0;
      Refine_LSQ(J, status);
    }
    state.counters["reflections"] = J.Reflections.Int_Stats(1, 1).NREF_INT;
    state.counters["parameters"] = J.Control.Nref_Par;
  } catch (const Program_Stop& s) {
    state.SkipWithError(s.Text.c_str());
  }
}

}  // namespace

BENCHMARK(BM_PbSO4_SXtal_Cycle)->Unit(benchmark::kMillisecond);
