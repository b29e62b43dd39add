// The pattern record: allocation, partial release and the directory test.
#include <gtest/gtest.h>

#include <filesystem>

#include "patterns/ksx_diffraction_patterns.h"

namespace dp = KSX_Diffraction_Patterns;

// Checks the bookkeeping of a pattern record: the point count, the arrays and their flags must
// stay in step through allocation and partial release. The error state is global to the module and
// outlasts a call, so it is reset wherever a later check needs a fresh flag. A separate test
// covers which folder names count as existing.
TEST(PatternRecord, AllocationFillsSevenArraysAndFlags) {
  dp::Reset_Pattern_Error();
  dp::Diffraction_Pattern p;
  dp::Allocate_Diffraction_Pattern(p, 5);
  EXPECT_FALSE(dp::Pattern_Error);
  EXPECT_EQ(p.npts, 5);
  for (const auto* a : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.bgr}) EXPECT_EQ(*a, std::vector<double>(5, 0.0));
  EXPECT_EQ(p.point_status, std::vector<int>(5, 1));
  EXPECT_EQ(p.n_contrib, std::vector<int>(5, 0));
  EXPECT_TRUE(p.y_present && p.ycalc_present && p.bgr_present && p.sigma_present && p.x_allocated &&
              p.y_allocated && p.ycalc_allocated && p.bgr_allocated && p.sigma_allocated && p.status_allocated);

  // The 7.0 shows that allocating again refills with zeros instead of keeping old values; the
  // count of 3 shrinks the arrays from 5.
  p.y[0] = 7.0;
  p.npts = 3;
  dp::Allocate_Diffraction_Pattern(p);  // the record's own count
  EXPECT_EQ(p.y, std::vector<double>(3, 0.0));

  dp::Allocate_Diffraction_Pattern(p, 0);  // fails and keeps the arrays
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text, " Attempt to allocate Diffraction_Pattern with 0-dimension ");
  // After the refusal the count is 0 while the arrays still hold 3 points, so the two no longer
  // agree.
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.x.size(), 3u);

  // A count that a damaged header gives, past what memory holds, is refused in the same way
  // instead of ending the program on a failed allocation.
  dp::Reset_Pattern_Error();
  dp::Allocate_Diffraction_Pattern(p, 2000000000);
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text, " Attempt to allocate Diffraction_Pattern with too many points ");
  EXPECT_EQ(p.x.size(), 3u);
}

TEST(PatternRecord, ReleaseByMode) {
  struct Case {
    const char* mode;
    bool ycalc_bgr_kept, sigma_kept, status_kept;
  };
  // Mode names match in any letter case and with trailing blanks. DATA and DATAS differ only in
  // sigma, and an unknown mode releases nothing.
  for (const Case& c : {Case{"DATA", false, false, false}, Case{"datas", false, true, false},
                        Case{"RIETV", true, true, false}, Case{"Graph  ", false, true, true},
                        Case{"OTHER", true, true, true}}) {
    SCOPED_TRACE(c.mode);
    dp::Diffraction_Pattern p;
    dp::Allocate_Diffraction_Pattern(p, 4);
    dp::Release_Pattern_Arrays(p, c.mode);
    EXPECT_EQ(p.x.size(), 4u);
    EXPECT_EQ(p.y.size(), 4u);
    EXPECT_EQ(p.n_contrib.size(), 4u);
    EXPECT_EQ(!p.ycalc.empty(), c.ycalc_bgr_kept);
    EXPECT_EQ(!p.bgr.empty(), c.ycalc_bgr_kept);
    EXPECT_EQ(p.ycalc_allocated && p.bgr_present, c.ycalc_bgr_kept);
    EXPECT_EQ(!p.sigma.empty() && p.sigma_present, c.sigma_kept);
    EXPECT_EQ(!p.point_status.empty(), c.status_kept);
  }
  dp::Diffraction_Pattern empty;
  // The flag is raised by hand with no array behind it; release must clear it even when there is
  // nothing to free.
  empty.ycalc_present = true;
  dp::Release_Pattern_Arrays(empty, "GRAPH");
  EXPECT_FALSE(empty.ycalc_present);
}

TEST(PatternRecord, DirectoryExists) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_TRUE(dp::Directory_Exists(dir));
  // A trailing backslash is accepted after the folder name on any platform.
  EXPECT_TRUE(dp::Directory_Exists(dir + "\\"));
  EXPECT_FALSE(dp::Directory_Exists("   "));
  EXPECT_FALSE(dp::Directory_Exists(dir + "/no_such_folder_ksx"));
}
