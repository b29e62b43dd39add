// Tests of the cycle listing: the shift rule with relaxation, limits and multipliers, the
// update of atom, phase and pattern parameters of a PbSO4-like model through List_Atom_Shifts,
// the clamps of the phase parameters, and the final statistics of a pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/cycle_listing.h"
#include "tavrel/listing/final_statistics.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/listing/tests/listing_fixture.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Captured_Console;
using testing::read_file;
using testing::Scratch_Folder;

// ---- Shift rule ----

TEST_F(Listing, ShiftRuleRelaxationLimitsAndTiedOccurrences) {
  auto& J = job::Current();
  Captured_Console console;
  Reset_Listing_Call(J.Listing.Current_Listing, J.Control.Refined_Count);
  Listing_Call& call = J.Listing.Current_Listing;
  double shift = 0, sigma = 0;
  // No limits block: relaxation times multiplier times solution; sigma from the diagonal.
  J.Arrays.VX(1) = 0.2;
  J.Arrays.RJAC(1, 1) = 9.0e-4;
  double v = 1.0;
  Shift_And_Record(J, v, 1, 1.0, 0.5, shift, sigma, call);
  EXPECT_DOUBLE_EQ(v, 1.1);
  EXPECT_DOUBLE_EQ(sigma, 0.03);
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(1), 1.1);
  // A negative diagonal gives the deviation of its modulus, without a word.
  call.Listed = true;
  J.Arrays.RJAC(1, 1) = -9.0e-4;
  double u = 1.0;
  Shift_Value(J, u, 1, -2.0, 0.5, shift, sigma, call);
  EXPECT_DOUBLE_EQ(sigma, 0.06);
  EXPECT_DOUBLE_EQ(u, 0.8);
  J.Arrays.RJAC(1, 1) = 9.0e-4;
  file_units::flush(Unit::Listing);
  EXPECT_EQ(file("t.out").find("negative variance"), std::string::npos);
  double w = 2.0;  // second occurrence with multiplier -1 moves the other way, no new record
  Shift_And_Record(J, w, 1, -1.0, 0.5, shift, sigma, call);
  EXPECT_DOUBLE_EQ(w, 1.9);
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(1), 1.1);

  // Limits block: parameters 2..5 have limits [0, 1].
  J.Control.Nre = 1;
  for (int n = 2; n <= 5; ++n) {
    J.Arrays.NUMPAR(n) = 1;
    J.Arrays.VLIM1(n) = 0.0;
    J.Arrays.VLIM2(n) = 1.0;
    J.Arrays.RJAC(n, n) = 1.0e-4;
  }
  struct Case {
    int n;
    double start, vx, m, expect;
    int clamp;  // entry of the clamp list, 0 none
  };
  const Case cases[] = {
      {2, 0.05, -0.2, 1.0, 0.0, -2},   // below the lower limit: set to it
      {3, 0.9, 0.3, 1.0, 1.0, 3},      // above the upper limit
      {4, 0.8, 0.2, 1.0, 1.0, 0},      // exactly at the limit: not clamped
      {5, 0.1, -0.4, 0.5, 0.0, -5},    // clamped with multiplier 0.5: own shift -0.2
  };
  for (const Case& c : cases) {
    call.Clamped.clear();
    J.Arrays.VX(c.n) = c.vx;
    double x = c.start;
    Shift_And_Record(J, x, c.n, c.m, 1.0, shift, sigma, call);
    EXPECT_NEAR(x, c.expect, 1e-12) << "parameter " << c.n;
    if (c.clamp == 0)
      EXPECT_TRUE(call.Clamped.empty());
    else
      ASSERT_EQ(call.Clamped, std::vector<int>{c.clamp});
    EXPECT_NEAR(J.Arrays.DVX(c.n), c.m * c.vx, 1e-12);  // the record keeps the computed shift
  }
  // Later occurrences move by the parameter's own applied shift times their multiplier, so
  // values tied by multipliers stay tied after a clamp.
  double o2 = 0.95;
  Shift_And_Record(J, o2, 2, -1.0, 1.0, shift, sigma, call);
  EXPECT_NEAR(o2, 1.0, 1e-12);  // 0.05 + 0.95 stays 1
  double o5 = 0.5;
  Shift_And_Record(J, o5, 5, 1.0, 1.0, shift, sigma, call);
  EXPECT_NEAR(o5, 0.3, 1e-12);

  // A zero solution still brings a value outside its limits to the limit, and lists it; one
  // inside them stays.
  Reset_Listing_Call(call, J.Control.Refined_Count);
  J.Arrays.IANA.fill(0);
  J.Arrays.VX(2) = 0.0;
  J.Arrays.VX(3) = 0.0;
  double out_of_range = 1.5, inside = 0.5;
  Shift_And_Record(J, out_of_range, 2, 1.0, 1.0, shift, sigma, call);
  Shift_And_Record(J, inside, 3, 1.0, 1.0, shift, sigma, call);
  EXPECT_DOUBLE_EQ(out_of_range, 1.0);
  EXPECT_DOUBLE_EQ(inside, 0.5);
  EXPECT_EQ(call.Clamped, std::vector<int>{2});
  call.Clamped.clear();
  // Negative multipliers only: the previous record stays.
  J.Arrays.VALX(6) = 7.0;
  J.Arrays.VX(6) = 1.0;
  double neg = 0.0;
  Shift_And_Record(J, neg, 6, -1.0, 1.0, shift, sigma, call);
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(6), 7.0);
  // Above NPAR: shifted and recorded without the limits test; above the arrays: not refined.
  const int beyond_n = Listing_NPAR(J) + 1;
  ASSERT_LE(beyond_n, static_cast<int>(J.Arrays.VX.size()));
  J.Arrays.NUMPAR(beyond_n) = 1;
  J.Arrays.VLIM1(beyond_n) = 0.0;
  J.Arrays.VLIM2(beyond_n) = 1.0;
  J.Arrays.VX(beyond_n) = 0.4;
  J.Arrays.RJAC(beyond_n, beyond_n) = 0.01;
  double beyond = 3.0;
  Shift_And_Record(J, beyond, beyond_n, 1.0, 1.0, shift, sigma, call);
  EXPECT_DOUBLE_EQ(beyond, 3.4);
  EXPECT_DOUBLE_EQ(sigma, 0.1);
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(beyond_n), 3.4);
  EXPECT_TRUE(call.Clamped.empty());
  double outside = 3.0;
  Shift_And_Record(J, outside, static_cast<int>(J.Arrays.VX.size()) + 1, 1.0, 1.0, shift, sigma, call);
  EXPECT_DOUBLE_EQ(outside, 3.0);
  EXPECT_EQ(sigma, 0.0);
}

