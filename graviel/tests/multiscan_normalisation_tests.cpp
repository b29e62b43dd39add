// Multiscan UXD data brought to one counting time per step: the merged file read back and its
// values compared with counts normalised here.
#include <cmath>

#include "graviel/import/raw_readers.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

using graviel_test::uxd_scan;

TEST(GravielNormalisation, TwoScansToTheMeanCountingTime) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start_for_multiscans(G, 6);
  const auto dir = graviel_test::scratch("norm");
  // Scans of 3 points, 1 s and 3 s a step; the second starts on the last x of the first.
  const std::vector<double> a = {10.0, 40.0, 90.0}, b = {30.0, 120.0, 300.0};
  graviel_test::write_file(dir / "ms.uxd", uxd_scan(10.0, 1.0, a) + uxd_scan(11.0, 3.0, b));
  G.Plot_State.current_file_name = (dir / "ms.uxd").string();
  G.Plot_State.Num_file_format = G.Plot_State.file_format.UXD_multi;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 2);

  // From a command file: the file only, the scans stay, with their own sigmas.
  std::vector<double> sig_before;
  for (int i = 1; i <= 6; ++i) sig_before.push_back(G.Graviel_Params.sigY(i, 1));
  constant_time_normalization(G, "CMD");
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(G.Graviel_Params.sigY(i, 1), sig_before[i - 1]) << i;
  const fs::path out = dir / "ms_INSTRM10.dat";
  const std::vector<std::string> l = lines_of(out);
  ASSERT_GT(l.size(), 15u);
  EXPECT_EQ(l[0], "! file created from: ms.uxd");
  EXPECT_NE(std::find(l.begin(), l.end(), "! total number of points     :        6"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "! total counting time (hours):      0.0"), l.end());
  EXPECT_EQ(G.Plot_State.Npat, 2);
  ASSERT_NE(platform::window(G.Raw_Readers.normalisation_window), nullptr);  // the report, with the program icon
  EXPECT_EQ(platform::window(G.Raw_Readers.normalisation_window)->icon, "graviel_icon");
  {
    // 0.2 from the left, 0.05 from the top, 0.6 wide and 0.35 high of the scripted screen.
    const platform::Window& w = *platform::window(G.Raw_Readers.normalisation_window);
    const auto [sw, sh] = platform::Scripted.screen;
    EXPECT_EQ(w.x, static_cast<int>(std::lround(0.2 * sw)));
    EXPECT_EQ(w.y, static_cast<int>(std::lround(0.05 * sh)));
    EXPECT_EQ(w.width, static_cast<int>(std::lround(0.6 * sw)));
    EXPECT_EQ(w.height, static_cast<int>(std::lround(0.35 * sh)));
    EXPECT_EQ(w.editor_font, 1);  // monospaced
  }
  // T = (3*1 + 3*3) / 6 = 2 s; each count times T over its own time, sigma T sqrt(count) / time.
  const double T = 2.0;
  struct P {
    double x, y, s;
  };
  std::vector<P> expect = {{10.0, T * 10.0, T * std::sqrt(10.0)},
                           {10.5, T * 40.0, T * std::sqrt(40.0)},
                           // x = 11 twice: one line with the means
                           {11.0, (T * 90.0 + T * 30.0 / 3.0) / 2.0,
                            (T * std::sqrt(90.0) + T * std::sqrt(30.0) / 3.0) / 2.0},
                           {11.5, T * 120.0 / 3.0, T * std::sqrt(120.0) / 3.0},
                           {12.0, T * 300.0 / 3.0, T * std::sqrt(300.0) / 3.0}};
  std::vector<P> got;
  for (const std::string& line : l) {
    if (line.empty() || line[0] == '!') continue;
    std::istringstream f(line);
    P p{};
    f >> p.x >> p.y >> p.s;
    got.push_back(p);
  }
  ASSERT_EQ(got.size(), expect.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k].x, expect[k].x, 1e-5);
    EXPECT_NEAR(got[k].y, expect[k].y, 1e-5);
    EXPECT_NEAR(got[k].s, expect[k].s, 1e-5);
  }

  // From the menu: the merged file replaces the scans.
  constant_time_normalization(G, "");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 5);
  EXPECT_NEAR(G.Graviel_Params.Y(4, 1), 80.0, 1e-5);
  EXPECT_NEAR(G.Graviel_Params.sigY(4, 1), expect[3].s, 1e-5);
  // Now a single-pattern format: refused.
  constant_time_normalization(G, "");
  EXPECT_EQ(graviel_test::box_texts().back(), "This routine is adapted for multiscans data files !");
}

