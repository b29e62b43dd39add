// The Fourier-filtered background (Nba = -2) on the PbSO4 X-ray data: a refinement with the
// background fixed at its starting points writes its structure and background, a second run
// takes both and adjusts the background by the filter each cycle.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace program_tests {
namespace {

// The counts of the PbSO4 X-ray data file: two header lines, then eight-column fields.
std::vector<double> xra_counts(const fs::path& file) {
  std::vector<double> v;
  std::istringstream in(read_file(file));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line))
    for (std::size_t k = 0; k + 1 < line.size(); k += 8) {
      const std::string field = line.substr(k, 8);
      if (field.find_first_not_of(' ') != std::string::npos) v.push_back(std::stod(field));
    }
  return v;
}

// The values of a background file of equal steps: a header line, then the values.
std::vector<double> background_values(const fs::path& file) {
  std::vector<double> v;
  std::istringstream in(read_file(file));
  std::string line;
  std::getline(in, line);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// The refined control file turned to the filtered background: Nba -2 with its window after the
// zero-point line, and no background points.
std::string with_fourier_background(const std::string& pcr, double window) {
  std::string out;
  const std::vector<std::string> lines = lines_of(pcr);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i > 0 && lines[i - 1].rfind("!Job Npr Nba", 0) == 0) l.replace(8, 4, "  -2");
    if (l.rfind("!2Theta/TOF/E(Kev)", 0) == 0) {
      while (i + 1 < lines.size() && lines[i + 1].rfind("!", 0) != 0) ++i;
      continue;
    }
    out += l + "\n";
    if (l.rfind("!  Zero    Code", 0) == 0 && i + 1 < lines.size()) {
      out += lines[++i] + "\n!\n";
      char w[80];
      std::snprintf(w, sizeof w, "%10.2f    Window for Fourier filtering for Pattern#  1\n", window);
      out += w;
    }
  }
  return out;
}

TEST(FourierBackground, FilteredBackgroundStaysUnderTheDataAndImprovesTheFit) {
  const fs::path dir = scratch("fourier_background");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "no PbSO4 X-ray data";
  fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_fixed_background.pcr", dir / "pbso4.pcr",
                fs::copy_options::overwrite_existing);
  // The structure refined under the background of the starting points; the updated control
  // file and the background file (Ppl 2) are the start of the filtered run.
  const Summary fixed = refine_to_convergence(dir, {"pbso4", "PBSO4.XRA"}, "pbso4.sum");
  const std::vector<double> start = background_values(dir / "pbso4.bac");
  write_text(dir / "pbso4.pcr", with_fourier_background(read_file(dir / "pbso4.pcr"), 50.0));

  const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<double> chi2 = cycle_chi2(run.output);
  ASSERT_FALSE(chi2.empty()) << run.output;
  // The filter takes up what the fixed background left: the fit improves markedly.
  EXPECT_LT(chi2.back(), 0.6 * fixed.chi2);

  const std::vector<double> y = xra_counts(dir / "PBSO4.XRA");
  const std::vector<double> bk = background_values(dir / "pbso4.bac");
  ASSERT_EQ(bk.size(), start.size());
  ASSERT_GE(y.size(), bk.size());
  EXPECT_NE(bk, start);
  // Between the peaks (the positions the example gives its background points at) the filtered
  // background lies on the lower envelope of the counts: below the least count within half a
  // degree, up to four standard deviations of counting noise, and above zero.
  for (double x : {14.0, 18.0, 22.0, 27.0, 32.0, 38.0, 45.0, 52.0, 60.0, 70.0, 80.0, 90.0, 100.0, 110.0, 120.0,
                   130.0, 140.0, 150.0}) {
    const int i = static_cast<int>(std::lround((x - 10.0) / 0.025));
    double envelope = y[i];
    for (int k = std::max(0, i - 20); k <= std::min<int>(static_cast<int>(y.size()) - 1, i + 20); ++k)
      envelope = std::min(envelope, y[k]);
    EXPECT_LE(bk[i], envelope + 4.0 * std::sqrt(envelope)) << "2theta " << x;
    EXPECT_GT(bk[i], 0.0) << "2theta " << x;
  }
}

}  // namespace
}  // namespace program_tests
