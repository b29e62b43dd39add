// The editor's state is one object a run owns: two of them side by side keep their own data.
#include <gtest/gtest.h>

#include "scribon/code_cells.h"
#include "scribon/editor.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/editor_test_support.h"

namespace {

using namespace scribon;
using namespace editor_test_support;

TEST(ScribonState, TwoStatesSideBySideKeepTheirOwnData) {
  const fs::path dir = scratch("two_states");
  copy_example(dir);
  Session s(dir);
  Start_Editor(Scribon(), {"pbso4"});
  Scribon_State& first = Scribon();
  first.Cells.Cell_Code = 21;
  Build_Refined_Name_List(Scribon(), "xl");
  const int refined = first.Cells.Refined_Xl.Count;
  ASSERT_GT(refined, 0);
  {
    const Own_State other;
    EXPECT_EQ(&Scribon(), other.state.get());
    Start_Editor(Scribon(), {});
    Scribon().Editor_State.LastDirectory = "elsewhere";
    Scribon().Cells.Cell_Code = 5;
    Free_Refined_Name_Lists(Scribon());
    EXPECT_TRUE(Scribon().Editor_State.File_Code.empty());
    EXPECT_EQ(Scribon().Status_Parts[0], " ");
    EXPECT_FALSE(Scribon().Files.Model_Loaded);
  }
  // The first state is current again, as it was left.
  EXPECT_EQ(&Scribon(), &first);
  EXPECT_EQ(first.Editor_State.File_Code, "pbso4");
  EXPECT_NE(first.Editor_State.LastDirectory, "elsewhere");
  EXPECT_EQ(first.Status_Parts[0], "pbso4");
  EXPECT_DOUBLE_EQ(first.Cells.Cell_Code, 21);
  EXPECT_EQ(first.Cells.Refined_Xl.Count, refined);
  EXPECT_TRUE(first.Files.Model_Loaded);
  EXPECT_FALSE(Model_Changed(Scribon()));
  fs::remove_all(dir);
}

}  // namespace