TEST_F(Listing, OutOfLimitsReportNamesEachParameterAndLimit) {
  auto& J = job::Current();
  J.Run_Dimensions.MaxPARAM = 1200;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Arrays.VLIM1(3) = -0.5;
  J.Arrays.VLIM2(12) = 2.25;
  J.Arrays.VLIM2(1000) = 1.0;
  List_Out_Of_Limits(J, true, {-3, 12, 1000});
  const std::string out = file("t.out"), sum = file("t.sum");
  EXPECT_NE(out.find(" => WARNING!! the following parameters have gone out of limits!"), std::string::npos);
  EXPECT_NE(out.find("  -> Parameter no.:   3 Fixed to:    -0.5000"), std::string::npos);
  EXPECT_NE(sum.find("  -> Parameter no.:  12 Fixed to:     2.2500"), std::string::npos);
  // A number above 999 overflows its three columns.
  EXPECT_NE(out.find("  -> Parameter no.: *** Fixed to:     1.0000"), std::string::npos);
}

// ---- The cycle listing on a PbSO4-like model ----

TEST_F(Listing, CycleUpdatesAtomPhaseAndPatternParameters) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 1;
  J.Control.Rpa = 1;
  J.Control.R_at = 0.5;
  J.Control.R_pr = 1.0;
  J.Control.R_gl = 0.8;
  J.Control.Refined_Count = J.Control.Nref_Par = 6;
  const double chi2 = 2.5;  // the cycle hands RJAC over scaled by max(1, chi2)
  refine(J.Control.Atom_Params, 1, Slot_X, 1, 1.0);
  refine(J.Control.Atom_Params, 2, Slot_Biso, 2, 1.0);
  refine(J.Control.Atom_Params, 3, Slot_Occ, 6, 1.0);   // O1 and O2 occupancies tied with opposite signs
  refine(J.Control.Atom_Params, 4, Slot_Occ, 6, -1.0);
  J.Control.Phase_Pattern_Params.Num(1, Slot_Scale, 1) = 3;
  J.Control.Phase_Pattern_Params.Code(1, Slot_Scale, 1) = 1.0;
  refine(J.Control.Pattern_Params, Slot_Zero, 1, 4, 1.0);
  J.Control.Phase_Pattern_Params.Num(1, Slot_Cell, 1) = 5;
  J.Control.Phase_Pattern_Params.Code(1, Slot_Cell, 1) = 1.0;
  const double vx[] = {0.002, -0.1, 0.5, 0.01, -1.0e-5, 0.04};
  for (int n = 1; n <= 6; ++n) {
    J.Arrays.VX(n) = vx[n - 1];
    J.Arrays.RJAC(n, n) = 1.0e-6 * n * chi2;
  }
  const double A0 = J.Control.Phase_Pattern_Params.Value(1, Slot_Cell, 1);
  J.Control.Global_Chi2 = chi2;
  List_Atom_Shifts(J, 1, 0);

  EXPECT_NEAR(J.Control.Atom_Params.Value(1, Slot_X), 0.1879 + 0.5 * 0.002, 1e-12);
  EXPECT_NEAR(J.Control.Atom_Params.Value(2, Slot_Biso), 1.0 - 0.05, 1e-12);
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, Slot_Occ) + J.Control.Atom_Params.Value(4, Slot_Occ), 1.0, 1e-12);
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, Slot_Occ), 0.52, 1e-12);
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1), 2.5, 1e-12);
  EXPECT_NEAR(J.Control.Pattern_Params.Value(Slot_Zero, 1), 0.8 * 0.01, 1e-12);
  EXPECT_NEAR(J.Arrays.SVALX(1), std::sqrt(1.0e-6 * chi2), 1e-15);
  EXPECT_NEAR(J.Arrays.SVALX(3), std::sqrt(3.0e-6 * chi2), 1e-15);
  // The cell: the metric parameter's record holds the cell length and its deviation.
  const double A1 = A0 - 1.0e-5;
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, Slot_Cell, 1), A1, 1e-15);
  EXPECT_NEAR(J.Control.Cell_Constants(1, 1, 1), 1.0 / std::sqrt(A1), 1e-9);
  EXPECT_NEAR(J.Arrays.VALX(5), 1.0 / std::sqrt(A1), 1e-9);
  EXPECT_NEAR(J.Arrays.SVALX(5), 0.5 * std::pow(A1, -1.5) * std::sqrt(5.0e-6 * chi2), 1e-9);
  // Volume and its variance through the metric covariance: V = 1/sqrt(ABC), dV/dA = -V/(2A).
  const double V = J.Control.Cell_Constants(1, 1, 1) * 5.398 * 6.958;
  EXPECT_NEAR(J.Control.Phase_Volume_Stats(1, 1, 1), V, 1e-6);
  EXPECT_NEAR(J.Control.Phase_Volume_Stats(1, 2, 1), std::pow(V / (2 * A1), 2) * 5.0e-6 * chi2, 1e-6);
  EXPECT_NEAR(J.Control.Phase_Volume_Stats(1, 3, 1), 3.0e-6 * chi2, 1e-15);
  EXPECT_NEAR(J.Control.Phase_Cells(1).cell_len[0], J.Control.Cell_Constants(1, 1, 1), 1e-12);

  const std::string out = file("t.out"), sum = file("t.sum"), rpa = file("t.rpa");
  EXPECT_NE(out.find(" => CYCLE No.:    1"), std::string::npos);
  EXPECT_NE(out.find(" => Phase  1 Name: PbSO4"), std::string::npos);
  EXPECT_NE(out.find(" => Global user-weigthed Chi2 (Bragg contrib.):"), std::string::npos);
  EXPECT_NE(sum.find(" => No. of fitted parameters:    6"), std::string::npos);
  // Summary: sigma of x in units of the fifth decimal, truncated: sqrt(2.5e-6) = 0.00158 -> 158.
  EXPECT_NE(sum.find(" Pb      0.18890( 158) "), std::string::npos) << sum;
  EXPECT_NE(rpa.find("PHAS1 PbSO4"), std::string::npos);
  EXPECT_NE(rpa.find("ATOM Pb       0.18890"), std::string::npos) << rpa;
  EXPECT_NE(rpa.find("ZERO "), std::string::npos);
  EXPECT_NE(rpa.find("CELL "), std::string::npos);
  bool chi_on_screen = false;
  for (const auto& l : console.lines) chi_on_screen |= l.find("Global user-weigthed Chi2") != std::string::npos;
  EXPECT_TRUE(chi_on_screen);
}

