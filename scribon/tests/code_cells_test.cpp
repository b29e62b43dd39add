// Refinement-code cells: code arithmetic, the status of a code against the stored codes, and
// the value/check-box pairs of a grid driven through the scripted backend.
#include <gtest/gtest.h>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/code_cells.h"
#include "scribon/param_names.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/own_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"

namespace {

using namespace scribon;

constexpr const char* Fixture = R"(
dialog 500 "Parameters" size 300 100
  grid 510 at 5 5 size 290 80 rows 3 columns 4 column 1 real "Value" column 2 check "" column 3 real "Value" column 4 check ""
end
)";

void start() {
  platform::use_scripted_backend(platform::Script{});
  pull_kit::Reset_Kit();
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::parse_resources(Fixture, "fixture.res", platform::Resources))
      << platform::Resource_Error_Text;
  ASSERT_TRUE(pull_kit::WDialogLoad(500));
}

// The text colour last given to a cell of grid 510, -2 when none.
int colour_of(int column, int row) {
  const std::string key = "500/510(" + std::to_string(column) + "," + std::to_string(row) + ")";
  int colour = -2;
  for (const platform::Record& r : platform::Scripted.of("cell")) {
    const auto at = r.detail.find(" colour=");
    if (r.detail.rfind(key, 0) == 0 && at != std::string::npos) colour = std::stoi(r.detail.substr(at + 8));
  }
  return colour;
}

// One phase of one atom and one pattern: stored codes a test can set.
void one_atom_model() {
  auto& J = tavrel::job::Current();
  tavrel::Init_Run_Globals(J);
  J.Control.Nph = 1;
  J.Control.Pattern_Count = 1;
  J.Control.Phase_Flags(1).Nat = 1;
}

TEST(CodeCells, ArithmeticOfCodes) {
  int n = 0;
  double m = 0;
  struct Case { double c; int n; double m; };
  for (const Case& k : {Case{-21, 2, -1}, Case{10, 1, 0}, Case{30.5, 3, 0.5}, Case{-20.5, 2, -0.5},
                        Case{24.5, 2, 4.5}, Case{0.5, 0, 0.5}}) {
    Split_Code(k.c, n, m);
    EXPECT_EQ(n, k.n) << k.c;
    EXPECT_DOUBLE_EQ(m, k.m) << k.c;
  }
  // The parameter number is taken after rounding half away from zero: 99.5 names 10.
  Split_Code(99.5, n, m);
  EXPECT_EQ(n, 10);
  EXPECT_DOUBLE_EQ(Compose_Code(2, -1), -21);
  EXPECT_DOUBLE_EQ(Compose_Code(3, 0.5), 30.5);
  EXPECT_DOUBLE_EQ(Compose_Code(0, 1), 1);
}

TEST(CodeCells, StatusAndSharedUsesAgainstTheStoredCodes) {
  auto& J = tavrel::job::Current();
  one_atom_model();
  for (double c : {0.0, 0.0005, -0.001}) EXPECT_EQ(Code_Status(c), "fixed") << c;
  for (double c : {1.0, -1.0, 5.0}) EXPECT_EQ(Code_Status(c), "refin") << c;
  EXPECT_EQ(Count_Shared_Uses(5.0), -1);

  J.Control.Atom_Params.Code(1, tavrel::Slot_X) = 21;
  EXPECT_EQ(Code_Status(21), "refin");
  EXPECT_EQ(Count_Shared_Uses(21), 0);
  // Another stored code naming parameter 2, in each block the scan covers.
  for (int where = 0; where < 4; ++where) {
    double* other = nullptr;
    switch (where) {
      case 0: other = &J.Control.Atom_Params.Code(1, tavrel::Slot_Occ); break;
      case 1: J.Control.Phase_Flags(1).Nvk = 1; other = &J.Control.Prop_Vectors.Code(3, 1, 1); break;
      case 2: other = &J.Control.Phase_Pattern_Params.Code(1, 800, 1); break;
      case 3: other = &J.Control.Pattern_Params.Code(223, 1); break;
    }
    *other = where % 2 ? 22.0 : -20.5;
    EXPECT_EQ(Code_Status(21), "refco") << where;
    EXPECT_EQ(Count_Shared_Uses(21), 1) << where;
    *other = 0;
  }
  // Codes outside the phases, vectors and patterns in use, or past the editor's 223 pattern
  // slots, are not counted.
  J.Control.Atom_Params.Code(2, tavrel::Slot_X) = 21;
  J.Control.Phase_Pattern_Params.Code(2, 1, 1) = 21;
  J.Control.Phase_Pattern_Params.Code(1, 1, 2) = 21;
  J.Control.Pattern_Params.Code(224, 1) = 21;
  J.Control.Prop_Vectors.Code(1, 2, 1) = 21;
  EXPECT_EQ(Code_Status(21), "refin");
  tavrel::Init_Run_Globals(J);
}

