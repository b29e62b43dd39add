// The profile result parser: every layout the refinement program writes, read to the values
// written, and damaged files refused at the line where they break.
#include <gtest/gtest.h>

#include <cmath>

#include "patterns/ksx_layout_prf.h"
#include "prf_cases.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

pl::Profile_Result parse(const std::string& text) {
  pl::Buffer_Source s(text, "case.prf");
  return pl::read_profile_result(s);
}

pl::X_Kind kind_of(prf_cases::Axis a) {
  return a == prf_cases::Axis::Time_Of_Flight ? pl::X_Kind::Time_Of_Flight
         : a == prf_cases::Axis::Energy       ? pl::X_Kind::Energy
                                              : pl::X_Kind::Two_Theta;
}

TEST(LayoutPrf, EveryLayoutReadsToTheValuesWritten) {
  for (const prf_cases::Case& c : prf_cases::all()) {
    SCOPED_TRACE(c.name);
    const pl::Profile_Result r = parse(c.text);
    ASSERT_TRUE(r.ok()) << r.failure.key << " line " << r.failure.line;
    ASSERT_EQ(r.x.size(), static_cast<std::size_t>(c.npts));
    EXPECT_EQ(r.yobs.size(), r.x.size());
    EXPECT_EQ(r.ycalc.size(), r.x.size());
    EXPECT_EQ(r.reflections.size(), static_cast<std::size_t>(c.nrefl));
    EXPECT_EQ(r.nphases, c.nphases);
    EXPECT_EQ(r.x_kind, kind_of(c.axis));
    if (c.lambda1 != 0.0) {
      EXPECT_DOUBLE_EQ(r.lambda1, c.lambda1);
    }
    for (const auto& p : c.points) {
      const auto i = static_cast<std::size_t>(p.index);
      EXPECT_NEAR(r.x[i], p.x, 1e-6) << p.index;
      EXPECT_NEAR(r.yobs[i], p.yobs, 1e-6) << p.index;
      EXPECT_NEAR(r.ycalc[i], p.ycalc, 1e-6) << p.index;
    }
    for (const auto& f : c.reflections) {
      const pl::Prf_Reflection& g = r.reflections.at(static_cast<std::size_t>(f.index));
      EXPECT_NEAR(g.position, f.position, 1e-6) << f.index;
      if (!f.hkl.empty()) {
        char b[32];
        std::snprintf(b, sizeof b, "(%3d%3d%3d)", g.h, g.k, g.l);
        EXPECT_EQ(b, f.hkl) << f.index;
      }
    }
  }
}

TEST(LayoutPrf, DamagedFilesStopAtTheirLine) {
  for (const prf_cases::Case& c : prf_cases::all())
    for (const prf_cases::Damaged& d : c.damaged) {
      SCOPED_TRACE(c.name + ": " + d.name);
      const pl::Profile_Result r = parse(d.text);
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.failure.line, d.line) << r.failure.key;
    }
}

// A reader that goes on at an end of file: the block layout ended in its last lists keeps its
// points and reflections; lines 1 and 2 read blank; an end before the points still fails.
TEST(LayoutPrf, AnEndOfFileCanKeepTheValuesRead) {
  const pl::Prf_Options keep{.end_keeps_values = true};
  const prf_cases::Case blocks = prf_cases::blocks_energy();
  for (const prf_cases::Damaged& d : blocks.damaged) {
    SCOPED_TRACE(d.name);
    pl::Buffer_Source s(d.text, "case.prf");
    const pl::Profile_Result r = pl::read_profile_result(s, keep);
    EXPECT_EQ(r.ok(), d.profile_whole) << r.failure.key;
    if (!d.profile_whole) continue;
    EXPECT_EQ(r.ended_in, "excluded");
    EXPECT_EQ(r.ended_at, d.line);
    EXPECT_EQ(r.excluded_declared, 1);
    EXPECT_TRUE(r.excluded.empty());
    EXPECT_EQ(r.x.size(), static_cast<std::size_t>(blocks.npts));
    EXPECT_EQ(r.reflections.size(), static_cast<std::size_t>(blocks.nrefl));
    EXPECT_EQ(r.vector_indices_read, blocks.nrefl);  // no vectors: every index is known (0)
  }
  for (const char* text : {"", "title\n"}) {
    pl::Buffer_Source s(text, "case.prf");
    const pl::Profile_Result r = pl::read_profile_result(s, keep);
    EXPECT_EQ(r.failure.code, pl::Failure_Code::Bad_Layout);
    EXPECT_EQ(r.failure.key, "line 2");
  }
  pl::Buffer_Source cut(prf_cases::columns_plus3().damaged.front().text, "case.prf");
  EXPECT_EQ(pl::read_profile_result(cut, keep).failure.code, pl::Failure_Code::End_Of_File);
}

