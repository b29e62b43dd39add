// Whole-program tests of time-of-flight and energy-dispersive jobs: patterns that the program
// calculates from the published PbSO4 structure with counting noise, refined back from a
// perturbed start, the control file the refinement writes run again, two banks of a multi-bank
// file refined together, and a nuclear and an antiferromagnetic phase on one time-of-flight
// pattern.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;
namespace fs = std::filesystem;

struct Truth {
  const char* name;
  double x, y, z, b;
};
// The published coordinates (Hill 1992) with the displacement parameters of each job.
std::vector<Truth> pbso4(double b_pb, double b_s, double b_o) {
  return {{"Pb", 0.1879, 0.25, 0.1673, b_pb},
          {"S", 0.0633, 0.25, 0.6842, b_s},
          {"O1", 0.9083, 0.25, 0.5958, b_o},
          {"O2", 0.1943, 0.25, 0.5433, b_o},
          {"O3", 0.0810, 0.0265, 0.8089, b_o}};
}

void within_three_sigma(double refined, double sigma, double truth, const std::string& what) {
  EXPECT_GT(sigma, 0.0) << what;
  EXPECT_LE(std::abs(refined - truth), 3.0 * sigma) << what << " " << refined << " (" << sigma << ")";
}

// The scale factors of the summary in order ("Overall scale factor :" or "overall ...").
std::vector<std::pair<double, double>> scales(const std::string& summary) {
  std::vector<std::pair<double, double>> v;
  const std::regex r(R"([Oo]verall scale factor :\s*([0-9.E+-]+)\s+([0-9.E+-]+))");
  for (const std::string& l : lines_of(summary)) {
    std::smatch m;
    if (std::regex_search(l, m, r)) v.emplace_back(std::stod(m[1]), std::stod(m[2]));
  }
  return v;
}

// Every refined structure value, the cell and the scale factors back to the values that made the
// pattern within three standard deviations.
void expect_published(const fs::path& summary_file, const std::vector<Truth>& truth,
                      const std::vector<double>& scale_truth) {
  const Summary s = read_summary(summary_file);
  const double cell[3] = {8.48, 5.398, 6.958};
  for (int k = 0; k < 3; ++k) within_three_sigma(s.cell[k], s.cell_sigma[k], cell[k], "cell");
  const auto sc = scales(read_file(summary_file));
  ASSERT_EQ(sc.size(), scale_truth.size());
  for (std::size_t k = 0; k < sc.size(); ++k)
    within_three_sigma(sc[k].first, sc[k].second, scale_truth[k], "scale " + std::to_string(k + 1));
  for (const Truth& t : truth) {
    const auto it = s.atoms.find(t.name);
    ASSERT_NE(it, s.atoms.end()) << t.name;
    const Refined_Atom& r = it->second;
    const std::string name = t.name;
    within_three_sigma(r.x - std::round(r.x - t.x), r.sx, t.x, name + " x");
    within_three_sigma(r.z, r.sz, t.z, name + " z");
    if (name == "O3") within_three_sigma(r.y, r.sy, t.y, name + " y");
    else EXPECT_EQ(r.y, 0.25) << name;
    within_three_sigma(r.b, r.sb, t.b, name + " Biso");
  }
}

std::string fixed_int(double v) {
  std::string t = std::to_string(static_cast<int>(std::lround(v)));
  return std::string(t.size() < 4 ? 4 - t.size() : 1, ' ') + t;
}

// The control file with its Pcr flag set to 1.
void write_pcr_flag(const fs::path& pcr) {
  std::vector<std::string> lines = lines_of(read_file(pcr));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    // "!Ipr Ppl Ioc Mat Pcr ..." of one pattern, "!Mat Pcr ..." of several.
    std::size_t at = 0;
    if (lines[i].rfind("!Mat Pcr", 0) == 0) at = 1;
    else if (lines[i].rfind("!Ipr Ppl Ioc Mat Pcr", 0) == 0) at = 4;
    else continue;
    std::vector<double> f = numbers_of(lines[i + 1]);
    ASSERT_GT(f.size(), at);
    f[at] = 1.0;
    std::string l;
    for (double v : f) l += fixed_int(v);
    lines[i + 1] = l;
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  write_text(pcr, text);
}

// The job run with Pcr = 1, then again from the control file it wrote: the second run starts
// where the first ended (its first cycle's chi2 is the first run's last), which is far from
// where the first started.
void expect_continuation(const fs::path& dir, const std::vector<std::string>& args,
                         const std::string& first_console) {
  const std::vector<double> before = global_chi2(first_console);
  const Run_Result again = run_program(dir, args);
  ASSERT_EQ(again.status, 0) << again.output;
  const std::vector<double> after = global_chi2(again.output);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_GT(before.front(), 2.0 * before.back());
  EXPECT_NEAR(after.front(), before.back(), 0.01 * before.back());
}

struct Sim_Fit_Case {
  const char* example;
  const char* sim, * fit;
  std::vector<Truth> truth;
  double scale;
};

