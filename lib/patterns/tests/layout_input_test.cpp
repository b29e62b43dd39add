// The line sources and scanners of the layout parsers: lines with CR/LF and a missing last line
// end, the step back, line numbers after lines read before, items and fixed fields as the
// Fortran-style readers take them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "patterns/ksx_pattern_layouts.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "tests/scratch_folders.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

std::vector<std::string> all_lines(pl::Line_Source& s) {
  std::vector<std::string> out;
  std::string_view l;
  while (s.next(l)) out.emplace_back(l);
  return out;
}

TEST(LayoutInput, BufferLinesStepBackAndLineNumbers) {
  pl::Buffer_Source s("a\r\nb\n\nlast", "f.dat", 3);
  std::string_view l;
  ASSERT_TRUE(s.next(l));
  EXPECT_EQ(l, "a");
  EXPECT_EQ(s.line_number(), 4);
  ASSERT_TRUE(s.next(l));
  EXPECT_EQ(l, "b");
  s.back();
  s.back();  // one line of step back only
  EXPECT_EQ(s.line_number(), 4);
  ASSERT_TRUE(s.next(l));
  EXPECT_EQ(l, "b");
  ASSERT_TRUE(s.next(l));
  EXPECT_EQ(l, "");
  ASSERT_TRUE(s.next(l));
  EXPECT_EQ(l, "last");
  EXPECT_EQ(s.line_number(), 7);
  EXPECT_FALSE(s.next(l));
  EXPECT_EQ(s.line_at(0), 4);
  EXPECT_EQ(s.line_at(s.text().find("last")), 7);
  s.rewind();
  EXPECT_EQ(all_lines(s), (std::vector<std::string>{"a", "b", "", "last"}));
  EXPECT_EQ(s.file(), "f.dat");
}

TEST(LayoutInput, UnitSourceReadsLikeTheBufferAndLoadNamesWhyItFails) {
  const auto dir = std::filesystem::temp_directory_path() / "layout_input_test";
  scratch_folders::make(dir);
  const std::string path = (dir / "lines.dat").string();
  std::ofstream(path, std::ios::binary) << "one\r\n two  \nthree-that-is-long\n";
  pl::Buffer_Source b;
  std::string reason;
  ASSERT_TRUE(pl::load_file(path, b, reason));
  int unit = 0;
  KSX_String_Utilities::get_logunit(unit);
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Read), file_units::IO_OK);
  pl::Unit_Source u(unit, 5);
  EXPECT_EQ(all_lines(b), (std::vector<std::string>{"one", " two  ", "three-that-is-long"}));
  EXPECT_EQ(all_lines(u), (std::vector<std::string>{"one", " two ", "three"}));
  EXPECT_EQ(u.line_number(), 3);
  file_units::rewind(unit);
  file_units::close(unit);
  EXPECT_FALSE(pl::load_file((dir / "missing.dat").string(), b, reason));
  EXPECT_EQ(reason, "no such file");
  EXPECT_FALSE(pl::load_file(dir.string(), b, reason));
  EXPECT_EQ(reason, "not a regular file");
  std::filesystem::remove_all(dir);
}

// The unit is read in blocks, but a reader that stops leaves it where reading line by line would:
// after the last line taken (a line stepped back over included), across a block's end too.
TEST(LayoutInput, UnitSourceLeavesTheUnitAfterTheLastLineRead) {
  const auto dir = std::filesystem::temp_directory_path() / "layout_input_unit_test";
  scratch_folders::make(dir);
  const std::string path = (dir / "long.dat").string();
  std::string text;
  for (int i = 1; i <= 20000; ++i) text += "line " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
  text += "tail without a line end";
  std::ofstream(path, std::ios::binary) << text;
  int unit = 0;
  KSX_String_Utilities::get_logunit(unit);
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Read), file_units::IO_OK);
  std::string rest;
  for (const int stop : {3, 9000, 11000}) {  // lines 9000 and 11000 lie past the first block
    {
      pl::Unit_Source u(unit);
      std::string_view l;
      for (int k = 0; k < stop - (stop == 3 ? 0 : 1); ++k) ASSERT_TRUE(u.next(l));
      if (stop != 3) {
        ASSERT_TRUE(u.next(l));
        u.back();
      }
      EXPECT_EQ(l, "line " + std::to_string(stop));
    }
    ASSERT_EQ(file_units::read_line(unit, rest), file_units::IO_OK);
    EXPECT_EQ(rest, "line " + std::to_string(stop + 1));
    file_units::rewind(unit);
  }
  {
    pl::Unit_Source u(unit, 8);
    const std::vector<std::string> lines = all_lines(u);
    ASSERT_EQ(lines.size(), 20001u);
    EXPECT_EQ(lines[2], "line 3");
    EXPECT_EQ(lines[19999], "line 200");
    EXPECT_EQ(lines[20000], "tail wit");
    EXPECT_EQ(u.line_number(), 20001);
  }
  EXPECT_EQ(file_units::read_line(unit, rest), file_units::IO_EOF);
  file_units::close(unit);
  std::filesystem::remove_all(dir);
}

