// The microstructure layouts (WHP/ASS, TVMIC, IPC, the sequential .mic file), the reflection list
// and the control-file values: the values read, and the line and key of each fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "patterns/ksx_layout_microstructure.h"
#include "patterns/ksx_layout_reflection_list.h"

namespace {

namespace pl = KSX_Pattern_Layouts;
using pl::Failure_Code;

// A TVMIC line as the refinement program writes it (fixed columns, s first, beta* eighth).
std::string tvmic_line(double s, double beta, int h, int k, int l) {
  char buf[256];
  // Eleven reals of ten characters come first, then three integers of six, so a line holds 128
  // characters before its newline. Counted from 0, beta fills 70 to 79, the size 90 to 99, h 110
  // to 115, k 116 to 121 and l 122 to 127. The tables below cut and splice lines at these offsets,
  // so a changed width here moves their damage into another field.
  std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.2f%10.4f%6d%6d%6d\n", s, 0.1, 0.1,
                0.1, 0.1, 0.002, 0.002, beta, 0.003, 500.0, 12.5, h, k, l);
  return buf;
}

// The items are separated by blanks, d second and beta fifteenth, with 0.1 * k as filler in the
// others. That makes 19 items, or 22 with the indices. The first item takes 4 characters, and the
// first two take 13 with their blank when d is below 10, because std::to_string writes six
// decimals; the substr calls below rely on both lengths.
std::string ipc_line(double d, double beta, bool hkl) {
  std::string o = "20.0 " + std::to_string(d);
  for (int k = 3; k <= 19; ++k) o += " " + (k == 15 ? std::to_string(beta) : std::to_string(0.1 * k));
  return o + (hkl ? " 1 -2 3\n" : "\n");
}

using Reader = bool (*)(pl::Line_Source&, pl::Mic_List&, pl::Layout_Failure&);

