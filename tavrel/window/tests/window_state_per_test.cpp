// Each test of the windowed build runs in a program state of its own, built fresh before the
// test and dropped after it, so that no test sees the folders, panes, plot or series command an
// earlier test of the same process left.
#include "tavrel/testing/fresh_per_test.h"
#include "tavrel/window/window_state.h"

namespace {

const bool window_state_per_test =
    tavrel::testing::Append_Fresh_Per_Test<tavrel::window::Window_Program_State,
                                           &tavrel::window::Current_Window_State>();

}  // namespace
