// Numor files written here in the library's layouts, loaded as profiles (plain and compressed),
// their headers, the instrument dialog and the data-retrieval input file of the numor dialog.
#include <memory>
#include <cstdlib>

#include "graviel2006/io/numor_files.h"
#include "graviel2006/io/preferences.h"
#include "patterns/ksx_instrm_data.h"
#include "text/file_units.h"
#include "graviel2006_test_support.h"
#include "patterns/tests/numor_layouts.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

namespace fs = std::filesystem;

// The current folder is folder while the object lives (a typed relative folder is read there).
struct In_Folder {
  fs::path here;
  explicit In_Folder(const fs::path& folder) {
    std::error_code ec;
    here = fs::current_path(ec);
    fs::current_path(folder, ec);
  }
  ~In_Folder() {
    std::error_code ec;
    fs::current_path(here, ec);
  }
};

// The QB3 numor of the layouts: 400 counts 1..400 from 10.5 degrees.
void expect_qb3_profile(Graviel2006_Job& G, int slot) {
  const Diffraction_Pattern& p = Slot(G, slot).pattern;
  ASSERT_EQ(p.npts, 400) << slot;
  for (int i = 0; i < 400; i += 57) EXPECT_DOUBLE_EQ(p.y[i], i + 1.0) << slot;
  EXPECT_DOUBLE_EQ(p.x[0], 10.5);
  EXPECT_EQ(Slot(G, slot).display.kind.substr(0, 10), "DATA      ");
  EXPECT_EQ(Slot(G, slot).display.kind.substr(10, 3), "QB3");
}

TEST(Numors, InstrumentFromTheFolderPath) {
  const auto job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/data/qb3/102576", "qb3"},       {"/srv/042/qk5/cycle/000012", "qk5"},
      {"/x/data-1/abcdefgh/000001", "abcd"},   {"/home/u/runs/000001", ""},
      {"/x/000/qk5/1", ""},  // 0 is not a cycle number
      {"/x/Data/qb3/1", ""},                    // compared with case
      {"/x/data", ""}};                         // nothing follows the deciding folder
  for (const auto& [path, want] : cases) EXPECT_EQ(Instrument_From_Path(G, path), want) << path;
  // Only the first 30 separators are listed: a "data" folder after them decides nothing.
  std::string deep, deeper;
  for (int k = 0; k < 27; ++k) deep += "/f";
  for (int k = 0; k < 30; ++k) deeper += "/f";
  EXPECT_EQ(Instrument_From_Path(G, deep + "/data/qb3/1"), "qb3");
  EXPECT_EQ(Instrument_From_Path(G, deeper + "/data/qb3/1"), "");
  EXPECT_EQ(Instrument_From_Path(G, deep + "/f/data/qb3/1"), "qb3/");  // the 30th runs to the end
}

TEST(Numors, APickOfThreeFilesGivesThreeProfilesInOrder) {
  Session session("numor_pick");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qb3";
  for (int n : {102577, 102576, 102578}) numor_layouts::write_lines(folder / std::to_string(n), numor_layouts::qb3_numor(n));
  platform::Scripted.script.file(folder.string() + std::string(1, '\0') + "102577" + '\0' + "102576" + '\0' + "102578");
  Slot(G, 1).display.file_name = "old.dat", G.Store.nperfiles = 1;  // the numors replace what was loaded
  ASSERT_TRUE(Run_Numor_Command(G, 40212));
  // The selector takes several files, as the window's own selector must be asked to.
  const auto asked = platform::Scripted.of("file-dialog");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].detail.rfind("Select Numors to open (several files) -> ", 0), 0u);
  ASSERT_EQ(G.Store.nperfiles, 3);
  const char* names[] = {"102577", "102576", "102578"};
  for (int k = 1; k <= 3; ++k) {
    expect_qb3_profile(G, k);
    EXPECT_EQ(Slot(G, k).display.file_name, names[k - 1]);
  }
  EXPECT_NEAR(Slot(G, 1).pattern.x[1] - Slot(G, 1).pattern.x[0], 0.1, 1e-12);  // the step of numor 102577
  EXPECT_EQ(G.Config.Recent_Files[0], "102578");
  EXPECT_TRUE(G.Store.Multi_File_Set_Loaded);
  EXPECT_EQ(G.Store.Plot_Mode, "multi");
}

