// The whole Fourier job of the PbSO4 example (observed map, five peaks, listing, binary map
// file, VTK grid and PDB file) on a 128 x 128 x 128 grid, run in a scratch folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "fourier/run_driver.h"

namespace {

namespace fs = std::filesystem;

void BM_FourierJob128(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("fourier_job_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_fourier";
  fs::copy_file(example / "pbso4.fou", dir / "pbso4.fou", fs::copy_options::overwrite_existing);
  std::ifstream in(example / "pbso4.inp");
  std::stringstream text;
  text << in.rdbuf();
  std::string inp = text.str();
  inp.replace(inp.find("Spgr"), 4, "Grid 128 128 128\nSpgr");
  std::ofstream(dir / "pbso4.inp") << inp;
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  for (auto _ : state) {
    if (fourier::Main_Fourier({"pbso4"}) != 0) state.SkipWithError("the Fourier job failed");
  }
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_FourierJob128)->Unit(benchmark::kMillisecond);

}  // namespace
