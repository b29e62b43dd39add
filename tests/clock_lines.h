// Shared by the tests that compare the files of two runs: a run's file without the lines that
// hold a date, a time of day or a run time, which differ from run to run.
#pragma once

#include <regex>
#include <sstream>
#include <string>

namespace test_clock {

inline std::string without_clock_lines(const std::string& text) {
  static const std::regex clock("[0-9]+:[0-9]+:[0-9]+|[0-9]+/[0-9]+/[0-9]+|CPU|[Dd]ate|minutes|seconds");
  std::string kept;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (!std::regex_search(l, clock)) kept += l + "\n";
  return kept;
}

}  // namespace test_clock