// A reader that looks ahead marks where it stands, reads on and rewinds: the same lines come again
// with the same numbers, and a step back still works, from a text in memory, from a unit read in
// blocks (the look-ahead crossing a block's end) and from a unit read line by line. A unit is left
// after the last line read.
TEST(LayoutInput, LookAheadComesBackToTheMark) {
  const auto dir = std::filesystem::temp_directory_path() / "layout_input_mark_test";
  scratch_folders::make(dir);
  const std::string path = (dir / "mark.dat").string();
  std::string text;
  std::vector<std::size_t> ends;  // offset after each line
  for (int i = 1; text.size() < 3 * 65536; ++i) {
    text += "row " + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
    ends.push_back(text.size());
  }
  std::ofstream(path, std::ios::binary) << text;
  // The mark stands two lines before the first block's end: three lines ahead cross it.
  const int before = static_cast<int>(std::upper_bound(ends.begin(), ends.end(), std::size_t{65536}) - ends.begin()) - 1;
  enum class Kind { Memory, Blocks, By_Line };
  for (const Kind kind : {Kind::Memory, Kind::Blocks, Kind::By_Line}) {
    SCOPED_TRACE(static_cast<int>(kind));
    int unit = 0;
    KSX_String_Utilities::get_logunit(unit);
    ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Read), file_units::IO_OK);
    {
      pl::Line_Source s = kind == Kind::Memory  ? pl::Line_Source(text, "mark.dat")
                          : kind == Kind::Blocks ? pl::Line_Source(unit)
                                                 : pl::Line_Source(pl::Line_Source::Counted_Unit{unit, nullptr});
      std::string_view l;
      for (int k = 0; k < before; ++k) ASSERT_TRUE(s.next(l));
      const pl::Line_Source::Mark m = s.mark();
      std::vector<std::string> ahead;
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(s.next(l));
        ahead.emplace_back(l);
      }
      EXPECT_EQ(ahead.back(), "row " + std::to_string(before + 3));
      s.rewind(m);
      EXPECT_EQ(s.line_number(), before);
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(s.next(l));
        EXPECT_EQ(l, ahead[static_cast<std::size_t>(k)]);
        EXPECT_EQ(s.line_number(), before + k + 1);
      }
      s.back();
      ASSERT_TRUE(s.next(l));
      EXPECT_EQ(l, ahead.back());
      ASSERT_TRUE(s.next(l));
      EXPECT_EQ(l, "row " + std::to_string(before + 4));
      EXPECT_EQ(s.line_number(), before + 4);
    }
    std::string rest;
    ASSERT_EQ(file_units::read_line(unit, rest), file_units::IO_OK);
    EXPECT_EQ(rest, kind == Kind::Memory ? "row 1" : "row " + std::to_string(before + 5));
    file_units::close(unit);
  }
  std::filesystem::remove_all(dir);
}

