#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/file_opening.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/results/reflection_analysis.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

// The lines of the listing that hold exactly n numbers (the rows of a reflection table).
std::vector<std::vector<double>> rows_of(const std::string& text, std::size_t n) {
  std::istringstream in(text);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::vector<double> v;
    for (double x; f >> x;) v.push_back(x);
    if (v.size() == n) rows.push_back(v);
  }
  return rows;
}

using testing::Captured_Console;
using testing::Scratch_Folder;
using testing::Small_Model;

// Phase 1 observed 1.2 times its calculated peaks, phase 2 0.9 times; a phase-1 reflection
// beyond the last point and a phase-2 reflection inside an excluded region.
struct Two_Phase_Model : Small_Model {
  std::vector<double> net1, net2;
  explicit Two_Phase_Model(double scale) : Small_Model(300, 2) {
    auto& J = job::Current();
    for (int k = 1; k <= 2; ++k) J.Control.Phase_Pattern_Params.Value(k, Slot_Scale, 1) = scale;
    Add(1, 1, 0, 1, 15.0, 0.3, 400.0);
    Add(1, 2, 1, 0, 18.0, 0.35, 250.0);
    net1 = Net;
    Add(2, 0, 1, 1, 22.0, 0.3, 300.0);
    Add(2, 1, 1, 1, 30.0, 0.3, 300.0);
    net2 = Net;
    Add(1, 3, 3, 3, 45.0, 0.3, 100.0);
    for (int i = 0; i < Points; ++i) net2[i] -= net1[i];
    Set_Profiles(1.0);
    for (int i = 1; i <= Points; ++i) J.Arrays.Y(i, 1) = J.Arrays.BK(i, 1) + 1.2 * net1[i - 1] + 0.9 * net2[i - 1];
    Add_Background_To_YC();
    J.Results.Observed_Max(1) = 0;
    for (int i = 1; i <= Points; ++i) J.Results.Observed_Max(1) = std::max(J.Results.Observed_Max(1), J.Arrays.Y(i, 1));
    J.Control.Nex(1) = 1;
    J.Control.LowT(1, 1) = 29.0;
    J.Control.HighT(1, 1) = 31.0;
  }
};

struct Listing_File {
  Listing_File() { file_units::open(Unit::Listing, "job.out", file_units::Mode::Write); }
  std::string text() {
    file_units::close(Unit::Listing);
    return testing::read_file("job.out");
  }
};

TEST(ReflectionAnalysis, PartitionGivesObservedIntensitiesAndBraggFactors) {
  auto& J = job::Current();
  Scratch_Folder dir("refl_analysis");
  for (double scale : {1.0, 1.0e-4}) {  // the second gives a sum of Iobs below 1
    Two_Phase_Model m(scale);
    Listing_File out;
    Analyse_Phase_Reflections(J, 1, 1);
    Write_Reflection_Table_Phase_Heading(J, 1, 2);
    Analyse_Phase_Reflections(J, 1, 2);
    const std::string text = out.text();
    EXPECT_NEAR(J.Results.R_Bragg(1, 1), 100.0 * 0.2 / 1.2, 0.02) << scale;
    EXPECT_NEAR(J.Results.R_Bragg(2, 1), 100.0 * 0.1 / 0.9, 0.02) << scale;
    EXPECT_NEAR(J.Results.Sum_Iobs(1, 1), 1.2 * scale * 650.0, 1.0e-3 * scale * 650.0) << scale;
    EXPECT_NEAR(J.Results.Sum_Iobs(2, 1), 0.9 * scale * 300.0, 1.0e-3 * scale * 300.0) << scale;
    EXPECT_NEAR(J.Results.R_F(1, 1), 100.0 * (std::sqrt(1.2) - 1) / std::sqrt(1.2), 0.02);
    // FOBS = FF / sqrt(I_calc / I_obs) for the listed reflections; the one beyond the data stays.
    EXPECT_NEAR(J.Arrays.FOBS(1, 1), 400.0 * std::sqrt(1.2), 0.5);
    EXPECT_NEAR(J.Arrays.FOBS(3, 1), 300.0 * std::sqrt(0.9), 0.5);
    EXPECT_EQ(J.Arrays.FOBS(4, 1), 0.0);
    EXPECT_EQ(J.Arrays.FOBS(5, 1), 0.0);
    if (scale != 1.0) continue;
    // One table per phase: a heading, the reflections inside the data only.
    EXPECT_NE(text.find(" Pattern#  1 Phase No:   2 Phase name: Phase 2"), std::string::npos);
    const std::vector<std::vector<double>> rows = rows_of(text, 15);
    ASSERT_EQ(rows.size(), 3u) << text;
    // No Code H K L Mult Hw ETA 2T Icalc Iobs Sigma F2 d CORR
    EXPECT_EQ(rows[1][0], 2);
    EXPECT_EQ(rows[1][2], 2);
    EXPECT_EQ(rows[1][5], 4);
    EXPECT_NEAR(rows[1][6], 0.35, 1e-6);
    EXPECT_NEAR(rows[1][8], 18.0, 1e-3);
    EXPECT_NEAR(rows[1][10] / rows[1][9], 1.2, 1e-3);
    EXPECT_NEAR(rows[1][12], 250.0, 1e-4);
  }
}