TEST_F(Listing, ShortOutputListsOnlyTheLastCycleAndConvergenceMovesNothing) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 5;
  J.Control.Sho = 1;
  J.Control.Refined_Count = J.Control.Nref_Par = 1;
  refine(J.Control.Atom_Params, 1, Slot_X, 1, 1.0);
  J.Arrays.VX(1) = 0.001;
  J.Arrays.RJAC(1, 1) = 1.0e-6;
  List_Atom_Shifts(J, 2, 0);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, Slot_X), 0.1889, 1e-12);
  EXPECT_EQ(file("t.out").find("CYCLE No."), std::string::npos);
  EXPECT_EQ(file("t.sum").find("RESULTS OF REFINEMENT"), std::string::npos);
  J.Arrays.VX(1) = 0.0;
  List_Atom_Shifts(J, 3, 123);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, Slot_X), 0.1889, 1e-12);
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(1), J.Control.Atom_Params.Value(1, Slot_X));
  const std::string out = file("t.out");
  EXPECT_NE(out.find(" =>  Convergence reached at this CYCLE !!!!"), std::string::npos);
  EXPECT_NE(file("t.sum").find(" ==> RESULTS OF REFINEMENT:"), std::string::npos);
}

TEST_F(Listing, AnisotropicAndFormFactorSlotsShiftWithTheirFactor) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 5;  // a listed cycle that is not the final one
  J.Control.R_at = 1.0;
  J.Control.R_an = 0.5;
  J.Control.Refined_Count = J.Control.Nref_Par = 3;
  J.Control.Atom_N_t(1) = 2;  // Pb anisotropic
  refine(J.Control.Atom_Params, 1, Slot_Beta, 1, 1.0);
  J.Control.Atom_Params.Value(1, Slot_Beta) = 0.002;
  J.Arrays.VX(1) = 0.0004;
  List_Atom_Shifts(J, 1, 0);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, Slot_Beta), 0.0022, 1e-15);
  EXPECT_NE(file("t.out").find(" Pb      0.002200  0.000200"), std::string::npos);

  // Form-factor parameters: a shift of 10 is applied, one above 10 is refused with a warning.
  J.Control.Atom_N_t(1) = 4;
  J.Control.Atom_Params.Num(1, Slot_Beta) = 0;
  refine(J.Control.Atom_Params, 2, 20, 2, 1.0);
  refine(J.Control.Atom_Params, 3, 20, 3, 1.0);
  J.Control.Atom_N_t(2) = 4;
  J.Control.Atom_N_t(3) = 4;
  J.Arrays.VX(2) = 20.0;     // shift 10.0
  J.Arrays.VX(3) = 20.0002;  // shift 10.0001
  J.Arrays.RJAC(3, 3) = 4.0;
  J.Control.Atom_Params.Value(2, 20) = 1.0;
  J.Control.Atom_Params.Value(3, 20) = 1.0;
  List_Atom_Shifts(J, 2, 0);
  EXPECT_NEAR(J.Control.Atom_Params.Value(2, 20), 11.0, 1e-12);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(3, 20), 1.0);
  EXPECT_EQ(J.Arrays.SVALX(3), 0.0);
  EXPECT_EQ(J.Arrays.DVX(3), 0.0);
  int warnings = 0;
  for (const auto& l : console.lines)
    warnings += l.find("A form-factor parameter is undergoing a crazy variation!") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(Listing, PhaseClampsResetValuesAndHalveMultipliers) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.Sho = 1;
  J.Control.NCY = 9;
  J.Control.Refined_Count = J.Control.Nref_Par = 3;
  J.Control.Phase_Pattern_Params.Num(1, Slot_PX, 1) = 1;  // X of a pseudo-Voigt (Npr 7) driven negative
  J.Control.Phase_Pattern_Params.Code(1, Slot_PX, 1) = 1.0;
  J.Control.Phase_Pattern_Params.Num(1, Slot_Pref2, 1) = 2;  // preferred-orientation fraction above 1
  J.Control.Phase_Pattern_Params.Code(1, Slot_Pref2, 1) = 1.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Pref2, 1) = 0.9;
  J.Control.Phase_Pattern_Params.Num(1, Slot_Scale, 1) = 3;
  J.Control.Phase_Pattern_Params.Code(1, Slot_Scale, 1) = 2.0;
  J.Arrays.VX(1) = -0.5;
  J.Arrays.VX(2) = 0.4;
  J.Arrays.VX(3) = -2.0;  // scale 2 - 4 < 0
  List_Atom_Shifts(J, 1, 0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_PX, 1), 0.0001);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, Slot_PX, 1), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_Pref2, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(2), 1.0);  // the record follows the clamp
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1), 1.0e-10);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, Slot_Scale, 1), 1.0);
  // The warnings reach the listing although the cycle is not listed.
  const std::string out = file("t.out");
  EXPECT_NE(out.find(" WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2"), std::string::npos);
  EXPECT_NE(out.find(" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2"), std::string::npos);
  EXPECT_EQ(out.find("CYCLE No."), std::string::npos);
  // Encoded code words are halved in their own form.
  double code = -21.0;
  Scale_Multiplier(code, 2, 0.5);
  EXPECT_DOUBLE_EQ(code, -20.5);
  EXPECT_DOUBLE_EQ(Code_Multiplier(code, 2), -0.5);
}

