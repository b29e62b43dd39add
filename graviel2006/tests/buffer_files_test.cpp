// Buffer files: the data files of the store saved as a list and loaded again in one step.
#include <algorithm>

#include "graviel2006/io/buffer_files.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006_test_support.h"
#include "patterns/tests/pattern_layouts.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

namespace pl = pattern_layouts;

TEST(BufferFiles, SavedListLoadsTheSameProfilesAgain) {
  Session session("buffer_round");
  Graviel2006_Job& G = session.G;
  for (int k = 1; k <= 3; ++k) {
    pl::Source s = pl::peak_source(30, 10.0 + k, 0.05);
    write_file(session.dir / ("p" + std::to_string(k) + ".xys"), pl::xysigma(s));
    Open_Data_Files(G, (session.dir / ("p" + std::to_string(k) + ".xys")).string());
  }
  ASSERT_EQ(G.Store.nperfiles, 3);
  const Profile_Slot third = Slot(G, 3);  // a copy: growing the store moves its slots
  Slot(G, 4) = third;
  Slot(G, 4).display.kind = "PRF";  // not listed
  Slot(G, 5) = third;
  Slot(G, 5).display.kind = " DATA";  // another kind: not listed
  G.Store.nperfiles = 5;
  const auto before = G.Store.Profiles;
  platform::Scripted.script.file((session.dir / "set.buf").string());
  Write_Buffer_File(G);
  EXPECT_EQ(read_file(session.dir / "set.buf"), session.dir.string() + "/p1.xys\n" + session.dir.string() + "/p2.xys\n" +
                                                     session.dir.string() + "/p3.xys\n");
  Close_All_Profiles(G);
  Set_Menus_None(G);
  platform::Scripted.script.dialog(104, {{1009, "1"}, {1001, "0"}}, 1);
  Load_Buffer_File(G, (session.dir / "set.buf").string());
  ASSERT_EQ(G.Store.nperfiles, 3);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(Slot(G, k).display.file_name, before[static_cast<std::size_t>(k - 1)].display.file_name);
    // The same points (the arrays of a listed file keep the length the library gave them).
    const Diffraction_Pattern& was = before[static_cast<std::size_t>(k - 1)].pattern;
    ASSERT_EQ(Slot(G, k).pattern.npts, was.npts);
    const auto n = static_cast<std::ptrdiff_t>(was.npts);
    EXPECT_TRUE(std::equal(was.y.begin(), was.y.begin() + n, Slot(G, k).pattern.y.begin()));
    EXPECT_EQ(Slot(G, k).display.kind, "DATA");
  }
  EXPECT_TRUE(G.Store.Multi_File_Set_Loaded);
  EXPECT_EQ(G.Config.Recent_Files[0], (session.dir / "set.buf").string());

  // Saving over it asks first; No keeps the file.
  platform::Scripted.script.file((session.dir / "set.buf").string()).box(platform::Answer_No);
  G.Store.nperfiles = 1;
  Write_Buffer_File(G);
  const std::string kept = read_file(session.dir / "set.buf");
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 3);
}