TEST(LayoutPrf, LayoutFieldsAndTheirKinds) {
  // The -3 layout tells its phases by tick level, its vector by index, and keeps the vector.
  const pl::Profile_Result m = parse(prf_cases::columns_minus3_tof().text);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m.layout, pl::Prf_Layout::Columns_Minus3);
  EXPECT_EQ(m.reflections_per_phase, (std::vector<int>{3, 1}));
  ASSERT_EQ(m.vectors.size(), 1u);
  EXPECT_DOUBLE_EQ(m.vectors[0][2], 0.5);
  EXPECT_EQ(m.reflections[1].vk, 1);
  EXPECT_LT(m.reflections[3].marker, 0);
  // The block layout decodes phase and wavelength from the packed codes; the excluded region is kept.
  const pl::Profile_Result b = parse(prf_cases::blocks_energy().text);
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b.layout, pl::Prf_Layout::Blocks);
  EXPECT_TRUE(b.x_code_given);
  EXPECT_EQ(b.reflections[0].phase, 1);
  EXPECT_EQ(b.reflections[0].wave, 1);
  ASSERT_EQ(b.excluded.size(), 1u);
  EXPECT_DOUBLE_EQ(b.excluded[0][1], 19.0);
  // IGOR: the phase of each block and the excluded region from its waves.
  const pl::Profile_Result g = parse(prf_cases::igor_waves().text);
  ASSERT_TRUE(g.ok());
  EXPECT_TRUE(g.igor_closed);
  EXPECT_EQ(g.reflections[2].phase, 2);
  EXPECT_EQ(g.reflections[2].marker, -50);
  ASSERT_EQ(g.excluded.size(), 1u);
  EXPECT_DOUBLE_EQ(g.excluded[0][0], 30.06);
}

TEST(LayoutPrf, IgorFilesOfOtherRuns) {
  // A time-of-flight calculation, a tenth phase, a phase block with no reflection (an empty line)
  // and a block without its BEGIN line.
  const std::string text =
      "IGOR\nWAVES     TOF,       Icalc\nBEGIN\n    5000.000      10.00\n    5010.000      12.00\nEND\n"
      "WAVES     Phase1, tik1\nBEGIN\n\nEND\n"
      "WAVES     Phase10, tik10\n    5005.000          0\nEND\nX Silent 1\n";
  const pl::Profile_Result r = parse(text);
  ASSERT_TRUE(r.ok()) << r.failure.key << " line " << r.failure.line;
  EXPECT_EQ(r.x_kind, pl::X_Kind::Time_Of_Flight);
  EXPECT_FALSE(r.observed);
  EXPECT_EQ(r.yobs, r.ycalc);
  EXPECT_EQ(r.nphases, 2);
  EXPECT_EQ(r.missing_begin_line, 12);
  EXPECT_TRUE(r.reflections.empty()) << "the line standing for BEGIN is dropped";
  // Nothing but the first line: refused.
  EXPECT_FALSE(parse("IGOR\n").ok());
}

TEST(LayoutPrf, HeaderEdgeCases) {
  using prf_cases::detail::fmt;
  const std::string title = " t\n";
  // Seven items: time of flight when the first shift term exceeds 10.
  pl::Profile_Result r = parse(title + fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f\n", 1, 5, 0.0, 0.0, 3.0, 4500.0, -1.0));
  EXPECT_EQ(r.columns, 7);
  EXPECT_EQ(r.x_kind, pl::X_Kind::Time_Of_Flight);
  EXPECT_EQ(r.failure.key, "counts");
  // No points announced, and a line 2 of neither 7 nor 8 items.
  r = parse(title + fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, 0, 1.5, 1.5, 0.0, 0.0, 0.0, 0));
  EXPECT_EQ(r.failure.code, pl::Failure_Code::Too_Few_Points);
  r = parse(title + "12    60     1.54060\n");
  EXPECT_EQ(r.failure.code, pl::Failure_Code::Bad_Layout);
  EXPECT_EQ(r.failure.line, 2);
  // A count that is not a number.
  r = parse(title + fmt("%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, 3, 1.5, 1.5, 0.0, 0.0, 0.0, 0) + "   nan 0 0\n");
  EXPECT_EQ(r.failure.key, "counts");
  EXPECT_EQ(r.failure.line, 3);
  EXPECT_FALSE(parse("").ok());
  // A reader may ask for the whole " Sinthet/lamb": another line 2 is then a header of the column layouts.
  pl::Buffer_Source full(title + " Sinthet/lamb  Gobs\n", "case.prf");
  EXPECT_EQ(pl::read_profile_result(full, " Sinthet/lamb").layout, pl::Prf_Layout::Single_Crystal);
  pl::Buffer_Source other(title + " Sin 1 2\n", "case.prf");
  r = pl::read_profile_result(other, " Sinthet/lamb");
  EXPECT_NE(r.layout, pl::Prf_Layout::Single_Crystal);
  EXPECT_EQ(r.failure.code, pl::Failure_Code::Bad_Layout);
}

}  // namespace
