// Sends the standard output of the code a benchmark runs (a job's progress lines, a listing to
// the console) to /dev/null while the guard lives, so that the program prints only what the
// benchmark library prints (its JSON output stays readable).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace bench_support {

class Quiet_Console {
 public:
  Quiet_Console() {
    std::cout.flush();
    std::fflush(stdout);
    kept_ = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (kept_ >= 0 && null >= 0) ::dup2(null, STDOUT_FILENO);
    if (null >= 0) ::close(null);
  }
  ~Quiet_Console() {
    std::cout.flush();
    std::fflush(stdout);
    if (kept_ >= 0) {
      ::dup2(kept_, STDOUT_FILENO);
      ::close(kept_);
    }
  }
  Quiet_Console(const Quiet_Console&) = delete;
  Quiet_Console& operator=(const Quiet_Console&) = delete;

 private:
  int kept_ = -1;
};

}  // namespace bench_support
