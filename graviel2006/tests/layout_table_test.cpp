// Every case of the layout table opened through the second plotting program's format dialog:
// the same points, standard deviations and wavelengths as every other program, and each damaged
// variant refused by one error box naming the file and its line.
#include <memory>
#include <cmath>

#include "graviel2006/io/data_files.h"
#include "graviel2006_test_support.h"
#include "patterns/tests/layout_cases.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006::testing {
namespace {

using layout_cases::Case;

// The format chosen in the dialog, and answers for the boxes a refused file shows.
platform::Script choosing(int format) {
  platform::Script script;
  if (format != 0) script.dialog(104, {{1000 + format, "1"}}, 1);
  return script.box().box().box();
}

class LayoutTable : public ::testing::TestWithParam<Case> {};

TEST_P(LayoutTable, ReadsAsEveryProgramReads) {
  const Case& c = GetParam();
  if (c.graviel2006_format == layout_cases::Not_Read) GTEST_SKIP() << c.name << ": not a layout of this program";
  Session session("layout_table", choosing(c.graviel2006_format));
  Graviel2006_Job& G = session.G;
  write_file(session.dir / c.file_name, c.text);
  Open_Data_Files(G, (session.dir / c.file_name).string());
  ASSERT_TRUE(session.errors().empty()) << session.errors()[0];
  ASSERT_EQ(G.Store.nperfiles, 1);
  const auto& p = Slot(G, 1).pattern;
  ASSERT_EQ(p.npts, c.npts);
  for (const auto& pt : c.points) {
    SCOPED_TRACE("point " + std::to_string(pt.index));
    const auto i = static_cast<std::size_t>(pt.index);
    EXPECT_NEAR(p.x[i], pt.x, 1e-6 * std::max(1.0, std::fabs(pt.x)));
    EXPECT_NEAR(p.y[i], pt.y, 1e-6 * std::max(1.0, std::fabs(pt.y)));
    if (!std::isnan(pt.sigma)) {
      EXPECT_NEAR(std::sqrt(p.sigma[i]), pt.sigma, 1e-6 * std::max(1.0, pt.sigma));
    }
  }
  if (c.lib_wavelengths_unseen) return;  // the library's reader, which this program uses, keeps its own
  if (c.wavelength1) {
    EXPECT_NEAR(p.wavelength1, *c.wavelength1, 1e-9);
  }
  if (c.wavelength2) {
    EXPECT_NEAR(p.wavelength2, *c.wavelength2, 1e-9);
  }
}

TEST_P(LayoutTable, DamagedFilesAreRefusedNamingTheFileAndLine) {
  const Case& c = GetParam();
  if (c.graviel2006_format == layout_cases::Not_Read) GTEST_SKIP() << c.name << ": not a layout of this program";
  if (c.damaged.empty()) GTEST_SKIP() << c.name << ": the table holds no damaged file of this layout";
  for (const auto& d : c.damaged) {
    SCOPED_TRACE(d.name);
    if (d.lib_loads) continue;  // the library's reader, which this program uses, loads it
    Session session("layout_table_damaged", choosing(c.graviel2006_format));
    Graviel2006_Job& G = session.G;
    write_file(session.dir / c.file_name, d.text);
    Open_Data_Files(G, (session.dir / c.file_name).string());
    EXPECT_EQ(G.Store.nperfiles, 0);
    const auto errors = session.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.file_name), std::string::npos) << errors[0];
    if (d.line > 0) {
      EXPECT_NE(errors[0].find("line " + std::to_string(d.line)), std::string::npos) << errors[0];
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string n;
  for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n + "_" + std::to_string(info.index);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LayoutTable);
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(layout_cases::all_cases()), case_name);

}  // namespace
}  // namespace graviel2006::testing