// The names of a multiple pick are the selector's texts: a leading blank is part of a name.
TEST(Numors, NamesOfAPickKeepTheirLeadingBlanks) {
  Session session("numor_pick_blanks");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qb3";
  for (int n : {102577, 102576}) numor_layouts::write_lines(folder / (" " + std::to_string(n)), numor_layouts::qb3_numor(n));
  platform::Scripted.script.file(folder.string() + std::string(1, '\0') + " 102577" + '\0' + " 102576   ");
  ASSERT_TRUE(Run_Numor_Command(G, 40212));
  ASSERT_EQ(G.Store.nperfiles, 2);
  EXPECT_EQ(Slot(G, 1).display.file_name, " 102577");
  EXPECT_EQ(Slot(G, 2).display.file_name, " 102576");
}

// Only one NUL is taken off the end of a pick: a second one leaves an empty last name, which is
// read from the folder itself and fails with the reader's message (no closing step).
TEST(Numors, APickLosesOneFinalNulOnly) {
  Session session("numor_pick_nul");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qb3";
  numor_layouts::write_lines(folder / "102577", numor_layouts::qb3_numor(102577));
  platform::Scripted.script.file(folder.string() + std::string(1, '\0') + "102577" + '\0' + '\0').box();
  ASSERT_TRUE(Run_Numor_Command(G, 40212));
  EXPECT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(session.errors().size(), 1u);
  EXPECT_FALSE(G.Store.Multi_File_Set_Loaded);
}

// The folder of a multiple pick loses its trailing blanks only.
TEST(Numors, APickIsReadFromItsFolderAsGiven) {
  Session session("numor_pick_folder");
  Graviel2006_Job& G = session.G;
  const In_Folder in_folder(session.dir);
  const std::string folder = " x/data/qb3";
  for (int n : {102576, 102577}) numor_layouts::write_lines(session.dir / folder / std::to_string(n), numor_layouts::qb3_numor(n));
  platform::Scripted.script.file(folder + "  " + std::string(1, '\0') + "102576" + '\0' + "102577");
  ASSERT_TRUE(Run_Numor_Command(G, 40212));
  EXPECT_EQ(G.Store.nperfiles, 2);
  EXPECT_TRUE(session.errors().empty());
}

// A compressed numor picked under a name with a leading blank is unpacked under that name.
TEST(Numors, ACompressedPickKeepsTheLeadingBlankOfItsName) {
  Session session("numor_pick_packed");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qb3", tmp = session.dir / "tmp";
  fs::create_directories(tmp);
  const fs::path plain = folder / " 102576";
  numor_layouts::write_lines(plain, numor_layouts::qb3_numor(102576));
  ASSERT_EQ(std::system(("gzip -f -S .Z '" + plain.string() + "'").c_str()), 0);
  setenv("TMP", tmp.c_str(), 1);
  unsetenv("TEMP");
  G.Config.CompressionCommand = "gzip -d -f";
  platform::Scripted.run_processes = true;
  platform::Scripted.script.file(folder.string() + std::string(1, '\0') + " 102576.Z" + '\0' + " 102576.Z");
  Run_Numor_Command(G, 40212);
  platform::Scripted.run_processes = false;
  unsetenv("TMP");
  ASSERT_EQ(G.Store.nperfiles, 2);
  EXPECT_EQ(Slot(G, 1).display.file_name, " 102576");
  const auto runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"gzip", "-d", "-f", " 102576.Z"}));
  EXPECT_TRUE(fs::is_empty(tmp));
}

