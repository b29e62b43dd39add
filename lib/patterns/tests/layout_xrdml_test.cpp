// The XRDML parser: the cases every program must read alike, the scans of a multi-scan document,
// a document that starts after lines read before, and 1.x intensities that already include the
// attenuation.
#include <gtest/gtest.h>

#include <cmath>

#include "layout_cases.h"
#include "pattern_test_support.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_xrdml.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace {

namespace pl = KSX_Pattern_Layouts;
namespace dp = KSX_Diffraction_Patterns;

// The root is taken of the counts as recorded and only then scaled: 9 counts with a factor of 10
// give 3 * 10 = 30, not the root of 90. A count of zero is weighted as one count, so its sigma is
// the factor itself and never 0.
double sigma_of(const pl::Xrdml_Scan& s, std::size_t i) {
  const double c = s.counted(i);
  return std::sqrt(c > 1.0e-5 ? c : 1.0) * s.factor(i);
}

TEST(LayoutXrdml, CasesReadAndDamagedRefusedAtTheirLine) {
  for (const layout_cases::Case& c : layout_cases::xrdml_cases()) {
    SCOPED_TRACE(c.name);
    // The file name goes with the text into the source, and the damaged variants below reuse it,
    // so only the text differs between a good and a bad reading.
    pl::Buffer_Source source(c.text, c.file_name);
    const pl::Xrdml_Scan s = pl::read_xrdml(source);
    ASSERT_TRUE(s.result.ok()) << s.result.failure.detail << " (line " << s.result.failure.line << ")";
    ASSERT_EQ(static_cast<int>(s.result.points()), c.npts);
    // Both sizes must agree before the loop below, which uses one index into x and y.
    ASSERT_EQ(s.result.x.size(), s.result.y.size());
    for (const layout_cases::Point& p : c.points) {
      const auto i = static_cast<std::size_t>(p.index);
      // Positions are worked out from the scan's range and compared within a tolerance; the
      // intensities below must agree to rounding in the last digits.
      EXPECT_NEAR(s.result.x[i], p.x, 1e-9) << "point " << p.index;
      EXPECT_DOUBLE_EQ(s.result.y[i], p.y) << "point " << p.index;
      EXPECT_NEAR(sigma_of(s, i), p.sigma, 1e-9) << "point " << p.index;
    }
    // An optional is compared with an optional, so a wavelength missing from the file must be
    // missing in the result too; a 0 in its place would not match.
    EXPECT_EQ(s.result.wavelength1, c.wavelength1);
    EXPECT_EQ(s.result.wavelength2, c.wavelength2);
    EXPECT_EQ(s.result.count_time, c.count_time);
    for (const layout_cases::Damaged& d : c.damaged) {
      SCOPED_TRACE(d.name);
      pl::Buffer_Source bad(d.text, c.file_name);
      const pl::Xrdml_Scan f = pl::read_xrdml(bad);
      // These checks do not stop the test, so one variant that reads by mistake still lets the
      // remaining ones run under their own trace names.
      EXPECT_FALSE(f.result.ok());
      EXPECT_EQ(f.result.failure.line, d.line) << f.result.failure.detail;
    }
  }
}

// Builds one scan of exactly three lines, which the expected line numbers below count on. The
// Omega axis comes first and runs from 1 to 2, so a reader that took the first positions element
// instead of the 2Theta one would give the wrong x. The counts stand on the third line.
std::string scan(double start, double end, const std::string& counts) {
  return "  <scan><dataPoints><positions axis=\"Omega\"><startPosition>1</startPosition><endPosition>2</endPosition>"
         "</positions>\n  <positions axis=\"2Theta\" unit=\"deg\"><startPosition>" + std::to_string(start) +
         "</startPosition><endPosition>" + std::to_string(end) + "</endPosition></positions>\n"
         "  <intensities unit=\"counts\">" + counts + "</intensities></dataPoints></scan>\n";
}

