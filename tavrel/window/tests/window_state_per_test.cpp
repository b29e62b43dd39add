// Each test of the windowed build runs in a program state of its own, built fresh before the
// test and dropped after it, so that no test sees the folders, panes, plot or series command an
// earlier test of the same process left, whatever order the tests run in.
#include <memory>

#include <gtest/gtest.h>

#include "tavrel/window/window_state.h"

namespace {

class Window_State_Per_Test : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    state_ = std::make_unique<tavrel::window::Window_Program_State>();
    tavrel::window::Current_Window_State = state_.get();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    tavrel::window::Current_Window_State = &tavrel::window::Default_Window_State;
    state_.reset();
  }
  std::unique_ptr<tavrel::window::Window_Program_State> state_;
};

// Registered before main runs the tests; GoogleTest owns the listener.
const bool window_state_per_test = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Window_State_Per_Test);
  return true;
}();

}  // namespace
