// Runs ended from outside: a signal, a closed pipe, a file-size limit. Each removes the temporary
// files of its results and keeps the results of the earlier run; a limit fails the run with the
// system's reason instead of ending it without a word. Every program installs that cleanup.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "program_test_support.h"

namespace {

using namespace program_tests;

// The names of the files in dir, sorted.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The example refinement in a scratch folder, with a listing of an earlier run.
fs::path example_job(const std::string& name) {
  const fs::path dir = scratch(name);
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) return {};
  std::ofstream(dir / "pbso4.out") << "old listing\n";
  return dir;
}

// A run whose output nobody reads (a pipe "| head -1" no longer reads) ended by a signal, or by
// the closed pipe itself, in the middle of its job: no temporary file stays, the inputs are as
// they were, the listing is the earlier one or this run's as far as written, and the run ends
// by that signal.
TEST(SignalsProgram, RunEndedBySignalOrClosedPipeLeavesNoTemporaryFiles) {
  for (int sig : {SIGTERM, SIGPIPE, SIGQUIT, SIGUSR1, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path dir = example_job("signal_" + std::to_string(sig));
    if (dir.empty()) GTEST_SKIP() << "PBSO4.XRA is missing";
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const int capacity = fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(capacity, 0);
    const int reader = pipe_ends[0];
    const pid_t pid = start_program(dir, {"pbso4", "PBSO4.XRA"}, pipe_ends[1], [reader] {
      close(reader);  // only this test reads the output
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
    });
    close(pipe_ends[1]);
    const std::string control = read_file(dir / "pbso4.pcr"), data = read_file(dir / "PBSO4.XRA");
    // The program fills the small pipe and waits in its write in the middle of its job.
    bool waiting = false;
    int wstatus = 0;
    for (int k = 0; k < 3000 && !waiting; ++k) {
      ASSERT_EQ(waitpid(pid, &wstatus, WNOHANG), 0) << "the run ended before it filled its output";
      int queued = 0;
      ioctl(pipe_ends[0], FIONREAD, &queued);
      waiting = queued > capacity - 256;
      if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(waiting) << "the run did not reach its results";
    if (sig == SIGPIPE)
      close(pipe_ends[0]);  // its next write finds nobody reading
    else
      kill(pid, sig);
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    if (sig != SIGPIPE) close(pipe_ends[0]);
    EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig) << wstatus;
    for (const std::string& n : names_in(dir)) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    EXPECT_EQ(read_file(dir / "pbso4.pcr"), control);
    EXPECT_EQ(read_file(dir / "PBSO4.XRA"), data);
    const std::string listing = read_file(dir / "pbso4.out");
    EXPECT_TRUE(listing == "old listing\n" || listing.find(" => PCR file code: pbso4") != std::string::npos) << listing;
    fs::remove_all(dir);
  }
}

// Under a file-size limit ("ulimit -f") a result that grows past it is not written: the program
// says so with the system's reason and ends with the failure status, leaving no temporary file
// and the earlier listing as it was.
TEST(SignalsProgram, FileSizeLimitFailsTheRunWithTheSystemsReason) {
  const fs::path dir = example_job("file_size_limit");
  if (dir.empty()) GTEST_SKIP() << "PBSO4.XRA is missing";
  const Run_Result run = run_program(dir, {"pbso4", "PBSO4.XRA"}, [] {
    const rlimit limit{16384, 16384};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find(" => Error writing file: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" (" + std::system_category().message(EFBIG) + ")"), std::string::npos) << run.output;
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"PBSO4.XRA", "pbso4.out", "pbso4.pcr"}));
  EXPECT_EQ(read_file(dir / "pbso4.out"), "old listing\n");
  fs::remove_all(dir);
}

// Every program's main installs the removal of temporary files on signals, so that a new
// program cannot leave its temporaries behind when it is ended.
TEST(SignalsProgram, EveryProgramsMainRemovesItsTemporaryFilesOnSignals) {
  const fs::path root = fs::path(KSX_EXAMPLES_DIR).parent_path();
  const std::string call = "file_units::remove_temporaries_on_signals();";
  std::vector<std::string> mains;
  for (const char* folder : {"fourier", "graviel", "graviel2006", "modalix", "platform", "scribon", "tavrel", "tools",
                             "vistrel", "zendrel", "lib"})
    for (auto e = fs::recursive_directory_iterator(root / folder); e != fs::recursive_directory_iterator(); ++e) {
      const std::string name = e->path().filename().string();
      if (e->is_directory() && (name == "tests" || name == "smoke" || name == "gl_test" || name == "testing")) {
        e.disable_recursion_pending();
        continue;
      }
      if (!e->is_regular_file() || e->path().extension() != ".cpp") continue;
      const std::string text = read_file(e->path());
      const std::size_t at = text.find("\nint main(");
      if (at == std::string::npos) continue;
      const std::string rel = fs::relative(e->path(), root).generic_string();
      mains.push_back(rel);
      EXPECT_NE(text.find(call, at), std::string::npos) << rel << ": main does not call " << call;
    }
  EXPECT_NE(std::find(mains.begin(), mains.end(), "tavrel/main.cpp"), mains.end());
  EXPECT_NE(std::find(mains.begin(), mains.end(), "tools/quorbar/main.cpp"), mains.end());
}

}  // namespace