// The temporary folder the system names loses its trailing blanks only: a leading blank is part
// of its name.
TEST(Numors, ACompressedNumorIsUnpackedInTheTemporaryFolderAsNamed) {
  Session session("numor_tmp_blank");
  Graviel2006_Job& G = session.G;
  const In_Folder in_folder(session.dir);
  const fs::path folder = session.dir / "data" / "qb3", tmp = session.dir / " tmp";
  fs::create_directories(tmp);
  const fs::path plain = folder / "102576";
  numor_layouts::write_lines(plain, numor_layouts::qb3_numor(102576));
  ASSERT_EQ(std::system(("gzip -f -S .Z '" + plain.string() + "'").c_str()), 0);
  setenv("TMP", " tmp", 1);
  unsetenv("TEMP");
  G.Config.CompressionCommand = "gzip -d -f";
  platform::Scripted.run_processes = true;
  platform::Scripted.script.file((folder / "102576.Z").string());
  Run_Numor_Command(G, 40212);
  platform::Scripted.run_processes = false;
  unsetenv("TMP");
  ASSERT_EQ(G.Store.nperfiles, 1) << (session.errors().empty() ? "" : session.errors()[0]);
  expect_qb3_profile(G, 1);
  const auto runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Slot(G, 1).display.file_name, "102576");
  EXPECT_TRUE(fs::is_empty(tmp));
}

// A pick given as a bare name (no folder) reads that file of the current folder, not a file of
// that name at the root.
TEST(Numors, ABareNameIsReadFromTheCurrentFolder) {
  Session session("numor_bare");
  Graviel2006_Job& G = session.G;
  numor_layouts::write_lines(session.dir / "102576", numor_layouts::qb3_numor(102576));
  platform::Scripted.script.file("102576").change(180, 1644, "2").push(180, 1);
  ASSERT_TRUE(Run_Numor_Command(G, 40212));
  ASSERT_EQ(G.Store.nperfiles, 1) << (session.errors().empty() ? "" : session.errors()[0]);
  expect_qb3_profile(G, 1);
}

TEST(Numors, InstrumentDialogListsFollowTheGroupAndType) {
  Session session("numor_instrument", platform::Script{}
                                          .change(180, 1642, "2")
                                          .change(180, 1643, "2")
                                          .push(180, 1));
  std::string instrument = "old";
  Select_Instrument_Dialog(instrument);
  EXPECT_EQ(instrument, "QT4");
  platform::Scripted.script.push(180, 2);
  Select_Instrument_Dialog(instrument);
  EXPECT_EQ(instrument, "");
}

// A move of the focus out of the group or type list is no change of it: the name picked stays.
TEST(Numors, InstrumentDialogKeepsThePickedNameWhenTheFocusLeavesAList) {
  struct Case {
    const char* what;
    platform::Script script;
    const char* instrument;
  };
  const Case cases[] = {
      {"out of the type list", platform::Script{}.change(180, 1644, "3").focus(180, 1643, 1644).push(180, 1), "QC5"},
      {"out of the group list",
       platform::Script{}.change(180, 1642, "2").change(180, 1644, "2").focus(180, 1642, 1643).push(180, 1), "QH1"},
  };
  for (const Case& c : cases) {
    Session session("numor_instrument_focus", c.script);
    std::string instrument;
    Select_Instrument_Dialog(instrument);
    EXPECT_EQ(instrument, c.instrument) << c.what;
    EXPECT_EQ(platform::Scripted.remaining(), 0u) << c.what;
  }
}

TEST(Numors, ARangeOfCompressedNumorsIsUnpackedReadAndCleanedUp) {
  Session session("numor_range");
  Graviel2006_Job& G = session.G;
  const fs::path data = session.dir / "numors", tmp = session.dir / "tmp";
  fs::create_directories(tmp);
  for (int n = 1; n <= 3; ++n) {
    const fs::path plain = data / fixfmt::I(n, 6, 6);
    numor_layouts::write_lines(plain, numor_layouts::qb3_numor(102576));
    ASSERT_EQ(std::system(("gzip -f -S .Z " + plain.string()).c_str()), 0);
  }
  setenv("TMP", tmp.c_str(), 1);
  unsetenv("TEMP");
  G.Config.CompressionCommand = "gzip -d -f";
  platform::Scripted.run_processes = true;
  platform::Scripted.script.change(182, 1659, data.string())
      .change(182, 1661, "1")
      .change(182, 1662, "3")
      .change(182, 1021, "1")
      .push(182, 1);
  Open_Instrument_Numors(G);
  platform::Scripted.run_processes = false;
  unsetenv("TMP");
  ASSERT_EQ(G.Store.nperfiles, 3);
  for (int k = 1; k <= 3; ++k) {
    expect_qb3_profile(G, k);
    EXPECT_EQ(Slot(G, k).display.file_name, (tmp / fixfmt::I(k, 6, 6)).string());
  }
  // The unpacked files and the compressed copies are gone from the temporary folder.
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_TRUE(fs::exists(data / "000002.Z"));
  const auto runs = platform::Scripted.of("process");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].argv, (std::vector<std::string>{"gzip", "-d", "-f", "000002.Z"}));
}

