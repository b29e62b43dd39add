// Whole-program tests of calculation jobs: the control file that a calculation writes back runs
// again and gives the same calculated pattern.
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace program_tests {
namespace {

// The control file with Pcr = 1 on its output-flag line (the line after the comment that names
// the flags "!Ipr Ppl Ioc Mat Pcr ...").
std::string with_pcr_1(const std::string& text) {
  const std::string head = "!Ipr Ppl Ioc Mat Pcr";
  const std::size_t at = text.find(head);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return text;
  const std::size_t begin = text.find('\n', at) + 1;
  const std::size_t end = text.find('\n', begin);
  std::istringstream in(text.substr(begin, end - begin));
  std::string line;
  int v = 0;
  for (int k = 0; in >> v; ++k) {
    if (k == 4) v = 1;
    const std::string s = std::to_string(v);
    line += std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
  }
  return text.substr(0, begin) + line + text.substr(end);
}

struct Calculation_Case {
  const char* example;
  const char* code;
};

// Each simulation example (2theta, time of flight, energy), run with Pcr = 1, rewrites its
// control file; that file is run twice more (the first re-run rewrites it once again) and each
// time gives the calculated pattern and the profile file of the first run.
TEST(CalculationProgram, ControlFileWrittenByACalculationRunsAgainWithTheSamePattern) {
  const std::vector<Calculation_Case> cases = {
      {"pbso4_simulation", "pbso4sim"}, {"symmetry_modes", "batio3sim"}, {"modulated_chain", "chainsim"},
      {"tof_simulation", "tofsim"}, {"ed_simulation", "edsim"}};
  for (const Calculation_Case& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path dir = scratch(std::string("calc_rerun_") + c.code);
    const std::string code = c.code;
    write_text(dir / (code + ".pcr"),
               with_pcr_1(read_file(fs::path(KSX_EXAMPLES_DIR) / c.example / (code + ".pcr"))));
    const Run_Result first = run_program(dir, {code});
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string sim = read_file(dir / (code + ".sim"));
    const std::string prf = read_file(dir / (code + ".prf"));
    ASSERT_FALSE(sim.empty());
    const std::string written = read_file(dir / (code + ".pcr"));
    ASSERT_NE(written.find("NPATT"), std::string::npos) << written;
    for (int again = 1; again <= 2; ++again) {
      SCOPED_TRACE(again);
      fs::remove(dir / (code + ".sim"));
      fs::remove(dir / (code + ".prf"));
      const Run_Result next = run_program(dir, {code});
      ASSERT_EQ(next.status, 0) << next.output;
      EXPECT_EQ(next.output.find("does not exist"), std::string::npos) << next.output;
      // The same pattern, each run with its own counting noise (in the observed column of the
      // profile file too).
      const std::string next_sim = read_file(dir / (code + ".sim"));
      EXPECT_EQ(lines_of(next_sim).front(), lines_of(sim).front());
      const std::vector<double> a = sim_counts(sim), b = sim_counts(next_sim);
      EXPECT_TRUE(counts_agree_within_noise(a, b));
      EXPECT_EQ(lines_of(read_file(dir / (code + ".prf"))).size(), lines_of(prf).size());
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace program_tests
