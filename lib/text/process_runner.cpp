#include "text/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace process_runner {

namespace {


// Programs started without waiting are reaped as soon as they end by a SIGCHLD handler that
// waits, without blocking, for those processes only: no child the code waits for itself is taken
// from it, and the program keeps its one thread. A handler installed before ours is called after.
constexpr int Detached_Slots = 64;
std::atomic<pid_t> detached_slots[Detached_Slots];
struct sigaction previous_child_action;
bool child_handler_installed = false;

// Children that found no free slot; they are reaped when they have ended, at the next start.
std::vector<pid_t> detached;

void reap_slots() {
  for (std::atomic<pid_t>& slot : detached_slots) {
    pid_t p = slot.load();
    if (p <= 0) continue;
    int status = 0;
    if (::waitpid(p, &status, WNOHANG) == p) slot.compare_exchange_strong(p, 0);
  }
}

void on_child_ended(int sig, siginfo_t* info, void* context) {
  const int saved = errno;
  reap_slots();
  errno = saved;
  if (previous_child_action.sa_flags & SA_SIGINFO) {
    if (previous_child_action.sa_sigaction) previous_child_action.sa_sigaction(sig, info, context);
  } else if (previous_child_action.sa_handler != SIG_DFL && previous_child_action.sa_handler != SIG_IGN) {
    previous_child_action.sa_handler(sig);
  }
}

void install_child_handler() {
  if (child_handler_installed) return;
  struct sigaction action {};
  action.sa_sigaction = on_child_ended;
  action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
  sigemptyset(&action.sa_mask);
  child_handler_installed = ::sigaction(SIGCHLD, &action, &previous_child_action) == 0;
}

void reap_when_ended(pid_t pid) {
  install_child_handler();
  bool kept = false;
  for (std::atomic<pid_t>& slot : detached_slots) {
    pid_t none = 0;
    if (slot.compare_exchange_strong(none, pid)) {
      kept = true;
      break;
    }
  }
  if (!kept) detached.push_back(pid);
  // The child may have ended before its slot was filled, its signal finding nothing to reap.
  reap_slots();
}

void reap_detached() {
  reap_slots();
  std::vector<pid_t> running;
  for (pid_t p : detached) {
    int status = 0;
    if (::waitpid(p, &status, WNOHANG) == 0) running.push_back(p);
  }
  detached.swap(running);
}

// All that a captured process wrote into fd (none: blank).
std::string read_captured(int fd) {
  std::string text;
  if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return text;
}

}  // namespace

Process_Result run(const Process_Request& request) {
  if (Process_Starter) return Process_Starter(request);
  return spawn(request);
}

Process_Result spawn(const Process_Request& request) {
  reap_detached();
  Process_Result r;
  if (request.argv.empty() || request.argv[0].empty()) {
    r.error = "no program named";
    return r;
  }
  std::vector<char*> args;
  for (const std::string& a : request.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // Captured output goes into an anonymous file that both streams share, so their lines keep
  // the order in which they were written; it is read back when the process has ended.
  int captured = -1;
  if (request.capture_output && request.wait) {
    captured = ::memfd_create("process-output", MFD_CLOEXEC);
    if (captured < 0) {
      r.error = std::string("cannot keep the output of ") + request.argv[0] + ": " + std::strerror(errno);
      return r;
    }
  }
  struct Close_Captured {
    int& fd;
    ~Close_Captured() {
      if (fd >= 0) ::close(fd);
    }
  } close_captured{captured};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (request.hidden) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!request.output_file.empty() && captured < 0)
    posix_spawn_file_actions_addopen(&actions, 1, request.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (captured >= 0) {
    posix_spawn_file_actions_adddup2(&actions, captured, 1);
    posix_spawn_file_actions_adddup2(&actions, captured, 2);
  }
  if (!request.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    r.error = std::string("cannot start ") + request.argv[0] + ": " + std::strerror(rc);
    return r;
  }
  r.started = true;
  if (!request.wait) {
    reap_when_ended(pid);
    return r;
  }

  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    const pid_t w = ::waitpid(pid, &status, request.timeout_seconds ? WNOHANG : 0);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      r.error = std::string("waiting for ") + request.argv[0] + ": " + std::strerror(errno);
      return r;
    }
    if (request.timeout_seconds &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > *request.timeout_seconds) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.timed_out = true;
      r.output = read_captured(captured);
      return r;
    }
    if (request.timeout_seconds) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  r.output = read_captured(captured);
  if (WIFEXITED(status)) {
    r.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.exit_status = 128 + WTERMSIG(status);
  }
  return r;
}

}  // namespace process_runner
