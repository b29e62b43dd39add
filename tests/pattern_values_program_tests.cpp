// A count of a pattern too large for the sums of the refinement (squares beyond the range of
// double precision) is refused as bad input: the run names the file and line and ends with the
// failure status, instead of ending normally with NaN or zero R-factors and a control file full
// of NaN.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_test_support.h"

namespace {

using namespace program_tests;

// The text with field [column, column + width) of line (1-based) replaced by value, right-justified.
std::string with_field(const std::string& text, int line, std::size_t column, std::size_t width, const std::string& value) {
  std::size_t at = 0;
  for (int k = 1; k < line; ++k) at = text.find('\n', at) + 1;
  std::string out = text;
  out.replace(at + column, width, std::string(width - value.size(), ' ') + value);
  return out;
}

struct Huge_Count {
  const char* name;
  const char* example;
  const char* pcr;
  const char* data;
  int line;            // the line of the data file that gets the count
  std::size_t column;  // its field: first column (0-based) and width
  std::size_t width;
  const char* value;
  int point;           // the point that line holds
};

class PatternValues : public ::testing::TestWithParam<Huge_Count> {};

TEST_P(PatternValues, CountTooLargeForTheSumsIsRefusedWithItsLine) {
  const Huge_Count& c = GetParam();
  const fs::path dir = scratch(std::string("huge_count_") + c.name);
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / c.example;
  for (const auto& e : fs::directory_iterator(example)) fs::copy_file(e.path(), dir / e.path().filename());
  // The control file asks for its update, so that a run that ends normally writes one.
  std::string pcr = read_file(dir / c.pcr);
  if (std::string(c.example) == "pbso4_xray") pcr = replace_start(pcr, "   0   0   1   0   0", "   0   0   1   0   1");
  write_text(dir / c.pcr, pcr);
  const std::string data = with_field(read_file(dir / c.data), c.line, c.column, c.width, c.value);
  write_text(dir / c.data, data);
  const std::string code = fs::path(c.pcr).stem().string();
  std::vector<std::string> args{code};
  if (std::string(c.example) == "pbso4_xray") args.push_back(c.data);

  const Run_Result run = run_program(dir, args);
  EXPECT_EQ(run.status, 1) << run.output;
  const std::string named = " => Data file " + std::string(c.data) + ", line " + std::to_string(c.line) + ": point " +
                            std::to_string(c.point) + ": its intensity is beyond 1e150";
  EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" Error on Intensity file, check your instr parameter!"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir / (code + ".new")));
  EXPECT_EQ(read_file(dir / c.pcr), pcr);
  EXPECT_EQ(read_file(dir / c.data), data);
  fs::remove_all(dir);
}

// The STD counts of the GSAS file: ten fields of 8 columns a line after the BANK line (line 2);
// the time-of-flight multi-bank file: time of flight, count and sigma in 12, 12 and 10 columns,
// one point a line after the BANK line (line 3) of its first bank.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternValues,
    ::testing::Values(Huge_Count{"gsas_1e300", "pbso4_xray", "pbso4.pcr", "PBSO4.XRA", 83, 0, 8, "1e300", 801},
                      Huge_Count{"gsas_1e308", "pbso4_xray", "pbso4.pcr", "PBSO4.XRA", 83, 0, 8, "1e308", 801},
                      Huge_Count{"tof_1e300", "tof_two_banks", "twobanks.pcr", "pbso4_banks.dat", 10, 12, 12, "1e300", 7},
                      Huge_Count{"tof_1e308", "tof_two_banks", "twobanks.pcr", "pbso4_banks.dat", 10, 12, 12, "1e308", 7}),
    [](const ::testing::TestParamInfo<Huge_Count>& p) { return std::string(p.param.name); });

}  // namespace