// Lines ended by lone carriage returns, and a byte-order mark at the start of the file, are read
// alike from a text in memory, a file loaded, a unit read in blocks (a CR LF split by a block's
// end is one line end) and a unit read line by line; a line number found from an offset counts
// lone CRs too, and a unit is left after the last line read.
TEST(LayoutInput, LoneCarriageReturnsEndLinesAndAByteOrderMarkIsSkipped) {
  const auto dir = std::filesystem::temp_directory_path() / "layout_input_cr_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "mac.dat").string();
  std::string text = "\xEF\xBB\xBF" "head\r";
  std::vector<std::string> expected{"head"};
  for (int i = 1; text.size() < 65000; ++i) {
    expected.push_back("row " + std::to_string(i));
    text += expected.back() + "\r";
  }
  // The first block, read after the mark, ends between the CR and the LF of this line.
  expected.emplace_back(3 + 65536 - 1 - text.size(), 'x');
  text += expected.back() + "\r\n";
  for (int i = 1; i <= 5000; ++i) {
    expected.push_back("tail " + std::to_string(i));
    text += expected.back() + "\r";
  }
  expected.push_back("last");
  text += "last";
  std::ofstream(path, std::ios::binary) << text;
  enum class Kind { Memory, Loaded, Blocks, By_Line };
  for (const Kind kind : {Kind::Memory, Kind::Loaded, Kind::Blocks, Kind::By_Line}) {
    SCOPED_TRACE(static_cast<int>(kind));
    int unit = 0;
    KSX_String_Utilities::get_logunit(unit);
    ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Read), file_units::IO_OK);
    pl::Line_Source loaded;
    std::string reason;
    ASSERT_TRUE(pl::load_file(path, loaded, reason));
    {
      pl::Line_Source s = kind == Kind::Memory   ? pl::Line_Source(text, "mac.dat")
                          : kind == Kind::Loaded ? std::move(loaded)
                          : kind == Kind::Blocks ? pl::Line_Source(unit)
                                                 : pl::Line_Source(pl::Line_Source::Counted_Unit{unit, nullptr});
      EXPECT_EQ(all_lines(s), expected);
      if (s.in_memory()) {
        EXPECT_EQ(s.line_at(s.text().find("tail 2")),
                  std::find(expected.begin(), expected.end(), "tail 2") - expected.begin() + 1);
      }
    }
    if (kind == Kind::Blocks) {
      file_units::rewind(unit);
      {
        pl::Line_Source s(unit);
        std::string_view l;
        ASSERT_TRUE(s.next(l) && s.next(l));
        EXPECT_EQ(l, "row 1");
      }
      std::string rest;
      ASSERT_EQ(file_units::read_line(unit, rest), file_units::IO_OK);
      EXPECT_EQ(rest, "row 2");
    }
    file_units::close(unit);
  }
  std::filesystem::remove_all(dir);
}

// A unit read line by line keeps its own line count, which two sources of two files read in
// turn do not share; a unit that cannot be read calls the caller's stop with the line counted,
// then ends.
TEST(LayoutInput, CountedUnitKeepsItsOwnCountAndCallsTheCallersStop) {
  const auto dir = std::filesystem::temp_directory_path() / "layout_input_counted_test";
  scratch_folders::make(dir);
  const std::string path = (dir / "counted.dat").string();
  const std::string other = (dir / "other.dat").string();
  std::ofstream(path, std::ios::binary) << "a\r\r\nb\n";
  std::ofstream(other, std::ios::binary) << "x\ny\nz\n";
  static const pl::Line_Source* failing = nullptr;
  static int failed_at = 0;
  failed_at = 0;
  int unit = 0, unit2 = 0;
  KSX_String_Utilities::get_logunit(unit);
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Read), file_units::IO_OK);
  KSX_String_Utilities::get_logunit(unit2);
  ASSERT_EQ(file_units::open(unit2, other, file_units::Mode::Read), file_units::IO_OK);
  {
    pl::Line_Source s(pl::Line_Source::Counted_Unit{unit, [] { failed_at = -1; }});
    pl::Line_Source t(pl::Line_Source::Counted_Unit{unit2, nullptr});
    EXPECT_EQ(s.file(), path);
    EXPECT_EQ(s.line_number(), 0);
    std::string_view l;
    ASSERT_TRUE(s.next(l));
    EXPECT_EQ(l, "a");
    EXPECT_EQ(s.line_number(), 1);
    ASSERT_TRUE(t.next(l) && t.next(l));
    EXPECT_EQ(l, "y");
    EXPECT_EQ(t.line_number(), 2);
    EXPECT_EQ(s.line_number(), 1);
    s.back();
    EXPECT_EQ(s.line_number(), 0);
    EXPECT_EQ(all_lines(s), (std::vector<std::string>{"a", "", "b"}));  // a lone CR, then CR LF
    EXPECT_EQ(s.line_number(), 3);
    EXPECT_EQ(s.last_line(), "b");
    EXPECT_EQ(t.line_number(), 2);
    EXPECT_EQ(failed_at, 0);
  }
  file_units::close(unit);
  file_units::close(unit2);
  ASSERT_EQ(file_units::open(unit, (dir / "out.dat").string(), file_units::Mode::Write), file_units::IO_OK);
  {
    pl::Line_Source s(pl::Line_Source::Counted_Unit{unit, [] { failed_at = failing->line_number(); }});
    failing = &s;
    std::string_view l;
    EXPECT_FALSE(s.next(l));
    EXPECT_EQ(failed_at, 1);
    EXPECT_EQ(s.line_number(), 0);
    failing = nullptr;
  }
  file_units::close(unit);
  std::filesystem::remove_all(dir);
}

