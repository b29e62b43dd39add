#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Run_Result {
  int status = -1;
  std::string output;
};

// Runs the program with an argument vector in folder dir, standard input from /dev/null.
Run_Result run_program(const fs::path& dir, const std::vector<std::string>& args) {
  const fs::path out = dir / "stdout.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    FILE* in = freopen("/dev/null", "r", stdin);
    FILE* o = freopen(out.c_str(), "w", stdout);
    if (!in || !o) _exit(127);
    std::vector<char*> argv;
    std::string exe = TAVREL_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Run_Result r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  std::ifstream f(out);
  r.output.assign(std::istreambuf_iterator<char>(f), {});
  return r;
}

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tavrel_program_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(TavrelProgram, WithoutControlFileEndsWithTheMessageAndFailureStatus) {
  const fs::path dir = scratch("no_pcr");
  const Run_Result missing = run_program(dir, {"abc"});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.output.find(" => Error opening file: abc.pcr Unit: 1"), std::string::npos) << missing.output;
  EXPECT_FALSE(fs::exists(dir / "abc.out"));

  const Run_Result none = run_program(dir, {});
  EXPECT_NE(none.status, 0);
  EXPECT_NE(none.output.find("  No input file has been provided!"), std::string::npos) << none.output;
  fs::remove_all(dir);
}

}  // namespace