TEST_F(Listing, PatternGlobalsMicroabsorptionWavelengthAndBackground) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.Sho = 1;
  J.Control.NCY = 1;  // final: listing, summary and .rpa
  J.Control.Rpa = 1;
  J.Control.Refined_Count = J.Control.Nref_Par = 5;
  J.Reader.Pattern_More(1) = 1;
  J.Control.Lambda1(1) = 1.5406;
  J.Control.Lambda2(1) = 1.5444;
  const double ratio = J.Control.Lambda2(1) / J.Control.Lambda1(1);
  refine(J.Control.Pattern_Params, Slot_Lambda, 1, 1, 1.0);
  J.Control.Pattern_Params.Value(Slot_Lambda, 1) = 1.5406;
  // P0 is pushed above 1, Cp and Tau below 0: P0 and the first negative one, Cp, return to
  // their values before the cycle; Tau waits for the next cycle.
  const double start[3] = {0.9, 0.2, 0.1};
  for (int i = 0; i < 3; ++i) {
    refine(J.Control.Pattern_Params, 10 + i, 1, 2 + i, 1.0);
    J.Control.Pattern_Params.Value(10 + i, 1) = start[i];
  }
  J.Arrays.VX(1) = 0.001;
  J.Arrays.VX(2) = 0.3;
  J.Arrays.VX(3) = -0.5;
  J.Arrays.VX(4) = -0.5;
  J.Control.Nba(1) = 5;
  J.Control.Nba_Sign(1) = -1;  // Chebychev background, 24 coefficients
  refine(J.Control.Pattern_Params, Slot_Background + 1, 1, 5, 1.0);
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 100.0;
  J.Arrays.VX(5) = 2.0;
  List_Atom_Shifts(J, 1, 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(10 + i, 1), start[i]) << "microabsorption " << i;
    EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(10 + i, 1), 0.5);
  }
  EXPECT_NEAR(J.Control.Pattern_Params.Value(12, 1), -0.4, 1e-12);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(12, 1), 1.0);
  // The refined wavelength moves both wavelengths and keeps their ratio.
  EXPECT_NEAR(J.Control.Lambda1(1), 1.5416, 1e-12);
  EXPECT_NEAR(J.Control.Lambda2(1) / J.Control.Lambda1(1), ratio, 1e-12);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(Slot_Background + 1, 1), 102.0);
  const std::string out = file("t.out"), rpa = file("t.rpa");
  EXPECT_NE(out.find(" ----> Warning! Microabsorption parameter P0 >1 !"), std::string::npos);
  EXPECT_NE(out.find(" =>  Chebychev Polynomials Background Parameters ==>"), std::string::npos);
  // .rpa keeps only the first twelve Chebychev coefficients: two BACK and two SIGM lines.
  int back = 0;
  for (std::size_t at = rpa.find("BACK "); at != std::string::npos; at = rpa.find("BACK ", at + 1)) ++back;
  EXPECT_EQ(back, 2);
  EXPECT_NE(rpa.find("MICR "), std::string::npos);
}

// A P0 that the limits box set to its upper limit above 1 returns to its value before the shift.
TEST_F(Listing, MicroabsorptionResetWithinTheLimitsBoxIsThePreviousValue) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 9;
  J.Control.Nre = 1;
  J.Control.Refined_Count = J.Control.Nref_Par = 1;
  J.Arrays.IANA.fill(0);
  J.Arrays.NUMPAR(1) = 1;
  J.Arrays.VLIM1(1) = 0.0;
  J.Arrays.VLIM2(1) = 1.5;
  J.Reader.Pattern_More(1) = 1;
  refine(J.Control.Pattern_Params, 10, 1, 1, 1.0);
  J.Control.Pattern_Params.Value(10, 1) = 0.9;
  J.Arrays.VX(1) = 2.0;  // 2.9 is boxed to 1.5
  List_Atom_Shifts(J, 1, 0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(10, 1), 0.9);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(10, 1), 0.5);
  J.Reader.Pattern_More(1) = 0;
  J.Control.Nre = 0;
  J.Arrays.NUMPAR(1) = 0;
}

