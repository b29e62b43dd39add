// The settings file and the last folder: reading damaged and partial files, the file's columns
// read back, where the files lie on either system, and the start-up folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_state.h"

namespace fs = std::filesystem;
using namespace ombrel;

namespace {

// Gives each test its own home folder and a freshly initialised job, so settings and last-folder
// files are read and written there and not in the user's real home. Tests write a file or set job
// fields, call the settings functions, then check the job's colours, the palette or the file on
// disk. The environment and the current folder belong to the whole process: TearDown puts the
// folder back, while variables a test sets stay until the next SetUp clears them.
struct Settings_Test : ::testing::Test {
  ombrel::Ombrel_Job O;
  fs::path home;
  // Taken when the fixture is constructed, before SetUp or the test body can change folder.
  fs::path start = fs::current_path();
  void SetUp() override {
    // Made absolute because some tests change the current folder, which would make a relative path
    // point elsewhere.
    home = fs::absolute(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home);
    fs::create_directories(home / ".tvs");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("TAVREL");
    ::unsetenv("OMBREL");
    Init_Ombrel_State(O);
    O.Colours = Colour_Settings{};
    Reset_Level_Colours(O);
  }
  void TearDown() override { fs::current_path(start); }
  // The temporary stream closes at the end of its statement, so the text is on disk before the
  // caller reads it. An existing file is replaced.
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // A final newline adds no extra entry, but a last line holding one blank does count.
  std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

TEST_F(Settings_Test, PartialAndDamagedFilesAreUsedAsFarAsTheyGo) {
  struct Case {
    const char* name;
    std::string text;
    int background, foreground, colour_set;
    int level1_type, level1_width, level2_type;
    Rgb level1_colour;
  };
  const Rgb set1_first = Level_Colour_Set(1)[0];
  const Rgb set2_first = Level_Colour_Set(2)[0];
  // In the second case the set line holds two numbers, so the set stays 1, yet the level lines
  // after it still count: "3 4" gives level 1 type 3 and width 4. With set 3 a level line starts
  // with its colour: 16711680 is 255 * 65536, pure blue, followed by type 0 and width 2. With set
  // 2 the line "3 2" is type and width alone.
  const std::vector<Case> cases = {
      {"only comments", "!---- Background /Foreground ----!\n!---- Levels ----!\n", 0, 0, 1, 0, 1, 0, set1_first},
      {"set line with two numbers", "! c\n 5 7\n 2 9\n 3 4\n 1 2\n", 5, 7, 1, 3, 4, 1, set1_first},
      {"user colours", "!\n 1 2\n!\n  3\n       16711680    0    2\n 255 4 1\n", 1, 2, 3, 0, 2, 4, {0, 0, 255}},
      {"second set, short", "\n\n 11 12\n\n  2\n    3    2\n", 11, 12, 2, 3, 2, 0, set2_first},
      {"colour line only", " 65535 0\n", 65535, 0, 1, 0, 1, 0, set1_first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Start values are restored for each case, otherwise a value missing from a short file would
    // be left over from the case before.
    O.Colours = Colour_Settings{};
    Reset_Level_Colours(O);
    write(home / ".tvs" / "ombrel.set", c.text);
    Reload_Ombrel_Settings(O);
    EXPECT_EQ(O.Colours.background, c.background);
    EXPECT_EQ(O.Colours.foreground, c.foreground);
    EXPECT_EQ(O.Colours.colour_set, c.colour_set);
    EXPECT_EQ(O.Colours.level_style[0].line_type, c.level1_type);
    EXPECT_EQ(O.Colours.level_style[0].line_width, c.level1_width);
    EXPECT_EQ(O.Colours.level_style[1].line_type, c.level2_type);
    // Reloading also carries the colours into the palette: slot 0 is the background, 120 the
    // foreground, and the level colours start at 197, packed as red + 256 * green + 65536 * blue.
    EXPECT_EQ(O.Colours.palette[0], c.background);
    EXPECT_EQ(O.Colours.palette[120], c.foreground);
    EXPECT_EQ(O.Colours.palette[197], c.level1_colour.red + 256 * c.level1_colour.green + 65536 * c.level1_colour.blue);
  }
}

TEST_F(Settings_Test, MissingFileLeavesTheStartValues) {
  Reload_Ombrel_Settings(O);
  EXPECT_EQ(O.Colours.colour_set, 1);
  EXPECT_EQ(O.Colours.palette[0], 0);
  EXPECT_FALSE(O.Colours.palette_background_set);
  // Slot 216 is 197 + 19, the last of the twenty level colours.
  EXPECT_EQ(O.Colours.palette[216], 254 + 256 * 240 + 65536 * 73);
}

TEST_F(Settings_Test, WrittenFileHasItsColumnsAndReadsBack) {
  O.Colours.background = 16777215;
  O.Colours.foreground = 255;
  O.Colours.colour_set = 3;
  // Each level gets a different colour, and types and widths cycle with different periods (4 and
  // 3), so swapped columns or shifted rows show up on reading back.
  for (int i = 0; i < 20; ++i) {
    O.Colours.user_colours[i] = {i, 2 * i, 255 - i};
    O.Colours.level_style[i].line_type = 1 + i % 4;
    O.Colours.level_style[i].line_width = 1 + i % 3;
  }
  O.Colours.browser = "firefox";
  ASSERT_TRUE(Write_Ombrel_Settings(O, "OMBREL")) << O.Settings_Error_Text;
  const std::vector<std::string> lines = lines_of(home / ".tvs" / "ombrel.set");
  // Four lines of headings, colours and set, twenty levels, then the browser heading, the browser
  // line and a closing blank line: 4 + 20 + 3 = 27.
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0], "!---- Background /Foreground ----!");
  EXPECT_EQ(lines[1], "            16777215                 255");
  EXPECT_EQ(lines[3], "  3");
  // Level 2: colour (1, 2, 254) as one integer in 15 columns, then type 2 and width 2.
  EXPECT_EQ(lines[5], "       16646657    2    2");
  EXPECT_EQ(lines[24], "!---- Browser for Linux version ----!");
  // The prefix "  Browser = " takes 12 characters and the name's field the other 150; the name
  // must come back without that padding.
  EXPECT_EQ(lines[25].size(), 162u);
  EXPECT_EQ(lines[25].substr(0, 19), "  Browser = firefox");
  EXPECT_EQ(lines[26], " ");