TEST(MicrostructureLayouts, PointsOfEachLayout) {
  struct Row {
    const char* name;
    Reader read;
    std::string text;
    std::size_t n;
    bool hkl;
    // Compared with the last point read, which shows both the values and where the list stopped.
    // Rows without indices give only x and y, so h, k and l are then compared at their defaults.
    pl::Mic_Point last;
  };
  // A blank line is passed by the WHP/ASS reader but ends a TVMIC or IPC list, so the valid lines
  // after it must not be counted. In an IPC list a zero d ends it too, and a list begun with 22
  // items takes no point from a 19-item line. In the row of implied decimals, 2500 in the first
  // field reads as 0.2500 and 31 in the beta field as 0.0031: four decimals are implied when no
  // point is written.
  const Row rows[] = {
      {"whp two columns", pl::read_whp_ass, "  0.25  0.0031\n\n! note\n# note\nRem note\n  0.31  0.0035\n", 2, false, {0.31, 0.0035}},
      {"whp values past column 132", pl::read_whp_ass, "0.25 0.0031\n" + std::string(128, ' ') + "0.31 0.0035 \n", 2, false,
       {0.31, 0.0035}},
      {"ass hkl", pl::read_whp_ass, "0.05 1.5E-4 1 0 1\n0.04,2.0d-4,2,1,-1\n", 2, true, {0.04, 2.0e-4, 2, 1, -1}},
      {"tvmic to the zero line", pl::read_tvmic, tvmic_line(0.25, 0.0031, 1, 0, 1) + tvmic_line(0.42, 0.0042, 2, 0, -3) + "\n" +
           tvmic_line(0.5, 0.1, 9, 9, 9), 2, true, {0.42, 0.0042, 2, 0, -3}},
      {"tvmic implied decimals", pl::read_tvmic, "      2500" + std::string(60, ' ') + "        31" + std::string(30, ' ') +
           "     1     1     1\n", 1, true, {0.25, 0.0031, 1, 1, 1}},
      {"ipc 19", pl::read_ipc, ipc_line(0.3, 0.004, false) + ipc_line(0.4, 0.005, false) + "\n" + ipc_line(0.5, 0.1, false),
       2, false, {0.4, 0.005}},
      {"ipc 22", pl::read_ipc, ipc_line(0.3, 0.004, true) + ipc_line(0.4, 0.005, false), 1, true, {0.3, 0.004, 1, -2, 3}},
      {"ipc zero d", pl::read_ipc, ipc_line(0.3, 0.004, false) + ipc_line(0.0, 0.005, false) + ipc_line(0.4, 0.1, false), 1, false,
       {0.3, 0.004}},
      {"ipc empty", pl::read_ipc, "", 0, false, {}},
      // An infinity or NaN in a value the plot does not use reads all the same.
      {"tvmic infinite size", pl::read_tvmic, tvmic_line(0.25, 0.0031, 1, 0, 1).substr(0, 90) + "  Infinity" +
           tvmic_line(0.25, 0.0031, 1, 0, 1).substr(100), 1, true, {0.25, 0.0031, 1, 0, 1}},
      {"ipc unused nan", pl::read_ipc, "NaN" + ipc_line(0.3, 0.004, false).substr(4), 1, false, {0.3, 0.004}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    pl::Buffer_Source s(r.text, "a.mic", 2);
    pl::Mic_List list;
    pl::Layout_Failure f;
    ASSERT_TRUE(r.read(s, list, f)) << f.line << " " << f.key;
    ASSERT_EQ(list.points.size(), r.n);
    EXPECT_EQ(list.hkl, r.hkl);
    // An empty text is a good read with no points, and back() on an empty vector is undefined.
    if (r.n == 0) continue;
    const pl::Mic_Point& p = list.points.back();
    EXPECT_NEAR(p.x, r.last.x, 1e-12);
    EXPECT_NEAR(p.y, r.last.y, 1e-12);
    EXPECT_EQ(p.h, r.last.h);
    EXPECT_EQ(p.k, r.last.k);
    EXPECT_EQ(p.l, r.last.l);
  }
}

TEST(MicrostructureLayouts, DamagedFilesNameTheLine) {
  struct Row {
    const char* name;
    Reader read;
    std::string text;
    Failure_Code code;
    int line;  // of the file: the source starts after 2 comment lines
    const char* key;
  };
  const Row rows[] = {
      {"three columns", pl::read_whp_ass, "1.0 2.0 3.0\n", Failure_Code::Bad_Layout, 3, "columns"},
      {"whp letter", pl::read_whp_ass, "1.0 2.0\n\n1.5 x\n", Failure_Code::Bad_Value, 5, "values"},
      {"whp short hkl line", pl::read_whp_ass, "1 2 1 0 1\n1 2 1 0\n", Failure_Code::Bad_Value, 4, "values"},
      {"whp nan", pl::read_whp_ass, "1 2\nnan 2\n", Failure_Code::Bad_Value, 4, "values"},
      {"tvmic beta", pl::read_tvmic, tvmic_line(0.3, 0.1, 1, 1, 1) + "    0.2500" + std::string(65, ' ') + "abc\n",
       Failure_Code::Bad_Value, 4, "beta"},
      {"tvmic l", pl::read_tvmic, tvmic_line(0.3, 0.1, 1, 1, 1).substr(0, 122) + "     x\n", Failure_Code::Bad_Value, 3, "l"},
      // h, k and l are integers in their fields.
      {"tvmic real h", pl::read_tvmic, tvmic_line(0.3, 0.1, 1, 1, 1).substr(0, 110) + "   1.5     1     1\n", Failure_Code::Bad_Value, 3, "h"},
      // The fields the plot does not use are read all the same.
      {"tvmic HGo", pl::read_tvmic, tvmic_line(0.3, 0.1, 1, 1, 1).substr(0, 10) + "       abc" + tvmic_line(0.3, 0.1, 1, 1, 1).substr(20),
       Failure_Code::Bad_Value, 3, "HGo"},
      {"tvmic Iobs", pl::read_tvmic, tvmic_line(0.3, 0.1, 1, 1, 1).substr(0, 128) + "  " + std::string(24, ' ') + "       1.0     n/a\n",
       Failure_Code::Bad_Value, 3, "Iobs"},
      // In the point's own values an infinity or NaN is refused.
      {"tvmic nan s", pl::read_tvmic, "       NaN" + tvmic_line(0.3, 0.1, 1, 1, 1).substr(10), Failure_Code::Bad_Value, 3, "s"},
      {"ipc infinite d", pl::read_ipc, "20.0 inf" + ipc_line(0.3, 0.1, false).substr(13), Failure_Code::Bad_Value, 3, "values"},
      {"ipc item", pl::read_ipc, ipc_line(0.3, 0.1, false) + "1 2 3 4 5 6 7 8 9 10 11 12 13 14 x 16 17 18 19\n",
       Failure_Code::Bad_Value, 4, "values"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    pl::Buffer_Source s(r.text, "b.mic", 2);
    pl::Mic_List list;
    pl::Layout_Failure f;
    // The list is not looked at after a refusal; only the failure is checked.
    ASSERT_FALSE(r.read(s, list, f));
    EXPECT_EQ(f.code, r.code);
    EXPECT_EQ(f.line, r.line);
    EXPECT_EQ(f.key, r.key);
  }
}

// Each block takes refls + 3 lines: a comment, the heading, the reflections and a blank line. With
// the two lines at the top the file has 2 + blocks * (refls + 3) lines. The announced count is
// independent of the blocks written, so that the two can disagree.
std::string seq_file(int blocks, int refls, int announced) {
  std::string o = "Sequential refinement\n  Number of data files: " + std::to_string(announced) + "\n";
  for (int b = 1; b <= blocks; ++b) {
    o += "! data file " + std::to_string(b) + "\n  " + std::string(pl::Seq_Mic_Heading) + "\n";
    for (int r = 1; r <= refls; ++r) {
      char buf[256];
      // The size encodes its place as 100 * block + reflection, 203 for the third reflection of
      // block 2, so a value taken from a wrong line shows at once. The strain, 5 + block, is the
      // same for all reflections of a block.
      std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.2f%10.4f%6d%6d%6d\n", 0.1 * r,
                    0.1, 0.1, 0.1, 0.1, 0.002, 0.002, 0.003, 0.003, 100.0 * b + r, 5.0 + b, r, -r, 1);
      o += buf;
    }
    o += "\n";
  }
  return o;
}

TEST(SequentialMicLayout, ReflectionsAndValuesOfEachBlock) {
  pl::Buffer_Source s(seq_file(3, 4, 3), "s.mic");
  std::vector<std::array<int, 3>> hkl;
  pl::Layout_Failure f;
  ASSERT_TRUE(pl::read_seq_mic_reflections(s, hkl, f));
  // The three blocks hold twelve reflection lines, but the list is that of a single block.
  ASSERT_EQ(hkl.size(), 4u);
  EXPECT_EQ(hkl[3], (std::array<int, 3>{4, -4, 1}));
  std::vector<double> v;
  // Reading uses up a source, so each call gets a new one over the same text.
  pl::Buffer_Source s2(seq_file(3, 4, 3), "s.mic");
  // The arguments after the source are the reflections per block and the wanted reflection,
  // counted from 1. Reflection 2 gives one size from each block: 102, 202, 302.
  ASSERT_TRUE(pl::read_seq_mic_values(s2, 4, 2, pl::Mic_Quantity::Size, v, f));
  EXPECT_EQ(v, (std::vector<double>{102.0, 202.0, 302.0}));
  pl::Buffer_Source s3(seq_file(3, 4, 3), "s.mic");
  // The vector still holds the three sizes; the exact comparison shows that the reader replaces
  // them and does not append.
  ASSERT_TRUE(pl::read_seq_mic_values(s3, 4, 4, pl::Mic_Quantity::Max_Strain, v, f));
  EXPECT_EQ(v, (std::vector<double>{6.0, 7.0, 8.0}));
  // The announced count decides how many blocks are read: with 0 the block present is left alone,
  // the read succeeds and the earlier values are cleared.
  pl::Buffer_Source none(seq_file(1, 2, 0), "n.mic");
  ASSERT_TRUE(pl::read_seq_mic_values(none, 2, 1, pl::Mic_Quantity::Size, v, f));
  EXPECT_TRUE(v.empty());

  struct Row {
    const char* name;
    std::string text;
    int reflection;
    Failure_Code code;
    int line;
    const char* key;
  };
  std::string bad_word = seq_file(2, 2, 2);
  bad_word.replace(bad_word.find("  101.00"), 8, "     abc");
  const Row rows[] = {
      {"no count line", "one line\n", 1, Failure_Code::End_Of_File, 2, "Number of data files:"},
      {"no key", "a\nb\n", 1, Failure_Code::Missing_Key, 2, "Number of data files:"},
      {"negative count", "a\nNumber of data files: -1\n", 1, Failure_Code::Bad_Value, 2, "Number of data files:"},
      {"fewer blocks", seq_file(2, 2, 3), 1, Failure_Code::End_Of_File, 13, "heading"},
      {"short block", seq_file(1, 2, 1).substr(0, seq_file(1, 2, 1).rfind("    0.2000")), 2, Failure_Code::End_Of_File, 6,
       "reflection"},
      {"bad word", bad_word, 1, Failure_Code::Bad_Value, 5, "word"},
      {"reflection out of the list", seq_file(1, 2, 1), 3, Failure_Code::Bad_Value, 0, "reflection"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    pl::Buffer_Source b(r.text, "bad.mic");
    ASSERT_FALSE(pl::read_seq_mic_values(b, 2, r.reflection, pl::Mic_Quantity::Size, v, f));
    EXPECT_EQ(f.code, r.code);
    EXPECT_EQ(f.line, r.line);
    EXPECT_EQ(f.key, r.key);
  }
  pl::Buffer_Source no_heading("a\nb\nc\n", "h.mic");
  ASSERT_FALSE(pl::read_seq_mic_reflections(no_heading, hkl, f));
  EXPECT_EQ(f.key, "heading");
  EXPECT_EQ(f.line, 4);
}

TEST(ReflectionListLayout, PositionsTextsAndTheBadLine) {
  pl::Buffer_Source s("\n28.44  (1 1 1)\n  32.9\n40.1\t  2 0 0   \n5.5,x\n", "r.txt", 1);
  pl::Reflection_List list;
  pl::Layout_Failure f;
  ASSERT_TRUE(pl::read_reflection_list(s, list, f));
  // Position, text and line run in parallel, one entry for each reflection. A missing text gives
  // an empty string that keeps them aligned, and what follows the comma in the last line is not
  // taken as text.
  EXPECT_EQ(list.position, (std::vector<double>{28.44, 32.9, 40.1, 5.5}));
  EXPECT_EQ(list.text, (std::vector<std::string>{"(1 1 1)", "", "2 0 0", ""}));
  EXPECT_EQ(list.line, (std::vector<int>{3, 4, 5, 6}));
  for (const char* bad : {"28.44 a\n(2 0 0) 30.1\n", "28.44 a\n\t\n", "28.44 a\ninf b\n"}) {
    SCOPED_TRACE(bad);
    pl::Buffer_Source b(bad, "bad.txt", 3);
    ASSERT_FALSE(pl::read_reflection_list(b, list, f));
    EXPECT_EQ(f.line, 5);
    EXPECT_EQ(f.key, "position");
  }
}

TEST(ControlFileValues, MarkersFromTheTop) {
  const std::string pcr =
      "COMM test\n! lambda1  Lambda2    Ratio\n 1.540560 1.544390 0.5\n"
      "  P n m a                <--Space group symbol\n"
      "!     a          b         c        alpha      beta       gamma\n"
      "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000  #box\n"
      "P 21/c     <--Space group symbol\n";
  pl::Buffer_Source s(pcr, "a.pcr");
  const pl::Control_File_Values v = pl::read_control_file_values(s);
  // The three values are optional, so they must be present before they are dereferenced below.
  ASSERT_TRUE(v.cell && v.wavelength && v.space_group);
  EXPECT_EQ((*v.cell)[0], 8.48);
  EXPECT_EQ((*v.cell)[5], 90.0);
  EXPECT_EQ(*v.wavelength, 1.54056);
  EXPECT_EQ(*v.space_group, "P n m a");  // the first marker line
  EXPECT_TRUE(v.faults.empty());

  pl::Buffer_Source damaged("!     a          b         c        alpha      beta       gamma\n 8.48 5.4 x\n! lambda1\n", "b.pcr");
  const pl::Control_File_Values d = pl::read_control_file_values(damaged);
  EXPECT_FALSE(d.cell || d.wavelength || d.space_group);
  ASSERT_EQ(d.faults.size(), 2u);
  EXPECT_EQ(d.faults[0].key, "cell");
  EXPECT_EQ(d.faults[0].line, 2);
  EXPECT_EQ(d.faults[1].key, "wavelength");
  EXPECT_EQ(d.faults[1].code, Failure_Code::End_Of_File);
  EXPECT_EQ(d.faults[1].line, 4);

  // Free format: the values run over further lines, blank ones passed; a file that ends before
  // the six cell values are read gives none.
  pl::Buffer_Source wrapped("! lambda1\n\n 0.71 0.71\n!     a          b         c        alpha      beta       gamma\n"
                            " 4.0 4.1\n 4.2 90 91\n 92 7 7\n",
                            "c.pcr");
  const pl::Control_File_Values w = pl::read_control_file_values(wrapped);
  ASSERT_TRUE(w.cell && w.wavelength);
  EXPECT_EQ(*w.wavelength, 0.71);
  EXPECT_EQ((*w.cell)[1], 4.1);
  // The sixth value is the first number of the third line; the two sevens after it are surplus and
  // ignored.
  EXPECT_EQ((*w.cell)[5], 92.0);
  // Only three of the six values are there, so the cell stays unset instead of being partly
  // filled.
  pl::Buffer_Source cut("!     a          b         c        alpha      beta       gamma\n 4.0 4.1\n\n 4.2\n", "d.pcr");
  const pl::Control_File_Values c = pl::read_control_file_values(cut);
  EXPECT_FALSE(c.cell);
  ASSERT_EQ(c.faults.size(), 1u);
  EXPECT_EQ(c.faults[0].code, Failure_Code::End_Of_File);
}

}  // namespace
