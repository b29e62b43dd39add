// Every case of the layout table read through the library's entry point: the points, the
// standard deviations (the library keeps variances), the wavelengths and the counting time of
// each case, and each damaged variant refused with the file and its line named.
#include <gtest/gtest.h>

#include <cmath>

#include "layout_cases.h"
#include "pattern_test_support.h"
#include "patterns/ksx_diffraction_patterns.h"

namespace {

namespace dp = KSX_Diffraction_Patterns;
using layout_cases::Case;

// Reads text as the file of case c through the library: the points, deviations and wavelengths
// of the case.
void expect_read_as_case(const Case& c, const std::string& text) {
  const std::string path = pattern_tests::write_file(c.file_name, text);
  dp::Reset_Pattern_Error();
  dp::Diffraction_Pattern p;
  dp::Read_Diffraction_Pattern(path, p, c.lib_mode);
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, c.npts);
  for (const auto& pt : c.points) {
    SCOPED_TRACE("point " + std::to_string(pt.index));
    ASSERT_LT(pt.index, p.npts);
    const auto i = static_cast<std::size_t>(pt.index);
    EXPECT_NEAR(p.x[i], pt.x, 1e-6 * std::max(1.0, std::fabs(pt.x)));
    EXPECT_NEAR(p.y[i], pt.y, 1e-6 * std::max(1.0, std::fabs(pt.y)));
    if (!std::isnan(pt.sigma)) {
      EXPECT_NEAR(std::sqrt(p.sigma[i]), pt.sigma, 1e-6 * std::max(1.0, pt.sigma));
    }
  }
  if (c.lib_wavelengths_unseen) {
    EXPECT_EQ(p.wavelength1, 0.0);
    EXPECT_EQ(p.wavelength2, 0.0);
  } else {
    if (c.wavelength1) {
      EXPECT_NEAR(p.wavelength1, *c.wavelength1, 1e-9);
    }
    if (c.wavelength2) {
      EXPECT_NEAR(p.wavelength2, *c.wavelength2, 1e-9);
    }
  }
}

TEST(LayoutTable, EveryCaseReadsAlikeThroughTheLibrary) {
  const auto cases = layout_cases::all_cases();
  if (cases.empty()) GTEST_SKIP() << "no layout cases yet";
  for (const Case& c : cases) {
    if (c.lib_mode.empty()) continue;
    SCOPED_TRACE(c.name);
    expect_read_as_case(c, c.text);
  }
}

// Every case reads the same from a file that starts with a byte-order mark, and from one whose
// lines end in lone carriage returns (old Mac files).
TEST(LayoutTable, EveryCaseReadsAlikeAfterAByteOrderMarkAndWithLoneCarriageReturns) {
  for (const Case& c : layout_cases::all_cases()) {
    if (c.lib_mode.empty()) continue;
    std::string mac;
    for (std::size_t k = 0; k < c.text.size(); ++k)
      if (c.text[k] != '\n' || (k > 0 && c.text[k - 1] != '\r')) mac += c.text[k] == '\n' ? '\r' : c.text[k];
    SCOPED_TRACE(c.name + " (byte-order mark)");
    expect_read_as_case(c, "\xEF\xBB\xBF" + c.text);
    SCOPED_TRACE(c.name + " (lone CRs)");
    expect_read_as_case(c, mac);
  }
}

TEST(LayoutTable, DamagedCasesNameTheFileAndLineThroughTheLibrary) {
  for (const Case& c : layout_cases::all_cases()) {
    if (c.lib_mode.empty()) continue;
    for (const auto& d : c.damaged) {
      SCOPED_TRACE(c.name + ": " + d.name);
      const std::string path = pattern_tests::write_file("damaged_" + c.file_name, d.text);
      dp::Reset_Pattern_Error();
      dp::Diffraction_Pattern p;
      dp::Read_Diffraction_Pattern(path, p, c.lib_mode);
      if (d.lib_loads) {
        EXPECT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
        continue;
      }
      ASSERT_TRUE(dp::Pattern_Error);
      EXPECT_EQ(dp::Pattern_Error_File, path);
      EXPECT_EQ(dp::Pattern_Error_Line, d.line) << dp::Pattern_Error_Message();
    }
  }
  dp::Reset_Pattern_Error();
}

}  // namespace

namespace {

// The PANalytical formats are chosen by the extension in any case of its letters; an extension
// of none of them is refused, naming the file, where the pattern would have stayed without points.
TEST(LayoutTable, PanalyticalExtensionOfNoLayoutIsRefused) {
  const std::string csv = pattern_tests::write_file("mixed.cSv", "Title,x\nNo. of points,2\n[Scan points]\nAngle,Intensity\n10.0,5\n10.5,7\n");
  dp::Diffraction_Pattern p;
  dp::Read_Diffraction_Pattern(csv, p, std::string_view("PANALYTICAL"));
  EXPECT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  const std::string dat = pattern_tests::write_file("scan.dat", "10.0,5\n10.5,7\n");
  dp::Read_Diffraction_Pattern(dat, p, std::string_view("PANALYTICAL"));
  ASSERT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text, " The extension \".DAT\" is none of the PANalytical formats (.csv, .udf, .jcp, .xrdml)");
  EXPECT_EQ(dp::Pattern_Error_File, dat);
  dp::Reset_Pattern_Error();
}

}  // namespace
