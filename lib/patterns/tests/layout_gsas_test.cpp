// The GSAS bank parser: each data type and binning with the units of its coefficients, the banks
// of one file read in turn with binning and coefficients carried over, and the faults it names by
// line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "layout_cases.h"
#include "patterns/ksx_layout_gsas.h"

namespace {

namespace pl = KSX_Pattern_Layouts;

// Holds what one parse leaves, also after a fault, so a test can look at the failure fields of the
// bank. The flag ok is the parser's return value.
struct Read {
  pl::Buffer_Source source;
  pl::Gsas_Bank bank;
  bool ok = false;
};

// Parses one bank from text held in memory. Lines count from 1 at the start of text, so the line
// of a fault can be counted off directly in the string literals below.
Read read(const std::string& text, pl::Gsas_Options options = {}) {
  Read r;
  r.source = pl::Buffer_Source(text, "t.gsa");
  r.ok = pl::read_gsas_bank(r.source, options, r.bank);
  return r;
}

struct Expect_Point {
  std::size_t i;
  double x, y, esd, counter;  // esd / counter < 0: the bank has none
};

// Constant-wavelength headers are in hundredths of a degree, so coefficients 1000 and 5 give xmin
// 10.0 and step 0.05. Time-of-flight CONST coefficients are taken as they stand.
TEST(GsasLayout, DataTypesAndBinnings) {
  struct Case {
    const char* name;
    std::string text;
    bool tof;
    // For RALF this is one less than the channel count of the BANK line, since three triplets
    // bound only two bins.
    std::size_t npts;
    double xmin, step;
    bool constant;
    std::vector<Expect_Point> points;
  };
  // Numbers behind three rows: in std_cw " 9123456" splits after two columns into counter 9 and
  // count 123456. In alt_cw 32000 / 32 = 1000 hundredths, so 10.0 degrees, and "1000000" with four
  // implied decimals is 100.0. In ralf the x values are 100, 110 and 130, so the bins are 10 and
  // 20 wide: 1000 * 50 / 10 = 5000 and 1000 * 80 / 20 = 4000, with the esd scaled the same way.
  const std::vector<Case> cases = {
      // Constant wavelength STD: counter number and count in each 8 columns, centidegrees.
      {"std_cw", "title\nBANK 1 3 1 CONST 1000 5 0 0 STD\n 4   400      25 9123456\n", false, 3, 10.0, 0.05, true,
       {{0, 10.0, 400, -1, 4}, {1, 10.05, 25, -1, 0}, {2, 10.1, 123456, -1, 9}}},
      // Time-of-flight STD: ten f8 counts, so a count of a million or more is kept whole.
      {"std_tof", "t\nBANK 2 2 1 CONST 5000 10 0 0 STD\n 1234567   200.5\n", true, 2, 5000.0, 10.0, true,
       {{0, 5000.0, 1234567, -1, -1}, {1, 5010.0, 200.5, -1, -1}}},
      // ESD pairs; the binning written CONS; data type word absent on a CW file is STD.
      {"esd_cons", "t\nBANK 1 2 1 CONS 2000 2.5 0 0 ESD\n   100.0    10.0    81.0     9.0\n", false, 2, 20.0, 0.025,
       true, {{0, 20.0, 100, 10, -1}, {1, 20.025, 81, 9, -1}}},
      // ALT CONST on constant wavelength: x written as centidegrees * 32, F7.4 and F5.4 fields
      // without a decimal point have four implied decimals.
      {"alt_cw", "t\nBANK 1 2 1 CONST 1000 5 0 0 ALT\n   320001000000 5000   32160    2.5 1.25\n", false, 2, 10.0,
       0.05, true, {{0, 10.0, 100.0, 0.5, -1}, {1, 10.05, 2.5, 1.25, -1}}},
      // ALT CONST on time of flight: x / 32 in microseconds.
      {"alt_tof", "t\nBANK 1 2 1 CONST 3200 320 0 0 ALT\n  102400   50.0  5.0  112640   60.0  6.0\n", true, 2, 3200.0,
       320.0, true, {{0, 3200.0, 50, 5, -1}, {1, 3520.0, 60, 6, -1}}},
      // RALF: x / 32, counts per bin made rates 1000*y/width, the last triplet closes the last bin.
      {"ralf", "t\nBANK 1 3 1 RALF 3200 320 0 0 ALT\n    3200   50.0  5.0    3520   80.0  4.0    4160   90.0  3.0\n",
       true, 2, 100.0, 10.0, false, {{0, 100.0, 5000, 500, -1}, {1, 110.0, 4000, 200, -1}}},
      // FXYE: free-format x, y, e, one point a line.
      {"fxye", "t\nBANK 1 2 2 CONST 1000 5 0 0 FXYE\n1000 12.5 3.5\n\n1005 14 3.7\n", false, 2, 10.0, 0.05, true,
       {{0, 1000, 12.5, 3.5, -1}, {1, 1005, 14, 3.7, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pl::Gsas_Options o;
    // The flag changes the field split as well as the units: " 1234567" is one count on time of
    // flight, but would be counter 1 and count 234567 on constant wavelength.
    o.time_of_flight = c.tof;
    const Read r = read(c.text, o);
    ASSERT_TRUE(r.ok) << r.bank.result.failure.detail << " (line " << r.bank.result.failure.line << ")";
    const auto& res = r.bank.result;
    // The sizes are asserted, not just expected, because the loop below indexes x and y without a
    // bounds check.
    ASSERT_EQ(res.points(), c.npts);
    ASSERT_EQ(res.x.size(), c.npts);
    EXPECT_NEAR(res.xmin, c.xmin, 1e-9);
    EXPECT_NEAR(res.step, c.step, 1e-9);
    EXPECT_EQ(res.constant_step, c.constant);
    // FXYE points keep the x written on their lines (1005 for the last), while xmin and step come
    // from the header in degrees, so the end of the range is not compared with x there.
    if (std::string(c.name) != "fxye") { EXPECT_NEAR(res.xmax, res.x.back(), 1e-9); }
    for (const auto& p : c.points) {
      EXPECT_NEAR(res.x[p.i], p.x, 1e-9) << p.i;
      EXPECT_NEAR(res.y[p.i], p.y, 1e-9) << p.i;
      // A negative expectation demands an empty array, not one of zeros. Where a value is
      // expected, at() throws on a short array instead of reading past its end.
      if (p.esd >= 0) EXPECT_NEAR(res.esd.at(p.i), p.esd, 1e-9) << p.i;
      else EXPECT_TRUE(res.esd.empty());
      if (p.counter >= 0) EXPECT_EQ(res.counters.at(p.i), p.counter) << p.i;
      else EXPECT_TRUE(res.counters.empty());
    }
  }
}

// One source and one bank object serve the successive reads, so the test also shows that each read
// replaces the points of the bank before it.
TEST(GsasLayout, BanksInTurnCarryBinningAndCoefficientsOver) {
  const std::string text =
      "two banks\nBANK 1 2 1 CONST 1000 5 0 0 STD\n     10      20\nBANK 2 3 1\n     30      40      50\n"
      "BANK 3 1 1 CONST 2000 10 0 0 STD\n      60\n";
  pl::Buffer_Source s(text, "t.gsa");
  pl::Gsas_Bank b;
  ASSERT_TRUE(pl::read_gsas_bank(s, {}, b));
  EXPECT_EQ(b.result.bank, 1);
  EXPECT_EQ(b.result.title, "two banks");
  EXPECT_EQ(s.line_number(), 3);  // left after the data of the bank
  pl::Gsas_Options next;
  next.lines_before_bank = 1;
  // The line "BANK 2 3 1" has no binning of its own. With CONST and 1000, 5 handed on from bank 1,
  // its third point lies at 1000 + 2 * 5 = 1010 hundredths, which is 10.1 degrees.
  next.bintyp = b.bintyp;
  next.coeffs = b.coeffs;
  ASSERT_TRUE(pl::read_gsas_bank(s, next, b));
  EXPECT_EQ(b.result.bank, 2);
  EXPECT_EQ(b.bintyp, "CONST");
  ASSERT_EQ(b.result.points(), 3u);
  EXPECT_DOUBLE_EQ(b.result.x[2], 10.1);
  EXPECT_DOUBLE_EQ(b.result.y[2], 50.0);
  EXPECT_EQ(s.line_number(), 5);

  // A bank asked by number is found past the others.
  pl::Buffer_Source again(text, "t.gsa");
  pl::Gsas_Options third;
  third.bank = 3;
  ASSERT_TRUE(pl::read_gsas_bank(again, third, b));
  EXPECT_EQ(b.bank_line, 6);
  EXPECT_DOUBLE_EQ(b.result.x[0], 20.0);
  EXPECT_DOUBLE_EQ(b.result.y[0], 60.0);
  third.bank = 4;
  // The read before left the source after the data of bank 3. Starting over makes the search for
  // bank 4 pass all three banks before it fails.
  again.rewind();
  ASSERT_FALSE(pl::read_gsas_bank(again, third, b));
  EXPECT_EQ(b.result.failure.code, pl::Failure_Code::Missing_Key);
  EXPECT_EQ(b.result.failure.key, "BANK 4");
}

// A fault in the header carries the line of the BANK record, one in the data the line of the
// record concerned, and a file that ends early the last line there is.
TEST(GsasLayout, FaultsNamedByLine) {
  struct Case {
    const char* name;
    std::string text;
    bool tof;
    pl::Failure_Code code;
    int line;
    std::string key;
  };
  const std::vector<Case> cases = {
      {"no_bank", "a\nb\nc\nd\ne\nf\ng\nBANK 1 2 1 CONST 1 1 0 0 STD\n", false, pl::Failure_Code::Missing_Key, 7, "BANK"},
      {"file_ends_in_bank", "t\nBANK 1 30 3 CONST 1000 5 0 0\n" + std::string(80, ' ').replace(72, 8, "       7") + "\n",
       false, pl::Failure_Code::End_Of_File, 3, "data records"},
      {"line_cut_short", "t\nBANK 1 12 2 CONST 1000 5 0 0\n       1       2       3       4       5       6       7"
                         "       8       9      10\n      11\n",
       false, pl::Failure_Code::End_Of_File, 4, "data records"},
      {"bad_count", "t\nBANK 1 2 1 CONST 1000 5 0 0\n     10    1x.0\n", false, pl::Failure_Code::Bad_Value, 3,
       "data records"},
      {"unknown_type", "t\nBANK 1 2 1 CONST 1000 5 0 0 XYZ\n     10      20\n", false, pl::Failure_Code::Unknown_Type,
       2, "DATTYP"},
      {"ralf_std", "t\nBANK 1 2 1 RALF 1 1 0 0 STD\n", true, pl::Failure_Code::Unknown_Type, 2, "BINTYP"},
      {"zero_step", "t\nBANK 1 2 1 CONST 1000 0 0 0 ESD\n", false, pl::Failure_Code::Bad_Step, 2, "bcoef2"},
      {"no_channel", "t\nBANK 1 0 1 CONST 1 1 0 0 STD\n", false, pl::Failure_Code::Too_Few_Points, 2, "nchan"},
      {"bad_coefficient", "t\nBANK 1 2 1 CONST 1o00 5 0 0\n", false, pl::Failure_Code::Bad_Value, 2, "bcoef1"},
      {"ralf_descending", "t\nBANK 1 6 2 RALF 3200 320 0 0 ALT\n"
                          "    3200   50.0  5.0    3520   80.0  4.0    4160   90.0  3.0    4480   90.0  3.0\n"
                          "    4400   90.0  3.0    4800   90.0  3.0\n",
       true, pl::Failure_Code::Bad_Step, 4, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pl::Gsas_Options o;
    o.time_of_flight = c.tof;
    const Read r = read(c.text, o);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.bank.result.failure.code, c.code);
    EXPECT_EQ(r.bank.result.failure.line, c.line);
    EXPECT_EQ(r.bank.result.failure.key, c.key);
  }
}

// With points_span_lines an FXY or FXYE point runs over line ends as free-format numbers do;
// without, each point stands on its line.
TEST(GsasLayout, FreeFormatPointsOverLineEndsWhenAsked) {
  const std::string split = "t\nBANK 1 2 1 CONST 1000 5 0 0 FXYE\n1000 12.5\n\n3.5\n1005 14 3.7 99\n";
  const Read per_line = read(split);
  EXPECT_FALSE(per_line.ok);
  EXPECT_EQ(per_line.bank.result.failure.line, 3);
  pl::Gsas_Options options;
  options.points_span_lines = true;
  const Read spanning = read(split, options);
  ASSERT_TRUE(spanning.ok) << spanning.bank.result.failure.detail;
  ASSERT_EQ(spanning.bank.result.points(), 2u);
  EXPECT_EQ(spanning.bank.result.esd[0], 3.5);
  EXPECT_EQ(spanning.bank.result.y[1], 14.0);
  EXPECT_EQ(spanning.bank.result.esd[1], 3.7);  // the item after the point is passed over
  const Read cut = read("t\nBANK 1 2 1 CONST 1000 5 0 0 FXYE\n1000 12.5 3.5\n1005\n", options);
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cut.bank.result.failure.code, pl::Failure_Code::End_Of_File);
  // The second point has its x, 1005, and the text ends before its y, so the missing item is
  // number 2 of that point.
  EXPECT_EQ(cut.bank.result.failure.key, "value 2");
  EXPECT_EQ(cut.bank.result.failure.line, 4);
}

TEST(GsasLayout, RealPbSO4Files) {
  struct Case {
    const char* file;
    std::size_t npts;
    double xmin, step, y0, counter0;
  };
  // The expected ranges follow from the counts: 10 + 6000 * 0.025 = 160 degrees and 10 + 2918 *
  // 0.05 = 155.9 degrees.
  for (const Case c : {Case{"PBSO4.XRA", 6001, 10.0, 0.025, 179, 0}, Case{"PBSO4.CWN", 2919, 10.0, 0.05, 220, 1}}) {
    const std::string path = std::string(KSX_SHARED_DATA) + "/pbso4/" + c.file;
    // GTEST_SKIP returns from the whole test, so one absent file also ends the loop for the files
    // after it.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared data absent: " << path;
    SCOPED_TRACE(c.file);
    pl::Buffer_Source s;
    std::string reason;
    ASSERT_TRUE(pl::load_file(path, s, reason)) << reason;
    pl::Gsas_Bank b;
    ASSERT_TRUE(pl::read_gsas_bank(s, {}, b)) << b.result.failure.detail << " line " << b.result.failure.line;
    EXPECT_EQ(b.result.points(), c.npts);
    EXPECT_NEAR(b.result.xmin, c.xmin, 1e-12);
    EXPECT_NEAR(b.result.step, c.step, 1e-12);
    // Counts are whole numbers, which a double holds exactly, so no tolerance is needed.
    EXPECT_EQ(b.result.y[0], c.y0);
    EXPECT_EQ(b.result.counters[0], c.counter0);
    EXPECT_EQ(b.dattyp, "STD");
  }
}

// The shared case rows of this layout, as the parser reads them (the standard deviation of an STD
// point is sqrt(y / counter)).
TEST(GsasLayout, SharedCaseRows) {
  for (const auto& c : layout_cases::gsas_cases()) {
    SCOPED_TRACE(c.name);
    const Read r = read(c.text);
    ASSERT_TRUE(r.ok) << r.bank.result.failure.detail << " line " << r.bank.result.failure.line;
    const auto& res = r.bank.result;
    ASSERT_EQ(res.points(), static_cast<std::size_t>(c.npts));
    for (const auto& p : c.points) {
      const auto i = static_cast<std::size_t>(p.index);
      EXPECT_NEAR(res.x[i], p.x, 1e-9) << i;
      EXPECT_EQ(res.y[i], p.y) << i;
      // A blank counter field is read as 0 and is taken as 1 here, which avoids a division by
      // zero: 25 counts with counter 0 give 5, and 400 counts with counter 4 give sqrt(100) = 10.
      const double sigma = res.esd.empty() ? std::sqrt(res.y[i] / std::max(res.counters[i], 1.0)) : res.esd[i];
      // NaN in the table marks a point for which no sigma is laid down.
      if (!std::isnan(p.sigma)) { EXPECT_NEAR(sigma, p.sigma, 1e-9) << i; }
    }
    for (const auto& d : c.damaged) {
      SCOPED_TRACE(d.name);
      const Read bad = read(d.text);
      EXPECT_FALSE(bad.ok);
      EXPECT_EQ(bad.bank.result.failure.line, d.line);
    }
  }
}

}  // namespace

namespace {

// The heading is read first and the banks after it from the same source, each call going on where
// the last one stopped.
TEST(TofMultibankLayout, HeadingAndBanksInTurn) {
  const std::string text =
      "Two banks\r\n"
      "Instrument: HRPD\n"
      "Run number : HRPD 12345\n"
      "fac_y 2.5 and TEMP2 295.5\n"
      "BANK 1 RALF\n"
      "1000 10 1\n"
      "! a comment\n"
      "\n"
      "1010 20 2\n"
      "0 0 0\n"
      "9 9 9\n"
      "BANK 2\n"
      "2000 40 2\n"
      "2010 50 3\n";
  pl::Buffer_Source s(text, "banks.dat");
  pl::Tof_Multibank_Heading h;
  ASSERT_TRUE(pl::read_tof_multibank_heading(s, h)) << h.failure.detail;
  EXPECT_EQ(h.title, "Two banks");
  EXPECT_EQ(h.instrument, "HRPD");
  EXPECT_EQ(h.run_number, 12345);
  EXPECT_EQ(h.fac_y, 2.5);
  EXPECT_EQ(h.temp2, 295.5);
  // The flag only reports the word after BANK 1. The y values below stay 10 and 20 as written;
  // they are not made into rates per bin width.
  EXPECT_TRUE(h.ralf);
  EXPECT_EQ(h.first_bank_at, 5);

  pl::Layout_Result b;
  std::string next;
  // The lines after the closing "0 0 0" belong to no bank; the source stops before BANK 2.
  ASSERT_TRUE(pl::read_tof_multibank_bank(s, b, next));
  EXPECT_EQ(b.x, (std::vector<double>{1000, 1010}));
  EXPECT_EQ(b.y, (std::vector<double>{10, 20}));
  EXPECT_EQ(b.esd, (std::vector<double>{1, 2}));
  EXPECT_EQ(next, "BANK 2");
  EXPECT_EQ(s.line_number(), 11);
  std::string_view l;
  ASSERT_TRUE(s.next(l));
  EXPECT_EQ(l, "BANK 2");
  ASSERT_TRUE(pl::read_tof_multibank_bank(s, b, next));
  EXPECT_EQ(b.x, (std::vector<double>{2000, 2010}));
  EXPECT_EQ(b.esd.back(), 3.0);
  // The second bank has no closing line of zeros; the end of the text closes it, and next is
  // emptied instead of keeping "BANK 2".
  EXPECT_EQ(next, "");
}

TEST(TofMultibankLayout, FaultsNamedByLine) {
  struct Case {
    const char* name;
    std::string text;
    // Tells which of the two readers must refuse the text, and so whose failure is compared.
    bool heading_fails;
    pl::Failure_Code code;
    int line;
  };
  const std::vector<Case> cases = {
      {"no_bank", "title\nheading\n", true, pl::Failure_Code::Missing_Key, 2},
      {"fac_y_without_number", "title\nfac_y none\nBANK 1\n", true, pl::Failure_Code::Bad_Value, 2},
      {"two_numbers", "title\nBANK 1\n1000 5 1\n1010 5\n", false, pl::Failure_Code::Bad_Value, 4},
      {"not_finite", "title\nBANK 1\n1000 inf 1\n", false, pl::Failure_Code::Not_Finite, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pl::Buffer_Source s(c.text, "banks.dat");
    pl::Tof_Multibank_Heading h;
    const bool heading = pl::read_tof_multibank_heading(s, h);
    EXPECT_EQ(heading, !c.heading_fails);
    if (c.heading_fails) {
      EXPECT_EQ(h.failure.code, c.code);
      EXPECT_EQ(h.failure.line, c.line);
      // Without a good heading there is no bank to read, so the bank reader is not tried.
      continue;
    }
    pl::Layout_Result b;
    std::string next;
    ASSERT_FALSE(pl::read_tof_multibank_bank(s, b, next));
    EXPECT_EQ(b.failure.code, c.code);
    EXPECT_EQ(b.failure.line, c.line);
  }
}

}  // namespace
