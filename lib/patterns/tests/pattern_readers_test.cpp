// The readers' own rules: mode keywords and labels, GSAS banks and binnings, multi-bank files,
// the format edge cases that change the points, and errors that name the file and line.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <tuple>

#include "pattern_layouts.h"
#include "pattern_test_support.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"
#include "text/file_units.h"

namespace dp = KSX_Diffraction_Patterns;
namespace pl = pattern_layouts;
using pattern_tests::write_file;

namespace {

dp::Diffraction_Pattern read_text(const std::string& name, const std::string& text,
                                  std::optional<std::string_view> mode) {
  dp::Diffraction_Pattern p;
  dp::Read_Diffraction_Pattern(write_file(name, text), p, mode);
  return p;
}

std::string counts_lines(int n, double value) {
  return pl::lines_of(n, 10, [&](int) { return fixfmt::F(value, 8, 0); });
}

}  // namespace

TEST(ReadByMode, KeywordsLabelsAndFallback) {
  const std::string free = "title\n10.0 1.0 20.0\n" + counts_lines(11, 5.0);
  for (const char* mode : {"", "XY", " QA7", "gsas2", "DEFAULT"}) {
    SCOPED_TRACE(mode);
    const auto p = read_text("fallback.dat", free, mode);
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    EXPECT_EQ(p.source_label, "  0  - Free format");
    EXPECT_EQ(p.pattern_kind, "unknown");
    EXPECT_EQ(p.npts, 11);
  }
  const auto none = read_text("fallback.dat", free, std::nullopt);
  EXPECT_EQ(none.source_label, "  0  - Free format");
  EXPECT_EQ(none.scat_var, "2theta");

  // The last abscissa decides the scattering variable of a free-format pattern.
  EXPECT_EQ(read_text("f180.dat", "t\n170.0 1.0 180.0\n" + counts_lines(11, 5.0), std::nullopt).scat_var, "2theta");
  EXPECT_EQ(read_text("f1805.dat", "t\n170.5 1.0 180.5\n" + counts_lines(11, 5.0), std::nullopt).scat_var, "TOF");

  const auto s = pl::peak_source();
  const auto qb3 = read_text("run.qb3", pl::qb3(s), "qb3");
  EXPECT_EQ(qb3.source_label, "  3  - qb3");
  EXPECT_EQ(qb3.pattern_kind, "neutrons_cw");
  EXPECT_EQ(qb3.scat_var, "2theta");
  EXPECT_EQ(qb3.legend_y, "Intensity (arb. units)");
  EXPECT_EQ(qb3.title, "Test pattern part two");
  EXPECT_DOUBLE_EQ(qb3.t_sample, 295.0);
  EXPECT_DOUBLE_EQ(qb3.t_setting, 290.0);
  EXPECT_DOUBLE_EQ(qb3.monitor, 12345.0);

  const auto gsas = read_text("cw.gsa", pl::gsas_std(s), "GSAS");
  EXPECT_EQ(gsas.pattern_kind, "constant_wavelength");
  EXPECT_EQ(gsas.scat_var, "2theta");
  const auto tof = read_text("tof.gsa", pl::gsas_tof(s, 3, 1), "GSASTOF");
  EXPECT_EQ(tof.pattern_kind, "neutrons_tof");
  EXPECT_EQ(tof.scat_var, "TOF");
  EXPECT_EQ(tof.source_label, " 12  - GSASTOF");
  EXPECT_DOUBLE_EQ(tof.y[0], s.y[0]);  // bank 1
  const auto tof2 = read_text("tof.gsa", pl::gsas_tof(s, 3, 2), "GSASTOF2");
  EXPECT_EQ(tof2.source_label, " 12  - GSASTOF2");
  EXPECT_DOUBLE_EQ(tof2.y[0], s.y[0]);  // bank 2 holds the counts
}

TEST(ReadByMode, FileNamesAndPanalyticalExtensions) {
  const std::string free = "title\n10.0 1.0 20.0\n" + counts_lines(11, 5.0);
  const std::string path = write_file("C:\\data\\run1.dat", free);  // backslashes are part of the name here
  dp::Diffraction_Pattern p;
  dp::Read_Diffraction_Pattern(path, p);
  EXPECT_EQ(p.file_name, "run1.dat");
  EXPECT_EQ(p.file_path, path.substr(0, path.size() - 8));
  EXPECT_EQ(p.file_path.back(), '\\');
  dp::Read_Diffraction_Pattern(write_file("run1.dat", free), p);
  EXPECT_EQ(p.file_path, ".\\");

  dp::Read_Diffraction_Pattern(pattern_tests::scratch().string() + "/missing.dat", p);
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text, " The file " + pattern_tests::scratch().string() + "/missing.dat doesn't exist");
  // A folder exists, but it cannot be opened as a file; the record stays as it was.
  const std::string folder = pattern_tests::scratch().string() + "/run2.dat";
  std::filesystem::create_directory(folder);
  const std::string name_before = p.file_name;
  dp::Read_Diffraction_Pattern(folder, p);
  EXPECT_EQ(dp::Pattern_Error_Text, " Error opening the file: " + folder);
  EXPECT_EQ(p.file_name, name_before);
  std::vector<dp::Diffraction_Pattern> banks(2);
  int npat = 2;
  dp::Read_Pattern_Multi(folder, banks, npat, "ISIS");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error opening the file " + folder);
  EXPECT_EQ(npat, 2);
  std::filesystem::remove(folder);

  // Other extensions are refused, naming the file (no reader would fill the pattern); the labels
  // are set all the same.
  for (const char* name : {"scan.txt", "scan"}) {
    dp::Diffraction_Pattern q;
    q.npts = 3;
    const std::string other = write_file(name, "whatever\n");
    dp::Read_Diffraction_Pattern(other, q, "PANALYTICAL");
    EXPECT_TRUE(dp::Pattern_Error);
    EXPECT_EQ(dp::Pattern_Error_File, other);
    EXPECT_EQ(q.source_label, " 13  - PANALYTICAL");
  }
  dp::Reset_Pattern_Error();
}

TEST(ReadByMode, FailedReadsKeepTheirLabelsOrNot) {
  // A failed QB3 read is labelled; a failed XYSIGMA or free-format read is not.
  const auto qb3 = read_text("bad.qb3", "one\ntwo\n", "QB3");
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in  Intensity file, check your instr parameter!");
  EXPECT_EQ(qb3.pattern_kind, "neutrons_cw");
  EXPECT_EQ(qb3.source_label, "  3  - QB3");
  const auto xy = read_text("bad.xys", "XYDATA\nTITLE x\n", "XYSIGMA");
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_TRUE(xy.source_label.empty());

  // The scattering variable of an XYSIGMA file: its Legend_X line, else the last abscissa.
  std::string body;
  for (int i = 0; i < 12; ++i) body += std::to_string(1000 + 10 * i) + " 5.0 1.0\n";
  EXPECT_EQ(read_text("l.xys", "title\nLegend_X  T.O.F. (us)\n" + body, "XYSIGMA").scat_var, "T.O.F. (us)");
  EXPECT_EQ(read_text("n.xys", "title\n" + body, "XYSIGMA").scat_var, "TOF");
}

TEST(GsasBanks, BinningsAndDataTypes) {
  // STD counts: C1 = 1000, C2 = 5 read as 10.0 and 0.05; count 4 with 400 counts gives variance 100.
  // Items of the BANK line separated by commas or tabs are the same items: read as words of
  // blanks alone, "1000,5" would give C1 alone and the step would be taken from the next word.
  dp::Diffraction_Pattern p;
  for (const char* bank : {"BANK 1 2 1 CONST 1000 5 0 0 STD", "BANK 1 2 1 CONST 1000,5\t0 0 STD"}) {
    SCOPED_TRACE(bank);
    p = read_text("std.gsa",
                  "title\n" + std::string(bank) + "\n" + fixfmt::I(4, 2) + fixfmt::F(400, 6, 0) + fixfmt::I(0, 2) +
                      fixfmt::F(25, 6, 0) + "\n",
                  "GSAS");
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    EXPECT_DOUBLE_EQ(p.xmin, 10.0);
    EXPECT_DOUBLE_EQ(p.step, 0.05);
    EXPECT_DOUBLE_EQ(p.sigma[0], 100.0);
    EXPECT_DOUBLE_EQ(p.sigma[1], 25.0);  // a count of 0 counts as 1
    EXPECT_TRUE(p.constant_step);
  }

  // ALT with RALF bins: x / 32, rates scaled by 1000 / bin width, the last point dropped.
  const std::string ralf = "t\nBANK 1 3 1 RALF 3200 320 0 0 ALT\n" + fixfmt::F(3200, 8, 0) + fixfmt::F(50, 7, 0) +
                           fixfmt::F(5, 5, 0) + fixfmt::F(3520, 8, 0) + fixfmt::F(80, 7, 0) + fixfmt::F(4, 5, 0) +
                           fixfmt::F(4160, 8, 0) + fixfmt::F(90, 7, 0) + fixfmt::F(3, 5, 0) + "\n";
  p = read_text("ralf.gsa", ralf, "GSASTOF");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 2);
  EXPECT_FALSE(p.constant_step);
  EXPECT_DOUBLE_EQ(p.x[0], 100.0);
  EXPECT_DOUBLE_EQ(p.x[1], 110.0);
  EXPECT_DOUBLE_EQ(p.xmax, 110.0);
  EXPECT_DOUBLE_EQ(p.y[0], 1000.0 * 50 / 10);
  EXPECT_DOUBLE_EQ(p.y[1], 1000.0 * 80 / 20);
  EXPECT_DOUBLE_EQ(p.sigma[1], std::pow(1000.0 * 4 / 20, 2));
  EXPECT_DOUBLE_EQ(p.xmin, 100.0);
  EXPECT_DOUBLE_EQ(p.step, 10.0);

  // A BANK line of eight words is STD data; a bank whose data stop before its points is refused at
  // the line where its data stop (the next BANK line, or the end of the file after a line cut
  // short).
  p = read_text("short.gsa", "t\nBANK 1 30 3 CONST 1000 5 0 0\n" + counts_lines(10, 7.0) + "BANK 2 x\n", "GSAS");
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Line, 4);
  p = read_text("short.gsa", "t\nBANK 1 30 3 CONST 1000 5 0 0\n" + counts_lines(3, 7.0), "GSAS");
  EXPECT_TRUE(dp::Pattern_Error);
  EXPECT_EQ(dp::Pattern_Error_Line, 3);
  p = read_text("full.gsa", "t\nBANK 1 10 1 CONST 1000 5 0 0\n" + counts_lines(10, 7.0), "GSAS");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 10);
  EXPECT_DOUBLE_EQ(p.y[9], 7.0);
}