class SimulatedPatterns : public ::testing::TestWithParam<Sim_Fit_Case> {};

TEST_P(SimulatedPatterns, ReturnToThePublishedStructureAndContinueFromTheWrittenControlFile) {
  const Sim_Fit_Case& c = GetParam();
  const fs::path dir = scratch(std::string(c.example));
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / c.example;
  const std::string sim = c.sim, fit = c.fit;
  for (const std::string& f : {sim + ".pcr", fit + ".pcr"}) fs::copy_file(example / f, dir / f);
  const Run_Result made = run_program(dir, {sim});
  ASSERT_EQ(made.status, 0) << made.output;
  ASSERT_TRUE(fs::exists(dir / (sim + ".sim")));
  use_kept_draw(dir, sim);
  write_pcr_flag(dir / (fit + ".pcr"));
  const Run_Result refined = run_program(dir, {fit, sim + ".sim"});
  ASSERT_EQ(refined.status, 0) << refined.output;
  EXPECT_NE(refined.output.find("Convergence reached at this CYCLE"), std::string::npos) << refined.output;
  const Summary s = read_summary(dir / (fit + ".sum"));
  EXPECT_GT(s.chi2, 0.8);
  EXPECT_LT(s.chi2, 1.2);
  expect_published(dir / (fit + ".sum"), c.truth, {c.scale});
  expect_continuation(dir, {fit, sim + ".sim"}, refined.output);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    TofAndEnergy, SimulatedPatterns,
    ::testing::Values(Sim_Fit_Case{"tof_simulation", "tofsim", "toffit", pbso4(0.78957, 0.78957, 0.78957), 10.0},
                      Sim_Fit_Case{"ed_simulation", "edsim", "edfit", pbso4(1.2, 0.6, 1.5), 0.002}),
    [](const auto& case_info) { return std::string(case_info.param.sim); });

// The multi-bank file made from the two simulated banks as the example's README says: under
// "BANK b n", the time of flight, the count and sqrt(max(count, 1)) of every point.
std::string multibank_file(const fs::path& dir) {
  std::string text =
      "PbSO4, two time-of-flight banks calculated by tavrel from bank1sim.pcr and bank2sim.pcr\n"
      "Counts with Poisson noise; sigma = sqrt(max(count, 1)); fac_y 1.0\n";
  int bank = 0;
  for (const char* sim : {"bank1sim.sim", "bank2sim.sim"}) {
    std::istringstream in(read_file(dir / sim));
    double start = 0.0, step = 0.0, end = 0.0;
    in >> start >> step >> end;
    std::string title;
    std::getline(in, title);
    std::vector<long long> counts;
    for (long long c; in >> c;) counts.push_back(c);
    text += "BANK " + std::to_string(++bank) + " " + std::to_string(counts.size()) + "\n";
    for (std::size_t i = 0; i < counts.size(); ++i) {
      char line[64];
      const double c = static_cast<double>(counts[i]);
      std::snprintf(line, sizeof line, "%12.3f%12.1f%10.3f\n", start + static_cast<double>(i) * step, c,
                    std::sqrt(std::max(c, 1.0)));
      text += line;
    }
  }
  return text;
}

