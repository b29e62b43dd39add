// The Fourier-filtered background (Nba = -2) on the PbSO4 X-ray data: a refinement with the
// background fixed at its starting points writes its structure and background, a second run
// takes both and adjusts the background by the filter each cycle.
#include <algorithm>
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

// The control file turned to the filtered background: Nba -2 with its window after the
// zero-point line, no background points, and cycles cycles.
std::string with_fourier_background(const std::string& pcr, double window, int cycles) {
  std::string out;
  const std::vector<std::string> lines = lines_of(pcr);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l = lines[i];
    if (i > 0 && lines[i - 1].rfind("!Job Npr Nba", 0) == 0) l.replace(8, 4, "  -2");
    if (i > 0 && lines[i - 1].rfind("!NCY", 0) == 0) {
      char n[8];
      std::snprintf(n, sizeof n, "%3d", cycles);
      l.replace(0, 3, n);
    }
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

// The least count within 0.5 degrees (20 points) of point i: the lower envelope of the data.
double lower_envelope(const std::vector<double>& y, int i) {
  double e = y[static_cast<std::size_t>(i)];
  for (int k = std::max(0, i - 20); k <= std::min<int>(static_cast<int>(y.size()) - 1, i + 20); ++k)
    e = std::min(e, y[static_cast<std::size_t>(k)]);
  return e;
}

// The PbSO4 X-ray refinement with the filtered background, from the structure refined under
// the background of the starting points (converged) and from that control file after a single
// cycle (crude: scale and profile far off): it converges within its 30 cycles with a chi2 not
// above 1.1 times the fixed background's, and the background lies on the lower envelope of the
// counts between the peaks and under the strong peaks.
TEST(FourierBackground, RefinementConvergesWithTheBackgroundUnderThePeaks) {
  struct Start {
    const char* name;
    int first_cycles;  // of the run under the fixed background
  } starts[] = {{"converged", 30}, {"crude", 1}};
  double fixed_reference = -1.0;  // chi2 of the converged refinement under the fixed background
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    const fs::path dir = scratch(std::string("fourier_background_") + start.name);
    if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "no PbSO4 X-ray data";
    std::string fixed_pcr = read_file(fs::path(KSX_PROGRAM_TEST_DATA) / "pbso4_fixed_background.pcr");
    const std::size_t ncy = fixed_pcr.find("\n 30  0.10");
    ASSERT_NE(ncy, std::string::npos);
    char cycles[8];
    std::snprintf(cycles, sizeof cycles, "%3d", start.first_cycles);
    fixed_pcr.replace(ncy + 1, 3, cycles);
    write_text(dir / "pbso4.pcr", fixed_pcr);
    // The updated control file and the background file (Ppl 2) are the start of the filtered run.
    const Run_Result first = run_program(dir, {"pbso4", "PBSO4.XRA"});
    ASSERT_EQ(first.status, 0) << first.output;
    if (start.first_cycles > 1) {
      EXPECT_NE(first.output.find("Convergence reached at this CYCLE"), std::string::npos) << first.output;
    }
    const std::vector<double> fixed_chi2 = cycle_chi2(first.output);
    ASSERT_FALSE(fixed_chi2.empty()) << first.output;
    const std::vector<double> start_bk = background_values(dir / "pbso4.bac");
    write_text(dir / "pbso4.pcr", with_fourier_background(read_file(dir / "pbso4.pcr"), 50.0, 30));

    const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Convergence reached at this CYCLE"), std::string::npos) << run.output;
    const std::vector<double> chi2 = cycle_chi2(run.output);
    ASSERT_FALSE(chi2.empty()) << run.output;
    if (fixed_reference < 0.0) fixed_reference = fixed_chi2.back();
    EXPECT_LE(chi2.back(), 1.1 * fixed_reference);

    const std::vector<double> y = xra_counts(dir / "PBSO4.XRA");
    const std::vector<double> bk = background_values(dir / "pbso4.bac");
    ASSERT_EQ(bk.size(), start_bk.size());
    ASSERT_GE(y.size(), bk.size());
    EXPECT_NE(bk, start_bk);
    // Between the peaks (the positions the example gives its background points at) the filtered
    // background lies on the lower envelope of the counts: below it up to four standard
    // deviations of counting noise, and above zero.
    for (double x : {14.0, 18.0, 22.0, 27.0, 32.0, 38.0, 45.0, 52.0, 60.0, 70.0, 80.0, 90.0, 100.0, 110.0,
                     120.0, 130.0, 140.0, 150.0}) {
      const int i = static_cast<int>(std::lround((x - 10.0) / 0.025));
      const double envelope = lower_envelope(y, i);
      EXPECT_LE(bk[i], envelope + 4.0 * std::sqrt(envelope)) << "2theta " << x;
      EXPECT_GT(bk[i], 0.0) << "2theta " << x;
    }
    // Under every strong peak (the highest count within 0.25 degrees, 20 standard deviations
    // above the envelope) the same holds: the background does not rise into the peaks.
    int peaks = 0;
    for (int i = 20; i + 20 < static_cast<int>(bk.size()); ++i) {
      const double envelope = lower_envelope(y, i);
      const auto top = std::max_element(y.begin() + (i - 10), y.begin() + (i + 11));
      if (*top != y[i] || y[i] < envelope + 20.0 * std::sqrt(envelope)) continue;
      ++peaks;
      EXPECT_LE(bk[i], envelope + 4.0 * std::sqrt(envelope)) << "peak at 2theta " << 10.0 + 0.025 * i;
      EXPECT_GT(bk[i], 0.0) << "peak at 2theta " << 10.0 + 0.025 * i;
    }
    EXPECT_GT(peaks, 40);
  }
}

}  // namespace
}  // namespace program_tests
