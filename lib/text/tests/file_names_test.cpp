// Dots of a path's folders never count as the file's extension.
#include <gtest/gtest.h>

#include <string>

#include "text/file_names.h"

namespace {

constexpr auto npos = std::string::npos;

TEST(FileNames, DotsAreLookedForInTheFileNameOnly) {
  struct Case {
    std::string path;
    std::size_t start, first, last;
  };
  const Case cases[] = {
      {"job.inp", 0, 3, 3},
      {"a.b.inp", 0, 1, 3},
      {"job", 0, npos, npos},
      {"", 0, npos, npos},
      {"run.2/job", 6, npos, npos},
      {"run.2/job.inp", 6, 9, 9},
      {"/w/x.y/a.b.c", 7, 8, 10},
      {"C:\\data.v1\\pbso4", 11, npos, npos},
      {"C:\\data.v1\\pbso4.pcr", 11, 16, 16},
      {"dir.d/", 6, npos, npos},
      {".hidden", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(file_names::name_start(c.path), c.start);
    EXPECT_EQ(file_names::first_dot(c.path), c.first);
    EXPECT_EQ(file_names::last_dot(c.path), c.last);
    EXPECT_EQ(file_names::has_dot(c.path), c.first != npos);
  }
}

}  // namespace
