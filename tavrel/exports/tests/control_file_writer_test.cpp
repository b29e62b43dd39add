/*
 * Checks the text that the control file writer makes from the job model, and that the reader's
 * templates accept it. Most tests fill the model with one of two PbSO4 jobs, change a few members,
 * call Control_File_Lines and look up a data line through the comment line above it. The writer
 * also changes the model (signs, units, dropped parameters), so several tests look at the model
 * afterwards or write twice to see that a conversion is not repeated. The later tests go through
 * Write_Control_File to disk, and the last one reads the written file back and compares model
 * snapshots. The model is shared by the tests through job::Current(), so a test fills it anew
 * before it changes anything.
 */
#include "tavrel/exports/control_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <system_error>

#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/exports/tests/writer_fixtures.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/tests/test_support.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {
namespace {

using testing::fill_pbso4_neutrons;
using testing::fill_pbso4_xray;
using Lines = std::vector<std::string>;

// The blank-separated words of a data line, when the reader's template accepts it (empty
// when it does not).
std::vector<std::string> read_as(const std::string& line, const std::string& tmpl) {
  // The template must accept the line, but the words are counted by blanks alone. The count can
  // therefore exceed the template's length when a note follows the numbers, and it falls short
  // when two fields run together without a blank, which is how the size checks notice fused
  // numbers.
  std::string buffer = line, format;
  KSX_String_Utilities::init_findfmt();
  KSX_String_Utilities::FindFMT(0, buffer, tmpl, format);
  if (KSX_String_Utilities::FindFMT_Error_Number != 0) return {};
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Index of the first line that starts with text at or after from, or -1.
int find_line(const Lines& lines, const std::string& text, int from = 0) {
  // rfind with position 0 compares only the start of the line, so text in the middle of a line
  // does not count as a match. Callers test the result with >= 0 for a line that must be there and
  // < 0 for one that must not.
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(text, 0) == 0) return i;
  return -1;
}

// The line after the first line that starts with comment.
std::string after(const Lines& lines, const std::string& comment, int offset = 1) {
  // A missing comment, or an offset beyond the last line, gives a marker text instead of an index
  // error. An exact comparison then fails with the name of the comment in its message. In the
  // usual pair of value line and code line, offset 1 is the values and offset 2 the codes.
  const int i = find_line(lines, comment);
  if (i < 0 || i + offset >= static_cast<int>(lines.size())) return "<missing: " + comment + ">";
  return lines[i + offset];
}

// A field that is not there gives -9999, a number no test expects, so a short line shows up as a
// failed comparison.
double num(const std::vector<std::string>& w, std::size_t i) { return i < w.size() ? std::stod(w[i]) : -9999.0; }

TEST(ControlFileWriter, XrayJobWritesTheReadersLayout) {
  fill_pbso4_xray();
  // The expected lines are compared character by character, since the widths of the fields are
  // part of what is tested. A code is ten times the parameter number plus the multiplier: 21.00 is
  // parameter 2 with multiplier 1, and the cell codes 31, 41 and 51 are the parameters 3, 4 and 5.
  const Lines l = Control_File_Lines(job::Current(), 0, 0);
  EXPECT_EQ(l[0], "PbSO4 X-rays (Cu Ka1/Ka2), TCH pseudo-Voigt");
  EXPECT_EQ(l[1], "! Current global Chi2 (Bragg contrib.) =      2.310    ");
  EXPECT_EQ(l[2], "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)");
  EXPECT_EQ(l[3], "W_PAT   1.000");
  EXPECT_EQ(after(l, "!Nph Dum Ias Nre Cry Opt Aut"), "   1   0   0   0   0   0   0");
  EXPECT_EQ(after(l, "!Job Npr Nba Nex Nsc Nor"), "   0   7   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1");
  EXPECT_EQ(after(l, "!File names of data(patterns) files"), "PBSO4.XRA");
  EXPECT_EQ(after(l, "! Lambda1  Lambda2    Ratio"), " 1.540560 1.544330  0.50000   70.000  8.0000  0.8000  0.0000    0.00    0.0000  0.0000");
  EXPECT_EQ(after(l, "!NCY  Eps  R_at"), " 15  0.10  1.00  1.00  1.00  1.00 ");
  EXPECT_EQ(after(l, "!     Thmin       Step       Thmax"), "    10.0000   0.020000   130.0000   0.000   0.000");
  EXPECT_EQ(after(l, "!  Zero    Code    SyCos"), " -0.04120   21.00  0.00000    0.00  0.00000    0.00 1.540560    0.00   0");
  EXPECT_EQ(after(l, "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)"),
            "     212.500     -31.200      45.000     -12.700       3.100       0.450");
  // The codes stand one line below the values, in the same columns: 231 to 281 are the parameters
  // 23 to 28 for the six coefficients.
  EXPECT_EQ(after(l, "!   Background coefficients/codes", 2), "      231.00      241.00      251.00      261.00      271.00      281.00");
  EXPECT_EQ(after(l, "!Nat Dis Ang Jbt Isy Str Furth"), "   5   0   0   0   0   0   0          0.0000   0   0");
  EXPECT_EQ(after(l, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1"), "   0   7    0      0      0");
  EXPECT_EQ(after(l, "! Pr1    Pr2    Pr3   Brind."), "  0.000  0.000  1.000  1.000  0.000  0.000  0.000");
  EXPECT_GE(find_line(l, "P n m a                  <--Space group symbol"), 0);
  EXPECT_EQ(after(l, "!Atom   Typ       X        Y        Z     Biso"),
            "Pb     PB      0.18790  0.25000  0.16730  1.30000   0.50000   0   0   0    0");
  EXPECT_EQ(after(l, "!Atom   Typ       X        Y        Z     Biso", 2), "                 71.00     0.00    81.00    91.00      0.00");
  EXPECT_EQ(after(l, "!  Scale        Shape1      Bov      Str1"), "  1.4258       0.00000   0.00000   0.00000   0.00000   0.00000       0");
  EXPECT_EQ(after(l, "!       U         V          W           X   "),
            "   0.015200  -0.013100   0.006200   0.032100   0.012000   0.000000   0.000000    0");
  EXPECT_EQ(after(l, "!     a          b         c        alpha"), "   8.479700   5.397800   6.956900  90.000000  90.000000  90.000000");
  EXPECT_EQ(after(l, "!     a          b         c        alpha", 2), "   31.00000   41.00000   51.00000    0.00000    0.00000    0.00000");
  EXPECT_EQ(after(l, "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L"),
            "  0.00000  0.00000  0.05120  0.01210  0.00000  0.00000  0.02340  0.01500");
  EXPECT_EQ(after(l, "!Mat Pcr NLI Rpa Sym Sho"), "   0   1   0   0   0   0");
  // The count has to agree with the highest parameter number in use, which is why the tests that
  // drop a parameter expect it to go down with the codes.
  EXPECT_GE(find_line(l, "      34    !Number of refined parameters"), 0);
}

TEST(ControlFileWriter, NeutronJobWritesPointsLimitsAndConstraint) {
  fill_pbso4_neutrons();
  const Lines l = Control_File_Lines(job::Current(), 0, 0);
  // Eight background points with their codes, then the refined-parameter count.
  const int pts = find_line(l, "!2Theta/TOF/E(Kev)   Background  for Pattern#  1");
  // An assertion and not an expectation, because the index is used to address the following lines
  // and -1 would point at the wrong ones.
  ASSERT_GE(pts, 0);
  for (int i = 1; i <= 8; ++i) {
    const auto w = read_as(l[pts + i], "fff");
    ASSERT_EQ(w.size(), 3u) << l[pts + i];
    // The points lie 20 apart from 10 to 150. The code of point i belongs to parameter 40 + i, so
    // the first reads 411 and the last 481.
    EXPECT_DOUBLE_EQ(num(w, 0), 10.0 + 20.0 * (i - 1));
    EXPECT_DOUBLE_EQ(num(w, 2), 10.0 * (40 + i) + 1.0);
  }
  EXPECT_EQ(l[pts + 9], "! ");
  // No coefficient lines for an interpolated background.
  EXPECT_LT(find_line(l, "!   Background coefficients/codes"), 0);
  // A limits line starts with the parameter number, here 7 and 31, and ends with the parameter's
  // name.
  EXPECT_EQ(after(l, "! Limits for selected parameters :"), "   7      0.1000      0.3000      0.0000   0  X_Pb_ph1");
  EXPECT_EQ(after(l, "! Limits for selected parameters :", 2), "  31      8.0000      9.0000      0.0000   0  Cell_A_ph1_pat1");
  EXPECT_EQ(after(l, "!  Set of  1 linear restraints:", 2),
            "occS_O    2        1.000000        0.010000          -> Current calculated value:         0.998000");
  // Below the header of the block, offset 2 is the name line of the restraint and offset 3 its
  // coefficients, as pairs of coefficient and parameter number. The pairs here refer to the
  // parameters 12 and 13.
  const auto w = read_as(after(l, "!  Set of  1 linear restraints:", 3), "fifi");
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[1], "12");
  EXPECT_EQ(w[3], "13");
  // Shape1 of the pseudo-Voigt with its code.
  const auto s = read_as(after(l, "!  Scale        Shape1"), "ffffffi");
  EXPECT_DOUBLE_EQ(num(s, 1), 0.35);
  EXPECT_DOUBLE_EQ(num(read_as(after(l, "!  Scale        Shape1", 2), "ffffff"), 1), 271.0);
}

// A multiplier halved at a limit again and again: the code field keeps it while its decimals
// show it, else the place is written fixed and the parameter, left without a place, is dropped
// with the numbers above it moved down.
TEST(ControlFileWriter, MultiplierTooSmallForItsFieldIsWrittenFixed) {
  // With three decimals 1/1024 = 0.00098 still rounds to 0.001 and the code stays 320.001. 1/2048
  // = 0.00049 rounds to nothing, so parameter 32 goes, Y moves from 331 to 321 and the count from
  // 34 to 33. The zero shift is parameter 2 and has two decimals, so 0.006 survives as 20.01 while
  // 0.004 does not. When both go, Y moves down twice, to 311, and 32 parameters are left.
  auto& J = job::Current();
  const struct {
    double x_multiplier;  // X of the widths line, three decimals
    double zero_multiplier;  // zero shift, two decimals
    const char* x_code;
    const char* y_code;
    const char* zero_code;
    int count;
  } cases[] = {
      {1.0 / 1024, 1.0, "320.001", "331.000", "21.00", 34},
      {1.0 / 2048, 1.0, "0.000", "321.000", "21.00", 33},
      {-1.0 / 4096, 1.0, "0.000", "321.000", "21.00", 33},
      {1.0, 0.006, "321.000", "331.000", "20.01", 34},
      {1.0, -0.004, "311.000", "321.000", "0.00", 33},
      {1.0 / 4096, 0.004, "0.000", "311.000", "0.00", 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("X ") + c.x_code + ", zero " + c.zero_code);
    // The model is filled again for each case, because writing renumbers the codes in it and the
    // next case starts from the parameters 32 and 2.
    fill_pbso4_xray();
    // The sign of a multiplier belongs to the whole code: -1/4096 on parameter 32 is held as -(320
    // + 1/4096). Adding the signed multiplier to 320 would give 319.99976, which belongs to
    // another parameter number.
    const double x = 320.0 + std::fabs(c.x_multiplier);
    J.Control.Phase_Pattern_Params.Code(1, 15, 1) = c.x_multiplier < 0 ? -x : x;
    const double z = 20.0 + std::fabs(c.zero_multiplier);
    J.Control.Pattern_Params.Code(1, 1) = c.zero_multiplier < 0 ? -z : z;
    const Lines l = Control_File_Lines(J, 0, 0);
    // The Y code is checked along with X since it belongs to the next parameter and shows whether
    // the numbers above a dropped one were moved.
    const auto codes = read_as(after(l, "!       U         V          W           X", 2), "fffffff");
    ASSERT_EQ(codes.size(), 7u);
    EXPECT_EQ(codes[3], c.x_code);
    EXPECT_EQ(codes[4], c.y_code);
    EXPECT_EQ(read_as(after(l, "!  Zero    Code"), "ffffffffi").at(1), c.zero_code);
    EXPECT_GE(find_line(l, "      " + std::to_string(c.count) + "    !Number of refined parameters"), 0);
  }
}

// Dropping a parameter renumbers what refers to it: its limits line goes (Nre one less), the
// later limits and the linear restraints follow; one warning names it.
TEST(ControlFileWriter, DroppedParameterLeavesNoHole) {
  auto& J = job::Current();
  fill_pbso4_neutrons();
  // 70.00024 prints as 70.00 in a field of two decimals, so the multiplier is lost and parameter 7
  // has to be dropped. It has a limits line of its own, which makes it the case where something
  // else refers to the dropped number.
  job::Current().Control.Atom_Params.Code(1, 1) = 70.0 + 1.0 / 4096;  // X_Pb, parameter 7
  testing::Captured_Console console;
  const Lines l = Control_File_Lines(J, 0, 0);
  EXPECT_EQ(read_as(after(l, "!Nph Dum Ias Nre Cry Opt Aut"), "iiiiiii").at(3), "1");
  // The limits line of parameter 7 is gone, so the second one comes first, and its number went
  // from 31 to 30. The next line is already a comment, so the list ends there.
  EXPECT_EQ(after(l, "! Limits for selected parameters :"), "  30      8.0000      9.0000      0.0000   0  Cell_A_ph1_pat1");
  EXPECT_EQ(after(l, "! Limits for selected parameters :", 2).rfind("!", 0), 0u);
  const auto w = read_as(after(l, "!  Set of  1 linear restraints:", 3), "fifi");
  ASSERT_EQ(w.size(), 4u);
  // The restraint on the parameters 12 and 13 follows them to 11 and 12. Left as they were, the
  // numbers would tie the parameters that have moved into those places.
  EXPECT_EQ(w[1], "11");
  EXPECT_EQ(w[3], "12");
  EXPECT_GE(find_line(l, "      39    !Number of refined parameters"), 0);
  // Pb: x fixed, z (parameter 8) now 7.
  const auto pb = read_as(after(l, "Pb "), "fffff");
  ASSERT_GE(pb.size(), 3u);
  EXPECT_EQ(num(pb, 0), 0.0);
  EXPECT_EQ(num(pb, 2), 71.0);
  // Writing only collects the dropped parameters and this call prints them. The message uses the
  // number the parameter had before the renumbering, 7, and the single console line shows that the
  // moved parameters are not reported too.
  Report_Fixed_Multipliers(J);
  EXPECT_TRUE(console.has_line(
      " => WARNING! Multiplier of parameter no.   7 (X_Pb_ph1) too small for its code field: written as fixed"));
  EXPECT_EQ(console.lines.size(), 1u);
}

// Lines that the reader could not read back as written, each mended: a setting on top of the
// X-ray job, the line to look at (the one after a comment, or a predicate on all lines) and
// what must hold.
struct Fault_Case {
  // The name becomes part of the test name, so it must be unique within its table and made of
  // letters and digits.
  const char* name;
  // Runs when the test runs and not when the table is built, so it changes the model that the test
  // has just filled.
  std::function<void()> setup;
  std::function<void(const Lines&)> check;
};

// One test body serves two tables, fault_cases and block_cases, which are added further down under
// different prefixes.
class WriterFaults : public ::testing::TestWithParam<Fault_Case> {};

TEST_P(WriterFaults, LineReadsBack) {
  // The filling comes first, because a setup names only what differs from the X-ray job and relies
  // on the rest, and because the case before has left its changes in the shared model.
  fill_pbso4_xray();
  GetParam().setup();
  GetParam().check(Control_File_Lines(job::Current(), 0, 0));
}

const Fault_Case fault_cases[] = {
    {"SplineBackgroundOf120PointsKeepsItsSignAndCodes",
     [] {
       // The model holds the count of background points and its sign apart, 120 and -1, and the
       // line has to show them together as -120. The code of point i is in slot 13 + i, so the
       // last one, in slot 133, is 1201 for parameter 120.
       auto& J = job::Current();
       J.Control.Nba(1) = 120;
       J.Control.Nba_Sign(1) = -1;
       for (int i = 1; i <= 120; ++i) {
         J.Control.Bkg_Pos(i, 1) = 10.0 + i;
         J.Control.Pattern_Params.Code(13 + i, 1) = 10.0 * i + 1.0;
       }
     },
     [](const Lines& l) {
       // The template has 14 integers, but the note "!-> Patt#: 1" at the end adds three words,
       // which makes 17. With "-120" filling its field of four, a missing blank would join it to
       // the Npr before it and leave 16.
       const auto w = read_as(after(l, "!Job Npr Nba Nex Nsc Nor"), "iiiiiiiiiiiiii");
       ASSERT_EQ(w.size(), 17u);
       EXPECT_EQ(w[2], "-120");
       const int pts = find_line(l, "!2Theta/TOF/E(Kev)");
       ASSERT_GE(pts, 0);
       EXPECT_DOUBLE_EQ(num(read_as(l[pts + 120], "fff"), 2), 1201.0);
     }},
    {"ClassicFlagLineWithNegativeThreeDigitNba",
     [] {
       // The classic layout needs both the flag and a title that begins with COMM. -100 fills a
       // field of four, and the 7 after it shows that the next field is still read as its own
       // number.
       auto& J = job::Current();
       J.Control.Title = "COMM classic layout";
       J.Reader.Single_Layout = true;
       J.Control.Nba(1) = 100;
       J.Control.Nba_Sign(1) = -1;
       J.Control.Nex(1) = 7;
     },
     [](const Lines& l) {
       // This flag line has 19 integers and no note behind them, so words and template agree in
       // number.
       const auto w = read_as(after(l, "!Job Npr Nph Nba Nex Nsc Nor Dum"), "iiiiiiiiiiiiiiiiiii");
       ASSERT_EQ(w.size(), 19u);
       EXPECT_EQ(w[3], "-100");
       EXPECT_EQ(w[4], "7");
       EXPECT_EQ(find_line(l, "! Files => DAT-file: PBSO4.XRA,  PCR-file: pbso4x"), 2);
       // One cycle and range line, and the 17 output flags.
       EXPECT_EQ(read_as(after(l, "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin"), "iffffffffff").size(), 11u);
       EXPECT_EQ(read_as(after(l, "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3"), "iiiiiiiiiiiiiiiii").size(), 17u);
       EXPECT_LT(find_line(l, "NPATT"), 0);
     }},
    {"PreferredOrientationWithNegativeAndLargeComponents",
     [] {
       // The direction and RMua share one line of seven-character fields with three decimals.
       // 123.500 fills such a field completely and would touch the number before it if no blank
       // were added.
       auto& J = job::Current();
       J.Reader.Pref_Axis(1, 1, 1, 1) = -1.0;
       J.Reader.Pref_Axis(1, 1, 1, 2) = 0.25;
       J.Reader.Pref_Axis(1, 1, 1, 3) = 10.5;
       J.Reader.RMua(1, 1) = 123.5;
     },
     [](const Lines& l) {
       const auto w = read_as(after(l, "! Pr1    Pr2    Pr3   Brind."), "fffffff");
       ASSERT_EQ(w.size(), 7u);
       EXPECT_DOUBLE_EQ(num(w, 0), -1.0);
       EXPECT_DOUBLE_EQ(num(w, 1), 0.25);
       EXPECT_DOUBLE_EQ(num(w, 2), 10.5);
       EXPECT_DOUBLE_EQ(num(w, 4), 123.5);
     }},
    {"ClassicPhaseLineKeepsTheDirection",
     [] {
       // The classic layout has the direction on the phase line itself, as the fourth to sixth
       // field, while RMua moves to the line that More = 1 switches on.
       auto& J = job::Current();
       J.Control.Title = "COMM classic layout";
       J.Reader.Single_Layout = true;
       J.Reader.Pref_Axis(1, 1, 1, 1) = -1.0;
       J.Reader.Pref_Axis(1, 1, 1, 2) = 0.25;
       J.Control.Phase_Flags(1).More = 1;
       J.Reader.Brind(1, 1) = 1.0;
       J.Reader.RMua(1, 1) = 100.25;
     },
     [](const Lines& l) {
       const auto w = read_as(after(l, "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt"), "iiifffiiiiifiii");
       ASSERT_EQ(w.size(), 15u);
       EXPECT_DOUBLE_EQ(num(w, 3), -1.0);
       EXPECT_DOUBLE_EQ(num(w, 4), 0.25);
       const auto m = read_as(after(l, "!Jvi Jdi Hel Sol Mom Ter  Brind"), "iiiiiiffffiiii");
       ASSERT_EQ(m.size(), 14u);
       EXPECT_DOUBLE_EQ(num(m, 7), 100.25);
     }},
    {"EighteenCharacterLimitNameIsWrittenWhole",
     [] {
       // ILI lists the parameter number of each limits line, while the limits and the name are
       // stored under that parameter number. Entry 1 therefore points to parameter 12, whose
       // members are set here.
       auto& J = job::Current();
       J.Control.Nre = 1;
       J.Arrays.ILI(1) = 12;
       J.Arrays.VLIM1(12) = -1.5;
       J.Arrays.VLIM2(12) = 2.5;
       J.Arrays.NAMPAR(12) = "Biso_O3_ph1_pat1xy";
     },
     [](const Lines& l) {
       const std::string line = after(l, "! Limits for selected parameters :");
       EXPECT_EQ(line, "  12     -1.5000      2.5000      0.0000   0  Biso_O3_ph1_pat1xy");
       // Five numbers match the template and the name follows as the sixth word, with all of its
       // 18 characters.
       const auto w = read_as(line, "ifffi");
       ASSERT_EQ(w.size(), 6u);
       EXPECT_EQ(w[5], "Biso_O3_ph1_pat1xy");
     }},
    {"LinearRestraintOnParameter123",
     [] {
       // A three-digit parameter number tests the width of the integer field, and the second
       // restraint has a name but no coefficients.
       auto& J = job::Current();
       J.Control.NLI = 2;
       Linear_Constraint r;
       r.Name = "sumocc";
       r.N = 2;
       r.Coeff = {1.0, -0.5};
       r.Param = {123, 7};
       Linear_Constraint empty;
       empty.Name = "none";
       J.Reader.Linear_Constraints = {r, empty};
     },
     [](const Lines& l) {
       // Each restraint takes two lines, name and coefficients. The first has i + 2 and i + 3, the
       // second i + 4 and i + 5.
       const int i = find_line(l, "!  Set of  2 linear restraints:");
       ASSERT_GE(i, 0);
       const auto w = read_as(l[i + 3], "fifi");
       ASSERT_EQ(w.size(), 4u) << l[i + 3];
       EXPECT_EQ(w[1], "123");
       EXPECT_DOUBLE_EQ(num(w, 2), -0.5);
       // A restraint without coefficients still has a (non-blank) coefficient line.
       EXPECT_FALSE(read_as(l[i + 5], "fi").empty()) << l[i + 5];
     }},
    {"SignedNtDecidesTheBetaLines",
     [] {
       // The sign of N_t matters: -5 asks for form-factor lines, 2 for betas, and -2 must not be
       // taken for 2 by its magnitude.
       auto& J = job::Current();
       J.Control.Atom_N_t(1) = -5;
       J.Control.Atom_N_t(2) = -2;
       J.Control.Atom_N_t(3) = 2;
     },
     [](const Lines& l) {
       // The offsets count the lines. Pb has two lines, a comment and four form-factor lines, so S
       // starts at pb + 7. S has just its two lines, so O1 starts at pb + 9, and its betas follow
       // at pb + 11.
       const int pb = find_line(l, "Pb ");
       ASSERT_GE(pb, 0);
       EXPECT_EQ(l[pb + 2], "! Form-factor refinable parameters");
       // Two form-factor line pairs and no betas, then the next atom.
       EXPECT_EQ(l[pb + 7].rfind("S  ", 0), 0u) << l[pb + 7];
       EXPECT_EQ(l[pb + 9].rfind("O1 ", 0), 0u) << l[pb + 9];
       EXPECT_EQ(read_as(l[pb + 11], "ffffff").size(), 6u);  // betas of O1 (N_t = 2)
     }},
    {"LorentzianStrainOnlyWithAStrainModel",
     [] {
       // Str = 1 asks for the general strain parameters. The line with the Lorentzian coefficient
       // belongs to a strain model, and with model 0 it would be one line more than the reader
       // takes, shifting what comes after it.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).More = 1;
       J.Control.Phase_Flags(1).Str = 1;
       J.Control.Phase_Flags(1).Strain_Model = 0;
     },
     [](const Lines& l) {
       EXPECT_LT(find_line(l, "!  Lorentzian strain coeff.+ code "), 0);
       EXPECT_GE(find_line(l, "! 12 General strain parameters:"), 0);
     }},
    {"SelectiveSizeRulesNotWrittenForStr3",
     [] {
       // Size_Model = -3 would call for the selective rules, but Str = 3 takes the size from the
       // quadratic form. The value in slot 51 could then go out twice, as LorSiz on the widths
       // line and in the form.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).More = 1;
       J.Control.Phase_Flags(1).Str = 3;
       J.Control.Phase_Flags(1).Size_Model = -3;
       J.Control.Phase_Pattern_Params.Value(1, 51, 1) = 0.02;
     },
     [](const Lines& l) {
       EXPECT_LT(find_line(l, "! Selective Size-Broadening:"), 0);
       // LorSiz is written as 0 under a selective size model; the quadratic form of Str 3 carries
       // slot 51.
       const auto w = read_as(after(l, "!       U         V          W"), "fffffffi");
       EXPECT_DOUBLE_EQ(num(w, 6), 0.0);
       EXPECT_GE(find_line(l, "! Generalised size parameters (quadratic form):"), 0);
     }},
    {"OtherSizeHarmonicsGetTheirSixCoefficients",
     [] {
       // Slot 53 is expected as the third coefficient, so the line starts at slot 51.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Size_Model = 25;
       J.Control.Phase_Pattern_Params.Value(1, 53, 1) = 0.125;
     },
     [](const Lines& l) {
       const auto w = read_as(after(l, "!   Size coefficients 1 to 6"), "ffffff");
       ASSERT_EQ(w.size(), 6u);
       EXPECT_DOUBLE_EQ(num(w, 2), 0.125);
     }},
    {"ShiftLinesOnlyForSol1",
     [] {
       // ModS is set although Sol is 2, so a writer that looked at ModS alone would put out the
       // shift lines.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).More = 1;
       J.Control.Phase_Flags(1).Sol = 2;
       J.Control.ModS(1) = 1;
     },
     [](const Lines& l) {
       EXPECT_LT(find_line(l, "!   Shift1    Shift2    Shift3    ModS"), 0);
       // The text may stand anywhere in a line, so find is used here and not find_line, which
       // looks at the start only.
       EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) {
                   return s.find("Shift-cos(1)") != std::string::npos;
                 }),
                 0);
     }},
    {"StrainColumnsZeroForStr2",
     [] {
       // Slot 18 is the Str1 column. It gets a value and a code, since both lines must show 0
       // there with Str = 2.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).More = 1;
       J.Control.Phase_Flags(1).Str = 2;
       J.Control.Phase_Pattern_Params.Value(1, 18, 1) = 0.5;
       J.Control.Phase_Pattern_Params.Code(1, 18, 1) = 301.0;
     },
     [](const Lines& l) {
       EXPECT_DOUBLE_EQ(num(read_as(after(l, "!  Scale        Shape1"), "ffffffi"), 3), 0.0);
       EXPECT_DOUBLE_EQ(num(read_as(after(l, "!  Scale        Shape1", 2), "ffffff"), 3), 0.0);
     }},
    {"TimeOfFlightZeroLineEndsWithMore",
     [] {
       // The zero line of this pattern kind has nine fields: the bank angle is the seventh and the
       // More flag the last. More = 1 announces the microabsorption lines, so the flag and the
       // block must appear together.
       auto& J = job::Current();
       J.Control.Uni(1) = 1;
       J.Reader.Pattern_More(1) = 1;
       J.Reader.Bank_Angle(1) = 145.0;
       J.Control.Pattern_Params.Value(2, 1) = 7000.123;
     },
     [](const Lines& l) {
       const auto w = read_as(after(l, "!    Zero    Code      Dtt1    Code"), "ffffffffi");
       ASSERT_EQ(w.size(), 9u);
       EXPECT_DOUBLE_EQ(num(w, 6), 145.0);
       EXPECT_EQ(w[8], "1");
       EXPECT_GE(find_line(l, "! Microabsorption coefficients for Pattern#  1"), 0);
     }},
    {"ScatteringTablesFollowTheReadersRules",
     [] {
       // Entry 1 is filled to 59 pairs, the most the reader takes, and entry 2 is of a kind that
       // has no pairs.
       auto& J = job::Current();
       J.Control.Nsc(1) = -2;
       J.Control.Scatt_Factor_Names(1, 1) = "Pb";
       J.Reader.Scatt_Entries(1, 1).Count = 59;
       for (int i = 1; i <= 59; ++i) J.Reader.Scatt_Entries(1, 1).X[static_cast<std::size_t>(i - 1)] = 0.01 * i;
       J.Control.Scatt_Factor_Names(2, 1) = "S";
       J.Reader.Scatt_Entries(2, 1).Kind = 2;
     },
     [](const Lines& l) {
       // Header at i, name at i + 1 and the 59 pairs at i + 2 to i + 60, so the next entry must
       // start at i + 61. An end line after the pairs would move it to i + 62.
       const int i = find_line(l, "! Additional scattering factors for Pattern#  1");
       ASSERT_GE(i, 0);
       EXPECT_EQ(l[i + 1].rfind("Pb", 0), 0u);
       // 59 pairs and no end line (the reader stops at 59), then the kind-2 entry alone.
       EXPECT_EQ(l[i + 61].rfind("S ", 0), 0u) << l[i + 61];
       EXPECT_EQ(l[i + 62], "!");
     }},
    {"RangeLinesFollowEachPatternsLs2",
     [] {
       // Only the second pattern gets Ls2 = 4, so a range line for pattern 1 would come from
       // looking at the wrong pattern. Contrib is 0 for phase 1 in the new pattern, for which the
       // job has no profile data.
       auto& J = job::Current();
       J.Control.Pattern_Count = 2;
       J.Control.Contrib(1, 2) = 0;
       J.Control.Ls2(2) = 4;
       J.Control.X_Limit_1(2) = 20.0;
       J.Control.X_Limit_2(2) = 80.0;
     },
     [](const Lines& l) {
       EXPECT_LT(find_line(l, "!  2Th1/TOF1    2Th2/TOF2  Pattern # 1"), 0);
       EXPECT_EQ(after(l, "!  2Th1/TOF1    2Th2/TOF2  Pattern # 2"), "      20.000      80.000       1");
     }},
    {"RealImaginarySwitchOnOneLine",
     [] {
       // The switches alternate 0, 1, 0, 1, and all twelve have to stand on one line. The line
       // after them is already data and does not start with an exclamation mark.
       auto& J = job::Current();
       J.Control.Cry = 3;
       J.Control.Phase_Flags(1).Isy = -2;
       J.Control.Var_Real_Imag = 13;
       for (int k = 0; k < 12; ++k) J.Reader.Real_Imag_Switch[k] = k % 2;
     },
     [](const Lines& l) {
       const auto w = read_as(after(l, "! Coefficients for Real/Imag switch"), "iiiiiiiiiiii");
       EXPECT_EQ(w.size(), 12u);
       EXPECT_EQ(after(l, "! Coefficients for Real/Imag switch", 2).rfind("!", 0), std::string::npos);
     }},
    {"NegativeCryKeepsTheRangeOfAProfile",
     [] { job::Current().Control.Cry = -2; },
     [](const Lines& l) {
       // The reader takes pattern 1 of a negative Cry as a profile and reads its range line.
       EXPECT_EQ(read_as(after(l, "!     Thmin       Step       Thmax"), "fffff").size(), 5u);
     }},
    {"OtherPatternKindsKeepRangeAndZeroLines",
     [] { job::Current().Control.Uni(1) = 3; },
     [](const Lines& l) {
       // Pattern kind 3 uses the same range line of five numbers and the same zero line of nine as
       // the kind that the X-ray job has.
       EXPECT_EQ(read_as(after(l, "!     Thmin       Step       Thmax"), "fffff").size(), 5u);
       EXPECT_EQ(read_as(after(l, "!  Zero    Code    SyCos"), "ffffffffi").size(), 9u);
     }},
    {"AngleRestraintKeepsSignsAndSmallSigma",
     [] {
       // The components of -1.0 and the small sigma are the critical ones: a sign needs a place of
       // its own in the field, and 0.004 would become 0.00 with two decimals.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Ang = 1;
       Angle_Restraint r;
       r.Label1 = "O1";
       r.Label2 = "S";
       r.Label3 = "O2";
       r.Rot2 = 1;
       r.Rot3 = -3;
       r.Trans2 = {-1.0, 0.5, -0.5};
       r.Trans3 = {0.0, -1.0, 1.0};
       r.Angle = 109.47;
       r.Sigma = 0.004;
       J.Reader.Angle_Restraints(1) = {r};
     },
     [](const Lines& l) {
       // Three labels, two operator numbers, two translations of three components, the angle and
       // sigma make 13 words. Word 5 is the first component of Trans2 and word 12 is sigma.
       const auto w = read_as(after(l, "! Soft angle constraints:"), "444iiffffffff");
       ASSERT_EQ(w.size(), 13u) << after(l, "! Soft angle constraints:");
       EXPECT_DOUBLE_EQ(num(w, 5), -1.0);
       EXPECT_DOUBLE_EQ(num(w, 12), 0.004);
     }},
    {"AngleAndMomentBlocksFollowTheirOwnCounts",
     [] {
       // The two blocks have separate counts. With Ang = 0 and Mom = 1 the moment block must
       // appear without the angle block.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Ang = 0;
       J.Control.Phase_Flags(1).Mom = 1;
       J.Reader.Moment_Restraints(1) = {Moment_Restraint{"FE", 4.5, 0.1}};
     },
     [](const Lines& l) {
       EXPECT_LT(find_line(l, "! Soft angle constraints:"), 0);
       const auto w = read_as(after(l, "! Soft moment constraints:"), "2ff");
       ASSERT_EQ(w.size(), 3u) << after(l, "! Soft moment constraints:");
       EXPECT_DOUBLE_EQ(num(w, 1), 4.5);
     }},
    {"NoAtomBlockForIntensitiesFromAFile",
     [] {
       // More and Jdi are set so that the cell transformation would be due for an ordinary phase.
       // With Jbt = 3 neither it nor the atom block may be written.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Jbt = 3;
       J.Control.Phase_Flags(1).More = 1;
       J.Control.Phase_Flags(1).Jdi = 2;
     },
     [](const Lines& l) {
       EXPECT_LT(find_line(l, "!Atom   Typ"), 0);
       EXPECT_LT(find_line(l, "! Multiple Cell Transformation"), 0);
     }},
    {"CellTransformationOfAPhaseWithoutAtoms",
     [] {
       // The transformation depends on Jdi and not on the presence of atoms, so it must be written
       // when Nat is 0 as well.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Nat = 0;
       J.Control.Phase_Flags(1).More = 1;
       J.Control.Phase_Flags(1).Jdi = -2;
       J.Reader.Cell_Origin(1, 1) = 0.5;
       J.Reader.Cell_Origin(1, 2) = 0.0;
       J.Reader.Cell_Origin(1, 3) = -0.25;
     },
     [](const Lines& l) {
       EXPECT_LT(find_line(l, "!Atom   Typ"), 0);
       const int i = find_line(l, "! Transpose of IT convention");
       ASSERT_GE(i, 0);
       // Each of the three rows below the header has four numbers, the last one a component of the
       // origin. The third row therefore ends with the third component, -0.25.
       EXPECT_DOUBLE_EQ(num(read_as(l[i + 3], "ffff"), 3), -0.25);
     }},
    {"ExplicitOperatorCountMatchesTheStoredLines",
     [] {
       // Nsym in the model says 1, but two SYMM lines are stored. The line must say 2, the number
       // of operators that follow it, or the reader would stop before the second.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Isy = -1;
       J.Control.Phase_Flags(1).Jbt = 1;
       J.Control.Phase_Flags(1).Nsym = 1;  // reduced count kept by the reader
       J.Control.Phase_Flags(1).MagMat = 1;
       J.Reader.Sym_Lines(1) = {"SYMM  x,y,z", "MSYM  u,v,w, 0.0", "SYMM  -x,-y,z",
                                        "MSYM  -u,-v,w, 0.0"};
     },
     [](const Lines& l) {
       const auto w = read_as(after(l, "!Nsym Cen Laue MagMat"), "iiii");
       ASSERT_EQ(w.size(), 4u);
       EXPECT_EQ(w[0], "2");
     }},
    {"ValuesTooWideForTheirFieldAreWidenedNotStarred",
     [] {
       // Both numbers are longer than their usual fields. A fixed-width format would fill the
       // field with asterisks, which cannot be read back, so the search for an asterisk covers
       // every line of the file.
       auto& J = job::Current();
       J.Control.Cry = 3;
       J.Control.T_ini = 12345.678;
       J.Control.Phase_Pattern_Params.Code(1, 1, 1) = -12341.0;
     },
     [](const Lines& l) {
       EXPECT_DOUBLE_EQ(num(read_as(after(l, "! T_ini   Anneal  Accept"), "fffiii"), 0), 12345.678);
       for (const std::string& s : l) EXPECT_EQ(s.find('*'), std::string::npos) << s;
     }},
    {"AxesOnlyForTheModelsThatReadThem",
     [] {
       // Two axes are stored, but Nor = 4 is not a model whose axes are read, so their lines must
       // stay out.
       auto& J = job::Current();
       J.Control.Nor(1) = 4;
       J.Reader.Naxes(1, 1) = 2;
     },
     [](const Lines& l) { EXPECT_LT(find_line(l, "!    Pref-hkl"), 0); }},
    {"BasisIndicatorLineNeverBlank",
     [] {
       // With N_Bas = 0 there is no indicator to write, yet the line has to hold one integer. The
       // 1 for Nsym comes from the single SYMM line stored here.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Jbt = 1;
       J.Control.Phase_Flags(1).Isy = -2;
       J.Control.Phase_Flags(1).N_Bas = 0;
       J.Reader.Sym_Lines(1) = {"SYMM x,y,z", "BASR 1 0 0"};
     },
     [](const Lines& l) {
       EXPECT_EQ(read_as(after(l, "! Real(0)-Imaginary(1) indicator for Ci"), "i").size(), 1u);
       EXPECT_EQ(read_as(after(l, "! Nsym   Cen  Laue Ireps N_Bas"), "iiiii")[0], "1");
     }},
    {"CompactMagneticAtomsKeepSignsAndBetaDigits",
     [] {
       // Each value set here needs a place for its sign or more digits than usual: a beta of
       // 0.0012 loses its last digits when it is printed with three decimals.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Jbt = 1;
       J.Control.Atom_Imag(1) = 1;
       J.Control.Atom_Ikv(1) = 1;
       J.Control.Atom_Params.Value(1, 2) = -0.25;     // y
       J.Control.Atom_Params.Value(1, 4) = -0.5;      // Biso
       J.Control.Atom_Params.Value(1, 6) = -123.456;  // Rx
       J.Control.Atom_Params.Value(1, 13) = 0.0012;   // beta11
     },
     [](const Lines& l) {
       const int pb = find_line(l, "Pb ");
       ASSERT_GE(pb, 0);
       // After label, type and two integers come the parameters from slot 1 on, so slot n is word
       // n + 3: y is word 5, Biso word 7 and Rx word 9.
       const auto w = read_as(l[pb], "44iiffffffff");
       ASSERT_EQ(w.size(), 12u) << l[pb];
       EXPECT_DOUBLE_EQ(num(w, 5), -0.25);
       EXPECT_DOUBLE_EQ(num(w, 7), -0.5);
       EXPECT_DOUBLE_EQ(num(w, 9), -123.456);
       EXPECT_EQ(read_as(l[pb + 1], "ffffffff").size(), 8u);
       const auto b = read_as(l[pb + 2], "fffffff");
       ASSERT_EQ(b.size(), 7u);
       EXPECT_DOUBLE_EQ(num(b, 3), 0.0012);
     }},
    {"ExtinctionWithNegativeValuesInEForm",
     [] {
       // Small negative values lose digits in a field with a fixed number of decimals. The E form
       // keeps them, and the tolerances of 1e-9 and 1e-6 check that enough digits are left.
       auto& J = job::Current();
       J.Control.Irf(1, 1) = 4;
       J.Control.Phase_Pattern_Params.Value(1, 13, 1) = -0.01234;
       J.Control.Phase_Pattern_Params.Value(1, 14, 1) = -0.0456;
     },
     [](const Lines& l) {
       const auto w = read_as(after(l, "! Ext1       Ext2"), "fffffffi");
       ASSERT_EQ(w.size(), 8u) << after(l, "! Ext1       Ext2");
       EXPECT_NEAR(num(w, 0), -0.01234, 1e-9);
       EXPECT_NEAR(num(w, 1), -0.0456, 1e-6);
     }},
};

