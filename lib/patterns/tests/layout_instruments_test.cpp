// The instrument layout parsers: every case of the shared table read by its parser (the values
// as written, before any program's variance rule), the damaged variants refused at their line,
// and the layouts only the refinement program reads (400-channel, triplets, raw scans).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "layout_cases.h"
#include "patterns/ksx_layout_instruments.h"

namespace {

namespace pl = KSX_Pattern_Layouts;
namespace d = layout_cases::instruments_detail;

using Parser = pl::Instrument_Result (*)(pl::Line_Source&);

Parser parser_of(int ins) {
  switch (ins) {
    case 1: return pl::read_old_qa7;
    case 3: return pl::read_qb3;
    case 4: return pl::read_synchrotron_sigma;
    case 5: return pl::read_k53;
    case 6: return pl::read_qa7;
    case 8: return pl::read_count_sigma_blocks;
    case 11: return pl::read_variable_time;
    default: return nullptr;
  }
}

pl::Instrument_Result parse(Parser p, const std::string& text) {
  pl::Buffer_Source s(text, "case.dat");
  return p(s);
}

TEST(InstrumentLayouts, TableCasesGiveTheirPointsAndDamagedFilesTheirLine) {
  for (const auto& c : layout_cases::instruments_cases()) {
    if (c.tavrel_ins == layout_cases::Not_Read) continue;  // a case of the library's reader alone
    SCOPED_TRACE(c.name);
    const Parser p = parser_of(c.tavrel_ins);
    ASSERT_NE(p, nullptr);
    const auto r = parse(p, c.text);
    ASSERT_TRUE(r.ok()) << "line " << r.failure.line << " " << r.failure.key;
    ASSERT_EQ(static_cast<int>(r.points()), c.npts);
    ASSERT_EQ(r.x.size(), r.y.size());
    for (const auto& pt : c.points) {
      const auto i = static_cast<std::size_t>(pt.index);
      EXPECT_NEAR(r.x[i], pt.x, 1e-9) << "point " << pt.index;
      // The variable counting time is normalised by the programs, not by the parser.
      if (c.tavrel_ins != 11) {
        EXPECT_DOUBLE_EQ(r.y[i], pt.y) << "point " << pt.index;
      }
    }
    for (const auto& bad : c.damaged) {
      SCOPED_TRACE(bad.name);
      const auto b = parse(p, bad.text);
      if (c.tavrel_ins == 11) {
        // A zero counting time is the programs' refusal; the parser tells its line.
        ASSERT_TRUE(b.ok());
        const auto zero = std::find(b.times.begin(), b.times.end(), 0.0) - b.times.begin();
        EXPECT_EQ(b.first_data_line + static_cast<int>(zero / 5), bad.line);
        continue;
      }
      if (c.tavrel_ins == 8 && b.ok()) {
        // So is a count and sigma file of fewer than 20 points, at the line of its range.
        EXPECT_LT(b.declared_points, 20);
        EXPECT_EQ(b.first_data_line - 1, bad.line);
        continue;
      }
      EXPECT_FALSE(b.ok());
      EXPECT_EQ(b.failure.line, bad.line);
    }
  }
}

TEST(InstrumentLayouts, RawFieldsOfEachLayout) {
  const auto old_qa7 = parse(pl::read_old_qa7, d::qa7_old());
  EXPECT_EQ(old_qa7.counters[5], d::counters(5));

  const auto qa7 = parse(pl::read_qa7, d::qa7_multi());
  EXPECT_EQ(qa7.title, "Ni3Al 7W4 run 4711 room temperature");
  EXPECT_DOUBLE_EQ(*qa7.monitor, 20000.0);
  EXPECT_DOUBLE_EQ(qa7.monitor2, 10000.0);
  EXPECT_DOUBLE_EQ(qa7.xmax, 12.0 + 19 * 0.5);

  const auto qb3 = parse(pl::read_qb3, d::qb3());
  EXPECT_EQ(qb3.data_sets, 1);
  EXPECT_TRUE(qb3.run_line);
  EXPECT_EQ(qb3.numor, 4711);
  EXPECT_EQ(qb3.identifier, 7);
  ASSERT_EQ(qb3.scan_values.size(), 12u);
  EXPECT_DOUBLE_EQ(qb3.scan_values[0], 54321.0);
  EXPECT_DOUBLE_EQ(qb3.scan_values[1], 60.0);
  EXPECT_DOUBLE_EQ(qb3.step, 0.1);
  EXPECT_DOUBLE_EQ(*qb3.t_setting, 290.0);
  EXPECT_DOUBLE_EQ(*qb3.t_sample, 295.0);
  EXPECT_EQ(qb3.count_text, " points of the scan");
  EXPECT_TRUE(qb3.closing_line);
  EXPECT_TRUE(qb3.closing_bank);
  EXPECT_EQ(qb3.bank, 1);

  const auto k53 = parse(pl::read_k53, d::k53(1));
  EXPECT_EQ(k53.title, "K5.3 MnO 4.2 K");
  EXPECT_DOUBLE_EQ(*k53.t_sample, 4.2);
  EXPECT_DOUBLE_EQ(*k53.t_setting, 4.5);
  EXPECT_DOUBLE_EQ(*k53.monitor, 20000.0);
  EXPECT_DOUBLE_EQ(k53.monitor2, 10000.0);
  EXPECT_EQ(k53.esd.size(), 25u);
  EXPECT_TRUE(parse(pl::read_k53, d::k53(0)).esd.empty());

  const auto tv = parse(pl::read_variable_time, d::time_variable());
  ASSERT_EQ(tv.times.size(), 20u);
  EXPECT_DOUBLE_EQ(tv.times[12], 20.0);
  EXPECT_DOUBLE_EQ(tv.y[12], 2.0 * d::count(12));
}

TEST(InstrumentLayouts, OptionalBlocksAndClosingLines) {
  // Without the block of deviations the counts stand alone.
  const auto hrpt = parse(pl::read_count_sigma_blocks, d::hrpt(false));
  ASSERT_TRUE(hrpt.ok());
  EXPECT_EQ(hrpt.points(), 30u);
  EXPECT_TRUE(hrpt.esd.empty());
  // A block of deviations that ends early is refused where the file ends.
  std::string cut = d::hrpt(true);
  cut.resize(cut.rfind('\n', cut.size() - 2) + 1);
  const auto short_block = parse(pl::read_count_sigma_blocks, cut);
  EXPECT_EQ(short_block.failure.code, pl::Failure_Code::End_Of_File);
  EXPECT_EQ(short_block.failure.line, 8);

  // Synchrotron blocks: a pattern of 25 points ends in a short block; the 26th to 30th values
  // of its last lines are not points.
  std::string nls = " 5.0 0.1 7.4\n";
  for (int b = 0; b < 3; ++b) {
    for (int k = 0; k < 10; ++k) nls += d::c8(100 + 10 * b + k);
    nls += "\n";
    for (int k = 0; k < 10; ++k) nls += d::f(10.0 + k, 8, 1);
    nls += "\n";
  }
  const auto s = parse(pl::read_synchrotron_sigma, nls);
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s.points(), 25u);
  EXPECT_DOUBLE_EQ(s.y[24], 124.0);
  EXPECT_DOUBLE_EQ(s.esd[24], 14.0);
  // Deviations written without a decimal point carry one implied decimal.
  std::string counts, sigmas = "     125";
  for (int k = 0; k < 10; ++k) counts += d::c8(100);
  for (int k = 1; k < 10; ++k) sigmas += "     100";
  const auto implied = parse(pl::read_synchrotron_sigma, " 5.0 0.1 5.9\n" + counts + "\n" + sigmas + "\n");
  ASSERT_TRUE(implied.ok());
  EXPECT_DOUBLE_EQ(implied.esd[0], 12.5);

