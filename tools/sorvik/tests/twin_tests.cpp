// Twin laws: domain indices and contributions, the reading errors of the items, and the
// scattering vector at normal-beam angles.
#include <cmath>

#include "math/ksx_math_general.h"
#include "sorvik_test_support.h"

namespace {

using namespace sorvik_tests;

// The law of the items; its errors go to screen_unit (6, the console, by default).
sorvik::Twin_Law read_law(const std::vector<std::string>& items, int screen_unit = 6) {
  sorvik::Twin_Law tw;
  std::size_t next = 0;
  sorvik::Read_Twin_Law_Items(items, next, tw, screen_unit);
  return tw;
}

TEST(SorvikTwin, TypeOneDomainsContributeWithIntegerIndices) {
  auto tw = read_law({"TWIN_typ 1", "TWIN_mat 1 0 0 0 1 0 0 0 1", "! TWIN_mat 2 0 0 0 2 0 0 0 2",
                      "# TWIN_mat 2 0 0 0 2 0 0 0 2", "twin_mat 3 0 0 0 3 0 0 0 3", "TWIN_mat 0.5 0 0 0 0.5 0 0 0 1",
                      "TWIN_end", "TWIN_mat 1 1 1 1 1 1 1 1 1"});
  ASSERT_TRUE(tw.read_ok);
  ASSERT_EQ(tw.n_domains, 2);
  KSX_Math_General::set_epsg(0.01);
  const int lun = 62;
  const fs::path dir = scratch("twin1");
  file_units::open(lun, (dir / "l.out").string(), file_units::Mode::Write);
  sorvik::Calc_Twin_Domains(tw, lun, nullptr, 6);
  file_units::close(lun);
  const std::string listing = read_file(dir / "l.out");
  for (const char* l : {" => Number of matrices describing the twin-law:   2\n", " => Input matrix for domain Number:   2\n",
                        " => Matrices for domain Number:   1\n"})
    EXPECT_NE(listing.find(l), std::string::npos) << l << listing;
  std::array<std::array<double, 3>, sorvik::Max_Domains> dh{};
  std::array<int, sorvik::Max_Domains> flag{};
  sorvik::Calc_Domain_Indices(tw, {2, 4, 1}, dh, flag, nullptr, nullptr, 6);
  EXPECT_EQ(flag[0], 1);
  EXPECT_EQ(flag[1], 1);
  EXPECT_EQ(dh[1], (std::array<double, 3>{1, 2, 1}));
  sorvik::Calc_Domain_Indices(tw, {1, 4, 1}, dh, flag, nullptr, nullptr, 6);
  EXPECT_EQ(flag[0], 1);
  EXPECT_EQ(flag[1], 0);
}

TEST(SorvikTwin, TypeTwoKeepsTheInputIndicesInDomainOne) {
  auto tw = read_law({"TWIN_typ 2", "TWIN_mat 2 0 0 0 1 0 0 0 1", "TWIN_mat 0 2 0 1 0 0 0 0 1"});
  ASSERT_TRUE(tw.read_ok);  // the end of the list ends the block
  KSX_Math_General::set_epsg(0.01);
  const fs::path dir = scratch("twin2");
  file_units::open(62, (dir / "l.out").string(), file_units::Mode::Write);
  sorvik::Calc_Twin_Domains(tw, 62, nullptr, 6);
  file_units::close(62);
  std::array<std::array<double, 3>, sorvik::Max_Domains> dh{};
  std::array<int, sorvik::Max_Domains> flag{};
  sorvik::Calc_Domain_Indices(tw, {3, 1, 2}, dh, flag, nullptr, nullptr, 6);
  EXPECT_EQ(flag[0], 1);
  EXPECT_EQ(dh[0], (std::array<double, 3>{3, 1, 2}));
  // Domain 2: P(2) P(1)^-1 (3,1,2) = (2, 1.5, 2): not integral.
  EXPECT_NEAR(dh[1][1], 1.5, 1e-12);
  EXPECT_EQ(flag[1], 0);
}

// A non-integral domain index contributes when its nearest reflection, placed by the UB matrix,
// lies within 0.5 degrees of every observed angle; theta is arcsin(lambda |z| / 2) of z = UB w.
TEST(SorvikTwin, NearestReflectionOfADomainAtTheObservedAngles) {
  auto tw = read_law({"TWIN_typ 2", "TWIN_mat 1 0 0 0 1 0 0 0 1", "TWIN_mat 0.5 0 0 0 1 0 0 0 1",
                      "TWIN_ubm 0.1 0 0 0 0.1 0 0 0 0.1", "TWIN_end"});
  ASSERT_TRUE(tw.read_ok);
  KSX_Math_General::set_epsg(0.01);
  const fs::path dir = scratch("twinub");
  file_units::open(62, (dir / "l.out").string(), file_units::Mode::Write);
  sorvik::Calc_Twin_Domains(tw, 62, nullptr, 6);
  file_units::close(62);
  tw.wavelength = 1.0;
  // h = (3,0,0): domain 2 has (1.5,0,0), nearest (2,0,0), w = (4,0,0), z = (0.4,0,0).
  const double th = std::asin(0.2) * 180.0 / M_PI;
  const struct {
    std::array<double, 4> angles;  // 2theta, omega, chi, phi
    int flag;
  } cases[] = {{{2 * th, th, 0.0, 0.0}, 1}, {{2 * th, th, 0.0, 0.6}, 0}, {{60.0, 30.0, 0.0, 0.0}, 0}};
  for (const auto& c : cases) {
    std::array<std::array<double, 3>, sorvik::Max_Domains> dh{};
    std::array<int, sorvik::Max_Domains> flag{};
    sorvik::Calc_Domain_Indices(tw, {3, 0, 0}, dh, flag, &c.angles, nullptr, 6);
    EXPECT_EQ(flag[0], 1);
    EXPECT_EQ(flag[1], c.flag) << c.angles[0] << " " << c.angles[3];
  }
  fs::remove_all(dir);
}

TEST(SorvikTwin, UnreadableItemsStopTheReading) {
  for (const char* bad : {"TWIN_mat 1 0 0 0 1 0 0 0", "TWIN_rot 0 0 1", "TWIN_typ x", "TWIN_ubm 1 2"}) {
    SCOPED_TRACE(bad);
    const fs::path dir = scratch("twin_bad");
    file_units::open(61, (dir / "s.txt").string(), file_units::Mode::Write);
    const auto tw = read_law({"TWIN_typ 1", bad, "TWIN_end"}, 61);
    file_units::close(61);
    EXPECT_FALSE(tw.read_ok);
    EXPECT_NE(read_file(dir / "s.txt").find(" => Error reading the TWIN law file, item: " + std::string(bad).substr(0, 8)),
              std::string::npos);
  }
  EXPECT_FALSE(read_law({"TWIN_typ 5"}).read_ok);
  // Types beyond the integers are refused, never cast.
  const auto huge = read_law({"TWIN_typ 11111111114"});
  EXPECT_FALSE(huge.read_ok);
  EXPECT_NE(huge.error.find("Invalid type of twin law"), std::string::npos);
  const auto four = read_law({"TWIN_typ 4", "TWIN_rot 0 0 1 90", "TWIN_rot 1 0 0 180"});
  EXPECT_EQ(four.n_domains, 3);
}

TEST(SorvikTwin, NormalBeamScatteringVector) {
  const double wl = 1.5;
  const auto zero = sorvik::Calc_Z1_Normal_Beam(wl, 0, 37, 0);
  for (double c : zero) EXPECT_NEAR(c, 0.0, 1e-12);
  const auto up = sorvik::Calc_Z1_Normal_Beam(wl, 0, 0, 90);
  EXPECT_NEAR(up[0], 0.0, 1e-12);
  EXPECT_NEAR(up[1], -1 / wl, 1e-12);
  EXPECT_NEAR(up[2], 1 / wl, 1e-12);
  // In the horizontal plane |z1| = 2 sin(gamma/2) / lambda, whatever omega.
  const auto z = sorvik::Calc_Z1_Normal_Beam(wl, 60, 25, 0);
  EXPECT_NEAR(std::hypot(z[0], z[1], z[2]), 2 * std::sin(M_PI / 6) / wl, 1e-12);
}

}  // namespace
