// Opening pattern files: every format of the format dialog, read from small files written in
// their layouts; bad files refused with the file and line named and the store left as it was.
#include <memory>
#include <cmath>

#include "graviel2006/io/buffer_files.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006_test_support.h"
#include "patterns/tests/pattern_layouts.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

namespace pl = pattern_layouts;

struct Format_Case {
  int format;             // button of the format dialog; 0: chosen by the .xy name
  const char* file;
  std::string (*layout)(const pl::Source&);
  double x_scale;         // abscissa of the file per abscissa of the source
  int points = 0;         // points the reader keeps (0: all of them)
};

std::string tof_bank(const pl::Source& s) { return pl::gsas_tof(s, 1, 1); }

TEST(OpeningDataFiles, EachFormatOfTheDialogLoadsThePointsOfItsFile) {
  const pl::Source s = pl::peak_source(50);  // whole lines of ten for the layouts that need them
  const std::vector<Format_Case> cases = {
      {1, "free.dat", pl::free_format, 1},   {2, "qb3.dat", pl::qb3, 1},
      {3, "nls.dat", pl::nls, 1, 40},            {4, "k53.dat", pl::k53, 1},
      {5, "qa7.dat", pl::qa7, 1},            {6, "oldqa7.dat", pl::old_qa7, 1},
      {7, "hrpt.dat", pl::hrpt, 1},          {8, "socabim.uxd", pl::socabim, 1},
      {9, "xysigma.dat", pl::xysigma, 1},    {10, "gsas.gsa", pl::gsas_std, 1},
      {11, "tof.gss", tof_bank, 1},          {12, "panalytical.csv", pl::csv, 1},
      {13, "timevar.dat", pl::timevar, 1},   {0, "chosen_by_name.xye", pl::xysigma_plain, 1},
  };
  for (const Format_Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::Script script;
    if (c.format != 0) script.dialog(104, {{1000 + c.format, "1"}}, 1);
    Session session(std::string("fmt") + std::to_string(c.format), script);
    Graviel2006_Job& G = session.G;
    write_file(session.dir / c.file, c.layout(s));
    Open_Data_Files(G, (session.dir / c.file).string());
    EXPECT_TRUE(session.errors().empty()) << (session.errors().empty() ? "" : session.errors()[0]);
    ASSERT_EQ(G.Store.nperfiles, 1);
    const Profile_Slot& slot = Slot(G, 1);
    const int points = c.points ? c.points : s.n();
    ASSERT_GE(slot.pattern.npts, points);
    for (int i = 0; i < points; i += 11) {
      EXPECT_NEAR(slot.pattern.x[static_cast<std::size_t>(i)], c.x_scale * s.x(i), 1e-3 * c.x_scale) << i;
      EXPECT_NEAR(slot.pattern.y[static_cast<std::size_t>(i)], s.y[static_cast<std::size_t>(i)], 0.51) << i;
    }
    EXPECT_EQ(slot.display.file_name, c.file);
    EXPECT_EQ(slot.display.directory, session.dir.string());
    EXPECT_EQ(slot.display.kind.substr(0, 10), "DATA      ");
    EXPECT_EQ(slot.display.kind.substr(10), Format_Keyword(c.format == 0 ? 9 : c.format));
    EXPECT_EQ(G.Config.Recent_Files[0], (session.dir / c.file).string());
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
  }
}

TEST(OpeningDataFiles, IsisFileGivesOneProfilePerBank) {
  Session session("isis", platform::Script{}.dialog(104, {{1014, "1"}}, 1));
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "banks.dat",
             "Three banks\nfac_y 1.0\nBANK 1\n1000 10 1\n1010 20 2\n1020 30 1\n0 0 0\nBANK 2\n2000 40 2\n2010 50 2\n"
             "2020 60 2\n0 0 0\nBANK 3\n3000 70 2\n3010 80 2\n3020 90 2\n");
  Open_Data_Files(G, (session.dir / "banks.dat").string());
  ASSERT_EQ(G.Store.nperfiles, 3);
  for (int b = 1; b <= 3; ++b) {
    EXPECT_EQ(Slot(G, b).display.file_name, "banks.dat");
    // The bank's path field takes the file's name; its name field stays as the reader gave it,
    // as that of a file of one pattern does.
    EXPECT_EQ(Slot(G, b).pattern.file_path, "banks.dat");
    EXPECT_EQ(Slot(G, b).pattern.file_name, (session.dir / "banks.dat").string());
    EXPECT_DOUBLE_EQ(Slot(G, b).pattern.x[0], 1000.0 * b);
    EXPECT_DOUBLE_EQ(Slot(G, b).pattern.y[2], 30.0 * b);
  }
  EXPECT_EQ(G.Store.xspace, "TOF");
  EXPECT_EQ(G.Config.Recent_Files[0], (session.dir / "banks.dat").string());
  EXPECT_EQ(G.Config.Recent_Files[1], "-");  // the path once, whatever the number of banks
}

