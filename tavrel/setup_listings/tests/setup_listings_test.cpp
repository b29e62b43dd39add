// The stand-alone listings and computations of the set-up: cell-limit conversion, calculation
// modes, spectrum normalisation, local frames, the variance correction, code words and the
// model texts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tavrel/setup/tests/setup_fixture.h"
#include "tavrel/reflections/peak_widths.h"
#include "tavrel/setup_listings/setup_listings.h"

namespace tavrel::testing {

namespace {

// Limits of parameter n (the cell slots of phase 1 carry numbers 1..6).
void limit(int i, int n, double lo, double hi) {
  auto& J = job::Current();
  J.Arrays.ILI(i) = n;
  J.Arrays.VLIM1(n) = lo;
  J.Arrays.VLIM2(n) = hi;
}

}  // namespace

TEST_F(Setup_Job, CellLimitsBecomeLimitsOfTheMetricCoefficients) {
  auto& J = job::Current();
  bool converted = true;
  J.Control.Nre = 0;
  Convert_Cell_Limits(J, converted);
  EXPECT_FALSE(converted);

  // Cubic a between 10.0 and 10.2: lower limit from the upper length.
  set_phase("P m -3 m", {10.1, 10.1, 10.1}, {90, 90, 90});
  J.Control.Phase_Pattern_Params.Num(1, Slot_Cell, 1) = 1;
  J.Control.Nre = 1;
  limit(1, 1, 10.0, 10.2);
  Convert_Cell_Limits(J, converted);
  EXPECT_TRUE(converted);
  EXPECT_NEAR(J.Arrays.VLIM1(1), 1.0 / (10.2 * 10.2), 1e-12);
  EXPECT_NEAR(J.Arrays.VLIM2(1), 1.0 / (10.0 * 10.0), 1e-12);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).Saved_Cell_Limits[0][0], 10.0);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).Saved_Cell_Limits[0][1], 10.2);

  // Two limited parameters of a monoclinic phase (a and beta), after a phase without limits.
  J.Control.Nph = 2;
  J.Control.Phase_Pattern_Params.Num(1, Slot_Cell, 1) = 0;
  const std::array<double, 6> cell{7.0, 8.0, 9.0, 90.0, 100.0, 90.0};
  for (int k = 0; k < 6; ++k) J.Control.Cell_Constants(2, k + 1, 1) = cell[static_cast<std::size_t>(k)];
  J.Control.Phase_Pattern_Params.Num(2, Slot_Cell, 1) = 2;
  J.Control.Phase_Pattern_Params.Num(2, Slot_Cell + 4, 1) = 3;
  J.Control.Nre = 2;
  limit(1, 2, 6.9, 7.1);
  limit(2, 3, 95.0, 105.0);
  Convert_Cell_Limits(J, converted);
  EXPECT_TRUE(converted);
  KSX_Crystal_Metrics::Cell_Type lo, hi;
  KSX_Crystal_Metrics::set_crystal_cell({6.9, 8.0, 9.0}, {90.0, 95.0, 90.0}, lo, "A");
  KSX_Crystal_Metrics::set_crystal_cell({7.1, 8.0, 9.0}, {90.0, 105.0, 90.0}, hi, "A");
  // Each cell carries both limits: with beta limited too, the smaller a* may come from the cell
  // of the shorter a, so the interval is ordered.
  EXPECT_NEAR(J.Arrays.VLIM1(2), std::min(hi.GR[0][0], lo.GR[0][0]), 1e-12);
  EXPECT_NEAR(J.Arrays.VLIM2(2), std::max(hi.GR[0][0], lo.GR[0][0]), 1e-12);
  // The 2G*13 limits stay ordered although the coefficient falls as beta rises.
  EXPECT_LT(J.Arrays.VLIM1(3), J.Arrays.VLIM2(3));
  EXPECT_NEAR(std::min(2 * lo.GR[0][2], 2 * hi.GR[0][2]), J.Arrays.VLIM1(3), 1e-12);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).Saved_Cell_Limits[0][1], 10.1);  // phase 1 keeps its values
  // The stored limits go back onto the parameters of the cell coefficients.
  Set_Cell_Limits(J);
  EXPECT_EQ(J.Arrays.VLIM1(2), 6.9);
  EXPECT_EQ(J.Arrays.VLIM2(2), 7.1);
  EXPECT_EQ(J.Arrays.VLIM1(3), 95.0);
  EXPECT_EQ(J.Arrays.VLIM2(3), 105.0);
}

