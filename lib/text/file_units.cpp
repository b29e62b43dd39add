#include "text/file_units.h"
#include "text/text_lines.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace file_units {
namespace {

namespace fs = std::filesystem;

struct Unit {
  std::fstream stream;
  std::string path;       // the file the caller named
  std::string temp_path;  // where a Replace unit writes until it is closed
  std::string replaced;   // the file a Replace unit takes the place of (links followed)
  std::string key;        // resolved path, for unit_of
  Mode mode = Mode::Read;
  Access access = Access::Sequential;
  int error = 0;          // errno of the first write that failed
  int signal_slot = -1;   // where the signal handlers find temp_path, -1 when it is not there
  bool created = false;   // a unit written directly made its file: nothing was at path before
};

std::map<int, std::unique_ptr<Unit>>& units() {
  static std::map<int, std::unique_ptr<Unit>> table;
  return table;
}

// The reason of the last failed open() or close() of each unit number, for failure_reason(): a
// unit whose last open() or close() succeeded has none.
std::map<int, std::string>& failures() {
  static std::map<int, std::string> table;
  return table;
}

// Records the reason of a failed open() or close() of unit (none when blank).
void note_failure(int unit, std::string reason) {
  if (reason.empty()) return;
  failures()[unit] = std::move(reason);
}

bool preconnected(int unit) {
  return unit == Stderr_Unit || unit == Stdin_Unit || unit == Stdout_Unit;
}

std::string resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : p.string();
}

Unit* find(int unit) {
  auto it = units().find(unit);
  return it == units().end() ? nullptr : it->second.get();
}

std::ostream* out_stream(int unit) {
  if (unit == Stdout_Unit) return &std::cout;
  if (unit == Stderr_Unit) return &std::cerr;
  Unit* u = find(unit);
  if (u == nullptr || u->mode == Mode::Read) return nullptr;
  return &u->stream;
}

// The temporary files of the open Replace units, for the signal handlers: fixed storage that a
// handler reads without locks or allocation. A slot's path is complete before it is marked used,
// and a slot is unmarked before its file is renamed or removed, so a handler never deletes a
// file that is no longer this process's temporary.
constexpr int Signal_Slots = 256;  // the open units and the replacements held for a run
struct Signal_Slot {
  volatile std::sig_atomic_t used = 0;
  char path[4096] = {};
};
Signal_Slot signal_slots[Signal_Slots];

int remember_temporary(const std::string& path) {
  std::error_code ec;
  std::string full = fs::absolute(path, ec).string();
  if (ec) full = path;
  for (int k = 0; k < Signal_Slots; ++k) {
    Signal_Slot& s = signal_slots[k];
    if (s.used || full.size() >= sizeof(s.path)) continue;
    std::memcpy(s.path, full.c_str(), full.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s.used = 1;
    return k;
  }
  return -1;  // more open temporaries than slots: this one stays after a signal
}

void forget_temporary(int slot) {
  if (slot < 0) return;
  signal_slots[slot].used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void remove_temporaries_and_stop(int sig) {
  for (Signal_Slot& s : signal_slots)
    if (s.used) ::unlink(s.path);
  ::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered when the handler returns: the process ends by the signal
}

// A write past the file-size limit then fails with EFBIG, which the writer reports, instead of
// ending the process without a word. A handler rather than SIG_IGN: an ignored signal stays
// ignored in every program this one starts, a caught one is reset to its default there.
void write_past_the_size_limit(int) {}

// The signals whose default action ends the process and that a handler can catch, from
// outside the program (a user, a terminal, a closed pipe, a limit): the handlers remove the
// temporary files, and open() and close() hold them back while a temporary changes hands.
const sigset_t& ending_signals() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
                    SIGXCPU, SIGIO, SIGPWR})
      sigaddset(&s, sig);
#ifdef SIGSTKFLT
    sigaddset(&s, SIGSTKFLT);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&s, sig);
    return s;
  }();
  return set;
}

