// The recent-file list: its order, its file between runs, its menu entries and reopening.
#include "graviel2006/io/data_files.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006_test_support.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

std::string label(int item) { return platform::Resources.menus.at(30001).item(item)->text; }
bool greyed(int item) { return platform::Resources.menus.at(30001).item(item)->greyed; }

TEST(RecentFiles, OrderFileAndMenuEntries) {
  Session session("recent");
  Graviel2006_Job& G = session.G;
  G.Config.Start_Directory = session.dir.string();
  Add_Recent_File(G, "A.dat");
  Add_Recent_File(G, "B.dat");
  Add_Recent_File(G, "A.dat");  // already second: the two swap
  EXPECT_EQ(G.Config.Recent_Files, (std::array<std::string, 5>{"A.dat", "B.dat", "-", "-", "-"}));
  for (const char* f : {"C.dat", "D.dat", "E.dat", "F.dat"}) Add_Recent_File(G, f);
  EXPECT_EQ(G.Config.Recent_Files, (std::array<std::string, 5>{"F.dat", "E.dat", "D.dat", "C.dat", "A.dat"}));
  Add_Recent_File(G, "F.dat");
  EXPECT_EQ(G.Config.Recent_Files[0], "F.dat");

  Write_Recent_Files(G);
  EXPECT_EQ(read_file(session.dir / "graviel.mlf"), "F.dat\nE.dat\nD.dat\nC.dat\nA.dat\n");
  // Two lines: the other entries stay empty, their menu entries greyed.
  write_file(session.dir / "graviel.mlf", "x.prf\ny.dat\n");
  G.Config.Recent_Files = {"-", "-", "-", "-", "-"};
  Read_Recent_Files(G);
  Update_Recent_Files(G);
  EXPECT_EQ(label(40038), "1. x.prf");
  EXPECT_EQ(label(40067), "2. y.dat");
  EXPECT_EQ(label(40068), "3. <Empty>");
  EXPECT_TRUE(greyed(40070));
  EXPECT_FALSE(greyed(40067));
}

// Entries keep their leading blanks, as the list file gives them: only trailing blanks are
// dropped when an entry is compared, written or tested for the empty mark.
TEST(RecentFiles, LeadingBlanksOfAnEntryCount) {
  Session session("recent_blanks");
  Graviel2006_Job& G = session.G;
  G.Config.Start_Directory = session.dir.string();
  write_file(session.dir / "graviel.mlf", " -\n  a.dat\nb.dat  \n");
  Read_Recent_Files(G);
  Update_Recent_Files(G);
  EXPECT_EQ(label(40038), "1.  -");
  EXPECT_FALSE(greyed(40038));
  Add_Recent_File(G, "a.dat");  // not the entry "  a.dat": the list moves down
  Add_Recent_File(G, "b.dat");  // the entry "b.dat  ": the two swap
  EXPECT_EQ(G.Config.Recent_Files, (std::array<std::string, 5>{"b.dat", " -", "  a.dat", "a.dat", "-"}));
  Write_Recent_Files(G);
  EXPECT_EQ(read_file(session.dir / "graviel.mlf"), "b.dat\n -\n  a.dat\na.dat\n-\n");
  // A path is compared and stored whole: one longer than an entry that holds its first 200
  // characters is another path.
  const std::string long_path(200, 'p');
  Add_Recent_File(G, long_path);
  Add_Recent_File(G, long_path + "q");
  EXPECT_EQ(G.Config.Recent_Files[0], long_path + "q");
  EXPECT_EQ(G.Config.Recent_Files[1], long_path);
  EXPECT_EQ(G.Config.Recent_Files[2], "b.dat");
}

// A path longer than an entry's 200 characters is kept whole in the list, in its file and in
// its menu entry: cut, it would reopen the file that its first 200 characters name.
TEST(RecentFiles, APathLongerThanAnEntryReopensItsOwnFile) {
  Session session("recent_long");
  Graviel2006_Job& G = session.G;
  G.Config.Start_Directory = session.dir.string();
  const std::size_t base = session.dir.string().size() + 2 + std::string("a.xys").size();
  if (base >= 200) GTEST_SKIP() << "the scratch folder's path is too long for a 200-character cut";
  const std::filesystem::path folder = session.dir / std::string(200 - base, 'd');
  std::filesystem::create_directories(folder);
  const std::string cut_path = (folder / "a.xys").string(), path = cut_path + ".xys";
  ASSERT_EQ(cut_path.size(), 200u);
  write_file(cut_path, "Series\n10 100 10\n10.5 200 14\n11 150 12\n");
  write_file(path, "Series\n20 100 10\n20.5 200 14\n21 150 12\n21.5 90 9\n");
  Open_Data_Files(G, path);
  ASSERT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(G.Config.Recent_Files[0], path);
  EXPECT_EQ(label(40038), "1. " + path);
  Write_Recent_Files(G);
  EXPECT_EQ(read_file(session.dir / "graviel.mlf"), path + "\n-\n-\n-\n-\n");
  G.Config.Recent_Files = {"-", "-", "-", "-", "-"};
  Read_Recent_Files(G);
  EXPECT_EQ(G.Config.Recent_Files[0], path);
  Open_Recent_File(G, G.Config.Recent_Files[0]);
  ASSERT_EQ(G.Store.nperfiles, 2);
  EXPECT_EQ(Slot(G, 2).pattern.npts, 4);  // the long path's file, not the other one
  EXPECT_EQ(G.Config.Recent_Files[1], "-");
  EXPECT_TRUE(session.errors().empty());
}

// The list file lies in the start folder less its trailing blanks: a folder named with a
// leading blank is that folder.
TEST(RecentFiles, TheListFileIsInTheStartFolderAsNamed) {
  Session session("recent_folder");
  Graviel2006_Job& G = session.G;
  std::filesystem::create_directories(session.dir / " lists");
  G.Config.Start_Directory = " lists  ";
  write_file(session.dir / " lists" / "graviel.mlf", "x.prf\n");
  Read_Recent_Files(G);
  EXPECT_EQ(G.Config.Recent_Files[0], "x.prf");
  Add_Recent_File(G, "y.dat");
  Write_Recent_Files(G);
  EXPECT_EQ(read_file(session.dir / " lists" / "graviel.mlf"), "y.dat\nx.prf\n-\n-\n-\n");
  EXPECT_FALSE(std::filesystem::exists(session.dir / "lists"));
}

TEST(RecentFiles, ReopeningByExtension) {
  Session session("reopen", platform::Script{}.box().box().box().box());
  Graviel2006_Job& G = session.G;
  write_file(session.dir / "run.xys", "Series\n10 100 10\n10.5 200 14\n11 150 12\n");
  G.Config.Recent_Files[0] = (session.dir / "run.xys").string();
  ASSERT_TRUE(Ihand_WinRoot(G, platform::Event_Menu, 40038));
  EXPECT_EQ(G.Store.nperfiles, 1);
  EXPECT_EQ(G.Store.Plot_Mode, "single");
  // The extension runs from the last dot of the whole name, a folder's too ("run.2/noext").
  for (const char* name : {"run.xye", "noext", "run.Dat", "run.2/noext"}) Open_Recent_File(G, name);
  EXPECT_EQ(session.errors(), (std::vector<std::string>{"Unknown file extension", "Bad name: without extension",
                                                        "Unknown file extension", "Unknown file extension"}));
}

}  // namespace
}  // namespace graviel2006::testing
