// The PbSO4 X-ray pattern of varnel against the refinement program's own calculation of the same
// model, run in this process: an X-ray calculation job without noise, one wavelength, no
// asymmetry, the polarisation 1 + cos^2 2theta (monochromator term 1), the Thompson-Cox-Hastings pseudo-Voigt with
// the same U V W X, the Lorentzian size as Y / cos(theta) and the Gaussian size as
// GauSiz / cos^2(theta), scale 1/V, no background and the peak base of varnel's window.
//
// Both programs place the peaks from single-precision angles (varnel its arcsine, the refinement
// program with 360/pi taken as 114.59155, 8e-8 of 2theta low), up to about 1e-5 degrees apart;
// each point is therefore allowed, beyond 1e-6 of its value, the change that a shift of
// 2e-7 x 2theta + 2e-6 degrees makes on the steep flanks around it. The sums of the two patterns,
// which no shift changes, agree to 1e-6.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tools/varnel/tests/pbso4_structure.h"
#include "tools/varnel/varnel.h"
#include "tests/scratch_folders.h"

namespace fs = std::filesystem;
using namespace varnel;

namespace {

constexpr double Deg = 57.29577951308232;

// The example's structure (examples/pbso4_xray).
const Site Sites[] = {{"Pb", "PB", {0.1882, 0.25, 0.1670}, 0.5}, {"S", "S", {0.0630, 0.25, 0.6860}, 0.5},
                      {"O1", "O", {-0.0950, 0.25, 0.6000}, 0.5}, {"O2", "O", {0.1810, 0.25, 0.5430}, 0.5},
                      {"O3", "O", {0.0850, 0.0260, 0.8060}, 1.0}};
constexpr double Biso = 0.78957;

// The job both programs calculate.
Varnel_Job pbso4_job() {
  Varnel_Job j;
  j.title = "PbSO4 equal";
  j.radiation = 0;
  j.lambda = 1.54056;
  j.u = 0.01;
  j.v = -0.01;
  j.w = 0.01;
  j.x = 0.001;
  j.ls = 2000.0;
  j.gs = 3000.0;
  j.thmin = 10.0;
  j.step = 0.025;
  j.thmax = 150.0;
  j.bkg = 0.0;
  Update_Max_Stl(j);
  return j;
}

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// The refinement program's control file of the same model.
std::string control_file(const Varnel_Job& j, double scale, double wdt) {
  const double k = j.lambda * Deg;
  std::string s;
  s += "PbSO4 equal\n";
  s += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n";
  s += "   2   7   1   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n";
  s += "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n";
  s += "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n";
  s += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n";
  s += fmt(" %.6f", j.lambda) + fmt(" %.6f", j.lambda) + "  0.00000   70.000" + fmt(" %8.3f", wdt) +
       "  1.0000  0.0000    0.00    0.0000  0.0000\n";
  s += "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n";
  s += "  1  0.10  1.00  1.00  1.00  1.00" + fmt(" %11.4f", j.thmin) + fmt(" %10.6f", j.step) +
       fmt(" %10.4f", j.thmax) + "   0.000   0.000\n";
  s += "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n";
  s += "    1.0000      0.000      0.00\n  179.0000      0.000      0.00\n";
  s += "!\n    0    !Number of refined parameters\n!\n";
  s += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n";
  s += "  0.0000   0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n";
  s += "!-------------------------------------------------------------------------------\n";
  s += "PbSO4\n!\n";
  s += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
  s += "   5   0   0 0.0 0.0 1.0   0   0   0   0   0        0.00   0   7   0\n!\n";
  s += "P n m a                  <--Space group symbol\n";
  s += "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
  for (const auto& a : Sites) {
    char b[200];
    std::snprintf(b, sizeof b, "%-6s %-6s %8.5f %8.5f %8.5f %8.5f %8.5f   0   0   0    0\n", a.lab, a.chem,
                  a.x[0], a.x[1], a.x[2], Biso, a.occ);
    s += b;
    s += "                  0.00     0.00     0.00     0.00     0.00\n";
  }
  s += "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n";
  s += fmt(" %.12e", scale) + "  0.00000   0.00000   0.00000   0.00000   0.00000       0\n";
  s += "     0.00000      0.00     0.000     0.000     0.000     0.000\n";
  s += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n";
  s += fmt(" %.10f", j.u) + fmt(" %.10f", j.v) + fmt(" %.10f", j.w) + fmt(" %.10f", j.x) +
       fmt(" %.12e", k / j.ls) + fmt(" %.12e", (k / j.gs) * (k / j.gs)) + "   0.000000    0\n";
  s += "       0.00       0.00       0.00       0.00       0.00      0.000      0.000\n";
  s += "!     a          b         c        alpha      beta       gamma      #Cell Info\n";
  s += fmt(" %.6f", Pbso4_Cell[0]) + fmt(" %.6f", Pbso4_Cell[1]) + fmt(" %.6f", Pbso4_Cell[2]) +
       "  90.000000  90.000000  90.000000\n";
  s += "        0.00       0.00       0.00    0.00000    0.00000    0.00000\n";
  s += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n";
  s += "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n";
  s += "     0.00     0.00     0.00     0.00     0.00     0.00\n";
  s += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n     10.000      150.000       1\n";
  return s;
}

struct In_Folder {
  fs::path old;
  explicit In_Folder(const fs::path& d) : old(fs::current_path()) { fs::current_path(d); }
  ~In_Folder() { fs::current_path(old); }
};

struct Comparison {
  int compared = 0;
  double worst = 0.0;      // largest difference over the allowance
  double worst_x = 0.0;
  double worst_rel = 0.0;  // largest plain relative difference
  double sum_ratio = 0.0;  // sum of varnel's values over the refinement program's
};

// varnel's pattern and the refinement program's of the same job with the peak base wdt, compared
// over the points above 1e-3 of the maximum. With left_point: varnel's window of a peak starts at
// the last point at or below 2theta - factor x H, the refinement program's at the first point
// within Wdt x H, so the term of that one point (when it lies outside) is added to the refinement
// program's values before they are compared.
Comparison compare(const Varnel_Job& job, double wdt, const std::string& tag, bool left_point = false) {
  auto& J = tavrel::job::Current();
  const fs::path dir = fs::path(testing::TempDir()) / ("varnel_equal_" + tag + std::to_string(::getpid()));
  scratch_folders::removed_after(dir);
  fs::remove_all(dir);
  fs::create_directories(dir);
  Varnel_Data d;
  d.job = job;
  set_pbso4_structure(d, Sites, Biso);
  d.powfile = (dir / "pbso4.dat").string();
  d.code = (dir / "pbso4").string();
  Calc_Powder_Pattern(d, 1);
  Comparison c;
  EXPECT_EQ(d.state, 0);
  {
    In_Folder here(dir);
    std::ofstream(dir / "equal.pcr") << control_file(d.job, d.cell.rcell_volume, wdt);
    EXPECT_EQ(tavrel::Main_Console({"equal"}), 0);
  }
  fs::remove_all(dir);
  const int n = d.pattern.npts;
  EXPECT_EQ(J.Control.NPTS(1), n);
  if (d.state != 0 || J.Control.NPTS(1) != n || n < 3) return c;
  const auto& y = d.pattern.ycalc;
  std::vector<double> ref(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) ref[i] = J.Arrays.YC(i + 1, 1);
  for (int r = 0; left_point && r < d.reflections.nref; ++r) {
    const auto& rf = (*d.reflections.refl)[r];
    const double sint = rf.stl * job.lambda, cost = std::sqrt(1.0 - sint * sint);
    const double tth = 2.0 * std::asin(sint) * Deg;
    const Peak_Shape pk = Peak_At(job, cost, sint / cost);
    const double edge = tth - pk.half_range * pk.fwhm;
    const int j = static_cast<int>(std::floor((edge - job.thmin) / job.step + 1e-9));
    if (j < 0 || j >= n || !(d.pattern.x[j] < edge)) continue;
    const double cos2t = 1.0 - 2.0 * sint * sint;
    const double weight =
        rf.mult * d.cell.rcell_volume * rf.fcalc * rf.fcalc * 0.5 * (1.0 + cos2t * cos2t) / (cost * sint * sint);
    ref[j] += weight * Pseudo_Voigt_Value(d.pattern.x[j] - tth, {pk.fwhm, pk.eta});
  }
  double top = 0.0, sm = 0.0, st = 0.0;
  for (int i = 0; i < n; ++i) top = std::max(top, y[i]), sm += y[i], st += ref[i];
  c.sum_ratio = sm / st;
  for (int i = 1; i + 1 < n; ++i) {
    const double theirs = ref[i];
    const double big = std::max(std::abs(y[i]), std::abs(theirs));
    if (big < 1e-3 * top) continue;
    ++c.compared;
    // Where peaks overlap, the sum can be flat while each flank is steep: the steepest
    // difference of the points around bounds the slopes of the single peaks.
    double slope = 0.0;
    for (int k = std::max(1, i - 6); k <= std::min(n - 1, i + 6); ++k) slope = std::max(slope, std::abs(y[k] - y[k - 1]));
    slope *= 2.0 / job.step;
    const double allowed = 1e-6 * big + slope * (2e-7 * d.pattern.x[i] + 2e-6);
    const double diff = std::abs(y[i] - theirs);
    c.worst_rel = std::max(c.worst_rel, diff / big);
    if (diff / allowed > c.worst) c.worst = diff / allowed, c.worst_x = d.pattern.x[i];
  }
  return c;
}

void report(const Comparison& c, const char* what) {
  std::printf("%s: %d points, worst relative %.3e, worst over allowance %.3f at 2theta %.3f, sums %.9f\n", what,
              c.compared, c.worst_rel, c.worst, c.worst_x, c.sum_ratio);
}

}  // namespace

