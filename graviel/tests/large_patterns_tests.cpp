// Patterns as long as the store holds: the store keeps the MaxPoints of its settings, each reader
// refuses a longer file with the box of too many points, and the patterns loaded before stay.
#include <cstdio>
#include <functional>
#include <string>

#include "graviel/shell/command_file.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

constexpr int Store_Points = 5000;

double x_of(int i) { return 10.0 + 0.001 * (i - 1); }
int y_of(int i) { return 100 + i % 997; }

// The n data lines of a pattern, each made by line(i, text).
std::string lines(int n, const std::function<void(int, char*, std::size_t)>& line) {
  std::string text;
  char b[96];
  for (int i = 1; i <= n; ++i) {
    line(i, b, sizeof b);
    text += b;
  }
  return text;
}

std::string two_columns(int n) {
  return lines(n, [](int i, char* b, std::size_t s) { std::snprintf(b, s, "%.4f %d\n", x_of(i), y_of(i)); });
}
std::string three_columns(int n) {
  return lines(n, [](int i, char* b, std::size_t s) { std::snprintf(b, s, "%.4f %d 2.5\n", x_of(i), y_of(i)); });
}
std::string y_only(int n) {
  return lines(n, [](int i, char* b, std::size_t s) { std::snprintf(b, s, "%d\n", y_of(i)); });
}
std::string four_columns(int n) {
  return lines(n, [](int i, char* b, std::size_t s) { std::snprintf(b, s, "%.4f %d 3 4\n", x_of(i), y_of(i)); });
}
std::string igor(int n) { return "IGOR\nWAVES x y\nBEGIN\n" + two_columns(n) + "END\n"; }
// n points, then a line that repeats the last one.
std::string igor_repeat(int n) {
  char b[96];
  std::snprintf(b, sizeof b, "%.4f %d\n", x_of(n), y_of(n));
  return "IGOR\nWAVES x y\nBEGIN\n" + two_columns(n) + b + "END\n";
}
std::string chi(int n) { return "title\nh2\nh3\n" + std::to_string(n) + "\n" + two_columns(n); }
std::string uxd_counts(int n) {
  return "_START=10\n_STEPSIZE=0.01\n_STEPTIME=1\n_COUNTS\n" +
         lines(n, [](int i, char* b, std::size_t s) { std::snprintf(b, s, "%d\n", y_of(i)); });
}
std::string uxd_step_count(int n) {
  return "_START=10\n_STEPSIZE=0.01\n_STEPTIME=1\n_STEPCOUNT=" + std::to_string(n) + "\n_COUNTS\n1 2 3\n";
}
std::string gsas(int n) {
  return "title\nBANK 1 " + std::to_string(n) + " " + std::to_string(n / 10) + " CONST 1000 1 0 0 STD\n" + y_only(n);
}

bool load(graviel::Graviel_Job& G, const fs::path& path, int format) {
  G.Plot_State.current_file_name = path.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

void start_store(graviel::Graviel_Job& G, platform::Script script = platform::Script()) {
  graviel_test::start(G, std::move(script), 15, Store_Points, 100);
  G.Raw_Readers.cps_asked = true;
  G.Raw_Readers.cps_display = false;
}

std::string npts_box(int n) { return "! NPTS = " + std::to_string(n) + ". Please increase MaxPoints in \"graviel.set !"; }

struct Capacity_Case {
  const char* file;
  int format;
  std::function<std::string(int)> text;
  int longest;   // the most points that load (0: no file of this layout loads here)
  int refused;   // the points of the file that is refused
  int named;     // the count the box names
};

// With MaxPoints 5000: the free-format layouts stop once MaxPoints points are stored (4999 load,
// 5000 are refused naming 5001); IGOR and .chi files hold up to MaxPoints, and an IGOR line after
// MaxPoints points is refused even when it repeats the last X; a UXD scan that
// reaches MaxPoints and a header count above it are refused naming MaxPoints; a GSAS bank above
// it is refused before the kind of data is asked.
TEST(GravielLargePatterns, EachReaderRefusesMorePointsThanTheStoreHolds) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("large_capacity");
  const Capacity_Case cases[] = {
      {"two.xy", 1, two_columns, 4999, 5000, 5001},
      {"three.xye", 1, three_columns, 4999, 5000, 5001},
      {"y.dat", 1, y_only, 4999, 5000, 5001},
      {"four.dat", 1, four_columns, 4999, 5000, 5001},
      {"igor.int", 1, igor, 5000, 5001, 5000},
      {"repeat.int", 1, igor_repeat, 4999, 5000, 5000},
      {"count.chi", 1, chi, 5000, 5001, 5000},
      {"counts.uxd", 9, uxd_counts, 4999, 5000, 5000},
      {"header.uxd", 9, uxd_step_count, 0, 5001, 5000},
      {"bank.gsa", 11, gsas, 0, 5001, 5000},
  };
  graviel_test::write_file(dir / "small.xy", two_columns(20));
  for (const Capacity_Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.longest > 0) {
      platform::Script script;
      if (std::string(c.file) == "four.dat") script.dialog(3741, {}, 2);  // the columns to draw: Cancel
      start_store(G, std::move(script));
      graviel_test::write_file(dir / c.file, c.text(c.longest));
      ASSERT_TRUE(load(G, dir / c.file, c.format)) << graviel_test::box_texts().size();
      EXPECT_TRUE(graviel_test::box_texts().empty());
      EXPECT_EQ(G.Graviel_Params.nombre_de_points(G.Plot_State.Npat), c.longest);
    }
    start_store(G, platform::Script().box());
    ASSERT_TRUE(load(G, dir / "small.xy", 1));
    graviel_test::write_file(dir / c.file, c.text(c.refused));
    EXPECT_FALSE(load(G, dir / c.file, c.format));
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box.text, npts_box(c.named));
    EXPECT_EQ(boxes[0].box.title, "Graviel message:");
    EXPECT_EQ(G.Graviel_Params.MaxPoints, Store_Points);
    EXPECT_EQ(G.Plot_State.Npat, 1);
    EXPECT_EQ(G.Plot_State.nb_pattern_to_plot, 1);
    ASSERT_EQ(G.Graviel_Params.nombre_de_points(1), 20);
    EXPECT_EQ(G.Graviel_Params.Y(20, 1), y_of(20));
    fs::remove(dir / c.file);
  }
  fs::remove(dir / "small.xy");
}

// In command-file mode the message goes to standard error, with the count, the file and line.
TEST(GravielLargePatterns, CommandFilesTellTheCountOnStandardError) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("large_cmd");
  graviel_test::write_file(dir / "two.xy", two_columns(Store_Points));
  graviel_test::write_file(dir / "job.cmd", "FILE 1 " + (dir / "two.xy").string() + "\n");
  start_store(G);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(run_command_file(G, (dir / "job.cmd").string()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(npts_box(Store_Points + 1)), std::string::npos) << err;
  EXPECT_NE(err.find((dir / "job.cmd").string() + ", line 1)"), std::string::npos) << err;
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_EQ(G.Graviel_Params.MaxPoints, Store_Points);
  G.Plot_State.run_graviel_by_command_file = false;
  fs::remove(dir / "two.xy");
  fs::remove(dir / "job.cmd");
}

}  // namespace
