// Every case of the layout table read through the refinement program's pattern reader: the same
// points and standard deviations as every other program, and each damaged variant stopping the
// run with the file and its line named.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "patterns/tests/layout_cases.h"
#include "reader_test_fixture.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/global_arrays.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {
namespace {

using layout_cases::Case;

class LayoutTable : public testing::Pattern_Test, public ::testing::WithParamInterface<Case> {
 protected:
  LayoutTable() : Pattern_Test("layout_") {}
  void SetUp() override {
    Pattern_Test::SetUp();
    job::Current().Control.Pattern_Count = 1;
  }
  // Pattern 1 is the file of the case with the given text.
  void use_case(const Case& c, const std::string& text) {
    const std::size_t dot = c.file_name.rfind('.');
    const std::string stem = dot == std::string::npos ? c.file_name : c.file_name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : c.file_name.substr(dot);
    testing::write_file(c.file_name, text);
    use(1, stem, ext, c.tavrel_ins, c.tavrel_job);
  }
  // Whether one message or listing line names both pieces.
  bool one_line_names(const std::string& a, const std::string& b) {
    std::vector<std::string> lines = console_->lines;
    std::istringstream out(listing());
    for (std::string l; std::getline(out, l);) lines.push_back(l);
    for (const auto& l : lines)
      if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
  }
};

TEST_P(LayoutTable, ReadsAsEveryProgramReads) {
  auto& J = job::Current();
  const Case& c = GetParam();
  if (c.tavrel_ins == layout_cases::Not_Read) GTEST_SKIP() << c.name << ": not a layout of this program";
  std::string text = c.text;
  // Without the XYDATA heading the program takes lines 1 to 6 as comments: the case's text
  // lines are made six, so that its points start at line 7.
  if (c.tavrel_ins == 10 && text.compare(0, 6, "XYDATA") != 0) {
    std::size_t at = 0;
    int lines = 0;
    for (std::size_t b; lines < 6 && (b = text.find_first_not_of(' ', at)) != std::string::npos &&
                        !std::isdigit(static_cast<unsigned char>(text[b]));) {
      at = text.find('\n', at) + 1;
      ++lines;
    }
    text.insert(at, std::string(static_cast<std::size_t>(6 - lines), '\n'));
  }
  // A UXD file gives this program its start by "_START" or "2THETA " only: for a file that
  // gives it by "_2THETA" the control file's Thmin stands.
  if (c.tavrel_ins == 9 && !c.points.empty() && c.points.front().index == 0) J.Control.Thmin(1) = c.points.front().x;
  use_case(c, text);
  ASSERT_EQ(stop_of(1), "") << c.name;
  ASSERT_EQ(J.Control.NPTS(1), c.npts);
  for (const auto& pt : c.points) {
    SCOPED_TRACE("point " + std::to_string(pt.index));
    const int i = pt.index + 1;
    EXPECT_NEAR(J.Arrays.TXV(i, 1), pt.x, 1e-6 * std::max(1.0, std::fabs(pt.x)));
    EXPECT_NEAR(J.Arrays.Y(i, 1), pt.y, 1e-6 * std::max(1.0, std::fabs(pt.y)));
    if (!std::isnan(pt.sigma)) {
      EXPECT_NEAR(std::sqrt(J.Arrays.VAR(i, 1)), pt.sigma, 1e-6 * std::max(1.0, pt.sigma));
    }
  }
}

TEST_P(LayoutTable, DamagedFilesStopNamingTheFileAndLine) {
  const Case& c = GetParam();
  if (c.tavrel_ins == layout_cases::Not_Read) GTEST_SKIP() << c.name << ": not a layout of this program";
  if (c.damaged.empty()) GTEST_SKIP() << c.name << ": the table holds no damaged file of this layout";
  for (const auto& d : c.damaged) {
    // _STEPCOUNT is only the room for the points here: the counts there are make the pattern.
    if (d.name == "short_of_stepcount") continue;
    // A UDF header without ScanStepSize keeps the pattern's step and count here.
    if (d.name == "udf_no_step") continue;
    SCOPED_TRACE(d.name);
    file_units::close_all();
    job::Current().Files.Data_File_Open = 0;
    ASSERT_EQ(file_units::open(Unit::Listing, "job.out", file_units::Mode::Write), file_units::IO_OK);
    console_->lines.clear();
    use_case(c, d.text);
    EXPECT_NE(stop_of(1), "");
    EXPECT_TRUE(one_line_names(c.file_name, d.line > 0 ? "line " + std::to_string(d.line) : std::string()));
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
}  // namespace tavrel

namespace tavrel {
namespace {

class FormatSourceTest : public testing::Pattern_Test {
 protected:
  FormatSourceTest() : Pattern_Test("source_") {}
};

// A parser reading through the data file's source leaves the file where it stopped: the line it
// gave back is the next one the program reads, with the same line numbers.
TEST_F(FormatSourceTest, ParsersReadOnFromWhereTheDataFileStands) {
  auto& J = job::Current();
  testing::write_file("kept.dat", "one\r\ntwo\nthree\nfour\n");
  ASSERT_EQ(file_units::open(Unit::Data, "kept.dat", file_units::Mode::Read), file_units::IO_OK);
  data_file::reset_input(J);
  std::string line;
  ASSERT_TRUE(data_file::next_line(J, line));
  KSX_Pattern_Layouts::Line_Source& source = data_file::source(J);
  EXPECT_EQ(source.file(), "kept.dat");
  std::string_view l;
  ASSERT_TRUE(source.next(l));
  EXPECT_EQ(l, "two");
  ASSERT_TRUE(source.next(l));
  EXPECT_EQ(l, "three");
  EXPECT_EQ(source.line_number(), 3);
  source.back();
  EXPECT_EQ(source.line_number(), 2);
  ASSERT_TRUE(data_file::next_line(J, line));
  EXPECT_EQ(line, "three");
  EXPECT_EQ(data_file::line_number(J), 3);
  ASSERT_TRUE(source.next(l));
  EXPECT_EQ(l, "four");
  EXPECT_FALSE(source.next(l));
  data_file::reset_input(J);
}

}  // namespace
}  // namespace tavrel