TEST(CodeCells, PutGetAndClicksOnTheCheckBoxes) {
  const editor_test_support::Own_State own;
  scribon::Scribon_State& S = *own.state;
  one_atom_model();
  start();
  Put_Code_Cell(510, 1, 1, 0.25, "fixed", "(f10.5)");
  Put_Code_Cell(510, 3, 1, 1.5, "refco", "(f10.5)");
  EXPECT_EQ(colour_of(1, 1), Colour_Fixed);
  EXPECT_EQ(colour_of(3, 1), Colour_Refco);
  int box = -1;
  pull_kit::WGridGetCellCheckBox(510, 2, 1, box);
  EXPECT_EQ(box, 0);
  pull_kit::WGridGetCellCheckBox(510, 4, 1, box);
  EXPECT_EQ(box, 1);

  // Reading back on OK.
  double code = 0;
  Get_Code_Cell(510, 4, 1, code);
  EXPECT_DOUBLE_EQ(code, 1);
  code = 31;
  Get_Code_Cell(510, 4, 1, code);
  EXPECT_DOUBLE_EQ(code, 31);
  Get_Code_Cell(510, 2, 1, code);
  EXPECT_DOUBLE_EQ(code, 0);

  pull_kit::Win_Message click;
  click.value = click.value2 = 510;
  auto at = [&](int c, int r) {
    click.column_left = click.column_entered = c;
    click.row_left = click.row_entered = r;
  };
  // A click that checks the box of a fixed value: blue, checked, Cell_Code 1.
  S.Cells.Cell_Code = 0;
  pull_kit::WGridPutCellCheckBox(510, 2, 1, 1);
  at(2, 1);
  Update_Code_Cell(S, 2, "(f10.5)", click);
  EXPECT_DOUBLE_EQ(S.Cells.Cell_Code, 1);
  EXPECT_DOUBLE_EQ(S.Cells.Cell_Value, 0.25);
  EXPECT_EQ(S.Cells.Cell_Status, "refin");
  EXPECT_EQ(colour_of(1, 1), Colour_Refin);
  // Clearing it: black, code 0.
  pull_kit::WGridPutCellCheckBox(510, 2, 1, 0);
  Update_Code_Cell(S, 2, "(f10.5)", click);
  EXPECT_DOUBLE_EQ(S.Cells.Cell_Code, 0);
  EXPECT_EQ(colour_of(1, 1), Colour_Fixed);

  // A group width counts by its multiples whatever its sign.
  pull_kit::WGridPutCellCheckBox(510, 2, 1, 1);
  Update_Code_Cell(S, -2, "(f10.5)", click);
  EXPECT_DOUBLE_EQ(S.Cells.Cell_Code, 1);
  EXPECT_EQ(colour_of(1, 1), Colour_Refin);
  pull_kit::WGridPutCellCheckBox(510, 2, 1, 0);
  Update_Code_Cell(S, 2, "(f10.5)", click);
  ASSERT_DOUBLE_EQ(S.Cells.Cell_Code, 0);

  // A move between cells, or a click in a value column, changes nothing.
  const std::size_t records = platform::Scripted.records.size();
  pull_kit::WGridPutCellCheckBox(510, 2, 1, 1);
  click.column_entered = 4;
  Update_Code_Cell(S, 2, "(f10.5)", click);
  at(1, 1);
  Update_Code_Cell(S, 2, "(f10.5)", click);
  EXPECT_DOUBLE_EQ(S.Cells.Cell_Code, 0);
  EXPECT_EQ(platform::Scripted.records.size(), records + 1);  // only the box put by the test

  // A change reported at column 0 counts as a box column: the box it reads is no cell, so the
  // code becomes 0, and the value to its left is no cell either, so nothing is redrawn.
  S.Cells.Cell_Code = 31;
  const std::size_t drawn = platform::Scripted.records.size();
  at(0, 1);
  Update_Code_Cell(S, 2, "(f10.5)", click);
  EXPECT_DOUBLE_EQ(S.Cells.Cell_Code, 0);
  EXPECT_EQ(platform::Scripted.records.size(), drawn);

  // A value cell that does not hold a number: the row stays as it was.
  pull_kit::WGridPutCellString(510, 1, 2, "abc");
  pull_kit::WGridPutCellCheckBox(510, 2, 2, 1);
  const std::size_t before = platform::Scripted.records.size();
  at(2, 2);
  Update_Code_Cell(S, 2, "(f10.5)", click);
  EXPECT_EQ(platform::Scripted.records.size(), before);
  EXPECT_EQ(pull_kit::InfoError(1), 0);
  tavrel::Init_Run_Globals(tavrel::job::Current());
}

