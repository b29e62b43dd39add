// Detector calibration files, numor reports and cycle codes.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <sstream>

#include "pattern_test_support.h"
#include "patterns/ksx_instrm_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

using namespace KSX_Instrm_Data;

namespace {

// Each number has a blank before it and the line end is left to the caller, so pieces can be
// joined into one line. A step of 0 repeats the first value.
std::string numbers_line(int n, double first, double step) {
  std::ostringstream s;
  for (int i = 0; i < n; ++i) s << ' ' << first + i * step;
  return s.str();
}

TEST(Calibration, QA7PositionsAndEfficiencies) {
  Calibration_Type c;
  // Six ones, the -1.0 and eighteen ones make 25 values, one per detector; the negative one is the
  // seventh and switches that detector off.
  std::string eff = numbers_line(6, 1.0, 0.0) + " -1.0" + numbers_line(18, 1.0, 0.0);
  const std::string ok = pattern_tests::write_file("cal_qa7", "t\nt\n" + numbers_line(25, 0.0, 6.0) + "\n" + eff + "\n");
  Read_Calibration_File(ok, "qa7", c);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  // The positions are indexed from 0, so 24 is the last detector at 24 * 6 = 144, while active
  // counts cell and detector from 1.
  EXPECT_DOUBLE_EQ(c.positions[24], 144.0);
  EXPECT_FALSE(c.active(1, 7));
  EXPECT_TRUE(c.active(1, 8));
  // One position short of 25, so the fault is in the positions and the efficiencies are never
  // reached.
  const std::string bad = pattern_tests::write_file("cal_qa7_bad", "t\nt\n" + numbers_line(24, 0.0, 6.0) + "\n");
  Read_Calibration_File(bad, "QA7", c);
  EXPECT_EQ(Instrm_Data_Error_Text, " Problems reading Positions of Detectors for QA7 Instrument");
  EXPECT_NE(Instrm_Data_Error_Message().find(bad), std::string::npos);
  Read_Calibration_File(ok, "QB3", c);
  EXPECT_EQ(Instrm_Data_Error_Text, " Problems reading Calibration File for QB3 Instrument");
  // The same object is used for every reading; after a failed one its instrument name is empty.
  EXPECT_TRUE(c.instrm.empty());
}

TEST(Calibration, QC5ZonesAndReversedEvenDetectors) {
  std::string angles = "angles\n";
  // 21 lines of six angles and one of two make 128.
  for (int l = 0; l < 22; ++l) angles += numbers_line(l < 21 ? 6 : 2, 1.0, 0.0) + "\n";
  std::string text = angles + "zones\n 1 120 140 256\n";
  for (int m = 2; m <= 64; ++m) text += " 1 1 256 256\n";
  // A file that ends after detector 2 keeps 1.0 for the others.
  text += "efficiencies\n 0.9 0.8\n 0.9 0.8\n";
  Calibration_Type c;
  Read_Calibration_File(pattern_tests::write_file("cal_qc5", text), "qc5", c);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_TRUE(c.active(120, 1));
  EXPECT_FALSE(c.active(121, 1));
  EXPECT_TRUE(c.active(117, 2));
  EXPECT_FALSE(c.active(118, 2));
  EXPECT_DOUBLE_EQ(c.effic(2, 1), 0.8);
  // The efficiencies are reversed in the same way: the first value of detector 2 goes to cell 128,
  // the second to 127.
  EXPECT_DOUBLE_EQ(c.effic(128, 2), 0.9);
  EXPECT_DOUBLE_EQ(c.effic(127, 2), 0.8);
  EXPECT_DOUBLE_EQ(c.effic(1, 3), 1.0);
  Read_Calibration_File(pattern_tests::write_file("cal_qc5_z", angles + "zones\n 0 120 140 256\n"), "QC5", c);
  EXPECT_EQ(Instrm_Data_Error_Text, " Problems reading active zones for Detectors in QC5 Instrument");
  // The angles were read before the zones failed, yet no positions remain: a failed reading leaves
  // no partial result.
  EXPECT_TRUE(c.positions.empty());
}

TEST(Calibration, QD2AndQK5) {
  std::string text = "angles\n# comment\n\n";
  for (int d = 1; d <= 9; ++d) text += std::to_string(d) + " " + std::to_string(15 * (d - 1)) + ".5\n";
  text += "efficiencies\n\n# comment\n  3 17 0.95\n";
  Calibration_Type c;
  Read_Calibration_File(pattern_tests::write_file("cal_qd2", text), "QD2", c);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_DOUBLE_EQ(c.positions[8], 120.5);
  // The file gives detector, cell and value, while effic takes the cell first. Cells that are not
  // listed keep 1.0.
  EXPECT_DOUBLE_EQ(c.effic(17, 3), 0.95);
  EXPECT_DOUBLE_EQ(c.effic(16, 3), 1.0);

  std::string k5 = "title\n";
  // 160 lines of ten values number the 1600 positions from 0 on, so each value equals its index.
  for (int l = 0; l < 160; ++l) k5 += numbers_line(10, l * 10, 1) + "\n";
  for (int l = 0; l < 1600; ++l) k5 += " 1.5\n";
  Read_Calibration_File(pattern_tests::write_file("cal_qk5", k5), "qk5", c);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_DOUBLE_EQ(c.positions[1599], 1599.0);
  EXPECT_DOUBLE_EQ(c.effic(1, 1600), 1.5);
  // The efficiencies on one long line of 1600 values read as well.
  k5 = "title\n" + numbers_line(1600, 0, 1) + "\n" + numbers_line(1600, 0.5, 0) + "\n";
  Read_Calibration_File(pattern_tests::write_file("cal_qk5_long", k5), "QK5", c);
  ASSERT_FALSE(Instrm_Data_Error) << Instrm_Data_Error_Message();
  EXPECT_DOUBLE_EQ(c.positions[1599], 1599.0);
  EXPECT_DOUBLE_EQ(c.effic(1, 1600), 0.5);
  Read_Calibration_File(pattern_tests::write_file("cal_qk5_short", "title\n 1 2 3\n"), "QK5", c);
  EXPECT_EQ(Instrm_Data_Error_Text, " Problem reading cell positions of QK5 detector");
}

TEST(NumorReports, PowderHeaderAndCycleCodes) {
  Powder_Numor_Type n;
  n.numor = 4711;
  n.instrm = "QK5";
  n.scans[0] = 12.5;
  n.conditions[4] = 1.0;
  const std::string path = (pattern_tests::scratch() / "numor_report.txt").string();
  ASSERT_EQ(file_units::open(77, path, file_units::Mode::Write), 0);
  Write_Powder_Numor_Info(n, 77);
  // The unit is closed before the file is read back, so that the whole report is on disk.
  file_units::close(77);
  const std::string out = pattern_tests::read_file(path);
  EXPECT_NE(out.find(" ---  Header Information about the NUMOR:   4711 of instrument QK5\n"), std::string::npos);
  EXPECT_NE(out.find("     SCAN_START:         12.500\n"), std::string::npos);
  EXPECT_NE(out.find(" Magnetic Field:          1.000\n"), std::string::npos);

  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  // tm_year counts from 1900; the code uses the last two digits of the year.
  const int yy = (tm.tm_year + 1900) % 100;
  // The function remembers its place between calls, so the order of these checks matters: true
  // starts again at cycle 7 of this year, and each call without an argument goes one cycle back.
  EXPECT_EQ(Get_Cycle_Code(true), fixfmt::I(yy, 2, 2) + "7");
  for (int k = 6; k >= 1; --k)
    EXPECT_EQ(Get_Cycle_Code(), fixfmt::I(yy, 2, 2) + std::to_string(k));
  // Adding 99 modulo 100 is one year back without going negative: 00 gives 99.
  EXPECT_EQ(Get_Cycle_Code(), fixfmt::I((yy + 99) % 100, 2, 2) + "7");
  // With false the code of the call before comes again, not cycle 6.
  EXPECT_EQ(Get_Cycle_Code(false), fixfmt::I((yy + 99) % 100, 2, 2) + "7");
  // Walking on: cycle 1 of year 00 is followed by 997, cycle 1 of year 73 by the blank of year 72.
  if (yy > 0 && yy < 72) {
    // Both loops end only on an exact code, so they rely on the walk passing through 001 and 731.
    std::string code = Get_Cycle_Code(true);
    while (code != "001") code = Get_Cycle_Code();
    EXPECT_EQ(Get_Cycle_Code(), "997");
    while (code != "731") code = Get_Cycle_Code();
    EXPECT_EQ(Get_Cycle_Code(), "");
  }
}

}  // namespace