TEST(OpeningDataFiles, CancelledFormatDialogLoadsNothing) {
  Session session("cancel", platform::Script{}.dialog(104, {}, 2));
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "a.dat", pl::free_format(pl::peak_source()));
  Open_Data_Files(G, (session.dir / "a.dat").string());
  EXPECT_EQ(G.Store.nperfiles, 0);
  EXPECT_TRUE(session.errors().empty());
}

// Only the file names choose the x, y, sigma format: a folder named with ".xy" still asks.
TEST(OpeningDataFiles, AFolderNamedWithXyStillAsksTheFormat) {
  Session session("xyfolder", platform::Script{}.dialog(104, {{1001, "1"}}, 1));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(session.dir / "run.xy_files");
  write_file(session.dir / "run.xy_files" / "a.dat", pl::free_format(pl::peak_source()));
  Open_Data_Files(G, (session.dir / "run.xy_files" / "a.dat").string());
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).display.kind.substr(10), "FreeFormat");
}

// A name that is empty once cut from the list is still read, and its failure shown.
TEST(OpeningDataFiles, AnEmptyNameAfterTheFolderIsReportedNotSkipped) {
  Session session("emptyname", platform::Script{}.dialog(104, {{1001, "1"}}, 1).box());
  Graviel2006_Job& G = session.G;
  Open_Data_Files(G, session.dir.string() + G.Config.PathSep);
  EXPECT_EQ(G.Store.nperfiles, 0);
  const auto errors = session.errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("ERROR in file: \n", 0), 0u) << errors[0];
}

// The store filling up within a file's banks ends the whole selection with one message.
TEST(OpeningDataFiles, TheStoreFillingUpInAFilesBanksReadsNoFurtherFile) {
  Session session("isisfull", platform::Script{}.dialog(104, {{1014, "1"}}, 1).box().box());
  Graviel2006_Job& G = session.G;
  const std::string banks =
      "Two banks\nfac_y 1.0\nBANK 1\n1000 10 1\n1010 20 2\n1020 30 1\n0 0 0\nBANK 2\n2000 40 2\n2010 50 2\n2020 60 2\n";
  write_file(session.dir / "first.dat", banks);
  write_file(session.dir / "second.dat", banks);
  G.Store.Profiles.resize(MaxProfiles);
  G.Store.nperfiles = MaxProfiles - 1;
  Open_Data_Files(G, session.dir.string() + '\0' + "first.dat" + '\0' + "second.dat");
  EXPECT_EQ(G.Store.nperfiles, MaxProfiles);
  EXPECT_EQ(Slot(G, MaxProfiles).display.file_name, "second.dat");
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_EQ(session.errors()[0], "The maximum number of profiles has been attained!");
}

TEST(OpeningDataFiles, MultipleSelectionLoadsInReverseOrder) {
  platform::Script script;
  Session session("multi", script);
  Graviel2006_Job& G = session.G;
  for (const char* n : {"a.xys", "b.xys", "c.xys"}) write_file(session.dir / n, pl::xysigma(pl::peak_source()));
  Open_Data_Files(G, session.dir.string() + std::string(1, '\0') + "a.xys" + '\0' + "b.xys" + '\0' + "c.xys" + '\0' + '\0');
  ASSERT_EQ(G.Store.nperfiles, 3);
  EXPECT_EQ(Slot(G, 1).display.file_name, "c.xys");
  EXPECT_EQ(Slot(G, 2).display.file_name, "b.xys");
  EXPECT_EQ(Slot(G, 3).display.file_name, "a.xys");
  EXPECT_TRUE(G.Store.Multi_File_Set_Loaded);
}

// Names are trimmed of trailing blanks only: a selected name that begins with a blank opens that
// file (not the one without the blank), and a buffer list saves it as it was opened.
TEST(OpeningDataFiles, ANameThatBeginsWithABlankOpensThatFile) {
  Session session("lead_blank");
  Graviel2006_Job& G = session.G;
  write_file(session.dir / " lead.xys", pl::xysigma(pl::peak_source()));
  Open_Data_Files(G, session.dir.string() + std::string(1, '\0') + " lead.xys" + '\0');
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).display.file_name, " lead.xys");
  EXPECT_EQ(G.Config.Recent_Files[0], session.dir.string() + "/ lead.xys");
  platform::Scripted.script.file((session.dir / "set.buf").string());
  Write_Buffer_File(G);
  EXPECT_EQ(read_file(session.dir / "set.buf"), session.dir.string() + "/ lead.xys\n");
}