// Counts in the control data larger than the arrays they index are held to the arrays: read
// past their ends, the atoms after the last would be atom 1's next slot and the vectors after
// the 48th the next phase's, so that a code would be counted as shared with itself or with a
// phase not in use.
TEST(CodeCells, CountsPastTheArraysAreHeldToThem) {
  const editor_test_support::Own_State own;
  scribon::Scribon_State& S = *own.state;
  auto& J = tavrel::job::Current();
  one_atom_model();
  J.Control.Atom_Params.Code(1, 2) = 21;
  J.Control.Phase_Flags(1).Nat = tavrel::NATS + 1;
  EXPECT_EQ(Code_Status(21), "refin");
  EXPECT_EQ(Count_Shared_Uses(21), 0);
  Build_Refined_Name_List(S, "xl");
  EXPECT_EQ(S.Cells.Refined_Xl.Count, 1);

  J.Control.Atom_Params.Code(1, 2) = 0;
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Prop_Vectors.Code(1, 1, 1) = 31;
  J.Control.Prop_Vectors.Code(1, 1, 2) = 32;  // phase 2, not in use
  J.Control.Phase_Flags(1).Nvk = tavrel::Max_Prop_Vectors + 1;
  EXPECT_EQ(Code_Status(31), "refin");
  Build_Refined_Name_List(S, "nv");
  EXPECT_EQ(S.Cells.Refined_Nvk.Count, 1);

  // A negative atom count takes no atoms: the next phase's atoms still start at the first row
  // (added, the count would put them before the table).
  J.Control.Phase_Flags(1).Nvk = 0;
  J.Control.Nph = 2;
  J.Control.Phase_Flags(1).Nat = -5;
  J.Control.Phase_Flags(2).Nat = 1;
  J.Control.Atom_Params.Code(1, 1) = 41;
  Build_Refined_Name_List(S, "xl");
  ASSERT_EQ(S.Cells.Refined_Xl.Count, 1);
  EXPECT_EQ(S.Cells.Refined_Xl.Names[0], Get_Atom_Param_Name(1, 1, 2));
  Free_Refined_Name_Lists(S);
  tavrel::Init_Run_Globals(J);
}

// A group width of 0 has no multiples to test a column against (the test would divide by
// zero): a click then changes nothing.
TEST(CodeCells, AGroupWidthOfZeroTakesNoClick) {
  const editor_test_support::Own_State own;
  scribon::Scribon_State& S = *own.state;
  one_atom_model();
  start();
  Put_Code_Cell(510, 1, 1, 0.25, "fixed", "(f10.5)");
  pull_kit::WGridPutCellCheckBox(510, 2, 1, 1);
  pull_kit::Win_Message click;
  click.value = click.value2 = 510;
  click.column_left = click.column_entered = 2;
  click.row_left = click.row_entered = 1;
  S.Cells.Cell_Code = 0;
  const std::size_t records = platform::Scripted.records.size();
  Update_Code_Cell(S, 0, "(f10.5)", click);
  EXPECT_DOUBLE_EQ(S.Cells.Cell_Code, 0);
  EXPECT_EQ(platform::Scripted.records.size(), records);
  EXPECT_EQ(colour_of(1, 1), Colour_Fixed);
  tavrel::Init_Run_Globals(tavrel::job::Current());
}

}  // namespace
