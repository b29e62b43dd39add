// The result files of outside refinement programs: the profile, reflections and excluded regions
// each parser returns, and the line and key of each fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "patterns/ksx_layout_outside_results.h"

namespace {

namespace pl = KSX_Pattern_Layouts;
using Parser = std::function<bool(pl::Line_Source&, pl::Outside_Result&)>;

struct Damaged {
  const char* what;
  Parser parse;
  std::string text;
  pl::Failure_Code code;
  int line;
  const char* key;
};

void expect_damaged(const std::vector<Damaged>& rows) {
  for (const Damaged& d : rows) {
    SCOPED_TRACE(d.what);
    pl::Buffer_Source s(d.text, "bad");
    pl::Outside_Result r;
    EXPECT_FALSE(d.parse(s, r));
    EXPECT_EQ(r.failure.code, d.code);
    EXPECT_EQ(r.failure.line, d.line);
    EXPECT_EQ(r.failure.key, d.key);
  }
}

const Parser rietan = pl::read_rietan_plot;
const Parser vavude = pl::read_vavude_plot;
const Parser xnd3 = [](pl::Line_Source& s, pl::Outside_Result& r) { return pl::read_xnd_profile(s, false, r); };
const Parser xnd_hkl = pl::read_xnd_reflections;
const Parser jana = pl::read_jana_profile;

const std::string Profile_Header = "WAVES/O twoth, yobs, ycal, delta, bg\n";

TEST(OutsideResultLayouts, RietanBlocks) {
  std::string t = "IGOR\n" + Profile_Header + "BEGIN\n";
  t += "10.0 100 90 10 5\nNaN NaN NaN NaN NaN\n10.1 120 125 -5 5\n10.2 80 70 10 5\nEND\n";
  t += "WAVES/O xrefl, yrefl\nBEGIN\n1 2\nEND\n";
  t += "WAVES/O xphase_1\nBEGIN\n10.05 0 0\n10.15 0 0\nEND\nWAVES/B/O h_1\nBEGIN\n  1   1   1\n  2   0   0\nEND\n";
  t += "WAVES/O xphase_2\nBEGIN\n10.12 0 0\nEND\nWAVES/B/O h_2\nBEGIN\n  0 -1  10\nEND\n";
  t += "WAVES Excrg1\nBEGIN\n 10.19 0\n 10.17 0\nEND\nWAVES Excrg2\nnot begin\n 5 0\n 6 0\nEND\nX\nWAVES/O after\n";
  pl::Buffer_Source s(t, "r.pat");
  pl::Outside_Result r;
  ASSERT_TRUE(pl::read_rietan_plot(s, r)) << r.failure.key;
  EXPECT_EQ(r.x, (std::vector<double>{10.0, 10.1, 10.2}));  // the NaN gap is passed over
  EXPECT_EQ(r.ycalc, (std::vector<double>{90, 125, 70}));
  EXPECT_EQ(r.point_lines, (std::vector<int>{4, 6, 7}));
  ASSERT_EQ(r.reflections.size(), 3u);
  EXPECT_EQ(r.reflections[2].position, 10.12);
  EXPECT_EQ(r.reflections[2].phase, 2);
  EXPECT_EQ(r.phase_blocks, 2);
  ASSERT_EQ(r.labels.size(), 3u);
  EXPECT_EQ(r.labels[2].indices, (std::vector<int>{0, -1, 10}));
  ASSERT_EQ(r.excluded.size(), 2u);
  EXPECT_EQ(r.excluded[0].low, 10.17);  // written high first
  EXPECT_EQ(r.excluded[0].high, 10.19);
  EXPECT_EQ(r.excluded[1].slot, 2);
  EXPECT_EQ(r.missing_begin, (std::vector<int>{37}));

  // A file that ends without its closing line keeps what it read.
  pl::Buffer_Source open_end(Profile_Header + "BEGIN\n1 2 3 4 5\nEND\n", "o.pat");
  ASSERT_TRUE(pl::read_rietan_plot(open_end, r));
  EXPECT_EQ(r.x.size(), 1u);

  // A region block with a further line before its "END": the blocks after it are still read.
  pl::Buffer_Source long_region("WAVES Excrg1\nBEGIN\n 5 0\n 6 0\n 7 0\nEND\n" + Profile_Header +
                                    "BEGIN\n1 2 3 4 5\nEND\nX\n",
                                "l.pat");
  ASSERT_TRUE(pl::read_rietan_plot(long_region, r)) << r.failure.key;
  EXPECT_EQ(r.excluded.size(), 1u);
  EXPECT_EQ(r.x, (std::vector<double>{1}));

  // Only the values that are kept must be on a line: a profile line may end after ycal and hold
  // NaN as its difference or background, a position line may end after the position, a region
  // line after its limit.
  pl::Buffer_Source kept_only(Profile_Header + "BEGIN\n10.0 100 90\n10.1 120 125 NaN inf\nEND\n" +
                                  "WAVES/O xphase_1\nBEGIN\n10.05\n10.15 NaN\nEND\n" +
                                  "WAVES Excrg1\nBEGIN\n 10.3\n 10.2 NaN\nEND\nX\n",
                              "k.pat");
  ASSERT_TRUE(pl::read_rietan_plot(kept_only, r)) << r.failure.key << " " << r.failure.line;
  EXPECT_EQ(r.x, (std::vector<double>{10.0, 10.1}));
  EXPECT_EQ(r.yobs, (std::vector<double>{100, 120}));
  EXPECT_EQ(r.ycalc, (std::vector<double>{90, 125}));
  ASSERT_EQ(r.reflections.size(), 2u);
  EXPECT_EQ(r.reflections[0].position, 10.05);
  EXPECT_EQ(r.reflections[1].position, 10.15);
  ASSERT_EQ(r.excluded.size(), 1u);
  EXPECT_EQ(r.excluded[0].low, 10.2);
  EXPECT_EQ(r.excluded[0].high, 10.3);

  expect_damaged({
      {"short profile line", rietan, Profile_Header + "BEGIN\n10.0 100\nEND\nX\n", pl::Failure_Code::Bad_Value, 3,
       "X, Y, background"},
      {"bad background", rietan, Profile_Header + "BEGIN\n10.0 100 90 10 five\nEND\nX\n", pl::Failure_Code::Bad_Value, 3,
       "X, Y, background"},
      {"empty position line", rietan, "WAVES/O xphase_1\nBEGIN\n\nEND\n", pl::Failure_Code::Bad_Value, 3, "X_ref"},
      {"infinite value", rietan, Profile_Header + "BEGIN\n10.0 inf 90 10 5\nEND\nX\n", pl::Failure_Code::Not_Finite, 3,
       "X, Y, background"},
      {"profile block not closed", rietan, Profile_Header + "BEGIN\n1 2 3 4 5\n", pl::Failure_Code::End_Of_File, 4, "line"},
      {"profile header at the end", rietan, Profile_Header, pl::Failure_Code::End_Of_File, 2, "profile header"},
      {"no phase digit", rietan, "WAVES/O xphase_\nBEGIN\nEND\n", pl::Failure_Code::Bad_Value, 1, "phase digit"},
      {"bad position", rietan, "WAVES/O xphase_1\nBEGIN\nten\nEND\n", pl::Failure_Code::Bad_Value, 3, "X_ref"},
      {"bad indices", rietan, "WAVES/B/O h_1\nBEGIN\n  a   1   1\nEND\n", pl::Failure_Code::Bad_Value, 3, "h k l"},
      {"no region digit", rietan, "WAVES Excrg\nBEGIN\n", pl::Failure_Code::Bad_Value, 1, "region digit"},
      {"bad region end", rietan, "WAVES Excrg1\nBEGIN\n 5 0\n x\nEND\n", pl::Failure_Code::Bad_Value, 4, "AHIGH"},
      {"empty region line", rietan, "WAVES Excrg1\nBEGIN\n\n 6 0\nEND\n", pl::Failure_Code::Bad_Value, 3, "ALOW"},
      {"bad value after a limit", rietan, "WAVES Excrg1\nBEGIN\n 5 0\n 6 zero\nEND\n", pl::Failure_Code::Bad_Value, 4, "AHIGH"},
      {"region cut short", rietan, "WAVES Excrg1\nBEGIN\n 5 0\n", pl::Failure_Code::End_Of_File, 4, "AHIGH"},
      {"unknown block", rietan, "IGOR\nhello\n", pl::Failure_Code::Bad_Layout, 2, "line"},
      {"no profile before X", rietan, "IGOR\nX\n", pl::Failure_Code::Missing_Key, 2, "no profile"},
      {"empty file", rietan, "", pl::Failure_Code::Missing_Key, 1, "no profile"},
  });
}

TEST(OutsideResultLayouts, VavudeAndXnd) {
  // A point may run over two lines; each point is read from a new line, so what a line holds
  // after a point's four values (the 99) is passed over.
  pl::Buffer_Source gra("10.0 100 90\n7\n10.1 110 100 8 99\n10.2 120 110 9\n", "v.gra");
  pl::Outside_Result r;
  ASSERT_TRUE(pl::read_vavude_plot(gra, r)) << r.failure.key;
  EXPECT_EQ(r.x, (std::vector<double>{10.0, 10.1, 10.2}));
  EXPECT_EQ(r.fourth, (std::vector<double>{7, 8, 9}));
  EXPECT_EQ(r.point_lines, (std::vector<int>{2, 3, 4}));  // where each group of four ends
  // A file that ends inside a point holds its whole points; the values of the last one are left.
  pl::Buffer_Source half("1 2 3 4\n5 6 7 8\n9 10\n", "h.gra");
  ASSERT_TRUE(pl::read_vavude_plot(half, r)) << r.failure.key;
  EXPECT_EQ(r.x, (std::vector<double>{1, 5}));
  EXPECT_EQ(r.fourth, (std::vector<double>{4, 8}));

  pl::Buffer_Source plg("# my sample \n20.0 10 9 1\n# restart\n\n  30.0 5 4 3\n30.1 6 5 4\n", "x.PLG");
  ASSERT_TRUE(pl::read_xnd_profile(plg, true, r));
  EXPECT_EQ(r.title, "my sample");
  EXPECT_EQ(r.x, (std::vector<double>{30.0, 30.1}));  // the points after the last comment
  EXPECT_EQ(r.fourth, (std::vector<double>{3, 4}));
  pl::Buffer_Source late("\n# not a title\n1 2 3\n", "y.PLG");
  ASSERT_TRUE(pl::read_xnd_profile(late, false, r));
  EXPECT_EQ(r.title, "");
  EXPECT_TRUE(r.fourth.empty());
  // A comment that starts the points again counts the lines from 0: the comment right after it is
  // the first line counted and gives the title; a blank line counts as a line.
  struct Titled {
    const char* text;
    const char* title;
  } titled[] = {
      {"# first\n# second\n# third\n1 2 3\n", "third"},
      {"# first\n# second\n1 2 3\n", "first"},
      {"# first\n1 2 3\n# restart\n# later title\n4 5 6\n", "later title"},
      {"# first\n1 2 3\n# restart\n\n# no title\n4 5 6\n", "first"},
  };
  for (const Titled& t : titled) {
    SCOPED_TRACE(t.text);
    pl::Buffer_Source src(t.text, "t.PLG");
    ASSERT_TRUE(pl::read_xnd_profile(src, false, r));
    EXPECT_EQ(r.title, t.title);
    ASSERT_EQ(r.x.size(), 1u);
  }

  char b[2][64];
  std::snprintf(b[0], sizeof b[0], "%6s%1d %3d%3d%3d  %1d %8.4f", "", 0, 1, 1, 1, 1, 20.05);
  std::snprintf(b[1], sizeof b[1], "%6s%1d %3d%3d%3d  %1d %8.4f", "", 1, 2, 0, -2, 2, 20.15);
  pl::Buffer_Source hkl(std::string("header 1\nheader 2\n") + b[0] + "\n\n" + b[1] + "\n", "y.hkl");
  ASSERT_TRUE(pl::read_xnd_reflections(hkl, r));
  ASSERT_EQ(r.reflections.size(), 2u);
  EXPECT_EQ(r.reflections[1].phase, 1);  // as written, from 0
  EXPECT_EQ(r.reflections[1].wave, 2);
  EXPECT_EQ(r.reflections[1].indices, (std::vector<int>{2, 0, -2}));
  EXPECT_EQ(r.reflections[1].position, 20.15);
  EXPECT_EQ(r.reflections[1].line, 5);
  // A file that ends within its two header lines holds no reflection (no failure).
  pl::Buffer_Source cut("only one\n", "z.hkl");
  ASSERT_TRUE(pl::read_xnd_reflections(cut, r));
  EXPECT_TRUE(r.reflections.empty());

  expect_damaged({
      {"gra bad item", vavude, "1 2 3 4\n5 x 7 8\n", pl::Failure_Code::Bad_Value, 2, "X Yobs Ycalc"},
      {"gra NaN", vavude, "1 2 nan 4\n", pl::Failure_Code::Not_Finite, 1, "X Yobs Ycalc"},
      {"PLG short line", xnd3, "# t\n1 2 3\n1 2\n", pl::Failure_Code::Bad_Value, 3, "X Yobs Ycalc"},
      {"PLG NaN", xnd3, "1 NaN 3\n", pl::Failure_Code::Not_Finite, 1, "X Yobs Ycalc"},
      {"hkl bad phase", xnd_hkl, "h\nh\n      x   1  1  1  1  20.0\n", pl::Failure_Code::Bad_Value, 3, "phase"},
      {"hkl bad index", xnd_hkl, "h\nh\n      0   1  a  1  1  20.0\n", pl::Failure_Code::Bad_Value, 3, "h k l"},
      {"hkl bad wave", xnd_hkl, "h\nh\n      0   1  1  1  z  20.0\n", pl::Failure_Code::Bad_Value, 3, "wave"},
      {"hkl bad position", xnd_hkl, "h\nh\n      0   1  1  1  1  2x.0\n", pl::Failure_Code::Bad_Value, 3, "position"},
  });
}

// A Jana reflection line: indices in 4 columns, a 5-column real, the phase, then groups of a, b
// (and a third value in the three-value layout) and an intensity.
std::string jana_reflection(const std::vector<int>& hkl, int phase, const std::vector<std::pair<double, double>>& groups,
                            bool three_values = true) {
  std::string s;
  char b[64];
  for (int v : hkl) {
    std::snprintf(b, sizeof b, "%4d", v);
    s += b;
  }
  std::snprintf(b, sizeof b, "%4.0f.%4d", 1.0, phase);
  s += b;
  for (const auto& g : groups) {
    std::snprintf(b, sizeof b, "%10.4f%10.4f", g.first, g.second);
    s += b;
    if (three_values) s += "    0.5000";
    s += "     1.0000E+00";
  }
  return s + "\n";
}

TEST(OutsideResultLayouts, JanaLayouts) {
  // 2006, two components, two phases of 3 and 4 indices, x kind 2, and a second data block.
  std::string t = "Block 1\n 2 1 2 2 3 4\n 2 1 2 2 3 4\n";
  t += jana_reflection({1, 1, 1, 0}, 1, {{30.1234, 0.01}, {30.2, 0.0}});
  t += jana_reflection({2, 0, 0, 1}, 2, {{35.0, 0.0}, {35.1, 0.1}});
  t += " 999\n0 10 9 1 30.0 0\n0 12 11 1 30.1 0\n0 14 15 1 30.2 1\n0 16 15 1 30.3 0\n0 13 12 2 30.4 1\n";
  t += "0 11 11 1 30.5 0\n   999.\nBlock 2\n";
  pl::Buffer_Source s(t, "j.prf");
  pl::Outside_Result r;
  ASSERT_TRUE(pl::read_jana_profile(s, r)) << r.failure.key << " " << r.failure.line;
  EXPECT_EQ(r.block_lines, 1);
  EXPECT_TRUE(r.v2006);
  EXPECT_EQ(r.x_code, 2);
  EXPECT_TRUE(r.x_in_d);
  EXPECT_EQ(r.n_indices, 4);
  ASSERT_EQ(r.reflections.size(), 4u);  // two components a line
  EXPECT_NEAR(r.reflections[0].position, 30.1134, 1e-9);
  EXPECT_EQ(r.reflections[1].wave, 2);
  EXPECT_EQ(r.reflections[3].line, 5);
  EXPECT_EQ(r.reflections[2].indices, (std::vector<int>{2, 0, 0, 1}));
  EXPECT_EQ(r.esd[4], 2.0);
  EXPECT_EQ(r.codes, (std::vector<int>{0, 0, 1, 0, 1, 0}));
  ASSERT_EQ(r.excluded.size(), 3u);
  EXPECT_EQ(r.excluded[0].low, 30.0);
  EXPECT_EQ(r.excluded[0].high, 30.1);
  EXPECT_EQ(r.excluded[1].low, 30.3);
  EXPECT_EQ(r.excluded[1].line, 10);
  EXPECT_EQ(r.excluded[2].high, 30.5);  // closed by the last point

  // 2000: three indices probed from the first "." (column 17), the item count of the second line
  // telling two-value groups; no flag column, so a zero sigma leaves the point out.
  std::string u = " 1 1\n 1 1\n";
  u += jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}, {20.1, 0.0}}, false) +
       jana_reflection({1, 1, 0}, 1, {{28.5, 0.5}, {28.6, 0.5}}, false);
  u += " 999\n0 10 9 1 20.0\n0 10 9 0 20.1\n0 10 9 1 20.2\n999.\n";
  pl::Buffer_Source k(u, "k.prf");
  ASSERT_TRUE(pl::read_jana_profile(k, r)) << r.failure.key << " " << r.failure.line;
  EXPECT_EQ(r.n_indices, 3);
  ASSERT_EQ(r.reflections.size(), 4u);
  EXPECT_EQ(r.reflections[1].position, 20.1);  // the second group after two values and the intensity
  EXPECT_EQ(r.reflections[3].position, 28.1);
  EXPECT_EQ(r.reflections[3].line, 4);
  ASSERT_EQ(r.excluded.size(), 1u);
  EXPECT_EQ(r.excluded[0].low, 20.1);
  EXPECT_EQ(r.excluded[0].high, 20.1);

  // No point used: no region.
  pl::Buffer_Source none(" 1 0\n 1 0\n" + jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}}) +
                             jana_reflection({1, 1, 0}, 1, {{28.5, 0.5}}) + " 999\n0 1 1 0 20.0\n0 1 1 0 20.1\n999.\n",
                         "n.prf");
  ASSERT_TRUE(pl::read_jana_profile(none, r));
  EXPECT_TRUE(r.excluded.empty());

  const std::string head = " 2 0 0 1 3\n 2 0 0 1 3\n";
  const std::string refl = jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}});
  expect_damaged({
      {"too many phases", jana, " 2 0 0 16 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3\n", pl::Failure_Code::Bad_Value, 1, "phases"},
      {"a phase without indices", jana, " 2 0 0 2 3 0\n", pl::Failure_Code::Bad_Value, 1, "first line"},
      {"header not integers", jana, " 2 0.5\n", pl::Failure_Code::Bad_Value, 1, "first line"},
      {"header of one item", jana, "Block 1\n 2\n", pl::Failure_Code::Bad_Layout, 2, "first line"},
      // The header's fields are separated by blanks: with commas or tabs it is one field.
      {"header separated by commas", jana, "2,0,0,1,3\n", pl::Failure_Code::Bad_Layout, 1, "first line"},
      {"header separated by tabs", jana, " 1\t0\n", pl::Failure_Code::Bad_Layout, 1, "first line"},
      {"probe line counted by blanks", jana, " 1 0\n 1 0\n" + refl + [&] {
         std::string l = refl;
         for (char& c : l)
           if (c == ' ') c = ',';
         return "," + l;
       }(),
       pl::Failure_Code::Bad_Layout, 4, "layout"},
      {"header cut", jana, " 1 0\n", pl::Failure_Code::End_Of_File, 2, "first line"},
      {"more indices than a line holds in a 2006 header", jana, " 2 0 0 2 3 33\n 2 0 0 2 3 33\n",
       pl::Failure_Code::Bad_Value, 1, "first line"},
      {"seven indices", jana, " 1 0\n 1 0\n" + std::string(31, ' ') + "1.\n", pl::Failure_Code::Bad_Layout, 3,
       "dimension"},
      {"dot off the grid", jana, " 1 0\n 1 0\n" + std::string(17, ' ') + "1.\n", pl::Failure_Code::Bad_Layout, 3,
       "first line"},
      {"probe cut", jana, " 1 0\n 1 0\n" + refl, pl::Failure_Code::End_Of_File, 4, "probe"},
      {"unknown item count", jana, " 1 0\n 1 0\n" + refl + "1 2 3\n", pl::Failure_Code::Bad_Layout, 4, "layout"},
      {"no end of reflections", jana, head + refl, pl::Failure_Code::End_Of_File, 4, "reflection"},
      {"bad index", jana, head + "   x" + refl.substr(4), pl::Failure_Code::Bad_Value, 3, "h k l"},
      // The fields not used are read too: the 5-column real, and the values after a and b of a
      // two-component group.
      {"bad unused real", jana, head + refl.substr(0, 12) + "   x." + refl.substr(17), pl::Failure_Code::Bad_Value, 3, "h k l"},
      {"bad unused group value", jana,
       " 2 1 0 1 3\n 2 1 0 1 3\n" + [] {
         std::string l = jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}, {20.1, 0.0}});
         return l.replace(l.find("1.0000E+00"), 10, "1.0000x+00");
       }(),
       pl::Failure_Code::Bad_Value, 3, "h k l"},
      {"no end of profile", jana, head + refl + " 999\n0 1 1 1 20\n", pl::Failure_Code::End_Of_File, 6, "profile"},
      {"short profile line", jana, head + " 999\n0 1 1 1 20\n0 1 1 1\n999.\n", pl::Failure_Code::Bad_Value, 5,
       "X Yobs Ycalc"},
      {"infinite profile value", jana, head + " 999\n0 1 inf 1 20\n999.\n", pl::Failure_Code::Not_Finite, 4,
       "X Yobs Ycalc"},
      {"flag not a number", jana, head + " 999\n0 1 1 1 20 1\n0 1 1 1 20.1 x\n999.\n", pl::Failure_Code::Bad_Value, 5,
       "X Yobs Ycalc"},
      // The flag, the indices and the phase are integers: written as reals they do not convert.
      {"flag written as a real", jana, head + " 999\n0 1 1 1 20 1\n0 1 1 1 20.1 1.0\n999.\n", pl::Failure_Code::Bad_Value, 5,
       "X Yobs Ycalc"},
      {"flag not a number (nan)", jana, head + " 999\n0 1 1 1 20 1\n0 1 1 1 20.1 nan\n999.\n", pl::Failure_Code::Bad_Value, 5,
       "X Yobs Ycalc"},
      {"flag missing in the flag layout", jana, head + " 999\n0 1 1 1 20 1\n0 1 1 1 20\n999.\n", pl::Failure_Code::Bad_Value, 5,
       "X Yobs Ycalc"},
      {"index written as a real", jana, head + "  1." + refl.substr(4), pl::Failure_Code::Bad_Value, 3, "h k l"},
      {"phase written as a real", jana, head + refl.substr(0, 17) + "  1." + refl.substr(21), pl::Failure_Code::Bad_Value, 3,
       "h k l"},
  });
}