TEST(GsasBanks, Failures) {
  const auto s = pl::peak_source(20);
  struct Case {
    std::string text, mode, message;
  };
  const std::vector<Case> cases = {
      {pl::gsas_tof(s, 3, 1), "GSASTOF4", " Error in Intensity file, BANK number:  4 not found!"},
      {"a\nb\nc\nd\ne\nf\ng\nBANK 1 2 1 CONST 1 1 0 0 STD\n", "GSAS", " => Error in the input GSAS-file: BANK not found!"},
      {"t\nBANK 1 2 1 RALF 1 1 0 0 STD\n", "GSAS", " => Only BINTYP=CONST is allowed for standard data"},
      {"t\nBANK 1 2 1 RALF 1 1 0 0 ESD\n", "GSAS", " => Only BINTYP=CONST is allowed for ESD data"},
      // A BANK line without words is bank 0, not the bank wanted.
      {"t\nBANK\n 1   220\n", "GSAS", " Error in Intensity file, BANK number:  1 not found!"},
      // The constant binning is the word CONST itself.
      {"t\nBANK 1 2 1 CONS 1 1 0 0 ESD\n", "GSAS", " => Only BINTYP=CONST is allowed for ESD data"},
      {"t\nBANK 1 2 1 CONSTANT 1 1 0 0 STD\n", "GSAS", " => Only BINTYP=CONST is allowed for standard data"},
      {"t\nBANK 1 2 1 LOG6 1 1 0 0 ALT\n", "GSAS", " =>  Only BINTYP=RALF or CONST is allowed for ALT data"},
      {"t\nBANK 1 0 1 CONST 1 1 0 0 STD\n", "GSAS", " Error in Intensity file, check your instr parameter!"},
      {"t\nBANK 1 2 1 CONST 1 1 0 0 XYZ\n 1   220 1   214\n", "GSAS",
       " Error in Intensity file, the data type XYZ is not one of STD, ESD and ALT"},
      // A count beyond what a pattern holds is refused before its records would be filled with zeros.
      {"t\nBANK 1 2000001 1 CONST 1 1 0 0 STD\n 1   220\n", "GSAS",
       " Error in Intensity file, GSAS bank: more channels than the reader holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    read_text("bad.gsa", c.text, c.mode);
    EXPECT_TRUE(dp::Pattern_Error);
    EXPECT_EQ(dp::Pattern_Error_Text, c.message);
  }
  // A binning the data type does not take leaves the bank's arrays allocated and zero.
  const auto p = read_text("bad.gsa", "t\nBANK 1 2 1 LOG6 1 1 0 0 ALT\n", "GSAS");
  EXPECT_EQ(dp::Pattern_Error_Text, " =>  Only BINTYP=RALF or CONST is allowed for ALT data");
  EXPECT_EQ(p.npts, 2);
  EXPECT_EQ(p.y, std::vector<double>(2, 0.0));
  EXPECT_EQ(p.ymax, 0.0);
}

TEST(MultiPattern, IsisBanks) {
  const std::string two = "Two banks\nfac_y 1.0\nBANK 1\n1000 10 1\n1010 20 2\n1020 30 0\n0 0 0\nBANK 2\n"
                          "2000 40 2\n2010 50 2\n2020 60 2\n";
  std::vector<dp::Diffraction_Pattern> ps(7);
  int npat = 7;
  dp::Read_Pattern_Multi(write_file("two.isis", two), ps, npat, "isis");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(npat, 2);
  EXPECT_EQ(ps[0].npts, 3);
  EXPECT_EQ(ps[1].npts, 3);
  EXPECT_EQ(ps[1].title, "Two banks");
  EXPECT_DOUBLE_EQ(ps[0].sigma[1], 4.0);
  EXPECT_DOUBLE_EQ(ps[0].sigma[2], 1.0);  // sigma 0 among usable ones: the factor
  EXPECT_DOUBLE_EQ(ps[0].step, 10.0);
  EXPECT_DOUBLE_EQ(ps[1].xmax, 2020.0);
  for (const auto& p : ps) {
    EXPECT_EQ(p.source_label, " 14  - isis");
    EXPECT_EQ(p.scat_var, "TOF");
  }
  EXPECT_TRUE(ps[2].x.empty());
  EXPECT_EQ(ps[0].x.size(), 4u);  // allocated for the bank's lines, its terminating line too

  // A bank of a comment and a terminating line has lines and no point: it loads empty.
  npat = 7;
  dp::Read_Pattern_Multi(write_file("empty.isis", "t\nfac_y 1.0\nBANK 1\n# none\n0 0 0\nBANK 2\n1 1 1\n2 1 1\n"), ps,
                         npat, "ISIS");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(npat, 2);
  EXPECT_EQ(ps[0].npts, 0);
  EXPECT_EQ(ps[0].x.size(), 2u);
  EXPECT_EQ(ps[1].npts, 2);

  // Default factor 1000; all-zero deviations give variances |y|. The title is the first line,
  // read 120 characters wide.
  npat = 7;
  dp::Read_Pattern_Multi(write_file("nofac.isis", std::string(130, 't') + "\nBANK 1\n1 1 0\n2 2 0\n"), ps, npat, "ISIS");
  ASSERT_EQ(npat, 1);
  EXPECT_EQ(ps[0].title, std::string(120, 't'));
  EXPECT_DOUBLE_EQ(ps[0].y[1], 2000.0);
  EXPECT_DOUBLE_EQ(ps[0].sigma[1], 2000.0);

  // RALF data: rates per bin width, the last point dropped.
  npat = 7;
  dp::Read_Pattern_Multi(write_file("ralf.isis", "t\nfac_y 1.0\nBANK 1 RALF\n1 10 1\n2 10 1\n4 10 1\n"), ps, npat, "ISIS");
  ASSERT_EQ(npat, 1);
  ASSERT_EQ(ps[0].npts, 2);
  EXPECT_DOUBLE_EQ(ps[0].y[0], 10.0);
  EXPECT_DOUBLE_EQ(ps[0].y[1], 5.0);
  EXPECT_DOUBLE_EQ(ps[0].xmax, 2.0);
  EXPECT_DOUBLE_EQ(ps[0].step, 3.0);

  // Heading lines other than fac_y are comments: an instrument line, a run number and a TEMP2
  // without their numbers read nothing and fail nothing.
  npat = 7;
  dp::Read_Pattern_Multi(write_file("head.isis", "t\nInstrument: HRPD\nRun number : HRPD none\nTEMP2 warm\nfac_y 1.0\n"
                                                 "BANK 1\n1 10 1\n2 10 1\n"),
                         ps, npat, "ISIS");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(npat, 1);
  EXPECT_DOUBLE_EQ(ps[0].y[1], 10.0);

  // A fac_y line without a number is refused at its line: its factor, which scales every
  // intensity and variance, would be undefined.
  npat = 7;
  dp::Read_Pattern_Multi(write_file("facy.isis", "t\nfac_y none\nBANK 1\n1 10 1\n2 10 1\n"), ps, npat, "ISIS");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading an ISIS profile DATA file");
  EXPECT_EQ(dp::Pattern_Error_Line, 2);

  npat = 1;
  dp::Read_Pattern_Multi(write_file("two.isis", two), ps, npat, "ISIS");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, wrong number of patterns !");
  EXPECT_EQ(npat, 1);

  // The terminating line: |x|, y and sigma below 0.1; in RALF data a blank line ends the bank too.
  npat = 7;
  dp::Read_Pattern_Multi(write_file("end.isis", "t\nfac_y 1.0\nBANK 1\n1 10 1\n2 10 1\n0.05 0.09 -3\n"), ps, npat, "ISIS");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(ps[0].npts, 2);
  npat = 7;
  dp::Read_Pattern_Multi(write_file("ralfblank.isis", "t\nfac_y 1.0\nBANK 1 RALF\n1 10 1\n2 10 1\n4 10 1\n\n8 1 1\nBANK 2\n1 1 1\n2 1 1\n"),
                         ps, npat, "ISIS");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(npat, 2);
  EXPECT_EQ(ps[0].npts, 2);
  EXPECT_DOUBLE_EQ(ps[0].xmax, 2.0);
  // A line that cannot be read (a blank line in other data): the banks before it are complete,
  // npat counts every bank, and every bank is allocated for its lines, the failing one holding
  // the points read before the bad line; the failure is reported.
  for (const std::string bad : {"", "1 x 3"}) {
    SCOPED_TRACE("bad line \"" + bad + "\"");
    npat = 7;
    std::vector<dp::Diffraction_Pattern> qs(7);
    dp::Read_Pattern_Multi(write_file("bad.isis", "t\nfac_y 2.0\nBANK 1\n1 10 1\n2 20 1\nBANK 2\n1 1 1\n" + bad +
                                                      "\n2 1 1\nBANK 3\n1 1 1\n2 1 1\n"),
                           qs, npat, "ISIS");
    EXPECT_TRUE(dp::Pattern_Error);
    EXPECT_EQ(dp::Pattern_Error_Text, " Error reading an ISIS profile DATA file");
    EXPECT_EQ(dp::Pattern_Error_Line, 8);
    EXPECT_EQ(npat, 3);
    ASSERT_EQ(qs[0].npts, 2);
    EXPECT_DOUBLE_EQ(qs[0].y[1], 40.0);
    ASSERT_EQ(qs[1].npts, 3);
    ASSERT_EQ(qs[1].x.size(), 3u);
    EXPECT_EQ(qs[1].title, "t");
    EXPECT_DOUBLE_EQ(qs[1].x[0], 1.0);
    EXPECT_DOUBLE_EQ(qs[1].y[0], 2.0);
    EXPECT_DOUBLE_EQ(qs[1].sigma[0], 4.0);
    EXPECT_DOUBLE_EQ(qs[1].y[1], 0.0);
    ASSERT_EQ(qs[2].npts, 2);
    EXPECT_EQ(qs[2].x.size(), 2u);
    EXPECT_TRUE(qs[3].x.empty());
  }
  // The bad line in the first bank: that bank, too, is allocated with the points before it.
  npat = 7;
  std::vector<dp::Diffraction_Pattern> qs(7);
  dp::Read_Pattern_Multi(write_file("bad1.isis", "t\nfac_y 1.0\nBANK 1\n1 10 1\n1 x 3\n"), qs, npat, "ISIS");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading an ISIS profile DATA file");
  EXPECT_EQ(npat, 1);
  ASSERT_EQ(qs[0].npts, 2);
  EXPECT_DOUBLE_EQ(qs[0].y[0], 10.0);
  npat = 7;
  dp::Read_Pattern_Multi(write_file("none.isis", "title only\n1 2 3\n"), ps, npat, "ISIS");
  EXPECT_FALSE(dp::Pattern_Error);
  EXPECT_EQ(npat, 0);
  for (const char* m : {"XYSIGMA", "GSAS"}) {
    npat = 7;
    dp::Read_Pattern_Multi(write_file("two.isis", two), ps, npat, m);
    EXPECT_FALSE(dp::Pattern_Error);
    EXPECT_EQ(npat, 7);
  }
  dp::Read_Pattern_Multi(write_file("two.isis", two), ps, npat, "D1B");
  EXPECT_EQ(dp::Pattern_Error_Text, "Invalid Mode");
}

TEST(FormatRules, FreeFormatGridTitleAndTemperature) {
  struct Case {
    std::string grid;
    int npts;  // 0: the grid check fails
  };
  // The grid needs more than 10 points, Thmin not above Thmax and Step not above Thmax.
  for (const Case& c : {Case{"10 1 20", 11}, Case{"10 1 19", 0}, Case{"0 1 9.5", 11}, Case{"0 1 9.49", 0},
                        Case{"5 1 5", 0}, Case{"10 1 9", 0}, Case{"-20 2 0", 0}, Case{"0 0.5 5", 11}}) {
    SCOPED_TRACE(c.grid);
    const auto p = read_text("grid.dat", "t\n" + c.grid + "\n" + counts_lines(12, 3.0), std::nullopt);
    if (c.npts) {
      EXPECT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
      EXPECT_EQ(p.npts, c.npts);
    } else {
      EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
      EXPECT_EQ(dp::Pattern_Error_Line, 2);
    }
  }
  // A grid line separated by tabs is the grid: taken for a title, the first line of intensities
  // (100 200 5000) would be read as a grid of 25 points.
  {
    const auto tabs = read_text("grid.dat", "t\n10\t1\t20\n100 200 5000 7 7 7 7 7 7 7 7\n" + counts_lines(30, 3.0),
                                std::nullopt);
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    EXPECT_EQ(tabs.npts, 11);
    EXPECT_DOUBLE_EQ(tabs.xmin, 10.0);
    EXPECT_DOUBLE_EQ(tabs.y[2], 5000.0);
  }
  // The grid is checked before the intensities are read.
  read_text("grid.dat", "t\n10 1 19\n1 2\n", std::nullopt);
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
  read_text("grid.dat", "t\n10 1e-7 20\n1 2\n", std::nullopt);
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, Step value was zero!");
  auto p = read_text("title.dat", "! c\nMy sample\nTSAMP 295.0 K\n10 1 20 Sample B\n" + counts_lines(11, 2.0), std::nullopt);
  EXPECT_EQ(p.title, "Sample B");
  EXPECT_DOUBLE_EQ(p.t_sample, 295.0);
  // With two blanks the title begins with a blank.
  p = read_text("title.dat", "TSAMP = 295\n10 1 20  Sample B  \n" + counts_lines(11, 2.0), std::nullopt);
  EXPECT_EQ(p.title, " Sample B");
  EXPECT_DOUBLE_EQ(p.t_sample, 0.0);
  // The end of the third number is where its text first stands in the line: the end 10 stands
  // first in the start 0.10, and the title begins two columns after it.
  p = read_text("title.dat", "t\n0.10 0.1 10 Sample\n" + counts_lines(100, 2.0), std::nullopt);
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 100);
  EXPECT_EQ(p.title, "0.1 10 Sample");
  // A grid line written with a tab and a comma is the grid line, not a text line.
  p = read_text("tabs.dat", "t\n10\t1,20\n" + counts_lines(11, 2.0) + "1 2 3 4 5 6 7 8 9 10 11 12\n", std::nullopt);
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 11);
  EXPECT_DOUBLE_EQ(p.xmax, 20.0);
  // TSAMP counts only on a text line of at least three words: not on the grid line, not alone
  // with its value.
  p = read_text("tsamp.dat", "Sample C\n10 1 20 TSAMP 77.5\n" + counts_lines(11, 2.0), std::nullopt);
  EXPECT_DOUBLE_EQ(p.t_sample, 0.0);
  EXPECT_EQ(p.title, "TSAMP 77.5");
  p = read_text("tsamp.dat", "TSAMP 295.0\n10 1 20\n" + counts_lines(11, 2.0), std::nullopt);
  EXPECT_DOUBLE_EQ(p.t_sample, 0.0);
  EXPECT_EQ(p.title, "TSAMP 295.0");
  // Without a text line and a title on the grid line the caller's title stays.
  {
    dp::Diffraction_Pattern q;
    q.title = "kept";
    const std::string path = write_file("notitle.dat", "! only a comment\n10 1 20\n" + counts_lines(11, 2.0));
    dp::Read_Diffraction_Pattern(path, q);
    EXPECT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    EXPECT_EQ(q.title, "kept");
    std::remove(path.c_str());
  }
  // Seven text lines are accepted, an eighth fails; comments do not count.
  std::string seven = "!a\n!b\n1\n2\n3\n\n5\n6\n7\n";
  read_text("seven.dat", seven + "10 1 20\n" + counts_lines(11, 1.0), std::nullopt);
  EXPECT_FALSE(dp::Pattern_Error);
  read_text("eight.dat", seven + "8\n10 1 20\n" + counts_lines(11, 1.0), std::nullopt);
  EXPECT_EQ(dp::Pattern_Error_Text, " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
  // The BANK form of the grid line.
  std::string bank = "BANK" + std::string(" 1 2000") + std::string(30, ' ');
  bank += std::string(46 - static_cast<int>(bank.size()) > 0 ? 46 - bank.size() : 0, ' ') + "5.0 0.1";
  p = read_text("bank.dat", "prev title\n" + bank + "\n" + counts_lines(2000, 1.0), std::nullopt);
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 2000);
  EXPECT_DOUBLE_EQ(p.xmin, 5.0);
  EXPECT_NEAR(p.xmax, 5.0 + 1999 * 0.1, 1e-9);
  EXPECT_EQ(p.title, "prev title");
  // The counts are read from whole lines, also beyond 180 characters; a heading line is cut
  // at 180.
  std::string counts;
  for (int i = 0; i < 60; ++i) counts += fixfmt::I(1000 + i, 5);
  p = read_text("long.dat", std::string(170, ' ') + "My sample TSAMP 9\n10 1 69\n" + counts + "\n", std::nullopt);
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 60);
  EXPECT_DOUBLE_EQ(p.y[35], 1035.0);
  EXPECT_DOUBLE_EQ(p.y[59], 1059.0);
  EXPECT_EQ(p.title, "My sample");
  EXPECT_DOUBLE_EQ(p.t_sample, 0.0);
}

