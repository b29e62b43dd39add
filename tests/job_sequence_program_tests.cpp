// Several jobs run by one process, one after another as the program asks for them: each gives
// the files that a run of that job on its own gives, whether the job before it had more or fewer
// patterns, points and reflections.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "program_test_support.h"
#include "clock_lines.h"

namespace program_tests {
namespace {

struct Job {
  std::string code;
  bool asks_data;  // no NPATT line: the program asks for the data file
};

// Writes the three jobs into dir: two time-of-flight banks refined together, the lead-sulphate
// simulation (2,919 points) and the same simulation over 100 points.
void write_jobs(const fs::path& dir) {
  for (const char* f : {"twobanks.pcr", "pbso4_banks.dat"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks" / f, dir / f);
  const std::string sim = read_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_simulation" / "pbso4sim.pcr");
  write_text(dir / "pbso4sim.pcr", sim);
  const std::string range = "10.0000   0.050000   155.9000";
  std::string tiny = sim;
  const auto at = tiny.find(range);
  ASSERT_NE(at, std::string::npos);
  write_text(dir / "tiny.pcr", tiny.replace(at, range.size(), "10.0000   0.050000    14.9500"));
}

// The files of dir written by the job code (its control file included), without dates and times.
std::map<std::string, std::string> job_files(const fs::path& dir, const std::string& code) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // The simulated pattern and the profile file carry the run's own counting noise.
    const bool noisy = name.ends_with(".sim") || name.ends_with(".prf");
    if (name.rfind(code, 0) == 0 && name.find(".dat") == std::string::npos && !noisy)
      files[name] = test_clock::without_clock_lines(read_file(e.path()));
  }
  return files;
}

TEST(TavrelJobSequence, EachJobGivesTheFilesOfItsOwnRun) {
  const Job banks{"twobanks", false}, full{"pbso4sim", true}, tiny{"tiny", true};
  const std::vector<std::vector<Job>> orders = {{banks, full, tiny}, {tiny, full, banks}};

  std::map<std::string, std::map<std::string, std::string>> alone;
  for (const Job& j : {banks, full, tiny}) {
    const fs::path dir = scratch("sequence_alone_" + j.code);
    write_jobs(dir);
    const Run_Result r = run_program(dir, {j.code});
    ASSERT_EQ(r.status, 0) << r.output;
    alone[j.code] = job_files(dir, j.code);
    EXPECT_GE(alone[j.code].size(), 4u) << j.code;
    fs::remove_all(dir);
  }

  for (const std::vector<Job>& order : orders) {
    const fs::path dir = scratch("sequence_" + order.front().code);
    write_jobs(dir);
    // The answers: each job's code (and an empty data name when asked), then "a" for another
    // problem, "n" after the last.
    std::string answers;
    for (std::size_t k = 0; k < order.size(); ++k)
      answers += order[k].code + "\n" + (order[k].asks_data ? "\n" : "") + (k + 1 < order.size() ? "a\n" : "n\n");
    write_text(dir / "answers.txt", answers);
    const Run_Result r = run_program(dir, {}, input_from((dir / "answers.txt").string()));
    ASSERT_EQ(r.status, 0) << r.output;
    for (const Job& j : order) EXPECT_EQ(job_files(dir, j.code), alone[j.code]) << j.code << " after " << order.front().code;
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace program_tests
