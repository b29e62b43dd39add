#include "platform/core/environment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/mman.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/core/backend.h"
#include "text/environment_variables.h"
#include "text/file_units.h"

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

OS_Info os_info() { return OS_Info{2, 14, '/'}; }

std::string environment_variable(const std::string& name) { return environment_variables::value(name); }

std::string current_folder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

bool change_folder(const std::string& path) {
  std::error_code ec;
  fs::current_path(path, ec);
  return !ec;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

namespace {

// A temporary name beside target.
std::string temporary_beside(const std::string& target) {
  return target + ".tmp" + std::to_string(::getpid());
}

// The temporary file beside a target, known to the signal cleanup of the file units while it
// lives (its name holds the pid, so a cleanup that finds it renamed already deletes nothing else).
struct Temporary_Beside {
  explicit Temporary_Beside(const std::string& target)
      : path(temporary_beside(target)), slot(file_units::remember_temporary_file(path)) {}
  ~Temporary_Beside() { file_units::forget_temporary_file(slot); }
  Temporary_Beside(const Temporary_Beside&) = delete;
  Temporary_Beside& operator=(const Temporary_Beside&) = delete;
  const std::string path;
  const int slot;
};

// Moves tmp into the place of target (the file that path names, its links followed).
bool replace_with(const std::string& tmp, const std::string& target, const std::string& path) {
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    Write_Error_Text = ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  if (backend().file_written) backend().file_written(path);
  return true;
}

// The file a replacing write of path changes, or blank (Write_Error_Text set) when that file
// may not be written; mode gets the permission bits of the file replaced.
std::string replacement_target(const std::string& path, std::optional<unsigned>& mode) {
  const std::string target = file_units::replace_target(path);
  if (const int refused = file_units::replace_check(target, mode); refused != 0) {
    Write_Error_Text = std::system_category().message(refused);
    return {};
  }
  return target;
}

// A FIFO or a device is written directly, never replaced by a file of its name.
bool is_special_file(const std::string& target) {
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  return !ec && fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st);
}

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

bool copy_file(const std::string& from, const std::string& to) {
  std::optional<unsigned> mode;
  const std::string target = replacement_target(to, mode);
  if (target.empty()) return false;
  const Temporary_Beside temporary(target);
  const std::string& tmp = temporary.path;
  std::error_code ec;
  if (!fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(tmp, ec);
    return false;
  }
  if (mode) ::chmod(tmp.c_str(), static_cast<mode_t>(*mode));
  return replace_with(tmp, target, to);
}

bool delete_file(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

bool write_text_file(const std::string& path, const std::string& text) {
  Write_Error_Text.clear();
  std::optional<unsigned> mode;
  const std::string target = replacement_target(path, mode);
  if (target.empty()) return false;
  if (is_special_file(target)) {
    errno = 0;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (out) out << text << std::flush;
    if (!out) Write_Error_Text = std::strerror(errno != 0 ? errno : EIO);
    return static_cast<bool>(out);
  }
  const Temporary_Beside temporary(target);
  const std::string& tmp = temporary.path;
  {
    errno = 0;
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      Write_Error_Text = std::strerror(errno != 0 ? errno : EIO);
      return false;
    }
    if (mode) ::chmod(tmp.c_str(), static_cast<mode_t>(*mode));
    out << text;
    out.flush();
    if (!out) {
      Write_Error_Text = std::strerror(errno != 0 ? errno : EIO);
      out.close();
      std::error_code ec;
      fs::remove(tmp, ec);
      return false;
    }
  }
  return replace_with(tmp, target, path);
}

Process_Result run_process(const Process_Request& request) {
  if (backend().start_process) return backend().start_process(request);
  return spawn_process(request);
}

Process_Result spawn_process(const Process_Request& request) {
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

std::vector<std::string> last_lines(const std::string& text, std::size_t n) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t q = text.find('\n', p);
    if (q == std::string::npos) q = text.size();
    std::string l = text.substr(p, q - p);
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
    if (!l.empty()) lines.push_back(std::move(l));
    p = q + 1;
  }
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
  return lines;
}

namespace {

bool executable_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

std::string running_program_folder() {
  if (Program_Folder) return *Program_Folder;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string suite_program(const std::string& name, const std::optional<std::string>& program_folder) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const std::string folder = program_folder ? *program_folder : running_program_folder();
  if (!folder.empty() && executable_file(fs::path(folder) / name)) return (fs::path(folder) / name).string();
  return name;
}

bool suite_program_found(const std::string& name, const std::optional<std::string>& program_folder) {
  return !suite_program_path({name}, program_folder).empty();
}

std::string suite_program_path(const std::vector<std::string>& names, const std::optional<std::string>& program_folder,
                               const std::optional<std::string>& search_path) {
  auto held = [&](const fs::path& folder) {
    for (const std::string& name : names) {
      if (name.empty()) continue;
      const fs::path p = name.find('/') != std::string::npos ? fs::path(name) : folder / name;
      std::error_code ec;
      if (executable_file(p)) return fs::absolute(p, ec).lexically_normal().string();
    }
    return std::string();
  };
  const std::string beside = program_folder ? *program_folder : running_program_folder();
  if (!beside.empty())
    if (std::string p = held(beside); !p.empty()) return p;
  std::istringstream path(search_path ? *search_path : environment_variable("PATH"));
  for (std::string dir; std::getline(path, dir, ':');)
    if (std::string p = held(dir.empty() ? "." : dir); !p.empty()) return p;
  return std::string();
}

std::string desktop_text_editor() {
  for (const char* var : {"VISUAL", "EDITOR"}) {
    std::string v = environment_variable(var);
    const std::size_t a = v.find_first_not_of(' '), b = v.find_last_not_of(' ');
    if (a != std::string::npos) return v.substr(a, b - a + 1);
  }
  return "xdg-open";
}

std::string find_resource_file(const std::string& name) {
  std::error_code ec;
  const std::string env = environment_variable("KSX_RESOURCES");
  if (!env.empty() && fs::is_regular_file(fs::path(env) / name, ec)) return (fs::path(env) / name).string();
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Beside the program, one level above it, or where the install puts them (PREFIX/bin and
    // PREFIX/share/tavrel-suite/resources).
    for (const fs::path& dir : {exe.parent_path() / "resources", exe.parent_path().parent_path() / "resources",
                                exe.parent_path().parent_path() / "share" / "tavrel-suite" / "resources"})
      if (fs::is_regular_file(dir / name, ec)) return (dir / name).string();
  }
#ifdef KSX_SOURCE_RESOURCES
  if (fs::is_regular_file(fs::path(KSX_SOURCE_RESOURCES) / name, ec))
    return (fs::path(KSX_SOURCE_RESOURCES) / name).string();
#endif
  return std::string();
}

}  // namespace platform