// The mode of a pattern follows the phases that take part in it: one neutron phase of a simple
// kind gives the neutron mode, one X-ray phase beside one neutron phase the general one.
TEST_F(Setup_Job, CalculationModesFollowThePhasesOfThePattern) {
  auto& J = job::Current();
  struct Case {
    int nph;
    int jtyp[2], npr[2];
    int mode;
    const char* name;
  };
  const Case cases[] = {
      {1, {1, 1}, {5, 5}, 1, "CM_NEUTRONS_N"},   {1, {1, 1}, {7, 7}, 11, "PV_NEUTRONS_N"},
      {2, {0, 0}, {5, 12}, 5, "CM_XRAYS"},       {2, {0, 0}, {7, 7}, 15, "PV_XRAYS"},
      {2, {0, 1}, {5, 5}, 0, "CM_GENERAL"},      {2, {0, 1}, {7, 7}, 10, "CM_PSEUDO_VOIGT"},
      {1, {1, 1}, {6, 6}, 0, "CM_GENERAL"},
  };
  J.Control.Opt = true;
  J.Control.Pattern_Count = 1;
  for (const Case& c : cases) {
    J.Control.Nph = c.nph;
    for (int ph = 1; ph <= NPHT; ++ph) {
      J.Control.Contrib(ph, 1) = ph <= c.nph;
      J.Control.Jtyp(ph, 1) = ph <= 2 ? c.jtyp[ph - 1] : 0;
      J.Control.Phase_Npr(ph, 1) = ph <= 2 ? c.npr[ph - 1] : 5;
    }
    Select_Calculation_Modes(J);
    EXPECT_EQ(J.Control.Calc_Mode(1), c.mode) << c.name << " " << c.nph;
    EXPECT_TRUE(has_line(" => Calculation mode for patter#:   1  " + std::string(c.name))) << c.name;
  }
  // A phase of the run that takes no part in the pattern does not count.
  J.Control.Nph = 2;
  J.Control.Contrib(2, 1) = 0;
  J.Control.Jtyp(1, 1) = 1;
  J.Control.Phase_Npr(1, 1) = 5;
  J.Control.Jtyp(2, 1) = 0;
  Select_Calculation_Modes(J);
  EXPECT_EQ(J.Control.Calc_Mode(1), 1);
  // No phase in the pattern: the offset alone.
  J.Control.Contrib(1, 1) = 0;
  Select_Calculation_Modes(J);
  EXPECT_EQ(J.Control.Calc_Mode(1), 10);
  J.Control.Opt = false;
}

