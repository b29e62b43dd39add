/*
 * Runs real child processes, signals and files on a POSIX system to pin how programs are started,
 * awaited, captured and reaped, and how files are written, copied and looked up. The process tests
 * fill a Process_Request, pass it to spawn_process and read the Process_Result; one goes through
 * run_process with the scripted backend in place. Where a request is used for several cases, its
 * fields stay in force from case to case until they are set again. The file tests work in
 * temporary folders named with the process number, so test programs running at once do not share
 * them. The current folder and the environment variables belong to the whole process, so the tests
 * that change them put them back.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/environment.h"
#include "platform/scripted/scripted_backend.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

using namespace platform;
namespace fs = std::filesystem;

// The names hold a blank, a semicolon and a command substitution. They appear on disk unchanged
// only if each argv entry arrives as one argument; a shell would have split "a b;c" into a touch
// of two files and a command c.
TEST(Process, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  const fs::path dir = fs::temp_directory_path() / ("ksx_proc_" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  Process_Request r;
  r.argv = {"touch", "a b;c", "$(x)"};
  // touch gets relative names, so the files land in dir only if the child runs with this as its
  // current folder.
  r.folder = dir.string();
  const Process_Result res = spawn_process(r);
  EXPECT_TRUE(res.started);
  EXPECT_EQ(res.exit_status, 0);
  EXPECT_TRUE(fs::exists(dir / "a b;c"));
  EXPECT_TRUE(fs::exists(dir / "$(x)"));
  fs::remove_all(dir);
}

TEST(Process, ExitStatusTimeOutAndMissingProgram) {
  Process_Request r;
  r.argv = {"false"};
  EXPECT_EQ(spawn_process(r).exit_status, 1);

  r.argv = {"sleep", "5"};
  // The limit is far below the five seconds of the sleep, so the wait ends by time-out. Such a
  // program still counts as started.
  r.timeout_seconds = 0.2;
  const Process_Result slow = spawn_process(r);
  EXPECT_TRUE(slow.started);
  EXPECT_TRUE(slow.timed_out);

  r.argv = {"ksx-no-such-program"};
  // Emptying the optional keeps the limit of the case before from applying to this one.
  r.timeout_seconds.reset();
  const Process_Result missing = spawn_process(r);
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("ksx-no-such-program"), std::string::npos);

  // An empty argument list names no program at all and must come back as not started.
  r.argv = {};
  EXPECT_FALSE(spawn_process(r).started);
}

// Both streams are kept together in the order written, also from a process killed on time-out;
// the last lines leave out blank ones and trailing blanks and carriage returns.
TEST(Process, CapturedOutputKeepsBothStreamsAndItsLastLines) {
  Process_Request r;
  // Only "two" goes to standard error, yet it is expected in second place. The text of printf ends
  // without a newline, so "four" is an unfinished last line that must be kept too.
  r.argv = {"sh", "-c", "echo one; echo two >&2; printf 'three  \\r\\n\\n  \\n\\r\\nfour'; exit 3"};
  r.capture_output = true;
  const Process_Result res = spawn_process(r);
  EXPECT_EQ(res.exit_status, 3);
  EXPECT_EQ(res.output, "one\ntwo\nthree  \r\n\n  \n\r\nfour");
  // Three lines of nothing, blanks and a carriage return stand between "three" and "four". They do
  // not count towards the two lines asked for, and "three" loses its two blanks and its carriage
  // return.
  EXPECT_EQ(last_lines(res.output, 2), (std::vector<std::string>{"three", "four"}));
  // Asking for more lines than there are gives just those there are.
  EXPECT_EQ(last_lines(res.output, 15), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_TRUE(last_lines("", 3).empty());
  EXPECT_TRUE(last_lines(" \n\r\n", 3).empty());

  // exec puts sleep in the shell's own process, so the time-out ends the sleep itself and no
  // grandchild lives on holding the output open.
  r.argv = {"sh", "-c", "echo early; exec sleep 5"};
  r.timeout_seconds = 0.5;
  const Process_Result slow = spawn_process(r);
  EXPECT_TRUE(slow.timed_out);
  EXPECT_EQ(slow.output, "early\n");

  // A file named for standard output is left as it was while the output is captured.
  const fs::path kept = fs::temp_directory_path() / ("ksx_kept_" + std::to_string(::getpid()));
  scratch_folders::removed_after(kept);
  std::ofstream(kept) << "earlier\n";
  r.argv = {"echo", "now"};
  r.timeout_seconds.reset();
  r.output_file = kept.string();
  EXPECT_EQ(spawn_process(r).output, "now\n");
  // "earlier" and its newline make eight bytes; "now" written over them would leave four, and
  // appended it would give twelve.
  EXPECT_EQ(fs::file_size(kept), 8u);
  fs::remove(kept);
  r.output_file.clear();

  // Without capture nothing is kept.
  r.argv = {"true"};
  r.capture_output = false;
  r.timeout_seconds.reset();
  EXPECT_EQ(spawn_process(r).output, "");
}

namespace {

// The children of this process that have ended and are not reaped (state Z in /proc).
int zombie_children() {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "stat");
    std::string stat;
    // A process can end between the listing and the reading, and many entries of /proc are not
    // processes, so an entry without a readable stat line is passed over.
    if (!in || !std::getline(in, stat)) continue;
    // The program's name stands in parentheses and may itself hold blanks or parentheses, so the
    // search is for the last one. From "12 (a) b) Z 7" the rest is " Z 7": the state, then the
    // parent's number.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == ::getpid() && state == 'Z') ++n;
  }
  return n;
}

}  // namespace

// A program started without waiting is reaped when it ends, not at the next start; one the
// caller waits for keeps its own exit status meanwhile.
TEST(Process, AProgramStartedWithoutWaitingLeavesNoZombie) {
  Process_Request r;
  r.argv = {"true"};
  // Both programs below are started without waiting: the first ends almost at once, the second
  // after 0.2 seconds.
  r.wait = false;
  ASSERT_TRUE(spawn_process(r).started);
  r.argv = {"sleep", "0.2"};
  ASSERT_TRUE(spawn_process(r).started);
  Process_Request waited;
  // This child runs for 0.4 seconds, longer than the other two, so they end while the call waits.
  // Status 7 shows that reaping them did not take this child's status away.
  waited.argv = {"sh", "-c", "sleep 0.4; exit 7"};
  EXPECT_EQ(spawn_process(waited).exit_status, 7);
  int left = zombie_children();
  // Reaping may come a little after a child's end, so the count is taken again every 10 ms, for
  // about three seconds at most. Nothing is started meanwhile, so a zombie can't vanish through a
  // later start.
  for (int i = 0; i < 300 && left > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    left = zombie_children();
  }
  EXPECT_EQ(left, 0);
}

// The first program need not exist: the scripted backend notes the request and reports it as
// started. With run_processes set, the exit status is that of the real program.
TEST(Process, ScriptedBackendRecordsStartsAndRunsNothingUnlessAsked) {
  use_scripted_backend(Script{});
  Process_Request r;
  r.argv = {"scribon", "my run.pcr"};
  r.wait = false;
  EXPECT_TRUE(run_process(r).started);
  ASSERT_EQ(Scripted.of("process").size(), 1u);
  EXPECT_EQ(Scripted.of("process")[0].argv, (std::vector<std::string>{"scribon", "my run.pcr"}));
  Scripted.run_processes = true;
  r.argv = {"false"};
  r.wait = true;
  EXPECT_EQ(run_process(r).exit_status, 1);
}

TEST(Environment, FilesAndFolders) {
  const fs::path dir = fs::temp_directory_path() / ("ksx_env_" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  const std::string a = (dir / "a.new").string(), b = (dir / "a.pcr").string();
  ASSERT_TRUE(write_text_file(a, "new\n"));
  ASSERT_TRUE(write_text_file(b, "old old\n"));
  // The target exists already and is replaced as a whole: its eight bytes become the four of the
  // source, with no tail of the old text.
  ASSERT_TRUE(copy_file(a, b));
  EXPECT_EQ(fs::file_size(b), 4u);
  EXPECT_TRUE(file_exists(b));
  // A copy from a missing source fails before it harms the target, which keeps its four bytes.
  EXPECT_FALSE(copy_file((dir / "none").string(), b));
  EXPECT_EQ(fs::file_size(b), 4u);
  EXPECT_TRUE(delete_file(a));
  EXPECT_FALSE(file_exists(a));
  const std::string here = current_folder();
  ASSERT_TRUE(change_folder(dir.string()));
  // The temporary folder may be reached through a symbolic link, so the comparison is with the
  // path that has its links resolved.
  EXPECT_EQ(fs::path(current_folder()), fs::canonical(dir));
  ASSERT_TRUE(change_folder(here));
  EXPECT_FALSE(change_folder((dir / "none").string()));
  EXPECT_EQ(os_info().separator, '/');
  // An unset variable reads as empty text; the editor test below relies on this when it puts its
  // variables back.
  EXPECT_EQ(environment_variable("KSX_SURELY_UNSET_VARIABLE"), "");
  fs::remove_all(dir);
}

// A signal while a file is written removes the writer's temporary file (the cleanup of the file
// units knows it). The temporary is made a FIFO that the test reads from, so the child is surely
// inside the write when the signal comes.
TEST(Environment, SignalDuringAWriteRemovesItsTemporaryFile) {
  const fs::path dir = fs::temp_directory_path() / ("ksx_envsig_" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  const std::string target = (dir / "plot.eps").string();
  // This pipe holds the child back until the FIFO exists. The FIFO's name contains the child's
  // process number, which the parent learns only from the fork.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    file_units::remove_temporaries_on_signals();
    char c = 0;
    // The read blocks until the parent sends its byte. The exit statuses 2 and 3 set a failed
    // start and a write that ran to its end apart from death by the signal.
    if (::read(go[0], &c, 1) != 1) ::_exit(2);
    // One MiB is far more than a FIFO holds by default (64 KiB on Linux), so the child blocks with
    // most of the text unwritten.
    write_text_file(target, std::string(1 << 20, 'x'));
    ::_exit(3);
  }
  // This must be the very name the writer chooses: the target, ".tmp" and the number of the
  // writing process. Otherwise the child would write to a plain file and the poll below would run
  // out.
  const std::string tmp = target + ".tmp" + std::to_string(child);
  ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0);
  // A blocking open would wait for a writer, while the child waits for the byte sent below, and
  // neither would go on. With the reading end open, the child's own open succeeds at once.
  const int fifo = ::open(tmp.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  // Some bytes arrive: the child has opened the temporary and is writing.
  pollfd p{fifo, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10000), 1);
  char buffer[16];
  EXPECT_GT(::read(fifo, buffer, sizeof buffer), 0);
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(fifo);
  ::close(go[0]);
  ::close(go[1]);
  // The child must die of SIGTERM itself: the cleanup may not turn the signal into an ordinary
  // exit.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
  // An unfinished write must not show under the final name.
  EXPECT_FALSE(fs::exists(target));
  fs::remove_all(dir);
}

TEST(Environment, SuiteProgramsAreFoundBesideTheRunningProgramOrOnThePath) {
  const fs::path dir = fs::temp_directory_path() / ("ksx_suite_" + std::to_string(::getpid()));
  scratch_folders::removed_after(dir);
  const fs::path beside = dir / "bin", on_path = dir / "path";
  fs::create_directories(beside);
  fs::create_directories(on_path);
  auto program = [](const fs::path& p, bool executable) {
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  };
  program(beside / "gvalsum", true);
  program(beside / "plain", false);
  program(on_path / "selvane", true);
  const std::string folder = beside.string();
  const std::string old_path = environment_variable("PATH");
  // The search path is cut down to one folder, so that programs installed on the machine can't
  // decide the result.
  setenv("PATH", on_path.c_str(), 1);
  EXPECT_EQ(suite_program("gvalsum", folder), (beside / "gvalsum").string());
  EXPECT_EQ(suite_program("selvane", folder), "selvane");  // left to the search path
  EXPECT_EQ(suite_program("plain", folder), "plain");      // not executable: not taken
  // A name that contains a folder is returned as it is, although the folder beside holds a program
  // of the same last name.
  EXPECT_EQ(suite_program("/opt/x/gvalsum", folder), "/opt/x/gvalsum");
  EXPECT_TRUE(suite_program_found("gvalsum", folder));
  EXPECT_TRUE(suite_program_found("selvane", folder));
  // suite_program gives the bare name both for a program on the search path and for one found
  // nowhere; this call tells the two apart.
  EXPECT_FALSE(suite_program_found("plain", folder));
  EXPECT_FALSE(suite_program_found("ksx-no-such-program", folder));
  setenv("PATH", old_path.c_str(), 1);
  fs::remove_all(dir);
}

// Several names: the first folder that holds any of them wins (beside the program, then the
// search path in its order), and the path found is absolute, also from a relative entry.
TEST(Environment, TheFirstFolderHoldingOneOfSeveralProgramsGivesItsPath) {
  const fs::path dir = fs::temp_directory_path() / ("ksx_suite_path_" + std::to_string(::getpid()));
  scratch_folders::removed_after(dir);
  for (const char* d : {"beside", "first", "second", "empty"}) fs::create_directories(dir / d);
  auto program = [](const fs::path& p, bool executable) {
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  };
  program(dir / "beside" / "tavrel", true);
  program(dir / "first" / "tavrel", true);
  program(dir / "first" / "tavrelw", false);  // not executable: not taken
  program(dir / "second" / "tavrelw", true);
  const std::string d = dir.string();
  const std::vector<std::string> names = {"tavrelw", "tavrel"};
  struct Case {
    std::string beside, path, found;
  } cases[] = {
      {d + "/beside", d + "/second", d + "/beside/tavrel"},    // beside before the path, whatever the name
      {d + "/empty", d + "/first:" + d + "/second", d + "/first/tavrel"},  // the folder's order before the names'
      {d + "/empty", "::" + d + "/second:", d + "/second/tavrelw"},
      {"", d + "/empty", ""},
      {d + "/empty", "", ""},
  };
  // In the second case "first" holds an executable tavrel and a tavrelw that is not executable, so
  // tavrel is found there although tavrelw is named first and "second" has one. In the third, the
  // empty entries around "second" do not hinder the search.
  for (const Case& c : cases) EXPECT_EQ(suite_program_path(names, c.beside, c.path), c.found) << c.path;
  const std::string here = current_folder();
  ASSERT_TRUE(change_folder(d));
  EXPECT_EQ(suite_program_path(names, d + "/empty", "second"), d + "/second/tavrelw");
  ASSERT_TRUE(change_folder(here));
  fs::remove_all(dir);
}

TEST(Environment, TheDesktopsTextEditorIsVisualThenEditorThenTheOpener) {
  const std::string visual = environment_variable("VISUAL"), editor = environment_variable("EDITOR");
  // A null pointer stands for an unset variable. Blanks around a name are cut off, and a value of
  // blanks alone counts as unset, so "  " without EDITOR leads to xdg-open.
  struct Case { const char* visual; const char* editor; const char* want; };
  const Case cases[] = {{"gvim", "vi", "gvim"}, {nullptr, " kate ", "kate"}, {"  ", nullptr, "xdg-open"},
                        {nullptr, nullptr, "xdg-open"}};
  for (const Case& c : cases) {
    if (c.visual) setenv("VISUAL", c.visual, 1); else unsetenv("VISUAL");
    if (c.editor) setenv("EDITOR", c.editor, 1); else unsetenv("EDITOR");
    EXPECT_EQ(desktop_text_editor(), c.want);
  }
  if (visual.empty()) unsetenv("VISUAL"); else setenv("VISUAL", visual.c_str(), 1);
  if (editor.empty()) unsetenv("EDITOR"); else setenv("EDITOR", editor.c_str(), 1);
}

// The platform's writer keeps a replaced file's permission bits and symbolic links as the file
// units do, and refuses (with the system's reason) a file that may not be written.
TEST(Environment, ReplacedFilesKeepModeAndLinks) {
  const fs::path dir = fs::temp_directory_path() / ("ksx_env_keep_" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  const std::string settings = (dir / "real.set").string(), link = (dir / "job.set").string();
  ASSERT_TRUE(write_text_file(settings, "old\n"));
  // Owner-only bits differ from the usual mode of a new file, so a replacement that took the
  // default mode would be noticed.
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real.set", link);
  ASSERT_TRUE(write_text_file(link, "new text\n"));
  EXPECT_TRUE(fs::is_symlink(link));
  // Nine bytes is the length of "new text" with its newline: the write went through the link to
  // the real file.
  EXPECT_EQ(fs::file_size(settings), 9u);
  EXPECT_EQ(fs::status(settings).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string from = (dir / "from.txt").string();
  ASSERT_TRUE(write_text_file(from, "copied\n"));
  // The copy takes the same way through the link, and the permission bits of the source must not
  // come along with its text.
  ASSERT_TRUE(copy_file(from, link));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::file_size(settings), 7u);
  EXPECT_EQ(fs::status(settings).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(write_text_file(dir.string(), "x"));
  EXPECT_EQ(Write_Error_Text, std::system_category().message(EISDIR));
  // The superuser may write whatever the permission bits say, so this refusal can only be seen as
  // another user.
  if (::geteuid() != 0) {
    fs::permissions(settings, fs::perms::owner_read);
    EXPECT_FALSE(write_text_file(link, "lost\n"));
    EXPECT_EQ(Write_Error_Text, std::system_category().message(EACCES));
    EXPECT_EQ(fs::file_size(settings), 7u);
    fs::permissions(settings, fs::perms::owner_all);
  }
  // The listing shows that no temporary file is left, not even by the refused writes. It is sorted
  // because a directory is read in no fixed order.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"from.txt", "job.set", "real.set"}));
  fs::remove_all(dir);
}