// The working calibration constants of T.O.F. and energy data follow the refined constants:
// the refined value plus the instrument value of the resolution file, when there is one.
TEST_F(Listing, WorkingCalibrationConstantsFollowTheRefinedOnes) {
  auto& J = job::Current();
  Captured_Console console;
  struct Case {
    int uni, res;
    double dtt1_i, dtt2_i;
  };
  for (const Case c : {Case{1, 0, 0.0, 0.0}, Case{1, 1, 15.0, -2.0}, Case{2, 1, 0.5, 0.25}}) {
    pbso4_model();
    J.Control.NCY = 1;
    J.Control.Uni(1) = c.uni;
    J.Control.Res(1) = c.res;
    J.Control.Resolution_Params(1).Dtt1_i = c.dtt1_i;
    J.Control.Resolution_Params(1).Dtt2_i = c.dtt2_i;
    J.Control.Refined_Count = J.Control.Nref_Par = 2;
    refine(J.Control.Pattern_Params, 2, 1, 1, 1.0);
    refine(J.Control.Pattern_Params, 3, 1, 2, 1.0);
    J.Control.Pattern_Params.Value(2, 1) = 5000.0;
    J.Control.Pattern_Params.Value(3, 1) = 3.0;
    J.Arrays.VX(1) = 10.0;
    J.Arrays.VX(2) = -1.0;
    List_Atom_Shifts(J, 1, 0);
    EXPECT_DOUBLE_EQ(J.Reader.Dtt1_Total(1), 5010.0 + c.dtt1_i) << c.uni << " " << c.res;
    EXPECT_DOUBLE_EQ(J.Reader.Dtt2_Total(1), 2.0 + c.dtt2_i) << c.uni << " " << c.res;
  }
  J.Control.Uni(1) = 0;
  J.Control.Res(1) = 0;
  J.Control.Resolution_Params(1) = Resolution_Params_Type{};
}

TEST_F(Listing, TransformingBackgroundCoefficientsStayInRange) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 1;
  J.Control.Refined_Count = J.Control.Nref_Par = 2;
  J.Control.Nba(1) = 1;
  J.Control.Nba_Sign(1) = 1;
  refine(J.Control.Pattern_Params, 16, 1, 1, 1.0);
  refine(J.Control.Pattern_Params, 17, 1, 2, 1.0);
  J.Control.Pattern_Params.Value(16, 1) = 0.05;
  J.Control.Pattern_Params.Value(17, 1) = 2.5;
  J.Arrays.VX(1) = 0.1;  // c reaches 0.15 > 0.1
  J.Arrays.VX(2) = 0.5;  // d reaches exactly 3.0: no clamp
  J.Reader.Pattern_More(1) = 2;  // additional profiles (none): their heading comes first
  J.Reader.Num_Bkg_Profiles(1) = 0;
  List_Atom_Shifts(J, 1, 0);
  J.Reader.Pattern_More(1) = 0;
  const std::string listing = file("t.out");
  const std::size_t more = listing.find(" => Additional background coefficients");
  ASSERT_NE(more, std::string::npos);
  EXPECT_LT(more, listing.find(" => Background transforming coefficients ==>"));
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(16, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(16, 1), 1.0);  // the multiplier stays
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(17, 1), 3.0);
  for (const std::string& l : console.lines) EXPECT_EQ(l.find("WARNING"), std::string::npos) << l;
  EXPECT_EQ(file("t.out").find("WARNING"), std::string::npos);
  EXPECT_NE(file("t.sum").find("0.99990"), std::string::npos);
}

// The volume is a b c sqrt(1 - cos2 - cos2 - cos2 + 2 cos cos cos) of the listed constants;
// for independent lengths its variance is (sa2/a2 + sb2/b2 + sc2/c2) V2.
TEST_F(Listing, VolumeOfTheListedCellAndItsVarianceForIndependentLengths) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 1;
  J.Control.Refined_Count = J.Control.Nref_Par = 3;
  const double a = 8.5, b = 5.4, c = 6.9;
  // An orthorhombic cell whose alpha lies within 2e-5 degrees of 90: listed as 90.
  const double metric[6] = {1.0 / (a * a), 1.0 / (b * b), 1.0 / (c * c), 1.0e-8, 0.0, 0.0};
  for (int i = 0; i < 6; ++i) {
    J.Control.Phase_Pattern_Params.Value(1, Slot_Cell + i, 1) = metric[i];
    J.Control.Phase_Pattern_Params.Num(1, Slot_Cell + i, 1) = i < 3 ? i + 1 : 0;
    J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + i, 1) = i < 3 ? 1.0 : 0.0;
  }
  for (int n = 1; n <= 3; ++n) J.Arrays.RJAC(n, n) = 1.0e-14 * n;
  List_Atom_Shifts(J, 1, 0);
  const double V = a * b * c;
  EXPECT_EQ(J.Control.Cell_Constants(1, 4, 1), 90.0);
  EXPECT_NEAR(J.Control.Phase_Volume_Stats(1, 1, 1), V, 1e-9);
  double rel = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double s = J.Listing.Phase_Tables.Cell_Sigma[static_cast<std::size_t>(i)];
    const double len = J.Control.Cell_Constants(1, i + 1, 1);
    rel += s * s / (len * len);
  }
  ASSERT_GT(rel, 0.0);
  EXPECT_NEAR(J.Control.Phase_Volume_Stats(1, 2, 1), rel * V * V, 1e-6 * rel * V * V);
}