// A phase with propagation vectors lists IVK and h k l plus the reflection's vector; a split
// peak lists both half widths and both mixing values.
TEST(ReflectionAnalysis, VectorAndSplitPeakTables) {
  auto& J = job::Current();
  Scratch_Folder dir("refl_tables");
  {
    Two_Phase_Model m(1.0);
    J.Control.Phase_Flags(1).Nvk = 1;
    J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
    for (int r = 1; r <= 3; ++r) J.Arrays.IHKL(r, 1) = 1;
    Listing_File out;
    Analyse_Phase_Reflections(J, 1, 1);
    const std::string text = out.text();
    EXPECT_NE(text.find("   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    2theta/TOF"), std::string::npos) << text;
    const std::vector<std::vector<double>> rows = rows_of(text, 18);
    ASSERT_FALSE(rows.empty()) << text;
    // No Code H K L IVK Mult Hw ETA 2T Icalc Iobs Sigma H1 H2 H3 d CORR
    EXPECT_EQ(rows[0][5], 1);
    EXPECT_NEAR(rows[0][13], rows[0][2] + 0.5, 1e-4);
    EXPECT_NEAR(rows[0][14], rows[0][3], 1e-4);
  }
  {
    // The right mixing value from EtaRght0 and X-Rght, not from the extra widths Shp1, Shp2.
    Two_Phase_Model m(1.0);
    J.Control.Phase_Npr(1, 1) = 11;
    for (int r = 1; r <= 3; ++r) J.Arrays.HALFL(r, 1) = J.Arrays.REFS(r, 1, 1);
    auto& V = J.Control.Phase_Pattern_Params.Value;
    V(1, Slot_EtaRght0, 1) = 0.3, V(1, Slot_XRght, 1) = 0.002;
    V(1, Slot_Shp1, 1) = 0.7, V(1, Slot_Shp2, 1) = 0.01;
    Listing_File out;
    Analyse_Phase_Reflections(J, 1, 1);
    const std::string text = out.text();
    EXPECT_NE(text.find("      Icalc       Iobs      Sigma    HwL     HwR     ETAL    ETAR       d-hkl     CORR"),
              std::string::npos)
        << text;
    // No Code H K L Mult Hw 2T Icalc Iobs Sigma HwL HwR ETAL ETAR d CORR
    const std::vector<std::vector<double>> rows = rows_of(text, 17);
    ASSERT_EQ(rows.size(), 2u) << text;
    for (const std::vector<double>& v : rows) EXPECT_NEAR(v[14], 0.3 + 0.002 * v[7], 1e-3);
  }
  {
    // Nuclear and magnetic in one phase: the magnetic part of Icalc from the magnetic |F|^2
    // kept at the tail of the BK column.
    Two_Phase_Model m(1.0);
    J.Control.Phase_Flags(1).Jbt = 10;
    const int tail = 1 + J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX;
    ASSERT_GE(tail, 1);
    J.Arrays.BK(tail, 1) = 2.0;
    Listing_File out;
    Analyse_Phase_Reflections(J, 1, 1);
    const std::string text = out.text();
    EXPECT_NE(text.find("2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR"), std::string::npos) << text;
    const std::vector<std::vector<double>> rows = rows_of(text, 15);
    ASSERT_FALSE(rows.empty()) << text;
    EXPECT_GT(rows[0][10], 0.0);  // No Code H K L Mult Hw ETA 2T Icalc Imag ...
  }
}

