// Support of the benchmarks of whole refinement cycles: a job read from its control file, set up,
// refined once, then one cycle timed at a time, with counters of its size.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/refine_lsq.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/results/final_results.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/run_conditions.h"

namespace tavrel::bench_support {

// Opens the job's files (File_Names set by the caller), reads its control file and sets it up.
inline void set_up_job() {
  auto& J = job::Current();
  Run_Clock(J, 1);
  Open_Run_File(J, 1, 1, 1);
  Open_Run_File(J, 2, 1, 1);
  Read_Control_File(J);
  Set_Run_Conditions(J);
}

// Reads and sets up the job code (data name data) in the current folder, its parameters
// numbered.
inline void start_job(const char* code, const char* data) {
  auto& J = tavrel::job::Current();
  J.Status.File_Names.fill(std::string());
  J.Status.Data_Ext.fill(std::string());
  J.Status.File_Names(0) = code;
  J.Status.File_Names(1) = data;
  set_up_job();
  J.Control.Nref_Par = J.Control.Refined_Count;
}

// Runs the simulation job code on its own data name to its end and writes its results (the
// data file the fitting job then reads).
inline void run_simulation_job(const char* code) {
  start_job(code, code);
  auto& J = job::Current();
  int status = 0;
  Refine_LSQ(J, status);
  Write_Final_Results(J, 1);
  Close_Run_Files(job::Current());
}

// The job's refinement first (its cycles from the start), then one cycle at a time from the
// converged model, which stays where it is.
inline void time_cycles(benchmark::State& state) {
  auto& J = tavrel::job::Current();
  J.Control.Nref_Par = J.Control.Refined_Count;
  int status = 0;
  Refine_LSQ(J, status);
  J.Control.NCY = 1;
  for (auto _ : state) {
    status = 0;
    Refine_LSQ(J, status);
  }
}

// Points, reflections, refined parameters and reflections in reach of a point of pattern 1.
inline void report_cycle_size(benchmark::State& state) {
  auto& J = tavrel::job::Current();
  double overlaps = 0.0;
  const int maxr = J.Run_Dimensions.MaxREFLX;
  for (int i = 1; i <= J.Control.NPTS(1); ++i) {
    const long long kr = J.Arrays.KR(i, 1);
    if (kr != maxr && kr % maxr != 0) overlaps += kr / maxr % maxr - kr % maxr + 1;
  }
  state.counters["reflections_per_point"] = overlaps / J.Control.NPTS(1);
  state.counters["points"] = J.Control.NPTS(1);
  state.counters["reflections"] = J.Control.Phase_Refl_Count(1, 1);
  state.counters["parameters"] = J.Control.Nref_Par;
}

// A scratch folder in the temporary folder holding copies of an example's files, the current
// folder while it lives, with the run's messages silenced; on leaving, the run's open files are
// dropped, the earlier folder comes back and the scratch folder is removed.
struct Scratch_Folder {
  std::filesystem::path dir, old;
  Scratch_Folder(const std::string& name, const std::filesystem::path& example,
                 std::initializer_list<const char*> files)
      : dir(std::filesystem::temp_directory_path() / name), old(std::filesystem::current_path()) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* f : files) std::filesystem::copy_file(example / f, dir / f);
    std::filesystem::current_path(dir);
    tavrel::job::Current().Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  }
  ~Scratch_Folder() {
    Discard_Run_Files(job::Current());
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
};

}  // namespace tavrel::bench_support