// The data folder typed loses its trailing blanks only: a leading blank names another folder.
TEST(Numors, ARangeIsReadFromTheDataFolderAsTyped) {
  Session session("numor_range_blank");
  Graviel2006_Job& G = session.G;
  const In_Folder in_folder(session.dir);
  numor_layouts::write_lines(session.dir / " numors" / "000001", numor_layouts::qb3_numor(102576));
  platform::Scripted.script.change(182, 1659, " numors  ").change(182, 1661, "1").change(182, 1662, "1").push(182, 1);
  Open_Instrument_Numors(G);
  ASSERT_EQ(G.Store.nperfiles, 1);
  expect_qb3_profile(G, 1);
  EXPECT_EQ(Slot(G, 1).display.file_name, " numors" + std::string(1, G.Config.PathSep) + "000001");
}

// A numor without counts is refused naming the path read, a leading blank of its folder included.
TEST(Numors, AnEmptyNumorIsRefusedNamingThePathAsRead) {
  Session session("numor_empty");
  Graviel2006_Job& G = session.G;
  const In_Folder in_folder(session.dir);
  using namespace numor_layouts;
  std::vector<double> f1(48, 0.0);
  f1[17] = 1.594;
  write_lines(session.dir / " numors" / "000001",
              join({r_block(1), a_block(header_text("QB3", "e", "d")), a_block("QB3 title"), s_block(), f_block(f1),
                    int_block('I', std::vector<int>(10, 3)), int_block('I', {90000, 45000, 10500})}));
  platform::Scripted.script.change(182, 1659, " numors").change(182, 1661, "1").change(182, 1662, "1").push(182, 1).box();
  Open_Instrument_Numors(G);
  EXPECT_EQ(G.Store.nperfiles, 0);
  ASSERT_EQ(session.errors().size(), 1u);
  const std::string path = " numors" + std::string(1, G.Config.PathSep) + "000001";
  EXPECT_NE(session.errors()[0].find("file: " + path + "\r"), std::string::npos) << session.errors()[0];
}

TEST(Numors, AMissingNumorEndsTheRangeWithTheReadersMessage) {
  Session session("numor_missing");
  Graviel2006_Job& G = session.G;
  const fs::path data = session.dir / "numors";
  numor_layouts::write_lines(data / "000001", numor_layouts::qb3_numor(102576));
  platform::Scripted.script.change(182, 1659, data.string()).change(182, 1661, "1").change(182, 1662, "2").push(182, 1).box();
  Open_Instrument_Numors(G);
  EXPECT_EQ(G.Store.nperfiles, 1);
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_FALSE(G.Store.Multi_File_Set_Loaded);  // no closing step after a read error
}

// The reader's message is shown less its trailing blanks only: its leading blank stays.
TEST(Numors, TheReadersMessageKeepsItsLeadingBlank) {
  Session session("numor_message_blank");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qz9";
  numor_layouts::write_lines(folder / "000001", numor_layouts::qb3_numor(102576));
  platform::Scripted.script.file((folder / "000001").string()).box();
  ASSERT_TRUE(Run_Numor_Command(G, 40212));
  EXPECT_EQ(G.Store.nperfiles, 0);
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_EQ(session.errors()[0], " Not Implemented for the Powder Instrument name: qz9");
}