// A listed file's arrays are left as the library read them: the buffer load does not cut them
// to the point count (a file with header lines gives the reader longer arrays than its points).
TEST(BufferFiles, ListedProfilesKeepTheArraysAsTheLibraryReadThem) {
  Session session("buffer_arrays", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  const auto path = session.dir / "a.xys";
  write_file(path, pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / "a.buf", "a.xys\n");
  Load_Buffer_File(G, (session.dir / "a.buf").string());
  ASSERT_EQ(G.Store.nperfiles, 1);
  Diffraction_Pattern read;
  KSX_Diffraction_Patterns::Read_Diffraction_Pattern(path.string(), read, Format_Keyword(G.Store.Data_Format_Number));
  ASSERT_FALSE(KSX_Diffraction_Patterns::Pattern_Error);
  ASSERT_GT(read.x.size(), static_cast<std::size_t>(read.npts));
  const Diffraction_Pattern& p = Slot(G, 1).pattern;
  EXPECT_EQ(p.npts, read.npts);
  EXPECT_EQ(p.x.size(), read.x.size());
  EXPECT_EQ(p.y.size(), read.y.size());
}

// A buffer list is never written over a data file of the profiles open (even when the user would
// confirm): that data file stays as it was.
TEST(BufferFiles, ABufferListIsNotWrittenOverAnOpenDataFile) {
  Session session("buffer_onto_data");
  Graviel2006_Job& G = session.G;
  const std::string data = pl::xysigma(pl::peak_source(20));
  write_file(session.dir / "a.xys", data);
  Open_Data_Files(G, (session.dir / "a.xys").string());
  ASSERT_EQ(G.Store.nperfiles, 1);
  platform::Scripted.script.file((session.dir / "a.xys").string()).box().box();
  Write_Buffer_File(G);
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_NE(session.errors()[0].find("Error writing file: "), std::string::npos) << session.errors()[0];
  EXPECT_EQ(read_file(session.dir / "a.xys"), data);
}

TEST(BufferFiles, BareNamesHeadersBlankLinesAndBadFiles) {
  Session session("buffer_list", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  for (const char* n : {"a.xys", "b.xys", "c.xys"}) write_file(session.dir / n, pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / "list.buf", "! set of three\nTITLE First title\nCOMMENT   Heating run\na.xys\nb.xys\n\nc.xys\n");
  Load_Buffer_File(G, (session.dir / "list.buf").string());
  EXPECT_EQ(G.Store.nperfiles, 2);  // the blank line ends the list
  EXPECT_EQ(Slot(G, 1).display.file_name, "a.xys");
  EXPECT_EQ(Slot(G, 1).display.directory, "");
  EXPECT_EQ(G.Preferences.DisplayPreferences.Title2DMulti, "  Heating run");  // from character 9 on

  // A listed file that cannot be read: its message; the profiles of the list read before it go
  // and the files after it are not read, but the profiles the store held before the load stay.
  write_file(session.dir / "bad.xys", "Title\n10.0 100 10\n10.1 abc 10\n");
  write_file(session.dir / "bad.buf", "c.xys\nbad.xys\na.xys\n");
  platform::Scripted.script.dialog(104, {{1009, "1"}, {1001, "0"}}, 1).box();
  Load_Buffer_File(G, (session.dir / "bad.buf").string());
  EXPECT_EQ(G.Store.nperfiles, 2);
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_NE(session.errors()[0].find("ERROR Opening file: bad.xys"), std::string::npos);
  EXPECT_NE(session.errors()[0].find("line 3"), std::string::npos);
  EXPECT_EQ(Slot(G, 2).display.file_name, "b.xys");
  EXPECT_FALSE(G.Store.Multi_File_Set_Loaded);

  // Into an empty store the same list leaves the store empty.
  Close_All_Profiles(G);
  platform::Scripted.script.dialog(104, {{1009, "1"}, {1001, "0"}}, 1).box();
  Load_Buffer_File(G, (session.dir / "bad.buf").string());
  EXPECT_EQ(G.Store.nperfiles, 0);
  EXPECT_FALSE(G.Store.Multi_File_Set_Loaded);
}

// A file line whose first item is empty (led by a comma, or a line of tabs, which is no blank
// line) is a file line all the same: its empty name is sought and fails with the open message,
// and the list ends there.
TEST(BufferFiles, AFileLineWithAnEmptyFirstItemFailsToOpen) {
  Session session("buffer_comma");
  Graviel2006_Job& G = session.G;
  for (const char* n : {"a.xys", "b.xys"}) write_file(session.dir / n, pl::xysigma(pl::peak_source(20)));
  for (const char* line : {", b.xys", "\t\t", " \t "}) {
    SCOPED_TRACE(line);
    Close_All_Profiles(G);
    const std::size_t before = session.errors().size();
    write_file(session.dir / "comma.buf", std::string("a.xys\n") + line + "\nb.xys\n");
    platform::Scripted.script.dialog(104, {{1009, "1"}, {1001, "0"}}, 1).box();
    Load_Buffer_File(G, (session.dir / "comma.buf").string());
    ASSERT_EQ(session.errors().size(), before + 1);
    EXPECT_EQ(session.errors()[before].rfind("ERROR Opening file: \n", 0), 0u) << session.errors()[before];
    EXPECT_EQ(G.Store.nperfiles, 0);
  }
}

// A header line is told by its first character after the leading blanks; a tab is not a blank, so
// a tab before "!" or "TITLE" makes the line the first file line, and a file of that name is
// sought.
TEST(BufferFiles, ATabBeforeACommentOrTitleMakesAFileLine) {
  Session session("buffer_tabs");
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "a.xys", pl::xysigma(pl::peak_source(20)));
  const struct {
    const char* header;
    const char* name;
  } cases[] = {{"\t! a tabbed note\n", "!"}, {"\tTITLE Tabbed title\n", "TITLE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Close_All_Profiles(G);
    const std::size_t before = session.errors().size();
    G.Preferences.DisplayPreferences.Title2DMulti = "Plot multi file";
    write_file(session.dir / "tabs.buf", std::string("  ! a note\n") + c.header + "a.xys\n");
    platform::Scripted.script.dialog(104, {{1009, "1"}, {1001, "0"}}, 1).box();
    Load_Buffer_File(G, (session.dir / "tabs.buf").string());
    EXPECT_EQ(G.Store.nperfiles, 0);
    ASSERT_EQ(session.errors().size(), before + 1);
    const std::string error = session.errors()[before];
    EXPECT_EQ(error.rfind(std::string("ERROR Opening file: ") + c.name + "\n", 0), 0u) << error;
    EXPECT_EQ(G.Preferences.DisplayPreferences.Title2DMulti, "Plot multi file");
  }
}

// Profiles loaded by bare names are saved as bare names, so that the list saved beside the data
// loads the same files again (with the folder's separator before them they would be files of the
// root folder).
TEST(BufferFiles, BareNamesAreSavedAsBareNames) {
  Session session("buffer_bare_save", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  for (const char* n : {"a.xys", "b.xys"}) write_file(session.dir / n, pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / "list.buf", "a.xys\nb.xys\n");
  Load_Buffer_File(G, (session.dir / "list.buf").string());
  ASSERT_EQ(G.Store.nperfiles, 2);
  platform::Scripted.script.file((session.dir / "again.buf").string());
  Write_Buffer_File(G);
  EXPECT_EQ(read_file(session.dir / "again.buf"), "a.xys\nb.xys\n");
  Close_All_Profiles(G);
  platform::Scripted.script.dialog(104, {{1009, "1"}, {1001, "0"}}, 1);
  Load_Buffer_File(G, (session.dir / "again.buf").string());
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 2);
  EXPECT_EQ(Slot(G, 2).display.file_name, "b.xys");
}

// A full path, a bare name in quotes with more after it and a name with a folder: the bare name
// is found in the buffer file's folder, a line with a folder is the path itself.
TEST(BufferFiles, BareNamesFromTheBufferFilesFolderAndPathsAsTheyStand) {
  Session session("buffer_items", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(session.dir / "sub");
  std::filesystem::create_directories(session.dir / "lists");
  for (const char* n : {"a.xys", "lists/run 2.xys", "sub/c.xys"}) write_file(session.dir / n, pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / "lists" / "items.buf", session.dir.string() + "/a.xys\n\"run 2.xys\", 20K\nsub/c.xys\n");
  Load_Buffer_File(G, (session.dir / "lists" / "items.buf").string());
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 3);
  EXPECT_EQ(Slot(G, 1).display.file_name, "a.xys");
  EXPECT_EQ(Slot(G, 1).display.directory, session.dir.string());
  EXPECT_EQ(Slot(G, 2).display.file_name, "run 2.xys");
  EXPECT_EQ(Slot(G, 2).display.directory, "");
  EXPECT_EQ(Slot(G, 3).display.file_name, "c.xys");
  EXPECT_EQ(Slot(G, 3).display.directory, "sub");
}

// A buffer file named without a folder is in the current folder, and so are its bare names (an
// empty folder would look for them in the root folder).
TEST(BufferFiles, ABufferNamedWithoutAFolderFindsItsNamesInTheCurrentFolder) {
  Session session("buffer_here", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "a.xys", pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / "here.buf", "a.xys\n");
  Load_Buffer_File(G, "here.buf");
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).display.file_name, "a.xys");
}

