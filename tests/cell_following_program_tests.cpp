// Whole-program tests of the factors of a reflection that depend on the cell (the Lorentz and
// polarisation factor, d^4 of time of flight): a refinement of the cell ends at one scale whatever
// cell it starts from, and the control file it writes continues it (the second run's first cycle
// is the first run's last), for constant wavelength and time of flight.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;
namespace fs = std::filesystem;

std::string int_field(int v) {
  std::string t = std::to_string(v);
  return std::string(t.size() < 4 ? 4 - t.size() : 1, ' ') + t;
}

// The control file with its Pcr flag set to 1 (the line under "!Ipr Ppl Ioc Mat Pcr ...").
void set_pcr_flag(const fs::path& pcr) {
  std::vector<std::string> lines = lines_of(read_file(pcr));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind("!Ipr Ppl Ioc Mat Pcr", 0) != 0) continue;
    std::vector<double> f = numbers_of(lines[i + 1]);
    ASSERT_GT(f.size(), 4u);
    f[4] = 1.0;
    std::string l;
    for (double v : f) l += int_field(static_cast<int>(std::lround(v)));
    lines[i + 1] = l;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_text(pcr, text);
}

// The control file with the cell lengths of its (one) phase set to the given values.
void set_cell(const fs::path& pcr, const std::array<double, 3>& abc) {
  std::vector<std::string> lines = lines_of(read_file(pcr));
  bool done = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find("#Cell Info") == std::string::npos) continue;
    char l[128];
    std::snprintf(l, sizeof l, "%11.6f%11.6f%11.6f  90.000000  90.000000  90.000000", abc[0], abc[1], abc[2]);
    lines[i + 1] = l;
    done = true;
  }
  ASSERT_TRUE(done) << pcr;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_text(pcr, text);
}

// The scale factor of the summary and its standard deviation.
std::pair<double, double> summary_scale(const fs::path& summary) {
  const std::regex r(R"([Oo]verall scale factor :\s*([0-9.E+-]+)\s+([0-9.E+-]+))");
  for (const std::string& l : lines_of(read_file(summary))) {
    std::smatch m;
    if (std::regex_search(l, m, r)) return {std::stod(m[1]), std::stod(m[2])};
  }
  ADD_FAILURE() << "no scale factor in " << summary;
  return {0.0, 0.0};
}

// The time-of-flight pattern that the example's simulation job makes, in dir.
bool simulate_tof(const fs::path& dir) {
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "tof_simulation";
  for (const char* f : {"tofsim.pcr", "toffit.pcr"}) fs::copy_file(example / f, dir / f);
  const Run_Result made = run_program(dir, {"tofsim"});
  EXPECT_EQ(made.status, 0) << made.output;
  if (made.status != 0 || !fs::exists(dir / "tofsim.sim")) return false;
  use_kept_draw(dir, "tofsim");
  return !::testing::Test::HasFatalFailure();
}

// A scale refined from a cell 0.1 % too large and one 0.1 % too small is the scale refined
// from the cell that made the pattern: the d^4 factor follows the refined cell (frozen at the
// starting cell, the scale moved by 4 da/a, about 4 standard deviations).
TEST(CellFollowingProgram, TofScaleDoesNotDependOnTheStartingCell) {
  const fs::path dir = scratch("cell_start_tof");
  ASSERT_TRUE(simulate_tof(dir));
  const std::array<double, 3> cell = {8.48, 5.398, 6.958};
  std::vector<std::pair<double, double>> scales;
  for (double f : {1.001, 0.999, 1.0}) {
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_simulation" / "toffit.pcr", dir / "toffit.pcr",
                  fs::copy_options::overwrite_existing);
    set_cell(dir / "toffit.pcr", {cell[0] * f, cell[1] * f, cell[2] * f});
    const Summary s = refine_to_convergence(dir, {"toffit", "tofsim.sim"}, "toffit.sum");
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.cell[k], cell[k], 3.0 * s.cell_sigma[k]) << f;
    scales.push_back(summary_scale(dir / "toffit.sum"));
  }
  const double exact = scales.back().first, sigma = scales.back().second;
  ASSERT_GT(sigma, 0.0);
  for (const auto& [scale, s] : scales) EXPECT_LE(std::abs(scale - exact), 0.2 * sigma) << scale << " against " << exact;
  fs::remove_all(dir);
}

struct Continuation_Case {
  const char* name;
  const char* example;
  const char* code;
  const char* data;
  std::array<double, 3> cell_factors;  // the starting cell lengths times these (zeros: as the example has them)
};

void PrintTo(const Continuation_Case& c, std::ostream* os) { *os << c.name; }

class WrittenControlFile : public ::testing::TestWithParam<Continuation_Case> {};