// On hexagonal axes only a and c are recorded, and the cell record gets no angle deviations;
// the listed deviations are those of the cell.
TEST_F(Listing, HexagonalAxesRecordTheLengthsOnly) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 1;
  J.Control.Phase_Flags(1).Laue = 8;
  J.Control.Refined_Count = J.Control.Nref_Par = 4;
  for (int i = 0; i < 4; ++i) {
    J.Control.Phase_Pattern_Params.Num(1, Slot_Cell + i, 1) = i + 1;
    J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + i, 1) = 1.0;
    J.Arrays.RJAC(i + 1, i + 1) = 1.0e-12;
  }
  J.Arrays.VALX(2) = J.Arrays.VALX(4) = -7.0;
  List_Atom_Shifts(J, 1, 0);
  EXPECT_NEAR(J.Arrays.VALX(1), J.Control.Cell_Constants(1, 1, 1), 1e-12);
  EXPECT_NEAR(J.Arrays.VALX(3), J.Control.Cell_Constants(1, 3, 1), 1e-12);
  EXPECT_NE(J.Arrays.VALX(4), J.Control.Cell_Constants(1, 4, 1));  // alpha's record is the metric's
  const double s_alpha = J.Listing.Phase_Tables.Cell_Sigma[3];
  EXPECT_GT(s_alpha, 0.0);
  EXPECT_EQ(J.Control.Phase_Cells(1).cell_ang_std[0], 0.0);
  EXPECT_GT(J.Control.Phase_Cells(1).cell_len_std[0], 0.0);
  J.Control.Phase_Flags(1).Laue = 0;
}

// The propagation vectors of a phase are listed after its blocks, those of integrated data too.
TEST_F(Listing, IntegratedPhaseListsItsPropagationVectors) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 1;
  J.Control.Irf(1, 1) = 4;
  J.Control.Phase_Flags(1).Nvk = 1;
  J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
  List_Atom_Shifts(J, 1, 0);
  EXPECT_NE(file("t.out").find(" => Propagation Vector  1 [K]=  0.5000  0.0000  0.0000"), std::string::npos);
  J.Control.Irf(1, 1) = 0;
  J.Control.Phase_Flags(1).Nvk = 0;
}

// Shifts that leave metric coefficients of no cell are said.
TEST_F(Listing, ShiftsThatLeaveNoCellAreSaid) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 9;
  for (int i = 0; i < 3; ++i) J.Control.Phase_Pattern_Params.Value(1, Slot_Cell + i, 1) = 0.01;
  // Coefficients of a metric that is not positive definite: angles that close no cell.
  const double cross[3] = {-0.04, -0.03, 0.025};
  for (int i = 3; i < 6; ++i) J.Control.Phase_Pattern_Params.Value(1, Slot_Cell + i, 1) = cross[i - 3];
  List_Atom_Shifts(J, 1, 0);
  // Without the line the run would go on with a volume of no number and a cell record that is
  // no cell, silently.
  EXPECT_TRUE(std::isnan(J.Control.Phase_Volume_Stats(1, 1, 1)));
  EXPECT_TRUE(console.has_line(" => The cell of phase 1 after the shifts is no cell:" +
                               KSX_Crystal_Metrics::Crys_Error_Text));
}

// A negative T.O.F. sigma-1 returns to the value it had before the shift, also where the limits
// box set it to its lower limit (value - shift would be a value it never held).
TEST_F(Listing, TofSigma1ReturnsToItsValueBeforeTheShift) {
  auto& J = job::Current();
  Captured_Console console;
  struct Case {
    int nre;
    double start, vx, expect;
  };
  for (const Case c : {Case{0, 0.5, -3.0, 0.5}, Case{1, 0.5, -3.0, 0.5}}) {
    pbso4_model();
    J.Control.NCY = 9;
    J.Control.Uni(1) = 1;
    J.Control.Res(1) = 0;
    J.Control.Nre = c.nre;
    J.Control.Refined_Count = J.Control.Nref_Par = 1;
    J.Arrays.IANA.fill(0);
    J.Arrays.NUMPAR(1) = c.nre;
    J.Arrays.VLIM1(1) = -1.0;
    J.Arrays.VLIM2(1) = 10.0;
    J.Control.Phase_Pattern_Params.Num(1, 4, 1) = 1;
    J.Control.Phase_Pattern_Params.Code(1, 4, 1) = 1.0;
    J.Control.Phase_Pattern_Params.Value(1, 4, 1) = c.start;
    J.Arrays.VX(1) = c.vx;
    List_Atom_Shifts(J, 1, 0);
    EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 4, 1), c.expect) << "box " << c.nre;
    EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 4, 1), 0.5) << "box " << c.nre;
    EXPECT_TRUE(console.has_line(
        " =>  WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2"));
  }
  J.Control.Uni(1) = 0;
  J.Control.Nre = 0;
  J.Arrays.NUMPAR(1) = 0;
}

TEST_F(Listing, CubicVolumeDeviationCountsTheConstrainedLengths) {
  auto& J = job::Current();
  Captured_Console console;
  pbso4_model();
  J.Control.NCY = 1;
  J.Control.Rpa = 1;
  J.Control.Refined_Count = J.Control.Nref_Par = 1;
  const double a = 10.0, A = 1.0 / (a * a);
  for (int i = 0; i < 3; ++i) {
    J.Control.Phase_Pattern_Params.Value(1, Slot_Cell + i, 1) = A;
    J.Control.Phase_Pattern_Params.Num(1, Slot_Cell + i, 1) = 1;  // one parameter for a = b = c
    J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + i, 1) = 1.0;
    J.Control.Cell_Constants(1, i + 1, 1) = a;
  }
  const double sa = 0.001, sA = 2.0 * sa / (a * a * a);
  J.Arrays.RJAC(1, 1) = sA * sA;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 1) = 12345.678;  // too wide for the record's F14.9
  List_Atom_Shifts(J, 1, 0);
  EXPECT_NEAR(J.Control.Phase_Volume_Stats(1, 1, 1), 1000.0, 1e-9);
  EXPECT_NEAR(std::sqrt(J.Control.Phase_Volume_Stats(1, 2, 1)), 3.0 * a * a * sa, 1e-9);
  const std::string rpa = file("t.rpa");
  const std::size_t scal = rpa.find("SCAL ");
  ASSERT_NE(scal, std::string::npos);
  EXPECT_EQ(rpa.substr(scal, rpa.find('\n', scal) - scal).find('*'), std::string::npos);
}

