#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/plot_files.h"
#include "tavrel/file_opening.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;
using testing::Small_Model;

// Reflections of phases 1, 2, 3 and 9 (a negative code with phase field -1).
struct Tick_Model : Small_Model {
  Tick_Model() : Small_Model(100, 9) {
    Add(1, 1, 0, 1, 15.0, 0.3, 80.0);
    Add(2, 0, 2, 0, 16.0, 0.3, 60.0);
    Add(3, 2, 1, -1, 17.0, 0.3, 60.0);
    Add(9, 1, 1, 1, 18.0, 0.3, 60.0);
    Set_Profiles(1.0);
    Add_Background_To_YC();
  }
};

std::vector<std::string> lines(const std::string& file) {
  std::vector<std::string> out;
  std::istringstream in(testing::read_file(file));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The tick heights of the three layouts for y_max = 1000: one sixteenth lower per phase,
// truncated (second layout from the truncated step, third from the product); 10 - phase field
// in the first. Phase 9 comes from a negative code.
TEST(PlotFiles, TickHeightsOfTheThreeLayouts) {
  Scratch_Folder dir("plot_ticks");
  Tick_Model m;
  Write_Plot_File_2(1, 4, 20.0, 1000.0);
  std::vector<int> heights;
  for (const std::string& l : lines("job.pl2")) heights.push_back(std::stoi(l.substr(14, 8)));
  EXPECT_EQ(heights, (std::vector<int>{0, -62, -124, -496}));
  EXPECT_EQ(lines("job.pl2")[2].substr(22), " (  2  1 -1)   0");

  Write_Plot_File_3(1, 4, 20.0, 1000.0);
  heights.clear();
  for (const std::string& l : lines("job.pl2")) heights.push_back(std::stoi(l.substr(14, 8)));
  EXPECT_EQ(heights, (std::vector<int>{0, -62, -125, -500}));

  Write_Plot_File_1(1, 4, 20.0, 1000.0);
  std::vector<double> ticks;
  for (const std::string& l : lines("job.pl2")) {
    std::istringstream in(l);
    double pos, tick, size;
    in >> pos >> tick >> size;
    ticks.push_back(tick);
    EXPECT_EQ(size, 0.8);
  }
  EXPECT_EQ(ticks, (std::vector<double>{9, 8, 7, 11}));
}

// The first layout writes nothing for a pattern whose largest value does not exceed its
// smallest background; in a run of several patterns the names carry the pattern number.
TEST(PlotFiles, EmptyPatternWritesNoFileAndPatternsAreNamed) {
  Scratch_Folder dir("plot_names");
  Tick_Model m;
  Write_Plot_File_1(1, 4, 50.0, 50.0);
  EXPECT_FALSE(std::filesystem::exists("job.pl1"));
  EXPECT_FALSE(std::filesystem::exists("job.pl2"));
  Pattern_Suffix_On = true;
  Write_Plot_File_2(1, 4, 20.0, 1000.0);
  Pattern_Suffix_On = false;
  EXPECT_TRUE(std::filesystem::exists("job_1.pl1"));
  EXPECT_TRUE(std::filesystem::exists("job_1.pl2"));
  // Second layout: x, Yobs, Ycalc, difference less y_max/4, background less bg_min/4.
  const std::vector<std::string> pl1 = lines("job_1.pl1");
  ASSERT_EQ(pl1.size(), 100u);
  std::istringstream first(pl1[0]);
  double x, yo, yc, d, b;
  first >> x >> yo >> yc >> d >> b;
  EXPECT_EQ(x, 10.0);
  EXPECT_EQ(yo, std::trunc(Y(1, 1)));
  EXPECT_EQ(d, std::trunc(Y(1, 1) - YC(1, 1)) - 250);
  EXPECT_EQ(b, std::trunc(BK(1, 1)) - 5);
}

}  // namespace
}  // namespace tavrel