// The numor commands stay usable in the contour and 3-D plots: a first numor that cannot be read
// there leaves the store empty and the window empty, without stopping the program.
TEST(Numors, AnUnreadableNumorFromAThreeDimensionalPlotLeavesAnEmptyWindow) {
  Session session("numor_from_3d");
  Graviel2006_Job& G = session.G;
  const fs::path data = session.dir / "numors";
  fs::create_directories(data);
  platform::Scripted.script.change(182, 1659, data.string()).change(182, 1661, "1").change(182, 1662, "1").push(182, 1).box();
  Slot(G, 1).display.file_name = "old.dat", G.Store.nperfiles = 1;
  G.Store.Plot_Mode = "graph3d";
  ASSERT_TRUE(Run_Numor_Command(G, 40211));
  EXPECT_EQ(G.Store.nperfiles, 0);
  ASSERT_EQ(session.errors().size(), 1u);  // the reader's message, no stop
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A pick of more names than a fixed selection text would hold loads every file; a profile's
// name is the file name cut to 60 characters.
TEST(Numors, ALongPickLoadsEveryFileAndNamesAreCutTo60) {
  Session session("numor_long_pick");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qb3";
  std::string pick = folder.string();
  const std::string long_name = "102576_" + std::string(60, 'a');
  numor_layouts::write_lines(folder / long_name, numor_layouts::qb3_numor(102576));
  pick += std::string(1, '\0') + long_name;
  for (int k = 0; k < 80; ++k) {
    const std::string name = std::to_string(200000 + k);
    numor_layouts::write_lines(folder / name, numor_layouts::qb3_numor(102576));
    pick += std::string(1, '\0') + name;
  }
  ASSERT_GT(pick.size(), 512u);
  platform::Scripted.script.file(pick);
  ASSERT_TRUE(Run_Numor_Command(G, 40212));
  ASSERT_EQ(G.Store.nperfiles, 81);
  EXPECT_EQ(Slot(G, 1).display.file_name, long_name.substr(0, 60));
  EXPECT_EQ(Slot(G, 81).display.file_name, "200079");
  expect_qb3_profile(G, 81);
}

// Headers of an instrument without a numor reader: the box, and no copy left in the temporary
// folder (a stale unpacked file would stand in for a later numor of the same name).
TEST(Numors, HeadersOfAnUnknownInstrumentLeaveNoCopy) {
  Session session("numor_unknown");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qz9", tmp = session.dir / "tmp";
  fs::create_directories(tmp);
  numor_layouts::write_lines(folder / "000001", numor_layouts::qb3_numor(102576));
  ASSERT_EQ(std::system(("gzip -f -S .Z " + (folder / "000001").string()).c_str()), 0);
  setenv("TMP", tmp.c_str(), 1);
  unsetenv("TEMP");
  G.Config.CompressionCommand = "gzip -d -f";
  G.Numors.Working_Folder = session.dir.string() + "/";
  platform::Scripted.run_processes = true;
  int viewer = 1;
  while (platform::Windows.count(viewer)) ++viewer;
  platform::Scripted.script.file((folder / "000001.Z").string()).box().event(platform::Event{platform::Event_Close_Request, 0, viewer});
  View_Numor_Header(G);
  platform::Scripted.run_processes = false;
  unsetenv("TMP");
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "Impossible to read Numor of Instrument qz9");
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_TRUE(fs::exists(folder / "000001.Z"));
}