TEST(FormatRules, InstrumentLayouts) {
  // QA7: a step written without a decimal point has three implied decimals; monitor / normaliser
  // scales the variances.
  std::string head = "t\n" + std::string(16, ' ') + fixfmt::I(500, 8) + "\n" + fixfmt::F(10, 8, 3) + "\n" +
                     fixfmt::F(20000, 8, 0) + fixfmt::F(10000, 8, 0) + "\n";
  std::string line1 = fixfmt::I(2, 2) + fixfmt::F(300, 6, 0) + "\n";
  std::string marker = fixfmt::I(0, 2) + fixfmt::F(-1000, 6, 0) + "\n";
  auto p = read_text("qa7.dat", head + line1 + line1 + marker, "QA7");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.step, 0.5);
  EXPECT_EQ(p.npts, 10);
  EXPECT_DOUBLE_EQ(p.sigma[0], 300.0);  // 300 * 2 / 2
  EXPECT_DOUBLE_EQ(p.monitor, 20000.0);
  // The marker line is read as a line of ten pairs: pairs that cannot be read fail there.
  read_text("qa7.dat", head + line1 + line1 + fixfmt::I(0, 2) + fixfmt::F(-1000, 6, 0) + "  end of data\n", "QA7");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, check your instr parameter!");
  EXPECT_EQ(dp::Pattern_Error_Line, 7);
  // A marker on the first or second data line leaves no point: refused at the marker's line.
  for (const std::string& data : {line1 + marker, marker}) {
    read_text("qa7.dat", head + data, "QA7");
    EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, Number of points negative or zero!");
    EXPECT_EQ(dp::Pattern_Error_Line, data == marker ? 5 : 6);
  }

  // A step of 15 degrees gives a capacity of one data line: that line is read (and, being the
  // last one read, leaves no point); a file that ends before it names no point count.
  std::string wide = head;
  wide.replace(wide.find(fixfmt::I(500, 8)), 8, fixfmt::F(15.0, 8, 3));
  read_text("qa7.dat", wide + line1, "QA7");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, Number of points negative or zero!");
  EXPECT_EQ(dp::Pattern_Error_Line, 5);
  read_text("qa7.dat", wide, "QA7");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, check your instr parameter!");

  // HRPT counts written apart from their columns are read as the numbers written.
  p = read_text("hrpt.dat", "t\nu\n5 0.1 6.9\n1 2 3 4 5 6 7 8 9 10\n11 12 13 14 15 16 17 18 19 20\n", "HRPT");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 20);
  EXPECT_DOUBLE_EQ(p.y[1], 2.0);
  EXPECT_DOUBLE_EQ(p.y[19], 20.0);
  EXPECT_DOUBLE_EQ(p.sigma[19], 20.0);

  // K53 without deviations: variances scaled by monitor / normaliser.
  p = read_text("k53.dat", "t\n2\n3\n! c\n3 10 20 0 2000 1000\n1 1 3\n5 6 7\n", "K53");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.sigma[2], 14.0);
  EXPECT_DOUBLE_EQ(p.monitor, 2000.0);
  // Its values are read from whole lines, also beyond 180 characters.
  std::string k53_counts;
  for (int i = 0; i < 40; ++i) k53_counts += fixfmt::I(1000 + i, 6);
  p = read_text("k53.dat", "t\n2\n3\n40 10 20 0 1 1\n1 1 40\n" + k53_counts + "\n", "K53");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.y[39], 1039.0);

  // HRPT needs 20 points; without a block of deviations the variances are the counts.
  read_text("h.dat", "t\nt2\n5 0.1 6.85\n" + counts_lines(19, 4.0), "HRPT");
  EXPECT_EQ(dp::Pattern_Error_Text, " Number of points too low! check your instr parameter!");
  p = read_text("h.dat", "t\nt2\n5 0.1 6.9\n" + counts_lines(20, 4.0), "HRPT");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 20);
  EXPECT_DOUBLE_EQ(p.sigma[19], 4.0);
  // A file that ends within the counts is refused at its end; a line after the counts that does
  // not read as ten numbers is no block of deviations.
  read_text("h.dat", "t\nt2\n5 0.1 7.9\n" + counts_lines(20, 4.0), "HRPT");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file (intensities), check your instr parameter!");
  EXPECT_EQ(dp::Pattern_Error_Line, 5);
  p = read_text("h.dat", "t\nt2\n5 0.1 6.9\n" + counts_lines(20, 4.0) + "not ten numbers\n", "HRPT");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.sigma[19], 4.0);
  // 10F8.0: a line that ends before its tenth field gives 0 for the fields it lacks, and the
  // next line holds the next ten counts; a blank line right after the counts reads as ten
  // deviations of 0 and starts the block.
  p = read_text("h.dat", "t\nt2\n5 0.1 7.9\n" + counts_lines(10, 4.0) + counts_lines(5, 7.0) + counts_lines(10, 9.0) +
                             "\n" + counts_lines(30, 2.0),
                "HRPT");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 30);
  EXPECT_DOUBLE_EQ(p.y[14], 7.0);
  EXPECT_EQ(p.y[15], 0.0);
  EXPECT_EQ(p.y[19], 0.0);
  EXPECT_DOUBLE_EQ(p.y[20], 9.0);
  EXPECT_EQ(p.sigma[9], 0.0);
  EXPECT_DOUBLE_EQ(p.sigma[10], 4.0);
  EXPECT_DOUBLE_EQ(p.sigma[29], 4.0);
  // So a file whose counts are followed by a blank line and nothing more fails in the block.
  read_text("h.dat", "t\nt2\n5 0.1 7.9\n" + counts_lines(30, 4.0) + "\n", "HRPT");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file (sigmas), check your instr parameter!");

  // Counting times 1, 1, 2: intensities and variances normalised to the mean time 4/3.
  p = read_text("tv.dat", "t\n2\n3\n4\n1 1 3\n" + fixfmt::F(1, 6, 0) + fixfmt::F(10, 10, 0) + fixfmt::F(1, 6, 0) +
                              fixfmt::F(10, 10, 0) + fixfmt::F(2, 6, 0) + fixfmt::F(10, 10, 0) + "\n",
                "TIMEVARIABLE");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_NEAR(p.y[0], 40.0 / 3.0, 1e-12);
  EXPECT_NEAR(p.y[2], 20.0 / 3.0, 1e-12);
  EXPECT_NEAR(p.sigma[2], 20.0 / 3.0, 1e-12);
  read_text("tv0.dat", "t\n2\n3\n4\n1 1 2\n" + fixfmt::F(1, 6, 0) + fixfmt::F(10, 10, 0) + fixfmt::F(0, 6, 0) +
                           fixfmt::F(10, 10, 0) + "\n",
            "TIMEVARIABLE");
  EXPECT_EQ(dp::Pattern_Error_Text, " Zero time in *.DAT ");
}

