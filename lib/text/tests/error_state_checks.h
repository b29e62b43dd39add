// Shared by the library's error-state tests: each call is made to fail, which must set its
// module's flag, and then to succeed, which must clear the flag and its text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "text/fixed_format.h"

namespace error_state_test {

struct Call {
  std::string name;
  std::function<void()> fail;
  std::function<void()> succeed;
};

inline void expect_each_call_clears(const std::vector<Call>& calls, const bool& flag,
                                    const std::string& text) {
  for (const Call& c : calls) {
    c.fail();
    EXPECT_TRUE(flag) << c.name << " did not fail";
    c.succeed();
    EXPECT_FALSE(flag) << c.name << ": " << text;
    EXPECT_EQ(fixfmt::trimmed(text), "") << c.name;
  }
}

}  // namespace error_state_test