// The closing stage of the set-up asks all 16 phase slots.
TEST_F(Setup_Job, CalculationModesAskAllSixteenPhaseSlots) {
  auto& J = job::Current();
  struct Case {
    int nph, jtyp, npr;
    int mode;
    const char* name;
  };
  const Case cases[] = {
      {16, 1, 5, 1, "CM_NEUTRONS_N"},  {16, 1, 7, 11, "PV_NEUTRONS_N"}, {16, 0, 12, 5, "CM_XRAYS"},
      {16, 0, 7, 15, "PV_XRAYS"},      {16, 1, 6, 0, "CM_GENERAL"},     {1, 1, 5, 0, "CM_GENERAL"},
      {1, 0, 7, 10, "CM_PSEUDO_VOIGT"}, {2, 0, 5, 0, "CM_GENERAL"},
  };
  J.Control.Opt = true;
  for (const Case& c : cases) {
    J.Control.Nph = c.nph;
    for (int ph = 1; ph <= NPHT; ++ph) {
      J.Control.Contrib(ph, 1) = ph <= c.nph;
      J.Control.Jtyp(ph, 1) = c.jtyp;
      J.Control.Phase_Npr(ph, 1) = c.npr;
    }
    Select_Calculation_Modes(J, true);
    EXPECT_EQ(J.Control.Calc_Mode(1), c.mode) << c.name;
    EXPECT_TRUE(has_line(" => Calculation mode for patter#:   1  " + std::string(c.name))) << c.name;
  }
  // The slots are not cleared between patterns: a phase that does not take part in pattern 2
  // keeps the mode it proposed for pattern 1.
  J.Control.Pattern_Count = 2;
  J.Control.Nph = 16;
  for (int ph = 1; ph <= NPHT; ++ph) {
    J.Control.Contrib(ph, 1) = 1;
    J.Control.Jtyp(ph, 1) = 0;
    J.Control.Phase_Npr(ph, 1) = 5;
    J.Control.Contrib(ph, 2) = ph == 1;
    J.Control.Jtyp(ph, 2) = 0;
    J.Control.Phase_Npr(ph, 2) = 5;
  }
  Select_Calculation_Modes(J, true);
  EXPECT_EQ(J.Control.Calc_Mode(1), 5);
  EXPECT_EQ(J.Control.Calc_Mode(2), 5);
  J.Control.Opt = false;
  Select_Calculation_Modes(J, true);
  EXPECT_EQ(J.Control.Calc_Mode(1), 0);
  EXPECT_EQ(J.Control.Calc_Mode(2), 0);
  EXPECT_TRUE(has_line(" => No optimization for routine tasks"));
}

TEST_F(Setup_Job, SpectrumNormalisationDividesCountsAndPropagatesVariances) {
  auto& J = job::Current();
  J.Control.NPTS(1) = 3;
  for (int i = 1; i <= 3; ++i) {
    J.Arrays.TXV(i, 1) = i;
    J.Arrays.Y(i, 1) = 100.0 * i;
    J.Arrays.VAR(i, 1) = 100.0 * i;
  }
  J.Setup.Cor_Mode(1) = 1;
  J.Setup.Cor_Count(1) = 1;
  J.Setup.Cor_Value(1, 1) = 2.0;
  Normalize_By_Spectrum(J, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_DOUBLE_EQ(J.Arrays.Y(i, 1), 50.0 * i);
    EXPECT_DOUBLE_EQ(J.Arrays.VAR(i, 1), 25.0 * i);
  }
  // A deviation of the coefficient adds s^2 over the count read; a zero count adds nothing.
  J.Arrays.Y(1, 1) = 100.0;
  J.Arrays.VAR(1, 1) = 100.0;
  J.Arrays.Y(2, 1) = 0.0;
  J.Arrays.VAR(2, 1) = 8.0;
  J.Setup.Cor_Position(1, 1) = 0.2;
  Normalize_By_Spectrum(J, 1);
  EXPECT_DOUBLE_EQ(J.Arrays.VAR(1, 1), 25.0 + 0.04 / 100.0);
  EXPECT_DOUBLE_EQ(J.Arrays.VAR(2, 1), 2.0);
  EXPECT_DOUBLE_EQ(J.Arrays.Y(2, 1), 0.0);
}

