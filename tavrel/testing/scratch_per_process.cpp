// Linked into every test program of the refinement program: each test process runs in a folder
// of its own, so tests that write the run's files under fixed names (job.pcr, job.out, ...) can
// run side by side; and each test starts in an empty folder of its own inside it, removed at its
// end, so that no test finds the files an earlier test of the same process wrote, nor the folder
// it left as the current one.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace {

struct Process_Folder {
  std::filesystem::path old, dir;
  Process_Folder() {
    std::error_code ec;
    old = std::filesystem::current_path(ec);
    // Absolute: the tests change the current folder, which a relative TMPDIR would follow.
    dir = std::filesystem::absolute(std::filesystem::temp_directory_path(ec), ec) /
          ("tavrel_tests_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::filesystem::current_path(dir, ec);
  }
  ~Process_Folder() {
    std::error_code ec;
    std::filesystem::current_path(old, ec);
    std::filesystem::remove_all(dir, ec);
  }
};

const Process_Folder process_folder;

class Folder_Per_Test : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ec;
    const std::filesystem::path test_dir = process_folder.dir / "test";
    std::filesystem::current_path(process_folder.dir, ec);
    std::filesystem::remove_all(test_dir, ec);
    std::filesystem::create_directories(test_dir, ec);
    std::filesystem::current_path(test_dir, ec);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ec;
    std::filesystem::current_path(process_folder.dir, ec);
    std::filesystem::remove_all(process_folder.dir / "test", ec);
  }
};

// Registered before main runs the tests; GoogleTest owns the listener.
const bool folder_per_test = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Folder_Per_Test);
  return true;
}();

}  // namespace
