// A test fixture of the front-ends' tests: each test runs in a fresh scratch folder of its own
// (named for the front-end, the test and the process), made current while it runs and removed
// after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tools/testing/tool_run.h"

namespace tool_tests {

class Folder_Test : public ::testing::Test {
 protected:
  explicit Folder_Test(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = scratch(prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;

 private:
  std::string prefix_;
};

}  // namespace tool_tests
