// Layouts of the integrated-intensity file: standard indices in the asymmetric unit, the powder
// list, flipping ratios and the domains of a twin law.
#include <cmath>

#include "sorvik_test_support.h"
#include "text/fixed_format.h"

namespace {

using namespace sorvik_tests;

fs::path reduce(const std::string& name, const std::string& keywords, const std::string& data) {
  const fs::path dir = scratch(name);
  write_file(dir / "r.dat", data);
  write_file(dir / "r.red", "TITLE layout test\nINPFIL r.dat\nOUTFIL o\n" + keywords);
  const Run_Result r = run_sorvik(dir, {"r"});
  EXPECT_EQ(r.status, 0) << r.screen;
  return dir;
}

TEST(SorvikIntFile, StandardLayoutWritesAsymmetricUnitIndices) {
  // In P 2/m the measured -1 0 -2 is written as its equivalent in the asymmetric unit.
  const fs::path dir = reduce("asu", "SPGR P 1 2/m 1\nCELL 5 6 7 90 100 90\nWAVE 1.5\n",
                              "-1 0 -2 100 10\n0 -1 0 50 5\n0 0 3 30 3\n");
  const auto lines = lines_of(read_file(dir / "o.int"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "(3i4,2F14.4,i5,4f8.2)");
  bool found = false;
  for (const auto& r : read_int(dir / "o.int")) {
    if (std::fabs(r.intensity - 100) > 1e-9) continue;
    found = true;
    EXPECT_EQ(r.h * 1000 + r.k * 100 + r.l, 1 * 1000 + 0 * 100 + 2) << r.h << " " << r.k << " " << r.l;
  }
  EXPECT_TRUE(found);
}

TEST(SorvikIntFile, PowderListHoldsAmplitudesAndMultiplicities) {
  const fs::path dir = reduce("powder", "SPGR P -1\nCELL 5 6 7 90 90 90\nWAVE 1.5\nPOWDER\n",
                              "1 0 0 400 20\n0 2 0 100 10\n0 0 3 30 3\n");
  const auto lines = lines_of(read_file(dir / "o.int"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "Intensities to be read from Tavrel JBT=-3, IRF=2");
  // F = sqrt(400) = 20, sigma(F) = 20 * 0.5 / 20; h and -h make the multiplicity 2 in P -1.
  EXPECT_EQ(lines[2].substr(12), "     2       20.0000        0.5000");
}

TEST(SorvikIntFile, FlippingRatiosWithTheSineSquaredOfTheNormalBeamAngle) {
  // numor, h k l, omega, gamma, nu, R, sigma(R).
  const std::string data =
      "      11   1.000   0.000   0.000  10.000  20.000   5.000      1.20      0.02\n"
      "      12   0.000   1.000   0.000  12.000  24.000  15.000      0.90      0.03\n"
      "      13   0.000   0.000   2.000  14.000  30.000  25.000      1.10      0.01\n";
  const fs::path dir = reduce("flipping", "HKL_T 8\nSPGR P 1\nCELL 5 6 7 90 90 90\nWAVE 0.84\n", data);
  const auto lines = lines_of(read_file(dir / "o.int"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "(3i4,2f10.6,i5,f8.5,3f8.2,a)");
  EXPECT_EQ(lines[2], "  0.84000   2   0   0.9400   0.9400  0  0");
  // The column read as omega serves as gamma: sin^2(alpha) = 1 - sin^2(nu) / (2 - 2 cos(g) cos(nu)).
  const double d = M_PI / 180;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::string& s = lines[i];
    const double R = std::stod(s.substr(12, 10));
    double g = 10, nu = 5;
    if (std::fabs(R - 0.9) < 1e-9) g = 12, nu = 15;
    if (std::fabs(R - 1.1) < 1e-9) g = 14, nu = 25;
    const double sin2 = 1 - std::pow(std::sin(nu * d), 2) / (2 - 2 * std::cos(g * d) * std::cos(nu * d));
    EXPECT_EQ(s.substr(32, 5), "    1") << s;
    EXPECT_NEAR(std::stod(s.substr(37, 8)), sin2, 6e-6) << s;
  }
}

TEST(SorvikIntFile, TwinDomainsBeforeTheObservationAndRejectedReflections) {
  // Domain 1 halves h and k, domain 2 keeps the indices, domain 3 halves k.
  const std::string twin =
      "SPGR P 1\nCELL 5 6 7 90 90 90\nWAVE 1.5\nTWIN\nTWIN_nam test law\nTWIN_typ 1\n"
      "TWIN_mat 0.5 0 0 0 0.5 0 0 0 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 1 0 0 0 0.5 0 0 0 1\nTWIN_end\n";
  const fs::path dir = reduce("twin", twin, "1 4 1 100 10\n2 2 2 50 5\n0 0 3 30 3\n");
  const auto lines = lines_of(read_file(dir / "o.int"));
  EXPECT_EQ(lines[2], "  1.50000   0   1");
  const std::string text = read_file(dir / "o.int");
  // (1 4 1): domain 1 gives (0.5 2 1) and does not contribute; domain 3 gives (1 2 1).
  const std::string pair = "   1   2   1       -1.0000        0.0000    3\n   1   4   1      100.0000       10.0000    2";
  EXPECT_NE(text.find(pair), std::string::npos) << text;
  // (2 2 2) is integral in all three domains: domains 3 and 2 first, then domain 1's (1 1 2).
  EXPECT_NE(text.find("   2   1   2       -1.0000        0.0000    3\n   2   2   2       -1.0000        0.0000    2\n"
                      "   1   1   2       50.0000        5.0000    1"),
            std::string::npos)
      << text;
  EXPECT_NE(read_file(dir / "o.out").find(" => Name of the twin-law:  test law"), std::string::npos);

  // A law under which no domain gives integer indices for (1 0 0): it goes to the reject file.
  const std::string none =
      "SPGR P 1\nCELL 5 6 7 90 90 90\nWAVE 1.5\nTWIN\nTWIN_typ 1\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\nTWIN_end\n";
  const fs::path dir2 = reduce("twin_reject", none, "1 0 0 100 10\n2 0 0 50 5\n0 0 3 30 3\n");
  const std::string rej = read_file(dir2 / "o.rej");
  EXPECT_NE(rej.find(" => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:"), std::string::npos) << rej;
  EXPECT_NE(rej.find(" => Reflection:  1.00  0.00  0.00    100.00     10.00 has been rejected for the present TWIN LAW"),
            std::string::npos)
      << rej;
  const Run_Result again = run_sorvik(dir2, {"r"});
  EXPECT_EQ(value_after(again.screen, " => Number of domain rejected reflections    : "), 1);
  EXPECT_NEAR(value_after(again.screen, " => Average intensity of domain rejected ref.: "), 100.0, 1e-9);
}

}  // namespace

namespace {

using namespace sorvik_tests;

TEST(SorvikIntFile, LaueFileKeepsItsHeadAndColumns) {
  const std::string layout = "(3i4,2f12.2,i5,f10.4,f10.3,f10.4,f10.4)";
  char l1[160], l2[160], l3[160], l4[160];
  std::snprintf(l1, sizeof l1, "%4d%4d%4d%12.2f%12.2f%5d%10.4f%10.3f%10.4f%10.4f", 1, 1, 0, 100.0, 10.0, 3, 1.2, 80.0, 0.9, 0.1);
  std::snprintf(l2, sizeof l2, "%4d%4d%4d%12.2f%12.2f%5d%10.4f%10.3f%10.4f%10.4f", -1, -1, 0, 140.0, 10.0, 4, 1.25, 82.0, 0.8, 0.2);
  // The same reflection measured at a wavelength 0.3 away: not averaged with the others.
  std::snprintf(l3, sizeof l3, "%4d%4d%4d%12.2f%12.2f%5d%10.4f%10.3f%10.4f%10.4f", 1, 1, 0, 300.0, 30.0, 5, 1.5, 70.0, 0.7, 0.3);
  std::snprintf(l4, sizeof l4, "%4d%4d%4d%12.2f%12.2f%5d%10.4f%10.3f%10.4f%10.4f", 0, 0, 2, 50.0, 5.0, 6, 1.0, 90.0, 0.6, 0.4);
  const std::string data = "SXD data of a test crystal\n" + layout + "\nline after the layout\n" + l1 + "\n" + l2 +
                           "\n# a comment\n" + l3 + "\n" + l4 + "\n   0   0   0\n";
  const fs::path dir = reduce("laue", "HKL_T 7\nSPGR P -1\nCELL 5 6 7 90 90 90\n", data);
  const auto lines = lines_of(read_file(dir / "o.int"));
  ASSERT_GE(lines.size(), 7u) << read_file(dir / "o.int");
  EXPECT_EQ(lines[0], fixfmt::pad("SXD data of a test crystal", 132));
  EXPECT_EQ(lines[1], fixfmt::pad(layout, 132));
  EXPECT_EQ(lines[2], fixfmt::pad("line after the layout", 132));
  EXPECT_EQ(fixfmt::trimmed(lines[3]), "# a comment");
  // Three groups, in ascending sin(theta)/lambda: (1 1 0) twice (two wavelengths), then (0 0 2).
  ASSERT_EQ(lines.size(), 7u);
  std::string merged;
  char buf[200];
  std::snprintf(buf, sizeof buf, "%4d%4d%4d%12.2f%12.2f%5d%10.4f%10.3f%10.4f%10.4f", 1, 1, 0, 120.0, 20.0, 3, 1.2, 80.0, 0.9, 0.1);
  merged = buf;
  EXPECT_EQ(lines[4], merged + std::string(22, ' '));
  EXPECT_EQ(lines[5].substr(0, 40), std::string(l3).substr(0, 40));
  EXPECT_NE(read_file(dir / "o.out").find(" Format of the reflections file => " + layout), std::string::npos);
}

}  // namespace

namespace {

using namespace sorvik_tests;

TEST(SorvikIntFile, SatellitesAveragedOverTheDomainsOfTheStar) {
  // In P 4/m m m the star of k = (1/2 0 0) has two arms, (1/2 0 0) and (0 -1/2 0), and k is
  // equivalent to -k: (1/2 0 1) and (0 -1/2 1) are one reflection (0 0 1) of two domains.
  const fs::path dir = reduce("domains", "SPGR P 4/m m m\nCELL 4 4 6 90 90 90\nWAVE 1.2\nKVEC 0.5 0 0\nDOMAIN\n",
                              "0.5 0 1 100 10\n0 -0.5 1 120 10\n1 1 1 50 5\n");
  const std::string text = read_file(dir / "o.int");
  const auto lines = lines_of(text);
  ASSERT_GE(lines.size(), 5u) << text;
  EXPECT_EQ(lines[3], "     1  ! Number of Propagation vectors (Domain averaged for all k in the star)");
  EXPECT_EQ(lines[4], "   1    0.5000    0.0000    0.0000");
  // I = nd * (100 + 120) / 2 with nd = 2 arms; R = |100 - 120| * 2 / 2 * 100 / I.
  const std::size_t at = text.find("   0   0   1    1      220.0000       20.0000    1");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  EXPECT_EQ(line.substr(82, 18), "         9.09    2") << line;  // five blanks, R (8.2), count (5)
}

}  // namespace
