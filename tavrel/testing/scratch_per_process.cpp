// Linked into every test program of the refinement program: each test process runs in a folder
// of its own, so tests that write the run's files under fixed names (job.pcr, job.out, ...) can
// run side by side.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct Process_Folder {
  std::filesystem::path old, dir;
  Process_Folder() {
    std::error_code ec;
    old = std::filesystem::current_path(ec);
    dir = std::filesystem::temp_directory_path(ec) / ("tavrel_tests_" + std::to_string(::getpid()));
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

}  // namespace
