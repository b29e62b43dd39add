// The least-squares cycle of time-of-flight and energy-dispersive patterns.
//
// BM_PbSO4_TOF_Cycle: one whole cycle of the time-of-flight example (examples/tof_simulation:
// 5,000 points from 5000 to 19997 us, 996 reflections, back-to-back exponentials convolved with
// a pseudo-Voigt, 27 refined parameters), timed at the converged model after the example's own
// refinement: reflections and structure factors, the profile of every point with the normal
// equations, their solution, the shifts, the phase agreement factors and the cycle's listing.
// The pattern is the one the example's simulation job writes, made first by the program.
// BM_PbSO4_ED_Cycle: the same for the energy-dispersive example (examples/ed_simulation: 2,251
// points, TCH pseudo-Voigt, 26 refined parameters).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "job_cycle_support.h"

#include <filesystem>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/run_conditions.h"

namespace {

using namespace tavrel;
namespace fs = std::filesystem;

void simulated_cycle(benchmark::State& state, const char* example_name, const std::string& sim,
                     const std::string& fit) {
  auto& J = tavrel::job::Current();
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / example_name;
  const fs::path dir = fs::temp_directory_path() / ("tavrel_bench_cycle_" + fit + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(example / (sim + ".pcr"), dir / (sim + ".pcr"));
  fs::copy_file(example / (fit + ".pcr"), dir / (fit + ".pcr"));
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  if (Main_Console({sim}) != 0 || !fs::exists(sim + ".sim")) {
    state.SkipWithError(("the simulation job " + sim + " failed").c_str());
    fs::current_path(old);
    return;
  }
  J.Status.File_Names.fill(std::string());
  J.Status.Data_Ext.fill(std::string());
  J.Status.File_Names(0) = fit;
  J.Status.File_Names(1) = sim;
  J.Status.Data_Ext(1) = ".sim";
  try {
    bench_support::set_up_job();
    bench_support::time_cycles(state);
    bench_support::report_cycle_size(state);
  } catch (const Program_Stop& s) {
    state.SkipWithError(s.Text.c_str());
  }
  Discard_Run_Files(job::Current());
  fs::current_path(old);
  fs::remove_all(dir);
}

void BM_PbSO4_TOF_Cycle(benchmark::State& s) { simulated_cycle(s, "tof_simulation", "tofsim", "toffit"); }
void BM_PbSO4_ED_Cycle(benchmark::State& s) { simulated_cycle(s, "ed_simulation", "edsim", "edfit"); }
BENCHMARK(BM_PbSO4_TOF_Cycle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbSO4_ED_Cycle)->Unit(benchmark::kMillisecond);

}  // namespace
