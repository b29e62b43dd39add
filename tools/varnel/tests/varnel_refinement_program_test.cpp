// The PbSO4 neutron pattern against the refinement program's simulation of the same structure
// and instrument (same widths, no asymmetry, a flat background, Poisson counting noise from its
// fixed seed): after one scale the two must agree within the counting noise.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/varnel/tests/pbso4_structure.h"
#include "tools/varnel/varnel.h"
#include "tests/scratch_folders.h"

#ifdef TAVREL_EXE
namespace fs = std::filesystem;
using namespace varnel;

namespace {

int run_in(const fs::path& dir, std::vector<std::string> args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::FILE* null = std::freopen("/dev/null", "w", stdout);
    (void)null;
    std::vector<char*> argv;
    std::string exe = TAVREL_EXE;
    argv.push_back(exe.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The simulated counts: a header of start, step, end and title, then the counts.
std::vector<double> simulated_counts(const fs::path& sim) {
  std::ifstream in(sim);
  std::string line;
  std::getline(in, line);
  std::vector<double> y;
  for (double v; in >> v;) y.push_back(v);
  return y;
}

}  // namespace

TEST(VarnelRefinementProgram, PbSO4PatternIsTheRefinementProgramsUpToAScale) {
  const fs::path dir = fs::path(testing::TempDir()) / ("varnel_pbso4_" + std::to_string(getpid()));
  scratch_folders::removed_after(dir);
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The example's simulation job with a flat background of 300.
  std::ifstream src(fs::path(KSX_EXAMPLES_DIR) / "pbso4_simulation" / "pbso4sim.pcr");
  std::ostringstream job;
  const std::regex bkg(R"(^(\s+[0-9.]+)\s+[0-9.]+(\s+0\.00)$)");
  int n = 0;
  for (std::string l; std::getline(src, l); ++n) {
    if (n > 10 && n < 35) l = std::regex_replace(l, bkg, "$1    300.000$2");
    job << l << "\n";
  }
  std::ofstream(dir / "pbso4sim.pcr") << job.str();
  ASSERT_EQ(run_in(dir, {"pbso4sim"}), 0);

  Varnel_Data d;
  Set_Start_Values(d.job);
  const Site sites[] = {{"Pb", "Pb", {0.1879, 0.25, 0.1673}, 0.5}, {"S", "S", {0.0633, 0.25, 0.6842}, 0.5},
                        {"O1", "O", {0.9083, 0.25, 0.5958}, 0.5},  {"O2", "O", {0.1943, 0.25, 0.5433}, 0.5},
                        {"O3", "O", {0.0810, 0.0265, 0.8089}, 1.0}};
  set_pbso4_structure(d, sites, 0.78957);
  auto& j = d.job;
  j.lambda = 1.909;
  j.u = 0.12;
  j.v = -0.4;
  j.w = 0.4;
  j.x = 0.0;
  j.ls = j.lambda * 57.29577951308232 / 0.05;  // the Lorentzian 0.05 / cos(theta)
  j.gs = 1e30;                                 // no Gaussian size term
  j.thmin = 10.0;
  j.step = 0.05;
  j.thmax = 155.9;
  Update_Max_Stl(j);
  d.powfile = (dir / "pbso4.dat").string();
  d.code = (dir / "pbso4").string();
  Calc_Powder_Pattern(d, 1);
  ASSERT_EQ(d.state, 0);
  const auto& mine = d.pattern.ycalc;
  ASSERT_EQ(mine.size(), 2919u);
  const auto theirs = simulated_counts(dir / "pbso4sim.sim");
  ASSERT_EQ(theirs.size(), 2919u);

  // One scale fitted with Poisson weights; then the reduced chi-square of the difference is
  // that of counting noise, and no point is off by more than seven standard deviations of the
  // model's counts. The refinement program draws new noise on every run, so the bound is one
  // that counting noise alone passes on every run (five, on 2919 points, failed one run in 60).
  double num = 0, den = 0, top = 0;
  for (int i = 0; i < 2919; ++i) {
    const double w = 1.0 / std::max(theirs[i], 1.0);
    num += w * (theirs[i] - 300.0) * mine[i];
    den += w * mine[i] * mine[i];
    top = std::max(top, theirs[i] - 300.0);
  }
  const double k = num / den;
  ASSERT_GT(top, 1000.0);
  double chi2 = 0, worst = 0;
  int off = 0;
  for (int i = 0; i < 2919; ++i) {
    const double r = (theirs[i] - 300.0 - k * mine[i]) / std::sqrt(std::max(theirs[i], 1.0));
    chi2 += r * r;
    const double z = (theirs[i] - 300.0 - k * mine[i]) / std::sqrt(300.0 + k * mine[i]);
    worst = std::max(worst, std::abs(z));
    if (std::abs(z) > 7.0) ++off;
  }
  chi2 /= 2918;
  RecordProperty("reduced_chi2", std::to_string(chi2));
  RecordProperty("scale", std::to_string(k));
  RecordProperty("worst_deviation", std::to_string(worst));
  EXPECT_LT(chi2, 1.3) << "scale " << k;
  EXPECT_GT(chi2, 0.7) << "scale " << k;
  EXPECT_EQ(off, 0);
  fs::remove_all(dir);
}
#endif
