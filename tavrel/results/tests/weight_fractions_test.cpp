/*
 * Checks the weight fractions of the phases in a pattern and the text block that reports them.
 * set_phase loads scale, volume, their variances, ATZ and the Brindley factor into the current
 * job; Calc_Weight_Fractions turns these into fractions and deviations in J.Results.
 * Write_Bragg_Block then prints them to units that the test opens beforehand and closes before
 * reading the files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/reader/reader_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/results/weight_fractions.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;
using testing::Small_Model;

// sS and sV are standard deviations, not variances; set_phase squares them when storing.
struct Phase_Values {
  double S, sS, V, sV, ATZ, Br;
};

void set_phase(int k, const Phase_Values& v) {
  auto& J = job::Current();
  J.Control.Phase_Pattern_Params.Value(k, Slot_Scale, 1) = v.S;
  // Slots of the statistics: 1 is the volume, 2 its variance, 3 the variance of the scale factor.
  J.Control.Phase_Volume_Stats(k, 3, 1) = v.sS * v.sS;
  J.Control.Phase_Volume_Stats(k, 1, 1) = v.V;
  J.Control.Phase_Volume_Stats(k, 2, 1) = v.sV * v.sV;
  J.Control.ATZ(k) = v.ATZ;
  J.Reader.Brind(k, 1) = v.Br;
}

// PbSO4 (Z M = 4 x 303.26) with PbO (4 x 223.2): fractions and their standard deviations
// propagated from independent scale factors and volumes, f1 = w1 / (w1 + w2), w = S V ATZ / Br.
TEST(WeightFractions, TwoPhasesAgainstPropagatedErrors) {
  auto& J = job::Current();
  Small_Model m(10, 2);
  const Phase_Values pbso4{2.1e-3, 2.0e-5, 317.9, 0.05, 1213.04, 1.0};
  const Phase_Values pbo{1.4e-3, 3.0e-5, 170.4, 0.03, 892.8, 0.9};
  set_phase(1, pbso4);
  set_phase(2, pbo);
  Calc_Weight_Fractions(J, 1);
  const double w1 = pbso4.S * pbso4.V * pbso4.ATZ / pbso4.Br, w2 = pbo.S * pbo.V * pbo.ATZ / pbo.Br;
  // For a product the relative variances add; ATZ and Br are taken as exact.
  auto var_w = [](const Phase_Values& v, double w) {
    return w * w * (v.sS * v.sS / (v.S * v.S) + v.sV * v.sV / (v.V * v.V));
  };
  const double T = w1 + w2;
  // w1 is about 809.8 and w2 about 236.7, so f1 comes to about 77.4 and the other phase to 22.6.
  const double f1 = 100 * w1 / T;
  // Follows from df1/dw1 = w2 / T^2 and df1/dw2 = -w1 / T^2; with these values the deviation is
  // about 0.41.
  const double s1 = 100 / (T * T) * std::sqrt(w2 * w2 * var_w(pbso4, w1) + w1 * w1 * var_w(pbo, w2));
  EXPECT_NEAR(J.Results.Weight_Fraction(1), f1, 1e-9);
  EXPECT_NEAR(J.Results.Weight_Fraction(2), 100 - f1, 1e-9);
  EXPECT_NEAR(J.Results.Weight_Fraction_Sd(1), s1, 1e-9);
  EXPECT_NEAR(J.Results.Weight_Fraction_Sd(2), s1, 1e-9);  // the two fractions add to 100
}

TEST(WeightFractions, SinglePhaseMagneticAndProfileMatchingPhases) {
  auto& J = job::Current();
  Small_Model m(10, 3);
  set_phase(1, {1e-3, 1e-5, 300, 0.1, 1000, 0.0});
  set_phase(2, {1e-3, 1e-5, 300, 0.1, 1000, 1.0});
  set_phase(3, {1e-3, 1e-5, 300, 0.1, 1000, 1.0});
  J.Control.Phase_Flags(2).Jbt = 1;   // magnetic
  J.Control.Phase_Flags(3).Jbt = -2;  // profile matching
  Calc_Weight_Fractions(J, 1);
  // A Brindley factor of 0 is replaced by 1 in the job itself, because the weight is divided by
  // it.
  EXPECT_DOUBLE_EQ(J.Reader.Brind(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Results.Weight_Fraction(1), 100.0);
  EXPECT_NEAR(J.Results.Weight_Fraction_Sd(1), 0.0, 1e-9);  // one phase is 100 % without spread
  // Phases 2 and 3 have the same scale and volume as phase 1, yet neither enters the sum.
  EXPECT_EQ(J.Results.Weight_Fraction(2), 0.0);
  EXPECT_EQ(J.Results.Weight_Fraction(3), 0.0);
  // Only a magnetic phase: all fractions 0.
  J.Control.Phase_Flags(1).Jbt = 5;
  // With no phase left to sum, the total is 0 and must not be divided by; the 100 from the first
  // call must not survive either.
  Calc_Weight_Fractions(J, 1);
  EXPECT_EQ(J.Results.Weight_Fraction(1), 0.0);
}

// A phase refined to a zero scale factor (or with no volume) must not turn every deviation into a
// NaN; a negative volume variance is shown by its magnitude rather than as a NaN.
TEST(WeightFractions, ZeroScaleOrVolumeAndNegativeVarianceGiveNoNaN) {
  auto& J = job::Current();
  Scratch_Folder dir("bragg_zero");
  Small_Model m(10, 3);
  set_phase(1, {1e-3, 1e-5, 300, 0.1, 1000, 1.0});
  // Zero scale here and zero volume in phase 3 would each put a zero divisor into a relative
  // variance. Both weights are 0, which leaves phase 1 with the full 100 %.
  set_phase(2, {0.0, 1e-5, 300, 0.1, 1000, 1.0});
  set_phase(3, {1e-3, 0.0, 0.0, 0.0, 1000, 1.0});
  Calc_Weight_Fractions(J, 1);
  EXPECT_DOUBLE_EQ(J.Results.Weight_Fraction(1), 100.0);
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(std::isfinite(J.Results.Weight_Fraction_Sd(k))) << k;
  EXPECT_EQ(J.Results.Weight_Fraction(2), 0.0);
  EXPECT_EQ(J.Results.Weight_Fraction(3), 0.0);
  // Set after the fractions are computed, so it bears on the printed volume deviation: the root of
  // the magnitude 0.01 is the 0.100 expected below.
  J.Control.Phase_Volume_Stats(1, 2, 1) = -0.01;
  file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
  file_units::open(Unit::Summary, "job.sum", file_units::Mode::Write);
  Write_Bragg_Block(J, 1);
  for (int u : {Unit::Listing, Unit::Summary}) file_units::close(u);
  const std::string out = testing::read_file("job.out");
  EXPECT_NE(out.find("Vol:  300.000( 0.100)"), std::string::npos) << out;
  EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
}

TEST(BraggBlock, LinesInListingSummaryAndRpa) {
  auto& J = job::Current();
  Scratch_Folder dir("bragg_block");
  Small_Model m(10, 10);
  // Ten equal phases less the magnetic one leave nine in the sum, so a fraction is 100 / 9 = 11.11
  // %. Phase 3 still counts there although the block leaves it out.
  for (int k = 1; k <= 10; ++k) set_phase(k, {1e-3, 1e-5, 300, 0.1, 1000, 1.0});
  J.Control.Phase_Name(1) = "PbSO4 anglesite";
  J.Control.Phase_Flags(2).Jbt = 1;
  J.Control.Irf(3, 1) = 4;  // integrated intensities: not in the block
  Calc_Weight_Fractions(J, 1);
  J.Results.R_Bragg(1, 1) = 3.456;
  J.Results.R_F(1, 1) = 2.5;
  J.Results.R_Bragg(2, 1) = 12.0;
  J.Control.Rpa = 1;
  file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
  file_units::open(Unit::Summary, "job.sum", file_units::Mode::Write);
  file_units::open(Unit::Rpa, "job.rpa", file_units::Mode::Write);
  Write_Bragg_Block(J, 1);
  for (int u : {Unit::Listing, Unit::Summary, Unit::Rpa}) file_units::close(u);
  const std::string out = testing::read_file("job.out");
  EXPECT_EQ(out, testing::read_file("job.sum"));
  EXPECT_NE(out.find("\n     BRAGG R-Factors and weight fractions for Pattern #  1\n"), std::string::npos);
  EXPECT_NE(out.find(" => Phase:  1     PbSO4 anglesite\n => Bragg R-factor:   3.46       Vol:  300.000( 0.100)"
                     "  Fract(%):   11.11( 0.10)\n => Rf-factor=  2.50             ATZ:        1000.000   Brindley:  1.0000"),
            std::string::npos)
      << out;
  // The line ends after the R-factor: a magnetic phase shows no volume or fraction here.
  EXPECT_NE(out.find(" => Phase:  2     Phase 2\n => Magnetic R-factor:   12.0    \n"), std::string::npos) << out;
  EXPECT_EQ(out.find(" => Phase:  3"), std::string::npos);
  const std::string rpa = testing::read_file("job.rpa");
  EXPECT_NE(rpa.find("BRAG1    3.456    2.500     300.000      11.111    1000.000       1.000\n"), std::string::npos)
      << rpa;
  EXPECT_NE(rpa.find("BRAG*"), std::string::npos);  // phase 10 overflows the one-digit field
}

}  // namespace
}  // namespace tavrel
