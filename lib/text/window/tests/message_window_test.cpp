/*
 * Runs the message window functions against a scripted backend that supplies box answers and
 * records what was shown, then checks those records, the window data and the text written to a
 * scratch file. In the fixture's tests start comes first, since it installs the script and opens
 * the unit, and lines closes the unit before reading it back. One test stands outside the fixture
 * and lets the program really end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "text/file_units.h"
#include "text/window/ksx_message_window.h"
#include "tests/scratch_folders.h"

using namespace KSX_Message_Window;
namespace fs = std::filesystem;

namespace {

class Message_Window_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("ksx_msgwin_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = (dir_ / "unit.txt").string();
    pull_kit::Reset_Kit();
    // The state is a global that outlives a test; with Open left true, the next test's first
    // append would skip opening a window.
    Info_Window_State = Info_Window_State_Type{};
  }
  void TearDown() override {
    // The unit is closed before its folder is removed. After a test that called lines() this is a
    // second close.
    file_units::close(Echo_Unit);
    fs::remove_all(dir_);
  }
  void start(platform::Script s) {
    platform::use_scripted_backend(std::move(s));
    // ASSERT_EQ returns from the function on failure, so it compiles only in one that returns
    // void.
    ASSERT_EQ(file_units::open(Echo_Unit, path_, file_units::Mode::Write), file_units::IO_OK);
  }
  // Closing first brings all written records into the file before it is read. Nothing more can be
  // written to the unit afterwards, so call this once the messages are done.
  std::vector<std::string> lines() {
    file_units::close(Echo_Unit);
    std::ifstream in(path_);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  static constexpr int Echo_Unit = 41;
  fs::path dir_;
  std::string path_;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(Message_Window_Test, EveryBoxKindWithItsCodesTitleAndUnitLines) {
  // One scripted box for each of the five calls below.
  start(platform::Script{}.box().box().box().box().box());
  Show_Info_Box("Refinement done   ", Echo_Unit);
  Show_Question_Box("Continue?", std::string("Question about the run"));
  Show_Warning_Box("Cell not found", Echo_Unit);
  Show_Stop_Box("Stop here?");
  Show_Error_Box("Bad file  ", Echo_Unit);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 5u);
  // The codes are plain numbers rather than the platform names, so a changed value of a named
  // constant fails here.
  const struct {
    int buttons, icon, def;
    const char* title;
  } expected[] = {{0, 4, 1, "Information Message"},
                  {3, 2, 1, "Question about the run"},
                  {0, 3, 1, "Warning Message"},
                  {3, 1, 1, ""},
                  {0, 3, 1, "Error Message"}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(boxes[i].box.buttons, expected[i].buttons) << i;
    EXPECT_EQ(boxes[i].box.icon, expected[i].icon) << i;
    EXPECT_EQ(boxes[i].box.default_button, expected[i].def) << i;
    EXPECT_EQ(boxes[i].box.title, expected[i].title) << i;
  }
  EXPECT_EQ(boxes[2].box.text, "Cell not found");
  // Three lines from the info box, three from the warning and four from the error; the question
  // and stop boxes add none.
  EXPECT_EQ(lines(), (Lines{"  ", " Refinement done", "  ", " ****", " **** WARNING: Cell not found", " ****",
                            " ****", " **** ERROR: Bad file", " ****", "  "}));
}

TEST_F(Message_Window_Test, WithoutAUnitOnlyTheBoxIsShown) {
  start(platform::Script{}.box().box().box());
  Show_Info_Box("a");
  Show_Warning_Box("b");
  // The stop flag has no effect without a unit.
  Show_Error_Box("c", std::nullopt, std::string("Read_Data"), true);
  EXPECT_EQ(platform::Scripted.of("box").size(), 3u);
  // Without a unit the function returns before it looks at the flag, so neither a stop is recorded
  // nor Scripted_Stop thrown.
  EXPECT_TRUE(platform::Scripted.of("stop").empty());
  EXPECT_TRUE(lines().empty());
}

// The scripted answers are used in order, No and then Yes. Each is read before the next box is
// shown, because WInfoDialog reports on the latest one.
TEST_F(Message_Window_Test, TheAnswerOfAQuestionIsTheKitsToReport) {
  start(platform::Script{}.box(platform::Answer_No).box(platform::Answer_Yes));
  Show_Question_Box("Overwrite?");
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Button), platform::Answer_No);
  Show_Stop_Box("Stop?", std::string(100, 'T'));
  EXPECT_EQ(pull_kit::WInfoDialog(pull_kit::Exit_Button), platform::Answer_Yes);
  EXPECT_EQ(platform::Scripted.of("box")[1].box.title, std::string(80, 'T'));
}

TEST_F(Message_Window_Test, FatalErrorWritesItsLinesShowsTheBoxFirstAndStops) {
  start(platform::Script{}.box());
  // The scripted stop throws instead of ending the process, which lets the test go on and inspect
  // the records and the file.
  EXPECT_THROW(Show_Error_Box("Cannot read the data", Echo_Unit, std::string("Read_Data  "), true),
               platform::Scripted_Stop);
  const auto& rec = platform::Scripted.records;
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(rec[0].kind, "box");
  EXPECT_EQ(rec[1].kind, "stop");
  // The detail of a stop record is the exit status as text.
  EXPECT_EQ(rec[1].detail, "1");
  // The record of two blanks and the empty one before the stop line differ, and both are compared
  // exactly. The routine name loses its trailing blanks.
  EXPECT_EQ(lines(), (Lines{" ****", " **** ERROR: Cannot read the data", " ****", "  ", " **** Subroutine: Read_Data",
                            "", " **** The Program Will Stop Here."}));
}

TEST_F(Message_Window_Test, StopFlagFalseOrRoutineAbsent) {
  start(platform::Script{}.box());
  Show_Error_Box("x", Echo_Unit, std::nullopt, false);
  // A false flag acts like an absent one, and without a routine no subroutine line appears, so the
  // four basic lines remain.
  EXPECT_EQ(lines(), (Lines{" ****", " **** ERROR: x", " ****", "  "}));
}

TEST(Message_Window_Stop, TheRealStopEndsTheProgramWithStatusOne) {
  // Without a backend's own stop the program ends with exit status 1 after the lines.
  const std::string path = (fs::temp_directory_path() / ("ksx_msgstop_" + std::to_string(::getpid()))).string();
  scratch_folders::removed_after(path);
  // The block runs in a child process, so its backend and its open unit do not exist in this one.
  // Only the file carries the written lines back.
  EXPECT_EXIT(
      {
        platform::use_scripted_backend(platform::Script{}.box());
        platform::backend().stop_program = nullptr;
        file_units::open(42, path, file_units::Mode::Write);
        Show_Error_Box("fatal", 42, std::nullopt, true);
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // The newline in the searched text shows that the last record was complete in the file when the
  // program ended.
  EXPECT_NE(all.find(" **** The Program Will Stop Here.\n"), std::string::npos);
  fs::remove(path);
}

TEST_F(Message_Window_Test, InfoWindowOpensOnceAndAccumulatesLines) {
  start(platform::Script{});
  // The screen size must be set before the first append, since the window height is worked out
  // only on opening.
  platform::Scripted.screen = {1280, 1023};
  Append_Info_Window("First line   ");
  ASSERT_TRUE(Info_Window_State.Open);
  // Kept in a local because closing sets the stored handle to -1, while the lookup after closing
  // still needs the old number.
  const int h = Info_Window_State.Handle;
  ASSERT_GE(h, 1);
  Append_Info_Window("Second line");
  EXPECT_EQ(Info_Window_State.Handle, h);
  const platform::Window* w = platform::window(h);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title, "Info Window");
  EXPECT_EQ(w->kind, platform::Window_Kind::Child);
  EXPECT_EQ(w->height, 512);  // half of 1023, rounded half away from zero
  EXPECT_TRUE(w->editor);
  EXPECT_EQ(w->editor_flags, 8388652);
  EXPECT_EQ(w->editor_font, 4);
  EXPECT_EQ(w->editor_option, 1);
  EXPECT_EQ(w->text, "First line\r\nSecond line\r\n");
  // Two appends but one window record: the second found Open true and reused the window.
  EXPECT_EQ(platform::Scripted.of("window").size(), 1u);
  // The main window is current again after each append.
  EXPECT_EQ(pull_kit::Current_Window(), 0);

  Close_Info_Window();
  EXPECT_FALSE(Info_Window_State.Open);
  EXPECT_EQ(Info_Window_State.Handle, -1);
  EXPECT_EQ(platform::window(h), nullptr);
  // The next append opens a new window with an empty text.
  Append_Info_Window("Again", 1);
  const platform::Window* w2 = platform::window(Info_Window_State.Handle);
  ASSERT_NE(w2, nullptr);
  EXPECT_EQ(w2->editor_flags, 8388644);
  EXPECT_EQ(w2->text, "Again\r\n");
  EXPECT_EQ(platform::Scripted.of("window").size(), 2u);
}

// Style 2 skips WEditFile, yet the append itself still runs, so the window holds the text without
// being an editor.
TEST_F(Message_Window_Test, InfoWindowOfAnotherStyleHasNoEditorButKeepsTheText) {
  start(platform::Script{});
  Append_Info_Window("x", 2);
  const platform::Window* w = platform::window(Info_Window_State.Handle);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->editor);
  EXPECT_EQ(w->text, "x\r\n");
}

TEST_F(Message_Window_Test, CloseWithoutAWindowOnlyResetsTheState) {
  start(platform::Script{});
  // A handle with Open false stands for a stale state. Closing must reset it without passing 7 to
  // the kit, hence no close record.
  Info_Window_State.Handle = 7;
  Close_Info_Window();
  EXPECT_EQ(Info_Window_State.Handle, -1);
  EXPECT_FALSE(Info_Window_State.Open);
  EXPECT_TRUE(platform::Scripted.of("close").empty());
}