TEST(FormatRules, SocabimData) {
  // Without _STEPCOUNT the arrays hold the grid to 160 degrees; npts is what was read.
  auto p = read_text("a.uxd", "_2THETA=10\n_STEPSIZE=0.02\n_COUNTS\n1 2 3 4\n5 6\n", "SOCABIM");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 6);
  EXPECT_EQ(p.y.size(), 7501u);
  // Counts per second with a 2-theta column: variance rate / step time.
  p = read_text("b.uxd", "_2THETA=10\n_STEPSIZE=0.02\n_STEPTIME=2.0\n_2THETACPS\n10.00 50\n10.02 60\n", "SOCABIM");
  EXPECT_EQ(p.npts, 2);
  EXPECT_DOUBLE_EQ(p.sigma[0], 25.0);
  // Semicolons; a short line stores what it has.
  p = read_text("c.uxd", "_2THETA=10\n_STEPSIZE=0.02\n_COUNTS\n1;2;3\n4;5\n6;7;8\n", "SOCABIM");
  EXPECT_EQ(p.npts, 8);
  EXPECT_DOUBLE_EQ(p.y[7], 8.0);
  // A line of text ends blank-separated data; every value before it stays.
  p = read_text("d.uxd", "_2THETA=10\n_STEPSIZE=0.02\n_COUNTS\n1 2 3\n4 5 6\nend of data\n", "SOCABIM");
  EXPECT_EQ(p.npts, 6);
  // An empty _2THETA value leaves xmin alone; a lower-case keyword is not one.
  p = read_text("e.uxd", "_2THETA=\n_stepsize=5\n_STEPSIZE=0.5\n_COUNTS\n1 2\n", "SOCABIM");
  EXPECT_DOUBLE_EQ(p.xmin, 0.0);
  EXPECT_DOUBLE_EQ(p.step, 0.5);
  // Fewer intensities than _STEPCOUNT announces are refused at the last data line, also when a
  // line of text ends the data; a count that is not positive takes the grid to 160 degrees.
  for (const char* data : {"1 2 3\n4\n", "1 2 3\n4\nend of data\n"}) {
    SCOPED_TRACE(data);
    read_text("f.uxd", std::string("_2THETA=10\n_STEPSIZE=0.5\n_STEPCOUNT=10\n_COUNTS\n") + data, "SOCABIM");
    ASSERT_TRUE(dp::Pattern_Error);
    EXPECT_EQ(dp::Pattern_Error_Text, " Error on Socabim UXD Intensity file: _STEPCOUNT announces 10 points, the data block holds 4");
    EXPECT_NE(dp::Pattern_Error_File.find("f.uxd"), std::string::npos) << dp::Pattern_Error_File;
    EXPECT_EQ(dp::Pattern_Error_Line, 6);
  }
  p = read_text("g.uxd", "_2THETA=10\n_STEPSIZE=0.5\n_STEPCOUNT=-3\n_COUNTS\n1 2 3\n", "SOCABIM");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.y.size(), 301u);
  // Lines that begin "2THETA " or "_TEMPERATURE" are no keywords of this reader.
  p = read_text("i.uxd", "_2THETA=5\n2THETA 10\n_TEMPERATURE=warm\n_STEPSIZE=1\n_COUNTS\n1 2 3\n", "SOCABIM");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.xmin, 5.0);
  // A step count that is no whole number is a header of another mode.
  read_text("j.uxd", "_2THETA=5\n_STEPSIZE=1\n_STEPCOUNT=2.5\n_COUNTS\n1 2 3\n", "SOCABIM");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error on Socabim UXD Intensity file, check your mode parameter!");
  // After a data keyword holding "=", the next line is passed over, and for the count blocks a
  // further one when that line holds "=" too; not so for _CPS.
  p = read_text("k.uxd", "_2THETA=5\n_STEPSIZE=1\n_COUNTS = 3\ncolumns = 1\nnames\n1 2 3\n", "SOCABIM");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 3);
  p = read_text("l.uxd", "_2THETA=5\n_STEPSIZE=1\n_STEPTIME=1\n_CPS = 3\ncolumns = 1\n1 2 3\n", "SOCABIM");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 3);
  // The file ends among blank lines after that line: no data line.
  read_text("m.uxd", "_2THETA=5\n_STEPSIZE=1\n_COUNTS = 3\n\n\n", "SOCABIM");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error on Socabim UXD Intensity file, check your instr parameter!");
  read_text("m.uxd", "_2THETA=5\n_STEPSIZE=1\n_COUNTS = 3\n", "SOCABIM");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error on Socabim UXD Intensity file, check your mode parameter!");
  // Separated lines with a 2-theta field take as many fields as the first line had separators,
  // after the 2-theta field, before the rest of the line.
  p = read_text("n.uxd", "_2THETA=5\n_STEPSIZE=1\n_2THETACOUNTS\n5\t1\n6\t2\t3\n", "SOCABIM");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 3);
  EXPECT_DOUBLE_EQ(p.y[2], 3.0);
  // A separated field that cannot be read ends the data without a point of its own.
  p = read_text("o.uxd", "_2THETA=5\n_STEPSIZE=1\n_COUNTS\n1;2\n3;x\n", "SOCABIM");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 3);
  // A start beyond 160 degrees without a step count leaves a grid of no point: not allocated.
  read_text("h.uxd", "_2THETA=170\n_STEPSIZE=0.5\n_COUNTS\n1 2 3\n", "SOCABIM");
  EXPECT_EQ(dp::Pattern_Error_Text, " Attempt to allocate Diffraction_Pattern with 0-dimension ");
}

