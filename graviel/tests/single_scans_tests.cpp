// The scans of a multiscan UXD file saved one file each: every file read back by the X, Y
// reader gives the counts of its scan.

#include "graviel/import/raw_readers.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

// A scan of one second a step.
std::string scan(double start, const std::vector<double>& counts) { return graviel_test::uxd_scan(start, 1.0, counts); }

// The reader takes its input from Plot_State, so both the name and the format must be set before
// the call; callers then find the outcome in Lecture_ok and Npat.
void load(graviel::Graviel_Job& G, const fs::path& file, int format) {
  G.Plot_State.current_file_name = file.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
}

TEST(GravielSingleScans, EachScanReadsBackAsItsOwnPattern) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start_for_multiscans(G, 8);
  const fs::path dir = graviel_test::scratch("single_scans");
  // The scans differ in length and in counts, so a file holding the wrong scan, or points left
  // over from a longer one, fails the checks below.
  const std::vector<std::vector<double>> counts = {{10.0, 40.0, 90.0}, {30.0, 120.0, 300.0, 7.0}, {5.0, 6.0}};
  const double starts[3] = {10.0, 20.0, 31.5};
  graviel_test::write_file(dir / "ms.uxd", scan(starts[0], counts[0]) + scan(starts[1], counts[1]) +
                                               scan(starts[2], counts[2]));
  load(G, dir / "ms.uxd", G.Plot_State.file_format.UXD_multi);
  ASSERT_TRUE(G.Plot_State.Lecture_ok);
  ASSERT_EQ(G.Plot_State.Npat, 3);

  rw_control(G, 123);
  EXPECT_EQ(graviel_test::box_texts().back(), " 3 scans saved as single files: " + (dir / "ms_scan_1.xy").string() +
                                                  " to " + (dir / "ms_scan_3.xy").string());
  for (int s = 0; s < 3; ++s) {
    const fs::path f = dir / ("ms_scan_" + std::to_string(s + 1) + ".xy");
    ASSERT_TRUE(fs::exists(f)) << f;
    load(G, f, 1);
    ASSERT_TRUE(G.Plot_State.Lecture_ok) << f;
    // The pattern just read is looked up as the last one, at index Npat, rather than at a fixed
    // index.
    const int q = G.Plot_State.Npat;
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(q), static_cast<int>(counts[s].size())) << f;
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(q); ++i) {
      // Points count from 1 and the vectors from 0. For the second scan, point 3 must lie at 20.0
      // + 0.5 * 2 = 21.0 with the count 300.
      EXPECT_NEAR(G.Graviel_Params.X(i, q), starts[s] + 0.5 * (i - 1), 1e-5);
      EXPECT_NEAR(G.Graviel_Params.Y(i, q), counts[s][static_cast<std::size_t>(i - 1)], 1e-4);
    }
  }
  // The source ms.uxd and the three scan files make four entries.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 4);  // no temporary file left
}

// A scan file that cannot be written: the error names it, what stands there stays and no later
// scan is written.
TEST(GravielSingleScans, WriteErrorStopsAtTheFailingScan) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start_for_multiscans(G, 6);
  const fs::path dir = graviel_test::scratch("single_scans_error");
  graviel_test::write_file(dir / "ms.uxd", scan(10.0, {1.0, 2.0}) + scan(20.0, {3.0, 4.0}));
  load(G, dir / "ms.uxd", G.Plot_State.file_format.UXD_multi);
  ASSERT_EQ(G.Plot_State.Npat, 2);
  // A directory that is not empty holds the first scan's file name, so it can neither be opened as
  // a file nor be replaced by renaming one over it.
  fs::create_directories(dir / "ms_scan_1.xy" / "inside");
  rw_control(G, 123);
  // rfind with position 0 matches only at the start of the text, so this is a prefix test; what
  // follows the opening parenthesis is not compared.
  EXPECT_EQ(graviel_test::box_texts().back().rfind(" => Error writing file: " + (dir / "ms_scan_1.xy").string() + " (", 0), 0u)
      << graviel_test::box_texts().back();
  EXPECT_TRUE(fs::is_directory(dir / "ms_scan_1.xy" / "inside"));
  EXPECT_FALSE(fs::exists(dir / "ms_scan_2.xy"));
}

TEST(GravielSingleScans, WithoutMultiscanFileNothingIsWritten) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script().box());
  rw_control(G, 123);
  // Comparing the whole list also proves that no second box follows the message.
  EXPECT_EQ(graviel_test::box_texts(), (std::vector<std::string>{" No multiscan UXD file loaded !"}));
}

}  // namespace