// The faults of the program itself, which also end it: their handlers remove the temporary
// files too, but they are not held back (a fault while it is blocked ends the process at once).
constexpr int Fault_Signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Sets handler for sig where its disposition is the default or this module's own: a signal that
// the process ignores stays ignored, and a handler of someone else (a sanitizer's) is kept.
void catch_signal(int sig, void (*handler)(int), int flags) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0) return;
  if (old.sa_handler != SIG_DFL && old.sa_handler != remove_temporaries_and_stop &&
      old.sa_handler != write_past_the_size_limit)
    return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = ending_signals();
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// Holds the ending signals back while it lives: a temporary file is created and registered for
// the signal handlers (or unregistered and renamed or removed) in one step, so that a signal
// never finds a temporary that the handlers do not know of. A signal that comes in the meantime
// is delivered when the block ends.
class Signals_Held {
 public:
  Signals_Held() {
    const int saved = errno;
    held_ = pthread_sigmask(SIG_BLOCK, &ending_signals(), &old_) == 0;
    errno = saved;
  }
  ~Signals_Held() {
    const int saved = errno;
    if (held_) pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    errno = saved;
  }
  Signals_Held(const Signals_Held&) = delete;
  Signals_Held& operator=(const Signals_Held&) = delete;

 private:
  sigset_t old_;
  bool held_ = false;
};