TEST(LayoutXrdml, EveryScanOfTheDocumentOrTheFirstOnly) {
  const std::string text = "<xrdMeasurements>\n <xrdMeasurement>\n" + scan(10, 11, "1 2 3") +
                           " </xrdMeasurement>\n <xrdMeasurement>\n"
                           "  <usedWavelength><kAlpha1>1.79</kAlpha1></usedWavelength>\n" +
                           scan(20, 30, "5 6") + scan(40, 41, "7 x") + " </xrdMeasurement>\n</xrdMeasurements>\n";
  // The last scan of this text holds a bad count, yet reading the first scan alone must succeed: a
  // fault further on does not refuse it.
  pl::Buffer_Source first(text, "m.xrdml");
  const pl::Xrdml_Scan one = pl::read_xrdml(first);
  ASSERT_TRUE(one.result.ok());
  EXPECT_EQ(one.result.y, (std::vector<double>{1, 2, 3}));
  EXPECT_FALSE(one.result.wavelength1);  // the other measurement's wavelength is not this scan's

  pl::Buffer_Source all(text, "m.xrdml");
  // The same text needs a new source, as the first one has already been read from.
  const std::vector<pl::Xrdml_Scan> scans = pl::read_xrdml_scans(all);
  ASSERT_EQ(scans.size(), 3u);
  EXPECT_TRUE(scans[1].result.ok());
  // Both ends of the range are points: two counts from 20 to 30 lie at 20 and 30.
  EXPECT_EQ(scans[1].result.x, (std::vector<double>{20, 30}));
  EXPECT_EQ(scans[1].result.wavelength1, 1.79);
  // A scan with a fault keeps its place in the list and carries its own failure, while the scan
  // before it stays good. Its line is 14: two opening lines, three of the first scan, three up to
  // the wavelength (6 to 8), then scans on 9 to 11 and 12 to 14, with the counts last.
  EXPECT_EQ(scans[2].result.failure.code, pl::Failure_Code::Bad_Value);
  EXPECT_EQ(scans[2].result.failure.line, 14);

  pl::Buffer_Source none("<xrdMeasurements>\n</xrdMeasurements>\n", "n.xrdml");
  const std::vector<pl::Xrdml_Scan> empty = pl::read_xrdml_scans(none);
  // Without any scan the list is not empty: it holds one entry that carries the failure, here at
  // the document's last line, so a caller can tell this from a good reading.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].result.failure.code, pl::Failure_Code::Missing_Key);
  EXPECT_EQ(empty[0].result.failure.line, 2);
}

// A source read partly before the document: line numbers go on from there, for a text in memory
// and for a unit read on from where it stands.
TEST(LayoutXrdml, LinesCountFromWhereTheSourceStands) {
  // The head is two lines, a comment and a blank one, and is taken off by two calls of next before
  // the parser sees the source. The bad count is on the fourth line of the body, so it is reported
  // at 2 + 4 = 6.
  const std::string head = "! a comment line\n\n";
  const std::string body = "<a><dataPoints><positions axis=\"2Theta\"><startPosition>1</startPosition>\n"
                           "<endPosition>2</endPosition></positions>\n<counts unit=\"counts\">1\n2 nan</counts></dataPoints></a>\n";
  pl::Buffer_Source buffer(head + body, "b.xrdml");
  std::string_view skipped;
  buffer.next(skipped);
  buffer.next(skipped);
  const pl::Xrdml_Scan b = pl::read_xrdml(buffer);
  EXPECT_EQ(b.result.failure.code, pl::Failure_Code::Not_Finite);
  EXPECT_EQ(b.result.failure.key, "nan");
  EXPECT_EQ(b.result.failure.line, 6);

  const std::string path = pattern_tests::write_file("l.xrdml",
                                                     "! a comment line\n\n<a><dataPoints><positions axis=\"2Theta\">\n"
                                                     "<startPosition>1</startPosition><endPosition>2</endPosition></positions>\n"
                                                     "<counts unit=\"counts\">1\n2 nan</counts></dataPoints></a>\n");
  int unit = 0;
  // The unit number comes from the library, so the test does not fix one that may be in use.
  KSX_String_Utilities::get_logunit(unit);
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Read), file_units::IO_OK);
  {
    // The source lives in its own block and is gone before the unit it reads from is closed.
    pl::Unit_Source lines(unit);
    lines.next(skipped);
    lines.next(skipped);
    const pl::Xrdml_Scan l = pl::read_xrdml(lines);
    EXPECT_EQ(l.result.failure.code, pl::Failure_Code::Not_Finite);
    EXPECT_EQ(l.result.failure.line, 6);
  }
  file_units::close(unit);
}

TEST(LayoutXrdml, AttenuationAppliesToCountsOnly) {
  // Common opening of the three documents: two points with the factors 1 and 10. Each document
  // differs only in the element that follows.
  const std::string dp = "<xrdMeasurements><dataPoints><positions axis=\"2Theta\"><startPosition>1</startPosition>"
                         "<endPosition>2</endPosition></positions><beamAttenuationFactors>1 10</beamAttenuationFactors>";
  pl::Buffer_Source v1(dp + "<intensities unit=\"counts\">4 90</intensities></dataPoints></xrdMeasurements>", "1.xrdml");
  const pl::Xrdml_Scan a = pl::read_xrdml(v1);
  ASSERT_TRUE(a.result.ok());
  // An intensities value is taken as it stands: 90 stays 90 and does not become 900. The factors
  // are dropped too, so that nothing later can scale the values again.
  EXPECT_EQ(a.result.y, (std::vector<double>{4, 90}));
  EXPECT_TRUE(a.attenuation.empty());

  pl::Buffer_Source v2(dp + "<counts unit=\"counts\">4 9</counts></dataPoints></xrdMeasurements>", "2.xrdml");
  const pl::Xrdml_Scan b = pl::read_xrdml(v2);
  ASSERT_TRUE(b.result.ok());
  // A counts value is multiplied by its factor, 4 * 1 and 9 * 10, while counted still gives the 9
  // that the sigma has to be based on.
  EXPECT_EQ(b.result.y, (std::vector<double>{4, 90}));
  EXPECT_DOUBLE_EQ(b.counted(1), 9.0);

  // Counts in another unit are not the scan's counts.
  pl::Buffer_Source cps(dp + "<counts unit=\"cps\">4 9</counts></dataPoints></xrdMeasurements>", "3.xrdml");
  EXPECT_EQ(pl::read_xrdml(cps).result.failure.code, pl::Failure_Code::Missing_Key);
}

