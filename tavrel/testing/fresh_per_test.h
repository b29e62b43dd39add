// A listener that gives each test an object of its own, built fresh before the test, current
// through the program-wide pointer *Current while it runs and dropped after it, so that no test
// sees what an earlier test of the same process left, whatever order the tests run in.
#pragma once

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "tavrel/job/current_scope.h"

namespace tavrel::testing {

template <class T, T** Current>
class Fresh_Per_Test : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    object_ = std::make_unique<T>();
    scope_.emplace(*object_);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    scope_.reset();
    object_.reset();
  }
  std::unique_ptr<T> object_;
  std::optional<job::Current_Scope<T, Current>> scope_;
};

// Appends the listener before main runs the tests; GoogleTest owns it.
template <class T, T** Current>
bool Append_Fresh_Per_Test() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Fresh_Per_Test<T, Current>);
  return true;
}

}  // namespace tavrel::testing
