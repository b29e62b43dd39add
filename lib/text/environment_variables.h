// Environment variables, read below the windowing layer: the library's own readers (the data
// tree of the institute) and the windowing layer's process services both read them here.
#pragma once

#include <cstdlib>
#include <string>

namespace environment_variables {

// The value of an environment variable; blank when it is not set.
inline std::string value(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

}  // namespace environment_variables
