// The reciprocal-space grid of one numor of the detector viewer: every pixel of every frame
// through the detector geometry and the inverse UB matrix, binned and averaged. Sizes: a
// 128 x 128 detector with 20 frames (327,680 pixel measurements) and a 640 x 256 detector with
// 10 frames (1,638,400).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/quiet_console.h"
#include "formats/ksx_diffractometer_geometry.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006/job/graviel2006_job.h"

namespace {

namespace ID = KSX_Instrm_Data;

void BM_Build_HKL_Grid(benchmark::State& state) {
  const bench_support::Quiet_Console quiet;  // the grid's ranges and divisions
  const int cols = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  const int frames = static_cast<int>(state.range(2));
  ID::Set_Current_Orientation(1.0, {{{0.2, 0, 0}, {0, 0.25, 0}, {0, 0, 0.15}}});
  KSX_Diffractometer_Geometry::Set_Diff_Geometry_Params(760.0f, 2.5f, 1.56f, cols, rows, 3);
  ID::SXTAL_Numor_Type n;
  n.numor = 1, n.scan_type = "omega", n.angles = {0.0, 0.0, 20.0, 40.0, 0.0}, n.wave = 1.0;
  n.n_frames = frames, n.n_pixels = cols * rows;
  n.frame_values = ksx::Array<double, 2>(4, frames);
  n.counts = ksx::Array<double, 2>(cols * rows, frames);
  for (int f = 1; f <= frames; ++f) {
    n.frame_values(4, f) = 19.0 + 0.1 * f;
    for (int p = 1; p <= cols * rows; ++p) n.counts(p, f) = p % 97;
  }
  const auto job = std::make_unique<graviel2006::Graviel2006_Job>();
  graviel2006::Detector_Viewer_State& viewer = job->Detector.Viewer;
  viewer.Numors = {n};
  viewer.Current_Numor = 1;
  for (auto _ : state) {
    graviel2006::Build_HKL_Grid(*job);
    benchmark::DoNotOptimize(viewer.HKL_Volume.data());
  }
  state.SetItemsProcessed(state.iterations() * cols * rows * frames);
}
BENCHMARK(BM_Build_HKL_Grid)->Args({128, 128, 20})->Args({640, 256, 10})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
