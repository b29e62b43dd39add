// Old Philips scan files loaded through the loader: a value that is no finite number is refused at
// its line, and the patterns loaded before stay.
#include "graviel_fixture.h"
#include "graviel/testing/all_units.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

bool load(graviel::Graviel_Job& G, const fs::path& path, int format = 13) {
  G.Plot_State.current_file_name = path.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

// The boxes shown since the count before, as "title | text" lines.
std::string boxes_since(std::size_t before) {
  const auto all = platform::Scripted.of("box");
  std::string seen;
  for (std::size_t i = before; i < all.size(); ++i) seen += all[i].box.title + " | " + all[i].box.text + "\n";
  return seen;
}

TEST(GravielOldPhilips, NonFiniteValueIsRefusedAtItsLine) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  for (int i = 0; i < 10; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 50);
  const auto dir = graviel_test::scratch("philips_nan");
  graviel_test::write_file(dir / "good.xy", "1 10\n2 20\n3 30\n");
  ASSERT_TRUE(load(G, dir / "good.xy", 1));
  const struct {
    const char* name;
    const char* text;
    const char* line;
  } rows[] = {
      {"nancount", "2\n1\n1.0\n100\n120\n5\nnan\n7\n", "line 7"},
      {"infangle", "2\n1\n1.0\ninf\n120\n5\n6\n7\n", "line 4"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    graviel_test::write_file(dir / r.name, r.text);
    const std::size_t before = platform::Scripted.of("box").size();
    EXPECT_FALSE(load(G, dir / r.name));
    const std::string seen = boxes_since(before);
    EXPECT_NE(seen.find(r.line), std::string::npos) << seen;
    EXPECT_NE(seen.find(r.name), std::string::npos) << seen;
    EXPECT_EQ(G.Plot_State.Npat, 1);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
    EXPECT_EQ(G.Graviel_Params.Y(3, 1), 30.0);
  }
}

// A scan of -1 steps has no points and reads no count: the scan after it follows its header.
TEST(GravielOldPhilips, NegativeStepCountGivesAScanOfNoPoints) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  for (int i = 0; i < 10; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 50);
  const auto dir = graviel_test::scratch("philips_empty");
  graviel_test::write_file(dir / "two", "-1\n1\n1.0\n100\n120\n1\n2\n1.0\n100\n120\n5\n6\n");
  const std::size_t before = platform::Scripted.of("box").size();
  ASSERT_TRUE(load(G, dir / "two")) << boxes_since(before);
  EXPECT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  EXPECT_EQ(G.Graviel_Params.Y(2, 2), 6.0);
  // The step of a scan of no points: its range over the number of points less 1.5 all the same.
  graviel_test::write_file(dir / "minus", "-3\n1\n1.0\n100\n120\n");
  graviel_test::start(G, platform::Script().box().box(), 6, 50);
  ASSERT_TRUE(load(G, dir / "minus"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 0);
  EXPECT_DOUBLE_EQ(G.Data_Import.x_step, (12.0 - 10.0) / (-3.0 + 1.0 - 1.5));
}

// A scan number that names no slot of this file (below 1: the pattern loaded before; past the
// store's patterns: none) fails the load, and the pattern loaded before keeps its points.
TEST(GravielOldPhilips, ScanNumberOutsideTheFileSlotsFailsTheLoad) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  for (int i = 0; i < 10; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 50);
  const auto dir = graviel_test::scratch("philips_number");
  graviel_test::write_file(dir / "good.xy", "1 10\n2 20\n3 30\n");
  ASSERT_TRUE(load(G, dir / "good.xy", 1));
  for (const char* number : {"0", "6"}) {
    SCOPED_TRACE(number);
    graviel_test::write_file(dir / "scan", std::string("2\n") + number + "\n1.0\n100\n120\n5\n6\n7\n");
    const std::size_t before = platform::Scripted.of("box").size();
    EXPECT_FALSE(load(G, dir / "scan"));
    EXPECT_NE(boxes_since(before).find("Error reading the scan number"), std::string::npos) << boxes_since(before);
    EXPECT_EQ(G.Plot_State.Npat, 1);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 3);
    EXPECT_EQ(G.Graviel_Params.Y(1, 1), 10.0);
    EXPECT_EQ(G.Graviel_Params.Y(3, 1), 30.0);
  }
  fs::remove_all(dir);
}

// The end of the file: a scan it cuts short keeps the counts read; a file that ends in the first
// scan's header loads nothing and fails; one that ends in a later header keeps the scans before.
TEST(GravielOldPhilips, EndOfFileKeepsWhatTheFileHolds) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  for (int i = 0; i < 10; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 50);
  const auto dir = graviel_test::scratch("philips_end");
  graviel_test::write_file(dir / "short", "4\n1\n1.0\n100\n130\n5\n6\n");
  G.Graviel_Params.Y(3, 1) = 99.0;
  ASSERT_TRUE(load(G, dir / "short"));
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(1), 2);
  EXPECT_EQ(G.Graviel_Params.Y(2, 1), 6.0);
  graviel_test::write_file(dir / "later", "1\n1\n1.0\n100\n130\n5\n6\n1\n2\n1.0\n");
  ASSERT_TRUE(load(G, dir / "later"));
  EXPECT_EQ(G.Plot_State.Npat, 2);  // the slot of the first load, then the scan of this one
  EXPECT_EQ(G.Graviel_Params.nombre_de_points(2), 2);
  EXPECT_FALSE(G.Raw_Readers.philips_multiscan);
  graviel_test::write_file(dir / "header", "3\n1\n");
  const std::size_t before = platform::Scripted.of("box").size();
  EXPECT_FALSE(load(G, dir / "header"));
  EXPECT_NE(boxes_since(before).find("! Erroneous format !"), std::string::npos) << boxes_since(before);
  EXPECT_EQ(G.Plot_State.Npat, 2);
}

// A file of several scans labels its patterns "scan_#"; a later file of one scan, of the same
// maker's other layouts too, is labelled by its name, not as a scan of the earlier file.
TEST(GravielOldPhilips, AFileOfOneScanAfterOneOfSeveralKeepsItsName) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  platform::Script script;
  for (int i = 0; i < 10; ++i) script.box();
  graviel_test::start(G, std::move(script), 6, 50);
  const auto dir = graviel_test::scratch("philips_labels");
  graviel_test::write_file(dir / "several", "1\n1\n1.0\n100\n130\n5\n6\n1\n2\n1.0\n100\n130\n7\n8\n");
  graviel_test::write_file(dir / "single", "1\n1\n1.0\n100\n130\n5\n6\n");
  ASSERT_TRUE(load(G, dir / "several"));
  ASSERT_EQ(G.Plot_State.Npat, 2);
  EXPECT_EQ(G.Graviel_Params.data_file(2).title, "scan_#2");
  ASSERT_TRUE(load(G, dir / "single"));
  ASSERT_EQ(G.Plot_State.Npat, 3);
  EXPECT_EQ(G.Graviel_Params.data_file(3).title, "single");
  ASSERT_TRUE(load(G, dir / "several"));
  graviel_test::write_file(dir / "w.udf", "DataAngleRange,10.0,12.0,/\nScanStepSize,1.0,/\nRawScan\n       1,       2,       3/\n");
  ASSERT_TRUE(load(G, dir / "w.udf"));
  EXPECT_EQ(G.Graviel_Params.data_file(G.Plot_State.Npat).title, "w.udf");
  EXPECT_EQ(G.Graviel_Params.data_file(1).title, "scan_#1");
  fs::remove_all(dir);
}

}  // namespace
