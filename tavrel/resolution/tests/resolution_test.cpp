/*
 * Tests the path of the instrumental resolution through the program: reading the file into the
 * job's control data, computing the widths of each reflection from it, and listing it. The reader
 * tests write small files, point a pattern at them and check the stored values, the stop text or
 * the error state. The profile and listing tests mostly fill Resolution_Params directly, so they
 * do not depend on the reader. Everything works on the current job, and several tests reuse one
 * pattern for successive reads, so the order of the steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/profile_functions.h"
#include "tavrel/data_readers/tests/reader_test_fixture.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/model/pcr_input_types.h"
#include "tavrel/resolution/instrument_profile.h"
#include "tavrel/resolution/resolution_file.h"
#include "tavrel/resolution/resolution_file_state.h"
#include "tavrel/resolution/resolution_listing.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::read_file;
using testing::write_file;

// Shares the file and job set-up of Reader_Test. Tests call use to describe a pattern and then
// stop_of to read it.
class Resolution : public testing::Reader_Test {
 protected:
  Resolution() : Reader_Test("res_", Run_Dimensions_Type{100, 20, 10, 10}) {}

  // Pattern p reads file with model res in unit uni.
  void use(int p, const std::string& file, int res, int uni = 0) {
    // Only the file name, model and unit are set. Other controls keep what an earlier read in the
    // same test left, so a test that depends on them sets them itself, after use and before
    // stop_of.
    auto& J = job::Current();
    J.Control.Res_File_Names(p) = file;
    J.Control.Res(p) = res;
    J.Control.Uni(p) = uni;
  }
  std::string stop_of(int p) {
    // Gives the text with which the reader stopped the run, or an empty string when it returned
    // normally. An empty result does not prove success, since a file that cannot be opened only
    // sets Run_Error.
    return stop_text([p] { Read_Resolution_File(job::Current(), p); });
  }
};

// ---- Resolution file ----

TEST_F(Resolution, ConstantWavelengthKeywords) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  J.Control.Nph = 2;
  J.Control.Job(1) = 3;
  write_file("cw.irf",
             "Title of the instrument\n"
             "! comment\n"
             "  JOBT NEUT\n"           // Job 3 stays 3
             "WAVE 1.5405 1.5443 0.5 trailing text\n"
             "THRG 5.0, 0.02, 120.0\n"
             "CTHM 0.8\n"
             "RKK 0.33\n"
             "GEOM sync 0.95\n"
             "PROF 5 0.1 0.2 0.3\n"    // shape, X and Y of every phase
             "PROF 7 0.7 0.8 0.9\n"    // Npr 7: the phases keep them
             "PROF 6 0.5\n"            // too few values: ignored
             "WAVE 1.0 2.0\n"          // too few values: ignored
             "ASYM 0.02 0.03\n"
             "0.01 -0.02 0.03 0.001 0.002 0.0\n");
  use(1, "cw.irf", 1);
  ASSERT_EQ(stop_of(1), "");
  const Resolution_Params_Type& r = J.Control.Resolution_Params(1);
  EXPECT_EQ(r.Irf_Title, "Title of the instrument");
  EXPECT_EQ(J.Control.Job(1), 3);
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.5405);
  EXPECT_DOUBLE_EQ(J.Control.Lambda2(1), 1.5443);
  EXPECT_DOUBLE_EQ(J.Control.Ratio(1), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Weight1(1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Thmin(1), 5.0);
  // The range line gives minimum, step and maximum, so the limits are its first and third numbers;
  // the commas only separate them.
  EXPECT_DOUBLE_EQ(J.Control.Thmax(1), 120.0);
  EXPECT_DOUBLE_EQ(J.Control.Cthm(1), 0.0);  // a neutron job keeps no monochromator cosine
  // The GEOM line follows the RKK line and its number replaces the 0.33 given there.
  EXPECT_DOUBLE_EQ(J.Control.Rpolarz(1), 0.95);
  EXPECT_EQ(J.Control.Ilo(1), 3);
  // The later PROF 7 line decides the profile function, while the phases below still hold the
  // numbers of the PROF 5 line.
  EXPECT_EQ(J.Control.Npr(1), 7);
  for (int ph : {1, 2}) {
    EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(ph, Slot_Shape1, 1), 0.1);
    EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(ph, Slot_PX, 1), 0.2);
    EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(ph, Slot_PY, 1), 0.3);
  }
  EXPECT_TRUE(r.Wave_Given && r.Range_Given && r.Cthm_Given && r.Rkk_Given && r.Geom_Given && r.Asym_Given);
  // The asymmetry pair is stored as the first point of a table: 0.02 in Table_SL[0] and 0.03 in
  // Table_DL[0].
  EXPECT_EQ(r.Table_N, 1);
  EXPECT_DOUBLE_EQ(r.Table_DL[0], 0.03);
  // A single parameter line serves both wavelengths.
  for (int k : {0, 1}) {
    EXPECT_DOUBLE_EQ(r.U_inst[k], 0.01);
    EXPECT_DOUBLE_EQ(r.W_inst[k], 0.03);
    EXPECT_DOUBLE_EQ(r.Y_inst[k], 0.002);
  }
  // No later pattern shares this file, so the reader must have closed the unit.
  EXPECT_FALSE(file_units::is_connected(Unit::Resolution));
}

TEST_F(Resolution, JobAndGeometryWords) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  // Each row gives a keyword line, the Job value before the read, and the Job, Ilo, PSD and
  // Rpolarz expected after it. The starting Job matters: a line with neut turns 3 into 1, but one
  // with NEUT leaves 3 alone.
  const struct {
    const char* line;
    int job_before;
    int job, ilo;
    double psd, rpolarz;
  } cases[] = {
      {"JOBT neut", 3, 1, 9, 0, 0},      {"JOBT NEUT", 3, 3, 9, 0, 0},  {"JOBT xrc", 1, 2, 9, 0, 0},
      {"JOBT XR", 2, 2, 9, 0, 0},        {"JOBT Xray", 1, 1, 9, 0, 0},  {"JOBT NEUC", 0, 3, 9, 0, 0},
      {"GEOM psd 12.5", 2, 2, 1, 12.5, 0}, {"GEOM SYNC", 2, 2, 3, 0, 0}, {"GEOM trmf 7", 2, 2, 4, 7, 0},
      {"GEOM Bragg", 2, 2, 9, 0, 0},     {"GEOM DEBYE", 2, 2, -2, 0, 0}, {"GEOM sync 0.8", 2, 2, 3, 0, 0.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Two parameter lines complete the file, one for each wavelength, so the keyword line is the
    // only thing that varies between cases.
    write_file("w.irf", std::string("t\n") + c.line + "\n1 2 3 4 5 6\n1 2 3 4 5 6\n");
    use(1, "w.irf", 1);
    J.Control.Job(1) = c.job_before;
    // No geometry word in the table yields 9, so a 9 after the read shows that Ilo was not
    // touched, as for the JOBT lines and for Bragg.
    J.Control.Ilo(1) = 9;
    J.Control.PSD(1) = 0;
    J.Control.Rpolarz(1) = 0;
    ASSERT_EQ(stop_of(1), "");
    EXPECT_EQ(J.Control.Job(1), c.job);
    EXPECT_EQ(J.Control.Ilo(1), c.ilo);
    EXPECT_DOUBLE_EQ(J.Control.PSD(1), c.psd);
    EXPECT_DOUBLE_EQ(J.Control.Rpolarz(1), c.rpolarz);
    // The flag must be set only by the row whose GEOM sync carries a number, not by the plain SYNC
    // row.
    EXPECT_EQ(J.Control.Resolution_Params(1).Rkk_Given, c.rpolarz != 0);
  }
}

// The reads have to run in pattern order: part 2 starts where part 1 stopped in the file that is
// still open.
TEST_F(Resolution, PatternsSharingAFileReadConsecutiveParts) {
  auto& J = job::Current();
  // Part 1 has a single parameter line: the WAVE line after it belongs to part 2.
  write_file("shared.irf", "Shared title\n1 2 3 4 5 6\nWAVE 1.9 1.9 0\n7 8 9 10 11 12\n13 14 15 16 17 18\n");
  write_file("own.irf", "Own title\n0 0 1 0 0 0\n");
  use(1, "shared.irf", 1);
  use(2, "shared.irf", 2);
  use(3, "own.irf", 1);
  ASSERT_EQ(stop_of(1), "");
  // The next pattern names the same file, so the unit stays open after the first read. Once
  // pattern 2 is done, pattern 3 names another file and the flag must fall.
  EXPECT_TRUE(J.Files.Irf_Kept_Open);
  ASSERT_EQ(stop_of(2), "");
  EXPECT_FALSE(J.Files.Irf_Kept_Open);
  ASSERT_EQ(stop_of(3), "");
  const auto& r1 = J.Control.Resolution_Params(1);
  const auto& r2 = J.Control.Resolution_Params(2);
  // The second wavelength of part 1 takes the values of its only parameter line, 1 to 6.
  EXPECT_DOUBLE_EQ(r1.U_inst[1], 1.0);
  EXPECT_DOUBLE_EQ(r1.Z_inst[1], 6.0);
  // The title stands once at the top of the file, so part 2 has to receive it from the first read.
  EXPECT_EQ(r2.Irf_Title, "Shared title");
  EXPECT_TRUE(r2.Wave_Given);
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(2), 1.9);
  // Part 2 has two parameter lines, so here the wavelengths differ: 7 comes from the first line
  // and 13 from the second.
  EXPECT_DOUBLE_EQ(r2.U_inst[0], 7.0);
  EXPECT_DOUBLE_EQ(r2.U_inst[1], 13.0);
  EXPECT_EQ(J.Control.Resolution_Params(3).Irf_Title, "Own title");
  // A new file starts from its own title again, and its single line gives W = 1 to both
  // wavelengths.
  EXPECT_DOUBLE_EQ(J.Control.Resolution_Params(3).W_inst[1], 1.0);
}

TEST_F(Resolution, TimeOfFlightKeywordsAndTables) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("tof.irf",
             "TOF bank\n"
             "JOBT tof\n"
             "NPROF 9\n"
             "D2TOF 7000.5 -1.5 3.0\n"
             "TOFRG 1000 5 20000\n"
             "TWOTH 145.0\n"
             "SIGMA 1 2 3\n"
             "GAMMA 4 5 6\n"
             "ALFBE 0.1 0.2 0.3 0.4\n"
             "LIST_SIG_GAM_ALF_BET_SHIFT 3\n"
             "0.5 1 2 3 4 5\n"
             "1.0 2 3 4 5 6\n"
             "2.0 3 4 5 6 7\n"
             "unknown line\n"
             "END\n");
  use(1, "tof.irf", 5, 1);
  // Job and Cthm start from values that would show a wrong change: the tof job word must leave -1
  // as it is, and the read must bring the cosine from 0.9 to 0.
  J.Control.Job(1) = -1;
  J.Control.Cthm(1) = 0.9;
  ASSERT_EQ(stop_of(1), "");
  const auto& r = J.Control.Resolution_Params(1);
  EXPECT_EQ(J.Control.Job(1), -1);
  EXPECT_EQ(J.Control.Npr(1), 9);
  // D2TOF lists Dtt1, Dtt2 and then the zero, in contrast to ZD2TOF further down, which puts the
  // zero first.
  EXPECT_DOUBLE_EQ(r.Dtt1_i, 7000.5);
  EXPECT_DOUBLE_EQ(r.Dtt2_i, -1.5);
  EXPECT_DOUBLE_EQ(r.Zero_i, 3.0);
  EXPECT_DOUBLE_EQ(J.Control.TOF_Range1(1), 1000.0);
  // As with the angular range, the middle number is the step and the third one the upper limit.
  EXPECT_DOUBLE_EQ(J.Control.TOF_Range2(1), 20000.0);
  EXPECT_DOUBLE_EQ(r.TwoThetaBank, 145.0);
  EXPECT_DOUBLE_EQ(r.Gamma0_i, 6.0);
  EXPECT_DOUBLE_EQ(r.Beta1_i, 0.4);
  EXPECT_EQ(r.Table_N, 3);
  // A point line holds d-spacing, sigma, gamma, alpha, beta and shift, so the third line, 2.0 3 4
  // 5 6 7, ends with shift 7. The unknown line after the table must be passed over without an
  // error.
  EXPECT_DOUBLE_EQ(r.Table_Shift[2], 7.0);
  EXPECT_TRUE(r.Sig_Gam_Table && r.Alf_Bet_Table && r.Shift_Table && r.Range_Given);
  EXPECT_DOUBLE_EQ(J.Control.Cthm(1), 0.0);

  // Two numbers followed by a word: Zero_i keeps its value; the short table has no shifts; a
  // LISTALFBET table over several lines sets its flag alone.
  write_file("tof2.irf",
             "t\nZD2TOF 1.5 6000 -2\nD2TOF 6500 -1 comment\nLIST_SIG_GAM_ALF_BET 2\n0.5 1 2 3 4\n1.0 2 3 4 5\n"
             "LISTALFBET 2\n0.5 0.1\n0.2 1.0\n0.3 0.4\n");
  use(1, "tof2.irf", 5, 1);
  ASSERT_EQ(stop_of(1), "");
  // ZD2TOF sets the zero to 1.5 and Dtt1 to 6000; the D2TOF line after it replaces 6000 by 6500
  // and -2 by -1, but has no third number to replace the zero.
  EXPECT_DOUBLE_EQ(r.Zero_i, 1.5);
  EXPECT_DOUBLE_EQ(r.Dtt1_i, 6500.0);
  EXPECT_DOUBLE_EQ(r.Dtt2_i, -1.0);
  // The first file set this flag in the same parameters, so false shows that a new read clears
  // what the previous one left. The shift of 0 checked below shows the same for the table, whose
  // first point held 5.
  EXPECT_FALSE(r.Shift_Table);
  EXPECT_TRUE(r.Sig_Gam_Table && r.Alf_Bet_Table);
  // The numbers are taken in threes whatever the line breaks: 0.5 0.1 0.2 is the first point and
  // 1.0 0.3 0.4 the second. These replace the alpha and beta values of the longer table before it.
  EXPECT_DOUBLE_EQ(r.Table_Alpha[1], 0.3);
  EXPECT_DOUBLE_EQ(r.Table_Beta[1], 0.4);
  EXPECT_DOUBLE_EQ(r.Table_Shift[0], 0.0);
}

// The tables of Res 4 and 8 are a count followed by that many points, read as a plain run of
// numbers. Keyword lines and comments may stand before the count.
TEST_F(Resolution, TableLayouts) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("t4.irf", "Table\n! c\nWAVE 1.2 1.2 0.0\nS2ENRG 1 2 3\n3\n10 0.1 0.01 20 0.2\n0.02\n30 0.3 0.03\n");
  use(1, "t4.irf", 4);
  ASSERT_EQ(stop_of(1), "");
  // Bound to the pattern's own parameters, so the same reference shows the result of the second
  // read below.
  const auto& r = J.Control.Resolution_Params(1);
  EXPECT_EQ(r.Table_N, 3);
  EXPECT_DOUBLE_EQ(r.Table_X[1], 20.0);
  // The second point is spread over two lines of the file: 20 and 0.2 end one line, and 0.02
  // stands alone on the next.
  EXPECT_DOUBLE_EQ(r.Table_HL[1], 0.02);
  EXPECT_DOUBLE_EQ(r.Table_HG[2], 0.3);
  // On the S2ENRG line the constant term is the last of the three numbers.
  EXPECT_DOUBLE_EQ(r.Zero_i, 3.0);
  EXPECT_DOUBLE_EQ(J.Control.Lambda1(1), 1.2);
  write_file("t8.irf", "Table\n2\n10 0.1 0.01 0.02 0.03\n20 0.2 0.02 0.04 0.06\n");
  use(1, "t8.irf", 8);
  ASSERT_EQ(stop_of(1), "");
  // Res 8 takes five numbers per point instead of three, so the second point is 20 0.2 0.02 0.04
  // 0.06 and its D_L is 0.06.
  EXPECT_DOUBLE_EQ(r.Table_DL[1], 0.06);
}

// Covers three ways to fail: a stop whose text names the file, a stop with a fixed text for a
// lookup table cut short, and the error state without a stop.
TEST_F(Resolution, UnreadableFilesStopOrReportTheirError) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  const struct {
    const char* name;
    int res, uni;
    std::string text;
    std::string stop;
  } cases[] = {
      {"no title", 1, 0, "", "line 0: the file has no title line"},
      {"five parameters", 1, 0, "t\nWAVE 1 1 0\n1 2 3 4 5\n", "res.irf at line 3: the line of resolution parameters"},
      {"no parameter line", 1, 0, "t\nWAVE 1 1 0\n", "the file ends before the line of resolution parameters"},
      {"table count not an integer", 4, 0, "t\nthree\n", "holds no integer"},
      {"table too short", 4, 0, "t\n2\n10 0.1 0.01 20\n", "fewer numbers than 2 points need"},
      {"table too long", 4, 0, "t\n401\n", "a table holds 0 to 400 points"},
      {"lookup point short", 5, 1, "t\nLIST_SIG_GAM_ALF_BET 2\n0.5 1 2 3 4\n1.0 2 3\n", "does not hold 5 numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("res.irf", c.text);
    use(1, "res.irf", c.res, c.uni);
    const std::string s = stop_of(1);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // beginning of the message, and the next check finds the particular reason anywhere in it.
    EXPECT_EQ(s.rfind(" => Error reading the instrumental resolution file res.irf", 0), 0u) << s;
    EXPECT_NE(s.find(c.stop), std::string::npos) << s;
    // A stop must also release the unit and the flag for a shared file, or the next read could
    // carry on in the wrong file.
    EXPECT_FALSE(file_units::is_connected(Unit::Resolution));
    EXPECT_FALSE(J.Files.Irf_Kept_Open);
  }
  // A lookup table that the file cuts short: the text goes to the listing and stops the run.
  write_file("res.irf", "t\nLIST_SIG_GAM_ALF_BET_SHIFT 3\n0.5 1 2 3 4 5\n");
  // Three points are announced and the file ends after one.
  use(1, "res.irf", 5, 1);
  const std::string text =
      " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift";
  EXPECT_EQ(stop_of(1), text);
  EXPECT_NE(listing().find(text), std::string::npos);
  // No file, and a pattern beyond the limit: the error state, no stop.
  use(1, "absent.irf", 1);
  EXPECT_EQ(stop_of(1), "");
  EXPECT_TRUE(J.Status.Run_Error);
  EXPECT_EQ(J.Status.Run_Error_Text,
            "Error opening Instrumental Resolution File: absent.irf\n    (" + std::system_category().message(ENOENT) + ")");
  // Cleared by hand, as otherwise the error of the absent file would satisfy the check after the
  // next read.
  J.Status.Run_Error = false;
  // Pattern 51 is one past the limit and gets no file through use: the reader has to refuse it on
  // its number alone.
  EXPECT_EQ(stop_of(51), "");
  EXPECT_TRUE(J.Status.Run_Error);
  EXPECT_EQ(J.Status.Run_Error_Text, "The external instrumental function can be given only for  50 patterns!");
}

// With the control-file reader's debug listing open, a lookup table's keyword line and its
// point lines, numbered, are copied to it.
TEST_F(Resolution, LookupTableCopiedToTheDebugListing) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 1;
  write_file("tof.irf", "t\n  LIST_SIG_GAM_ALF_BET 2   \n  0.5 1 2 3 4\n1.0 2 3 4 5  \nEND\n");
  use(1, "tof.irf", 5, 1);
  // Opened by the test, since the reader writes to this unit only when it finds it connected.
  ASSERT_EQ(file_units::open(pcr::Debug_Unit, "debug_PCR.lst", file_units::Mode::Write), file_units::IO_OK);
  ASSERT_EQ(stop_of(1), "");
  // Closed before the file is read back, so that its whole content is on disk.
  file_units::close(pcr::Debug_Unit);
  // The keyword line loses its blanks at both ends. A point line gets its number in 8 columns and
  // two blanks, keeps its own leading blanks and loses the trailing ones, which is why the first
  // point stands two columns further right. The END line is not copied.
  EXPECT_EQ(read_file("debug_PCR.lst"), "LIST_SIG_GAM_ALF_BET 2\n       1    0.5 1 2 3 4\n       2  1.0 2 3 4 5\n");
  std::remove("debug_PCR.lst");
  // Without the debug listing nothing is written.
  ASSERT_EQ(stop_of(1), "");
  EXPECT_FALSE(file_units::is_connected(pcr::Debug_Unit));
}

// A run of separators counts as one, so a,,b,c has 3 items rather than 4, and separators at either
// end add none. Words count like numbers.
TEST(CountSeparatedItems, Cases) {
  EXPECT_EQ(Count_Separated_Items("   "), 0);
  EXPECT_EQ(Count_Separated_Items("  7000.5   -1.5  3.0   "), 3);
  EXPECT_EQ(Count_Separated_Items("6500 -1 comment"), 3);
  EXPECT_EQ(Count_Separated_Items("a,,b,c", ','), 3);
  EXPECT_EQ(Count_Separated_Items("single"), 1);
}

// ---- Instrumental profile ----

class Instrumental_Profile : public Resolution {};

TEST_F(Instrumental_Profile, FormulasByModel) {
  auto& J = job::Current();
  auto& r = J.Control.Resolution_Params(1);
  // Index 0 holds distinct values for the first wavelength, so that swapped coefficients change
  // the result. Index 1 is all ones, which makes the sums for the second wavelength easy to check.
  r.U_inst = {0.01, 1.0};
  r.V_inst = {-0.02, 1.0};
  r.W_inst = {0.03, 1.0};
  r.X_inst = {0.004, 1.0};
  r.Y_inst = {0.005, 1.0};
  r.Z_inst = {0.006, 1.0};
  // P is the position 2-theta in degrees. The other three are rounded values for half that angle:
  // tan 20 squared is about 0.13, tan 20 about 0.36 and cos 20 about 0.94. For Res 1 the squared
  // Gaussian width is then 0.0013 - 0.0072 + 0.03 = 0.0241.
  const double P = 40.0, T2 = 0.13, T1 = 0.36, T0 = 0.94;
  const struct {
    int res;
    double ggi, cci;
  } cases[] = {
      {1, 0.01 * T2 - 0.02 * T1 + 0.03, 0.004 * T1 + 0.005 / T0 + 0.006},
      {2, 0.01 * T2 - 0.02 * T1 + 0.03, (0.004 * P + 0.005) * P + 0.006},
      {3, (0.01 * P - 0.02) * P + 0.03, (0.004 * P + 0.005) * P + 0.006},
      {5, 0.0, 0.0},  // no constant-wavelength model: nothing written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.res);
    J.Control.Res(1) = c.res;
    // Reset for each model, so that the zeros expected for Res 5 cannot be confused with results
    // of the previous case.
    J.Arrays.GGI(1, 1) = J.Arrays.CCI(1, 1) = 0.0;
    Calc_Instr_Profile(J, 1, 1, 1, P, T2, T1, T0);
    EXPECT_NEAR(J.Arrays.GGI(1, 1), c.ggi, 1e-15);
    EXPECT_NEAR(J.Arrays.CCI(1, 1), c.cci, 1e-15);
  }
  // Second wavelength, energy data (T0 = 1), asymmetry of the ASYM line.
  J.Control.Res(1) = 1;
  r.Asym_Given = true;
  r.Table_SL[0] = 0.02;
  r.Table_DL[0] = 0.03;
  // With energy data the arguments are E^2, E and 1, so the same formula becomes a polynomial in
  // the energy: 2500 + 50 + 1 for the Gaussian part and 50 + 1 + 1 for the Lorentzian part.
  Calc_Instr_Profile(J, 1, 2, 2, 50.0, 2500.0, 50.0, 1.0);
  EXPECT_DOUBLE_EQ(J.Arrays.GGI(2, 1), 2500.0 + 50.0 + 1.0);
  EXPECT_DOUBLE_EQ(J.Arrays.CCI(2, 1), 50.0 + 1.0 + 1.0);
  EXPECT_DOUBLE_EQ(J.Arrays.SL_I(2, 1), 0.02);
  EXPECT_DOUBLE_EQ(J.Arrays.DL_I(2, 1), 0.03);
  // Pseudo-Voigt width and mixing split into Gaussian and Lorentzian widths.
  J.Control.Res(1) = -1;
  r.X_inst[0] = 0.3;
  r.Y_inst[0] = 0.01;
  Calc_Instr_Profile(J, 1, 1, 3, P, T2, T1, T0);
  double HG = 0, HL = 0;
  Split_Voigt_Breadth(std::sqrt(0.01 * T2 - 0.02 * T1 + 0.03), 0.3 + 0.01 * P, HG, HL);
  EXPECT_DOUBLE_EQ(J.Arrays.GGI(3, 1), HG * HG);
  EXPECT_DOUBLE_EQ(J.Arrays.CCI(3, 1), HL);
  // A mixing parameter above 1 puts the breadth ratio below 2/pi: no Lorentzian width.
  r.X_inst[0] = 1.5;
  Calc_Instr_Profile(J, 1, 1, 4, P, T2, T1, T0);
  EXPECT_EQ(J.Arrays.CCI(4, 1), 0.0);
  EXPECT_GT(J.Arrays.GGI(4, 1), 0.0);
  // H^2 below zero at this angle: the widths are 0, not the NaN of its square root.
  r.W_inst[0] = -1.0;
  Calc_Instr_Profile(J, 1, 1, 5, P, T2, T1, T0);
  EXPECT_EQ(J.Arrays.GGI(5, 1), 0.0);
  EXPECT_EQ(J.Arrays.CCI(5, 1), 0.0);
}

// Values between table points are interpolated linearly, and positions outside the table take its
// first or last point. At 15, halfway between 10 and 20, the Gaussian width is 0.15; at 5 it stays
// 0.1 and at 50 it stays 0.4.
TEST_F(Instrumental_Profile, TablesByPosition) {
  auto& J = job::Current();
  auto& r = J.Control.Resolution_Params(1);
  r.Table_N = 3;
  const double x[] = {10, 20, 40}, hg[] = {0.1, 0.2, 0.4}, hl[] = {0.01, 0.02, 0.04}, sl[] = {1, 2, 4},
               dl[] = {5, 6, 8};
  for (int i = 0; i < 3; ++i) {
    r.Table_X[i] = x[i], r.Table_HG[i] = hg[i], r.Table_HL[i] = hl[i], r.Table_SL[i] = sl[i], r.Table_DL[i] = dl[i];
  }
  J.Control.Res(1) = 8;
  const struct {
    double P, hg, hl, sl;
  } cases[] = {{5, 0.1, 0.01, 1}, {10, 0.1, 0.01, 1}, {15, 0.15, 0.015, 1.5}, {20, 0.2, 0.02, 2},
               {30, 0.3, 0.03, 3}, {40, 0.4, 0.04, 4}, {50, 0.4, 0.04, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.P);
    Calc_Instr_Profile(J, 1, 1, 1, c.P, 0, 0, 1);
    // The table holds widths, while GGI takes the square: 0.15 is stored as 0.0225. The Lorentzian
    // width goes in unchanged.
    EXPECT_NEAR(J.Arrays.GGI(1, 1), c.hg * c.hg, 1e-15);
    EXPECT_NEAR(J.Arrays.CCI(1, 1), c.hl, 1e-15);
    EXPECT_NEAR(J.Arrays.SL_I(1, 1), c.sl, 1e-12);
  }
  // Time of flight: each table group only when its flag is set; sigma^2 is not squared.
  J.Control.Uni(1) = 1;
  // Table_Beta[0] is left at 0, so halfway to 0.9 gives 0.45, as alpha gives 0.6 between 0.5 and
  // 0.7.
  r.Table_Alpha[0] = 0.5, r.Table_Alpha[1] = 0.7, r.Table_Beta[1] = 0.9;
  r.Alf_Bet_Table = true;
  J.Arrays.GGI(1, 1) = J.Arrays.CCI(1, 1) = J.Arrays.ALFI(1, 1) = J.Arrays.BETI(1, 1) = 0.0;
  Interp_Resolution_Table(J, 1, 1, 15.0);
  EXPECT_DOUBLE_EQ(J.Arrays.ALFI(1, 1), 0.6);
  EXPECT_DOUBLE_EQ(J.Arrays.BETI(1, 1), 0.45);
  // The sigma/gamma flag is still off, so GGI must keep its 0 although the table columns are
  // filled.
  EXPECT_DOUBLE_EQ(J.Arrays.GGI(1, 1), 0.0);
  r.Sig_Gam_Table = r.Shift_Table = true;
  r.Table_Shift[1] = 3.0;
  Interp_Resolution_Table(J, 1, 1, 20.0);
  // Position 20 falls on the second table point, which gives 0.2 as it stands and not 0.04.
  EXPECT_DOUBLE_EQ(J.Arrays.GGI(1, 1), 0.2);
  // For time of flight SL_I carries the shift: the result is 3 from Table_Shift, not 2 from
  // Table_SL.
  EXPECT_DOUBLE_EQ(J.Arrays.SL_I(1, 1), 3.0);
  // An empty table writes nothing.
  r.Table_N = 0;
  // No width can be -1, so finding it afterwards proves that neither the direct call nor the one
  // through Calc_Instr_Profile wrote anything.
  J.Arrays.GGI(1, 1) = -1.0;
  Interp_Resolution_Table(J, 1, 1, 20.0);
  J.Control.Res(1) = 4;
  Calc_Instr_Profile(J, 1, 1, 1, 20, 0, 0, 1);
  EXPECT_DOUBLE_EQ(J.Arrays.GGI(1, 1), -1.0);
}

// ---- Resolution listing ----

TEST_F(Resolution, ListingOfConstantWavelengthAndTableModels) {
  auto& J = job::Current();
  J.Control.Res_File_Names(1) = "inst.irf";
  auto& r = J.Control.Resolution_Params(1);
  r.Irf_Title = "Diffractometer";
  r.U_inst = {0.01, 0.02};
  r.Z_inst = {0.5, 0.6};
  J.Control.Res(1) = 1;
  J.Control.Npr(1) = 7;
  Write_Resolution_Info(J, 1);
  const std::string cw = listing();
  // One string across the line breaks checks the order, the blank lines and the column widths
  // together. Each wavelength has its own row, with Z at 0.5 and 0.6.
  EXPECT_NE(cw.find(" => Instrumental Resolution read from file: inst.irf\n => Title of data: Diffractometer\n\n"
                    " => The resolution function is IRESOL:   1 for profile function #   7\n"
                    "    Input resolution parameters:\n\n"
                    "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst\n"
                    "    0.01000    0.00000    0.00000    0.00000    0.00000    0.50000\n"
                    "    0.02000    0.00000    0.00000    0.00000    0.00000    0.60000\n\n"),
            std::string::npos)
      << cw;
  // A table in energy-dispersive mode: the bar and the formula stand on lines of their own.
  J.Control.Res(1) = 4;
  J.Control.Uni(1) = 2;
  r.Table_N = 1;
  r.Table_X[0] = 12.5, r.Table_HG[0] = 0.1, r.Table_HL[0] = 0.02;
  // The listing is added to, not replaced, so the checks below look for text that only this second
  // call can have written.
  Write_Resolution_Info(J, 1);
  const std::string t = listing();
  EXPECT_NE(t.find(" =>    Zero-inst:    0.00000\n |\n =>    StE1-inst:    0.00000\n"
                   "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2\n"),
            std::string::npos);
  // The lone blank near the end is the closing line of the table, which holds one space and is not
  // empty.
  EXPECT_NE(t.find("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW\n\n     12.5000        0.100000       0.020000\n \n"),
            std::string::npos)
      << t;
}

TEST_F(Resolution, ListingOfTimeOfFlightModelsAndTheirTables) {
  auto& J = job::Current();
  auto& r = J.Control.Resolution_Params(1);
  J.Control.Uni(1) = 1;
  J.Control.Res(1) = 5;
  // Selects the profile function with the extra Kappa heading; the table flags are still off, so
  // the ordinary alpha and beta lines follow it.
  J.Control.Npr(1) = 13;
  r.Alpha0_i = 0.25;
  r.Sig1_i = 2.0;
  Write_Resolution_Info(J, 1);
  std::string out = listing();
  // Both alpha headings without tables, coefficients kept.
  EXPECT_NE(out.find("      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i\n\n"
                     "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i\n"
                     "       0.25000       0.00000       0.00000       0.00000\n"),
            std::string::npos)
      << out;
  EXPECT_DOUBLE_EQ(r.Alpha0_i, 0.25);
  // Tables replace the coefficients they stand for, also where the listing leaves them out
  // (profile function 7, model 6), so that the instrumental width is not counted twice.
  for (const auto& [res, npr] : {std::pair{5, 9}, std::pair{5, 7}, std::pair{6, 9}}) {
    // Both numbers in one trace value: 509 stands for model 5 with profile function 9.
    SCOPED_TRACE(res * 100 + npr);
    J.Control.Res(1) = res;
    J.Control.Npr(1) = npr;
    // Set again in each pass, because the previous pass has zeroed them and the checks would
    // otherwise hold without any work done.
    r.Alpha0_i = 0.25;
    r.Sig1_i = 2.0;
    r.Sig_Gam_Table = r.Alf_Bet_Table = true;
    r.Range_Given = true;
    J.Control.TOF_Range1(1) = 1000;
    J.Control.TOF_Range2(1) = 20000;
    Write_Resolution_Info(J, 1);
    EXPECT_EQ(r.Alpha0_i, 0.0);
    EXPECT_EQ(r.Sig1_i, 0.0);
  }
  out = listing();
  // Only the pass with model 5 and profile function 9 can have printed this text; the other two
  // zero the coefficients without listing a table.
  EXPECT_NE(out.find("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! "),
            std::string::npos);
  // Each limit takes 12 columns with 2 decimals, which accounts for the blanks inside the
  // brackets.
  EXPECT_NE(out.find("  => Time of flight limited to the range: [     1000.00 ,     20000.00] microseconds"),
            std::string::npos);
}

}  // namespace
}  // namespace tavrel
