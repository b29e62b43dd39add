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
  Nph = 3;
  Cry = 2;
  NCY = 20;
  Pcr = 0;
  Eps = 5.0;
  Opt = true;
  Aut = true;
  Job.fill(-1);
  Npr.fill(5);
  Ioc.fill(0);
  Prf.fill(3);
  Lambda1.fill(1.9);
  Lambda2.fill(1.9);
  Ratio.fill(0.0);
  Thmin.fill(5.0);
  Jtyp.fill(4);
  Phase_Flags(2).Laue = 14;
  Phase_Flags(2).Ang = 7;
  Phase_Flags(2).Nat = 5;
  Phase_Pattern_Params.Value(1, Slot_U, 1) = 9.0;
  Phase_Pattern_Params.Value(1, Slot_U, 2) = 9.0;
  Phase_Pattern_Params.Code(3, 7, 4) = 21.0;
  Atom_Params.Num(12, 3) = 4;
  Pattern_Params.Value(14, 2) = 100.0;
  Atom_Label(3) = "Pb";
  Phase_Name(1) = "PbSO4";
  Max_dst.fill(1.0);
  Special_Refl_Base.fill(1);
  Run_Error = true;
  Run_Error_Text = "old";
  T_ini = 12.0;
  Title = "kept title";
  Num_Patterns = 2;
  Cell_Work(3) = 4.0;
  Metric_Coeffs[1][1] = 3.0;
}

TEST(ControlReset, ResetValuesHoldWhateverThePreviousJobLeft) {
  dirty_everything();
  Init_Run_Globals();

  EXPECT_EQ(Nph, 1);  // one phase, not zero
  EXPECT_EQ(Cry, 0);
  EXPECT_EQ(NCY, 1);
  EXPECT_EQ(Pcr, 1);
  EXPECT_DOUBLE_EQ(Eps, 0.1);
  EXPECT_FALSE(Run_Error);
  EXPECT_TRUE(Run_Error_Text.empty());
  for (int n : {1, 2, 50}) {
    EXPECT_EQ(Job(n), 2) << n;
    EXPECT_EQ(Npr(n), 7) << n;
    EXPECT_EQ(Ioc(n), 1) << n;
    EXPECT_EQ(Prf(n), 1) << n;
    EXPECT_DOUBLE_EQ(Thmin(n), 1.0);
    EXPECT_DOUBLE_EQ(Step(n), 0.02);
    EXPECT_DOUBLE_EQ(Thmax(n), 150.0);
    EXPECT_DOUBLE_EQ(Wdt(n), 8.0);
    EXPECT_DOUBLE_EQ(Bkpos(n), 40.0);
    EXPECT_DOUBLE_EQ(Cthm(n), 0.91);
  }
  // The profile defaults and wavelengths belong to pattern 1 only.
  const auto& v = Phase_Pattern_Params.Value;
  EXPECT_DOUBLE_EQ(v(1, Slot_U, 1), 0.004133);
  EXPECT_DOUBLE_EQ(v(1, Slot_V, 1), -0.007618);
  EXPECT_DOUBLE_EQ(v(1, Slot_W, 1), 0.006255);
  EXPECT_DOUBLE_EQ(v(1, Slot_PX, 1), 0.018961);
  EXPECT_DOUBLE_EQ(v(1, Slot_Scale, 1), 0.001);
  EXPECT_DOUBLE_EQ(Lambda1(1), 1.54056);
  EXPECT_DOUBLE_EQ(Lambda2(1), 1.54439);
  EXPECT_DOUBLE_EQ(Ratio(1), 0.5);
  for (int slot : {Slot_Scale, Slot_U, Slot_V, Slot_W, Slot_PX}) {
    EXPECT_EQ(v(1, slot, 2), 0.0) << slot;
    EXPECT_EQ(v(2, slot, 1), 0.0) << slot;
  }
  EXPECT_EQ(Lambda1(2), 0.0);
  EXPECT_EQ(Lambda2(2), 0.0);
  EXPECT_EQ(Ratio(2), 0.0);
  EXPECT_EQ(Phase_Pattern_Params.Code(3, 7, 4), 0.0);
  EXPECT_EQ(Atom_Params.Num(12, 3), 0);
  EXPECT_EQ(Pattern_Params.Value(14, 2), 0.0);
  // Jtyp is 2 for phase 1 in pattern 1 only.
  EXPECT_EQ(Jtyp(1, 1), 2);
  EXPECT_EQ(Jtyp(1, 2), 0);
  EXPECT_EQ(Jtyp(2, 1), 0);
  // Phase switches cleared, except the third value of the phase line.
  EXPECT_EQ(Phase_Flags(2).Laue, 0);
  EXPECT_EQ(Phase_Flags(2).Nat, 0);
  EXPECT_EQ(Phase_Flags(2).Ang, 7);
  EXPECT_TRUE(Atom_Label(3).empty());
  EXPECT_TRUE(Phase_Name(1).empty());
  EXPECT_DOUBLE_EQ(Max_dst(16), 2.5);
  EXPECT_DOUBLE_EQ(Max_Amplitude(16), 2.0);
  EXPECT_EQ(Special_Refl_Base(16), 97);
  EXPECT_EQ(Cell_Work(3), 0.0);
  EXPECT_EQ(Metric_Coeffs[1][1], 0.0);
  // What the reset leaves: read from every control file, or before the reset.
  EXPECT_TRUE(Opt);
  EXPECT_TRUE(Aut);
  EXPECT_DOUBLE_EQ(T_ini, 12.0);
  EXPECT_EQ(Title, "kept title");
  EXPECT_EQ(Num_Patterns, 2);
}

TEST(ControlReset, AllocatedDynamicArraysAreClearedAndUnallocatedOnesSkipped) {
  Run_Dimensions = {100, 50, 10, 20};
  Num_Patterns = 1;
  Deallocate_Global_Arrays();
  Init_Run_Globals();  // nothing allocated: nothing to clear, no failure
  Allocate_Global_Arrays();
  NAMPAR(3) = "Scale_ph1";
  VALX(0) = 1.0;
  RJAC(2, 2) = 5.0;
  Y(100, 1) = 7.0;
  VAR(100, 2) = 7.0;
  REFS(50, 6, 1) = 3.0;
  WGHT(1).Refine = true;
  Init_Run_Globals();
  EXPECT_TRUE(NAMPAR(3).empty());
  EXPECT_EQ(VALX(0), 0.0);
  EXPECT_EQ(RJAC(2, 2), 0.0);
  EXPECT_EQ(Y(100, 1), 0.0);
  EXPECT_EQ(VAR(100, 2), 0.0);
  EXPECT_EQ(REFS(50, 6, 1), 0.0);
  EXPECT_TRUE(WGHT(1).Refine);  // the weighting record is not part of the reset
  Deallocate_Global_Arrays();
  Run_Dimensions = Standard_Dimensions;
}

}  // namespace
}  // namespace tavrel