// ---- Final statistics ----

// The pattern of the final-statistics tests: 100 equal steps from 10 degrees, five reflections of
// kind 1 (three isolated ones, and two within 0.25 FWHM of each other), the last point one that
// never counts; one intensity-affecting parameter on two atoms and one global parameter.
void final_stats_pattern() {
  auto& J = job::Current();
  J.Control.NPTS(1) = 100;
  J.Control.Constant_Step(1) = 1;
  J.Control.Thmin(1) = 10.0;
  J.Control.Step(1) = 0.5;
  J.Control.Lambda1(1) = 1.54056;
  J.Control.Phase_Flags(1).Nsym = 8;
  J.Control.Phase_Volume_Stats(1, 1, 1) = 318.5;
  const double pos[] = {20.0, 30.0, 40.0, 50.0, 50.01};
  J.Control.Phase_Refl_Count(1, 1) = 5;
  for (int r = 1; r <= 5; ++r) {
    J.Arrays.IREFS(r, 1) = (1 << 27) + (1 << 24) + r;
    J.Arrays.REFS(r, 1, 1) = 0.1;
    J.Arrays.REFS(r, 2, 1) = pos[r - 1];
    J.Arrays.REFS(r, 4, 1) = 1.54056 / (2 * std::sin(pos[r - 1] * M_PI / 360));
  }
  for (int i = 1; i <= 100; ++i) {
    J.Arrays.TXV(i, 1) = 10.0 + 0.5 * (i - 1);
    J.Arrays.Y(i, 1) = 1000.0;
    J.Arrays.VAR(i, 1) = 1000.0;
    J.Arrays.YC(i, 1) = 990.0;
    const int r = J.Arrays.TXV(i, 1) < 25 ? 1 : J.Arrays.TXV(i, 1) < 35 ? 2 : J.Arrays.TXV(i, 1) < 45 ? 3 : 4;
    const int last = r == 4 ? 5 : r;
    J.Arrays.KR(i, 1) = last * J.Run_Dimensions.MaxREFLX + r;
  }
  J.Arrays.KR(100, 1) = J.Run_Dimensions.MaxREFLX;  // a point that never counts
  J.Control.Refined_Count = J.Control.Nref_Par = 2;
  J.Control.Atom_Params.Num(1, Slot_X) = 1;  // intensity-affecting, on two atoms
  J.Control.Atom_Params.Num(2, Slot_X) = 1;
  J.Control.Pattern_Params.Num(Slot_Zero, 1) = 2;
  J.Reflections.Agreement_Stats(1).All.SumYobs = 99000.0;
  J.Reflections.Agreement_Stats(1).All.SumYnet = 50000.0;
  J.Reflections.Agreement_Stats(1).All.Rp = 3.0;
  J.Reflections.Agreement_Stats(1).Bragg.Chi2 = 2.0;
}

// The per-phase arguments of Write_Final_Statistics.
struct Stats_Args {
  ksx::Array<double, 1> rb{NPHT}, rf{NPHT}, iobs{NPHT}, c2{NPHT};
  Stats_Args() {
    rb(1) = 3.0;
    rf(1) = 2.0;
    iobs(1) = 500.0;
    c2(1) = 8.0;
  }
};

TEST_F(Listing, FinalStatisticsEffectiveReflectionsAndVerdict) {
  auto& J = job::Current();
  pbso4_model();
  final_stats_pattern();
  ksx::Array<double, 1> rb(NPHT), rf(NPHT), iobs(NPHT), c2(NPHT);
  rb(1) = 3.0;
  rf(1) = 2.0;
  iobs(1) = 500.0;
  c2(1) = 8.0;
  Write_Final_Statistics(J, 1, 1, 2, rb, rf, iobs, c2);
  const Final_Stats_Type st = J.Listing.Final_Stats;
  EXPECT_DOUBLE_EQ(iobs(1), 1.0);  // fractions come back in place
  EXPECT_EQ(st.Nref, 5);
  for (int lv = 0; lv < 3; ++lv) EXPECT_NEAR(st.Enref[lv], 4.0, 1e-12);  // 3 + 1/2 + 1/2
  EXPECT_EQ(st.Nglob, 1);
  EXPECT_EQ(st.Nint, 1);
  EXPECT_NEAR(st.Fwhm_Av, 0.1, 1e-12);
  EXPECT_NEAR(st.Region_Sum[0] + st.Region_Sum[1] + st.Region_Sum[2] + st.Region_Sum[3], 99 * 10.0, 1e-9);
  EXPECT_NEAR(st.Eclectic, 4.0, 1e-12);
  // DOF = max(1, Enref(phase) - 0 ... ) with Nintdp 1: Enref - 1 = 3; chi2 = 8/3.
  EXPECT_NEAR(st.DOF(1, 1), 3.0, 1e-12);
  EXPECT_NEAR(st.Chi2_Int(1, 1), 8.0 / 3.0, 1e-12);
  EXPECT_NEAR(st.Scor_Phase(1, 1), std::sqrt(8.0 / 3.0 / 2.0), 1e-12);
  EXPECT_GT(st.Expected_Rp, 0.0);
  const std::string sum = file("t.sum");
  EXPECT_NE(sum.find("  -> The parameter:    1 appears   2 times"), std::string::npos);
  EXPECT_NE(sum.find(" => Your refinement seems to be very good!"), std::string::npos);
  // The same call again draws the same noise.
  iobs(1) = 500.0;
  Write_Final_Statistics(J, 1, 1, 2, rb, rf, iobs, c2);
  EXPECT_DOUBLE_EQ(J.Listing.Final_Stats.Expected_Rp, st.Expected_Rp);
  // A parameter shared by an atom and the pattern's globals reduces the verdict to a warning.
  J.Control.Pattern_Params.Num(Slot_SyCos, 1) = 1;
  iobs(1) = 500.0;
  Write_Final_Statistics(J, 1, 1, 2, rb, rf, iobs, c2);
  EXPECT_NE(file("t.sum").find(" => Please, check carefully what are you doing!"), std::string::npos);
}