// A folder beyond 200 characters is kept whole, named with the file or as the current folder:
// the file loaded is the one named, not the one that the folder's first 200 characters name.
TEST(OpeningDataFiles, AFolderBeyond200CharactersIsKeptWhole) {
  for (const bool bare : {false, true}) {
    SCOPED_TRACE(bare ? "named without a folder" : "named with its folder");
    Session session(bare ? "long_here" : "long_named", platform::Script{}.box());
    Graviel2006_Job& G = session.G;
    std::filesystem::path deep = session.dir;
    while (deep.string().size() <= 200) deep /= std::string(40, 'd');
    std::filesystem::create_directories(deep);
    write_file(deep / "a.xys", pl::xysigma(pl::peak_source(45)));
    // Another file at the path that the cut folder would name.
    const std::filesystem::path cut_folder = deep.string().substr(0, 200);
    std::filesystem::create_directories(cut_folder);
    write_file(cut_folder / "a.xys", pl::xysigma(pl::peak_source(30)));
    if (bare) std::filesystem::current_path(deep);
    Open_Data_Files(G, bare ? std::string("a.xys") : (deep / "a.xys").string());
    EXPECT_TRUE(session.errors().empty()) << (session.errors().empty() ? "" : session.errors()[0]);
    ASSERT_EQ(G.Store.nperfiles, 1);
    EXPECT_EQ(Slot(G, 1).pattern.npts, 45);
    EXPECT_EQ(Slot(G, 1).display.directory, deep.string());
  }
}

// Every name of a multiple selection is loaded, also past the first 200 characters after the
// folder: none is cut or dropped.
TEST(OpeningDataFiles, TheSelectorsNamesAreAllLoaded) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("graviel2006_several_" + std::to_string(::getpid()))).string();
  // Twelve names of 30 characters, 371 characters with their separators.
  std::string answer = dir + '\0';
  for (int k = 1; k <= 12; ++k) answer += "temperature_series_run_" + std::to_string(100 + k) + ".xys" + '\0';
  Session session("several", platform::Script{}.file(answer).box());
  Graviel2006_Job& G = session.G;
  ASSERT_EQ(session.dir.string(), dir);
  for (int k = 1; k <= 12; ++k)
    write_file(session.dir / ("temperature_series_run_" + std::to_string(100 + k) + ".xys"), pl::xysigma(pl::peak_source()));
  Open_Data_Files(G, "");
  const auto asked = platform::Scripted.of("file-dialog");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].detail.rfind("Select data files to open (several files) -> ", 0), 0u);
  EXPECT_TRUE(session.errors().empty()) << (session.errors().empty() ? "" : session.errors()[0]);
  ASSERT_EQ(G.Store.nperfiles, 12);
  EXPECT_EQ(Slot(G, 1).display.file_name, "temperature_series_run_112.xys");
  EXPECT_EQ(Slot(G, 12).display.file_name, "temperature_series_run_101.xys");
}

// Bad files: each gives one error box that names the file (and the line where the reader knows
// it); the profiles loaded before stay as they were.
TEST(OpeningDataFiles, BadFilesAreRefusedAndTheLoadedProfilesStay) {
  const pl::Source s = pl::peak_source();
  std::string decreasing = "Falling\n";
  for (int i = 0; i < 5; ++i) decreasing += std::to_string(50 - i) + " 100 10\n";
  struct Bad {
    const char* file;
    std::string text;
    std::vector<std::string> expected;  // pieces of the message
  } cases[] = {
      {"decreasing.xys", decreasing, {"ERROR Opening file: decreasing.xys", "xmin value >= xmax value"}},
      {"letters.xys", "Title\n10.0 100 10\n10.1 abc 10\n", {"ERROR in file: letters.xys", "line 3"}},
      {"empty.xys", "", {"ERROR in file: empty.xys"}},
      {"missing.xys", "", {"ERROR in file: missing.xys"}},
  };
  Session session("bad");
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "good.xys", pl::xysigma(s));
  Open_Data_Files(G, (session.dir / "good.xys").string());
  ASSERT_EQ(G.Store.nperfiles, 1);
  const std::vector<double> y_before = Slot(G, 1).pattern.y;
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.file);
    if (std::string(b.file) != "missing.xys") write_file(session.dir / b.file, b.text);
    const std::size_t before = session.errors().size();
    platform::Scripted.script.box();
    Open_Data_Files(G, (session.dir / b.file).string());
    ASSERT_EQ(session.errors().size(), before + 1);
    for (const std::string& piece : b.expected) EXPECT_NE(session.errors().back().find(piece), std::string::npos) << session.errors().back();
    EXPECT_EQ(G.Store.nperfiles, 1);
    EXPECT_EQ(Slot(G, 1).pattern.y, y_before);
    EXPECT_EQ(Slot(G, 1).display.file_name, "good.xys");
  }
}