// XYSIGMA: a TEMP line without a number in columns 5 to 80 sets both temperatures to 0; the
// first line is the title as it stands, leading blanks kept.
TEST(FormatRules, XysigmaTempLineAndFirstLineTitle) {
  std::string pts;
  for (int i = 0; i < 3; ++i) pts += fixfmt::F(10 + 0.1 * i, 10, 3) + fixfmt::F(100, 10, 2) + " 1.0\n";
  for (const std::string& temp : {std::string("TEMP warm"), "TEMP" + std::string(80, ' ') + "300.0"}) {
    SCOPED_TRACE(temp);
    dp::Diffraction_Pattern p;
    p.t_sample = 7.0;
    dp::Read_Diffraction_Pattern(write_file("t.xys", "XYDATA\nTITLE T\n" + temp + "\n\n\n\n" + pts), p, "XYSIGMA");
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    EXPECT_EQ(p.npts, 3);
    EXPECT_DOUBLE_EQ(p.t_sample, 0.0);
    EXPECT_DOUBLE_EQ(p.t_setting, 0.0);
  }
  const auto p = read_text("p.xys", "  A plain title\n" + pts, "XYSIGMA");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.title, "  A plain title");
}

TEST(FormatRules, XysigmaHeaderAndResampling) {
  std::string pts;
  for (int i = 0; i < 21; ++i) pts += fixfmt::F(10 + 0.1 * i, 10, 3) + fixfmt::F(100 + 2 * i, 10, 2) + " 0.0\n";
  // Multipliers: x doubled, a zero Y multiplier taken as 1; zero deviations give variances |y|.
  auto p = read_text("m.xys", "XYDATA\nTITLE  Doubled\nTEMP 300.0 250.0\nINTER 2.0 0.0 0 0.0\n\n\n" + pts, "XYSIGMA");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.title, "Doubled");
  EXPECT_DOUBLE_EQ(p.t_sample, 300.0);
  EXPECT_DOUBLE_EQ(p.t_setting, 300.0);
  EXPECT_DOUBLE_EQ(p.x[20], 24.0);
  EXPECT_DOUBLE_EQ(p.y[20], 140.0);
  EXPECT_DOUBLE_EQ(p.sigma[20], 140.0);
  EXPECT_FALSE(p.constant_step);
  // Code 1 (and any code but 0 and 2) resamples on StepIn: a straight line stays a straight line
  // on the new grid. A grid finer than the file's line count allows is taken at the mean spacing.
  for (const auto& [code, stepin, npts, step] :
       {std::tuple{1, 0.2, 11, 0.2}, std::tuple{1, 0.05, 21, 0.1}, std::tuple{3, 0.2, 11, 0.2}}) {
    p = read_text("r.xys", "XYDATA\nx\nx\nx\nINTER 1.0 1.0 " + std::to_string(code) + " " + std::to_string(stepin) + "\nx\n" + pts,
                  "XYSIGMA");
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    ASSERT_EQ(p.npts, npts);
    EXPECT_TRUE(p.constant_step);
    EXPECT_NEAR(p.step, step, 1e-9);
    for (int k = 0; k < p.npts; ++k) {
      EXPECT_NEAR(p.x[k], 10 + step * k, 1e-9);
      EXPECT_NEAR(p.y[k], 100 + 20 * (p.x[k] - 10), 1e-6);
    }
  }
  // A line of zeros ends the data once ten points are stored.
  std::string z;
  for (int i = 0; i < 12; ++i) z += (i == 10 ? std::string("0 0 0") : std::to_string(i + 1) + " 5 1") + "\n";
  p = read_text("z.xys", "t\n" + z, "XYSIGMA");
  EXPECT_EQ(p.npts, 10);
  // Before ten points a line of zeros is a point.
  z.clear();
  for (int i = 0; i < 12; ++i) z += (i == 4 ? std::string("0 0 0") : std::to_string(i + 1) + " 5 1") + "\n";
  p = read_text("z.xys", "t\n" + z, "XYSIGMA");
  ASSERT_EQ(p.npts, 12);
  EXPECT_DOUBLE_EQ(p.x[4], 0.0);
  // Without the heading the first line is the title only, even when it holds numbers, and an
  // INTER or TEMP line is not read.
  p = read_text("plain.xys", "1 7 1\nINTER 2.0 2.0 0 0.0\nTEMP 300\n2 5 1\n3 5 1\n", "XYSIGMA");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.title, "1 7 1");
  ASSERT_EQ(p.npts, 2);
  EXPECT_DOUBLE_EQ(p.x[0], 2.0);
  EXPECT_DOUBLE_EQ(p.y[0], 5.0);
  EXPECT_DOUBLE_EQ(p.t_sample, 0.0);
  // A file of points alone (its first two lines both points) has no title line: no point is lost.
  p = read_text("bare.xy", "10 5 1\n10.02 6 1\n10.04 7 1\n", "XYSIGMA");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.title, "");
  ASSERT_EQ(p.npts, 3);
  EXPECT_DOUBLE_EQ(p.x[0], 10.0);
  EXPECT_DOUBLE_EQ(p.y[0], 5.0);
  EXPECT_EQ(p.x.size(), 3u);  // the arrays hold the file's line count
  // A data line must hold x, y and sigma; one of x and y alone does not fit.
  for (const char* text : {"t\n10 5\n10.02 6\n10.04 7\n", "XYDATA\nt\nt\nt\nt\nt\n10 5 1\n10.02 6\n"}) {
    SCOPED_TRACE(text);
    read_text("xy.xy", text, "XYSIGMA");
    EXPECT_EQ(dp::Pattern_Error_Text, " Error reading X,Y, Sigma in profile DATA file");
  }
  // The arrays are allocated for the file's lines, the lines after a terminating line too.
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += std::to_string(i + 1) + " 5 1\n";
  p = read_text("cap.xys", "t\n" + ten + "0 0 0\n1 1 1\n1 1 1\n", "XYSIGMA");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 10);
  EXPECT_EQ(p.x.size(), 14u);
  // A first line of numbers and words stays the title.
  p = read_text("t.xy", "300 K run 2\n10 5 1\n11 6 1\n", "XYSIGMA");
  EXPECT_EQ(p.title, "300 K run 2");
  EXPECT_EQ(p.npts, 2);
}

TEST(FormatRules, BadFilesNameTheFileAndLine) {
  struct Case {
    const char* mode;
    std::string text, message;
    int line;
  };
  const std::vector<Case> cases = {
      {"DEFAULT", "t\n10 1 20\n1 2 3\n4 x 6\n", " Error in Intensity file, Number of intensities values is wrong!!", 4},
      {"DEFAULT", "t\n10 0 20\n", " Error in Intensity file, Step value was zero!", 2},
      {"XYSIGMA", "t\n1 2 3\n2 3 4\n3 abc 5\n", " Error reading X,Y, Sigma in profile DATA file", 4},
      {"QB3", "1\n2\n3\nnot a number\n", " Error in Intensity file, check your instr parameter!", 4},
      {"K53", "1\n2\n3\n4 0 0 0 1 1\n1 1 4\n1 2 y\n", " Error in Intensity file, check your instr parameter! ", 6},
      {"NLS", "!t\n1 1 30\n" + counts_lines(10, 1.0) + "bad line\n", " Error in (NLS) Intensity file, check your instr parameter!2", 4},
      {"PANALYTICAL", "t\n## NPOINTS= 3\n## XYDATA= X++<Y..Y>\n   10.000 abc\n", " Error reading a profile JCP-DATA file: end of file", 4},
      {"GSAS", "t\nBANK x\n", " Error in Intensity file, BANK line without a bank number", 2},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string name = "bad" + std::to_string(++k) + (std::string(c.mode) == "PANALYTICAL" ? ".jcp" : ".dat");
    const std::string path = write_file(name, c.text);
    dp::Diffraction_Pattern p;
    dp::Read_Diffraction_Pattern(path, p, c.mode);
    EXPECT_TRUE(dp::Pattern_Error);
    EXPECT_EQ(dp::Pattern_Error_Text, c.message);
    EXPECT_EQ(dp::Pattern_Error_File, path);
    EXPECT_EQ(dp::Pattern_Error_Line, c.line);
    EXPECT_NE(dp::Pattern_Error_Message().find(path + ", line " + std::to_string(c.line)), std::string::npos);
  }
}

