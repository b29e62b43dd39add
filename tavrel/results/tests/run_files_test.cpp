#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/results/final_results.h"
#include "tavrel/results/profile_points_output.h"
#include "tavrel/results/run_summary_files.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Captured_Console;
using testing::lines_of;
using testing::Scratch_Folder;
using testing::Small_Model;

struct Listing_Open {
  Listing_Open() {
    file_units::open(Unit::Listing, "job.out", file_units::Mode::Write);
    file_units::open(Unit::Summary, "job.sum", file_units::Mode::Write);
  }
  ~Listing_Open() {
    file_units::close(Unit::Listing);
    file_units::close(Unit::Summary);
  }
};

TEST(IntegratedReflectionFile, LargeSquaredStructureFactorsWidenTheFormatLineThatReadsThemBack) {
  auto& J = job::Job();
  Scratch_Folder dir("hkl4_wide");
  Small_Model m(200, 1);
  m.Add(1, 1, 1, 1, 15.0, 0.3, 5.0e7, 1);
  m.Add(1, 2, 0, 0, 22.0, 0.3, 80.0, 1);
  m.Set_Profiles(1.0);
  J.Control.Prf(1) = 0;
  J.Control.Hkl(1) = 4;
  Listing_Open listing;
  Captured_Console con;
  Write_Final_Results(J, 16);
  const std::vector<std::string> l = lines_of(testing::read_file("job.hkl"));
  ASSERT_EQ(l.size(), 6u);
  // F12.4 holds 9999999.9999 at most: 5e7 needs two more columns.
  ASSERT_EQ(l[2], "(3i4,2f14.4,i4,3f8.4)");
  // The wavelength line: F8.4 and the data kind and powder switch, nothing more.
  EXPECT_EQ(l[3].size(), 16u) << l[3];
  EXPECT_EQ(l[3].substr(8), "   0   0") << l[3];
  for (std::size_t i = 4; i < 6; ++i) {
    ASSERT_EQ(l[i].size(), 12u + 28u + 4u) << l[i];
    EXPECT_EQ(l[i].substr(40, 4), "   1");
  }
  EXPECT_NEAR(std::stod(l[4].substr(12, 14)), 5.0e7, 1.0e-3);
  EXPECT_NEAR(std::stod(l[5].substr(12, 14)), 80.0, 1.0e-3);
}

// The profile-points file lists the points nearest to the reflections of the profile-matching
// phase but the last, with the count of that phase's reflections.
TEST(ProfilePointsFile, AllButTheLastListedPointWithThePhaseReflectionCount) {
  auto& J = job::Job();
  Scratch_Folder dir("spr_points");
  Small_Model m(50, 1);
  J.Control.Phase_Flags(1).Jbt = 2;
  for (double pos : {11.0, 12.0, 13.0}) m.Add(1, 1, 0, 0, pos, 0.3, 100.0, 1);
  m.Set_Profiles(1.0);
  J.Reader.Spr_File_Names(1) = "job";
  Write_Spr_File(J, 1, 50);
  const std::vector<std::string> l = lines_of(testing::read_file("job.spr"));
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[1], "     2     3     0");
  std::vector<int> listed;
  for (std::size_t i = 4; i < l.size(); ++i)
    if (l[i].substr(0, 24) != std::string(24, ' ')) listed.push_back(std::stoi(l[i].substr(6, 6)));
  EXPECT_EQ(listed, (std::vector<int>{11, 21}));
}

TEST(SequentialSummary, NewFileThenAppendedBlocksWithDoubtfulValuesAsZero) {
  auto& J = job::Job();
  Scratch_Folder dir("seq_summary");
  Small_Model m(20, 1);
  Listing_Open listing;
  J.Status.File_Names(1) = "data001";
  J.Results.Weight_Fraction(1) = 100.0;
  J.Control.Phase_Volume_Stats(1, 1, 1) = 318.5;
  J.Control.Phase_Volume_Stats(1, 2, 1) = 0.04;
  J.Control.Refined_Count = 3;
  const double values[3][2] = {{0.5, 1.2}, {0.5, 1.0}, {-2.0, 0.1}};
  for (int b = 1; b <= 3; ++b) {
    J.Arrays.NAMPAR(b) = "Par_" + std::to_string(b);
    J.Arrays.VALX(b) = values[b - 1][0];
    J.Arrays.SVALX(b) = values[b - 1][1];
  }
  J.Control.Rpa = -3;
  Write_Sequential_Summary(J);
  EXPECT_EQ(J.Control.Rpa, -2);  // the next runs of the series append
  J.Control.Refined_Count = 0;
  Write_Sequential_Summary(J);
  const std::vector<std::string> l = lines_of(testing::read_file("job.seq"));
  ASSERT_EQ(l.size(), 9u + 3u + 9u);
  EXPECT_EQ(l[0], "NEW_REFINEMENT       data001");
  EXPECT_EQ(l[1], "NUMPAR     3");
  EXPECT_EQ(l[7], "     1   Unit_Cell_Volume:     318.50000        0.20000000    ");
  // sigma above twice the value: 0 with the value's magnitude; exactly twice: kept.
  EXPECT_EQ(l[9], "     1Par_1                    0.0000000        0.50000000    ");
  EXPECT_EQ(l[10], "     2Par_2                   0.50000000         1.0000000    ");
  EXPECT_EQ(l[11], "     3Par_3                   -2.0000000        0.10000000    ");
  EXPECT_EQ(l[12], "NEW_REFINEMENT       data001");
  EXPECT_EQ(l[13], "NUMPAR     0");  // no parameter lines
  // A negative volume variance gives the root of its magnitude, not a NaN.
  J.Control.Phase_Volume_Stats(1, 2, 1) = -0.04;
  J.Control.Rpa = -3;
  Write_Sequential_Summary(J);
  const std::vector<std::string> one = lines_of(testing::read_file("job.seq"));
  EXPECT_EQ(one.size(), 9u);
  EXPECT_EQ(one[7], "     1   Unit_Cell_Volume:     318.50000        0.20000000    ");
}

// A summary file that cannot be opened ends the run.
TEST(SequentialSummary, UnopenableFileStopsTheRun) {
  auto& J = job::Job();
  Scratch_Folder dir("seq_unopenable");
  Small_Model m(20, 1);
  Listing_Open listing;
  std::filesystem::create_directory("job.seq");
  J.Control.Rpa = -2;
  try {
    Write_Sequential_Summary(J);
    ADD_FAILURE() << "the run went on";
  } catch (const Program_Stop& stop) {
    EXPECT_NE(stop.Text.find("job.seq"), std::string::npos) << stop.Text;
  }
}

}  // namespace
}  // namespace tavrel