TEST_F(Setup_Job, LocalFrameFromTheAtomsOfThePhase) {
  auto& J = job::Current();
  set_phase("P m -3 m", {4.0, 4.0, 4.0}, {90, 90, 90});
  const double pos[4][3] = {{0, 0, 0}, {0, 0, 0.5}, {0, 0, 0}, {0.5, 0, 0}};
  const char* labels[4] = {"A1", "A2", "A3", "A4"};
  J.Control.Phase_Flags(1).Nat = 4;
  for (int a = 1; a <= 4; ++a) {
    J.Control.Atom_Label(a) = labels[a - 1];
    for (int k = 0; k < 3; ++k) J.Control.Atom_Params.Value(a, k + 1) = pos[a - 1][k];
  }
  Matrix3 m{};
  Calc_Local_Frame(J, 0, 1, "3 1 A1 A2 A3 A4", 80, m);
  const Matrix3 expected{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], expected[i][j], 1e-12);
  // Unusable lines: the unit matrix and a warning each.
  for (const char* bad : {"1 1 A1 A2 A3 A4", "4 1 A1 A2 A3 A4", "3 1 A1 A1 A3 A4", "3 1 A1 A2 A1 A2",
                          "3 1 A1 A2 A3 a4"}) {
    Calc_Local_Frame(J, 0, 1, bad, 80, m);
    EXPECT_EQ(m, expected) << bad;
  }
  const std::string l = listing();
  std::size_t n = 0;
  for (std::size_t at = l.find("=> WARNING! The given atom information"); at != std::string::npos;
       at = l.find("=> WARNING! The given atom information", at + 1))
    ++n;
  EXPECT_EQ(n, 5u);
  Vector3 p{2, 0, 0}, q{1, 1, 0}, r{};
  int flag = -1;
  Orthonormal_Frame(p, q, r, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(p, (Vector3{1, 0, 0}));
  EXPECT_EQ(q, (Vector3{0, 1, 0}));
  EXPECT_EQ(r, (Vector3{0, 0, 1}));
  Vector3 z{0, 0, 0};
  Orthonormal_Frame(z, q, r, flag);
  EXPECT_EQ(flag, 1);
}

TEST_F(Setup_Job, VarianceCorrectionFromTheTableOfTheDataFile) {
  auto& J = job::Current();
  J.Control.NPTS(1) = 10;  // the table holds as many entries as the pattern has points
  J.Control.Uni(1) = 0;
  for (int i = 1; i <= 10; ++i) {
    J.Arrays.TXV(i, 1) = 10.0 + 10.0 * i;  // 20 .. 110
    J.Arrays.VAR(i, 1) = 1000.0;
  }
  auto table = [](const std::string& name, double v, int entries) {
    std::ofstream o(name);
    o << "variance table\n0 1.0\n";
    for (int k = 0; k < entries; ++k) o << 25.0 + 10.0 * k << " " << v << "\n";
  };
  // No file: the variances stay.
  Read_Var_Correction(J, 1, 10);
  EXPECT_TRUE(has_line(" => WARNING: File corr_var.wgt, for correcting variances, not found!"));
  EXPECT_EQ(J.Arrays.VAR(1, 1), 1000.0);
  // Five entries are too few (the last counted one never serves).
  table("corr_var.wgt", 1000.0, 5);
  Read_Var_Correction(J, 1, 10);
  EXPECT_TRUE(has_line(" => WARNING: too small number of points in file => corr_var.wgt"));
  // The data file's own table wins over corr_var.wgt; nodes 25..75 (the last entry, 85, unused).
  table("pbso4.wgt", 1000.0, 7);
  Read_Var_Correction(J, 1, 10);
  EXPECT_TRUE(has_line(" => File for modifying variances => pbso4.wgt"));
  EXPECT_EQ(J.Arrays.VAR(1, 1), 1000.0);  // 20 lies below the first node, 80..110 above the last (75)
  for (int i = 2; i <= 6; ++i) EXPECT_NEAR(J.Arrays.VAR(i, 1), 1000.0 / (1.0 + 1.0e6 / 3.0e7), 1e-9) << i;
  for (int i = 7; i <= 10; ++i) EXPECT_EQ(J.Arrays.VAR(i, 1), 1000.0) << i;
  EXPECT_EQ(lines_of(read_file("test_var.xy")).size(), 10u);
  EXPECT_EQ(lines_of(read_file("test_var2.xy")).size(), 5u);
  // Values of 0.001 leave the variances practically unchanged.
  for (int i = 1; i <= 10; ++i) J.Arrays.VAR(i, 1) = 1000.0;
  table("pbso4.wgt", 0.001, 7);
  Read_Var_Correction(J, 1, 10);
  for (int i = 2; i <= 7; ++i) EXPECT_NEAR(J.Arrays.VAR(i, 1), 1000.0, 1e-6);
}

