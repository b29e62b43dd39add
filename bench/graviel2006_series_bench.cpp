// graviel-2006 on a series of 50 patterns of 10,000 points: loading them through the open command
// (XYSIGMA files) and drawing the contour map once (grid and map, scripted backend).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/main_window/main_window.h"
#include "graviel2006/job/graviel2006_job.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"

namespace fs = std::filesystem;
using namespace graviel2006;

namespace {

// Writes synthetic pattern files once per process into a temporary folder, then loads them through
// Open_Data_Files into a job that start has reset. The loading benchmark repeats that reset with
// the timer paused before each load. The contour benchmark loads once and times only the grid
// preparation, the menus and the drawing. Backend, kit and resources are global, so start must run
// before a series is loaded.
constexpr int Patterns = 50, Points = 10000;

fs::path series_folder() {
  static const fs::path dir = [] {
    // Static, so the exit handler below can name d without capturing it.
    static const fs::path d = fs::temp_directory_path() / ("graviel2006_series_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    // Registered after d is constructed, so the handler runs before d is destroyed; the error_code
    // overload keeps a failed removal from throwing during exit.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(d, ec);
    });
    for (int k = 1; k <= Patterns; ++k) {
      std::ofstream out(d / ("s" + std::to_string(k) + ".xys"));
      out << "Series " << k << "\n";
      for (int i = 0; i < Points; ++i) {
        const double x = 5.0 + 0.01 * i;
        // The peak centre moves by 0.05 per pattern, from 40.05 for k = 1 to 42.5 for k = 50, well
        // inside the x range of 5 to 104.99. The background of 100 keeps y, and so the written
        // sigma, above zero.
        const double y = 100.0 + 3000.0 * std::exp(-0.5 * std::pow((x - 40.0 - 0.05 * k) / 0.2, 2));
        out << x << ' ' << y << ' ' << std::sqrt(y) << '\n';
      }
    }
    return d;
  }();
  return dir;
}

void start(Graviel2006_Job& G) {
  platform::use_scripted_backend(platform::Script{});
  pull_kit::Reset_Kit();
  platform::Resources = platform::Resource_Set{};
  platform::load_resources(platform::find_resource_file("graviel-2006.res"), platform::Resources);
  Reset_Program_State(G);
  G.Plot.Plot_Bitmap = 0;
  init_configure(G);
  Set_MultiFile_Titles(G);
  Open_Main_Window(G);
  Close_All_Profiles(G);
  Set_Menus_None(G);
}

void load_series(Graviel2006_Job& G) {
  for (int k = 1; k <= Patterns; ++k) Open_Data_Files(G, (series_folder() / ("s" + std::to_string(k) + ".xys")).string());
}

void BM_Load_50_Patterns_Of_10000_Points(benchmark::State& state) {
  // Called for its side effect: the files exist before the loop, so writing them isn't counted in
  // the first load.
  series_folder();
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  for (auto _ : state) {
    state.PauseTiming();
    start(G);
    state.ResumeTiming();
    load_series(G);
    benchmark::DoNotOptimize(G.Store.nperfiles);
  }
}
BENCHMARK(BM_Load_50_Patterns_Of_10000_Points)->Unit(benchmark::kMillisecond);

void BM_Contour_Map_Of_50_Patterns_Of_10000_Points(benchmark::State& state) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  start(G);
  load_series(G);
  Plot_ReMake(G);
  for (auto _ : state) {
    std::string message;
    Prepare_Graph2DContour(G, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, 1, G.Store.nperfiles, message);
    Set_Menus_Graph2DContour(G);
    Plot_Graph2DContour(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, 1, G.Store.nperfiles);
  }
}
BENCHMARK(BM_Contour_Map_Of_50_Patterns_Of_10000_Points)->Unit(benchmark::kMillisecond);

}  // namespace
