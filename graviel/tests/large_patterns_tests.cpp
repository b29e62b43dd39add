// Patterns of more points than the store was made for: the store grows to the file's count, in
// the window and in command-file mode; where it cannot, the message names the file's count.
#include <cmath>
#include <cstdio>
#include <string>

#include "graviel/shell/command_file.h"
#include "graviel/shell/graviel_job.h"
#include "graviel_fixture.h"
#include "graviel_samples.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

constexpr double X_Start = 10.0;

// The i-th point (from 1) of a generated pattern of n points: x from 10 on a step that keeps the
// last x below 120, so that no pattern is taken as time of flight.
double step_of(int n) { return n > 100000 ? 0.0001 : 0.001; }
double x_of(int i, int n) { return X_Start + (i - 1) * step_of(n); }
int y_of(int i) { return 100 + i % 997; }

// The layouts of the readers that take a long pattern.
enum class Layout { XY, XY_Sigma, Free_Format };

struct Layout_Case {
  Layout layout;
  const char* file;
  int format;  // the loader's format number
};

const Layout_Case Layouts[] = {
    {Layout::XY, "two.xy", 1},
    {Layout::XY_Sigma, "three.xye", 1},
    {Layout::Free_Format, "free.dat", 2},
};

// A file of n points in the layout.
void write_pattern(const fs::path& p, Layout layout, int n) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr) << p;
  if (layout == Layout::Free_Format) {
    std::fprintf(f, "! generated\n%10.4f%10.4f%10.4f  Long pattern\n", X_Start, step_of(n), x_of(n, n));
    for (int i = 1; i <= n; ++i) std::fprintf(f, "%7d%s", y_of(i), i % 10 == 0 || i == n ? "\n" : " ");
  } else {
    for (int i = 1; i <= n; ++i) {
      if (layout == Layout::XY)
        std::fprintf(f, "%.4f %d\n", x_of(i, n), y_of(i));
      else
        std::fprintf(f, "%.4f %d %.1f\n", x_of(i, n), y_of(i), 2.5);
    }
  }
  std::fclose(f);
}

bool load(graviel::Graviel_Job& G, const fs::path& path, int format) {
  G.Plot_State.current_file_name = path.string();
  G.Plot_State.Num_file_format = format;
  lecture_fichier(G);
  return G.Plot_State.Lecture_ok;
}

// Pattern slot holds the n points of a generated pattern (checked at both ends and in between).
void expect_pattern(graviel::Graviel_Job& G, int slot, int n, Layout layout) {
  ASSERT_EQ(G.Graviel_Params.nombre_de_points(slot), n);
  for (int i : {1, n / 2, n - 1, n}) {
    EXPECT_NEAR(G.Graviel_Params.X(i, slot), x_of(i, n), 1.0E-6) << "point " << i;
    EXPECT_EQ(G.Graviel_Params.Y(i, slot), y_of(i)) << "point " << i;
  }
  if (slot == 1 || layout == Layout::XY_Sigma) {
    EXPECT_DOUBLE_EQ(G.Graviel_Params.sigY(n, 1), layout == Layout::XY_Sigma ? 2.5 : std::sqrt(double(y_of(n))));
  }
}

// Start-up without a settings file: 15 patterns of 15000 points.
void start_as_without_settings(graviel::Graviel_Job& G, platform::Script script = platform::Script()) {
  graviel_test::start(G, std::move(script), 15, 15000, 100);
  install_calc_services(G);
  G.Plot_State.X_space = 1;
  G.Plot_State.data_2theta = true;
  G.Plot_State.data_tof = G.Plot_State.data_energy = false;
  G.Plot_State.Npat = G.Plot_State.sup = 0;
  G.Plot_State.current_file_name.clear();
}

TEST(GravielLargePatterns, EachLayoutOfSeventyThousandPointsLoadsWholeBesideSmallerPatterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("large70k");
  for (const Layout_Case& c : Layouts) {
    SCOPED_TRACE(c.file);
    start_as_without_settings(G);
    write_pattern(dir / "small_before.dat", c.layout, 20);
    write_pattern(dir / c.file, c.layout, 70000);
    write_pattern(dir / "small_after.dat", c.layout, 30);
    ASSERT_TRUE(load(G, dir / "small_before.dat", c.format));
    ASSERT_TRUE(load(G, dir / c.file, c.format)) << graviel_test::box_texts().size();
    EXPECT_TRUE(graviel_test::box_texts().empty());
    EXPECT_EQ(G.Graviel_Params.MaxPoints, 70000);  // grown to the file, not beyond
    ASSERT_TRUE(load(G, dir / "small_after.dat", c.format));
    EXPECT_EQ(G.Plot_State.Npat, 3);
    // The pattern loaded before the store grew keeps its points; the later one reads right.
    expect_pattern(G, 1, 20, c.layout);
    expect_pattern(G, 2, 70000, c.layout);
    expect_pattern(G, 3, 30, c.layout);
    EXPECT_EQ(G.Graviel_Params.Y(31, 3), 0.0) << "nothing of the long pattern in the short one's column";
    fs::remove(dir / c.file);
  }
}