// The instrument named by a folder loses its trailing blanks only: " qb3" has no header reader.
TEST(Numors, HeadersOfAnInstrumentWithALeadingBlankAreRefused) {
  Session session("numor_blank_instrument");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / " qb3";
  numor_layouts::write_lines(folder / "000001", numor_layouts::qb3_numor(102576));
  G.Numors.Working_Folder = session.dir.string() + "/";
  int viewer = 1;
  while (platform::Windows.count(viewer)) ++viewer;
  platform::Scripted.script.file((folder / "000001").string()).box().event(platform::Event{platform::Event_Close_Request, 0, viewer});
  View_Numor_Header(G);
  const auto boxes = platform::Scripted.of("box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].box.text, "Impossible to read Numor of Instrument  qb3");
}

TEST(Numors, HeadersOfTwoNumorsGoToOneScratchFileShownAndRemoved) {
  Session session("numor_headers");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qb3";
  for (int n : {102576, 102577}) numor_layouts::write_lines(folder / std::to_string(n), numor_layouts::qb3_numor(n));
  platform::Scripted.script.file(folder.string() + std::string(1, '\0') + "102576" + '\0' + "102577");
  G.Numors.Working_Folder = session.dir.string() + "/";
  // The viewer stays open over a command of the main window (dropped) until its own window is
  // closed.
  int viewer = 1;
  while (platform::Windows.count(viewer)) ++viewer;
  platform::Scripted.script.menu(40014).event(platform::Event{platform::Event_Close_Request, 0, viewer});
  View_Numor_Header(G);
  EXPECT_EQ(platform::Scripted.next, platform::Scripted.script.steps.size());  // the close was waited for
  EXPECT_EQ(platform::window(viewer), nullptr);
  EXPECT_EQ(G.Store.nperfiles, 0);
  EXPECT_FALSE(fs::exists(session.dir / "headerinfo.tmp"));
  // The viewer showed the two headers as the library writes them, one after the other.
  const std::string both = (session.dir / "both.txt").string();
  ASSERT_EQ(file_units::open(60, both, file_units::Mode::Write), file_units::IO_OK);
  for (int n : {102576, 102577}) {
    KSX_Instrm_Data::Powder_Numor_Type num;
    KSX_Instrm_Data::Read_Powder_Numor((folder / std::to_string(n)).string(), "QB3", num, true);
    KSX_Instrm_Data::Write_Powder_Numor_Info(num, 60);
  }
  file_units::close(60);
  const auto shown = platform::Scripted.of("text");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().detail.substr(shown.back().detail.find(' ') + 1), std::to_string(read_file(both).size()));
  EXPECT_NE(read_file(both).find("102577"), std::string::npos);
}

// A numor that cannot be read ends the header view with the reader's message: nothing is shown,
// and the scratch file stays as written, the record of the failed read included.
TEST(Numors, AnUnreadableNumorEndsTheHeaderViewUnshown) {
  Session session("numor_headers_missing");
  Graviel2006_Job& G = session.G;
  const fs::path folder = session.dir / "data" / "qb3";
  fs::create_directories(folder);
  platform::Scripted.script.file((folder / "000009").string()).box();
  G.Numors.Working_Folder = session.dir.string() + "/";
  View_Numor_Header(G);
  EXPECT_EQ(platform::Scripted.next, platform::Scripted.script.steps.size());
  EXPECT_EQ(session.errors().size(), 1u);
  EXPECT_TRUE(platform::Scripted.of("text").empty());  // no viewer
  const fs::path scratch = session.dir / "headerinfo.tmp";
  ASSERT_TRUE(fs::exists(scratch));
  EXPECT_NE(read_file(scratch.string()).find("Header Information about the NUMOR"), std::string::npos);
}

TEST(Numors, DataRetrievalInputFileHoldsTheOptionLine) {
  Session session("numor_harvel");
  Graviel2006_Job& G = session.G;
  const fs::path out = session.dir / "out";
  fs::create_directories(out);
  platform::Scripted.script.change(182, 1661, "123")
      .change(182, 1662, "130")
      .change(182, 1659, "/data/qb3 runs")
      .change(182, 1667, "1")
      .push(182, 1678)
      .file(out.string())
      .push(182, 1)
      .box();
  Harvel_Dialog_Result r;
  Harvel_Input_Dialog(G, r);
  EXPECT_EQ(r.instrument, "QB3");
  EXPECT_FALSE(r.file_only);
  EXPECT_EQ(read_file(out / "harvel.inp"), "-ins QB3 -dir \"/data/qb3 runs\" -num 123     130 -nor 10000.00 -fmt 1\n");
  // Only the input file, blocks of 5 numors, no monitor piece: the caller reads no numor.
  platform::Scripted.script.change(182, 1680, "1")
      .change(182, 1668, "99")
      .change(182, 1673, "0")
      .change(182, 1682, "1")
      .change(182, 1671, "5")
      .change(182, 1670, "second.inp")
      .push(182, 1)
      .box();
  Harvel_Input_Dialog(G, r);
  EXPECT_TRUE(r.file_only);
  // The folder chosen by the first dialog became the current folder.
  EXPECT_EQ(read_file(out / "second.inp"), "-ins QB3 -dir \"\" -num 0       0 -fmt 1 -add N 5\n");
  // The last numor below the first: no file.
  platform::Scripted.script.change(182, 1661, "5").change(182, 1662, "4").push(182, 1).box();
  Harvel_Input_Dialog(G, r);
  EXPECT_EQ(platform::Scripted.of("box").back().box.text, "No Numors for allocating are present!!!");
  // An input file named as the file of a loaded profile is refused, the profile's file kept.
  write_file(out / "loaded.dat", "10 1 1\n");
  Slot(G, 1).display.file_name = "loaded.dat", Slot(G, 1).display.directory = out.string();
  G.Store.nperfiles = 1;
  platform::Scripted.script.change(182, 1667, "1").change(182, 1670, "loaded.dat").push(182, 1).box();
  Harvel_Input_Dialog(G, r);
  EXPECT_EQ(read_file(out / "loaded.dat"), "10 1 1\n");
  ASSERT_FALSE(session.errors().empty());
  EXPECT_NE(session.errors().back().find("loaded.dat"), std::string::npos);
}

