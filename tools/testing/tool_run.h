// Whole-program test support of the console tools: starting a built tool in a scratch folder
// with an argument vector and a given standard input, and reading back what it prints.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_folders.h"

namespace tool_tests {

namespace fs = std::filesystem;

struct Run_Result {
  int status = -1;  // exit status, -1 when the tool did not exit normally
  std::string output;
  bool hung = false;  // still running after a minute (then killed)
};

// How a tool is run besides its arguments and input.
struct Run_Options {
  // Standard input stays open (after the input) until the tool ends, as with a script that
  // feeds it: a tool that waits for more input hangs, and is killed after a minute.
  bool keep_input_open = false;
  // With a value above 0 the tool's address space is limited to that many megabytes (an
  // allocation beyond it fails in the tool).
  long address_space_mb = 0;
};

// Runs exe in dir with args; input is written to its standard input, which is then closed
// unless the options keep it open. A tool still running after a minute is killed (hung).
inline Run_Result run_tool(const std::string& exe, const fs::path& dir, const std::vector<std::string>& args,
                           const std::string& input = "", const Run_Options& options = {}) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0) return {};
  if (pipe(out_pipe) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || dup2(in_pipe[0], 0) < 0 || dup2(out_pipe[1], 1) < 0) _exit(127);
    close(in_pipe[1]);
    close(out_pipe[0]);
    const rlim_t bytes = static_cast<rlim_t>(options.address_space_mb) << 20;
    const rlimit limit{bytes, bytes};
    if (options.address_space_mb > 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    std::vector<std::string> copy = args;
    std::string path = exe;
    std::vector<char*> argv{path.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  // The inputs of these tests are small: they fit the pipe without blocking. A tool that ends
  // before it reads them closes the pipe: the write then fails instead of ending the test with
  // SIGPIPE.
  if (!input.empty()) {
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    (void)!write(in_pipe[1], input.data(), input.size());
    sigaction(SIGPIPE, &old, nullptr);
  }
  if (!options.keep_input_open) close(in_pipe[1]);
  Run_Result r;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.hung = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{out_pipe[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    r.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out_pipe[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (options.keep_input_open) close(in_pipe[1]);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

// An empty scratch folder of this test process, removed at the end of the test.
inline fs::path scratch(const std::string& name) {
  return scratch_folders::make(fs::temp_directory_path() /
                               ("ksx_tool_" + name + "_" + std::to_string(getpid())));
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, const std::string& text) { scratch_folders::write_whole(p, text); }

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The files of dir whose names hold ".tmp" (temporaries left behind).
inline std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp") != std::string::npos)
      out.push_back(e.path().filename().string());
  return out;
}

}  // namespace tool_tests