TEST_F(Setup_Job, CodeWordsOfAPhaseInAPattern) {
  auto& J = job::Current();
  J.Control.Phase_Pattern_Params.Code(1, Slot_Scale, 1) = 11.0;
  J.Control.Phase_Pattern_Params.Code(1, Slot_Str1, 1) = 21.0;
  Write_Profile_Codewords(J, 1, 1);
  EXPECT_TRUE(has_line(" ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1"));
  EXPECT_TRUE(has_line(" => Overall scale factor:   11.000"));
  EXPECT_TRUE(has_line(" => Strain parameters        :   21.000   0.000   0.000"));
  // Strain codes show 0 with a generalized strain; no generalized block for Str = 0.
  J.Control.Phase_Flags(1).Str = 1;
  J.Control.Phase_Flags(1).Strain_Model = 3;
  Write_Profile_Codewords(J, 1, 1);
  EXPECT_TRUE(has_line(" => Strain parameters        :    0.000   0.000   0.000"));
  EXPECT_TRUE(has_line(" => Generalized S_HKL Strain parameters and codes for Laue Class  mmm"));
  // Integrated data with nine domains: eight fractions, six and two.
  J.Control.Phase_Flags(1).Str = 0;
  J.Control.Phase_Flags(1).Strain_Model = 0;
  J.Control.Irf(1, 1) = 4;
  J.Control.Phase_Flags(1).N_Domains = 9;
  Write_Profile_Codewords(J, 1, 1);
  const std::vector<std::string> lines = listing_lines();
  bool first = false, second = false;
  for (const std::string& l : lines) {
    if (l.rfind(" => Domain Fractions ( 1: 6): ", 0) == 0) first = l.size() == 30 + 6 * 8;
    if (l.rfind("                     ( 7:12): ", 0) == 0) second = l.size() == 30 + 2 * 8;
  }
  EXPECT_TRUE(first && second);
  // A limit of 0.5 clamps the symmetry-mode amplitudes.
  J.Control.Irf(1, 1) = 0;
  J.Control.Phase_Flags(1).N_Domains = 0;
  J.Control.Phase_Flags(1).Jbt = 6;
  J.Control.Phase_Flags(1).Furth = 2;
  J.Control.Phase_Flags(1).Max_Amp_Given = true;
  J.Control.Phase_Flags(1).Mode_Limit = 0.5;
  J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.8;
  J.Control.Phase_Pattern_Params.Value(1, 99, 1) = -0.7;
  Write_Profile_Codewords(J, 1, 1);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 98, 1), 0.5);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 99, 1), -0.5);
  EXPECT_TRUE(has_line(" => Amplitudes of symmetry modes limited to interval: ( -0.5000  0.5000 )"));
  // A negative limit is taken as written: the interval is listed reversed and min(L, max(-L, v))
  // gives L for every amplitude.
  J.Control.Phase_Flags(1).Mode_Limit = -0.5;
  J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.1;
  Write_Profile_Codewords(J, 1, 1);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 98, 1), -0.5);
  EXPECT_TRUE(has_line(" => Amplitudes of symmetry modes limited to interval: (  0.5000 -0.5000 )"));
  // A phase absent from the pattern writes nothing.
  const std::size_t before = listing().size();
  J.Control.Contrib(1, 1) = 0;
  Write_Profile_Codewords(J, 1, 1);
  EXPECT_EQ(listing().size(), before);
}