// Why an existing file may not be replaced by a writer: the system's error number of what
// opening it for writing would refuse (a read-only file, a folder), 0 when it may be replaced or
// does not exist.
int replace_refused(const std::string& target) {
  struct stat st{};
  if (::stat(target.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  return ::access(target.c_str(), W_OK) == 0 ? 0 : errno;
}

// Creates "<path>.tmpN" for the first N whose name is free, exclusively, so that two runs of
// one job never write into the same temporary. Its name, or blank with errno set.
std::string create_temporary(const std::string& path) {
  for (int k = 0; k < 1000; ++k) {
    const std::string t = path + ".tmp" + std::to_string(k);
    const int fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return t;
    }
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

std::string reason_of(int error) { return error == 0 ? std::string() : std::system_category().message(error); }

void note_write_failure(Unit& u) {
  if (u.error == 0) u.error = errno != 0 ? errno : EIO;
}

constexpr char Byte_Order_Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t Mark_Size = 3;

// Steps over a UTF-8 byte-order mark when the buffer stands at the start of its file. Only a
// buffer whose next byte starts one is asked where it stands, so that a line read costs no seek.
void skip_byte_order_mark(std::streambuf& in) {
  using traits = std::streambuf::traits_type;
  if (in.sgetc() != traits::to_int_type(Byte_Order_Mark[0])) return;
  if (in.pubseekoff(0, std::ios::cur, std::ios::in) != std::streampos(0)) return;
  char head[Mark_Size];
  const auto got = in.sgetn(head, Mark_Size);
  if (got == static_cast<std::streamsize>(Mark_Size) && std::memcmp(head, Byte_Order_Mark, Mark_Size) == 0) return;
  in.pubseekpos(0, std::ios::in);  // no mark: read the bytes again as text
}

// The get area of a stream buffer, which std::streambuf keeps to itself and its derived buffers.
struct Get_Area : std::streambuf {
  static char* next(std::streambuf& b) { return (b.*&Get_Area::gptr)(); }
  static char* end(std::streambuf& b) { return (b.*&Get_Area::egptr)(); }
  static void take(std::streambuf& b, int n) { (b.*&Get_Area::gbump)(n); }
};

// One line of in: the bytes up to LF, CR LF or a lone CR, without it; end (when given) gets the
// end met. The stream's state is set as std::getline sets it. The bytes of the buffer's get area
// are scanned and taken a run at a time; a buffer that holds none (standard input) gives them one
// by one.
std::istream& text_line(std::istream& in, std::string& line, bool skip_mark, Line_End* end = nullptr) {
  line.clear();
  if (end) *end = Line_End::None;
  const std::istream::sentry ok(in, true);
  if (!ok) return in;
  using traits = std::streambuf::traits_type;
  std::streambuf& buf = *in.rdbuf();
  std::ios::iostate state = std::ios::goodbit;
  // A buffer that cannot read (a directory) throws; the stream then fails, as with std::getline.
  try {
    if (skip_mark) skip_byte_order_mark(buf);
    bool any = false;
    for (;;) {
      traits::int_type c = buf.sgetc();
      if (traits::eq_int_type(c, traits::eof())) {
        state |= any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit;
        break;
      }
      any = true;
      const char* const first = Get_Area::next(buf);
      const char* const last = Get_Area::end(buf);
      if (first != last) {
        const std::size_t room = std::min<std::size_t>(last - first, std::numeric_limits<int>::max());
        // The first LF or CR, by stretches, so that a file of lone CRs is not searched for an LF
        // to the end of the buffer at every line.
        constexpr std::size_t stretch = 256;
        const char* p = first;
        for (const char* const stop = first + room; p != stop;) {
          const std::size_t len = std::min<std::size_t>(stretch, static_cast<std::size_t>(stop - p));
          const void* lf = std::memchr(p, '\n', len);
          const std::size_t before = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : len;
          if (const void* cr = std::memchr(p, '\r', before)) lf = cr;
          if (lf) {
            p = static_cast<const char*>(lf);
            break;
          }
          p += len;
        }
        line.append(first, p);
        Get_Area::take(buf, static_cast<int>(p - first));
        if (p == first + room) continue;
        c = traits::to_int_type(*p);
      }
      buf.sbumpc();
      if (c == '\n') {
        if (end) *end = Line_End::LF;
        break;
      }
      if (c == '\r') {
        const bool lf = buf.sgetc() == '\n';
        if (lf) buf.sbumpc();
        if (end) *end = lf ? Line_End::CR_LF : Line_End::CR;
        break;
      }
      line.push_back(traits::to_char_type(c));
    }
  } catch (...) {
    state |= std::ios::badbit;
  }
  if (state != std::ios::goodbit) in.setstate(state);
  return in;
}

// The replacements that close() holds back until the run commits or abandons them.
struct Held_File {
  std::string temp_path;
  std::string replaced;
  int signal_slot = -1;
};
struct Held_Replacements {
  bool active = false;
  bool failed = false;  // a held close failed: the run's files are not put in place
  std::vector<Held_File> files;
};
Held_Replacements& held() {
  static Held_Replacements h;
  return h;
}

void remove_held() {
  const Signals_Held signals;
  std::error_code ec;
  for (const Held_File& f : held().files) {
    forget_temporary(f.signal_slot);
    fs::remove(f.temp_path, ec);
  }
  held() = Held_Replacements{};
}

}  // namespace

void hold_replacements() {
  remove_held();
  held().active = true;
}

bool holding_replacements() { return held().active; }

std::string held_replacement(const std::string& path) {
  const std::string target = replace_target(path);
  for (const Held_File& f : held().files)
    if (f.replaced == target) return f.temp_path;
  return path;
}

void abandon_replacements() { remove_held(); }

bool commit_replacements(std::string* failed_path, std::string* reason) {
  if (failed_path) failed_path->clear();
  if (reason) reason->clear();
  if (held().failed) {
    remove_held();
    return false;
  }
  for (const Held_File& f : held().files)
    if (const int refused = replace_refused(f.replaced); refused != 0) {
      if (failed_path) *failed_path = f.replaced;
      if (reason) *reason = reason_of(refused);
      remove_held();
      return false;
    }
  bool ok = true;
  {
    const Signals_Held signals;
    for (const Held_File& f : held().files) {
      forget_temporary(f.signal_slot);
      std::error_code ec;
      fs::rename(f.temp_path, f.replaced, ec);
      if (!ec) continue;
      fs::remove(f.temp_path, ec);
      if (ok && failed_path) *failed_path = f.replaced;
      if (ok && reason) *reason = ec.message();
      ok = false;
    }
    held() = Held_Replacements{};
  }
  return ok;
}

int open(int unit, const std::string& path, Mode mode, Access access) {
  failures().erase(unit);
  if (unit < 0) return IO_Bad_Unit;
  if (preconnected(unit) || find(unit) != nullptr) return IO_Unit_In_Use;
  auto u = std::make_unique<Unit>();
  u->path = path;
  u->mode = mode;
  u->access = access;
  if (mode == Mode::Read) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      note_failure(unit, "not a regular file");
      return IO_Open_Failed;
    }
  }
  std::ios::openmode om = std::ios::binary;  // line ends are handled here, not by the stream
  switch (mode) {
    case Mode::Read: om |= std::ios::in; break;
    case Mode::Write: om |= std::ios::out | std::ios::trunc; break;
    case Mode::Replace: om |= std::ios::out | std::ios::trunc; break;
    case Mode::Append: om |= std::ios::out | std::ios::app; break;
  }
  std::string target = path;
  if (mode == Mode::Replace) {
    // A link is written through to the file it names, which keeps its mode; a FIFO or a device
    // (/dev/null) is written directly, never replaced by a file of its name.
    // A file that may not be replaced (read-only, a folder) is refused on close, when the new
    // file would take its place, so that the other results of a run are still written.
    u->replaced = replace_target(path);
    struct stat st{};
    const bool exists = ::stat(u->replaced.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      mode = u->mode = Mode::Write;
      u->replaced.clear();
    }
    if (mode == Mode::Replace) {
      const Signals_Held held;  // from the creation of the temporary to its registration
      u->temp_path = create_temporary(u->replaced);
      if (u->temp_path.empty()) {
        note_failure(unit, reason_of(errno));
        return IO_Open_Failed;
      }
      if (exists) ::chmod(u->temp_path.c_str(), st.st_mode & 07777);
      errno = 0;
      u->stream.open(u->temp_path, om);
      if (!u->stream.is_open()) {
        note_failure(unit, reason_of(errno));
        ::unlink(u->temp_path.c_str());
        return IO_Open_Failed;
      }
      u->signal_slot = remember_temporary(u->temp_path);
      u->key = resolved(path);
      units()[unit] = std::move(u);
      return IO_OK;
    }
  }
  struct stat before{};
  u->created = mode != Mode::Read && ::lstat(target.c_str(), &before) != 0 && errno == ENOENT;
  errno = 0;
  u->stream.open(target, om);
  if (!u->stream.is_open()) {
    note_failure(unit, reason_of(errno));
    return IO_Open_Failed;
  }
  u->key = resolved(path);
  units()[unit] = std::move(u);
  return IO_OK;
}