TEST(GravielLargePatterns, AMillionPointsLoadWithoutASettingsChange) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("large1m");
  start_as_without_settings(G);
  write_pattern(dir / "million.xy", Layout::XY, 1000000);
  ASSERT_TRUE(load(G, dir / "million.xy", 1));
  EXPECT_TRUE(graviel_test::box_texts().empty());
  expect_pattern(G, 1, 1000000, Layout::XY);
  // A smaller file after it reads right, in the next slot.
  write_pattern(dir / "small.xy", Layout::XY, 40);
  ASSERT_TRUE(load(G, dir / "small.xy", 1));
  expect_pattern(G, 2, 40, Layout::XY);
  expect_pattern(G, 1, 1000000, Layout::XY);
}

TEST(GravielLargePatterns, CommandFilesLoadLongPatterns) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("large_cmd");
  struct Case {
    Layout layout;
    const char* file;
    int format;
    int points;
  };
  const Case cases[] = {
      {Layout::XY, "two.xy", 1, 70000},
      {Layout::Free_Format, "free.dat", 2, 70000},
      {Layout::XY, "million.xy", 1, 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write_pattern(dir / c.file, c.layout, c.points);
    write_pattern(dir / "small.dat", c.layout, 25);
    graviel_test::write_file(dir / "job.cmd", "FILE " + std::to_string(c.format) + " " + (dir / c.file).string() +
                                                  "\nFILE " + std::to_string(c.format) + " " +
                                                  (dir / "small.dat").string() + "\n");
    start_as_without_settings(G);
    testing::internal::CaptureStderr();
    const bool ok = run_command_file(G, (dir / "job.cmd").string());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << err;
    EXPECT_EQ(err, "");
    ASSERT_EQ(G.Plot_State.Npat, 2);
    expect_pattern(G, 1, c.points, c.layout);
    expect_pattern(G, 2, 25, c.layout);
    fs::remove(dir / c.file);
  }
  G.Plot_State.run_graviel_by_command_file = false;
}

// Where the store cannot grow (no memory, or a count beyond any pattern's), the load fails with
// the box of the file's own count, and the patterns loaded before stay as they were.
TEST(GravielLargePatterns, WhereTheStoreCannotGrowTheMessageNamesTheFilesCount) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const auto dir = graviel_test::scratch("large_fail");
  struct Case {
    const char* file;
    int format;
    std::string text;     // empty: a generated pattern of 70000 points in the layout
    Layout layout;
    bool no_memory;       // the enlargement's allocation fails
    const char* count;    // the count the message names
  };
  const Case cases[] = {
      {"two.xy", 1, "", Layout::XY, true, "70000"},
      {"three.xye", 1, "", Layout::XY_Sigma, true, "70000"},
      {"free.dat", 2, "", Layout::Free_Format, true, "70000"},
      {"huge.chi", 1, "t\nh\nh\n3000000\n10 1\n", Layout::XY, false, "3000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    start_as_without_settings(G, platform::Script().box());
    write_pattern(dir / "small.dat", c.layout, 20);
    ASSERT_TRUE(load(G, dir / "small.dat", c.format));
    if (c.text.empty())
      write_pattern(dir / c.file, c.layout, 70000);
    else
      graviel_test::write_file(dir / c.file, c.text);
    if (c.no_memory) G.Graviel_Params.Fail_Allocation_Of = "X";
    EXPECT_FALSE(load(G, dir / c.file, c.format));
    G.Graviel_Params.Fail_Allocation_Of.clear();
    const auto boxes = platform::Scripted.of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].box.text, std::string("! NPTS = ") + c.count + ". Please increase MaxPoints in \"graviel.set !");
    EXPECT_NE(boxes[0].box.title.find(c.file), std::string::npos) << boxes[0].box.title;
    EXPECT_EQ(G.Graviel_Params.MaxPoints, 15000);
    EXPECT_EQ(G.Plot_State.Npat, 1);
    expect_pattern(G, 1, 20, c.layout);
    fs::remove(dir / c.file);
  }
  // In command-file mode the message goes to standard error, with the count, the file and line.
  write_pattern(dir / "two.xy", Layout::XY, 70000);
  graviel_test::write_file(dir / "job.cmd", "FILE 1 " + (dir / "two.xy").string() + "\n");
  start_as_without_settings(G);
  G.Graviel_Params.Fail_Allocation_Of = "X";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(run_command_file(G, (dir / "job.cmd").string()));
  const std::string err = testing::internal::GetCapturedStderr();
  G.Graviel_Params.Fail_Allocation_Of.clear();
  EXPECT_NE(err.find("! NPTS = 70000. Please increase MaxPoints"), std::string::npos) << err;
  EXPECT_NE(err.find((dir / "job.cmd").string() + ", line 1)"), std::string::npos) << err;
  EXPECT_EQ(G.Plot_State.Npat, 0);
  G.Plot_State.run_graviel_by_command_file = false;
}

}  // namespace
