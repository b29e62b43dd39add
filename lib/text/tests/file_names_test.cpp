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

// A name given with its extension: the extension ends the file's own name, in any case, after
// at least one character of the name.
TEST(FileNames, ExtensionIsTheEndOfTheFileNameInAnyCase) {
  const struct {
    const char* path;
    bool red;
  } cases[] = {
      {"job.red", true},   {"job.RED", true},     {"a.b.Red", true},      {"run.2/job.red", true},
      {"job", false},      {"job.redx", false},   {"jobred", false},      {".red", false},
      {"run.red/", false}, {"dir/.red", false},   {"", false},            {"C:\\w\\x.red", true},
  };
  for (const auto& c : cases) EXPECT_EQ(file_names::has_extension(c.path, ".red"), c.red) << c.path;
}

}  // namespace
