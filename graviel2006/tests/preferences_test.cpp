// The preferences file: written and read back, older files without the two optional lines, and
// damaged files reported with defaults in force, at start-up too.
#include "graviel2006/io/preferences.h"
#include "graviel2006_test_support.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t s = 0;
  for (std::size_t e; (e = text.find('\n', s)) != std::string::npos; s = e + 1) out.push_back(text.substr(s, e - s));
  return out;
}

std::string joined(const std::vector<std::string>& l, std::size_t from, std::size_t to) {
  std::string t;
  for (std::size_t i = from; i < to && i < l.size(); ++i) t += l[i] + "\n";
  return t;
}

TEST(PreferencesFile, WrittenAndReadBackGivesTheSameValues) {
  Session session("prefs_round");
  Graviel2006_Job& G = session.G;
  G.Config.Window_Width = 1000, G.Config.Window_Height = 700, G.Config.AskBeforeExit = false;
  G.Preferences.DisplayPreferences.ProfileStyles[4] = {123456, 2, 3, 654321, 7, 12};
  G.Preferences.DisplayPreferences.ProfileStyles[4].MatchColour = false;
  G.Preferences.DisplayPreferences.ExclIgnoreSides = true;
  G.Preferences.DisplayPreferences.FillColourCount = 12;
  G.Preferences.DisplayPreferences.Title2DMulti = "My series";
  G.Preferences.DisplayPreferences.ContourTitle = "   Indented contour";  // leading blanks are kept
  G.Preferences.DisplayPreferences.FillColours[19] = 42;
  G.Config.SuiteExeName = "tavrelc";
  G.Config.ConsolePrefix = "konsole -e";
  bool error = false;
  std::string message;
  Write_Preferences(G, error, message, "global");
  ASSERT_FALSE(error) << message;
  const std::string text = read_file(Preferences_Path(G));
  const auto l = lines_of(text);
  ASSERT_EQ(l.size(), 59u);
  EXPECT_EQ(l[0], "<<<<< Preferences setting file (do not edit and modify) >>>>>");
  EXPECT_EQ(l[3], " 1000  700   8571010  16711680  F");
  EXPECT_EQ(l[20], "    123456         2         3    654321         7        12  F");

  const Display_Preferences written = G.Preferences.DisplayPreferences;
  G.Config.Window_Width = 800, G.Config.Window_Height = 500, G.Config.AskBeforeExit = true;
  G.Config.SuiteExeName = "tavrelw";
  G.Config.ConsolePrefix = "xterm -e";
  Set_MultiFile_Titles(G);
  error = true;
  Read_Preferences(G, Preferences_Path(G), error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(G.Config.Window_Width, 1000);
  EXPECT_EQ(G.Config.Window_Height, 700);
  EXPECT_FALSE(G.Config.AskBeforeExit);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles, written.ProfileStyles);
  EXPECT_EQ(G.Preferences.DisplayPreferences.Title2DMulti, "My series");
  EXPECT_EQ(G.Preferences.DisplayPreferences.ContourTitle, "   Indented contour");
  EXPECT_EQ(G.Preferences.DisplayPreferences.FillColours, written.FillColours);
  EXPECT_TRUE(G.Preferences.DisplayPreferences.ExclIgnoreSides);
  EXPECT_EQ(G.Preferences.DisplayPreferences.FillColourCount, 12);
  EXPECT_EQ(G.Config.SuiteExeName, "tavrelc");
  EXPECT_EQ(G.Config.ConsolePrefix, "konsole -e");
  // Written again, the file is the same.
  Write_Preferences(G, error, message, "global");
  EXPECT_EQ(read_file(Preferences_Path(G)), text);

  // A suite folder, tool commands and a refinement program beyond their 512, 200 and 30 (and
  // the line's first 100) characters read back whole.
  const std::string folder = "/" + std::string(600, 's');
  const std::string command = "viewer " + std::string(250, 'a') + ".pdf";
  const std::string program = "/opt/tavrel/" + std::string(120, 'p') + "/tavrelw";
  G.Config.SuiteDir = folder, G.Config.PdfReaderCommand = command, G.Config.CompressionCommand = command;
  G.Config.SuiteExeName = program;
  Write_Preferences(G, error, message, "global");
  G.Config.SuiteDir.clear(), G.Config.PdfReaderCommand.clear(), G.Config.CompressionCommand.clear();
  G.Config.SuiteExeName.clear();
  Read_Preferences(G, Preferences_Path(G), error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(G.Config.SuiteExeName, program);
  EXPECT_EQ(G.Config.SuiteDir, folder);
  EXPECT_EQ(G.Config.PdfReaderCommand, command);
  EXPECT_EQ(G.Config.CompressionCommand, command);
}

TEST(PreferencesFile, OlderFilesAndDamagedFiles) {
  Session session("prefs_damaged");
  Graviel2006_Job& G = session.G;
  G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour = 11, G.Preferences.DisplayPreferences.ProfileStyles[3].LineColour = 44,
      G.Preferences.DisplayPreferences.ProfileStyles[6].LineColour = 77;
  bool error = false;
  std::string message;
  Write_Preferences(G, error, message, "global");
  const auto l = lines_of(read_file(Preferences_Path(G)));
  const std::string path = (session.dir / "test.set").string();

  // Without lines 14 and 15: the two values keep theirs and the rest reads.
  write_file(path, joined(l, 0, 13) + joined(l, 15, 59));
  Set_MultiFile_Titles(G);
  G.Config.SuiteExeName = "tavrelw";
  Read_Preferences(G, path, error, message);
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(G.Config.SuiteExeName, "tavrelw");
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[6].LineColour, 77);

  // Line 14 is tested in its first 100 characters: a stem further right makes it no program
  // name, and it is read again as line 15, the console prefix (its first 30 characters).
  write_file(path, joined(l, 0, 13) + std::string(100, ' ') + "tavrelq\n" + joined(l, 14, 59));
  Set_MultiFile_Titles(G);
  G.Config.SuiteExeName = "tavrelw";
  G.Config.ConsolePrefix = "xterm -e";
  Read_Preferences(G, path, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Error reading setting of profiles data");
  EXPECT_EQ(G.Config.SuiteExeName, "tavrelw");

  // Cut after line 20: rows 1 to 4 come from the file, the later ones keep what they held.
  write_file(path, joined(l, 0, 20));
  Set_MultiFile_Titles(G);
  Read_Preferences(G, path, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Error reading setting of profiles data");
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[3].LineColour, 44);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[6].LineColour, 255);  // the default red of row 7

  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty", "", "Error reading line 1 of header"},
      {"letters for the size", joined(l, 0, 3) + " abcd  500\n" + joined(l, 4, 59), "Error reading main window preferences values"},
      {"bad style row", joined(l, 0, 17) + "red\n" + joined(l, 18, 59), "Error reading setting of profiles data"},
      {"bad level colours", joined(l, 0, 47) + "x\n" + joined(l, 48, 59), "Error reading graphic 2D contour preferences values"},
      {"ends before the last line", joined(l, 0, 58), "Error reading QuickView preferences values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, c.text);
    Read_Preferences(G, path, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, c.message);
  }
  Read_Preferences(G, (session.dir / "none.set").string(), error, message);
  EXPECT_EQ(message, "Unable to read setting file");
}