// A second header line with fewer integers keeps the other fields of the first: here its x
// kind, its phase count and the phase's indices.
TEST(OutsideResultLayouts, JanaSecondHeaderKeepsTheFieldsItDoesNotHold) {
  pl::Buffer_Source s(" 2 0 1 1 4\n 2 0\n" + jana_reflection({1, 0, 0, 2}, 1, {{20.0, 0.0}}) + " 999\n0 1 1 1 20\n999.\n", "h.prf");
  pl::Outside_Result r;
  ASSERT_TRUE(pl::read_jana_profile(s, r)) << r.failure.key << " " << r.failure.line;
  EXPECT_EQ(r.x_code, 1);
  EXPECT_EQ(r.n_indices, 4);
  ASSERT_EQ(r.reflections.size(), 1u);
  EXPECT_EQ(r.reflections[0].indices, (std::vector<int>{1, 0, 0, 2}));

  // A header of two blank-separated fields whose second holds more integers after commas: the
  // first two integers are read, the others are no header fields.
  pl::Buffer_Source more(" 1 0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\n 1 0\n", "m.prf");
  ASSERT_FALSE(pl::read_jana_profile(more, r));
  EXPECT_EQ(r.failure.key, "probe");
  EXPECT_FALSE(r.two_components);

  // The flag column of points written with commas is read as a flag column.
  const std::string head = " 2 0 0 1 3\n 2 0 0 1 3\n";
  pl::Buffer_Source commas(head + " 999\n0,1,1,1,20.0,0\n0,1,1,1,20.1,1\n0,1,1,1,20.2,1\n999.\n", "c.prf");
  ASSERT_TRUE(pl::read_jana_profile(commas, r)) << r.failure.key << " " << r.failure.line;
  EXPECT_EQ(r.codes, (std::vector<int>{0, 1, 1}));
  ASSERT_EQ(r.excluded.size(), 1u);
  EXPECT_EQ(r.excluded[0].high, 20.0);
}

