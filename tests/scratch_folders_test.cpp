// The tests' scratch folders are removed at the end of the test that made them, also when one of
// its assertions failed, and a test that leaves one current does not keep it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;
namespace fs = std::filesystem;

// The probes run only in the child that the test below starts, in a temporary folder of its own.
bool probing() { return std::getenv("SCRATCH_FOLDERS_PROBE") != nullptr; }

TEST(ScratchFoldersProbe, EndsInsideItsFolder) {
  if (!probing()) GTEST_SKIP() << "run by ScratchFolders.NoneIsLeftAfterTheTests";
  const fs::path dir = scratch("probe_current");
  write_text(dir / "job.pcr", "kept until the test ends\n");
  fs::create_directories(dir / "inner");
  fs::current_path(dir / "inner");
}

TEST(ScratchFoldersProbe, FailsAnAssertion) {
  if (!probing()) GTEST_SKIP() << "run by ScratchFolders.NoneIsLeftAfterTheTests";
  const fs::path dir = scratch("probe_failing");
  write_text(dir / "job.out", "a listing\n");
  ASSERT_FALSE(fs::exists(dir / "job.out")) << "the failure that this probe makes";
}

TEST(ScratchFoldersProbe, ReadsAFileOfItsOwnFolder) {
  if (!probing()) GTEST_SKIP() << "run by ScratchFolders.NoneIsLeftAfterTheTests";
  const fs::path dir = scratch("probe_after");
  write_text(dir / "a.txt", "x\n");
  EXPECT_EQ(read_file(dir / "a.txt"), "x\n");
  EXPECT_TRUE(fs::exists(fs::current_path())) << "a folder left current by an earlier test";
}

TEST(ScratchFolders, NoneIsLeftAfterTheTests) {
  if (probing()) GTEST_SKIP() << "this is the probe run that the test itself starts";
  const fs::path tmp = scratch("scratch_folders");
  const fs::path child_tmp = tmp / "tmp";
  fs::create_directories(child_tmp);
  // In order, so that the last probe runs after one that left its folder current.
  const Run_Result r = run_program(
      tmp,
      {"--gtest_filter=ScratchFoldersProbe.EndsInsideItsFolder:ScratchFoldersProbe.FailsAnAssertion:"
       "ScratchFoldersProbe.ReadsAFileOfItsOwnFolder"},
      [&] {
        ::setenv("TMPDIR", child_tmp.c_str(), 1);
        ::setenv("SCRATCH_FOLDERS_PROBE", "1", 1);
        // The probes run whole and in their order, whatever sharding or shuffling this run has.
        for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHUFFLE", "GTEST_RANDOM_SEED"})
          ::unsetenv(name);
      },
      fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(r.status, 1) << r.output;  // the failing probe
  EXPECT_NE(r.output.find("[  FAILED  ] ScratchFoldersProbe.FailsAnAssertion"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("[       OK ] ScratchFoldersProbe.ReadsAFileOfItsOwnFolder"), std::string::npos)
      << r.output;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(child_tmp)) left.push_back(e.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