// An output file that cannot be written is said with its name and ends the command: the scans
// stay, and no older file of that name is read back as the merged pattern.
TEST(GravielNormalisation, AnOutputFileNotWrittenIsSaidAndTheScansStay) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start_for_multiscans(G, 6);
  const auto dir = graviel_test::scratch("norm_fail");
  graviel_test::write_file(dir / "ms.uxd", uxd_scan(10.0, 1.0, {10.0, 40.0, 90.0}) + uxd_scan(11.0, 3.0, {30.0, 120.0, 300.0}));
  fs::create_directory(dir / "ms_INSTRM10.dat");  // a folder where the file would go
  G.Plot_State.current_file_name = (dir / "ms.uxd").string();
  G.Plot_State.Num_file_format = G.Plot_State.file_format.UXD_multi;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  constant_time_normalization(G, "");
  ASSERT_FALSE(graviel_test::box_texts().empty());
  EXPECT_EQ(graviel_test::box_texts().back().rfind(" => Error writing file: " + (dir / "ms_INSTRM10.dat").string(), 0), 0u)
      << graviel_test::box_texts().back();
  EXPECT_EQ(G.Plot_State.Npat, 2);
}

// Two data files of one name in two folders: each merged file goes beside its own data file, so
// normalising the second does not write over the first one's result.
TEST(GravielNormalisation, SameNamedScansInTwoFoldersKeepTheirOwnMergedFiles) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start_for_multiscans(G, 6);
  const auto dir = graviel_test::scratch("norm_two");
  const double first_count[2] = {10.0, 50.0};
  for (int k = 0; k < 2; ++k) {
    const fs::path sub = dir / (k == 0 ? "a" : "b");
    fs::create_directories(sub);
    graviel_test::write_file(sub / "ms.uxd", uxd_scan(10.0, 1.0, {first_count[k], 40.0}) + uxd_scan(20.0, 1.0, {30.0, 120.0}));
    G.Plot_State.current_file_name = (sub / "ms.uxd").string();
    G.Plot_State.Num_file_format = G.Plot_State.file_format.UXD_multi;
    lecture_fichier(G);
    ASSERT_TRUE(G.Plot_State.Lecture_ok);
    constant_time_normalization(G, "CMD");
  }
  for (int k = 0; k < 2; ++k) {
    const std::vector<std::string> l = lines_of(dir / (k == 0 ? "a" : "b") / "ms_INSTRM10.dat");
    const auto first = std::find_if(l.begin(), l.end(), [](const std::string& t) { return !t.empty() && t[0] != '!'; });
    ASSERT_NE(first, l.end());
    std::istringstream f(*first);
    double x = 0.0, y = 0.0;
    f >> x >> y;
    EXPECT_NEAR(y, first_count[k], 1e-5);
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "ms_INSTRM10.dat"));
}

}  // namespace

// A merged file in a long folder is read back by its whole name: cut to 256 characters, the name
// would be another file of that folder, loaded in its place.
TEST(GravielNormalisation, TheMergedFileOfALongFolderIsReadBackWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start_for_multiscans(G, 6);
  const auto top = graviel_test::scratch("norm_long");
  std::string folder = (top / "").string();
  ASSERT_LT(folder.size(), 240u);
  folder += std::string(242 - folder.size(), 'f');
  fs::create_directories(folder);
  const fs::path dir(folder);
  const std::string whole = (dir / "ms_INSTRM10.dat").string();
  ASSERT_EQ(whole.size(), 258u);  // cut at 256 it would be ms_INSTRM10.d, which is there too
  graviel_test::write_file(dir / "ms_INSTRM10.d", "10.0 1.0 1.0\n10.5 2.0 1.0\n");
  graviel_test::write_file(dir / "ms.uxd", uxd_scan(10.0, 1.0, {10.0, 40.0, 90.0}) + uxd_scan(11.0, 3.0, {30.0, 120.0, 300.0}));
  G.Plot_State.current_file_name = (dir / "ms.uxd").string();
  G.Plot_State.Num_file_format = G.Plot_State.file_format.UXD_multi;
  lecture_fichier(G);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  constant_time_normalization(G, "");
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  EXPECT_EQ(G.Plot_State.current_file_name, whole);
  ASSERT_EQ(G.Plot_State.Npat, 1);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 5);  // the merged scans, not the two points of the other file
  EXPECT_NEAR(G.Graviel_Params.Y(4, 1), 80.0, 1e-5);
}
