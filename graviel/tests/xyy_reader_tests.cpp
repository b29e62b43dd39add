// Multicolumn .XYY tables written here and loaded into the store.
#include <cmath>

#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// Calls the .XYY reader directly with only the file name and the format number set. The File
// command does not run, so its file_type.XYY flag is not touched here. The result is the reader's
// own Lecture_ok.
bool load_xyy(graviel::Graviel_Job& G, const fs::path& p) {
  G.Plot_State.current_file_name = p.string();
  G.Plot_State.Num_file_format = G.Plot_State.file_format.XYY;
  lecture_fichier_xyy(G);
  return G.Plot_State.Lecture_ok;
}

// Answers for up to ten message boxes, more than any test here uses; the longest, with the bad
// tables, raises one box for each of its six cases.
platform::Script boxes() {
  platform::Script s;
  for (int i = 0; i < 10; ++i) s.box();
  return s;
}

TEST(GravielXYY, PatternsPerColumnWithTheirSigmaColumns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, boxes());
  const auto dir = graviel_test::scratch("xyy");
  // PbSO4 counts in a first pattern with sigmas, the next counts in a second without.
  std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA");
  // Two heading lines come before the counts, so they are read and dropped before the five numbers
  // are extracted.
  std::string skip;
  std::getline(in, skip);
  std::getline(in, skip);
  std::vector<double> c(5);
  for (double& v : c) in >> v;
  // The title line starts with "!", and so does the line of column names. The name of column one
  // becomes the X legend without its "!", and SIG(a) belongs to the intensity column on its left.
  std::string text = "! XYY file created by a test\n!2Theta\tPbSO4 a\tSIG(a)\tPbSO4 b\n";
  for (int i = 0; i < 3; ++i)
    text += std::to_string(10.0 + 0.025 * i) + "\t" + std::to_string(c[i]) + "\t" + std::to_string(std::sqrt(c[i])) + "\n";
  // Three tabs in a row leave the first pattern's intensity and sigma cells empty, so these rows
  // add points to the second pattern alone. That is why the counts below are 3 and 2 and not 5 and
  // 5.
  for (int i = 3; i < 5; ++i) text += std::to_string(10.0 + 0.025 * i) + "\t\t\t" + std::to_string(c[i]) + "\n";
  graviel_test::write_file(dir / "t.xyy", text);
  ASSERT_TRUE(load_xyy(G, dir / "t.xyy"));
  // The reader makes the store again at its own size, 1000 patterns of 1000 points.
  EXPECT_EQ(G.Graviel_Params.MaxCourbes, 1000);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, 1000);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(G.Graviel_Params.X(i, 1), 10.0 + 0.025 * (i - 1), 1e-6);
    EXPECT_NEAR(G.Graviel_Params.Y(i, 1), c[i - 1], 1e-6);
    EXPECT_NEAR(G.Graviel_Params.sigY(i, 1), std::sqrt(c[i - 1]), 1e-5);
  }
  // Points are numbered within their pattern: point 2 of pattern 2 is the row with i = 4, so X =
  // 10.0 + 0.025 * 4 = 10.1 and Y = c[4].
  EXPECT_NEAR(G.Graviel_Params.X(2, 2), 10.1, 1e-6);
  EXPECT_NEAR(G.Graviel_Params.Y(2, 2), c[4], 1e-6);
  EXPECT_EQ(G.Graviel_Params.sigma(1), 1);
  EXPECT_EQ(G.Graviel_Params.sigma(2), 0);
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "PbSO4 a");
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "PbSO4 b");
  EXPECT_EQ(G.Text_Fonts.legend_X.text, "2Theta");
  EXPECT_TRUE(G.Data_Import.user_legends);
  EXPECT_TRUE(G.Raw_Readers.error_bars);
  EXPECT_FALSE(G.Plot_State.file_type.XYY);  // the File command's flag, set by the command alone

  // "sigma..." is an intensity column, not a sigma column.
  G.Raw_Readers.error_bars = false;
  graviel_test::write_file(dir / "s.xyy", "x\ty\tsigma\n1\t5\t\n2\t6\t\n3\t\t7\n");
  ASSERT_TRUE(load_xyy(G, dir / "s.xyy"));
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "sigma");
  EXPECT_FALSE(G.Raw_Readers.error_bars);
}

