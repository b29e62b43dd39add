#include <gtest/gtest.h>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"

namespace tavrel {
namespace {

// Leaves stale values everywhere a previous job could have left them.
void dirty_everything() {
  auto& J = job::Current();
  J.Control.Nph = 3;
  J.Control.Cry = 2;
  J.Control.NCY = 20;
  J.Control.Pcr = 0;
  J.Control.Eps = 5.0;
  J.Control.Opt = true;
  J.Control.Aut = true;
  J.Control.Job.fill(-1);
  J.Control.Npr.fill(5);
  J.Control.Ioc.fill(0);
  J.Control.Prf.fill(3);
  J.Control.Lambda1.fill(1.9);
  J.Control.Lambda2.fill(1.9);
  J.Control.Ratio.fill(0.0);
  J.Control.Thmin.fill(5.0);
  J.Control.Jtyp.fill(4);
  J.Control.Phase_Flags(2).Laue = 14;
  J.Control.Phase_Flags(2).Ang = 7;
  J.Control.Phase_Flags(2).Nat = 5;
  J.Control.Phase_Pattern_Params.Value(1, Slot_U, 1) = 9.0;
  J.Control.Phase_Pattern_Params.Value(1, Slot_U, 2) = 9.0;
  J.Control.Phase_Pattern_Params.Code(3, 7, 4) = 21.0;
  J.Control.Atom_Params.Num(12, 3) = 4;
  J.Control.Pattern_Params.Value(14, 2) = 100.0;
  J.Control.Atom_Label(3) = "Pb";
  J.Control.Phase_Name(1) = "PbSO4";
  J.Control.Max_dst.fill(1.0);
  J.Control.Last_Further_Slot.fill(1);
  J.Status.Run_Error = true;
  J.Status.Run_Error_Text = "old";
  J.Control.T_ini = 12.0;
  J.Control.Title = "kept title";
  J.Control.NPTS(2) = 3000;
  J.Control.Pattern_Count = 2;
  J.Control.Cell_Work(3) = 4.0;
  J.Control.Metric_Coeffs[1][1] = 3.0;
}

TEST(ControlReset, ResetValuesHoldWhateverThePreviousJobLeft) {
  auto& J = job::Current();
  dirty_everything();
  Init_Run_Globals(J);

  EXPECT_EQ(J.Control.Nph, 1);  // one phase, not zero
  EXPECT_EQ(J.Control.Least_Squares_On, 0);  // the control-file reader sets it afterwards
  EXPECT_EQ(J.Control.Cry, 0);
  EXPECT_EQ(J.Control.NCY, 1);
  EXPECT_EQ(J.Control.Pcr, 1);
  EXPECT_DOUBLE_EQ(J.Control.Eps, 0.1);
  EXPECT_FALSE(J.Status.Run_Error);
  EXPECT_TRUE(J.Status.Run_Error_Text.empty());
  for (int n : {1, 2, 50}) {
    EXPECT_EQ(J.Control.Job(n), 2) << n;
    EXPECT_EQ(J.Control.Npr(n), 7) << n;
    EXPECT_EQ(J.Control.Ioc(n), 1) << n;
    EXPECT_EQ(J.Control.Prf(n), 1) << n;
    EXPECT_DOUBLE_EQ(J.Control.Thmin(n), 1.0);
    EXPECT_DOUBLE_EQ(J.Control.Step(n), 0.02);
    EXPECT_DOUBLE_EQ(J.Control.Thmax(n), 150.0);
    EXPECT_DOUBLE_EQ(J.Control.Wdt(n), 8.0);
    EXPECT_DOUBLE_EQ(J.Control.Bkpos(n), 40.0);
    EXPECT_DOUBLE_EQ(J.Control.Cthm(n), 0.91);
  }
  // The profile defaults and wavelengths belong to pattern 1 only.
  const auto& v = J.Control.Phase_Pattern_Params.Value;
  EXPECT_DOUBLE_EQ(v(1, Slot_U, 1), 0.004133);
  EXPECT_DOUBLE_EQ(v(1, Slot_V, 1), -0.007618);
  EXPECT_DOUBLE_EQ(v(1, Slot_W, 1), 0.006255);
  EXPECT_DOUBLE_EQ(v(1, Slot_PX, 1), 0.018961);
  EXPECT_DOUBLE_EQ(v(1, Slot_Scale, 1), 0.001);
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.54056);
  EXPECT_DOUBLE_EQ(J.Control.Lambda2(1), 1.54439);
  EXPECT_DOUBLE_EQ(J.Control.Ratio(1), 0.5);
  for (int slot : {Slot_Scale, Slot_U, Slot_V, Slot_W, Slot_PX}) {
    EXPECT_EQ(v(1, slot, 2), 0.0) << slot;
    EXPECT_EQ(v(2, slot, 1), 0.0) << slot;
  }
  EXPECT_EQ(J.Control.Lambda1(2), 0.0);
  EXPECT_EQ(J.Control.Lambda2(2), 0.0);
  EXPECT_EQ(J.Control.Ratio(2), 0.0);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Code(3, 7, 4), 0.0);
  EXPECT_EQ(J.Control.Atom_Params.Num(12, 3), 0);
  EXPECT_EQ(J.Control.Pattern_Params.Value(14, 2), 0.0);
  // Jtyp is 2 for phase 1 in pattern 1 only.
  EXPECT_EQ(J.Control.Jtyp(1, 1), 2);
  EXPECT_EQ(J.Control.Jtyp(1, 2), 0);
  EXPECT_EQ(J.Control.Jtyp(2, 1), 0);
  // Phase switches cleared, except the third value of the phase line.
  EXPECT_EQ(J.Control.Phase_Flags(2).Laue, 0);
  EXPECT_EQ(J.Control.Phase_Flags(2).Nat, 0);
  EXPECT_EQ(J.Control.Phase_Flags(2).Ang, 7);
  EXPECT_TRUE(J.Control.Atom_Label(3).empty());
  EXPECT_TRUE(J.Control.Phase_Name(1).empty());
  EXPECT_DOUBLE_EQ(J.Control.Max_dst(16), 2.5);
  EXPECT_DOUBLE_EQ(J.Control.Max_Amplitude(16), 2.0);
  EXPECT_EQ(J.Control.Last_Further_Slot(16), 97);
  EXPECT_EQ(J.Control.Cell_Work(3), 0.0);
  EXPECT_EQ(J.Control.Metric_Coeffs[1][1], 0.0);
  // What the reset leaves: read from every control file, or before the reset.
  EXPECT_TRUE(J.Control.Opt);
  EXPECT_TRUE(J.Control.Aut);
  EXPECT_DOUBLE_EQ(J.Control.T_ini, 12.0);
  EXPECT_EQ(J.Control.Title, "kept title");
  EXPECT_EQ(J.Control.NPTS(2), 3000);  // the number of points read is kept
  EXPECT_EQ(J.Control.Pattern_Count, 2);
}