int close(int unit, bool keep) {
  failures().erase(unit);
  if (unit == Stdout_Unit || unit == Stderr_Unit) return flush(unit);
  auto it = units().find(unit);
  if (it == units().end()) return IO_OK;
  Unit& u = *it->second;
  errno = 0;
  u.stream.close();  // writes what is still buffered
  // A unit read to its end has its fail bit set: that is no write failure.
  if (u.mode != Mode::Read && u.stream.fail()) note_write_failure(u);
  int status = IO_OK;
  if (u.error != 0) {
    status = IO_Write_Failed;
    note_failure(unit, reason_of(u.error));
  }
  std::error_code ec;
  if (u.mode == Mode::Replace) {
    const Signals_Held signals;  // from its unregistration to its rename or removal
    forget_temporary(u.signal_slot);
    if (keep && status == IO_OK) {
      if (const int refused = replace_refused(u.replaced); refused != 0) {
        status = IO_Rename_Failed;
        note_failure(unit, reason_of(refused));
      } else if (held().active) {
        // Put in place with the run's other results by commit_replacements(); a file written
        // again in the run (a structure file each cycle) takes the place of its earlier version.
        std::vector<Held_File>& files = held().files;
        for (auto f = files.begin(); f != files.end(); ++f)
          if (f->replaced == u.replaced) {
            forget_temporary(f->signal_slot);
            fs::remove(f->temp_path, ec);
            files.erase(f);
            break;
          }
        files.push_back({u.temp_path, u.replaced, remember_temporary(u.temp_path)});
        units().erase(it);
        return IO_OK;
      } else if (fs::rename(u.temp_path, u.replaced, ec); ec) {
        status = IO_Rename_Failed;
        note_failure(unit, ec.message());
      }
      if (status != IO_OK) fs::remove(u.temp_path, ec);
    } else {
      fs::remove(u.temp_path, ec);
    }
  } else if (!keep && u.created) {
    // Only a file this unit made is removed: an input, a file written over or appended to, a
    // FIFO or a device (a Replace unit onto one is written directly) is not the program's own.
    fs::remove(u.path, ec);
  }
  if (keep && status != IO_OK && u.mode == Mode::Replace && held().active) held().failed = true;
  units().erase(it);
  return status;
}