  // QB3 without a closing line: the data are whole; the programs decide.
  std::string qb3 = d::qb3();
  qb3.resize(qb3.rfind("         1\n"));
  const auto open_end = parse(pl::read_qb3, qb3);
  ASSERT_TRUE(open_end.ok());
  EXPECT_FALSE(open_end.closing_line);
  EXPECT_FALSE(open_end.closing_bank);
}

TEST(InstrumentLayouts, ValuesWrittenApartOrInTheirColumns) {
  // QB3: a scan line of numbers written apart gives its values in order, as the fixed columns
  // give those of a line the instrument wrote.
  std::string qb3 = d::qb3();
  const std::size_t l4 = [&] {
    std::size_t p = 0;
    for (int k = 0; k < 3; ++k) p = qb3.find('\n', p) + 1;
    return p;
  }();
  qb3.replace(l4, qb3.find('\n', l4) - l4, " 54321 60 15.0 0 1 0 2 0 0.1");
  const auto apart = parse(pl::read_qb3, qb3);
  ASSERT_TRUE(apart.ok()) << apart.failure.line;
  EXPECT_DOUBLE_EQ(apart.xmin, 15.0);
  EXPECT_DOUBLE_EQ(apart.step, 0.1);
  EXPECT_DOUBLE_EQ(*apart.monitor, 54321.0);
  EXPECT_DOUBLE_EQ(*apart.t_sample, 0.0);

  // Count and sigma blocks: counts of eight digits fill their columns and touch; free-written
  // lines of ten numbers are read as items.
  std::string touching = "t\nt2\n 1.0 1.0 20.0\n";
  for (int k = 0; k < 20; ++k) touching += d::i(12345670 + k, 8) + (k % 10 == 9 ? "\n" : "");
  const auto wide = parse(pl::read_count_sigma_blocks, touching);
  ASSERT_TRUE(wide.ok()) << wide.failure.line;
  EXPECT_DOUBLE_EQ(wide.y[13], 12345683.0);
  std::string free_lines = "t\nt2\n 1.0 1.0 20.0\n";
  for (int b = 0; b < 4; ++b) {
    for (int k = 0; k < 10; ++k) free_lines += " " + std::to_string(b < 2 ? 100 + 10 * b + k : 10 + k) + (b < 2 ? "" : ".5");
    free_lines += "\n";
  }
  const auto items = parse(pl::read_count_sigma_blocks, free_lines);
  ASSERT_TRUE(items.ok()) << items.failure.line;
  EXPECT_DOUBLE_EQ(items.y[19], 119.0);
  EXPECT_DOUBLE_EQ(items.esd[3], 13.5);
  // A line after the counts is the block of deviations: text there is refused at its line.
  const auto junk = parse(pl::read_count_sigma_blocks, touching + "end of file\n");
  EXPECT_EQ(junk.failure.code, pl::Failure_Code::Count_Mismatch);
  EXPECT_EQ(junk.failure.line, 6);
}

