/*
 * Checks the text that the message routines send to the console or to a file unit, down to the
 * blanks, and how they wait for the keyboard and end the program. Console output is captured, file
 * output is read back from a temporary directory after unit 74 is closed, and keyboard input comes
 * from a string put in place of the buffer of std::cin. The fatal path runs in a child process,
 * which leaves its output in files for the parent to compare.
 */
#include "refine_support/ksx_console_messages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "text/file_units.h"

namespace {

using namespace KSX_Console_Messages;
namespace fs = std::filesystem;

std::string file_text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keyboard input from a text for the length of a test.
class Keyboard {
 public:
  // in_ must be declared before old_: members are initialised in declaration order, and old_ is
  // set by handing the buffer of in_ to std::cin.
  explicit Keyboard(const std::string& text) : in_(text), old_(std::cin.rdbuf(in_.rdbuf())) {}
  ~Keyboard() {
    // The old buffer goes back before in_ is destroyed, so std::cin never points at a dead one.
    // clear() then removes the end-of-input state a test may have caused.
    std::cin.rdbuf(old_);
    std::cin.clear();
  }
  // Reads up to a null character, which the texts do not contain, and so returns all that is left.
  std::string rest() {
    std::string r;
    std::getline(std::cin, r, '\0');
    return r;
  }

 private:
  std::istringstream in_;
  std::streambuf* old_;
};

class ConsoleMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("ksx_rs2_msg_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Closes the unit even when a failed assertion left the test early, and does so before its
    // file is removed.
    file_units::close(74);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(ConsoleMessages, ErrorLinesOnTheConsole) {
  testing::internal::CaptureStdout();
  Console_Error_Message("Cannot open file   ", std::nullopt, std::string("Read_Data  "));
  Console_Error_Message("Only the message", std::nullopt, std::nullopt, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " => Error in Subroutine: Read_Data\n"
            " => Message Error: Cannot open file\n"
            " => Message Error: Only the message\n");
}

TEST_F(ConsoleMessages, ErrorAndInfoLinesOnAUnit) {
  const fs::path file = dir_ / "log.txt";
  ASSERT_EQ(file_units::open(74, file.string(), file_units::Mode::Write), file_units::IO_OK);
  testing::internal::CaptureStdout();
  Console_Error_Message("Bad value", 74, std::string("Calc"));
  // The unit takes the place of the console, which must stay empty. Unlike error texts, info texts
  // keep their trailing blanks.
  Console_Info_Message("Padded text   ", 74);
  const std::string console = testing::internal::GetCapturedStdout();
  file_units::close(74);
  EXPECT_EQ(console, "");
  EXPECT_EQ(file_text(file),
            " => Error in Subroutine: Calc\n"
            " => Message Error: Bad value\n"
            " => Padded text   \n");
}

TEST_F(ConsoleMessages, InfoScrollAndPrintLines) {
  struct Scroll_Case {
    const char* text;
    const char* line;
  };
  // An "=" as first or second character means the text already has its marker; otherwise " =>" is
  // put in front with no blank of its own, so " text" gives " => text". Trailing blanks are
  // dropped, and a blank text prints two blanks.
  const Scroll_Case cases[] = {
      {" => Normal end   ", " => Normal end"},  // second character "=": unchanged
      {"== heading", "== heading"},             // first character "="
      {"=", "="},
      {"Refinement done  ", " =>Refinement done"},
      {" text", " => text"},
      {"     ", "  "},
      {"", "  "},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    Console_Scroll_Text(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.line) + "\n") << c.text;
  }
  testing::internal::CaptureStdout();
  Console_Info_Message("kept blanks  ");
  Console_Print_Text("  printed   ");
  Console_Print_Text("   ");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " => kept blanks  \n  printed\n\n");
}

TEST_F(ConsoleMessages, WaitReadsOneLine) {
  Keyboard keys("yes\nnext line\n");
  testing::internal::CaptureStdout();
  Console_Wait_Message(std::string(" Press <enter> "));
  Console_Wait_Message();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " \n Press <enter>  \n");
  // Each of the two waits took one whole line, not just one key, so nothing is left.
  EXPECT_EQ(keys.rest(), "");
  // At the end of the input the wait simply returns.
  testing::internal::CaptureStdout();
  Console_Wait_Message();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " \n");
}

TEST_F(ConsoleMessages, FatalErrorWaitsAndEndsTheProgram) {
  const fs::path file = dir_ / "fatal.txt";
  const fs::path console = dir_ / "console.txt";
  // The statement runs in a child process, so its redirected streams do not touch this one. If the
  // fatal call returned, abort would end the child with a signal instead of exit code 1 and the
  // test would fail.
  EXPECT_EXIT(
      {
        // The child's console is a file, its keyboard a text.
        auto* out = new std::filebuf;
        out->open(console, std::ios::out);
        std::cout.rdbuf(out);
        std::cin.rdbuf((new std::istringstream("\n"))->rdbuf());
        file_units::open(74, file.string(), file_units::Mode::Write);
        Console_Error_Message("Divergence", 74, std::string("Cycle"), true);
        std::fprintf(stderr, "returned");
        std::abort();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(file_text(file),
            " => Error in Subroutine: Cycle\n"
            " => Message Error: Divergence\n"
            " => Fatal error: the program stops here.\n");
  EXPECT_EQ(file_text(console), "\n => Press <enter> to finish \n");
}

}  // namespace