  // Clears what was just written, so the checks below can pass only on values read from the file.
  O.Colours = Colour_Settings{};
  Reset_Level_Colours(O);
  Reload_Ombrel_Settings(O);
  EXPECT_EQ(O.Colours.background, 16777215);
  EXPECT_EQ(O.Colours.foreground, 255);
  EXPECT_EQ(O.Colours.colour_set, 3);
  EXPECT_EQ(O.Colours.browser, "firefox");
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(O.Colours.user_colours[i].red, i);
    EXPECT_EQ(O.Colours.user_colours[i].green, 2 * i);
    EXPECT_EQ(O.Colours.user_colours[i].blue, 255 - i);
    EXPECT_EQ(O.Colours.level_style[i].line_type, 1 + i % 4);
    EXPECT_EQ(O.Colours.palette[197 + i], i + 256 * 2 * i + 65536 * (255 - i));
  }
}

// Only path strings are compared here, so Windows places can be tested on another system. Each
// variable is set alone; which one wins when both are set is not covered.
TEST_F(Settings_Test, WindowsPlacesFollowTavrelAndOmbrel) {
  O.Shell.os_kind = "WIND";
  O.Shell.path_sep = '\\';
  EXPECT_EQ(Settings_Read_Path(O), "ombrel.set");
  EXPECT_EQ(Last_Directory_Path(O), "");
  ::setenv("TAVREL", "C:\\suite", 1);
  EXPECT_EQ(Settings_Read_Path(O), "C:\\suite\\ombrel.set");
  // TAVREL steers reading but not writing: without OMBREL the file name stays bare, which means
  // the current folder.
  EXPECT_EQ(Settings_Write_Path(O, "OMBREL"), "ombrel.set");
  EXPECT_EQ(Last_Directory_Path(O), "C:\\suite\\ombrel.dir");
  ::unsetenv("TAVREL");
  ::setenv("OMBREL", "D:\\mine", 1);
  EXPECT_EQ(Settings_Write_Path(O, "OMBREL"), "D:\\mine\\ombrel.set");
  EXPECT_EQ(Last_Directory_Path(O), "D:\\mine\\ombrel.dir");
  EXPECT_EQ(Toolbar_Settings_Path(O), "D:\\mine\\quorbar.set");
}