// The shortcut for plain decimals gives the correctly rounded value, as the general reader does.
TEST(LayoutInput, PlainDecimalsReadToTheNearestDouble) {
  std::mt19937_64 random(20261228);
  for (int k = 0; k < 20000; ++k) {
    const int digits = 1 + static_cast<int>(random() % 15);
    const int fraction = static_cast<int>(random() % (digits + 1));
    std::string text = k % 2 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == digits - fraction) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    std::string_view rest = text, item;
    double v = 0.0;
    pl::Scan status = pl::Scan::Not_Number;
    ASSERT_TRUE(pl::next_real(rest, item, v, status)) << text;
    ASSERT_EQ(status, pl::Scan::OK) << text;
    ASSERT_EQ(v, std::strtod(text.c_str(), nullptr)) << text;
    ASSERT_EQ(item, text);
  }
}

TEST(LayoutInput, ItemsAreReadAsTheFreeFormatReadersReadThem) {
  struct Row {
    const char* item;
    pl::Scan scan;
    double value;
  };
  const Row rows[] = {
      {"12", pl::Scan::OK, 12.0},         {"-1.5", pl::Scan::OK, -1.5},     {"+.5", pl::Scan::OK, 0.5},
      {"3.", pl::Scan::OK, 3.0},          {"1.25D2", pl::Scan::OK, 125.0},  {"2e-3", pl::Scan::OK, 0.002},
      {"1e-400", pl::Scan::OK, 0.0},      {"1e999", pl::Scan::Not_Finite, 0}, {"-Inf", pl::Scan::Not_Finite, 0},
      {"nan", pl::Scan::Not_Finite, 0},   {"1e", pl::Scan::Not_Number, 0}, {"0x10", pl::Scan::Not_Number, 0},
      {".", pl::Scan::Not_Number, 0},     {"1.2.3", pl::Scan::Not_Number, 0}, {"abc", pl::Scan::Not_Number, 0},
  };
  for (const Row& r : rows) {
    double v = -7.0;
    EXPECT_EQ(pl::scan_real(r.item, v), r.scan) << r.item;
    if (r.scan == pl::Scan::OK) {
      EXPECT_DOUBLE_EQ(v, r.value) << r.item;
    }
    double w = 0.0;
    EXPECT_EQ(fixfmt::parse_free_real(r.item, w), r.scan == pl::Scan::OK) << r.item;
  }
  double values[4] = {};
  auto read = pl::scan_reals(" 1,2\t3 ", values);
  EXPECT_EQ(read.count, 3u);
  EXPECT_EQ(read.status, pl::Scan::OK);
  read = pl::scan_reals("1 2 NaN 4", values);
  EXPECT_EQ(read.count, 2u);
  EXPECT_EQ(read.status, pl::Scan::Not_Finite);
  EXPECT_EQ(read.bad, "NaN");
  EXPECT_TRUE(pl::starts_with_reals("10.0 0.02 80 title", 3));
  EXPECT_FALSE(pl::starts_with_reals("10.0 0.02", 3));
  EXPECT_FALSE(pl::starts_with_reals("BANK 1 2", 1));
  int n = 0;
  EXPECT_TRUE(pl::scan_int("-42", n));
  EXPECT_EQ(n, -42);
  EXPECT_FALSE(pl::scan_int("4.2", n));
  EXPECT_FALSE(pl::scan_int("99999999999", n));
}

TEST(LayoutInput, FixedFieldsReadAsFortranFFields) {
  double v = -1.0;
  EXPECT_EQ(pl::fixed_real(" 1 2345678", 1, 4, 0, v), pl::Scan::OK);
  EXPECT_DOUBLE_EQ(v, 12.0);  // blanks ignored
  EXPECT_EQ(pl::fixed_real("  1234", 1, 6, 2, v), pl::Scan::OK);
  EXPECT_DOUBLE_EQ(v, 12.34);  // implied decimals
  EXPECT_EQ(pl::fixed_real("  12.5", 1, 6, 2, v), pl::Scan::OK);
  EXPECT_DOUBLE_EQ(v, 12.5);  // a written point wins
  EXPECT_EQ(pl::fixed_real("abc", 10, 5, 0, v), pl::Scan::OK);
  EXPECT_DOUBLE_EQ(v, 0.0);  // past the end of the line
  EXPECT_EQ(pl::fixed_real("  x1", 1, 4, 0, v), pl::Scan::Not_Number);
  EXPECT_EQ(pl::fixed_real(" 1e999", 1, 6, 0, v), pl::Scan::Not_Finite);
  long long i = 0;
  EXPECT_TRUE(pl::fixed_int(" 7 12", 1, 2, i));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(pl::fixed_int(" 7 12", 3, 3, i));
  EXPECT_EQ(i, 12);
  EXPECT_FALSE(pl::fixed_int(" 7.5", 1, 4, i));
  EXPECT_EQ(pl::trimmed("  a b \t"), "a b");
  EXPECT_TRUE(pl::starts_with_nocase("Bank 1", "BANK"));
}

}  // namespace
