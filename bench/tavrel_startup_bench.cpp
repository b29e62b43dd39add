// A whole small job of the refinement program, run in process from its start to its end: the
// control file read, the data model allocated and reset, the run set up, the pattern calculated
// and every result file written. What such a job costs is mostly the start-up.
//
// BM_Tiny_Job_100_Points: the lead-sulphate simulation of examples/pbso4_simulation (one phase,
// five atoms, constant-wavelength neutrons) over 10 to 14.95 degrees in steps of 0.05: 100
// points.
// BM_PbSO4_Simulation_Job: the same example as shipped, 2,919 points.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tavrel/main_program.h"
#include "tavrel/messages.h"

namespace {

using namespace tavrel;
namespace fs = std::filesystem;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the example's simulation control file as code.pcr in dir, its last angle replaced
// when last is given.
bool write_job(const fs::path& dir, const std::string& code, const char* last) {
  std::string text =
      read_text(fs::path(KSX_EXAMPLES_DIR) / "pbso4_simulation" / "pbso4sim.pcr");
  if (last) {
    const std::string range = "10.0000   0.050000   155.9000";
    const auto at = text.find(range);
    if (at == std::string::npos) return false;
    text.replace(at, range.size(), std::string("10.0000   0.050000   ") + last);
  }
  std::ofstream(dir / (code + ".pcr"), std::ios::binary) << text;
  return true;
}

void whole_job(benchmark::State& state, const char* last) {
  auto& J = tavrel::job::Current();
  const std::string code = last ? "tiny" : "pbso4sim";
  const fs::path dir = fs::temp_directory_path() / ("tavrel_bench_startup_" + code);
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!write_job(dir, code, last)) {
    state.SkipWithError("the example's range line was not found");
    return;
  }
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  J.Status.Stop_Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  for (auto _ : state) {
    if (Main_Console({code}) != 0) {
      state.SkipWithError(("the job " + code + " failed").c_str());
      break;
    }
  }
  J.Status.Message_Output = nullptr;
  J.Status.Stop_Message_Output = nullptr;
  fs::current_path(old);
  fs::remove_all(dir);
}

void BM_Tiny_Job_100_Points(benchmark::State& state) { whole_job(state, " 14.9500"); }
void BM_PbSO4_Simulation_Job(benchmark::State& state) { whole_job(state, nullptr); }

BENCHMARK(BM_Tiny_Job_100_Points)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PbSO4_Simulation_Job)->Unit(benchmark::kMillisecond);

}  // namespace
