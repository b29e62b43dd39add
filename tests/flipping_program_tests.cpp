// Whole-program tests of flipping ratios of polarised neutrons: the Fe ferromagnet example
// simulated and checked against the ratios worked by hand, refined back from a perturbed start,
// and its written control file running again and continuing; the set-up's rescaling of a single
// pattern of integrated data by its observed over calculated sums, through the scale or the
// moments.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "program_test_support.h"

namespace {

using namespace program_tests;

fs::path scratch_fr(const std::string& name) { return scratch("flipping_" + name); }

void copy_example(const fs::path& dir) {
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "fe_flipping_ratios";
  for (const char* f : {"fesim.pcr", "fefit.pcr"}) fs::copy_file(example / f, dir / f);
}

double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1.0;
  return std::stod(text.substr(at + label.size(), 24));
}

// The flipping ratio of a one-site ferromagnet worked by hand: with gamma = M/N the same
// lattice sum cancels, I+ = N^2 + q^2 M^2 + 2 P q^2 N M, I- = N^2 + q^2 M^2 - 2 e q^2 N M.
// Fe3+ <j0>, <j2> of the published tables, Fermi length of Fe 0.945 (10^-12 cm), 0.2696 the
// magnetic length of one Bohr magneton; P 0.95, e 0.90 and q^2 = 1 (no UB matrix).
double hand_ratio(int h, int k, int l) {
  const double a = 2.866, s2 = (h * h + k * k + l * l) / (4.0 * a * a);
  auto g = [&](const double* c) {
    return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
  };
  const double j0[7] = {0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044};
  const double j2[7] = {1.3602, 11.9980, 1.5188, 5.0030, 0.4705, 1.9910, 0.0038};
  const double M = 0.2696 * (2.2 * g(j0) + 0.1 * s2 * g(j2)), N = 0.945, P = 0.95, e = 0.90, q2 = 1.0;
  return (N * N + q2 * M * M + 2.0 * P * q2 * N * M) / (N * N + q2 * M * M - 2.0 * e * q2 * N * M);
}