// A long input-file name and a long data folder are taken whole: the file written is the one
// named, and the folder read is the one typed.
TEST(Numors, DataRetrievalTakesLongNamesWhole) {
  Session session("numor_harvel_long");
  Graviel2006_Job& G = session.G;
  const std::string name = std::string(46, 'h') + ".inp";
  const std::string folder = "/" + std::string(600, 'd');
  write_file(session.dir / name.substr(0, 40), "kept\n");
  platform::Scripted.script.change(182, 1661, "1")
      .change(182, 1662, "2")
      .change(182, 1659, folder)
      .change(182, 1667, "1")
      .change(182, 1670, name)
      .push(182, 1)
      .box();
  Harvel_Dialog_Result r;
  Harvel_Input_Dialog(G, r);
  EXPECT_EQ(r.data_folder, folder);
  EXPECT_EQ(read_file(session.dir / name), "-ins QB3 -dir \"" + folder + "\" -num 1       2 -nor 10000.00 -fmt 1\n");
  EXPECT_EQ(read_file(session.dir / name.substr(0, 40)), "kept\n");
}

// The typed texts lose their trailing blanks only: a code text and a data folder typed with
// leading blanks keep them in the option line.
TEST(Numors, DataRetrievalOptionLineKeepsLeadingBlanksOfTypedTexts) {
  Session session("numor_harvel_blanks");
  Graviel2006_Job& G = session.G;
  platform::Scripted.script.change(182, 1661, "1")
      .change(182, 1662, "2")
      .change(182, 1659, " runs  ")
      .change(182, 1667, "1")
      .change(182, 1675, "1")
      .change(182, 1676, "  AB  ")
      .push(182, 1)
      .box();
  Harvel_Dialog_Result r;
  Harvel_Input_Dialog(G, r);
  EXPECT_EQ(read_file(session.dir / "harvel.inp"),
            "-ins QB3 -dir \" runs\" -num 1       2 -nor 10000.00 -fmt 1 -cod \"  AB\"\n");
}

TEST(Numors, BrowsingTheDataFolderWidensTheNumorRange) {
  Session session("numor_browse");
  Graviel2006_Job& G = session.G;
  const fs::path data = session.dir / "runs";
  fs::create_directories(data);
  for (const char* n : {"000100", "000150.Z", "notes.txt"}) write_file(data / n, "x");
  fs::create_directories(data / "000300");  // a folder, not a numor file
  platform::Scripted.script.push(182, 1660).file(data.string()).push(182, 2);
  Harvel_Dialog_Result r;
  Harvel_Input_Dialog(G, r);
  int first = 0, last = 0;
  for (const auto& f : platform::Scripted.of("field")) {
    if (f.detail.find("1661") != std::string::npos) first = f.detail.find("100") != std::string::npos;
    if (f.detail.find("1662") != std::string::npos) last = f.detail.find("150") != std::string::npos;
  }
  EXPECT_TRUE(first && last);
  EXPECT_EQ(r.instrument, "");  // cancelled
  // A data folder beyond its 512 characters is kept whole: cut, it would be another folder.
  platform::Scripted.script.change(182, 1659, std::string(600, 'd')).push(182, 1);
  Harvel_Input_Dialog(G, r);
  EXPECT_EQ(r.data_folder, std::string(600, 'd'));
}

}  // namespace
}  // namespace graviel2006::testing