// A value that is not finite is refused at its line by every layout: in free format, in fixed
// columns (which read "inf" and "nan" as numbers), where an unreadable value only ends the data,
// and where the reader goes on after it.
TEST(FormatRules, ValuesThatAreNotFiniteAreRefusedAtTheirLine) {
  struct Case {
    const char* mode;
    const char* ext;
    std::string text;
    int line;
    std::string item;  // empty for a fixed-column field
  };
  const std::vector<Case> cases = {
      {"DEFAULT", ".dat", "t\n10 1 20\n1 2 3\n4 nan 6\n", 4, "nan"},
      {"DEFAULT", ".dat", "t\n10 1 20\n1 1e999 3\n", 3, "1e999"},
      {"GSAS", ".gsa", "t\nBANK 1 3 1 CONST 1000 5 0 0\n" + fixfmt::I(1, 2) + fixfmt::F(4, 6, 0) + fixfmt::I(1, 2) + "   inf\n", 3, ""},
      {"GSAS", ".gsa", "t\nBANK 1 2 1 CONST 1000 5 0 0 ESD\n" + fixfmt::F(4, 8, 0) + "     NaN\n", 3, ""},
      {"HRPT", ".dat", "t\nc\n10 1 29\n" + counts_lines(10, 1.0) + "     inf" + counts_lines(19, 1.0), 5, ""},
      {"XYSIGMA", ".dat", "t\n1 2 3\n2 3 4\n3 -inf 5\n", 4, "-inf"},
      {"K53", ".dat", "1\n2\n3\n4 0 0 0 1 1\n1 1 4\n1 2 INF 4\n", 6, "INF"},
      {"PANALYTICAL", ".csv", "No. of points,2\n[Scan points]\nAngle,Intensity\n10.0,1\n10.5,nan\n", 5, "nan"},
      {"PANALYTICAL", ".xrdml",
       "<a>\n<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.544</kAlpha2>\n<x/>\n"
       "<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n<positions axis=\"2Theta\" unit=\"deg\">\n"
       "<startPosition>10</startPosition>\n<endPosition>11</endPosition></positions>\n"
       "<intensities unit=\"counts\">1 nan 3</intensities></a>\n",
       9, "nan"},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(k + 1));
    const std::string path = write_file("nonfinite" + std::to_string(++k) + c.ext, c.text);
    dp::Diffraction_Pattern p;
    dp::Read_Diffraction_Pattern(path, p, c.mode);
    EXPECT_TRUE(dp::Pattern_Error);
    EXPECT_EQ(dp::Pattern_Error_Text, c.item.empty() ? " A value is not a finite number (an infinity or NaN)"
                                                     : " A value is not a finite number: " + c.item);
    EXPECT_EQ(dp::Pattern_Error_File, path);
    EXPECT_EQ(dp::Pattern_Error_Line, c.line);
  }
}