// Two banks of one multi-bank file (two patterns naming the same file) refined together: the
// shipped file is the one the two simulation jobs make, the shared structure and cell and each
// bank's scale return to the values that made the data, and the written control file goes on.
TEST(TofProgram, TwoBanksOfAMultibankFileRefineTogether) {
  const fs::path dir = scratch("tof_two_banks");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "tof_two_banks";
  for (const char* f : {"bank1sim.pcr", "bank2sim.pcr", "twobanks.pcr", "pbso4_banks.dat"})
    fs::copy_file(example / f, dir / f);
  for (const char* sim : {"bank1sim", "bank2sim"}) {
    const Run_Result r = run_program(dir, {sim});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  // The same banks, each run with its own counting noise: the same lines and x values, the
  // counts within their noise.
  {
    const std::vector<std::string> made = lines_of(multibank_file(dir)), shipped = lines_of(read_file(dir / "pbso4_banks.dat"));
    ASSERT_EQ(made.size(), shipped.size());
    std::vector<double> made_counts, shipped_counts;
    for (std::size_t i = 0; i < made.size(); ++i) {
      const std::vector<double> a = numbers_of(made[i]), b = numbers_of(shipped[i]);
      if (a.size() != 3 || b.size() != 3 || made[i].rfind("BANK", 0) == 0) {
        EXPECT_EQ(made[i], shipped[i]);
        continue;
      }
      EXPECT_EQ(a[0], b[0]) << shipped[i];
      made_counts.push_back(a[1]);
      shipped_counts.push_back(b[1]);
    }
    EXPECT_TRUE(counts_agree_within_noise(made_counts, shipped_counts));
  }
  write_pcr_flag(dir / "twobanks.pcr");
  const Run_Result refined = run_program(dir, {"twobanks"});
  ASSERT_EQ(refined.status, 0) << refined.output;
  EXPECT_NE(refined.output.find("Convergence reached at this CYCLE"), std::string::npos) << refined.output;
  const std::string out = read_file(dir / "twobanks.out");
  EXPECT_NE(out.find("Format ISIS multi-bank"), std::string::npos);
  expect_published(dir / "twobanks.sum", pbso4(0.78957, 0.78957, 0.78957), {10.0, 6.0});
  expect_continuation(dir, {"twobanks"}, refined.output);
  fs::remove_all(dir);
}

// F2(calc) of the reflection list of a phase (<code><phase>.hkl), by h k l.
std::map<std::string, double> listed_f2(const fs::path& hkl) {
  std::map<std::string, double> f2;
  const std::vector<std::string> lines = lines_of(read_file(hkl));
  for (std::size_t i = 6; i < lines.size(); ++i) {
    const std::vector<double> v = numbers_of(lines[i]);
    if (v.size() < 7) continue;
    f2[std::to_string(std::lround(v[0])) + " " + std::to_string(std::lround(v[1])) + " " +
       std::to_string(std::lround(v[2]))] = v[6];
  }
  return f2;
}

// MnO on a time-of-flight pattern: the nuclear phase and the antiferromagnetic phase
// (k = 1/2 1/2 1/2, 4.58 muB along [1 -1 0]) are calculated together and refined back from a
// perturbed start. The magnetic reflections have the squared structure factors of the
// constant-wavelength job of the same structure (their form factor taken at the d-spacing of the
// reflection), the (1/2 1/2 1/2) stands at the time of flight of d = 2a/sqrt(3), and the refined
// structure, moment and widths return to the values that made the pattern. (The background
// heights are not compared: weights from the observed counts bias a level of 200 counts by about
// one count, several of its standard deviations over 4000 points.)
TEST(TofProgram, MagneticPhaseOnATimeOfFlightPattern) {
  const fs::path dir = scratch("tof_mno");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mno_tof";
  for (const char* f : {"mnotofsim.pcr", "mnotoffit.pcr"}) fs::copy_file(example / f, dir / f);
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic" / "mnosim.pcr", dir / "mnosim.pcr");
  for (const char* job : {"mnotofsim", "mnosim"}) {
    const Run_Result r = run_program(dir, {job});
    ASSERT_EQ(r.status, 0) << r.output;
  }
  const auto tof_f2 = listed_f2(dir / "mnotofsim2.hkl");
  const auto cw_f2 = listed_f2(dir / "mnosim2.hkl");
  ASSERT_TRUE(tof_f2.count("0 0 0") && tof_f2.count("-1 -1 1") && tof_f2.count("0 -2 0"));
  int common = 0;
  for (const auto& [hkl, f2] : cw_f2) {
    const auto it = tof_f2.find(hkl);
    if (it == tof_f2.end()) continue;
    ++common;
    EXPECT_NEAR(it->second, f2, 1e-3 * f2 + 2e-3) << hkl;
  }
  EXPECT_GE(common, 20);

  // The counts peak at the (1/2 1/2 1/2): T = Zero + Dtt1 d + Dtt2 d^2 with d = 2a/sqrt(3).
  {
    std::istringstream in(read_file(dir / "mnotofsim.sim"));
    double start = 0.0, step = 0.0, end = 0.0;
    in >> start >> step >> end;
    std::string title;
    std::getline(in, title);
    std::vector<double> counts;
    for (double c; in >> c;) counts.push_back(c);
    ASSERT_EQ(counts.size(), 4001u);
    const double d = 2.0 * 4.4457 / std::sqrt(3.0);
    const double T = 5.0 + 5000.0 * d - d * d;
    const auto top = std::max_element(counts.begin(), counts.end());
    EXPECT_NEAR(start + step * static_cast<double>(top - counts.begin()), T, 60.0);
  }

  use_kept_draw(dir, "mnotofsim");
  write_pcr_flag(dir / "mnotoffit.pcr");
  const Run_Result fit = run_program(dir, {"mnotoffit", "mnotofsim.sim"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  const std::vector<double> chi2 = cycle_chi2(fit.output);
  ASSERT_FALSE(chi2.empty());
  EXPECT_GT(chi2.back(), 0.8);
  EXPECT_LT(chi2.back(), 1.2);
  const auto values = final_values(read_file(dir / "mnotoffit.out"));
  const std::map<std::string, double> truth = {
      {"Scale_ph1_pat1", 20.0},   {"Zero_pat1", 5.0},      {"Cell_A_ph1_pat1", 4.4457},
      {"Sig-1_ph1_pat1", 60.0},   {"Biso_Mn_ph1", 0.40},   {"Biso_O_ph1", 0.60},
      {"Rx_Mn_ph2", 4.58 / std::sqrt(2.0)}};
  for (const auto& [name, t] : truth) {
    const auto it = values.find(name);
    ASSERT_NE(it, values.end()) << name;
    within_three_sigma(it->second.value, it->second.sigma, t, name);
  }
  expect_continuation(dir, {"mnotoffit", "mnotofsim.sim"}, fit.output);
  fs::remove_all(dir);
}

}  // namespace
