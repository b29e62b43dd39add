// Whole-program tests of the final pass: the peak positions of its reflection analysis with the
// phase-dependent shifts, and the simulated-pattern files of a run with several patterns.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;
namespace fs = std::filesystem;

// The rows of the listing's reflection tables: every line of 15 numbers.
std::vector<std::vector<double>> listed_rows(const fs::path& out) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(read_file(out));
  for (std::string l; std::getline(in, l);) {
    const std::vector<double> n = numbers_of(l);
    if (n.size() == 15 && !l.empty() && l[0] == ' ') rows.push_back(n);
  }
  return rows;
}

// The zero, cosine and sine displacement shifts of the PbSO4 X-ray pattern split between the
// pattern and its phase: the peaks stand where the cycle puts them, at the sum of both, so the
// final analysis divides the counts alike and lists the same observed intensities.
TEST(ResultFixes, PhaseShiftsMoveTheAnalysedPeaksAsTheyMoveTheCycle) {
  const fs::path dir = scratch("fixes_phase_shift");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  const std::string base = read_file(dir / "pbso4.pcr");
  struct Split {
    const char* name;
    const char* pattern;  // Zero, SyCos, SySin of the pattern
    const char* phase;    // Zero_ph, SyCos_ph, SySin_ph
  };
  const Split splits[] = {
      {"onpattern", "  0.0300  21.00  0.02000  491.00  0.01000    0.00", "   0.000000   0.000000   0.000000"},
      {"onphase", " -0.0200  21.00 -0.01000  491.00 -0.02000    0.00", "   0.050000   0.030000   0.030000"},
  };
  std::vector<std::vector<std::vector<double>>> tables;
  for (const Split& s : splits) {
    std::string pcr = replace_start(base, " 30  0.10", "  2  0.10");
    pcr = replace_start(pcr, "  0.0000  21.00  0.00000  491.00  0.00000    0.00", s.pattern);
    pcr = replace_start(pcr, "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   5   0",
                        "   5   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   5   1\n!\n"
                        "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                        "   0   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      1      0");
    pcr = replace_start(pcr, "   501.00     0.00   471.00   481.00     0.00     0.00",
                        "   501.00     0.00   471.00   481.00     0.00     0.00\n"
                        "!      Zero_ph      SyCos_ph      SySin_ph\n" +
                            std::string(s.phase) + "\n       0.00       0.00       0.00");
    const std::string code = s.name;
    write_text(dir / (code + ".pcr"), pcr);
    const Run_Result run = run_program(dir, {code, "PBSO4.XRA"});
    ASSERT_EQ(run.status, 0) << run.output;
    tables.push_back(listed_rows(dir / (code + ".out")));
  }
  ASSERT_GT(tables[0].size(), 300u);
  ASSERT_EQ(tables[0].size(), tables[1].size());
  for (std::size_t i = 0; i < tables[0].size(); ++i) {
    const std::vector<double>&a = tables[0][i], &b = tables[1][i];
    ASSERT_EQ(a[2] * 10000 + a[3] * 100 + a[4], b[2] * 10000 + b[3] * 100 + b[4]);
    // Icalc, Iobs, Sigma
    for (int c : {9, 10, 11}) EXPECT_NEAR(a[c], b[c], 1.0e-4 * std::abs(a[c]) + 0.15) << i << " column " << c;
  }
  fs::remove_all(dir);
}

// Two simulated patterns: each writes its own file, named with its pattern number, holding its
// own range and points.
TEST(ResultFixes, TwoSimulatedPatternsWriteOneFileEach) {
  const fs::path dir = scratch("fixes_two_sims");
  std::string pcr = read_file(fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks" / "twobanks.pcr");
  pcr = replace_start(pcr, "   1   0   0   0   0   0   0", "   1   1   0   0   0   0   0");
  for (const char* p : {"1", "2"})
    pcr = replace_start(pcr, "  -1   9   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt# " + std::string(p),
                        "  -3   9   0   0   0   0   0   0   0   0   1   0   0   0  !-> Patt# " + std::string(p));
  write_text(dir / "twosim.pcr", pcr);
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks" / "pbso4_banks.dat", dir / "pbso4_banks.dat");
  const Run_Result run = run_program(dir, {"twosim"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(fs::exists(dir / "twosim.sim"));
  struct Range {
    const char* file;
    double first, step, last;
  };
  for (const Range& r : {Range{"twosim_1.sim", 5000.0, 6.0, 19994.0}, Range{"twosim_2.sim", 3000.0, 8.0, 13992.0}}) {
    SCOPED_TRACE(r.file);
    ASSERT_TRUE(fs::exists(dir / r.file));
    std::istringstream in(read_file(dir / r.file));
    double first = 0, step = 0, last = 0;
    in >> first >> step >> last;
    EXPECT_DOUBLE_EQ(first, r.first);
    EXPECT_DOUBLE_EQ(step, r.step);
    EXPECT_DOUBLE_EQ(last, r.last);
    std::string rest;
    std::getline(in, rest);  // the title
    std::size_t points = 0;
    for (double c; in >> c; ++points) EXPECT_GE(c, 0.0);
    EXPECT_EQ(points, static_cast<std::size_t>(std::lround((r.last - r.first) / r.step)) + 1);
  }
  fs::remove_all(dir);
}

}  // namespace