// A job that refines the cell, run again from the control file it wrote, starts where it ended:
// the second run's first cycle has the first run's last chi2 (the written values differ from the
// refined ones only by their rounding to the file's formats, far below the last printed digit).
// The time-of-flight start is stretched unevenly, so that no scale can make up for a d^4 factor
// of the starting cell.
TEST_P(WrittenControlFile, ContinuesTheRunThatWroteIt) {
  const Continuation_Case& c = GetParam();
  const fs::path dir = scratch(std::string("continue_") + c.name);
  const std::string code = c.code;
  std::vector<std::string> args = {code};
  if (std::string(c.example) == "tof_simulation") {
    ASSERT_TRUE(simulate_tof(dir));
    args.push_back("tofsim.sim");
  } else {
    if (!prepare_example(dir, c.example, code + ".pcr", c.data)) GTEST_SKIP() << c.data << " is not available";
    args.push_back(c.data);
  }
  if (c.cell_factors[0] != 0.0) {
    const auto& f = c.cell_factors;
    set_cell(dir / (code + ".pcr"), {8.48 * f[0], 5.398 * f[1], 6.958 * f[2]});
  }
  set_pcr_flag(dir / (code + ".pcr"));
  const Run_Result first = run_program(dir, args);
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("Convergence reached at this CYCLE"), std::string::npos) << first.output;
  const Run_Result second = run_program(dir, args);
  ASSERT_EQ(second.status, 0) << second.output;
  const std::vector<double> before = global_chi2(first.output), after = global_chi2(second.output);
  ASSERT_GE(before.size(), 2u);
  ASSERT_FALSE(after.empty());
  // Within the digits of the console's chi2 (0.996 and 0.9958 are the same end): the counting
  // noise of each simulation differs, and with it where the rounding falls.
  EXPECT_NEAR(after.front(), before.back(), 5.0e-4 * before.back()) << "first run ended at " << before.back();
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    CellRefined, WrittenControlFile,
    ::testing::Values(Continuation_Case{"cw", "pbso4_neutron", "pbso4n", "PBSO4.CWN", {0.0, 0.0, 0.0}},
                      Continuation_Case{"tof", "tof_simulation", "toffit", "", {1.003, 0.997, 1.0}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The first number after key in text (NaN when key is missing).
double number_after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return std::nan("");
  return std::stod(text.substr(at + key.size()));
}

// The summary of a run that refines the cell gives the density of the starting cell, as the
// listing does, and the control file it writes carries the run's Bragg R of the phase.
TEST(CellFollowingProgram, SummaryAndControlFileCarryTheRefinedResults) {
  const fs::path dir = scratch("refined_results");
  if (!prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN")) GTEST_SKIP() << "PBSO4.CWN is not available";
  set_pcr_flag(dir / "pbso4n.pcr");
  const Run_Result run = run_program(dir, {"pbso4n", "PBSO4.CWN"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string sum = read_file(dir / "pbso4n.sum"), out = read_file(dir / "pbso4n.out"),
                    pcr = read_file(dir / "pbso4n.pcr");
  // The density is of the starting cell, written at the set-up to the listing and the summary.
  const double start = number_after(out, " => The density (volumic mass) of the compound is:");
  const double summary = number_after(sum, " => The density (volumic mass) of phase 1 is:");
  ASSERT_FALSE(std::isnan(start)) << out;
  EXPECT_EQ(summary, start) << sum;
  EXPECT_EQ(sum.find(" => The density (volumic mass)"), sum.rfind(" => The density (volumic mass)"));
  // The written R_Bragg is the one of the run's last cycle.
  const double written = number_after(pcr, "==> Current R_Bragg for Pattern#  1:");
  const std::string key = "=>    Bragg R-factor:";
  const std::size_t last = run.output.rfind(key);
  ASSERT_NE(last, std::string::npos) << run.output;
  const double reported = std::stod(run.output.substr(last + key.size()));
  ASSERT_FALSE(std::isnan(written)) << pcr;
  EXPECT_GT(written, 0.5);
  EXPECT_NEAR(written, reported, 0.0051);
  fs::remove_all(dir);
}

// The summary of a refinement of integrated intensities gives their agreement factors, not the
// empty blocks of a profile's (no points: "N-P+C" of minus the parameters).
TEST(CellFollowingProgram, IntegratedIntensitySummaryHasNoProfileFactors) {
  const fs::path dir = scratch("integrated_summary");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal";
  for (const char* f : {"pbso4sx.pcr", "pbso4sxfit.pcr"}) fs::copy_file(example / f, dir / f);
  const Run_Result made = run_program(dir, {"pbso4sx"});
  ASSERT_EQ(made.status, 0) << made.output;
  const Run_Result fit = run_program(dir, {"pbso4sxfit", "pbso4sx"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  const std::string sum = read_file(dir / "pbso4sxfit.sum");
  EXPECT_NE(sum.find("R-Factors and Chi2 for Integrated Intensity Pattern #  1"), std::string::npos) << sum;
  for (const char* profile : {"RELIABILITY FACTORS", "N-P+C", "Conventional Rietveld", "DW-Stat."})
    EXPECT_EQ(sum.find(profile), std::string::npos) << profile << "\n" << sum;
  fs::remove_all(dir);
}

}  // namespace