// Excluded regions: on equal-step data a region beyond the points covers none of them; a
// reflection within Wdt x margin x FWHM of a region is not counted; the reflections of a skipped
// phase are not examined.
TEST_F(Listing, FinalStatisticsExcludedRegionsAndSkippedPhases) {
  auto& J = job::Current();
  pbso4_model();
  final_stats_pattern();
  J.Arrays.KR(100, 1) = 5 * J.Run_Dimensions.MaxREFLX + 4;  // every point counts
  J.Control.Wdt(1) = 8.0;
  struct Case {
    const char* name;
    double lo, hi, margin;
    int skip;
    int nref, points;  // reflections counted, points in the residual sums
  };
  const Case cases[] = {
      {"no region", 0.0, 0.0, 0.0, 0, 5, 100},
      {"beyond the last point", 70.0, 80.0, 0.0, 0, 5, 100},
      {"below the first point", 0.0, 5.0, 0.0, 0, 5, 100},
      {"peaks within Wdt FWHM", 49.5, 49.8, 0.0, 0, 3, 98},  // points at 49.5 and 50 (nearest)
      {"peaks beyond Wdt FWHM", 49.0, 49.15, 0.0, 0, 5, 99},
      {"the same with margin 2", 49.0, 49.15, 2.0, 0, 3, 99},
      {"skipped phase", 0.0, 0.0, 0.0, 1, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    J.Control.Nex(1) = c.hi > 0.0 ? 1 : 0;
    J.Control.LowT(1, 1) = c.lo;
    J.Control.HighT(1, 1) = c.hi;
    J.Cycle.Exclusion_Margin(1) = c.margin;
    J.Control.Phase_Skip(1) = c.skip;
    Stats_Args a;
    Write_Final_Statistics(J, 1, 1, 2, a.rb, a.rf, a.iobs, a.c2);
    const Final_Stats_Type& st = J.Listing.Final_Stats;
    EXPECT_EQ(st.Nref, c.nref);
    EXPECT_NEAR(st.Region_Sum[0] + st.Region_Sum[1] + st.Region_Sum[2] + st.Region_Sum[3], c.points * 10.0, 1e-9);
  }
  J.Control.Phase_Skip(1) = 0;
  J.Cycle.Exclusion_Margin(1) = 0.0;
}

// Counting noise: a point without a variance draws nothing and leaves the expected Rp a
// number; a negative variance takes the ratio 1, so the counts themselves are drawn.
TEST_F(Listing, FinalStatisticsExpectedRpOfPointsWithoutVariance) {
  auto& J = job::Current();
  pbso4_model();
  final_stats_pattern();
  for (const double var : {0.0, -1000.0}) {
    SCOPED_TRACE(var);
    for (int i = 1; i <= 100; ++i) J.Arrays.VAR(i, 1) = var;
    Stats_Args a;
    Write_Final_Statistics(J, 1, 1, 2, a.rb, a.rf, a.iobs, a.c2);
    const Final_Stats_Type& st = J.Listing.Final_Stats;
    ASSERT_TRUE(std::isfinite(st.Expected_Rp));
    if (var == 0.0) {
      EXPECT_EQ(st.Expected_Rp, 0.0);
    } else {
      // 99 draws of Poisson(1000): the mean absolute deviation is about 25 counts a point.
      EXPECT_NEAR(st.Expected_Rp, 100.0 * 99 * 25.2 / 99000.0, 0.6);
    }
    EXPECT_NEAR(st.Region_Sum[0] + st.Region_Sum[1] + st.Region_Sum[2] + st.Region_Sum[3], 99 * 10.0, 1e-9);
  }
}

// The modified Scott line of every phase with Irf /= 4, 0 for one that does not contribute to
// the pattern; the .rpa record of phase 10 and above gives the phase number two columns.
TEST_F(Listing, FinalStatisticsModifiedScottLinesOfEveryPhase) {
  auto& J = job::Current();
  pbso4_model();
  final_stats_pattern();
  J.Control.Rpa = 1;
  J.Control.Nph = 10;
  J.Control.Irf(3, 1) = 4;
  J.Control.Contrib(10, 1) = 1;
  Stats_Args a;
  Write_Final_Statistics(J, 1, 10, 2, a.rb, a.rf, a.iobs, a.c2);
  const std::vector<std::string> m = testing::lines_of(file("t.sum"));
  std::vector<std::string> scott;
  for (const std::string& l : m)
    if (l.rfind("    SCOR(p=1,1/2,1/4) = ", 0) == 0) scott.push_back(l);
  ASSERT_EQ(scott.size(), 9u);  // phases 1 to 10 but phase 3
  EXPECT_EQ(scott[1], "    SCOR(p=1,1/2,1/4) =   0.0000  0.0000  0.0000");
  const std::vector<std::string> r = testing::lines_of(file("t.rpa"));
  std::vector<std::string> records;
  for (const std::string& l : r)
    if (l.rfind("SCOR", 0) == 0 && l.rfind("SCOR ", 0) != 0) records.push_back(l.substr(0, 8));
  const std::vector<std::string> expected = {"SCOR1   ", "SCOR2   ", "SCOR4   ", "SCOR5   ", "SCOR6   ",
                                             "SCOR7   ", "SCOR8   ", "SCOR9   ", "SCOR10  "};
  EXPECT_EQ(records, expected);
  J.Control.Nph = 1;
}

}  // namespace
}  // namespace tavrel
