// The CPI and Rigaku text layouts: header values, the points, and the line and key of each fault.
#include <gtest/gtest.h>

#include "patterns/ksx_layout_cpi_rigaku.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

TEST(CpiLayout, HeaderCountsAndFaults) {
  pl::Buffer_Source good("comment\n10.0\n10.4\n0.2\nCu\n1.5406\nother\nSCANDATA\n100\n 200 x\n300\n", "a.cpi", 2);
  pl::Cpi_Header h;
  pl::Layout_Failure f;
  ASSERT_TRUE(pl::read_cpi_header(good, pl::Cpi_Part::Range, h, f));
  ASSERT_TRUE(pl::read_cpi_header(good, pl::Cpi_Part::Step, h, f));
  ASSERT_TRUE(pl::read_cpi_header(good, pl::Cpi_Part::Rest, h, f));
  EXPECT_DOUBLE_EQ(h.xmin, 10.0);
  EXPECT_DOUBLE_EQ(h.step, 0.2);
  EXPECT_DOUBLE_EQ(h.wavelength, 1.5406);
  std::vector<double> y;
  ASSERT_TRUE(pl::read_cpi_counts(good, 3, y, f));
  EXPECT_EQ(y, (std::vector<double>{100, 200, 300}));

  struct Row {
    const char* text;
    std::size_t n;
    pl::Failure_Code code;
    int line;
    const char* key;
  };
  const Row rows[] = {
      {"c\n10\n", 3, pl::Failure_Code::End_Of_File, 3, "2Theta_max"},
      {"c\n10\nabc\n", 3, pl::Failure_Code::Bad_Value, 3, "2Theta_max"},
      {"c\n10\n11\n0.5\nCu\n1.54\nno scan data\n", 3, pl::Failure_Code::End_Of_File, 8, "SCANDATA"},
      {"c\n10\n11\n0.5\nCu\n1.54\nSCANDATA\n1\n2\n", 3, pl::Failure_Code::End_Of_File, 10, "3"},
      {"c\n10\n11\n0.5\nCu\n1.54\nSCANDATA\n1\nnan\n3\n", 3, pl::Failure_Code::Bad_Value, 9, "count"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pl::Buffer_Source s(r.text, "b.cpi");
    pl::Layout_Failure failure;
    const bool ok = pl::read_cpi_header(s, pl::Cpi_Part::Range, h, failure) &&
                    pl::read_cpi_header(s, pl::Cpi_Part::Step, h, failure) &&
                    pl::read_cpi_header(s, pl::Cpi_Part::Rest, h, failure) && pl::read_cpi_counts(s, r.n, y, failure);
    EXPECT_FALSE(ok);
    EXPECT_EQ(failure.code, r.code);
    EXPECT_EQ(failure.line, r.line);
    EXPECT_EQ(failure.key, r.key);
  }
}

TEST(RigakuLayouts, TextAndAsciiExports) {
  pl::Buffer_Source txt("Sample\tquartz\nStart\tfive\nStep\t0.02\n10.00\t125\n1.0E+02\t5\n# c\n10.02,130\n10.04 140\n", "r.txt");
  pl::Rigaku_Text t;
  pl::Layout_Failure f;
  ASSERT_TRUE(pl::read_rigaku_text(txt, t, f));
  EXPECT_EQ(t.sample, "quartz");
  EXPECT_EQ(t.x, (std::vector<double>{10.0, 10.02, 10.04}));  // a line with a letter is no point
  EXPECT_EQ(t.y, (std::vector<double>{125, 130, 140}));
  ASSERT_EQ(t.bad_header_values.size(), 1u);
  EXPECT_EQ(t.bad_header_values[0].line, 2);
  EXPECT_EQ(t.bad_header_values[0].key, "Start");
  // A header line is read into 256 characters: a longer title is cut there.
  pl::Buffer_Source long_title("Sample\t" + std::string(300, 'q') + "\nStep\t1\n1 2\n", "l.txt");
  pl::Rigaku_Text l;
  ASSERT_TRUE(pl::read_rigaku_text(long_title, l, f));
  EXPECT_EQ(l.sample, std::string(249, 'q'));
  // A Step value that does not read is told and still ends the header: the points are those after
  // it, a later Step line is passed over as a line holding letters.
  pl::Buffer_Source bad_step("Sample\tq\n5.0\t50\nStep\tabc\n10.00\t125\nStep\t0.02\n10.02\t130\n", "b.txt");
  pl::Rigaku_Text b;
  ASSERT_TRUE(pl::read_rigaku_text(bad_step, b, f));
  EXPECT_EQ(b.x, (std::vector<double>{10.0, 10.02}));
  ASSERT_EQ(b.bad_header_values.size(), 1u);
  EXPECT_EQ(b.bad_header_values[0].line, 3);
  EXPECT_EQ(b.bad_header_values[0].key, "Step");
  EXPECT_FALSE(b.step);
  pl::Buffer_Source no_step("10.0 5\n10.1 6\n", "n.txt");
  pl::Rigaku_Text u;
  ASSERT_TRUE(pl::read_rigaku_text(no_step, u, f));  // no header: every line is read for points
  EXPECT_EQ(u.y.size(), 2u);
  // A line that ends before its y ends the data when no point line follows it; with one after
  // it, it is a fault at its line.
  pl::Buffer_Source cut("Step\t1\n10.0 5\n10.1\n# c\n", "c.txt");
  pl::Rigaku_Text c;
  ASSERT_TRUE(pl::read_rigaku_text(cut, c, f));
  EXPECT_EQ(c.y, (std::vector<double>{5}));
  pl::Buffer_Source gap("Step\t1\n10.0 5\n10.1\n10.2 7\n", "g.txt");
  pl::Rigaku_Text g;
  EXPECT_FALSE(pl::read_rigaku_text(gap, g, f));
  EXPECT_EQ(f.line, 3);
  pl::Buffer_Source empty("Sample\tx\nStep\t1\n", "e.txt");
  pl::Rigaku_Text e;
  EXPECT_FALSE(pl::read_rigaku_text(empty, e, f));
  EXPECT_EQ(f.key, "no point");
  EXPECT_EQ(f.line, 3);

  pl::Buffer_Source asc("*SAMPLE\t= corundum\n*WAVE_LENGTH1\t= 1.5405\n*START\t= 20\n*STEP\t= 0.5\n*COUNT\t= 3\n1,2\n3 9\n*END\n", "r.asc");
  pl::Rigaku_Asc_Header h;
  ASSERT_TRUE(pl::read_rigaku_asc_header(asc, h, f));
  EXPECT_EQ(h.sample, " corundum");  // the value whole, its leading blank kept
  EXPECT_EQ(h.count, 3);
  EXPECT_DOUBLE_EQ(*h.wavelength1, 1.5405);
  std::vector<double> y;
  ASSERT_TRUE(pl::read_rigaku_asc_counts(asc, 3, y, f));
  EXPECT_EQ(y, (std::vector<double>{1, 2, 3}));  // the count bounds the block
  pl::Buffer_Source short_block("*COUNT\t= 4\n1 2\n*END\n", "s.asc");
  ASSERT_TRUE(pl::read_rigaku_asc_header(short_block, h, f));
  EXPECT_FALSE(pl::read_rigaku_asc_counts(short_block, 4, y, f));
  EXPECT_EQ(f.line, 3);
  EXPECT_EQ(f.key, "3");
  // Only a key ends the header: an "*END" line without a TAB is passed over like any such line.
  pl::Buffer_Source no_count("*SAMPLE\t= x\n*END\t= 0\n", "c.asc");
  EXPECT_FALSE(pl::read_rigaku_asc_header(no_count, h, f));
  EXPECT_EQ(f.key, "no count");
  pl::Buffer_Source to_the_end("*SAMPLE\t= x\n*END\n", "e.asc");
  EXPECT_FALSE(pl::read_rigaku_asc_header(to_the_end, h, f));
  EXPECT_EQ(f.code, pl::Failure_Code::End_Of_File);
  EXPECT_EQ(f.key, "*COUNT");
  pl::Buffer_Source next_scan("*SAMPLE\t= x\n*END\n*START\t= 5\n*COUNT\t= 2\n7 8\n*END\n", "n.asc");
  ASSERT_TRUE(pl::read_rigaku_asc_header(next_scan, h, f));
  EXPECT_EQ(h.count, 2);
  ASSERT_TRUE(pl::read_rigaku_asc_counts(next_scan, 2, y, f));
  EXPECT_EQ(y, (std::vector<double>{7, 8}));
  // Counts separated by tabs are all read, each at its own point.
  pl::Buffer_Source tabs("*COUNT\t= 4\n1\t2\t3\n4\n*END\n", "t.asc");
  ASSERT_TRUE(pl::read_rigaku_asc_header(tabs, h, f));
  ASSERT_TRUE(pl::read_rigaku_asc_counts(tabs, 4, y, f));
  EXPECT_EQ(y, (std::vector<double>{1, 2, 3, 4}));
  pl::Buffer_Source negative("*COUNT\t= -2\n", "m.asc");
  EXPECT_FALSE(pl::read_rigaku_asc_header(negative, h, f));
  EXPECT_EQ(f.key, "*COUNT");
  EXPECT_EQ(f.line, 1);
}

}  // namespace