// The lines of these listings are written as they are made: a line of one blank or of three
// blanks stays so, a text keeps the blank that ends it, a mode name its 15-character field.
TEST_F(Setup_Job, ListingLinesKeepTheBlanksThatEndThem) {
  auto& J = job::Current();
  Write_Conical_Comments(3);
  std::vector<std::string> l = listing_lines();
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[3], " ");
  EXPECT_EQ(l[l.size() - 2], "   ");
  EXPECT_EQ(l.back(), "");
  Write_Strain_Model(1);
  EXPECT_TRUE(has_exact_line(" => Orth. strain in a tetragonal lattice "));
  J.Control.Opt = true;
  J.Control.Pattern_Count = 1;
  J.Control.Nph = 1;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Jtyp(1, 1) = 1;
  J.Control.Phase_Npr(1, 1) = 5;
  const std::size_t before = listing_lines().size();
  Select_Calculation_Modes(J);
  l = listing_lines();
  ASSERT_EQ(l.size(), before + 4);
  EXPECT_EQ(l[before], " ");
  EXPECT_EQ(l[before + 2], " => Calculation mode for patter#:   1  CM_NEUTRONS_N  ");
  EXPECT_EQ(l[before + 3], " ");
  J.Control.Opt = false;
}

TEST_F(Setup_Job, ModelTexts) {
  Write_Shift_Model(3);
  EXPECT_TRUE(has_line(" ==> Sorry, no shift model available!   3"));
  Write_Shift_Model(-1);
  EXPECT_TRUE(has_line(" ==> Sorry, no shift model available!  -1"));
  Write_Shift_Model(1);
  EXPECT_TRUE(has_line(" => Uniaxial shifts along a direction [S1,S2,S3]"));
  const std::size_t a = listing_lines().size();
  Write_Size_Model(-2);
  const std::size_t b = listing_lines().size();
  Write_Size_Model(-9);
  EXPECT_EQ(b - a, 8u);
  EXPECT_EQ(listing_lines().size() - b, 8u);
  Write_Size_Model(23);
  EXPECT_EQ(listing_lines().size() - b, 8u);
  Write_Size_Model(14);
  EXPECT_TRUE(has_line(" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"));
  Write_Strain_Model(7);
  EXPECT_TRUE(has_line(" => Uniaxial strain along a direction [S1,S2,S3]"));
  // The source lines: 58 characters for the LaNi5-like strain formula, 52 for the harmonics.
  const std::size_t c = listing_lines().size();
  Write_Strain_Model(9);
  EXPECT_EQ(listing_lines()[c + 1].size(), 58u);
  const std::size_t d = listing_lines().size();
  Write_Size_Model(15);
  EXPECT_EQ(listing_lines()[d + 3].size(), 52u);
  // The banner: title, pointer to the manual, rule; the phase notes add their credit line.
  for (const bool credit : {false, true}) {
    const std::size_t e = listing_lines().size();
    Write_Rigid_Body_Banner(3, credit);
    const auto lines = listing_lines();
    ASSERT_EQ(lines.size(), e + (credit ? 8 : 7));
    EXPECT_EQ(lines[e + 2], " ==>  Rigid Body constraints for phase  3");
    EXPECT_EQ(lines[e + 3], "==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==");
    if (credit) {
      EXPECT_EQ(lines[e + 4].substr(0, 5), "     ");
    }
    EXPECT_EQ(lines[e + (credit ? 5 : 4)], "                 See Tavrel Manual for more informations");
  }
  Write_Conical_Comments(2);
  EXPECT_TRUE(has_line(" ==> Comments on Magnetic Refinement of phase:  2"));
}

}  // namespace tavrel::testing
