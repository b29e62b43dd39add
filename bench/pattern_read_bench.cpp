// Reading a 70,000-point powder pattern in each main layout (free format, GSAS, XYSIGMA, Socabim
// UXD, PANalytical CSV and XRDML, counts with deviations) through Read_Diffraction_Pattern.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/tests/pattern_layouts.h"

namespace {

namespace dp = KSX_Diffraction_Patterns;
namespace pl = pattern_layouts;

constexpr int Points = 70000;

// The file of one layout, written once per run in a scratch folder.
std::string layout_file(const std::string& name, const std::function<std::string(const pl::Source&)>& write) {
  static const pl::Source source = pl::peak_source(Points, 5.0, 0.002);
  const auto dir = std::filesystem::temp_directory_path() / ("ksx_pattern_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << write(source);
  return path;
}

void read_layout(benchmark::State& state, const std::string& name, const char* mode,
                 const std::function<std::string(const pl::Source&)>& write) {
  const std::string path = layout_file(name, write);
  dp::Diffraction_Pattern p;
  for (auto _ : state) {
    dp::Read_Diffraction_Pattern(path, p, mode);
    if (dp::Pattern_Error || p.npts != Points) state.SkipWithError(dp::Pattern_Error_Message().c_str());
    benchmark::DoNotOptimize(p.y.data());
  }
  state.SetItemsProcessed(state.iterations() * Points);
  std::filesystem::remove(path);
}

void BM_ReadPattern_Free_70000(benchmark::State& s) { read_layout(s, "free.dat", "DEFAULT", pl::free_format); }
void BM_ReadPattern_GSAS_70000(benchmark::State& s) { read_layout(s, "std.gsa", "GSAS", pl::gsas_std); }
void BM_ReadPattern_XYSigma_70000(benchmark::State& s) { read_layout(s, "p.xys", "XYSIGMA", pl::xysigma); }
void BM_ReadPattern_Socabim_70000(benchmark::State& s) { read_layout(s, "p.uxd", "SOCABIM", pl::socabim); }
void BM_ReadPattern_CSV_70000(benchmark::State& s) { read_layout(s, "p.csv", "PANALYTICAL", pl::csv); }
void BM_ReadPattern_XRDML_70000(benchmark::State& s) { read_layout(s, "p.xrdml", "PANALYTICAL", pl::xrdml); }
void BM_ReadPattern_K53_70000(benchmark::State& s) { read_layout(s, "counts.dat", "K53", pl::k53); }

}  // namespace

BENCHMARK(BM_ReadPattern_Free_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_GSAS_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_XYSigma_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_Socabim_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_CSV_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_XRDML_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPattern_K53_70000)->Unit(benchmark::kMillisecond);