std::string failure_reason(int unit) {
  const auto it = failures().find(unit);
  return it == failures().end() ? std::string() : it->second;
}

Input_Failure input_failure(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    const int error = errno;
    return {error == ENOENT || error == ENOTDIR, reason_of(error)};
  }
  if (S_ISDIR(st.st_mode)) return {false, reason_of(EISDIR)};
  if (!S_ISREG(st.st_mode)) return {false, "not a regular file"};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {false, reason_of(errno)};
  ::close(fd);
  return {};
}

std::string replace_target(const std::string& path) {
  fs::path p = path;
  for (int k = 0; k < 40; ++k) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
    std::error_code ec;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) return p.string();
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return path;
}

int replace_check(const std::string& target, std::optional<unsigned>& mode) {
  struct stat st{};
  mode.reset();
  if (::stat(target.c_str(), &st) == 0) mode = static_cast<unsigned>(st.st_mode & 07777);
  return replace_refused(target);
}

std::string replace_refusal(const std::string& path) {
  std::optional<unsigned> mode;
  return reason_of(replace_check(replace_target(path), mode));
}

int replace_file(const std::string& path, std::string_view text, std::string* reason) {
  // A unit number of its own, above any that a program numbers, connected only within this call.
  constexpr int unit = std::numeric_limits<int>::max();
  int status = open(unit, path, Mode::Replace);
  if (status == IO_OK) {
    const int written = write_text(unit, text);
    status = file_units::close(unit, true);
    if (status == IO_OK) status = written;
  }
  if (reason) *reason = status == IO_OK ? std::string() : failure_reason(unit);
  failures().erase(unit);
  return status;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int remember_temporary_file(const std::string& path) { return remember_temporary(path); }

void forget_temporary_file(int slot) { forget_temporary(slot); }

void remove_temporaries_on_signals() {
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&ending_signals(), sig) == 1) catch_signal(sig, remove_temporaries_and_stop, SA_RESETHAND);
  for (int sig : Fault_Signals) catch_signal(sig, remove_temporaries_and_stop, SA_RESETHAND);
  catch_signal(SIGXFSZ, write_past_the_size_limit, SA_RESTART);
}

void close_all() {
  while (!units().empty()) close(units().begin()->first, true);
}

bool is_connected(int unit) { return preconnected(unit) || find(unit) != nullptr; }

int unit_of(const std::string& path) {
  const std::string key = resolved(path);
  for (const auto& [n, u] : units())
    if (u->key == key) return n;
  return -1;
}

std::string name_of(int unit) {
  Unit* u = find(unit);
  return u == nullptr ? std::string() : u->path;
}

int read_line(int unit, std::string& line) {
  std::istream* in = nullptr;
  if (unit == Stdin_Unit) {
    in = &std::cin;
  } else {
    Unit* u = find(unit);
    if (u == nullptr) return IO_Not_Connected;
    if (u->mode != Mode::Read) return IO_Wrong_Mode;
    in = &u->stream;
  }
  // Standard input is no file: it has no start to find a mark at, and a pipe cannot be asked.
  if (!text_line(*in, line, unit != Stdin_Unit)) {
    if (in->eof() && line.empty()) return IO_EOF;
    if (!in->eof()) return IO_Read_Failed;
  }
  return IO_OK;
}

std::istream& get_line(std::istream& in, std::string& line, Line_End* end) {
  return text_line(in, line, true, end);
}

int write_text(int unit, std::string_view text) {
  if (unit < 0) return IO_Bad_Unit;
  std::ostream* out = out_stream(unit);
  if (out == nullptr) return is_connected(unit) ? IO_Wrong_Mode : IO_Not_Connected;
  errno = 0;
  out->write(text.data(), static_cast<std::streamsize>(text.size()));
  if (*out) return IO_OK;
  if (Unit* u = find(unit)) note_write_failure(*u);
  return IO_Write_Failed;
}

int write_line(int unit, std::string_view text) {
  int status = write_text(unit, text);
  if (status != IO_OK) return status;
  return write_text(unit, "\n");
}