// Gaussian sizes only: the peaks end far inside both windows, and every point agrees.
TEST(VarnelRefinementProgram, PbSO4GaussianPatternEqualsTheRefinementProgramsCalculation) {
  Varnel_Job j = pbso4_job();
  j.ls = 1e30;
  j.x = 0.0;
  const Comparison c = compare(j, 25.0, "g");
  report(c, "Gaussian");
  EXPECT_GT(c.compared, 1000);
  EXPECT_LT(c.worst, 1.0) << "at 2theta " << c.worst_x;
  EXPECT_NEAR(c.sum_ratio, 1.0, 1e-6);
}

// Lorentzian and Gaussian sizes and X, with the refinement program's peak base set to varnel's
// half-range factor of the job's mixing; the Lorentzian tails reach the ends of the windows.
TEST(VarnelRefinementProgram, PbSO4PseudoVoigtPatternEqualsTheRefinementProgramsCalculation) {
  const Varnel_Job j = pbso4_job();
  double lo = 1.0, hi = 0.0;
  for (double tth = j.thmin; tth <= j.thmax; tth += 1.0) {
    const double t = 0.5 * tth / Deg;
    const double eta = Peak_At(j, std::cos(t), std::tan(t)).eta;
    lo = std::min(lo, eta), hi = std::max(hi, eta);
  }
  ASSERT_EQ(Half_Range_Factor(lo), Half_Range_Factor(hi)) << lo << " " << hi;
  const Comparison c = compare(j, Half_Range_Factor(lo), "pv", true);
  report(c, "pseudo-Voigt");
  EXPECT_GT(c.compared, 1000);
  EXPECT_LT(c.worst, 1.0) << "at 2theta " << c.worst_x;
  EXPECT_NEAR(c.sum_ratio, 1.0, 1e-6);
}
