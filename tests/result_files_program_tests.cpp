// Whole-program tests of the result files: what a run does when one of them cannot be moved into
// place, and how it names a file that it cannot open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;
namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::vector<std::string> temporaries_in(const fs::path& dir) {
  std::vector<std::string> found;
  for (const std::string& n : names_in(dir))
    if (n.find(".tmp") != std::string::npos) found.push_back(n);
  return found;
}

// The magnetic refinement of the MnO example, from the pattern that its simulation makes, with
// the CIF report on (Rpa = -1): it writes the listing, the summary, the profile file, the CIF
// report, the magnetic phase's reflection list (mnofit2.hkl) and the updated control file.
class MagneticResults : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = scratch("magnetic_results_source");
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic" / "mnosim.pcr", source_ / "mnosim.pcr");
    const Run_Result sim = run_program(source_, {"mnosim"});
    ASSERT_EQ(sim.status, 0) << sim.output;
    use_kept_draw(source_, "mnosim");
    std::string fit = read_file(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic" / "mnofit.pcr");
    // The output flags: Ipr .. Ana, with Rpa (the twelfth) set to -1.
    fit = replace_start(fit, "   0   0   1   0   1   0   0   0   0   1   0   0",
                        "   0   0   1   0   1   0   0   0   0   1   0  -1");
    write_text(source_ / "mnofit.pcr", fit);
  }
  static void TearDownTestSuite() { fs::remove_all(source_); }

  // A folder holding the job: its control file and the simulated pattern.
  static fs::path job(const std::string& name) {
    const fs::path dir = scratch(name);
    fs::copy_file(source_ / "mnofit.pcr", dir / "mnofit.pcr");
    fs::copy_file(source_ / "mnosim.sim", dir / "mnosim.sim");
    return dir;
  }

  static fs::path source_;
};

fs::path MagneticResults::source_;

// A folder named like one of the job's result files after a good run: that file is reported
// with its name and the system's reason, the folder stays as it was, no temporary file is left,
// and the run ends with status 1; no message claims that the run kept none of its results.
TEST_F(MagneticResults, FolderInPlaceOfAResultFileIsReportedAndFailsTheRun) {
  const fs::path clean = job("magnetic_results_clean");
  const std::set<std::string> inputs = names_in(clean);
  const std::string pcr_before = read_file(clean / "mnofit.pcr");
  const Run_Result reference = run_program(clean, {"mnofit", "mnosim.sim"});
  ASSERT_EQ(reference.status, 0) << reference.output;
  ASSERT_NE(read_file(clean / "mnofit.pcr"), pcr_before);  // the control file is updated
  std::vector<std::string> results;
  for (const std::string& n : names_in(clean))
    if (!inputs.count(n)) results.push_back(n);
  for (const char* expected : {"mnofit.out", "mnofit.sum", "mnofit.prf", "mnofit.cif", "mnofit2.hkl"})
    ASSERT_NE(std::find(results.begin(), results.end(), expected), results.end()) << expected;
  std::map<std::string, std::string> earlier;
  for (const std::string& n : names_in(clean)) earlier[n] = read_file(clean / n);
  fs::remove_all(clean);

  const std::string reason = " (" + std::system_category().message(EISDIR) + ")";
  for (const std::string& blocked : results) {
    SCOPED_TRACE(blocked);
    const fs::path dir = job("magnetic_results_blocked");
    for (const auto& [n, text] : earlier) write_text(dir / n, text);
    fs::remove(dir / blocked);
    fs::create_directory(dir / blocked);
    write_text(dir / blocked / "kept", "inside\n");
    const Run_Result run = run_program(dir, {"mnofit", "mnosim.sim"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(" => Error replacing file: " + blocked + reason), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_directory(dir / blocked));
    EXPECT_EQ(read_file(dir / blocked / "kept"), "inside\n");
    EXPECT_EQ(run.output.find("No result of this run is kept"), std::string::npos) << run.output;
    EXPECT_EQ(temporaries_in(dir), std::vector<std::string>{});
    fs::remove_all(dir);
  }
}

// A listing whose name cannot be created (its name is longer than a file name may be with the
// temporary's suffix, which stops the superuser too) is refused with its name and the reason on
// a line of its own; the run stops with status 1 before anything is written.
TEST(ResultFilesProgram, ResultFileThatCannotBeCreatedIsNamed) {
  const fs::path dir = scratch("result_open_failure");
  // "<code>.pcr" is the longest name a folder holds; "<code>.out.tmp0" is five characters longer.
  const long max_name = pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GT(max_name, 10);
  const std::string code(static_cast<std::size_t>(max_name) - 4, 'p');
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_simulation" / "pbso4sim.pcr", dir / (code + ".pcr"));
  const Run_Result run = run_program(dir, {code});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(" => Error opening file: " + code + ".out Unit: 7\n    (the name is too long)"), std::string::npos)
      << run.output;
  EXPECT_EQ(names_in(dir), std::set<std::string>{code + ".pcr"});
  fs::remove_all(dir);
}

}  // namespace
