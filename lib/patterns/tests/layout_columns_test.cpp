// The plain column layouts: rows, their ends, the count line and the line of each fault.
#include <gtest/gtest.h>

#include "patterns/ksx_layout_columns.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

// Runs the column reader over short texts held in memory. Each table row pairs a text and its
// options with the expected outcome: the values and first data line where the block ends without a
// fault, or the failure code, its line and the rows read where it does not. The last test covers
// the line that declares a point count, and the counting of items in a line.
TEST(ColumnsLayout, RowsAndTheirEnds) {
  struct Row {
    const char* text;
    pl::Column_Options options;
    std::vector<double> values;
    int first_line;
  };
  // Values come back flat, row after row, and items beyond the wanted columns are dropped, like
  // the 7 here. With default options the blank line ends the data before "11 300"; with Skipped,
  // reading goes on past it.
  const Row rows[] = {
      {"10 100\n10.5\t200 7\n\n11 300\n", {.columns = 2}, {10, 100, 10.5, 200}, 3},
      {"10 100\n\n11 300\n", {.columns = 2, .blank = pl::Blank_Line::Skipped}, {10, 100, 11, 300}, 3},
      {"5\n\n6\n", {.columns = 1, .blank = pl::Blank_Line::Skipped}, {5, 6}, 3},
      {"1 2 3\n4 5 6\nEND\n7 8 9\n", {.columns = 3, .end_word = "END"}, {1, 2, 3, 4, 5, 6}, 3},
      {"20 4\n21.5 problem\n", {.columns = 2, .end_at_curve_problem = true}, {20, 4}, 3},
      {"1,2\n3,4\n5,6\n", {.columns = 2, .rows = 2}, {1, 2, 3, 4}, 3},
      {"", {.columns = 2}, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    pl::Buffer_Source in(row.text, "a.dat", 2);
    const pl::Column_Result r = pl::read_columns(in, row.options);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.values, row.values);
    EXPECT_EQ(r.first_line, row.first_line);
    EXPECT_EQ(r.rows(), row.values.size() / row.options.columns);
  }
}

TEST(ColumnsLayout, FaultsNameTheLine) {
  struct Row {
    const char* text;
    pl::Column_Options options;
    pl::Failure_Code code;
    int line;
    std::size_t rows_read;
  };
  // With rows = 2 declared, a blank line or END after one row is a Bad_Value at that line. Text
  // that runs out is End_Of_File one past its last line, so a single line gives 2. A broken row
  // does not add to rows_read.
  const Row rows[] = {
      {"1 2\n3 x\n", {.columns = 2}, pl::Failure_Code::Bad_Value, 2, 1},
      {"1 2\n3\n", {.columns = 2}, pl::Failure_Code::Bad_Value, 2, 1},
      {"1 2\n3 inf\n", {.columns = 2}, pl::Failure_Code::Not_Finite, 2, 1},
      {"nan\n", {.columns = 1}, pl::Failure_Code::Not_Finite, 1, 0},
      {"20 4\n21.5 problem\n", {.columns = 2}, pl::Failure_Code::Bad_Value, 2, 1},
      {"1 2\n\n3 4\n", {.columns = 2, .blank = pl::Blank_Line::Fault}, pl::Failure_Code::Bad_Value, 2, 1},
      {"1 2\n\n", {.columns = 2, .rows = 2}, pl::Failure_Code::Bad_Value, 2, 1},
      {"1 2\nEND\n", {.columns = 2, .end_word = "END", .rows = 2}, pl::Failure_Code::Bad_Value, 2, 1},
      {"1 2\n", {.columns = 2, .rows = 3}, pl::Failure_Code::End_Of_File, 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    pl::Buffer_Source in(row.text, "a.dat");
    const pl::Column_Result r = pl::read_columns(in, row.options);
    EXPECT_EQ(r.failure.code, row.code);
    EXPECT_EQ(r.failure.line, row.line);
    EXPECT_EQ(r.rows(), row.rows_read);
  }
}

TEST(ColumnsLayout, CountLineAndItems) {
  pl::Buffer_Source good(" 12 \n", "a.chi", 3);
  int n = -1;
  pl::Layout_Failure f;
  ASSERT_TRUE(pl::read_count_line(good, n, f));
  EXPECT_EQ(n, 12);
  pl::Buffer_Source worded("7 points\n", "a.chi", 3);  // words after the count are passed over
  ASSERT_TRUE(pl::read_count_line(worded, n, f));
  EXPECT_EQ(n, 7);
  for (const char* bad : {"-1\n", "points 12\n", "x\n", "\n"}) {
    pl::Buffer_Source in(bad, "a.chi", 3);
    pl::Layout_Failure g;
    EXPECT_FALSE(pl::read_count_line(in, n, g)) << bad;
    EXPECT_EQ(g.code, pl::Failure_Code::Bad_Value);
    EXPECT_EQ(g.line, 4);
  }
  pl::Buffer_Source empty("", "a.chi", 3);
  // f is reset in the call so that the code checked next cannot be left from an earlier one.
  EXPECT_FALSE(pl::read_count_line(empty, n, f = {}));
  EXPECT_EQ(f.code, pl::Failure_Code::End_Of_File);
  // A comma followed by a blank, or two blanks, separates items once and adds no empty item.
  EXPECT_EQ(pl::count_items(" 1\t2, 3  4 "), 4u);
  EXPECT_EQ(pl::count_items("   "), 0u);
}

}  // namespace