TEST(FlippingRatioProgram, FerromagnetIsSimulatedAsWorkedByHandAndRefinesBack) {
  const fs::path dir = scratch_fr("example");
  copy_example(dir);
  const Run_Result sim = run_program(dir, {"fesim"});
  ASSERT_EQ(sim.status, 0) << sim.output;
  EXPECT_NE(sim.output.find("Simulation of flipping ratios"), std::string::npos);
  const auto lines = lines_of(read_file(dir / "fesim.int"));
  ASSERT_GT(lines.size(), 15u);
  int checked = 0;
  for (std::size_t i = 5; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    int h = 0, k = 0, l = 0;
    double R = 0.0;
    ASSERT_TRUE(in >> h >> k >> l >> R) << lines[i];
    EXPECT_NEAR(R, hand_ratio(h, k, l), 1.5e-4) << lines[i];
    ++checked;
  }
  EXPECT_EQ(checked, 23);

  // Refined from the perturbed start: the form-factor coefficients that made the data are back.
  const Run_Result fit = run_program(dir, {"fefit", "fesim"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  EXPECT_NE(fit.output.find("Convergence reached at this CYCLE"), std::string::npos) << fit.output;
  EXPECT_GT(value_after(fit.output, "Chi2(I+/I-)       :"), 1.0);  // the start is off
  // The simulated file: its header keeps the polarisations of the beam (no UB matrix), each
  // line the extinction y and q after the code; the reader completes its format and takes the
  // same ratios back.
  EXPECT_EQ(lines[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
  EXPECT_EQ(lines[3], "  0.8400       2       0   0.95000   0.90000    0");
  EXPECT_EQ(lines[4], "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
  EXPECT_NE(fit.output.find("WARNING: For flipping ratio data the program expect to read 5 final real numbers"),
            std::string::npos) << fit.output;
  std::map<std::string, std::vector<double>> written;
  for (std::size_t i = 5; i < lines.size(); ++i) {
    const std::vector<double> v = numbers_of(lines[i]);
    ASSERT_EQ(v.size(), 8u) << lines[i];
    EXPECT_EQ(v[6], 1.0) << lines[i];  // no extinction of flipping ratios
    EXPECT_EQ(v[7], 1.0) << lines[i];  // q without a UB matrix
    written[lines[i].substr(0, 12)] = {v[3]};
  }
  const auto listed = lines_of(read_file(dir / "fefit.prf"));
  int read_back = 0;
  for (std::size_t i = 2; i < listed.size(); ++i) {
    const std::vector<double> v = numbers_of(listed[i]);
    if (v.size() < 9) continue;
    char key[16];
    std::snprintf(key, sizeof key, "%4d%4d%4d", int(v[5]), int(v[6]), int(v[7]));
    ASSERT_EQ(written.count(key), 1u) << listed[i];
    EXPECT_EQ(v[1], written[key][0]) << listed[i];
    ++read_back;
  }
  EXPECT_EQ(read_back, 23);
  const std::string pcr = read_file(dir / "fefit.pcr");
  const std::vector<double> ff = numbers_of(line_after(lines_of(pcr), "Fe3    MPOL", 2));
  ASSERT_GE(ff.size(), 2u);
  EXPECT_NEAR(ff[0], 2.2, 2e-4);
  EXPECT_NEAR(ff[1], 0.1, 2e-3);
  const std::string chi2_label = "Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  =";
  EXPECT_LT(value_after(read_file(dir / "fefit.sum"), chi2_label), 1e-3);

  // The written control file runs again and continues where the run stopped.
  const double chi2_written = value_after(pcr, "Current global Chi2 (Bragg contrib.) =");
  ASSERT_GE(chi2_written, 0.0);
  const Run_Result again = run_program(dir, {"fefit", "fesim"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NEAR(value_after(again.output, "Chi2(I+/I-)       :"), chi2_written, 1e-4 + 1e-3 * chi2_written);
  EXPECT_NE(again.output.find("Convergence reached at this CYCLE !!!!: CYCLE No.       1"), std::string::npos)
      << again.output;
}

// The set-up compares the observed and calculated sums of a single pattern of integrated data
// and rescales a phase whose ratio is off by more than 50 %: the PbSO4 intensities made with
// scale 2.0, refined from scale 1.0 (ratio 2), 1.3 (1.54) and 1.4 (1.43, left alone).
TEST(FlippingRatioProgram, SetUpRescalesAPhaseWhoseSumsDifferByMoreThanHalf) {
  const fs::path dir = scratch_fr("rescale");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal" / "pbso4sx.pcr";
  fs::copy_file(example, dir / "pbso4sx.pcr");
  ASSERT_EQ(run_program(dir, {"pbso4sx"}).status, 0);
  const std::string sim = read_file(example);
  struct Case {
    const char* scale;
    bool rescaled;
  };
  for (const Case c : {Case{"1.0000", true}, Case{"1.3000", true}, Case{"1.4000", false}}) {
    std::string fit = replace_start(sim, "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   4",
                                    "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1");
    fit = replace_start(fit, "    0    !Number", "    1    !Number");
    fit = replace_start(fit, "  2.0000  0.0", std::string("  ") + c.scale + "  0.0");
    const std::size_t at = fit.find("\n    0.00  0.0  0.0  0.0  0.0  0.0\n");
    ASSERT_NE(at, std::string::npos);
    fit.replace(at + 1, 8, "   11.00");
    write_text(dir / "fit.pcr", fit);
    const Run_Result r = run_program(dir, {"fit", "pbso4sx"});
    ASSERT_EQ(r.status, 0) << r.output;
    const double chi2 = value_after(r.output, "Global user-weigthed Chi2 (Bragg contrib.):");
    if (c.rescaled) EXPECT_LT(chi2, 1e-3) << c.scale;
    else EXPECT_GT(chi2, 100.0) << c.scale;
  }
}

// With the scale held, the set-up rescales the refined moment components of a phase whose
// observed and calculated sums differ by more than half by the square root of their ratio: the
// MnO intensities (moment 3.2385 along [1 -1 0]) refined for one cycle from Rx = -Ry = 2.0
// (ratio 2.62) start at the moment that made them, so the cycle keeps it; from 2.9 (ratio 1.25)
// the moment is left and the cycle's step overshoots it.
TEST(FlippingRatioProgram, SetUpRescalesTheMomentsWhenTheScaleIsHeld) {
  const fs::path dir = scratch_fr("moments");
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mno_single_crystal";
  for (const char* f : {"mnosx.pcr", "mnosxfit.pcr"}) fs::copy_file(example / f, dir / f);
  ASSERT_EQ(run_program(dir, {"mnosx"}).status, 0);
  const std::string fit = read_file(dir / "mnosxfit.pcr");
  const struct {
    const char* start;
    double after_one_cycle;
  } cases[] = {{"2.0000", 3.239}, {"2.9000", 3.258}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    std::string text = replace_start(fit, "  8  0.10", "  1  0.10");
    text = replace_start(text, "Mn     MMN2  1  0  0.00000  0.00000  0.00000  0.80000  1.00000  3.9000 -3.9000",
                         std::string("Mn     MMN2  1  0  0.00000  0.00000  0.00000  0.40000  1.00000  ") + c.start + " -" +
                             c.start);
    write_text(dir / "fit.pcr", text);
    const Run_Result r = run_program(dir, {"fit", "mnosx"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<double> mn = numbers_of(line_after(lines_of(read_file(dir / "fit.pcr")), "!     Ix     Iy", 1));
    ASSERT_GE(mn.size(), 9u);
    EXPECT_NEAR(mn[mn.size() - 3], c.after_one_cycle, 1e-3);
    EXPECT_NEAR(mn[mn.size() - 2], -c.after_one_cycle, 1e-3);
  }
}

// The structure report of a flipping-ratio refinement: a single-crystal report, whose
// refinement items stay place holders for the user.
TEST(FlippingRatioProgram, ReportLeavesItsRefinementItemsToTheUser) {
  const fs::path dir = scratch_fr("report");
  copy_example(dir);
  ASSERT_EQ(run_program(dir, {"fesim"}).status, 0);
  const std::string pcr = replace_start(read_file(dir / "fefit.pcr"), "   0   0   1   0   1   0   0   0   0   1   0   0",
                                        "   0   0   1   0   1   0   0   0   0   1   0  -1");
  write_text(dir / "fefit.pcr", pcr);
  const Run_Result fit = run_program(dir, {"fefit", "fesim"});
  ASSERT_EQ(fit.status, 0) << fit.output;
  const std::string sum = read_file(dir / "fefit.sum");
  const double chi2 = value_after(sum, "(Sum{w|Flipobs-Flipcalc|^2})/(N-P)                  =");
  ASSERT_GT(chi2, 0.0) << sum;
  std::map<std::string, std::string> items;
  for (const std::string& l : lines_of(read_file(dir / "fefit.cif"))) {
    std::istringstream in(l);
    std::string name, value;
    if (l.rfind("_refine_ls_", 0) == 0 && in >> name >> value) items[name] = value;
  }
  for (const char* name : {"_refine_ls_goodness_of_fit_all", "_refine_ls_number_reflns", "_refine_ls_number_parameters",
                           "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all", "_refine_ls_wR_factor_all"})
    EXPECT_EQ(items[name], "?") << name;
}

}  // namespace