TEST_F(Settings_Test, WindowsWriteGoesToTheCurrentFolderWithoutOmbrel) {
  O.Shell.os_kind = "WIND";
  ::setenv("TAVREL", (home / "suite").c_str(), 1);
  // The bare file name resolves against the current folder, so the test must stand in its own
  // folder before writing.
  fs::current_path(home);
  ASSERT_TRUE(Write_Ombrel_Settings(O, "OMBREL")) << O.Settings_Error_Text;
  EXPECT_TRUE(fs::exists(home / "ombrel.set"));
  EXPECT_FALSE(fs::exists(home / "suite" / "ombrel.set"));
}

TEST_F(Settings_Test, WriteFailureIsReportedWithTheFileName) {
  // Selects the branch that takes the folder from OMBREL, here one that does not exist, so the
  // file cannot be opened.
  O.Shell.os_kind = "WIND";
  ::setenv("OMBREL", (home / "no" / "such").c_str(), 1);
  EXPECT_FALSE(Write_Ombrel_Settings(O, "OMBREL"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // leaves room for further text after the file name.
  EXPECT_EQ(O.Settings_Error_Text.rfind(" => Error writing file: " + (home / "no" / "such" / "ombrel.set").string(), 0), 0u)
      << O.Settings_Error_Text;
}

TEST_F(Settings_Test, StartFolderComesFromTheToolbarSettingsFirst) {
  const fs::path work = home / "work", other = home / "other";
  fs::create_directories(work);
  fs::create_directories(other);
  write(home / ".ombrel_dir", other.string() + "\n");
  // The first LastDirectory line is blank after the equals sign and is passed over; the second one
  // supplies the folder.
  write(home / ".tvs" / "quorbar.set", "Editor = x\nLastDirectory =   \nLastDirectory = " + work.string() + "\n");
  Set_Ombrel_Last_Directory(O, "read");
  EXPECT_EQ(fs::current_path(), work);
  EXPECT_EQ(O.Job.work_dir, work.string());

  // A toolbar file without a folder changes nothing, even with a last-folder file.
  fs::current_path(start);
  // Removes the folder left by the step above, so an empty value afterwards shows that nothing was
  // set.
  O.Job.work_dir.clear();
  write(home / ".tvs" / "quorbar.set", "LastDirectory =\n");
  // Called without a mode, the function reads.
  Set_Ombrel_Last_Directory(O);
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_EQ(O.Job.work_dir, "");

  // Without a toolbar file the last-folder file counts.
  fs::remove(home / ".tvs" / "quorbar.set");
  Set_Ombrel_Last_Directory(O, "R");
  EXPECT_EQ(fs::current_path(), other);
  EXPECT_EQ(O.Job.work_dir, other.string());

  // A folder that cannot be entered leaves the current folder and still becomes the job's folder.
  const std::string gone = (home / "gone").string();
  write(home / ".tvs" / "quorbar.set", "LastDirectory = " + gone + "\n");
  Set_Ombrel_Last_Directory(O, "read");
  // Still the folder entered by the previous step, since the failed change leaves the process
  // where it was.
  EXPECT_EQ(fs::current_path(), other);
  EXPECT_EQ(O.Job.work_dir, gone);
}

TEST_F(Settings_Test, LastFolderIsWrittenAtExit) {
  fs::current_path(home);
  // Writes the same file in the home folder that the start-up test reads as its fallback, with the
  // folder as its single line.
  Set_Ombrel_Last_Directory(O, "Write");
  const std::vector<std::string> lines = lines_of(home / ".ombrel_dir");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], home.string());
}

// Fields are first given values unlike their start values, so each check proves a reset. Not all
// go to zero: scale returns to 1.0, and listing_window to -1, because 0 can be a real window
// number.
TEST_F(Settings_Test, InitResetsTheJobAndTheFlags) {
  O.Shell.modified = true;
  O.Shell.listing_window = 3;
  O.Job.input_file = "x.inp";
  O.Job.Nx = 64;
  O.Job.scale = 3.0;
  O.Export_PS_File = "a.ps";
  Init_Ombrel_State(O);
  EXPECT_FALSE(O.Shell.modified);
  EXPECT_EQ(O.Shell.listing_window, -1);
  EXPECT_EQ(O.Shell.os_kind, "UNIX");
  EXPECT_EQ(O.Job.input_file, "");
  EXPECT_EQ(O.Job.Nx, 0);
  EXPECT_EQ(O.Job.scale, 1.0);
  EXPECT_EQ(O.Job.title, "****---- Graphic Fourier Program ----****");
  EXPECT_EQ(O.Export_PS_File, "");
}

}  // namespace