// The store made again keeps the unattended run, the folder (the settings' folder file names
// another) and the File command's flag; the file's bare name is blank after it.
TEST(GravielXYY, TheStoreMadeAgainKeepsTheRunAndTheFolder) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, boxes());
  const auto dir = graviel_test::scratch("xyy_kept");
  graviel_test::write_file(dir / "graviel.dir", "/elsewhere/\n");
  graviel_test::write_file(dir / "k.xyy", "x\ty\tsig(y)\n1\t5\t2\n2\t6\t2\n");
  // The folder holding the graviel.dir written above, so settings taken from there would replace
  // "/chosen/" with "/elsewhere/".
  G.Plot_State.graviel_path_name = dir.string();
  G.Plot_State.run_Graviel_by_command_line = true;
  G.Data_Import.current_folder = "/chosen/";
  G.Links.fichier_reduit = "k.xyy";
  G.Plot_State.file_type.XYY = true;
  ASSERT_TRUE(load_xyy(G, dir / "k.xyy"));
  EXPECT_TRUE(G.Plot_State.run_Graviel_by_command_line);
  EXPECT_EQ(G.Data_Import.current_folder, "/chosen/");
  EXPECT_TRUE(G.Plot_State.file_type.XYY);
  EXPECT_EQ(G.Links.fichier_reduit, "");
  EXPECT_TRUE(G.Raw_Readers.error_bars);
  G.Plot_State.run_Graviel_by_command_line = false;
}

TEST(GravielXYY, BadTablesLeaveTheStoreAsItWas) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, boxes());
  const auto dir = graviel_test::scratch("xyy_bad");
  // A good one-pattern load gives the store known contents; each refused table must leave them in
  // place.
  graviel_test::write_file(dir / "good.xy", "1 10\n2 20\n3 30\n");
  G.Plot_State.current_file_name = (dir / "good.xy").string();
  G.Plot_State.Num_file_format = 1;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  struct Case {
    const char* name;
    const char* text;
    const char* words;
  } cases[] = {
      {"notab.xyy", "x y\n1 2\n", "line 2"},           // one column: no intensity
      {"nan.xyy", "x\ty\n1\t2\n2\tabc\n", "line 3"},   // not a number
      {"empty.xyy", "x\ty\n", "contains no data"},
      {"blank.xyy", "x\ty\n1\t2\n\n3\t4\n", "without intensity in the .XYY file !\n(line 3)"},  // a blank data line
      {"inf.xyy", "x\ty\n1\t2\n2\tinf\n", "not a number in the .XYY file !\n(line 3)"},
      {"missing.xyy", nullptr, "ERROR OPENING"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The case without text gets no file, which makes the opening itself fail.
    if (k.text) graviel_test::write_file(dir / k.name, k.text);
    EXPECT_FALSE(load_xyy(G, dir / k.name));
    // Boxes pile up over the cases, so the last one belongs to the table just tried.
    const auto b = platform::Scripted.of("box").back().box;
    EXPECT_NE(b.text.find(k.words), std::string::npos) << b.text;
    EXPECT_NE((b.title + b.text).find(k.name), std::string::npos);
    if (!k.text) {
      EXPECT_EQ(b.title, "Graviel message: ");  // the text names the file
    }
    EXPECT_EQ(G.Plot_State.Npat, 1);
    // A store made again for .XYY would have 1000 here, so 6 shows that the refusal came before
    // the store was replaced.
    EXPECT_EQ(G.Graviel_Params.MaxCourbes, 6);
    EXPECT_EQ(G.Graviel_Params.Y(3, 1), 30.0);
  }
}

TEST(GravielXYY, PointsPastTheStoreAreRefusedAtTheirLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, boxes());
  const auto dir = graviel_test::scratch("xyy_big");
  // 1001 points in one column, then a bad line: the point past the store is the first fault.
  std::string text = "x\ty\n";
  for (int i = 0; i < 1001; ++i) text += std::to_string(i) + "\t1\n";
  graviel_test::write_file(dir / "big.xyy", text + "1\tbad\n");
  EXPECT_FALSE(load_xyy(G, dir / "big.xyy"));
  EXPECT_EQ(platform::Scripted.of("box").back().box.text,
            "! More than 1000 points in a pattern of the .XYY file !\n(line 1002)");
}

}  // namespace