TEST(OpeningDataFiles, AProfileOfAnotherScatteringVariableIsRefused) {
  Session session("xspace", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "angles.xys", pl::xysigma(pl::peak_source()));
  write_file(session.dir / "tof.xys", pl::xysigma(pl::peak_source(45, 5000.0, 10.0)));
  Open_Data_Files(G, (session.dir / "angles.xys").string());
  Open_Data_Files(G, (session.dir / "tof.xys").string());
  EXPECT_EQ(G.Store.nperfiles, 1);
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_NE(session.errors()[0].find("It is not possible to merge different scattering variables"), std::string::npos);
}

TEST(OpeningDataFiles, TheStoreHoldsAtMostTwoThousandProfiles) {
  Session session("full", platform::Script{}.box());
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "one.xys", pl::xysigma(pl::peak_source(12)));
  Open_Data_Files(G, (session.dir / "one.xys").string());
  ASSERT_EQ(G.Store.nperfiles, 1);
  const Profile_Slot one = Slot(G, 1);
  G.Store.Profiles.resize(MaxProfiles, one);
  G.Store.nperfiles = MaxProfiles;
  Open_Data_Files(G, (session.dir / "one.xys").string());
  EXPECT_EQ(G.Store.nperfiles, MaxProfiles);
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_EQ(session.errors()[0], "The maximum number of profiles has been attained!");
}

// Long patterns load whole, whatever their length, and a shorter one after them reads right:
// the free format and the x, y, sigma files (by the format dialog and by the .xy name), through
// the library's readers.
TEST(OpeningDataFiles, LongPatternsLoadWholeAndAShorterOneAfterThemReadsRight) {
  struct Case {
    int format;  // button of the format dialog; 0: chosen by the .xy name
    const char* file;
    std::string (*layout)(const pl::Source&);
    int points;
  };
  const Case cases[] = {
      {1, "free.dat", pl::free_format, 70000},
      {9, "xysigma.dat", pl::xysigma, 70000},
      {0, "million.xy", pl::xysigma_plain, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::Script script;
    if (c.format != 0) script.dialog(104, {{1000 + c.format, "1"}}, 1).dialog(104, {{1000 + c.format, "1"}}, 1);
    Session session(std::string("long") + std::to_string(c.format), script);
    Graviel2006_Job& G = session.G;
    const pl::Source big = pl::peak_source(c.points, 10.0, c.points > 100000 ? 0.0001 : 0.001);
    const pl::Source small = pl::peak_source(30, 20.0, 0.01);
    const std::string small_file = c.format != 0 ? "small.dat" : "small.xy";
    write_file(session.dir / c.file, c.layout(big));
    write_file(session.dir / small_file, c.layout(small));
    Open_Data_Files(G, (session.dir / c.file).string());
    Open_Data_Files(G, (session.dir / small_file).string());
    EXPECT_TRUE(session.errors().empty()) << (session.errors().empty() ? "" : session.errors()[0]);
    ASSERT_EQ(G.Store.nperfiles, 2);
    for (const auto& [slot, s] : {std::pair<int, const pl::Source&>{1, big}, {2, small}}) {
      const Diffraction_Pattern& p = Slot(G, slot).pattern;
      ASSERT_EQ(p.npts, s.n()) << "slot " << slot;
      const auto last = static_cast<std::size_t>(s.n() - 1);
      EXPECT_NEAR(p.x[last], s.x(s.n() - 1), 1e-4) << "slot " << slot;
      EXPECT_NEAR(p.y[last], s.y[last], 0.51) << "slot " << slot;
      EXPECT_NEAR(p.y[last / 2], s.y[last / 2], 0.51) << "slot " << slot;
    }
  }
}

}  // namespace
}  // namespace graviel2006::testing