// The name handed over loses its trailing blanks only: a leading blank is part of the name.
TEST(BufferFiles, TheBufferFilesNameKeepsItsLeadingBlank) {
  Session session("buffer_lead", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "a.xys", pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / " here.buf", "a.xys\n");
  Load_Buffer_File(G, " here.buf  ");
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).display.file_name, "a.xys");
  EXPECT_EQ(G.Config.Recent_Files[0], " here.buf");
}

// A name in apostrophes is one item as a name in quotes is: its blank stays in the name.
TEST(BufferFiles, ANameInApostrophesMayHoldBlanks) {
  Session session("buffer_apostrophes", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "run 2.xys", pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / "quoted.buf", "'run 2.xys' 20K\n");
  Load_Buffer_File(G, (session.dir / "quoted.buf").string());
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(Slot(G, 1).display.file_name, "run 2.xys");
}

// The path of a listed name and the name in the open message lose their trailing blanks only: a
// buffer file in a folder whose name begins with a blank finds its bare names there, and a quoted
// name's leading blank is shown.
TEST(BufferFiles, ListedPathsAndNamesKeepTheirLeadingBlanks) {
  Session session("buffer_lead_paths", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(session.dir / " lists");
  for (const char* n : {" lists/a.xys", " lists/ b.xys"}) write_file(session.dir / n, pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / " lists" / "set.buf", "a.xys\n\" b.xys\"\n");
  Load_Buffer_File(G, " lists/set.buf");
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 2);
  EXPECT_EQ(Slot(G, 2).display.file_name, " b.xys");

  write_file(session.dir / " lists" / "bad.buf", "\" c.xys\"\n");
  platform::Scripted.script.dialog(104, {{1009, "1"}, {1001, "0"}}, 1).box();
  Load_Buffer_File(G, " lists/bad.buf");
  ASSERT_EQ(session.errors().size(), 1u);
  EXPECT_EQ(session.errors()[0].rfind("ERROR Opening file:  c.xys\n", 0), 0u) << session.errors()[0];
}

// A line with a folder is the whole line: its leading blank stays in the path and the folder, and
// the name is the first item after the last separator, the blanks before it skipped.
TEST(BufferFiles, ALineWithAFolderIsTheWholeLine) {
  Session session("buffer_whole_line", platform::Script{}.dialog(104, {{1009, "1"}, {1001, "0"}}, 1));
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(session.dir / " sub");
  std::filesystem::create_directories(session.dir / "sub");
  for (const char* n : {" sub/c.xys", "sub/ d.xys"}) write_file(session.dir / n, pl::xysigma(pl::peak_source(20)));
  write_file(session.dir / "lines.buf", " sub/c.xys\nsub/ d.xys\n");
  Load_Buffer_File(G, "lines.buf");
  EXPECT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 2);
  EXPECT_EQ(Slot(G, 1).display.directory, " sub");
  EXPECT_EQ(Slot(G, 1).display.file_name, "c.xys");
  EXPECT_EQ(Slot(G, 2).display.directory, "sub");
  EXPECT_EQ(Slot(G, 2).display.file_name, "d.xys");
}

}  // namespace
}  // namespace graviel2006::testing