// A record that fails part of the way keeps the values read before the bad field; an unreported
// one lets the reading go on with the next line.
TEST(PreferencesFile, AFailingRecordSetsTheValuesItReached) {
  Session session("prefs_partial");
  Graviel2006_Job& G = session.G;
  bool error = false;
  std::string message;
  Write_Preferences(G, error, message, "global");
  const auto l = lines_of(read_file(Preferences_Path(G)));
  const std::string path = (session.dir / "partial.set").string();
  Display_Preferences& p = G.Preferences.DisplayPreferences;

  Set_MultiFile_Titles(G);
  const int font = p.TitleFont;
  write_file(path, joined(l, 0, 32) + "      1234         2         x\n" + joined(l, 33, 59));
  Read_Preferences(G, path, error, message);
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(p.TitleColour, 1234);
  EXPECT_EQ(p.TitlePos, 2);
  EXPECT_EQ(p.TitleFont, font);

  G.Config.Window_Height = 500;
  write_file(path, joined(l, 0, 3) + "  900 abcd\n" + joined(l, 4, 59));
  Read_Preferences(G, path, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Error reading main window preferences values");
  EXPECT_EQ(G.Config.Window_Width, 900);
  EXPECT_EQ(G.Config.Window_Height, 500);
}

// A file that cannot be opened, and one whose lines cannot all be written, are both reported:
// a save that did not take place is not given out as done.
TEST(PreferencesFile, ASaveThatCannotBeWrittenIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fail the writes";
  Session session("prefs_unwritable");
  Graviel2006_Job& G = session.G;
  const std::filesystem::path tvs = session.dir / ".tvs";
  std::filesystem::remove_all(tvs);
  write_file(tvs, "a file where the folder should be\n");
  bool error = false;
  std::string message;
  Write_Preferences(G, error, message, "global");
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Unable to write setting file");

  std::filesystem::remove(tvs);
  std::filesystem::create_directories(tvs);
  std::filesystem::create_symlink("/dev/full", tvs / "wgrav050.set");
  error = false, message.clear();
  Write_Preferences(G, error, message, "global");
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Unable to write setting file");
  std::filesystem::remove_all(tvs);
}

// Line 2 gives the title, version and date with their trailing blanks off only.
TEST(PreferencesFile, TheHeaderLineKeepsLeadingBlanks) {
  Session session("prefs_header");
  Graviel2006_Job& G = session.G;
  G.Config.ProgramTitle = " Graviel  ", G.Config.ProgramVersion = " 5.0 ", G.Config.ProgramDate = " 4 Jan ";
  bool error = false;
  std::string message;
  Write_Preferences(G, error, message, "global");
  ASSERT_FALSE(error) << message;
  const auto l = lines_of(read_file(Preferences_Path(G)));
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[1], " Graviel  5.0  4 Jan");
}