// The TCH pseudo-Voigt with axial divergence: its own table, and the same partition whatever
// the shape, since every point of a phase is observed 1.2 times its calculated value.
TEST(ReflectionAnalysis, AxialDivergenceProfileAndItsTable) {
  auto& J = job::Current();
  Scratch_Folder dir("refl_tch");
  Two_Phase_Model m(1.0);
  J.Control.Phase_Npr(1, 1) = 7;
  J.Control.AsyLim(1) = 60.0;
  for (int r = 1; r <= 2; ++r) {
    J.Arrays.GAM(r, 1) = 0.4;
    J.Arrays.HALFG(r, 1) = 0.25;
    J.Arrays.HALFL(r, 1) = 0.08;
    J.Arrays.SL_I(r, 1) = 0.02;
    J.Arrays.DL_I(r, 1) = 0.01;
  }
  // The calculated pattern of this shape, as the cycle computes it, observed 1.2 times.
  J.Cycle.Peak_Eta(1, 1) = 0.4;
  for (int i = 1; i <= m.Points; ++i) {
    double net = 0.0;
    for (int r = 1; r <= 2; ++r) {
      J.Cycle.Profile_Context.Cur_Phase = 1;
      J.Cycle.Profile_Context.Asym_On = true;
      J.Cycle.Profile_Context.Asym_SL = 0.02;
      J.Cycle.Profile_Context.Asym_DL = 0.01;
      J.Cycle.Profile_Context.Fwhm = J.Arrays.REFS(r, 1, 1);
      J.Cycle.Profile_Context.Delta = J.Arrays.TXV(i, 1) - J.Arrays.REFS(r, 2, 1);
      J.Cycle.Profile_Context.Two_Theta = J.Arrays.TXV(i, 1);
      J.Cycle.Profile_Context.Two_Theta_Peak = J.Arrays.REFS(r, 2, 1);
      const double x2 = std::pow(J.Cycle.Profile_Context.Delta / J.Arrays.REFS(r, 1, 1), 2);
      if (x2 <= 64.0) net += J.Arrays.FF(r, 1) * Calc_Profile_Function(J, 1, 7, x2, J.Arrays.REFS(r, 2, 1));
    }
    J.Arrays.YC(i, 1) = J.Arrays.BK(i, 1) + net;
    J.Arrays.Y(i, 1) = J.Arrays.BK(i, 1) + 1.2 * net;
  }
  Listing_File out;
  Analyse_Phase_Reflections(J, 1, 1);
  const std::string text = out.text();
  EXPECT_NEAR(J.Results.R_Bragg(1, 1), 100.0 * 0.2 / 1.2, 0.02);
  EXPECT_NE(text.find("   No.  Code     H   K   L  Mult     Hw         2theta      Icalc       Iobs      Sigma      HwG"),
            std::string::npos)
      << text;
  const std::vector<std::vector<double>> table = rows_of(text, 16);
  const int rows = static_cast<int>(table.size());
  for (const std::vector<double>& v : table) {
    EXPECT_NEAR(v[9] / v[8], 1.2, 2e-3);  // Iobs / Icalc
    EXPECT_NEAR(v[11], 0.25, 1e-6);       // HwG
    EXPECT_NEAR(v[12], 0.08, 1e-6);       // HwL
    EXPECT_NEAR(v[13], 0.4, 1e-6);        // ETA
  }
  EXPECT_EQ(rows, 2);
}

// The asymmetry parameters shape the partition of the axial-divergence profiles too, as they
// shape the calculated pattern: a strong one (the factor floored on one flank, many times 1 on
// the other) changes the calculated intensity of a low-angle peak.
TEST(ReflectionAnalysis, AsymmetryFactorOfAnAxialDivergencePeak) {
  auto& J = job::Current();
  Scratch_Folder dir("refl_tch_asym");
  double icalc[2] = {};
  for (int pass = 0; pass < 2; ++pass) {
    Two_Phase_Model m(1.0);
    J.Control.Phase_Npr(1, 1) = 7;
    J.Control.AsyLim(1) = 60.0;
    J.Control.Phase_Pattern_Params.Value(1, Slot_Asy1, 1) = pass == 0 ? 0.0 : 3.0;
    for (int r = 1; r <= 2; ++r) {
      J.Arrays.GAM(r, 1) = 0.4;
      J.Arrays.HALFG(r, 1) = 0.25;
      J.Arrays.HALFL(r, 1) = 0.08;
    }
    Listing_File out;
    Analyse_Phase_Reflections(J, 1, 1);
    const std::string text = out.text();
    const std::vector<std::vector<double>> rows = rows_of(text, 16);
    ASSERT_EQ(rows.size(), 2u) << text;
    icalc[pass] = rows[0][8];
  }
  EXPECT_GT(icalc[0], 0.0);
  EXPECT_GT(std::fabs(icalc[1] - icalc[0]), 0.2 * icalc[0]);
}