// Values of a reflection line that the reader does not keep may be an infinity or NaN; a kept
// value must still be a finite number.
TEST(OutsideResultLayouts, JanaValuesNotKept) {
  std::string refl = jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}});
  refl.replace(12, 5, "  NaN");  // the 5-column real after the indices
  const std::string head = " 2 0 0 1 3\n 2 0 0 1 3\n" + refl + " 999\n";
  pl::Buffer_Source s(head + "0 1 1 1 20.0 0\n0 1 1 1 20.1 1\n0 1 1 1 20.2 0\n0 1 1 1 20.3 1\n999.\n", "n.prf");
  pl::Outside_Result r;
  ASSERT_TRUE(pl::read_jana_profile(s, r)) << r.failure.key << " " << r.failure.line;
  ASSERT_EQ(r.reflections.size(), 1u);
  EXPECT_EQ(r.reflections[0].position, 20.0);
  EXPECT_EQ(r.codes, (std::vector<int>{0, 1, 0, 1}));
  ASSERT_EQ(r.excluded.size(), 2u);

  std::string bad = jana_reflection({1, 0, 0}, 1, {{20.0, 0.0}});
  bad.replace(21, 10, "       NaN");  // the position a
  pl::Buffer_Source b(" 2 0 0 1 3\n 2 0 0 1 3\n" + bad + " 999\n0 1 1 1 20.0\n999.\n", "b.prf");
  EXPECT_FALSE(pl::read_jana_profile(b, r));
  EXPECT_EQ(r.failure.key, "h k l");
  EXPECT_EQ(r.failure.line, 3);
}

}  // namespace