// The member name of the case is used as the last part of the test name, so a failure names the
// case and not a number.
INSTANTIATE_TEST_SUITE_P(ControlFileWriter, WriterFaults, ::testing::ValuesIn(fault_cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Blocks of other phase and pattern kinds, written from the model as the reader fills it.
const Fault_Case block_cases[] = {
    {"MagdomLinesGetTheCurrentPopulations",
     [] {
       // Three of the four command lines are domains that the writer counts. The one in small
       // letters is passed through as it is and takes no population, so the fourth line belongs to
       // domain 3.
       auto& J = job::Current();
       J.Control.Ncmd(1) = 4;
       J.Control.Cmd_Lines(1, 1) = "MAGDOM  x,y,z,+1 : 0.4 11.00";
       J.Control.Cmd_Lines(2, 1) = "MAGDOM  -x,y,-z,+1 : 0.4 21.00";
       J.Control.Cmd_Lines(3, 1) = "magdom  x,-y,z,+1";
       J.Control.Cmd_Lines(4, 1) = "MAGDOM  -x,-y,-z,+1 : 0.2 31.00";
       J.Control.Phase_Flags(1).MagDom_Set = 1;
       Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(1);
       d.Count = 3;
       d.Population(1, 1) = 0.5;
       d.Population(1, 2) = 0.3;
       d.Population(1, 3) = 0.2;
       d.Code(1, 1) = 11.0;
       d.Code(1, 2) = 21.0;
       d.Code(1, 3) = 31.0;
     },
     [](const Lines& l) {
       const int i = find_line(l, "COMMANDS");
       ASSERT_GE(i, 0);
       // The text behind the colon is replaced, not extended: 0.4 in the stored line becomes the
       // current 0.50000 of the domain. The last code goes from 31 to 0.
       EXPECT_EQ(l[i + 1], "MAGDOM  x,y,z,+1 :   0.50000   11.00");
       EXPECT_EQ(l[i + 2], "MAGDOM  -x,y,-z,+1 :   0.30000   21.00");
       EXPECT_EQ(l[i + 3], "magdom  x,-y,z,+1");
       EXPECT_EQ(l[i + 4], "MAGDOM  -x,-y,-z,+1 :   0.20000    0.00");  // the last domain fixed
       EXPECT_EQ(l[i + 5], "END COMMANDS");
     }},
    {"ModeFlagsInTheirShortestForm",
     [] {
       // The flags 1, 0, 2 are written behind their count, 3. Slot 98 holds the amplitude, and its
       // name is stored under the same slot number.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Jbt = 6;
       J.Control.Phase_Flags(1).Nat = 1;
       J.Control.Phase_Model_Data(1).Amp_Flags = {1, 0, 2};
       J.Control.Further_Param_Name(98, 1) = "GM1+(a)";
       J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.125;
       J.Control.Phase_Pattern_Params.Code(1, 98, 1) = 241.0;
     },
     [](const Lines& l) {
       // Flag by flag: the reader keeps a list whose first value lies in -2..2 as it reads it.
       EXPECT_EQ(after(l, "! Amplitudes of Symmetry Modes"), "A_MODES    3      1  0  2");
       EXPECT_EQ(after(l, "! Amplitudes of Symmetry Modes", 2), "      GM1+(a)             0.125000    241.000000");
     }},
    {"ShapeRecordOfTwelveTermsOnOneLine",
     [] {
       // The record line holds the kind, the number of terms and the nine matrix elements, 11
       // words. Twelve terms of three indices give the 36 integers of the next line.
       auto& J = job::Current();
       J.Control.Atom_Typ(1) = "SASH";
       J.Control.Atom_N_t(1) = 4;
       Shape_Record& r = J.Control.Shape_Records(1);
       r.Kind = "ylmp";
       r.Terms = 12;
       r.Matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
       for (int k = 0; k < 12; ++k) r.Index[k] = {k, 1, 0};
     },
     [](const Lines& l) {
       const int i = find_line(l, "ylmp");
       ASSERT_GE(i, 0);
       EXPECT_EQ(read_as(l[i], "4ifffffffff").size(), 11u);
       EXPECT_EQ(read_as(l[i + 1], std::string(36, 'i')).size(), 36u);
       // The reader takes the terms from one line of 36 integers.
       EXPECT_EQ(l[i + 2].rfind("S  ", 0), 0u) << l[i + 2];
     }},
    {"LaueSetBlockWithHistogramSpectrum",
     [] {
       // The spectrum has three points, with the wavelengths in Bkg_Pos and the fluxes in the
       // slots 41 to 43. The third point stands three lines below its header, with flux 30.
       auto& J = job::Current();
       J.Control.Uni(1) = 10;
       J.Control.Int(1) = 1;
       J.Control.Laue_Sets(1) = 2;
       J.Control.Inc_Spect(1) = 3;
       J.Control.Intensity_File_Names(1) = {"set1.int", "set2.int"};
       for (int i = 1; i <= 3; ++i) {
         J.Control.Bkg_Pos(i, 1) = 0.5 + i;
         J.Control.Pattern_Params.Value(40 + i, 1) = 10.0 * i;
         J.Control.Pattern_Params.Code(40 + i, 1) = 0.0;
       }
       J.Control.Thmin(1) = 0.05;
       J.Control.Thmax(1) = 0.8;
       J.Control.Delta_SinTL(1) = 0.01;
     },
     [](const Lines& l) {
       const auto w = read_as(after(l, "! Laue_Sets   Inc_Spect."), "iiiifff");
       ASSERT_EQ(w.size(), 7u);
       EXPECT_DOUBLE_EQ(num(w, 5), 0.8);
       EXPECT_EQ(after(l, "!   List of Intensity files:"), "     set1.int");
       EXPECT_EQ(after(l, "!   List of Intensity files:", 2), "     set2.int");
       EXPECT_DOUBLE_EQ(num(read_as(after(l, "!    Wavelength         Flux             Code", 3), "fff"), 1), 30.0);
       // No powder range or zero line for the integrated-data pattern.
       EXPECT_LT(find_line(l, "!     Thmin       Step       Thmax"), 0);
       EXPECT_LT(find_line(l, "!  Zero    Code"), 0);
     }},
    {"MultipoleAtomOfANuclearAndMagneticPhase",
     [] {
       // The frame line is given as text, and By_Atoms says that it names atoms. It must come back
       // unchanged, under the header that belongs to this form.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Jbt = 10;
       J.Control.Atom_Typ(1) = "MULT";
       J.Control.Atom_N_t(1) = 4;
       Multipole_Frame_Line& f = J.Control.Multipole_Frame_Lines(1);
       f.By_Atoms = true;
       f.Line = "  1  2  Pb  S  O1  O2";
       f.Exponents = {4, 4, 4, 4, 4, 4};
     },
     [](const Lines& l) {
       const int i = find_line(l, "!   A(00+)   Zed(s1)");
       ASSERT_GE(i, 0);
       EXPECT_NE(l[i + 1].find(" <-Multipole"), std::string::npos);
       // The position is checked as well as the presence, so a block missing or added between the
       // first and the last header is noticed.
       EXPECT_EQ(find_line(l, "!   A(42+)    A(43+)    A(44+)    Zed(4)"), i + 12);
       EXPECT_EQ(read_as(l[i + 13], "fffffff").size(), 7u);  // slots 47 to 53
       EXPECT_EQ(after(l, "! Exponents of Slater Functions"), "  4  4  4  4  4  4");
       EXPECT_EQ(after(l, "! Ia  Ip   Atom1"), "  1  2  Pb  S  O1  O2");
     }},
    {"FurtherPropagationVectorsOfAnAtom",
     [] {
       // Nki = 2 gives the atom a second set of parameters. Its first value is in slot 26, and its
       // two integers are stored under set number 2 in Atom_Dep and Atom_Dvek.
       auto& J = job::Current();
       J.Control.Phase_Flags(1).Jbt = 15;
       J.Control.Atom_N_t(1) = 1;
       J.Control.Atom_Nki(1) = 2;
       J.Control.Atom_Params.Value(1, 26) = -0.75;
       J.Control.Atom_Dep(2, 1) = 3;
       J.Control.Atom_Dvek(2, 1) = 2;
     },
     [](const Lines& l) {
       const int pb = find_line(l, "Pb ");
       ASSERT_GE(pb, 0);
       EXPECT_EQ(read_as(l[pb], "64iifffffii")[10], "2");
       EXPECT_NE(l[pb + 2].find(" <-MagPar"), std::string::npos);
       const auto w = read_as(l[pb + 6], "fffffffii");
       // The template has nine fields, and the note at the end of the line is the tenth word.
       ASSERT_EQ(w.size(), 10u) << l[pb + 6];
       EXPECT_DOUBLE_EQ(num(w, 0), -0.75);
       EXPECT_EQ(w[7], "3");
       EXPECT_EQ(w[8], "2");
     }},
    {"TwentyDomainsEndWithSixCodes",
     [] {
       // Nineteen fractions of 0.05 are stored for twenty domains. The last one is what remains of
       // 1: 1 - 19 * 0.05 = 0.05.
       auto& J = job::Current();
       J.Control.Irf(1, 1) = 4;
       J.Control.Phase_Flags(1).N_Domains = 20;
       // Fractions of domains 1 to 19 at the places of the scale factors Sc2 to Sc20.
       for (int s : {2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33})
         J.Control.Phase_Pattern_Params.Value(1, s, 1) = 0.05;
     },
     [](const Lines& l) {
       const int i = find_line(l, "!  Scale Factor + Domain Fractions ");
       ASSERT_GE(i, 0);
       EXPECT_EQ(l[i + 1], "!    Scale           Dom1        Dom2        Dom3        Dom4        Dom5");
       const int last = find_line(l, "!       Dom18       Dom19       Dom20");
       // The last group has three values, Dom18 to Dom20, while the code line below it keeps six
       // fields.
       ASSERT_GE(last, 0);
       EXPECT_EQ(read_as(l[last + 1], "fff").size(), 3u);
       EXPECT_EQ(read_as(l[last + 2], "ffffff").size(), 6u);
       EXPECT_DOUBLE_EQ(num(read_as(l[last + 1], "fff"), 2), 0.05);
     }},
};

// The same test body runs again for this table. The prefix must differ from that of the first
// table to keep the two sets of tests apart.
INSTANTIATE_TEST_SUITE_P(OtherBlocks, WriterFaults, ::testing::ValuesIn(block_cases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

// Signs kept as magnitudes in the model come back with their sign, and writing twice gives the
// same file and leaves the model as it was.
// The signs read go back into the model (Nba, Ratio, muR, Accept, marked steps), once: writing
// again gives the same file.
TEST(ControlFileWriter, SignedValuesGoBackIntoTheModel) {
  auto& J = job::Current();
  fill_pbso4_xray();
  J.Control.Nba(1) = 5;
  J.Control.Nba_Sign(1) = -1;  // Chebyshev
  J.Control.Lambda2_UVW(1) = 1;
  J.Control.Iabscor(1) = 4;
  J.Control.muR(1) = 0.3;
  J.Control.Phase_Flags(1).Nvk = 4;
  J.Control.Minus_K_Flag(1) = "Y";
  const Lines first = Control_File_Lines(J, 0, 0);
  // The first call has changed the model, for example Nba from 5 to -5. If the sign were applied
  // again the second text would differ.
  EXPECT_EQ(Control_File_Lines(J, 0, 0), first);
  EXPECT_EQ(read_as(after(first, "!Job Npr Nba Nex Nsc Nor"), "iii")[2], "-5");
  // Lambda2_UVW = 1 shows as a negative Ratio, and Iabscor = 4 as a negative muR.
  const auto lam = read_as(after(first, "! Lambda1  Lambda2    Ratio"), "ffffffffff");
  EXPECT_DOUBLE_EQ(num(lam, 2), -0.5);
  EXPECT_DOUBLE_EQ(num(lam, 6), -0.3);
  EXPECT_EQ(J.Control.Nba(1), -5);
  EXPECT_DOUBLE_EQ(J.Control.Ratio(1), -0.5);
  EXPECT_DOUBLE_EQ(J.Control.muR(1), -0.3);
  // The model counts a vector and its opposite as two. With the flag "Y" the four vectors are
  // written as -2, two pairs.
  EXPECT_EQ(read_as(after(first, "!Nat Dis Ang Jbt Isy Str Furth"), "iiiiiiifii")[8], "-2");
  const int bk = find_line(first, "!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials");
  ASSERT_GE(bk, 0);
  EXPECT_EQ(first[bk - 1], "!");
  EXPECT_EQ(read_as(first[bk + 7], "ffffff").size(), 6u);  // fourth group: slots 32 to 37

  // Simulated annealing: Accept and the steps of limit lines read negative.
  J.Control.Cry = 3;
  J.Control.Accept = 0.1;
  J.Reader.Accept_Negative = true;
  J.Control.Nre = 3;
  const double steps[3] = {0.0005, 0.2, 0.2}, marks[3] = {1.0, 1.0, 0.0};
  // The entries refer to the parameters 7, 8 and 9. The first two have a mark in VX and the third
  // has none, so only those two steps may turn negative.
  for (int e = 1; e <= 3; ++e) J.Arrays.ILI(e) = 6 + e, J.Arrays.DVX(e) = steps[e - 1], J.Arrays.VX(e) = marks[e - 1];
  J.Arrays.JPOUT(1) = 1;
  const Lines sa = Control_File_Lines(J, 0, 0);
  EXPECT_EQ(Control_File_Lines(J, 0, 0), sa);
  EXPECT_DOUBLE_EQ(num(read_as(after(sa, "! T_ini   Anneal  Accept"), "fffiii"), 2), -0.1);
  const std::string head = "! Limits for selected parameters (+ steps & BoundCond for SA):";
  // Four characters for the number, three fields of twelve and four for the last integer make 44,
  // which cuts off the name. The step 0.0005 comes out as 0.0010 with its sign, and the 1 at the
  // end is the JPOUT set above.
  EXPECT_EQ(after(sa, head).substr(0, 44), "   7      0.0000      0.0000     -0.0010   1");
  EXPECT_EQ(after(sa, head, 2).substr(0, 44), "   8      0.0000      0.0000     -0.2000   0");
  EXPECT_EQ(after(sa, head, 3).substr(0, 44), "   9      0.0000      0.0000      0.2000   0");
  EXPECT_DOUBLE_EQ(J.Control.Accept, -0.1);
  // The model holds what was written, -0.001, and not the 0.0005 it started from. The unmarked
  // step keeps its value and its sign.
  EXPECT_DOUBLE_EQ(J.Arrays.DVX(1), -0.001);
  EXPECT_DOUBLE_EQ(J.Arrays.DVX(3), 0.2);
}

// A single pattern keeps the classic layout only under a "COMM" title; any other title takes the
// multi-pattern layout and clears the classic flag of the model.
TEST(ControlFileWriter, ClassicLayoutOnlyUnderACommTitle) {
  auto& J = job::Current();
  for (const bool comm : {true, false}) {
    fill_pbso4_xray();
    J.Reader.Single_Layout = true;
    J.Control.Title = comm ? "COMM PbSO4" : "PbSO4";
    const Lines l = Control_File_Lines(J, 0, 0);
    // The head line of the classic layout and the NPATT line of the other one exclude each other,
    // so both are checked in both rounds.
    EXPECT_EQ(find_line(l, "!Job Npr Nph Nba Nex Nsc Nor Dum") >= 0, comm);
    EXPECT_EQ(find_line(l, "NPATT  ") >= 0, !comm);
    EXPECT_EQ(J.Reader.Single_Layout, comm);
  }
}

// The editor's writing: the classic layout by the flag alone, whatever the title, and the range
// line of a pattern only where the reader reads one (Rpa = 2 or |Ls2| = 4), also when the model
// holds a range for a pattern of Ls2 0.
TEST(ControlFileWriter, EditorWritesByTheFlagAndTheReadersRangeRule) {
  auto& J = job::Current();
  for (const int ls2 : {0, 4}) {
    fill_pbso4_xray();
    J.Reader.Single_Layout = true;
    J.Control.Title = "PbSO4";
    J.Control.Rpa = 0;
    J.Control.Ls2(1) = ls2;
    J.Control.X_Limit_1(1) = 12.0;
    J.Control.X_Limit_2(1) = 88.0;
    J.Files.Editor_Writing = true;
    const Lines l = Control_File_Lines(J, 0, 0);
    // The switch is part of the shared model, so it is set back before the checks; left on, it
    // would change the layout rule for the tests that run later.
    J.Files.Editor_Writing = false;
    EXPECT_GE(find_line(l, "!Job Npr Nph Nba Nex Nsc Nor Dum"), 0);
    EXPECT_TRUE(J.Reader.Single_Layout);
    EXPECT_EQ(find_line(l, "!  2Th1/TOF1    2Th2/TOF2  Pattern # 1") >= 0, ls2 == 4) << "Ls2 " << ls2;
  }
}

TEST(ControlFileWriter, HeaderVariants) {
  auto& J = job::Current();
  fill_pbso4_xray();
  // With a Chi2 of 0 there is nothing to report, and the comment line about it is left out.
  J.Control.Global_Chi2 = 0.0;
  J.Control.Rpa = -3;
  J.Control.Aut = true;
  J.Control.Phase_Flags(1).Jbt = 2;
  J.Control.Pattern_Count = 2;
  J.Control.Contrib(1, 2) = 0;  // Irf 0 in a pattern of the profile-matching phase
  const Lines l = Control_File_Lines(J, 0, 0);
  EXPECT_LT(find_line(l, "! Current global Chi2"), 0);
  // Rpa = -3 is written as -2, and the automatic mode is written off for a phase with Jbt = 2 in a
  // job of two patterns.
  EXPECT_EQ(read_as(after(l, "!Mat Pcr NLI Rpa Sym Sho"), "iiiiii")[3], "-2");
  EXPECT_EQ(read_as(after(l, "!Nph Dum Ias Nre Cry Opt Aut"), "iiiiiii")[6], "0");
  EXPECT_GE(find_line(l, "       0    !Number of refined parameters"), 0);
  // The 0 for Irf becomes 2 in the file and in the model alike, so a later writing starts from the
  // same value.
  EXPECT_EQ(read_as(after(l, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1"), "iiiii")[0], "2");
  EXPECT_EQ(J.Control.Irf(1, 1), 2);
  EXPECT_EQ(J.Control.Refined_Count, 0);
  // Jbt = -2 is no reason to write Aut off.
  fill_pbso4_xray();
  J.Control.Aut = true;
  J.Control.Phase_Flags(1).Jbt = -2;
  J.Control.Pattern_Count = 2;
  J.Control.Contrib(1, 2) = 0;
  // The setting differs from the one above in the sign of Jbt, so a test of its magnitude would
  // give 0 here.
  EXPECT_EQ(read_as(after(Control_File_Lines(J, 0, 0), "!Nph Dum Ias Nre Cry Opt Aut"), "iiiiiii")[6], "1");
}

// The relaxation factors and the excluded regions keep the two decimals of their fields.
TEST(ControlFileWriter, CycleFactorsAndExcludedRegionsInTheirFields) {
  auto& J = job::Current();
  fill_pbso4_xray();
  J.Control.R_at = 0.126;
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 10.126;
  J.Control.HighT(1, 1) = 12.5;
  const Lines l = Control_File_Lines(J, 0, 0);
  // 0.126 is rounded to 0.13. The first 16 characters end with the blank behind this field, so the
  // factors after it are not part of the comparison.
  EXPECT_EQ(after(l, "!NCY  Eps  R_at").substr(0, 16), " 15  0.10  0.13 ");
  EXPECT_EQ(after(l, "! Excluded regions (LowT  HighT) for Pattern#  1"), "       10.13       12.50");
}

// The phase head: the MAGDOM lines take the current populations in the stored lines, the last
// domain fixed in the model; the More line carries its own Mom; a soft-distance count below 0
// keeps its comment.
TEST(ControlFileWriter, PhaseHeadUpdatesDomainLinesAndWritesTheMoreLinesOwnMom) {
  auto& J = job::Current();
  fill_pbso4_xray();
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.MagDom_Set = 1;
  Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(1);
  d.Count = 3;
  const double pops[3] = {0.5, 0.3, 0.2}, codes[3] = {11.0, 21.0, 31.0};
  // Domain 3 starts with the code 31, so the 0 expected below shows that the writer has changed
  // the model and not only the text.
  for (int k = 1; k <= 3; ++k) d.Population(1, k) = pops[k - 1], d.Code(1, k) = codes[k - 1];
  const std::vector<std::string> commands = {"MAGDOM  Dom1: 1 0", "MAGDOM  Dom2: 1 0", "magdom  low: 1 0", "MAGDOM  Dom3: 1 0"};
  J.Control.Ncmd(1) = static_cast<int>(commands.size());
  for (std::size_t k = 0; k < commands.size(); ++k) J.Control.Cmd_Lines(static_cast<int>(k) + 1, 1) = commands[k];
  f.More = 1;
  f.Mom = 0;
  J.Reader.More_Mom(1) = 3;
  f.Dis = -1;
  const Lines l = Control_File_Lines(J, 0, 0);
  EXPECT_EQ(d.Code(1, 3), 0.0);
  // The stored command lines are compared without their trailing blanks. The third keeps its old
  // text, and domain 3 goes to the fourth line.
  EXPECT_EQ(fixfmt::trimmed(J.Control.Cmd_Lines(1, 1)), "MAGDOM  Dom1:   0.50000   11.00");
  EXPECT_EQ(fixfmt::trimmed(J.Control.Cmd_Lines(3, 1)), "magdom  low: 1 0");
  EXPECT_EQ(fixfmt::trimmed(J.Control.Cmd_Lines(4, 1)), "MAGDOM  Dom3:   0.20000    0.00");
  EXPECT_EQ(after(l, "COMMANDS", 4), "MAGDOM  Dom3:   0.20000    0.00");
  EXPECT_EQ(read_as(after(l, "!Jvi Jdi Hel Sol Mom Ter  N_Domains"), "iiiiiii")[4], "3");
  const int dis = find_line(l, "! Soft distance constraints:");
  ASSERT_GE(dis, 0);
  // The header may be the last line of the file, so that is tested before the next line is looked
  // at.
  EXPECT_TRUE(dis + 1 == static_cast<int>(l.size()) || l[dis + 1].rfind("!", 0) == 0);  // no restraint line
}

// Str1 to Str3 and LorSiz of the profile line: as held, or zeros, by Str, the strain and the size
// model.
TEST(ControlFileWriter, StrainAndLorentzianSizeColumnsByTheirModels) {
  // Str1 is kept for Str 0 and 3 whatever the strain model, and for Str 1 when the model is 0.
  // LorSiz is kept for the size models 0, -1 and -10 and written as 0 for 17, -5, -2 and 15.
  auto& J = job::Current();
  const struct {
    int str, strain, size;
    bool strain_kept, lorsiz_kept;
  } cases[] = {{0, 5, 0, true, true},   {3, 5, -1, true, true},  {1, 0, -10, true, true}, {1, 2, 17, false, false},
               {2, 0, -5, false, false}, {4, 0, -2, false, false}, {-1, 0, 15, false, false}};
  for (const auto& c : cases) {
    fill_pbso4_xray();
    Phase_Flags_Type& f = J.Control.Phase_Flags(1);
    f.Str = c.str, f.Strain_Model = c.strain, f.Size_Model = c.size;
    // Slot 18 is Str1 and slot 51 LorSiz. 0.125 and 0.0625 have few enough decimals to be printed
    // in full, so the text can be compared exactly.
    J.Control.Phase_Pattern_Params.Value(1, 18, 1) = 0.125;
    J.Control.Phase_Pattern_Params.Value(1, 51, 1) = 0.0625;
    const Lines l = Control_File_Lines(J, 0, 0);
    const auto shape = read_as(after(l, "!  Scale        Shape1      Bov      Str1"), "fffffff");
    const auto widths = read_as(after(l, "!       U         V          W           X   "), "fffffff");
    EXPECT_DOUBLE_EQ(num(shape, 3), c.strain_kept ? 0.125 : 0.0) << c.str << " " << c.strain;
    EXPECT_DOUBLE_EQ(num(widths, 6), c.lorsiz_kept ? 0.0625 : 0.0) << c.size;
  }
}

// A layer axis: the coordinate that the set-up made a fraction of the cell length (ordinary
// and nuclear-and-magnetic phases) goes back to angstroms, whatever the layout; one that the
// set-up left as read (the compact magnetic layout) is written as held.
TEST(ControlFileWriter, LayerCoordinateWrittenAsTheSetUpHoldsIt) {
  auto& J = job::Current();
  struct Case { int jbt; double written_z; };
  // The stored 0.25 times the cell length of 10 gives 2.5 for Jbt 10 and 0. With Jbt 1 the 0.25 is
  // written as it stands.
  for (const Case c : {Case{10, 2.5}, Case{1, 0.25}, Case{0, 2.5}}) {
    fill_pbso4_xray();
    J.Control.Phase_Flags(1).Jbt = c.jbt;
    // Axis 3 is the z coordinate, slot 3 of the atom, and its length is element 2 of cell_len,
    // which counts from 0.
    J.Reflections.Layer_Axis(1) = 3;
    J.Control.Phase_Cells(1).cell_len[2] = 10.0;
    J.Control.Atom_Params.Value(1, 3) = 0.25;
    const Lines l = Control_File_Lines(J, 0, 0);
    const std::string label = fixfmt::pad(J.Control.Atom_Label(1), 6);
    const int at = find_line(l, label + " ");
    ASSERT_GE(at, 0) << c.jbt;
    std::istringstream in(l[at]);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    const std::size_t z = c.jbt == 0 ? 4 : 6;  // after label, Typ (and Mag, Vek), x, y
    EXPECT_DOUBLE_EQ(num(w, z), c.written_z) << c.jbt << ": " << l[at];
  }
  // Taken back because the model is shared: with an axis left set, the z coordinates of phase 1 in
  // later tests could be multiplied by the cell length.
  J.Reflections.Layer_Axis(1) = 0;
}

// Rigid bodies: the first atom of a body (label number 1) with its angles taken back to degrees
// in the model, a member atom with its connectivity, an atom without a digit with its
// coordinates and P9 to P14; the annealing limit of an angle converted once with it.
TEST(ControlFileWriter, RigidBodyRowsByTheirLabels) {
  auto& J = job::Current();
  fill_pbso4_xray();
  J.Control.Phase_Flags(1).Jbt = 4;
  J.Control.Phase_Flags(1).Nat = 3;
  // The digits decide the kind of row: C1 is the first atom of its body, C12 a member of the same
  // body, and Ow has no number and is written with its own coordinates.
  const char* labels[3] = {"C1", "C12", "Ow"};
  for (int a = 1; a <= 3; ++a) J.Control.Atom_Label(a) = labels[a - 1];
  J.Control.Atom_Orient_Code(1) = 1;
  J.Control.Atom_Coord_Type(1) = 0;
  J.Control.Atom_Angles_In_Radians(1) = 1;
  // These five slots are the angles, held in radians as the flag above says. Slot 16 next to them
  // is not an angle and must keep its 1.25.
  for (int k : {7, 8, 10, 11, 15}) J.Control.Atom_Params.Value(1, k) = 0.5;
  J.Control.Atom_Params.Value(1, 16) = 1.25;
  for (int k = 6; k <= 14; ++k) J.Control.Atom_Params.Value(3, k) = 0.01 * k;
  J.Control.Cry = 3;
  J.Control.Nre = 2;
  J.Arrays.ILI(1) = 5, J.Arrays.ILI(2) = 6;
  J.Arrays.NAMPAR(5) = "PhiIn_C1", J.Arrays.NAMPAR(6) = "Biso_C1";
  // Parameter 5 is an angle and parameter 6 is not, with the same limits and steps, so the checks
  // can tell which of them was converted.
  J.Arrays.VLIM1(5) = 0.1, J.Arrays.VLIM2(5) = 0.2, J.Arrays.DVX(1) = 0.01;
  J.Arrays.VLIM1(6) = 0.1, J.Arrays.VLIM2(6) = 0.2, J.Arrays.DVX(2) = 0.01;
  J.Arrays.VL_Ch(1) = 1;
  const Lines l = Control_File_Lines(J, 0, 0);
  // The second writing must not multiply by 57.3 again. The flags for the angles and for the
  // limits are both cleared by the first one, as the checks below show.
  EXPECT_EQ(Control_File_Lines(J, 0, 0), l);
  const double deg = 0.5 * 57.29577951308232;
  for (int k : {7, 8, 10, 11, 15}) EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, k), deg) << k;
  EXPECT_EQ(J.Control.Atom_Angles_In_Radians(1), 0);
  // The blanks behind the label keep C12 from matching.
  const int c1 = find_line(l, "C1     ");
  ASSERT_GE(c1, 0);
  EXPECT_NEAR(num(read_as(l[c1], "64ffffffffi"), 8), deg, 5e-4);
  // Line 3: P9 F9.5, P10 and P11 F9.3, P12 to P14 F9.5, P15 and P16 F9.3, DEG, KIND.
  EXPECT_EQ(l[c1 + 2].substr(13, 18), "   28.648   28.648");
  EXPECT_EQ(l[c1 + 2].substr(58, 18), "   28.648    1.250");
  EXPECT_EQ(read_as(l[find_line(l, "C12    ")], "64fffff").size(), 11u);  // five values, 0 0 0, Spc
  const int ow = find_line(l, "Ow     ");
  ASSERT_GE(ow, 0);
  EXPECT_NE(l[ow].find(" 0 0 0 "), std::string::npos);
  EXPECT_EQ(read_as(l[ow + 2], "ffffff").size(), 6u);
  // The sixth value is P14, set to 0.01 * 14 = 0.14.
  EXPECT_DOUBLE_EQ(num(read_as(l[ow + 2], "ffffff"), 5), 0.14);
  EXPECT_EQ(J.Arrays.VL_Ch(1), 0);
  // The upper limit 0.2 becomes 11.459 degrees and the step 0.01 becomes 0.573, while the limit of
  // the Biso parameter stays 0.2.
  EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(5), 0.2 * 57.29577951308232);
  EXPECT_DOUBLE_EQ(J.Arrays.DVX(1), 0.01 * 57.29577951308232);
  EXPECT_DOUBLE_EQ(J.Arrays.VLIM2(6), 0.2);
}

// Single-crystal settings and a time-of-flight zero line.
TEST(ControlFileWriter, SingleCrystalLinesAndTheBankAngleInTheModel) {
  auto& J = job::Current();
  fill_pbso4_xray();
  J.Control.Cry = 4;
  J.Reader.UB_Mat = 3;
  J.Reader.UB_Matrix = {{{0.1, 0.0, 0.0}, {0.0, 0.2, 0.0}, {0.0, 0.0, 0.3}}};
  const Lines l = Control_File_Lines(J, 0, 0);
  // The model has UB_Mat = 3, but the line shows 1 and the matrix follows in its own lines.
  EXPECT_EQ(read_as(after(l, "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat"), "fiiffi")[5], "1");
  EXPECT_EQ(after(l, "! UB_matrix"), "    0.100000    0.000000    0.000000");

  fill_pbso4_xray();
  J.Control.Uni(1) = 1;
  J.Reader.Bank_Angle(1) = 145.0;
  // The returned lines are not needed here. The call is made for its effect on the model, where
  // the bank angle goes into slot 9 of the pattern parameters.
  Control_File_Lines(J, 0, 0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(9, 1), 145.0);
}

class ControlFileOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& J = job::Current();
    fill_pbso4_xray();
    // The error state belongs to the shared model and outlives a test, so it is cleared here
    // before the checks on Run_Error.
    J.Status.Run_Error = false;
    J.Status.Run_Error_Text.clear();
  }
  void TearDown() override { Close_Run_Files(job::Current()); }
  testing::Captured_Console console;
};

TEST_F(ControlFileOutput, NewFileOrControlFileReplacedWhole) {
  auto& J = job::Current();
  testing::Scratch_Folder dir("writer_files");
  testing::write_file("pbso4x.pcr", "old control file\n");
  int iscale = 0, idif = 0;
  // With Pcr = 2 the text goes to a file with the ending .new and the control file stays
  // untouched. With Pcr = 1, further down, the control file itself is replaced.
  J.Control.Pcr = 2;
  Write_Control_File(J, iscale, idif);
  ASSERT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
  EXPECT_EQ(testing::read_file("pbso4x.pcr"), "old control file\n");
  const std::string written = testing::read_file("pbso4x.new");
  std::string expected;
  // The file must be the lines of Control_File_Lines with a line end behind each, the last one
  // included.
  for (const std::string& s : Control_File_Lines(J, 0, 0)) expected += s + "\n";
  EXPECT_EQ(written, expected);
  EXPECT_NE(written.find("\n   0   2   0   0   0   0\n"), std::string::npos);  // Pcr = 2 is kept

  J.Control.Pcr = 1;
  Write_Control_File(J, iscale, idif);
  ASSERT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
  EXPECT_EQ(testing::read_file("pbso4x.pcr").rfind("PbSO4 X-rays", 0), 0u);
  std::size_t files = 0;
  // The control file and the .new file of the first call are the two expected. A third would be a
  // temporary file that was not renamed.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);  // no temporary file left
}

TEST_F(ControlFileOutput, FailureNamesTheFileAndKeepsTheOldOne) {
  auto& J = job::Current();
  testing::Scratch_Folder dir("writer_failure");
  int iscale = 0, idif = 0;
  // The target is a folder: the temporary file cannot be renamed onto it.
  std::filesystem::create_directory("pbso4x.new");
  J.Control.Pcr = 2;
  Write_Control_File(J, iscale, idif);
  EXPECT_TRUE(J.Status.Run_Error);
  EXPECT_EQ(J.Status.Run_Error_Text, "Error writing file: pbso4x.new (" + std::system_category().message(EISDIR) + ")");
  EXPECT_TRUE(std::filesystem::is_directory("pbso4x.new"));
  ASSERT_FALSE(console.lines.empty());
  EXPECT_NE(console.lines.back().find("Error writing file: pbso4x.new"), std::string::npos);

  // A new file that cannot be opened: error code 100 and the name of the new file.
  J.Status.Run_Error = false;
  J.Reader.Pcr_Error = 0;
  // Entry 0 is the name from which the control file names are made, so the folder in it applies to
  // both endings.
  J.Status.File_Names(0) = "no_such_folder/pbso4x";
  Write_Control_File(J, iscale, idif);
  EXPECT_TRUE(J.Status.Run_Error);
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_EQ(J.Status.Run_Error_Text, "Error opening file: no_such_folder/pbso4x.new");

  // Pcr = 1 in a folder that does not exist: the message names the control file.
  J.Status.Run_Error = false;
  J.Reader.Pcr_Error = 0;
  J.Control.Pcr = 1;
  Write_Control_File(J, iscale, idif);
  EXPECT_TRUE(J.Status.Run_Error);
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_EQ(J.Status.Run_Error_Text, "Error opening file: no_such_folder/pbso4x.pcr");
}

// Round trip: the file written from a job's model, read back, gives the same model.
class RoundTrip : public ::testing::TestWithParam<std::pair<const char*, void (*)()>> {};

TEST_P(RoundTrip, ReadingTheWrittenFileGivesTheSameModel) {
  auto& J = job::Current();
  testing::Scratch_Folder dir(std::string("writer_round_trip_") + GetParam().first);
  testing::Captured_Console console;
  GetParam().second();
  // The plot pattern's Ls2 is 4 after any read (a 0 read becomes 4), so a job that was read
  // has it.
  J.Control.Ls2(1) = 4;
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  // Creates the data file that the model names, empty, before the control file is read back.
  testing::write_file(fixfmt::trimmed(J.Status.File_Names(1)) + fixfmt::trimmed(J.Status.Data_Ext(1)), "");
  // Taken before the writing, because the writer changes signs and numbers in the model. The
  // comparison is with the model as the job filled it.
  const testing::Model_Snapshot written = testing::take_snapshot();
  J.Control.Pcr = 1;
  J.Status.Run_Error = false;
  // No control file may be left from before, so what is read below can only be the one just
  // written.
  std::filesystem::remove(code + ".pcr");
  int iscale = 0, idif = 0;
  Write_Control_File(J, iscale, idif);
  ASSERT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;

  // Without the reset, members that the reader does not set would still hold the old values and
  // compare as equal. Only the name of the job is put back, since the reader needs it to find the
  // file.
  testing::reset_model();
  J.Status.File_Names(0) = code;
  Open_Run_File(J, 1, 0, 0);
  ASSERT_FALSE(J.Status.Run_Error) << J.Status.Run_Error_Text;
  Read_Control_File(J);
  Close_Run_Files(J);
  // The message gives the line at which the reader stopped. Next is 0 when no line has been read,
  // so that case is tested before Next - 1 is used as an index.
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << (J.Reader.Pcr_Messages.empty() ? std::string() : J.Reader.Pcr_Messages[0]) << " at line "
                          << J.Reader.Input.Next << ": "
                          << (J.Reader.Input.Next > 0 ? J.Reader.Input.Lines[J.Reader.Input.Next - 1] : "");
  // The fields of the file have few decimals, so the values may differ by the rounding, up to
  // 1e-4. An empty list means that no member differs by more.
  EXPECT_EQ(testing::compare_snapshots(written, testing::take_snapshot(), 1e-4), std::vector<std::string>{});
}

// The first member of a pair names the test and its scratch folder, the second is the function
// that fills the model.
INSTANTIATE_TEST_SUITE_P(ControlFileWriter, RoundTrip,
                         ::testing::Values(std::make_pair("xray", &fill_pbso4_xray),
                                           std::make_pair("neutrons", &fill_pbso4_neutrons)),
                         [](const auto& case_info) { return std::string(case_info.param.first); });

}  // namespace
}  // namespace tavrel