int rewind(int unit) {
  Unit* u = find(unit);
  if (u == nullptr) return preconnected(unit) ? IO_OK : IO_Not_Connected;
  u->stream.clear();
  if (u->mode == Mode::Read)
    u->stream.seekg(0);
  else
    u->stream.seekp(0);
  return u->stream ? IO_OK : IO_Read_Failed;
}

int read_block(int unit, char* data, std::size_t n, std::size_t& got) {
  got = 0;
  Unit* u = find(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (u->mode != Mode::Read) return IO_Wrong_Mode;
  try {
    if (u->stream.good()) skip_byte_order_mark(*u->stream.rdbuf());
  } catch (...) {  // a buffer that cannot read (a directory) throws
    return IO_Read_Failed;
  }
  u->stream.read(data, static_cast<std::streamsize>(n));
  got = static_cast<std::size_t>(u->stream.gcount());
  if (got > 0 || u->stream.eof()) return got > 0 ? IO_OK : IO_EOF;
  return IO_Read_Failed;
}

int back(int unit, std::size_t n) {
  Unit* u = find(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (u->mode != Mode::Read) return IO_Wrong_Mode;
  if (n == 0) return IO_OK;
  u->stream.clear();
  u->stream.seekg(-static_cast<std::streamoff>(n), std::ios::cur);
  return u->stream ? IO_OK : IO_Read_Failed;
}

int flush(int unit) {
  std::ostream* out = out_stream(unit);
  if (out == nullptr) return is_connected(unit) ? IO_OK : IO_Not_Connected;
  errno = 0;
  out->flush();
  if (*out) return IO_OK;
  if (Unit* u = find(unit)) note_write_failure(*u);
  return IO_Write_Failed;
}

int write_bytes(int unit, const void* data, std::size_t n) {
  return write_text(unit, std::string_view(static_cast<const char*>(data), n));
}

int read_bytes(int unit, void* data, std::size_t n) {
  Unit* u = find(unit);
  if (u == nullptr) return IO_Not_Connected;
  if (u->mode != Mode::Read) return IO_Wrong_Mode;
  u->stream.read(static_cast<char*>(data), static_cast<std::streamsize>(n));
  if (static_cast<std::size_t>(u->stream.gcount()) != n) return u->stream.eof() ? IO_EOF : IO_Read_Failed;
  return IO_OK;
}

namespace {

template <class U>
int write_le(int unit, U bits) {
  unsigned char b[sizeof(U)];
  for (std::size_t k = 0; k < sizeof(U); ++k) b[k] = static_cast<unsigned char>(bits >> (8 * k));
  return write_bytes(unit, b, sizeof(U));
}

template <class U>
int read_le(int unit, U& bits) {
  unsigned char b[sizeof(U)];
  int status = read_bytes(unit, b, sizeof(U));
  if (status != IO_OK) return status;
  bits = 0;
  for (std::size_t k = 0; k < sizeof(U); ++k) bits |= static_cast<U>(b[k]) << (8 * k);
  return IO_OK;
}

}  // namespace

int write_i32(int unit, std::int32_t v) { return write_le(unit, static_cast<std::uint32_t>(v)); }
int write_f32(int unit, float v) { return write_le(unit, std::bit_cast<std::uint32_t>(v)); }
int write_f64(int unit, double v) { return write_le(unit, std::bit_cast<std::uint64_t>(v)); }
int write_logical(int unit, bool v) { return write_i32(unit, v ? -1 : 0); }

int read_i32(int unit, std::int32_t& v) {
  std::uint32_t bits = 0;
  int status = read_le(unit, bits);
  if (status == IO_OK) v = static_cast<std::int32_t>(bits);
  return status;
}
int read_f32(int unit, float& v) {
  std::uint32_t bits = 0;
  int status = read_le(unit, bits);
  if (status == IO_OK) v = std::bit_cast<float>(bits);
  return status;
}
int read_f64(int unit, double& v) {
  std::uint64_t bits = 0;
  int status = read_le(unit, bits);
  if (status == IO_OK) v = std::bit_cast<double>(bits);
  return status;
}
int read_logical(int unit, bool& v) {
  std::int32_t i = 0;
  int status = read_i32(unit, i);
  if (status == IO_OK) v = (i & 1) != 0;
  return status;
}

}  // namespace file_units
