#include "text/file_units.h"
#include "text/run_files.h"
#include "text/text_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

// The system calls that create a temporary file and move it into place, as this test binary
// sees them: with Signal_On_Temporary set, the process raises that signal on itself right after
// it has created a temporary file (".tmpN") and right before it moves one into place, the
// moments between which a signal used to find a temporary that its handlers did not know of.
namespace {
volatile std::sig_atomic_t Signal_On_Temporary = 0;
bool temporary_name(const char* path) { return path != nullptr && std::strstr(path, ".tmp") != nullptr; }
}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
  if (fd >= 0 && (flags & O_CREAT) != 0 && Signal_On_Temporary != 0 && temporary_name(path)) {
    const int saved = errno;
    ::raise(Signal_On_Temporary);
    errno = saved;
  }
  return fd;
}

extern "C" int rename(const char* from, const char* to) noexcept {
  if (Signal_On_Temporary != 0 && temporary_name(from)) ::raise(Signal_On_Temporary);
  return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

namespace fs = std::filesystem;
using namespace file_units;

class FileUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ksx_units_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    close_all();
    fs::remove_all(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir_)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  fs::path dir_;
};

std::string system_reason(int error) { return std::system_category().message(error); }

std::string read_text(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(FileUnits, ReadsLinesWithEitherLineEnd) {
  { std::ofstream(path("a.txt"), std::ios::binary) << "one\r\ntwo\nthree"; }
  ASSERT_EQ(open(20, path("a.txt"), Mode::Read), IO_OK);
  EXPECT_EQ(unit_of(path("a.txt")), 20);
  EXPECT_EQ(unit_of(path("missing.txt")), -1);
  std::string line;
  std::vector<std::string> got;
  while (read_line(20, line) == IO_OK) got.push_back(line);
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(read_line(20, line), IO_EOF);
  EXPECT_EQ(rewind(20), IO_OK);
  EXPECT_EQ(read_line(20, line), IO_OK);
  EXPECT_EQ(line, "one");
  EXPECT_EQ(file_units::close(20), IO_OK);
  EXPECT_FALSE(is_connected(20));
  EXPECT_EQ(read_line(20, line), IO_Not_Connected);
  // A unit read to its end closes without a failure.
  ASSERT_EQ(open(21, path("a.txt"), Mode::Read), IO_OK);
  while (read_line(21, line) == IO_OK) {
  }
  EXPECT_EQ(file_units::close(21), IO_OK);
}

// Every way of reading text lines takes the same lines: a line ends at LF, CR LF or a lone CR
// (old Mac files), and a UTF-8 byte-order mark at the start of a file is no part of its first line,
// also after a rewind; elsewhere, or incomplete, those bytes are text.
TEST_F(FileUnits, LinesEndAtLfCrLfOrALoneCrAndAByteOrderMarkIsSkipped) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one\rtwo\rthree\r", {"one", "two", "three"}},
      {"one\r\rtwo", {"one", "", "two"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\r\n", {"a", ""}},
      {"\xEF\xBB\xBF" "   2.0 0.02 60.0\n10 11\n", {"   2.0 0.02 60.0", "10 11"}},
      {"\xEF\xBB\xBF" "first\rsecond", {"first", "second"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB" "x\n", {"\xEF\xBB" "x"}},
      {"x\xEF\xBB\xBF\n\xEF\xBB\xBF" "y", {"x\xEF\xBB\xBF", "\xEF\xBB\xBF" "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    { std::ofstream(path("c.txt"), std::ios::binary) << c.text; }
    ASSERT_EQ(open(20, path("c.txt"), Mode::Read), IO_OK);
    std::string line;
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::string> got;
      while (read_line(20, line) == IO_OK) got.push_back(line);
      EXPECT_EQ(got, c.lines);
      EXPECT_EQ(rewind(20), IO_OK);
    }
    // In blocks: the text after the mark.
    char block[64];
    std::size_t n = 0;
    read_block(20, block, sizeof block, n);
    const std::string all = c.text.starts_with("\xEF\xBB\xBF") ? c.text.substr(3) : c.text;
    EXPECT_EQ(std::string(block, n), all);
    EXPECT_EQ(file_units::close(20), IO_OK);
    // A stream of the caller's own, from a file and from memory.
    std::ifstream file(path("c.txt"), std::ios::binary);
    std::istringstream memory(c.text);
    for (std::istream* in : {static_cast<std::istream*>(&file), static_cast<std::istream*>(&memory)}) {
      std::vector<std::string> got;
      while (get_line(*in, line)) got.push_back(line);
      EXPECT_EQ(got, c.lines);
      EXPECT_TRUE(in->eof());
    }
  }
  // What cannot be read as text (a directory) is a read failure, never an exception.
  ASSERT_EQ(open(21, dir_.string(), Mode::Read), IO_OK);
  std::string line;
  EXPECT_EQ(read_line(21, line), IO_Read_Failed);
  char block[8];
  std::size_t n = 0;
  EXPECT_EQ(read_block(21, block, sizeof block, n), IO_Read_Failed);
  std::ifstream folder(dir_);
  EXPECT_FALSE(get_line(folder, line));
  EXPECT_TRUE(folder.bad());
}

// A line is every byte up to its end, NUL bytes included and however long, also where its end
// falls across the edge of the stream's buffer (8192 bytes) or the stream has no buffer at all
// (standard input); a unit stands right after the line it gave, for read_block and back.
namespace {
// A stream buffer that hands out one byte per call and holds none, as standard input's does.
struct Unbuffered : std::streambuf {
  explicit Unbuffered(std::string t) : text(std::move(t)) {}
  int_type underflow() override { return at < text.size() ? traits_type::to_int_type(text[at]) : traits_type::eof(); }
  int_type uflow() override { return at < text.size() ? traits_type::to_int_type(text[at++]) : traits_type::eof(); }
  std::string text;
  std::size_t at = 0;
};
}  // namespace

TEST_F(FileUnits, LinesKeepEveryByteAndTheUnitStandsAfterTheLine) {
  const std::string y(8191, 'y'), z(100000, 'z');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {std::string("a\0b\r\n\0\n\0", 8), {std::string("a\0b", 3), std::string(1, '\0'), std::string(1, '\0')}},
      {y + "\r\nnext\n", {y, "next"}},
      {y + "\rnext", {y, "next"}},
      {"x" + y + "\n\r\n" + z + "\r" + z, {"x" + y, "", z, z}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 16)) + " of " + std::to_string(c.text.size()) + " bytes");
    { std::ofstream(path("c.txt"), std::ios::binary) << c.text; }
    ASSERT_EQ(open(20, path("c.txt"), Mode::Read), IO_OK);
    std::string line;
    std::vector<std::string> got;
    while (read_line(20, line) == IO_OK) got.push_back(line);
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(file_units::close(20), IO_OK);
    std::ifstream file(path("c.txt"), std::ios::binary);
    std::istringstream memory(c.text);
    Unbuffered bytes(c.text);
    std::istream unbuffered(&bytes);
    for (std::istream* in : {static_cast<std::istream*>(&file), static_cast<std::istream*>(&memory), &unbuffered}) {
      got.clear();
      while (get_line(*in, line)) got.push_back(line);
      EXPECT_EQ(got, c.lines);
      EXPECT_TRUE(in->eof());
    }
  }
  // After a line, the unit stands at the next one: a block holds the rest of the file, and back()
  // steps back to where the reader took its last line.
  for (const std::string& first : {std::string("first"), y, z}) {
    SCOPED_TRACE(first.size());
    { std::ofstream(path("d.txt"), std::ios::binary) << first << "\r\nsecond\rthird"; }
    ASSERT_EQ(open(20, path("d.txt"), Mode::Read), IO_OK);
    std::string line;
    ASSERT_EQ(read_line(20, line), IO_OK);
    EXPECT_EQ(line, first);
    char block[64];
    std::size_t n = 0;
    ASSERT_EQ(read_block(20, block, sizeof block, n), IO_OK);
    EXPECT_EQ(std::string(block, n), "second\rthird");
    ASSERT_EQ(back(20, n - 7), IO_OK);  // the reader took "second\r"
    ASSERT_EQ(read_line(20, line), IO_OK);
    EXPECT_EQ(line, "third");
    EXPECT_EQ(read_line(20, line), IO_EOF);
    EXPECT_EQ(file_units::close(20), IO_OK);
  }
}

// get_line tells which end each line met, so that a caller can write a line back as it came.
TEST(GetLine, ReportsTheEndOfEachLine) {
  using E = Line_End;
  struct Case {
    std::string text;
    std::vector<std::pair<std::string, E>> lines;
  };
  const Case cases[] = {
      {"a\nb\r\nc\rd", {{"a", E::LF}, {"b", E::CR_LF}, {"c", E::CR}, {"d", E::None}}},
      {"a\r\r\n", {{"a", E::CR}, {"", E::CR_LF}}},
      {"\n\r", {{"", E::LF}, {"", E::CR}}},
      {"\xEF\xBB\xBF" "x\r", {{"x", E::CR}}},
      {"\xEF\xBB\xBF", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::istringstream in(c.text);
    std::vector<std::pair<std::string, E>> got;
    std::string line;
    E end = E::LF;
    while (get_line(in, line, &end)) got.emplace_back(line, end);
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(end, E::None);  // the failed read at the end met no end
  }
}

TEST_F(FileUnits, OpenFailuresAreReported) {
  EXPECT_EQ(open(21, path("missing.txt"), Mode::Read), IO_Open_Failed);
  EXPECT_FALSE(is_connected(21));
  ASSERT_EQ(open(21, path("b.txt"), Mode::Write), IO_OK);
  EXPECT_EQ(open(21, path("c.txt"), Mode::Write), IO_Unit_In_Use);
  EXPECT_EQ(open(Stdout_Unit, path("c.txt"), Mode::Write), IO_Unit_In_Use);
  EXPECT_EQ(open(-3, path("c.txt"), Mode::Write), IO_Bad_Unit);
  std::string line;
  EXPECT_EQ(read_line(21, line), IO_Wrong_Mode);
  EXPECT_TRUE(is_connected(Stdin_Unit));
}

// A failure's reason stays on its unit number until that unit is opened or closed again: a later
// failure or success of another unit leaves it as it was.
TEST_F(FileUnits, EachUnitKeepsTheReasonOfItsOwnLastFailure) {
  fs::create_directory(path("folder"));
  EXPECT_EQ(open(30, path("missing.txt"), Mode::Read), IO_Open_Failed);
  EXPECT_EQ(open(31, path("folder"), Mode::Write), IO_Open_Failed);
  EXPECT_EQ(failure_reason(30), system_reason(ENOENT));
  EXPECT_EQ(failure_reason(31), system_reason(EISDIR));

  ASSERT_EQ(open(30, path("b.txt"), Mode::Write), IO_OK);
  EXPECT_EQ(failure_reason(30), "");
  EXPECT_EQ(failure_reason(31), system_reason(EISDIR));
  // A refused open of a connected unit has no system reason.
  EXPECT_EQ(open(30, path("missing.txt"), Mode::Read), IO_Unit_In_Use);
  EXPECT_EQ(failure_reason(30), "");
  EXPECT_EQ(file_units::close(30), IO_OK);
  EXPECT_EQ(failure_reason(31), system_reason(EISDIR));
  // Closing the unit that is not connected succeeds and clears its reason.
  EXPECT_EQ(file_units::close(31), IO_OK);
  EXPECT_EQ(failure_reason(31), "");

  // No unit number (as a full unit table gives) has a reason, whatever failed before.
  EXPECT_EQ(open(30, path("missing.txt"), Mode::Read), IO_Open_Failed);
  EXPECT_EQ(open(-1, path("folder"), Mode::Write), IO_Bad_Unit);
  EXPECT_EQ(failure_reason(-1), "");
  EXPECT_EQ(failure_reason(30), system_reason(ENOENT));
}

// A FIFO or a device is not opened for reading (a FIFO would wait for a writer, a device may
// never end); writing to a device, reading a folder or a link to a plain file are as before.
TEST_F(FileUnits, ReadingRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_symlink(path("pipe"), path("to_pipe"));
  for (const std::string& name : {path("pipe"), path("to_pipe"), std::string("/dev/null")}) {
    EXPECT_EQ(open(24, name, Mode::Read), IO_Open_Failed) << name;
    EXPECT_EQ(failure_reason(24), "not a regular file") << name;
    EXPECT_FALSE(is_connected(24)) << name;
  }
  { std::ofstream(path("plain.txt")) << "text\n"; }
  fs::create_symlink(path("plain.txt"), path("to_plain"));
  ASSERT_EQ(open(24, path("to_plain"), Mode::Read), IO_OK);
  std::string line;
  EXPECT_EQ(read_line(24, line), IO_OK);
  EXPECT_EQ(line, "text");
  EXPECT_EQ(file_units::close(24), IO_OK);
  ASSERT_EQ(open(24, "/dev/null", Mode::Write), IO_OK);
  EXPECT_EQ(file_units::close(24), IO_OK);
  fs::create_directory(path("folder"));
  EXPECT_EQ(open(24, path("folder"), Mode::Read), IO_OK);
  EXPECT_EQ(file_units::close(24), IO_OK);
}

// What a path is when it cannot be read as an input file, found without opening what could wait.
TEST_F(FileUnits, InputFailureSaysWhatThePathIs) {
  { std::ofstream(path("plain.txt")) << "text\n"; }
  fs::create_symlink(path("plain.txt"), path("to_plain"));
  fs::create_directory(path("folder"));
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_symlink(path("pipe"), path("to_pipe"));
  fs::create_symlink(path("loop_b"), path("loop_a"));
  fs::create_symlink(path("loop_a"), path("loop_b"));
  fs::create_symlink(path("gone"), path("dangling"));
  struct Case {
    std::string name;
    bool missing;
    std::string reason;
  };
  const Case cases[] = {
      {path("plain.txt"), false, ""},
      {path("to_plain"), false, ""},
      {path("missing.txt"), true, system_reason(ENOENT)},
      {path("dangling"), true, system_reason(ENOENT)},
      {path("plain.txt") + "/x", true, system_reason(ENOTDIR)},
      {"", true, system_reason(ENOENT)},
      {path("folder"), false, system_reason(EISDIR)},
      {path("pipe"), false, "not a regular file"},
      {path("to_pipe"), false, "not a regular file"},
      {"/dev/null", false, "not a regular file"},
      {path("loop_a"), false, system_reason(ELOOP)},
  };
  for (const Case& c : cases) {
    const Input_Failure f = input_failure(c.name);
    EXPECT_EQ(f.missing, c.missing) << c.name;
    EXPECT_EQ(f.reason, c.reason) << c.name;
  }
  // A file that the user may not read (root reads every file).
  { std::ofstream(path("locked.txt")) << "text\n"; }
  fs::permissions(path("locked.txt"), fs::perms::none);
  if (::geteuid() != 0) {
    EXPECT_FALSE(input_failure(path("locked.txt")).missing);
    EXPECT_EQ(input_failure(path("locked.txt")).reason, system_reason(EACCES));
  }
}

TEST_F(FileUnits, ReplaceKeepsTheOldFileUntilClose) {
  { std::ofstream(path("out.txt")) << "old\n"; }
  ASSERT_EQ(open(22, path("out.txt"), Mode::Replace), IO_OK);
  ASSERT_EQ(write_line(22, "new"), IO_OK);
  {
    std::ifstream in(path("out.txt"));
    std::string s;
    std::getline(in, s);
    EXPECT_EQ(s, "old");  // still the old content while the new one is written
  }
  ASSERT_EQ(file_units::close(22), IO_OK);
  std::ifstream in(path("out.txt"));
  std::string s;
  std::getline(in, s);
  EXPECT_EQ(s, "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  // A replacement that is abandoned leaves the old file as it was.
  ASSERT_EQ(open(22, path("out.txt"), Mode::Replace), IO_OK);
  write_line(22, "half");
  ASSERT_EQ(file_units::close(22, false), IO_OK);
  std::ifstream again(path("out.txt"));
  std::getline(again, s);
  EXPECT_EQ(s, "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Held replacements are put in place together or not at all: a refused place, found at its
// close or only at the commit, and an abandoned run leave every older file as it was and no
// temporary behind; a commit with nothing refused puts each in place.
TEST_F(FileUnits, HeldReplacementsArePutInPlaceTogetherOrNotAtAll) {
  struct Case {
    const char* name;
    bool block_at_close;   // "b.txt" is a folder before its close
    bool block_at_commit;  // made a folder after its close
    bool abandon;
    bool committed;
  };
  const Case cases[] = {
      {"all written", false, false, false, true},
      {"refused at close", true, false, false, false},
      {"refused at commit", false, true, false, false},
      {"abandoned", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::ofstream(path(name)) << "old\n";
    hold_replacements();
    EXPECT_TRUE(holding_replacements());
    ASSERT_EQ(open(30, path("a.txt"), Mode::Replace), IO_OK);
    ASSERT_EQ(open(31, path("b.txt"), Mode::Replace), IO_OK);
    write_line(30, "new");
    write_line(31, "new");
    ASSERT_EQ(file_units::close(30), IO_OK);
    if (c.block_at_close) {
      fs::remove(path("b.txt"));
      fs::create_directory(path("b.txt"));
    }
    EXPECT_EQ(file_units::close(31), c.block_at_close ? IO_Rename_Failed : IO_OK);
    // Written after the failure: held as well.
    EXPECT_EQ(replace_file(path("c.txt"), "new\n"), IO_OK);
    EXPECT_EQ(read_text(path("a.txt")), "old\n");  // nothing in place before the commit
    if (c.block_at_commit) {
      fs::remove(path("b.txt"));
      fs::create_directory(path("b.txt"));
    }
    std::string failed, reason;
    if (c.abandon) {
      abandon_replacements();
    } else {
      EXPECT_EQ(commit_replacements(&failed, &reason), c.committed);
    }
    EXPECT_FALSE(holding_replacements());
    if (c.block_at_commit) {
      EXPECT_EQ(failed, replace_target(path("b.txt")));
      EXPECT_EQ(reason, system_reason(EISDIR));
    }
    const char* expected = c.committed ? "new\n" : "old\n";
    EXPECT_EQ(read_text(path("a.txt")), expected);
    EXPECT_EQ(read_text(path("c.txt")), expected);
    if (!c.block_at_close && !c.block_at_commit) {
      EXPECT_EQ(read_text(path("b.txt")), expected);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  }
  // After the holding ends a close puts its file in place at once.
  ASSERT_EQ(replace_file(path("a.txt"), "later\n"), IO_OK);
  EXPECT_EQ(read_text(path("a.txt")), "later\n");
}

// A unit closed without keeping it drops only what its open made: a file written afresh goes,
// but an input, a file written over or appended to, and a FIFO that a Replace unit wrote
// directly stay where they are.
TEST_F(FileUnits, ClosingWithoutKeepingRemovesOnlyWhatTheOpenCreated) {
  const struct {
    const char* name;
    Mode mode;
    bool existed;  // a file of that name was there before the open
    bool fifo;     // ... and it is a FIFO
    bool stays;
  } cases[] = {
      {"new file written", Mode::Write, false, false, false},
      {"file written over", Mode::Write, true, false, true},
      {"file appended to", Mode::Append, true, false, true},
      {"new file appended to", Mode::Append, false, false, false},
      {"input read", Mode::Read, true, false, true},
      {"FIFO replaced, written directly", Mode::Replace, true, true, true},
      {"FIFO written", Mode::Write, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = path("target");
    int reader = -1;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
      reader = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);  // so that the open for writing does not wait
      ASSERT_GE(reader, 0);
    } else if (c.existed) {
      std::ofstream(p) << "earlier\n";
    }
    ASSERT_EQ(open(23, p, c.mode), IO_OK);
    if (c.mode != Mode::Read) write_line(23, "line");
    EXPECT_EQ(file_units::close(23, false), IO_OK);
    if (reader >= 0) ::close(reader);
    std::error_code ec;
    EXPECT_EQ(fs::exists(fs::symlink_status(p, ec)), c.stays);
    if (c.fifo) {
      EXPECT_TRUE(fs::is_fifo(p));
    }
    if (c.mode == Mode::Read || c.mode == Mode::Append) {
      if (c.existed) {
        std::ifstream in(p);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, "earlier");
      }
    }
    fs::remove(p, ec);
  }
}

TEST_F(FileUnits, FailedWriteOrReplacementIsReportedWithTheSystemsReason) {
  // A folder where the file goes: the new file cannot be moved into place and is dropped.
  fs::create_directory(path("out.txt"));
  ASSERT_EQ(open(22, path("out.txt"), Mode::Replace), IO_OK);
  ASSERT_EQ(write_line(22, "new"), IO_OK);
  EXPECT_EQ(file_units::close(22), IO_Rename_Failed);
  EXPECT_EQ(failure_reason(22), system_reason(EISDIR));
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  EXPECT_TRUE(fs::is_directory(path("out.txt")));

  // A full device: the failure shows when the buffer is written out, at the latest on close.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ASSERT_EQ(open(23, "/dev/full", Mode::Write), IO_OK);
  write_line(23, "lost");
  EXPECT_EQ(file_units::close(23), IO_Write_Failed);
  EXPECT_EQ(failure_reason(23), system_reason(ENOSPC));
  ASSERT_EQ(open(23, "/dev/full", Mode::Write), IO_OK);
  int status = IO_OK;
  for (int k = 0; k < 10000 && status == IO_OK; ++k) status = write_line(23, std::string(80, 'x'));
  EXPECT_EQ(status, IO_Write_Failed);
  EXPECT_EQ(file_units::close(23), IO_Write_Failed);
  EXPECT_EQ(failure_reason(23), system_reason(ENOSPC));
  // A clean close clears the reason of its own unit only.
  ASSERT_EQ(open(23, path("b.txt"), Mode::Write), IO_OK);
  EXPECT_EQ(file_units::close(23), IO_OK);
  EXPECT_EQ(failure_reason(23), "");
  EXPECT_EQ(failure_reason(22), system_reason(EISDIR));
}

TEST_F(FileUnits, TemporaryFilesAreCreatedExclusively) {
  // A name that exists in any form is not used, not even a link that points nowhere: opening
  // it would create and fill the file it points at.
  fs::create_symlink(path("elsewhere.txt"), path("out.txt.tmp0"));
  ASSERT_EQ(open(22, path("out.txt"), Mode::Replace), IO_OK);
  // Two writers of one file at once get temporaries of their own.
  ASSERT_EQ(open(23, path("out.txt"), Mode::Replace), IO_OK);
  EXPECT_EQ(names(), (std::vector<std::string>{"out.txt.tmp0", "out.txt.tmp1", "out.txt.tmp2"}));
  write_line(22, "first");
  write_line(23, "second");
  EXPECT_EQ(file_units::close(22), IO_OK);
  EXPECT_EQ(file_units::close(23), IO_OK);
  EXPECT_FALSE(fs::exists(path("elsewhere.txt")));
  EXPECT_TRUE(fs::is_symlink(path("out.txt.tmp0")));
  std::ifstream in(path("out.txt"));
  std::string s;
  std::getline(in, s);
  EXPECT_EQ(s, "second");
  EXPECT_EQ(names(), (std::vector<std::string>{"out.txt", "out.txt.tmp0"}));
}

// A process ended by a signal while it writes its replacements removes their temporary files
// and ends by that signal; the older files stay. Every signal whose default action ends the
// process and that can be caught does so, the program's own faults included (no core file: the
// child's core limit is 0).
TEST_F(FileUnits, EverySignalThatEndsTheProcessRemovesTheTemporaryFiles) {
  std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGRTMIN, SIGRTMAX, SIGABRT, SIGSEGV, SIGBUS,
                              SIGFPE, SIGILL, SIGTRAP, SIGSYS};
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    // A signal that already has a handler of its own (a sanitizer's, for the program's faults)
    // keeps it: there is nothing of ours to test.
    struct sigaction before {};
    ASSERT_EQ(::sigaction(sig, nullptr, &before), 0);
    if ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler == SIG_IGN) continue;
    { std::ofstream(path("a.txt")) << "old\n"; }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      remove_temporaries_on_signals();
      const bool opened = open(30, path("a.txt"), Mode::Replace) == IO_OK &&
                          open(31, path("b.txt"), Mode::Replace) == IO_OK && write_line(30, "new") == IO_OK;
      const char c = opened ? 'y' : 'n';
      if (::write(ready[1], &c, 1) != 1 || !opened) _exit(2);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "a.txt.tmp0", "b.txt.tmp0"}));
    ::kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// A write to a pipe that nobody reads any more (a listing piped into "head -1") ends the
// process by SIGPIPE without leaving its temporary files; a process whose parent made it ignore
// SIGPIPE keeps ignoring it, and the write fails instead.
TEST_F(FileUnits, BrokenPipeRemovesTheTemporaryFilesUnlessItIsIgnored) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "ignored" : "default");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    ::close(out[0]);  // nobody reads
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (ignored) ::signal(SIGPIPE, SIG_IGN);
      remove_temporaries_on_signals();
      if (open(30, path("a.txt"), Mode::Replace) != IO_OK || write_line(30, "new") != IO_OK) _exit(2);
      const ssize_t written = ::write(out[1], "line\n", 5);
      _exit(written < 0 && errno == EPIPE ? 4 : 3);
    }
    ::close(out[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (ignored)
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << status;
    else
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    // An ignored SIGPIPE does not end the process: its unit is still open at _exit.
    EXPECT_EQ(names(), ignored ? std::vector<std::string>{"a.txt.tmp0"} : std::vector<std::string>{});
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// A write past the file-size limit does not end the process by SIGXFSZ: it fails with the
// system's reason, the replacement is dropped and the older file stays.
TEST_F(FileUnits, WritePastTheFileSizeLimitFailsWithTheSystemsReason) {
  { std::ofstream(path("a.txt")) << "old\n"; }
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(result[0]);
    remove_temporaries_on_signals();
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || open(30, path("a.txt"), Mode::Replace) != IO_OK) _exit(2);
    int status = IO_OK;
    for (int k = 0; k < 1000 && status == IO_OK; ++k) status = write_line(30, std::string(79, 'x'));
    const int closed = file_units::close(30);
    const std::string report = std::to_string(status) + " " + std::to_string(closed) + " " + failure_reason(30);
    if (::write(result[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) _exit(2);
    _exit(0);
  }
  ::close(result[1]);
  std::string report;
  char buffer[256];
  for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(result[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(report, std::to_string(IO_Write_Failed) + " " + std::to_string(IO_Write_Failed) + " " + system_reason(EFBIG));
  EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(read_text(path("a.txt")), "old\n");
}

// A signal at the moment a temporary file has just been created, or at the moment it is about
// to be moved into place, still ends the process without leaving the temporary file behind.
TEST_F(FileUnits, SignalWhileATemporaryIsCreatedOrRenamedLeavesNoTemporary) {
  struct Case {
    const char* when;
    bool at_rename;
    std::vector<std::string> left;
  };
  const Case cases[] = {{"creation", false, {"a.txt"}}, {"rename", true, {"a.txt"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    { std::ofstream(path("a.txt")) << "old\n"; }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      remove_temporaries_on_signals();
      if (!c.at_rename) Signal_On_Temporary = SIGTERM;
      if (open(30, path("a.txt"), Mode::Replace) != IO_OK || write_line(30, "new") != IO_OK) _exit(2);
      Signal_On_Temporary = SIGTERM;
      file_units::close(30);
      _exit(3);  // the signal did not end the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(names(), c.left);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

TEST_F(FileUnits, StreamRecordsAreLittleEndian) {
  ASSERT_EQ(open(23, path("b.bin"), Mode::Write, Access::Stream), IO_OK);
  write_i32(23, 0x01020304);
  write_logical(23, true);
  write_f64(23, -2.5);
  write_f32(23, 1.5f);
  ASSERT_EQ(file_units::close(23), IO_OK);
  std::ifstream raw(path("b.bin"), std::ios::binary);
  unsigned char first[4];
  raw.read(reinterpret_cast<char*>(first), 4);
  EXPECT_EQ(first[0], 0x04);
  EXPECT_EQ(first[3], 0x01);

  ASSERT_EQ(open(23, path("b.bin"), Mode::Read, Access::Stream), IO_OK);
  std::int32_t i = 0;
  bool b = false;
  double d = 0;
  float f = 0;
  EXPECT_EQ(read_i32(23, i), IO_OK);
  EXPECT_EQ(read_logical(23, b), IO_OK);
  EXPECT_EQ(read_f64(23, d), IO_OK);
  EXPECT_EQ(read_f32(23, f), IO_OK);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_TRUE(b);
  EXPECT_EQ(d, -2.5);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(read_i32(23, i), IO_EOF);
}

}  // namespace

// A replaced file keeps what its user set: its permission bits, a symbolic link in its place
// (the link's target gets the new text), a FIFO or a device; a file that may not be written is
// refused with the system's reason, its text unchanged.
TEST_F(FileUnits, ReplaceKeepsModeLinksAndRefusesWhatMayNotBeWritten) {
  const auto replace = [&](const std::string& name, const std::string& text) {
    const int status = open(24, name, Mode::Replace);
    if (status != IO_OK) return status;
    write_line(24, text);
    return file_units::close(24);
  };
  const auto content = [](const std::string& name) {
    std::ifstream in(name);
    std::string s;
    std::getline(in, s);
    return s;
  };
  { std::ofstream(path("private.out")) << "old\n"; }
  fs::permissions(path("private.out"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(replace(path("private.out"), "new"), IO_OK);
  EXPECT_EQ(content(path("private.out")), "new");
  EXPECT_EQ(fs::status(path("private.out")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A link, relative to its folder, through a second link; and a link to a file not yet made.
  fs::create_directory(path("keep"));
  { std::ofstream(path("keep/job.sum")) << "old\n"; }
  fs::create_symlink("keep/job.sum", path("middle.sum"));
  fs::create_symlink("middle.sum", path("job.sum"));
  fs::create_symlink("keep/new.sum", path("new.sum"));
  for (const char* name : {"job.sum", "new.sum"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(replace(path(name), "new"), IO_OK);
    EXPECT_TRUE(fs::is_symlink(path(name)));
    EXPECT_EQ(content(path(name)), "new");
  }
  EXPECT_TRUE(fs::is_symlink(path("middle.sum")));
  EXPECT_EQ(content(path("keep/job.sum")), "new");
  EXPECT_EQ(content(path("keep/new.sum")), "new");

  // A device is written, never replaced by a file of its name.
  ASSERT_EQ(replace("/dev/null", "nothing"), IO_OK);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A folder; a read-only file (root may write every file): not replaced, the new file dropped.
  EXPECT_EQ(replace(path("keep"), "x"), IO_Rename_Failed);
  EXPECT_EQ(failure_reason(24), system_reason(EISDIR));
  { std::ofstream(path("locked.out")) << "old\n"; }
  fs::permissions(path("locked.out"), fs::perms::owner_read);
  if (::geteuid() != 0) {
    EXPECT_EQ(replace(path("locked.out"), "new"), IO_Rename_Failed);
    EXPECT_EQ(failure_reason(24), system_reason(EACCES));
    EXPECT_EQ(content(path("locked.out")), "old");
  }
  fs::permissions(path("locked.out"), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(path("private.out.tmp0")));
  EXPECT_FALSE(fs::exists(path("keep/job.sum.tmp0")));
}

TEST_F(FileUnits, SameFileComparesTheFilesThemselves) {
  { std::ofstream(path("a.fou")) << "x\n"; }
  { std::ofstream(path("b.fou")) << "x\n"; }
  fs::create_symlink("a.fou", path("link.fou"));
  fs::create_hard_link(path("a.fou"), path("hard.fou"));
  EXPECT_TRUE(same_file(path("a.fou"), path("link.fou")));
  EXPECT_TRUE(same_file(path("a.fou"), path("hard.fou")));
  EXPECT_TRUE(same_file(path("a.fou"), dir_.string() + "/./a.fou"));
  EXPECT_FALSE(same_file(path("a.fou"), path("b.fou")));
  EXPECT_FALSE(same_file(path("a.fou"), path("none.fou")));
  EXPECT_FALSE(same_file(path("none.fou"), path("none.fou")));
}

// The check of a run's outputs: an input or another output reached by a link, a hard link or
// another spelling is refused by name with the file untouched; the same name again is no clash.
TEST_F(FileUnits, RunFilesRefuseAnOutputThatIsAnInputOrAnotherOutput) {
  const auto content = [](const std::string& name) {
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  { std::ofstream(path("data.xy")) << "data\n"; }
  fs::create_symlink("data.xy", path("link.out"));
  fs::create_hard_link(path("data.xy"), path("hard.out"));
  Run_Files F;
  note_input(F, path("data.xy"));
  note_input(F, "   ");
  EXPECT_EQ(F.inputs.size(), 1u);
  for (const char* name : {"link.out", "hard.out", "data.xy"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(output_clash_text(F, path(name)), "it is the file " + path("data.xy") + " read in this run");
    EXPECT_EQ(open_output(F, 31, path(name), Mode::Replace), IO_Open_Failed);
    EXPECT_FALSE(is_connected(31));
    EXPECT_EQ(output_failure_reason(F, 31), "it is the file " + path("data.xy") + " read in this run");
    EXPECT_EQ(refusal_text(F, 31), " (it is the file " + path("data.xy") + " read in this run)");
    EXPECT_EQ(refusal_text(F, 32), "");
    std::string why;
    EXPECT_EQ(replace_output_file(F, path(name), "x", &why), IO_Open_Failed);
    EXPECT_EQ(why, output_failure_reason(F, 31));
  }
  EXPECT_EQ(content(path("data.xy")), "data\n");
  // An output written, then another name of it; the same name again is written.
  ASSERT_EQ(open_output(F, 31, path("a.out"), Mode::Replace), IO_OK);
  EXPECT_EQ(output_failure_reason(F, 31), "");
  EXPECT_EQ(refusal_text(F, 31), "");
  ASSERT_EQ(file_units::close(31), IO_OK);
  fs::create_symlink("a.out", path("b.out"));
  EXPECT_EQ(replace_output_file(F, path("b.out"), "x"), IO_Open_Failed);
  EXPECT_EQ(output_clash_text(F, path("b.out")), "it is the file " + path("a.out") + " written in this run");
  EXPECT_EQ(replace_output_file(F, dir_.string() + "/./a.out", "again"), IO_OK);
  EXPECT_EQ(content(path("a.out")), "again");
  EXPECT_EQ(F.outputs.size(), 1u);
  // Results named before any is written: the first that clashes is named.
  Run_Files G;
  note_input(G, path("data.xy"));
  EXPECT_EQ(check_outputs(G, {path("new.out"), path("a.out")}), "");
  EXPECT_EQ(check_outputs(G, {path("new.out"), path("b.out")}),
            path("b.out") + ": it is the file " + path("a.out") + " written in this run");
  EXPECT_EQ(check_outputs(G, {path("hard.out")}), path("hard.out") + ": it is the file " + path("data.xy") + " read in this run");
  // A window's export onto the file it has open.
  EXPECT_EQ(open_file_clash_text({"", path("b.out"), path("data.xy")}, path("hard.out")),
            "it is the file " + path("data.xy") + " open in the window");
  EXPECT_EQ(open_file_clash_text({path("data.xy")}, path("new.out")), "");
}