// A document with a byte-order mark is read; one in UTF-16 too, its faults then without a line.
TEST(LayoutXrdml, ByteOrderMarkAndUtf16) {
  const std::string body = "<a><dataPoints><positions axis=\"2Theta\"><startPosition>1</startPosition>"
                           "<endPosition>2</endPosition></positions>\n<intensities unit=\"counts\">3 4</intensities>"
                           "</dataPoints></a>\n";
  pl::Buffer_Source utf8("\xEF\xBB\xBF" + body, "8.xrdml");
  const pl::Xrdml_Scan a = pl::read_xrdml(utf8);
  ASSERT_TRUE(a.result.ok()) << a.result.failure.detail;
  EXPECT_EQ(a.result.y, (std::vector<double>{3, 4}));

  // Puts the little-endian mark first and a zero byte after each character, which is right for
  // ASCII only. The braces matter: they make a string of two characters, where parentheses would
  // take ch as a repeat count.
  auto utf16 = [](const std::string& ascii) {
    std::string u = "\xFF\xFE";
    for (char ch : ascii) u += std::string{ch, '\0'};
    return u;
  };
  pl::Buffer_Source wide(utf16(body), "16.xrdml");
  const pl::Xrdml_Scan b = pl::read_xrdml(wide);
  ASSERT_TRUE(b.result.ok()) << b.result.failure.detail;
  EXPECT_EQ(b.result.y, (std::vector<double>{3, 4}));
  std::string bad = body;
  // The replacement has the same length, so nothing but the second count changes.
  bad.replace(bad.find("3 4"), 3, "3 x");
  pl::Buffer_Source wide_bad(utf16(bad), "16.xrdml");
  const pl::Xrdml_Scan c = pl::read_xrdml(wide_bad);
  EXPECT_EQ(c.result.failure.code, pl::Failure_Code::Bad_Value);
  EXPECT_EQ(c.result.failure.line, 0);
}

// The library's reader keeps variances |y| and leaves the counting time as it was; a damaged scan
// is told at the case's line.
TEST(LayoutXrdml, LibraryRecordOfTheCases) {
  for (const layout_cases::Case& c : layout_cases::xrdml_cases()) {
    SCOPED_TRACE(c.name);
    const std::string path = pattern_tests::write_file("lib_" + c.file_name, c.text);
    dp::Diffraction_Pattern p;
    if (c.lib_mode.empty()) {
      // Without the kAlpha1, kAlpha2 and ratio lines in their order, or without an intensities
      // element, the scan is refused at the end of the file.
      dp::Read_Diffraction_Pattern(path, p, "PANALYTICAL");
      EXPECT_EQ(dp::Pattern_Error_Text, " Error reading a profile XRDML-DATA file: end of file");
      continue;
    }
    dp::Read_Diffraction_Pattern(path, p, c.lib_mode);
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    // The arrays are indexed below, so a wrong number of points must end the test here.
    ASSERT_EQ(p.npts, c.npts);
    for (const layout_cases::Point& pt : c.points) {
      const auto i = static_cast<std::size_t>(pt.index);
      EXPECT_NEAR(p.x[i], pt.x, 1e-9);
      EXPECT_DOUBLE_EQ(p.y[i], pt.y);
      // The case gives a standard deviation and the record holds its square: 3 in the case is
      // compared with 9.
      EXPECT_NEAR(p.sigma[i], pt.sigma * pt.sigma, 1e-6);
    }
    // The record has a plain number here, so a wavelength missing from the file reads as 0.
    EXPECT_DOUBLE_EQ(p.wavelength1, c.wavelength1.value_or(0.0));
    EXPECT_DOUBLE_EQ(p.count_time, 0.0);
    for (const layout_cases::Damaged& d : c.damaged) {
      SCOPED_TRACE(d.name);
      const std::string bad = pattern_tests::write_file("lib_bad_" + c.file_name, d.text);
      // The record is used again after the good reading, so only the error state tells that this
      // one failed. The next case needs that state cleared by its own reading.
      dp::Read_Diffraction_Pattern(bad, p, c.lib_mode);
      EXPECT_TRUE(dp::Pattern_Error);
      EXPECT_EQ(dp::Pattern_Error_File, bad);
      EXPECT_EQ(dp::Pattern_Error_Line, d.line);
    }
  }
}

}  // namespace