TEST(FormatRules, PanalyticalDetails) {
  // CSV: the title is the line from column 8, its comma included; a data line that holds no
  // numbers ends the data, points written apart read as those written with a comma.
  const auto s = pl::peak_source(30);
  const std::string csv = pl::csv(s);
  auto p = read_text("c.csv", csv, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 30);
  EXPECT_EQ(p.title, ",Test pattern");
  EXPECT_DOUBLE_EQ(p.wavelength1, 1.5406);
  EXPECT_DOUBLE_EQ(p.ratio21, 0.5);
  std::string lines = csv.substr(0, csv.find("Angle,Intensity\n") + 16);
  for (int i = 0; i < 30; ++i) lines += i == 20 ? "two words\n" : fixfmt::trimmed(fixfmt::F(s.x(i), 10, 4)) + " " + fixfmt::trimmed(fixfmt::F(s.y[i], 10, 1)) + "\n";
  // The line of point 21 is no point: refused at it, not cut to 20 points.
  const int heading = static_cast<int>(std::count(lines.begin(), lines.begin() + static_cast<long>(csv.find("Angle,Intensity\n") + 16), '\n'));
  read_text("c.csv", lines, "PANALYTICAL");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading a profile CSV-DATA file: end of file");
  EXPECT_EQ(dp::Pattern_Error_Line, heading + 21);
  // JCP: an intensity written without a decimal point has three implied decimals; "## LASTX="
  // needs a blank after the equals sign.
  p = read_text("j.jcp", "t\n## LASTX=20\n## DELTAX= 1\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n   10.000      12345      2.000\n## END=\n",
                "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.y[0], 12.345);
  EXPECT_DOUBLE_EQ(p.x[1], 11.0);
  EXPECT_DOUBLE_EQ(p.xmax, 0.0);
  // (F9.3,1X,5F11.3): a blank field within the points reads as 0 and the reading goes on.
  p = read_text("b.jcp", "t\n## DELTAX= 1\n## NPOINTS= 7\n## XYDATA= X++<Y..Y>\n   10.000      1.000\n   15.000      "
                "6.000      7.000\n## END=\n", "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 7);
  EXPECT_EQ(p.y[1], 0.0);
  EXPECT_DOUBLE_EQ(p.y[5], 6.0);
  EXPECT_DOUBLE_EQ(p.x[6], 16.0);
  // A count announced after the data block does not change the points read.
  p = read_text("k.jcp", "t\n## DELTAX= 1\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n   10.000      1.000      2.000\n"
                "## NPOINTS= 900\n## END=\n", "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 2);
}

// JCP: the first line is the title alone, cut as every line to 132 characters; a range the
// header does not give stays as the pattern held it.
TEST(FormatRules, JcpTitleLineAndRangeNotGiven) {
  const std::string title = "## NPOINTS= 900 " + std::string(130, 't');
  dp::Diffraction_Pattern p;
  p.xmin = 5.0;
  p.xmax = 6.0;
  dp::Read_Diffraction_Pattern(write_file("t.jcp", title + "\n## DELTAX= 1\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n"
                                                   "   10.000      1.000      2.000\n## END=\n"),
                               p, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 2);
  EXPECT_EQ(p.title, title.substr(0, 132));
  EXPECT_DOUBLE_EQ(p.xmin, 5.0);
  EXPECT_DOUBLE_EQ(p.xmax, 6.0);
  EXPECT_DOUBLE_EQ(p.step, 1.0);
  EXPECT_DOUBLE_EQ(p.x[1], 11.0);
  // A first line "## END=" is the title, not the end of the data.
  p = read_text("e.jcp", "## END=\n## FIRSTX= 10\n## LASTX= 11\n## DELTAX= 1\n## NPOINTS= 2\n## XYDATA= X++<Y..Y>\n"
                "   10.000      1.000      2.000\n## END=\n", "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.title, "## END=");
  EXPECT_DOUBLE_EQ(p.xmin, 10.0);
  EXPECT_DOUBLE_EQ(p.xmax, 11.0);
}

// XRDML is searched line by line: the kAlpha1 line, the kAlpha2 line right after it, the ratio
// two lines further (another layout searches again from the next line), the 2Theta positions,
// their start and end, then the intensities line; the step spreads the range over the values.
TEST(FormatRules, XrdmlSearchedLineByLine) {
  const auto s = pl::peak_source(30);
  const std::string whole = pl::xrdml(s);
  dp::Diffraction_Pattern p;
  p.title = "kept";
  p.constant_step = false;
  p.count_time = 7.0;
  dp::Read_Diffraction_Pattern(write_file("w.xrdml", whole), p, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 30);
  EXPECT_DOUBLE_EQ(p.wavelength1, 1.540598);
  EXPECT_DOUBLE_EQ(p.wavelength2, 1.544426);
  EXPECT_DOUBLE_EQ(p.ratio21, 0.5);
  EXPECT_DOUBLE_EQ(p.step, (p.xmax - p.xmin) / 29);
  EXPECT_DOUBLE_EQ(p.x[29], p.xmin + 29 * p.step);
  EXPECT_DOUBLE_EQ(p.y[29], s.y[29]);
  EXPECT_DOUBLE_EQ(p.sigma[29], std::abs(s.y[29]));
  EXPECT_FALSE(p.constant_step);
  EXPECT_DOUBLE_EQ(p.count_time, 7.0);

  // Another element between kAlpha1 and kAlpha2: no later pair fits, the end of the file is met.
  std::string apart = whole;
  apart.replace(apart.find("   <kAlpha2"), 0, "   <other/>\n");
  read_text("a.xrdml", apart, "PANALYTICAL");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading a profile XRDML-DATA file: end of file");
  // The ratio not two lines after kAlpha2: the search goes on and takes the later set that fits.
  std::string later = whole;
  later.replace(later.find("   <kBeta"), 0, "   <other/>\n");
  later.replace(later.find("  <scan>"), 0,
                "   <kAlpha1 unit=\"Angstrom\">1.7889960</kAlpha1>\n   <kAlpha2 unit=\"Angstrom\">1.7928350</kAlpha2>\n"
                "   <kBeta/>\n   <ratioKAlpha2KAlpha1>0.25</ratioKAlpha2KAlpha1>\n");
  p = read_text("l.xrdml", later, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.wavelength1, 1.788996);
  EXPECT_DOUBLE_EQ(p.ratio21, 0.25);
  // The start position on the positions line itself is not seen: the next one is taken.
  std::string same = whole;
  const std::string positions = "<positions axis=\"2Theta\" unit=\"deg\">";
  same.replace(same.find(positions) + positions.size(), 0, "<startPosition>1.0</startPosition>");
  p = read_text("p.xrdml", same, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_NEAR(p.xmin, s.xmin, 1e-4);
  // One intensity: no step to divide (0), the point at the start position.
  std::string one = whole.substr(0, whole.find("<intensities unit=\"counts\">") + 27) + "55</intensities>\n";
  p = read_text("o.xrdml", one, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 1);
  EXPECT_EQ(p.step, 0.0);
  EXPECT_DOUBLE_EQ(p.x[0], p.xmin);
  EXPECT_DOUBLE_EQ(p.y[0], 55.0);
  // Without the intensities element, and with an intensity that is no number: the end-of-file error.
  read_text("n.xrdml", whole.substr(0, whole.find("    <intensities")), "PANALYTICAL");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading a profile XRDML-DATA file: end of file");
  std::string word = whole;
  word.replace(word.find("<intensities unit=\"counts\">") + 27, 0, "x1 ");
  read_text("b.xrdml", word, "PANALYTICAL");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading a profile XRDML-DATA file: end of file");
  read_text("y.xrdml", "<a><b>", "PANALYTICAL");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading a profile XRDML-DATA file: end of file");
  EXPECT_EQ(dp::Pattern_Error_Line, 1);
}

// Intensities that a line-by-line reading of the tag's line would drop or misread without a word
// are all read: values on the lines after the tag's line, values beyond a line's record length,
// and values set apart by tabs; the step spreads the range over all of them.
TEST(FormatRules, XrdmlIntensitiesAreAllRead) {
  const auto s = pl::peak_source(30);
  std::string split = pl::xrdml(s);
  split.replace(split.find(' ', split.find("<intensities") + 30), 1, "\n      ");
  auto p = read_text("s.xrdml", split, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 30);
  EXPECT_DOUBLE_EQ(p.y[29], s.y[29]);
  EXPECT_NEAR(p.x[29], s.xmax(), 1e-4);

  std::string tabs = pl::xrdml(s);
  const std::size_t from = tabs.find("<intensities");
  for (std::size_t k = tabs.find(' ', from + 30); k < tabs.find("</intensities>"); k = tabs.find(' ', k)) tabs[k] = '\t';
  p = read_text("t.xrdml", tabs, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 30);
  EXPECT_DOUBLE_EQ(p.y[29], s.y[29]);

  // 60000 intensities of "12345": 359999 characters on one line.
  std::string wide = pl::xrdml(s);
  const std::size_t a = wide.find("<intensities unit=\"counts\">") + 27;
  std::string values = "12345";
  for (int i = 1; i < 60000; ++i) values += " 12345";
  wide.replace(a, wide.find("</intensities>") - a, values);
  p = read_text("v.xrdml", wide, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 60000);
  EXPECT_DOUBLE_EQ(p.y[59999], 12345.0);
  EXPECT_NEAR(p.x[59999], s.xmax(), 1e-4);
}

// CSV header values that cannot be read leave their fields as they were; without a point count
// (or with one of 0) the file is refused, also when points follow; a file without the
// "[Scan points]" line ends in the end-of-file error.
TEST(FormatRules, CsvHeaderValuesAndPointCount) {
  const std::string points = "[Scan points]\nAngle,Intensity\n10.0,5\n10.1,6\n";
  dp::Diffraction_Pattern p;
  p.wavelength1 = 9.5;
  p.step = 0.5;
  dp::Read_Diffraction_Pattern(write_file("v.csv", "K-Alpha1 wavelength,abc\nScan step size,\nNo. of points,2\n" + points), p,
                               "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 2);
  EXPECT_DOUBLE_EQ(p.wavelength1, 9.5);
  EXPECT_DOUBLE_EQ(p.step, 0.5);
  EXPECT_DOUBLE_EQ(p.y[1], 6.0);
  struct Case {
    std::string text, message;
    int npts;
  };
  const Case cases[] = {
      {"Title 1,t\n" + points, " Error in (Csv)Intensity file, Number of points negative or zero!", 0},
      {"No. of points,x\n" + points, " Error in (Csv)Intensity file, Number of points negative or zero!", 0},
      {"No. of points,0\n" + points, " Error in (Csv)Intensity file, Number of points negative or zero!", 0},
      {"10.0,5\n10.1,6\n", " Error reading a profile CSV-DATA file: end of file", 0},
      {"No. of points,2\n[Scan points]\n", " Error reading a profile CSV-DATA file: end of file", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto q = read_text("n.csv", c.text, "PANALYTICAL");
    EXPECT_TRUE(dp::Pattern_Error);
    EXPECT_EQ(dp::Pattern_Error_Text, c.message);
    EXPECT_EQ(q.npts, c.npts);
  }
  // 500 points announced, the 300th line two words: refused at that line (303), not cut to 299.
  std::string text = "No. of points,500\n[Scan points]\nAngle,Intensity\n";
  for (int i = 0; i < 500; ++i) text += i == 299 ? "two words\n" : std::to_string(10 + i) + ".0," + std::to_string(i) + "\n";
  read_text("w.csv", text, "PANALYTICAL");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error reading a profile CSV-DATA file: end of file");
  EXPECT_EQ(dp::Pattern_Error_Line, 303);
}

TEST(PatternLineInput, EachInputKeepsItsOwnFileAndLine) {
  namespace dd = dp::detail;
  const std::string one = write_file("input_one.dat", "1 2\n3 inf\n");
  const std::string two = write_file("input_two.dat", "5 6\n");
  dp::Reset_Pattern_Error();
  int u1 = -1, u2 = -1;
  ASSERT_TRUE(dd::open_existing(one, u1, " open "));
  ASSERT_TRUE(dd::open_existing(two, u2, " open "));
  dd::Line_Input first(u1, 80);
  std::string line1, line2;
  ASSERT_TRUE(first.next(line1) && first.next(line1));
  dd::Line_Input second(u2, 80);
  ASSERT_TRUE(second.next(line2));
  EXPECT_EQ(first.line_number(), 2);
  EXPECT_EQ(second.line_number(), 1);

  // The value refused through the first input names its file and line, though the second input
  // was made after it; the refusal stands against later errors of the read.
  double v[2];
  EXPECT_FALSE(dd::read_reals(first, line1, v));
  EXPECT_EQ(dp::Pattern_Error_Text, " A value is not a finite number: inf");
  EXPECT_EQ(dp::Pattern_Error_File, first.file());
  EXPECT_EQ(dp::Pattern_Error_Line, 2);
  second.fail(" later");
  EXPECT_EQ(dp::Pattern_Error_Text, " A value is not a finite number: inf");
  ASSERT_TRUE(dd::read_reals(second, line2, v));
  EXPECT_DOUBLE_EQ(v[1], 6.0);

  dp::Reset_Pattern_Error();
  second.fail(" later");
  EXPECT_EQ(dp::Pattern_Error_Text, " later");
  EXPECT_EQ(dp::Pattern_Error_File, second.file());
  dd::close_read(u1);
  dd::close_read(u2);
  dp::Reset_Pattern_Error();
}

TEST(FormatRules, UdfPointCountFromRangeAndStep) {
  // npts is the integer part of (xmax - xmin) / step + 1.2.
  struct Case {
    const char* range;
    int npts;
  };
  for (const Case& c : {Case{"10.0000,  10.1300", 7}, Case{"10.0000,  10.1320", 7}, Case{"10.0000,  10.1400", 8}}) {
    SCOPED_TRACE(c.range);
    const auto p = read_text("count.udf",
                             std::string("SampleIdent,Q,/\nDataAngleRange,  ") + c.range + ",/\nScanStepSize,    0.020,/\nRawScan\n"
                                 "     120,     122,     130,     125,     128,     140,     160,     210,/\n",
                             "PANALYTICAL");
    EXPECT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    EXPECT_EQ(p.npts, c.npts);
  }
}

TEST(FormatRules, UdfHeaderValuesFromTheirColumnsAndCountsInEightColumns) {
  // The wavelengths are read from column 23 to two columns before the line's end: a value
  // right after the key is not seen, and one that cannot be read leaves the field as it was.
  // Range 10 to 20 by 0.02: 501 counts, 62 full lines and one of 5.
  std::string counts;
  for (int i = 0; i < 501; ++i)
    counts += fixfmt::I(i, 8) + ((i + 1) % 8 == 0 || i == 500 ? ",/\n" : ",");
  dp::Diffraction_Pattern p;
  p.wavelength1 = 9.0;
  p.wavelength2 = 8.0;
  const std::string head = "Quartz\nLabdaAlpha1,1.54056,/\n" + fixfmt::pad("LabdaAlpha2,", 22) + "abc,/\n" +
                           "RatioAlpha21,0.5,/\nDataAngleRange,10.0000,20.0000,/\nScanStepSize,0.020,/\nRawScan\n";
  dp::Read_Diffraction_Pattern(write_file("udf_cols.udf", head + counts), p, "PANALYTICAL");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.title, "Quartz");
  EXPECT_EQ(p.wavelength1, 9.0);
  EXPECT_EQ(p.wavelength2, 8.0);
  EXPECT_EQ(p.ratio21, 0.5);
  ASSERT_EQ(p.npts, 501);
  EXPECT_EQ(p.y[499], 499.0);
  EXPECT_EQ(p.y[500], 500.0);
  EXPECT_NEAR(p.x[500], 20.0, 1e-9);
  EXPECT_TRUE(p.constant_step);
  // A file that ends within the full lines, and one without a step, fail.
  for (const std::string& text : {head + counts.substr(0, 9 * 16), head.substr(0, head.find("ScanStep")) + "RawScan\n" + counts}) {
    read_text("udf_short.udf", text, "PANALYTICAL");
    EXPECT_EQ(dp::Pattern_Error_Text, " Error reading a profile UDF-DATA file: end of file");
  }
}

TEST(FormatRules, NlsDeviationsWithoutAPointAreWholeNumbers) {
  // 10F8.0: "12" is 12, "1.5" is 1.5; the variance is its square.
  std::string sig;
  for (int i = 0; i < 10; ++i) sig += fixfmt::F(0, 8, 0).replace(0, 8, i == 3 ? "     1.5" : "      12");
  const auto p = read_text("nls.dat", "!t\n10 1 29\n" + counts_lines(10, 100.0) + sig + "\n" + counts_lines(10, 100.0) + sig + "\n", "NLS");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 20);
  EXPECT_DOUBLE_EQ(p.sigma[1], 144.0);
  EXPECT_DOUBLE_EQ(p.sigma[3], 2.25);
  EXPECT_DOUBLE_EQ(p.sigma[13], 2.25);
}

TEST(FormatRules, NlsReadsEveryBlockTheLastToo) {
  // 1000 points from 100 pairs of lines: the last ten come from the file's last block.
  std::string pairs;
  for (int k = 0; k < 100; ++k) pairs += counts_lines(10, k == 99 ? 50.0 : 100.0) + counts_lines(10, 3.0);
  auto p = read_text("nls.dat", "!t\n10 0.1 109.9\n" + pairs, "NLS");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 1000);
  EXPECT_DOUBLE_EQ(p.y[989], 100.0);
  for (int i = 990; i < 1000; ++i) {
    EXPECT_DOUBLE_EQ(p.y[i], 50.0);
    EXPECT_DOUBLE_EQ(p.sigma[i], 9.0);
  }
  EXPECT_NEAR(p.x[999], 109.9, 1e-9);
}

TEST(FormatRules, QB3ConditionLineInItsColumns) {
  // F13.0, 10X, F8.3, 45X, 4F9.3: numbers in the skipped columns are not read, a value without
  // a point has three implied decimals, and the column read and dropped may hold anything real.
  const std::string cond = fixfmt::F(5000.0, 13, 0) + "   1.000  " + "   12500" + fixfmt::F(300.0, 9, 3) + fixfmt::F(400.0, 9, 3) +
                           fixfmt::F(500.0, 9, 3) + fixfmt::F(600.0, 9, 3) + fixfmt::F(700.0, 9, 3) + "      250" + fixfmt::F(290.0, 9, 3) + "      nan" + fixfmt::F(295.0, 9, 3);
  ASSERT_EQ(cond.size(), 112u);
  const std::string text = "head\nti\ntle\n" + cond + "\n" + fixfmt::I(3, 4) + "\n" + fixfmt::I(0, 2) +
                           fixfmt::F(-40, 8, 0) + fixfmt::I(2, 2) + fixfmt::F(40, 8, 0) + fixfmt::I(-1, 2) +
                           fixfmt::F(40, 8, 0) + "\nend\n";
  auto p = read_text("qb3.dat", text, "QB3");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.monitor, 5000.0);
  EXPECT_DOUBLE_EQ(p.xmin, 12.5);
  EXPECT_DOUBLE_EQ(p.step, 0.25);
  EXPECT_DOUBLE_EQ(p.t_setting, 290.0);
  EXPECT_DOUBLE_EQ(p.t_sample, 295.0);
  EXPECT_DOUBLE_EQ(p.xmax, 13.0);
  EXPECT_EQ(p.title, "ti tle");
  EXPECT_DOUBLE_EQ(p.sigma[0], 40.0);  // count 0 counts as 1, |y|
  EXPECT_DOUBLE_EQ(p.sigma[1], 20.0);
  EXPECT_DOUBLE_EQ(p.sigma[2], 40.0);  // count -1 too
  // A step that is no number fails in the condition line's words.
  std::string bad = text;
  bad.replace(bad.find("      250"), 9, "      abc");
  read_text("qb3.dat", bad, "QB3");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, check your instr parameter!");
  EXPECT_EQ(dp::Pattern_Error_Line, 4);
}

TEST(FormatRules, GridStepOfEitherSign) {
  // Descending data: the count of the range is positive and the grid runs down.
  struct Case {
    const char* mode;
    std::string text;
    int npts;
  };
  const std::string tv_line = fixfmt::F(1, 6, 0) + fixfmt::F(10, 10, 0) + fixfmt::F(1, 6, 0) + fixfmt::F(10, 10, 0) +
                              fixfmt::F(1, 6, 0) + fixfmt::F(10, 10, 0) + "\n";
  const std::string pairs = fixfmt::I(1, 2) + fixfmt::F(10, 6, 0) + fixfmt::I(1, 2) + fixfmt::F(10, 6, 0) + fixfmt::I(1, 2) +
                            fixfmt::F(10, 6, 0) + "\n";
  const std::vector<Case> cases = {
      {"NLS", "!t\n20 -1 11\n" + counts_lines(10, 5.0) + counts_lines(10, 2.0), 10},
      {"K53", "t\n2\n3\n3 10 20 0 1 1\n20 -1 18\n5 5 5\n", 3},
      {"HRPT", "t\nt2\n20 -0.5 10.5\n" + counts_lines(20, 5.0), 20},
      {"TIMEVARIABLE", "t\n2\n3\n4\n20 -1 18\n" + tv_line, 3},
      {"QA7OLD", "20 -1 18\n" + pairs, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto p = read_text("down.dat", c.text, c.mode);
    ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
    ASSERT_EQ(p.npts, c.npts);
    EXPECT_DOUBLE_EQ(p.x[0], 20.0);
    EXPECT_LT(p.x[1], p.x[0]);
  }
  // A step of 0 gives a range without points (no division by zero); K53 takes its count from
  // its header and reads such a grid as written.
  const std::vector<std::pair<const char*, std::string>> zero = {
      {"NLS", " Error in Intensity file, Number of points negative or zero!"},
      {"HRPT", " Number of points too low! check your instr parameter!"},
      {"TIMEVARIABLE", " Error in  Intensity file, check your instr parameter!"},
      {"QA7OLD", " Error in Intensity file, Number of points negative or zero!"},
  };
  for (const auto& [mode, message] : zero) {
    SCOPED_TRACE(mode);
    std::string text;
    for (const auto& c : cases)
      if (std::string(c.mode) == mode) text = c.text;
    const std::size_t at = text.find(" -");
    text.replace(at, text.find(' ', at + 1) - at, " 0");
    read_text("zero.dat", text, mode);
    EXPECT_EQ(dp::Pattern_Error_Text, message);
  }
  const auto k53 = read_text("zero.dat", "t\n2\n3\n3 10 20 0 1 1\n20 0 20\n5 5 5\n", "K53");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(k53.x[2], 20.0);
}

TEST(FormatRules, TimeVariableShortLineReadsZeroTimes) {
  // 5(F6.0,F10.0): the pairs a short line lacks read as blank, so their time is 0.
  const std::string text = "t\n2\n3\n4\n1 1 5\n" + fixfmt::F(1, 6, 0) + fixfmt::F(10, 10, 0) + fixfmt::F(1, 6, 0) +
                           fixfmt::F(10, 10, 0) + "\n";
  read_text("tv.dat", text, "TIMEVARIABLE");
  EXPECT_EQ(dp::Pattern_Error_Text, " Zero time in *.DAT ");
  EXPECT_EQ(dp::Pattern_Error_Line, 6);
}

TEST(FormatRules, CounterPairLinesShortOfTheirPairs) {
  // 10(I2,F6.0) and 10(I2,F8.0): the pairs a line lacks read as blank, count 0 (taken as 1) and
  // intensity 0, and the reading goes on at the next line.
  const std::string two6 = fixfmt::I(1, 2) + fixfmt::F(40, 6, 0) + fixfmt::I(2, 2) + fixfmt::F(40, 6, 0) + "\n";
  auto p = read_text("old.dat", "10 1 14\n" + two6, "QA7OLD");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 5);
  EXPECT_DOUBLE_EQ(p.sigma[1], 20.0);
  EXPECT_EQ(p.y[4], 0.0);
  EXPECT_EQ(p.sigma[4], 0.0);
  const std::string cond = fixfmt::F(5000.0, 13, 0) + std::string(10, ' ') + fixfmt::F(10.0, 8, 3) + std::string(45, ' ') +
                           fixfmt::F(0.5, 9, 3);
  const std::string two8 = fixfmt::I(1, 2) + fixfmt::F(40, 8, 0) + fixfmt::I(2, 2) + fixfmt::F(40, 8, 0) + "\n";
  p = read_text("qb3.dat", "h\nt\nt\n" + cond + "\n" + fixfmt::I(12, 4) + "\n" + two8 + two8 + "end\n", "QB3");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  ASSERT_EQ(p.npts, 12);
  EXPECT_DOUBLE_EQ(p.y[1], 40.0);
  EXPECT_EQ(p.y[2], 0.0);
  EXPECT_DOUBLE_EQ(p.y[10], 40.0);  // the second line holds points 11 and 12
  EXPECT_DOUBLE_EQ(p.sigma[11], 20.0);
}

TEST(FormatRules, FreeFormatBankLineStepByTheGridRule) {
  // Columns 5-41: bank and point count; columns 47-90: start and step. The step is held only to
  // the grid rule (start not above the end, step not above the end).
  auto bank = [](double start, double step) {
    std::string l = "BANK" + std::string(86, ' ');
    const std::string ints = " 1 12";
    const std::string reals = fixfmt::F(start, 10, 4) + fixfmt::F(step, 12, 8);
    l.replace(4, ints.size(), ints);
    l.replace(46, reals.size(), reals);
    return l;
  };
  const std::string counts = counts_lines(12, 5.0);
  auto p = read_text("b.dat", "t\n" + bank(10.0, 5e-7) + "\n" + counts, "DEFAULT");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_EQ(p.npts, 12);
  EXPECT_DOUBLE_EQ(p.step, 5e-7);
  p = read_text("b.dat", "t\n" + bank(10.0, 0.0) + "\n" + counts, "DEFAULT");
  ASSERT_FALSE(dp::Pattern_Error) << dp::Pattern_Error_Message();
  EXPECT_DOUBLE_EQ(p.xmax, 10.0);
  read_text("b.dat", "t\n" + bank(10.0, -0.5) + "\n" + counts, "DEFAULT");
  EXPECT_EQ(dp::Pattern_Error_Text, " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !");
}
