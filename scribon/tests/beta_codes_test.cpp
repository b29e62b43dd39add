// The editor's constraints of the anisotropic displacement coefficients by site symmetry.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/atom_constraints.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace {

namespace sym = KSX_Crystallographic_Symmetry;
using tavrel::Set_Beta_Codes;
using Six = std::array<double, 6>;

sym::SpaceGroup_Type group(const std::string& symbol) {
  sym::SpaceGroup_Type g;
  sym::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(sym::Symm_Error) << symbol << ": " << sym::Symm_Error_Text;
  return g;
}

void expect_six(const Six& got, const Six& want, const std::string& what) {
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << what << " " << k + 1;
}

}  // namespace

// Known site symmetries (the tensor's invariance under the site's rotations): the ties of the
// six betas, their multipliers and the values made to obey them.
TEST(BetaCodes, TiesOfKnownSites) {
  struct Case {
    const char* group;
    std::array<double, 3> x;
    Six codes, want_codes, want_betas;
  };
  const Six b{0.010, 0.012, 0.014, 0.002, 0.003, 0.004};
  const Case cases[] = {
      // General position: every marked beta gets the next number.
      {"P 1", {0.1, 0.2, 0.3}, {1, 1, 1, 1, 1, 1}, {11, 21, 31, 41, 51, 61}, b},
      // Tetragonal axis: b11 = b22, mixed terms zero.
      {"P 4/m m m", {0.0, 0.0, 0.3}, {1, 1, 1, 1, 1, 1}, {11, 11, 31, 0, 0, 0}, {0.010, 0.010, 0.014, 0, 0, 0}},
      // Cubic site: one parameter.
      {"P m -3 m", {0.0, 0.0, 0.0}, {1, 1, 1, 1, 1, 1}, {11, 11, 11, 0, 0, 0}, {0.010, 0.010, 0.010, 0, 0, 0}},
      // Hexagonal axis: b11 = b22 = 2 b12, b13 = b23 = 0.
      {"P 6/m m m", {0.0, 0.0, 0.0}, {1, 1, 1, 1, 1, 1}, {11, 11, 31, 10.5, 0, 0}, {0.010, 0.010, 0.014, 0.005, 0, 0}},
      // Mirror m perpendicular to b in P 2/m on y = 0: b12 = b23 = 0.
      {"P 2/m", {0.1, 0.0, 0.3}, {1, 1, 1, 1, 1, 1}, {11, 21, 31, 0, 51, 0}, {0.010, 0.012, 0.014, 0, 0.003, 0}},
      // Numbers already given are kept; a beta not refined on input stays unrefined but follows.
      {"P 4/m m m", {0.0, 0.0, 0.3}, {71, 0, 81, 0, 0, 0}, {71, 0, 81, 0, 0, 0}, {0.010, 0.010, 0.014, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Six betas = b, codes = c.codes;
    int n_par = 0;
    Set_Beta_Codes(c.x, betas, group(c.group), n_par, codes);
    expect_six(codes, c.want_codes, std::string(c.group) + " codes");
    expect_six(betas, c.want_betas, std::string(c.group) + " betas");
  }
}

// A site of the identity alone ties nothing: every value stays as it was, whatever the
// multipliers of the codes, also where a beta is not refined; each refined beta keeps its own
// multiplier under its number.
TEST(BetaCodes, ASiteOfTheIdentityAloneKeepsEveryValue) {
  const Six b{0.010, 0.012, 0.014, 0.002, 0.003, 0.004};
  Six betas = b, codes{11, 0, 0.5, -2, 0, 61};
  int n_par = 6;
  Set_Beta_Codes({0.1, 0.2, 0.3}, betas, group("P 1"), n_par, codes);
  expect_six(betas, b, "betas");
  expect_six(codes, {11, 0, 70.5, -82, 0, 61}, "codes");
  EXPECT_EQ(n_par, 8);
}

TEST(BetaCodes, NothingRefinedChangesNothing) {
  Six betas{0.010, 0.012, 0.014, 0.002, 0.003, 0.004};
  const Six before = betas;
  Six codes{0.004, 0, 0, 0, 0, 0.005};
  int n_par = 7;
  Set_Beta_Codes({0.0, 0.0, 0.0}, betas, group("P m -3 m"), n_par, codes);
  EXPECT_EQ(n_par, 7);
  expect_six(betas, before, "betas");
  expect_six(codes, {0.004, 0, 0, 0, 0, 0.005}, "codes");
}

TEST(BetaCodes, NewNumbersFollowTheHighestAndDiagnosticsNeedTheUnit) {
  const auto file = scratch_folders::removed_after(std::filesystem::temp_directory_path() /
                                                   (std::to_string(::getpid()) + "_scribon_beta_debug.inf"));
  constexpr int unit = 78;
  ASSERT_EQ(file_units::open(unit, file.string(), file_units::Mode::Write), file_units::IO_OK);
  Six betas{0.010, 0.012, 0.014, 0.002, 0.003, 0.004}, codes{1, 1, 1, 1, 1, 1};
  int n_par = 4;
  Set_Beta_Codes({0.0, 0.0, 0.3}, betas, group("P 4/m m m"), n_par, codes, nullptr, unit);
  file_units::close(unit);
  EXPECT_EQ(n_par, 10);
  expect_six(codes, {51, 51, 71, 0, 0, 0}, "codes");
  std::ifstream in(file);
  std::string a, b, c;
  std::getline(in, a);
  std::getline(in, b);
  EXPECT_FALSE(std::getline(in, c));
  EXPECT_EQ(a, "     Codes on Betas       :    51.0000   51.0000   71.0000    0.0000    0.0000    0.0000");
  EXPECT_EQ(b, "     Codes and multipliers:  a a c 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000");
}
