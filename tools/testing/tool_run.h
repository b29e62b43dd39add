// Whole-program test support of the console tools: starting a built tool in a scratch folder
// with an argument vector and a given standard input, and reading back what it prints.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
};

// Runs exe in dir with args; input is written to its standard input (then closed).
inline Run_Result run_tool(const std::string& exe, const fs::path& dir,
                           const std::vector<std::string>& args, const std::string& input = "") {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || dup2(in_pipe[0], 0) < 0 || dup2(out_pipe[1], 1) < 0) _exit(127);
    close(in_pipe[1]);
    close(out_pipe[0]);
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
  close(in_pipe[1]);
  Run_Result r;
  char buffer[4096];
  for (ssize_t n; (n = read(out_pipe[0], buffer, sizeof buffer)) > 0;) r.output.append(buffer, n);
  close(out_pipe[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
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

inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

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
