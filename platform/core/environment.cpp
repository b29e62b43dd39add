/*
 * Gives the rest of the program its folders, files, process starts and lookups of programs and
 * resources. A replacing write resolves the target, checks it, fills a temporary file beside it
 * and renames that over the target, so a reader meets either the old content or the new. A refused
 * target or a failed rename leaves the system's reason in Write_Error_Text. Process starts pass
 * through the backend's start_process when it has one, else straight to spawn_process. The program
 * lookups share one idea of the running program's folder, which Program_Folder can override.
 */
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
  // Staying in the target's folder keeps the later rename within one file system, where it is
  // atomic. /d/a.txt and process 4321 give /d/a.txt.tmp4321.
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
  // Must be declared before slot: members are initialised in this order, and slot is made from
  // path.
  const std::string path;
  const int slot;
};

// Moves tmp into the place of target (the file that path names, its links followed).
bool replace_with(const std::string& tmp, const std::string& target, const std::string& path) {
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    // Taken before the remove below, which overwrites ec.
    Write_Error_Text = ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  // The backend is told the path the caller gave, not the target its links lead to.
  if (backend().file_written) backend().file_written(path);
  return true;
}

// The file a replacing write of path changes, or blank (Write_Error_Text set) when that file
// may not be written; mode gets the permission bits of the file replaced.
std::string replacement_target(const std::string& path, std::optional<unsigned>& mode) {
  const std::string target = file_units::replace_target(path);
  // A nonzero result is a system error number, turned into text here; the blank return makes the
  // callers stop before they touch anything.
  if (const int refused = file_units::replace_check(target, mode); refused != 0) {
    Write_Error_Text = std::system_category().message(refused);
    return {};
  }
  return target;
}

// A FIFO or a device is written directly, never replaced by a file of its name.
bool is_special_file(const std::string& target) {
  std::error_code ec;
  // A path that does not exist yet counts as ordinary and so goes through the temporary file.
  const fs::file_status st = fs::status(target, ec);
  return !ec && fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st);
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
  // The copy carries the source's permissions, so the replaced file's own bits are put back before
  // the rename makes it visible.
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
    // Streams do not promise to set errno, so it is cleared to keep a stale value out of the
    // message, and EIO stands in when it stays 0.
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
    // Set while the file is still empty, so the text does not first lie under the default
    // permissions; the stream is already open and keeps its write access.
    if (mode) ::chmod(tmp.c_str(), static_cast<mode_t>(*mode));
    out << text;
    // Forces the buffered text out, so that a full disk shows here, while the old file is still
    // untouched.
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
  // A start_process that called run_process again would never end; it has to use spawn_process for
  // the real start.
  if (backend().start_process) return backend().start_process(request);
  return spawn_process(request);
}

namespace {
// The library's own starts (an archiver that unpacks a numor) go through the backend as well.
const bool library_starts_through_backend = (process_runner::Process_Starter = run_process, true);
}  // namespace


// With n 2, the lines "a", "", "b " and "c" become a, b and c, the blank one dropped, and b and c
// are returned.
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
  // A folder that is set but blank is returned as it is, which makes the lookups skip the place
  // beside the program.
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
    // The folder outranks the order of the names: for names a and b, a folder holding just b wins
    // over a later one holding a.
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
  // /usr/bin::/bin yields /usr/bin, a blank entry and /bin, the blank one searched as the current
  // folder.
  for (std::string dir; std::getline(path, dir, ':');)
    if (std::string p = held(dir.empty() ? "." : dir); !p.empty()) return p;
  return std::string();
}

std::string desktop_text_editor() {
  for (const char* var : {"VISUAL", "EDITOR"}) {
    std::string v = environment_variable(var);
    // A value of nothing but spaces counts as unset. For " vi " a is 1 and b is 2, giving "vi";
    // spaces inside the value stay.
    const std::size_t a = v.find_first_not_of(' '), b = v.find_last_not_of(' ');
    if (a != std::string::npos) return v.substr(a, b - a + 1);
  }
  return "xdg-open";
}

std::string find_resource_file(const std::string& name) {
  std::error_code ec;
  const std::string env = environment_variable("KSX_RESOURCES");
  // A file missing there is no error; the search goes on beside the program.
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