// The file lies in $HOME/.tvs as the variable stands: without HOME, under "/.tvs".
TEST(PreferencesFile, ThePathIsMadeOfHomeAsItStands) {
  Session session("prefs_home");
  Graviel2006_Job& G = session.G;
  EXPECT_EQ(Preferences_Path(G), session.dir.string() + "/.tvs/wgrav050.set");
  unsetenv("HOME");
  EXPECT_EQ(Preferences_Path(G), "/.tvs/wgrav050.set");
  setenv("HOME", "", 1);
  EXPECT_EQ(Preferences_Path(G), "/.tvs/wgrav050.set");
  setenv("HOME", session.dir.c_str(), 1);
}

TEST(PreferencesFile, StartUpReportsADamagedFileAndUsesTheDefaults) {
  Session session("prefs_startup", platform::Script{}.box(), false);
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(session.dir / ".tvs");
  write_file(session.dir / ".tvs" / "wgrav050.set", "<<<<< Preferences >>>>>\nGraviel\n<-- Main -->\n 1200  900   garbage\n");
  setenv("TAVREL", session.dir.c_str(), 1);
  Start_Program(G, {"", "640", "480"});
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.title, "Loading preferences file");
  EXPECT_EQ(boxes[0].box.text,
            "ERROR: loading preferences file.\rError reading main window preferences values\rDefault preferences will be used");
  // The width read before the bad field stays; the defaults come back for lines 6 to 59 only.
  EXPECT_EQ(G.Config.Window_Width, 1200);
  EXPECT_EQ(G.Preferences.DisplayPreferences.ProfileStyles[0].LineColour, 255);
  EXPECT_EQ(G.Store.Plot_Mode, "none");
  EXPECT_EQ(G.Store.nperfiles, 0);
}

TEST(PreferencesFile, StartUpTakesTheWindowSizeFromAReadableFile) {
  Session session("prefs_size", {}, false);
  Graviel2006_Job& G = session.G;
  init_configure(G);
  Set_MultiFile_Titles(G);
  G.Config.Window_Width = 1111, G.Config.Window_Height = 666;
  bool error = false;
  std::string message;
  Write_Preferences(G, error, message, "global");
  ASSERT_FALSE(error);
  Reset_Program_State(G);
  setenv("TAVREL", session.dir.c_str(), 1);
  Start_Program(G, {"", "1000", "700"});
  EXPECT_EQ(G.Config.Window_Width, 1111);
  EXPECT_EQ(G.Config.Window_Height, 666);
  EXPECT_EQ(platform::Windows.at(0).width, 1111);
}

}  // namespace
}  // namespace graviel2006::testing
