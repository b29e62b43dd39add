/*
 * Checks Set_Phase_Cell through the job state it changes: a table runs the Laue-class rules on
 * edges, angles and code words, and two further tests cover a second pattern and a failing cell.
 * The tests work on the job from job::Current(), so each first resets the run globals and the
 * Phase_Cell_Set flags, then sets its Laue class and cell before the call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/control_data/phase_cell.h"

namespace tavrel {
namespace {

struct Cell_Case {
  const char* name;
  int laue;
  const char* info;
  std::array<double, 6> cell_in;
  std::array<double, 6> cell_out;
  std::array<double, 6> codes_out;  // input codes are 11, 21, 31, 41, 51, 61
};

class PhaseCell : public ::testing::TestWithParam<Cell_Case> {};

TEST_P(PhaseCell, LatticeRulesOnValuesAndCodes) {
  auto& J = job::Current();
  const Cell_Case& c = GetParam();
  Init_Run_Globals(J);
  // With the flag still set, the call would keep an older Phase_Cells(1), and the comparison with
  // Metric_Coeffs below would use the wrong cell.
  J.Control.Phase_Cell_Set.fill(0);
  J.Control.Phase_Flags(1).Laue = c.laue;
  J.Control.Phase_Space_Groups(1).Info = c.info;
  for (int k = 1; k <= 6; ++k) {
    J.Control.Cell_Work(k) = c.cell_in[k - 1];
    // Six different codes show in the result which slot a copied code came from.
    J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + k - 1, 1) = 10.0 * k + 1.0;
  }
  ASSERT_TRUE(Set_Phase_Cell(J, 1, 1));
  for (int k = 1; k <= 6; ++k) {
    EXPECT_DOUBLE_EQ(J.Control.Cell_Work(k), c.cell_out[k - 1]) << k;
    EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, Slot_Cell + k - 1, 1), c.codes_out[k - 1]) << k;
  }
  EXPECT_TRUE(J.Control.Phase_Cell_Set(1));
  EXPECT_NEAR(J.Control.Metric_Coeffs[0][0], J.Control.Phase_Cells(1).GR[0][0], 1e-15);
  // For a = 3 and gamma = 120, g[0][0] is 4/27 and g[0][1] half of that, so the doubled
  // coefficient equals the first.
  if (c.laue >= 8 && c.laue <= 12) {
    EXPECT_NEAR(J.Control.Metric_Coeffs[0][1], J.Control.Metric_Coeffs[0][0], 1e-12);
  }
}

// Most input cells violate the rules of their class, such as edges 5, 5.1, 5.2 for cubic, so a
// value left unconstrained shows. Classes 1 and 15 must return their input unchanged.
INSTANTIATE_TEST_SUITE_P(
    Systems, PhaseCell,
    ::testing::Values(
        Cell_Case{"cubic", 14, "", {5.0, 5.1, 5.2, 89, 91, 92}, {5, 5, 5, 90, 90, 90}, {11, 11, 11, 0, 0, 0}},
        Cell_Case{"hexagonal", 12, "", {3, 3.1, 5, 90, 90, 90}, {3, 3, 5, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
        Cell_Case{"tetragonal", 4, "", {4, 4.2, 6, 91, 92, 93}, {4, 4, 6, 90, 90, 90}, {11, 11, 31, 0, 0, 0}},
        Cell_Case{"rhombohedral", 7, "", {5, 5.5, 6, 80, 81, 82}, {5, 5, 5, 80, 80, 80}, {11, 11, 11, 41, 41, 41}},
        Cell_Case{"orthorhombic", 3, "", {4, 5, 6, 91, 92, 93}, {4, 5, 6, 90, 90, 90}, {11, 21, 31, 0, 0, 0}},
        Cell_Case{"monoclinic_minus_b", 2, "-b", {4, 5, 6, 91, 100, 93}, {4, 5, 6, 90, 100, 90}, {11, 21, 31, 0, 51, 0}},
        Cell_Case{"monoclinic_c", 2, "c", {4, 5, 6, 91, 92, 100}, {4, 5, 6, 90, 90, 100}, {11, 21, 31, 0, 0, 61}},
        Cell_Case{"monoclinic_a", 2, "a1", {4, 5, 6, 100, 92, 93}, {4, 5, 6, 100, 90, 90}, {11, 21, 31, 41, 0, 0}},
        Cell_Case{"triclinic", 1, "", {4, 5, 6, 91, 92, 93}, {4, 5, 6, 91, 92, 93}, {11, 21, 31, 41, 51, 61}},
        Cell_Case{"unknown_class", 15, "", {4, 5, 6, 91, 92, 93}, {4, 5, 6, 91, 92, 93}, {11, 21, 31, 41, 51, 61}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(PhaseCellOnce, FirstPatternKeepsThePhaseCellAndMetricFollowsTheLatest) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  J.Control.Phase_Cell_Set.fill(0);
  J.Control.Phase_Flags(1).Laue = 14;
  J.Control.Cell_Work(1) = 5.0;
  // Class 14 copies the first edge over these zeros; without that copy the cell would be singular.
  J.Control.Cell_Work(2) = J.Control.Cell_Work(3) = 0.0;
  for (int k = 4; k <= 6; ++k) J.Control.Cell_Work(k) = 90.0;
  ASSERT_TRUE(Set_Phase_Cell(J, 1, 1));
  // The second pattern has a = 4: the phase record stays at 5, while the metric becomes 1/16
  // rather than 1/25.
  J.Control.Cell_Work(1) = 4.0;
  ASSERT_TRUE(Set_Phase_Cell(J, 1, 2));
  EXPECT_DOUBLE_EQ(J.Control.Phase_Cells(1).cell_len[0], 5.0);
  EXPECT_NEAR(J.Control.Metric_Coeffs[0][0], 1.0 / 16.0, 1e-14);
  EXPECT_NEAR(J.Control.Metric_Coeffs[0][1], 0.0, 1e-14);
}

TEST(PhaseCellOnce, ZeroEdgeIsRefusedAndLeavesTheMetric) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  J.Control.Phase_Cell_Set.fill(0);
  // Class 1 copies no edge, so the zero reaches the metric computation.
  J.Control.Phase_Flags(1).Laue = 1;
  J.Control.Metric_Coeffs[0][0] = 0.5;
  J.Control.Cell_Work(1) = 0.0;
  J.Control.Cell_Work(2) = 5.0;
  J.Control.Cell_Work(3) = 5.0;
  for (int k = 4; k <= 6; ++k) J.Control.Cell_Work(k) = 90.0;
  EXPECT_FALSE(Set_Phase_Cell(J, 1, 1));
  EXPECT_EQ(J.Control.Metric_Coeffs[0][0], 0.5);
  EXPECT_FALSE(J.Control.Phase_Cell_Set(1));
  EXPECT_FALSE(std::isnan(J.Control.Metric_Coeffs[0][0]));
}

}  // namespace
}  // namespace tavrel