TEST(InstrumentLayouts, HeaderFaults) {
  struct Row {
    const char* name;
    Parser parser;
    std::string text;
    pl::Failure_Code code;
    int line;
  };
  const Row rows[] = {
      {"old QA7 zero step", pl::read_old_qa7, "10.0 0.0 20.0\n", pl::Failure_Code::Bad_Step, 1},
      {"old QA7 range over lines, file ends", pl::read_old_qa7, "10.0\n0.5\n", pl::Failure_Code::End_Of_File, 2},
      {"QA7 step leaves no line", pl::read_qa7, "t\n                  40.000\n  10.000\n    1000    1000\n",
       pl::Failure_Code::Bad_Step, 2},
      {"K53 infinite temperature", pl::read_k53, "a\nb\nc\n 5 inf 4.0 0 1 1\n", pl::Failure_Code::Not_Finite, 4},
      {"K53 no point", pl::read_k53, "a\nb\nc\n 0 4.0 4.0 0 1 1\n", pl::Failure_Code::Too_Few_Points, 4},
      {"NLS only comments", pl::read_synchrotron_sigma, "! a\n! b\n", pl::Failure_Code::End_Of_File, 2},
      {"QB3 count not an integer", pl::read_qb3, "    1\n h\n 1 2\n" + std::string(40, ' ') + "\n  x5\n",
       pl::Failure_Code::Bad_Value, 5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto r = parse(row.parser, row.text);
    EXPECT_EQ(r.failure.code, row.code);
    EXPECT_EQ(r.failure.line, row.line);
  }
}

// The head hook runs once, with the header and the count, before any point is read: also when
// the file ends right after the head.
TEST(InstrumentLayouts, HeadHookBeforeThePoints) {
  const struct {
    const char* name;
    std::string text;
    std::function<pl::Instrument_Result(pl::Line_Source&, const pl::Head_Read&)> parse;
    long long count;
    std::size_t header_lines;
  } cases[] = {
      {"K5.3", "a\nb\nc\n! n\n30 1 1 0 1 1\n", [](auto& s, const auto& h) { return pl::read_k53(s, h); }, 30, 4},
      {"count and sigma blocks", "a\nb\n1 0.5 20\n",
       [](auto& s, const auto& h) { return pl::read_count_sigma_blocks(s, false, h); }, 39, 2},
      {"variable time", "1\n2\n3\n4\n10 1 40\n", [](auto& s, const auto& h) { return pl::read_variable_time(s, h); }, 31, 4},
      {"400 channels", "d\nt\n3 4711\nx\ny\n", [](auto& s, const auto& h) { return pl::read_400_channel(s, h); }, 400, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pl::Buffer_Source s(c.text, "case.dat");
    int calls = 0;
    const auto r = c.parse(s, [&](const pl::Instrument_Result& head) {
      ++calls;
      EXPECT_EQ(head.declared_points, c.count);
      EXPECT_EQ(head.header.size(), c.header_lines);
      EXPECT_EQ(head.points(), 0u);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.failure.code, pl::Failure_Code::End_Of_File);
  }
}

TEST(InstrumentLayouts, FourHundredChannels) {
  std::string text = "12-DEC-86\nSi standard\n  3  1234\nfirst text\nsecond text\n";
  for (int j = 0; j < 40; ++j) {
    text += j == 0 ? d::f(5.0, 7, 3) : std::string(7, ' ');
    for (int k = 0; k < 10; ++k) text += d::i(10 * j + k, 6);
    text += "\n";
  }
  const auto r = parse(pl::read_400_channel, text);
  ASSERT_TRUE(r.ok()) << r.failure.line;
  EXPECT_EQ(r.date, "12-DEC-86");
  EXPECT_EQ(r.identifier, 3);
  EXPECT_EQ(r.numor, 1234);
  EXPECT_EQ(r.heading[1], "second text");
  ASSERT_EQ(r.points(), 400u);
  EXPECT_DOUBLE_EQ(r.xmin, 10.0);
  EXPECT_NEAR(r.x[399], 89.8, 1e-9);
  EXPECT_DOUBLE_EQ(r.y[0], 0.0);
  EXPECT_DOUBLE_EQ(r.y[257], 257.0);
  // Thirty-nine data lines: the file ends at line 44.
  const auto cut = parse(pl::read_400_channel, text.substr(0, text.rfind('\n', text.size() - 2) + 1));
  EXPECT_EQ(cut.failure.code, pl::Failure_Code::End_Of_File);
  EXPECT_EQ(cut.failure.line, 44);
}

TEST(InstrumentLayouts, Triplets) {
  std::string text = "    7   295 uneven triplets\n";
  const double xs[7] = {20.0, 20.05, 20.15, 20.3, 20.5, 20.75, 21.05};
  for (int k = 0; k < 7; ++k) {
    text += d::f(xs[k], 7, 2) + " " + d::f(100.0 + k, 8, 1) + " " + d::f(10.0 + k, 5, 1);
    if (k % 5 == 4 || k == 6) text += "\n";
  }
  const auto r = parse(pl::read_triplets, text);
  ASSERT_TRUE(r.ok()) << r.failure.line;
  EXPECT_EQ(r.title, "uneven triplets");
  EXPECT_DOUBLE_EQ(*r.t_sample, 295.0);
  ASSERT_EQ(r.points(), 7u);
  EXPECT_FALSE(r.constant_step);
  EXPECT_DOUBLE_EQ(r.x[6], 21.05);
  EXPECT_DOUBLE_EQ(r.y[5], 105.0);
  EXPECT_DOUBLE_EQ(r.esd[5], 15.0);
  EXPECT_NEAR(r.step, 0.05, 1e-12);
  // A block shorter than the count is refused where its last line ends before the points it
  // must hold; blanks there are no triplets.
  const auto shorter = parse(pl::read_triplets, "    9" + text.substr(5));
  EXPECT_EQ(shorter.failure.code, pl::Failure_Code::Count_Mismatch);
  EXPECT_EQ(shorter.failure.line, 3);
  EXPECT_EQ(shorter.failure.detail, "the line ends before point 9 of 9");
  const auto fewer_lines = parse(pl::read_triplets, "   12" + text.substr(5));
  EXPECT_EQ(fewer_lines.failure.line, 3);
}

TEST(InstrumentLayouts, RawSynchrotronScans) {
  auto point = [](bool aug, double count, double monitor) {
    return aug ? std::string(51, ' ') + d::f(monitor, 10, 0) + " " + d::f(count, 10, 0) + "\n"
               : std::string(24, ' ') + d::f(count, 7, 0) + " " + d::f(monitor, 7, 0) + "\n";
  };
  for (const bool aug : {false, true}) {
    SCOPED_TRACE(aug ? "AUG86" : "OCT85");
    std::string text = std::string(aug ? "AUG86" : "OCT85") + "Al2O3 two scans\n" + d::i(2, 8) + d::f(1.0e5, 8, 0) +
                       d::f(0.0, 10, 0) + "\n";
    text += d::f(10.0, 8, 2) + d::f(0.5, 8, 2) + d::f(11.0, 8, 2) + d::f(2.0, 8, 0) + d::f(10.0, 8, 0) +
            d::f(0.5, 8, 1) + "\n";
    for (int k = 0; k < 3; ++k) text += point(aug, 100 + k, 5000 + k);
    text += d::f(11.0, 8, 2) + d::f(0.5, 8, 2) + d::f(12.0, 8, 2) + d::f(4.0, 8, 0) + d::f(20.0, 8, 0) +
            d::f(1.5, 8, 1) + "\n";
    text += point(aug, 999, 999);  // repeats the last point of the scan before
    for (int k = 0; k < 2; ++k) text += point(aug, 200 + k, 6000 + k);
    const auto r = parse(pl::read_synchrotron_scans, text);
    ASSERT_TRUE(r.ok()) << r.failure.line;
    EXPECT_EQ(r.title, "Al2O3 two scans");
    EXPECT_DOUBLE_EQ(*r.monitor, 1.0e5);
    ASSERT_EQ(r.scans.size(), 2u);
    EXPECT_EQ(r.scans[0].points, 3);
    EXPECT_EQ(r.scans[1].points, 2);
    EXPECT_DOUBLE_EQ(r.scans[1].divisor, 4.0);
    EXPECT_DOUBLE_EQ(r.scans[1].monitor_offset, 20.0);
    EXPECT_DOUBLE_EQ(r.scans[1].rate_offset, 1.5);
    ASSERT_EQ(r.points(), 5u);
    EXPECT_DOUBLE_EQ(r.y[3], 200.0);
    EXPECT_DOUBLE_EQ(r.monitors[4], 6001.0);
    EXPECT_DOUBLE_EQ(r.x[4], 12.0);
    EXPECT_DOUBLE_EQ(r.xmax, 12.0);
  }
  const auto other = parse(pl::read_synchrotron_scans, "oct85title\n       1  100000\n");
  EXPECT_EQ(other.failure.code, pl::Failure_Code::Unknown_Type);
  EXPECT_EQ(other.failure.key, "oct85");
}

}  // namespace