// The second table of frame records: the flag, the line, the six integers and the nine numbers
// are reset; the angle and axis between them are left as they are.
TEST(ControlReset, FrameRecordsKeepTheirAngleAndAxis) {
  auto& J = job::Current();
  Multipole_Frame_Line& m = J.Control.Multipole_Frame_Lines(5);
  m.By_Atoms = true;
  m.Line = "Ia Ip";
  m.Matrix[1][2] = 0.5;
  m.Exponents[3] = 7;
  m.Angle = 30.0;
  m.Axis = {1.0, 0.0, 0.0};
  Init_Run_Globals(J);
  EXPECT_FALSE(m.By_Atoms);
  EXPECT_EQ(m.Line, "");
  EXPECT_DOUBLE_EQ(m.Matrix[1][2], 0.0);
  EXPECT_EQ(m.Exponents[3], 0);
  EXPECT_DOUBLE_EQ(m.Angle, 30.0);
  EXPECT_DOUBLE_EQ(m.Axis[0], 1.0);
  EXPECT_DOUBLE_EQ(m.Axis[2], 0.0);
  m = Multipole_Frame_Line{};
}

TEST(ControlReset, AllocatedDynamicArraysAreClearedAndUnallocatedOnesSkipped) {
  auto& J = job::Current();
  J.Run_Dimensions = {100, 50, 10, 20};
  J.Control.Pattern_Count = 1;
  Deallocate_Global_Arrays(J);
  Init_Run_Globals(J);  // nothing allocated: nothing to clear, no failure
  Allocate_Global_Arrays(J);
  J.Arrays.NAMPAR(3) = "Scale_ph1";
  J.Arrays.VALX(0) = 1.0;
  J.Arrays.RJAC(2, 2) = 5.0;
  J.Arrays.Y(100, 1) = 7.0;
  J.Arrays.VAR(100, 2) = 7.0;
  J.Arrays.REFS(50, 6, 1) = 3.0;
  J.Arrays.WGHT(1).Refine = true;
  Init_Run_Globals(J);
  EXPECT_TRUE(J.Arrays.NAMPAR(3).empty());
  EXPECT_EQ(J.Arrays.VALX(0), 0.0);
  EXPECT_EQ(J.Arrays.RJAC(2, 2), 0.0);
  EXPECT_EQ(J.Arrays.Y(100, 1), 0.0);
  EXPECT_EQ(J.Arrays.VAR(100, 2), 0.0);
  EXPECT_EQ(J.Arrays.REFS(50, 6, 1), 0.0);
  EXPECT_TRUE(J.Arrays.WGHT(1).Refine);  // the weighting record is not part of the reset
  Deallocate_Global_Arrays(J);
  J.Run_Dimensions = Standard_Dimensions;
}

}  // namespace
}  // namespace tavrel