// The partition takes the axial-divergence shape of the calculated pattern, S_L and D_L being
// the phase's Shp1 and Shp2 plus the reflection's own parts: two overlapping peaks observed 1.2
// and 0.9 times their calculated ones share the counts by those shapes.
TEST(ReflectionAnalysis, AxialDivergencePartitionTakesThePhaseAsymmetryParameters) {
  auto& J = job::Current();
  Scratch_Folder dir("refl_tch_sl");
  Small_Model m(300, 1);
  m.Add(1, 1, 0, 1, 15.0, 0.3, 400.0);
  m.Add(1, 2, 1, 0, 15.25, 0.3, 300.0);
  J.Control.Phase_Npr(1, 1) = 7;
  J.Control.AsyLim(1) = 60.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Shp1, 1) = 0.04;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Shp2, 1) = 0.02;
  for (int r = 1; r <= 2; ++r) {
    J.Arrays.GAM(r, 1) = 0.4;
    J.Arrays.HALFG(r, 1) = 0.25;
    J.Arrays.HALFL(r, 1) = 0.08;
  }
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  J.Cycle.Peak_Eta(1, 1) = 0.4;
  std::vector<std::array<double, 2>> omega(static_cast<std::size_t>(m.Points) + 1);
  for (int i = 1; i <= m.Points; ++i) {
    for (int r = 1; r <= 2; ++r) {
      const double t = J.Arrays.REFS(r, 2, 1), x = J.Arrays.TXV(i, 1), delta = x - t;
      c.Cur_Phase = 1, c.Asym_On = true, c.Asym_SL = 0.04, c.Asym_DL = 0.02, c.Fwhm = 0.3, c.Delta = delta;
      c.Two_Theta = x, c.Two_Theta_Peak = t;
      const double x2 = delta * delta / 0.09;
      omega[static_cast<std::size_t>(i)][static_cast<std::size_t>(r - 1)] =
          x2 <= 64.0 ? Calc_Profile_Function(J, 1, 7, x2, t) : 0.0;
    }
    const auto& o = omega[static_cast<std::size_t>(i)];
    J.Arrays.YC(i, 1) = J.Arrays.BK(i, 1) + 400.0 * o[0] + 300.0 * o[1];
    J.Arrays.Y(i, 1) = J.Arrays.BK(i, 1) + 1.2 * 400.0 * o[0] + 0.9 * 300.0 * o[1];
  }
  J.Results.Observed_Max(1) = 1000.0;
  // Iobs of the first peak by the partition with those shapes.
  double a = 0.0;
  for (int i = 1; i < m.Points; ++i) {
    const auto& o = omega[static_cast<std::size_t>(i)];
    const double D = J.Arrays.YC(i, 1) - J.Arrays.BK(i, 1);
    if (std::fabs(D) < 1.0e-3) continue;
    a += (J.Arrays.TXV(i + 1, 1) - J.Arrays.TXV(i, 1)) * o[0] * (J.Arrays.Y(i, 1) - J.Arrays.BK(i, 1)) / D;
  }
  Listing_File out;
  Analyse_Phase_Reflections(J, 1, 1);
  const std::string text = out.text();
  const std::vector<std::vector<double>> rows = rows_of(text, 16);
  ASSERT_EQ(rows.size(), 2u) << text;
  EXPECT_NEAR(rows[0][9], 400.0 * a, 0.1);
  J.Control.AsyLim(1) = 0.0;
}

TEST(ReflectionAnalysis, SimulationAndSilentListing) {
  auto& J = job::Current();
  Scratch_Folder dir("refl_sim");
  {
    Two_Phase_Model m(1.0);
    J.Control.Job(1) = 2;
    Listing_File out;
    Analyse_Phase_Reflections(J, 1, 1);
    out.text();
    EXPECT_EQ(J.Results.R_Bragg(1, 1), 0.0);
    EXPECT_EQ(J.Results.R_F(1, 1), 0.0);
  }
  {
    Two_Phase_Model m(1.0);
    J.Control.Ioc(1) = 0;
    Listing_File out;
    Analyse_Phase_Reflections(J, 1, 1);
    const std::string text = out.text();
    EXPECT_NEAR(J.Results.R_Bragg(1, 1), 100.0 * 0.2 / 1.2, 0.02);
    EXPECT_EQ(text.find("StrFactor^2"), std::string::npos);
    EXPECT_EQ(J.Arrays.FOBS(1, 1), 0.0);
  }
  {
    // A phase without reflections: the message, and R-factors of 0 (sum taken as 1).
    Two_Phase_Model m(1.0);
    Captured_Console con;
    Listing_File out;
    Analyse_Phase_Reflections(J, 1, 3);
    out.text();
    EXPECT_TRUE(con.has_line(" => Sum(Iobs)=0: have you really reflections?"));
    EXPECT_EQ(J.Results.Sum_Iobs(3, 1), 1.0);
    EXPECT_EQ(J.Results.R_Bragg(3, 1), 0.0);
  }
}

}  // namespace
}  // namespace tavrel
