// Tests of the later blocks of the phase listing, driven through List_Phase_Shifts on a
// PbSO4-like model: the overall block of integrated data (scale-factor groups or domain
// fractions), the phase-dependent shifts, the additional shift parameters of each kind of shift
// model, the special reflections and the order of these blocks in both files; the multi-axial
// March-Dollase step; mode and TLS amplitudes and propagation vectors; anisotropic size and
// strain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/listing/tests/listing_fixture.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_units.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/tests/test_support.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::Captured_Console;
using testing::lines_of;

// Fixture for driving the listing of one phase into t.out and t.sum. A test sets parameters in the
// shared job state, calls run() and reads the files back as lines. The printed numbers come from
// slots of the phase's parameter row, so many tests store values derived from the slot number,
// which lets a wrong slot show in the output.
class PhaseBlocks : public Listing {
 protected:
  // Collects console lines for the whole test, so the March-Dollase tests can check that a warning
  // was shown exactly once or that nothing was printed.
  Captured_Console console_;
  // The order matters: the base fixture comes first, then the model, and the listing state last
  // because Listing_NPAR reads its count from the job the model has filled.
  void SetUp() override {
    Listing::SetUp();
    pbso4_model();
    Reset_Listing_Call(job::Current().Listing.Current_Listing, Listing_NPAR(job::Current()));
  }
  // Lists the given phase for pattern 1; a zero flag keeps the phase blocks out of the
  // corresponding file. The call does more than print: it applies the shifts in VX to the
  // parameter table, so a second run starts from the values the first one left.
  void run(int phase, int listing_flags, int summary_flags) {
    List_Phase_Shifts(job::Current(), 1, phase, listing_flags, summary_flags, job::Current().Listing.Current_Listing);
  }
  // Both readers return the whole file as it stands. Output of successive runs accumulates until a
  // test closes the unit and opens it again in write mode, so tests either do that or look at the
  // last lines.
  std::vector<std::string> out() { return lines_of(file("t.out")); }
  std::vector<std::string> sum() { return lines_of(file("t.sum")); }
  // Sets only the value of a slot in pattern 1. The parameter number and multiplier stay as they
  // are, so a slot that was refined before remains refined.
  static void slot(int ph, int s, double v) { job::Current().Control.Phase_Pattern_Params.Value(ph, s, 1) = v; }
  // Refines slot s of phase ph as parameter n with solution vx and variance var.
  static void refine_slot(int ph, int s, int n, double vx, double var) {
    // The multiplier 1.0 applies the solution vx in full, and the listed sigma is the square root
    // of the diagonal element: var 1.0e-6 prints as 0.001. The slot's value is not touched, so
    // slot() supplies the starting point. Two slots given the same n would share one shift and one
    // variance.
    auto& J = job::Current();
    J.Control.Phase_Pattern_Params.Num(ph, s, 1) = n;
    J.Control.Phase_Pattern_Params.Code(ph, s, 1) = 1.0;
    J.Arrays.VX(n) = vx;
    J.Arrays.RJAC(n, n) = var;
  }
};

// The lines from the first one equal to first, count of them (empty when first is missing).
std::vector<std::string> block(const std::vector<std::string>& l, const std::string& first, std::size_t count) {
  // The end is clipped to the file, so a block cut short by the end of the file comes back with
  // fewer lines and fails a comparison with the full expected list. Some tests use this to prove
  // that nothing follows a block.
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i] == first) return {l.begin() + static_cast<long>(i), l.begin() + static_cast<long>(std::min(l.size(), i + count))};
  return {};
}

// A line that is not found gives l.size(), so tests compare with the size both to require a line
// and to require its absence. The match is on the full line, blanks included.
std::size_t index_of(const std::vector<std::string>& l, const std::string& line) {
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i] == line) return i;
  return l.size();
}

// A profile phase with phase-dependent shifts, a 4/mmm shift model and a special reflection:
// the blocks in their order, each file with its own layout, special reflections in .out only.
TEST_F(PhaseBlocks, PhaseShiftsAdditionalShiftsAndSpecialReflectionsInOrder) {
  auto& J = job::Current();
  // Turns on the phase-dependent shifts, whose three rows are read from slots 95 to 97.
  J.Control.Ph_Shift(1, 1) = 1;
  slot(1, 95, 0.012);
  // The listed value is the shifted one: 0.012 + 0.002 = 0.014, followed in t.out by the shift
  // 0.002 and sigma 0.001.
  refine_slot(1, 95, 1, 0.002, 1.0e-6);
  slot(1, 96, -0.05);
  slot(1, 97, 0.003);
  J.Control.Phase_Flags(1).Sol = 1;
  J.Control.ModS(1) = 105;
  // Model 105 takes its two D2 terms from slots 64 and 65 and its four D4 terms from 70 to 73,
  // leaving a gap. With 0.001 times the slot number as value, 0.0700 in the second row shows that
  // slot 70 was read and not 66.
  for (int s : {64, 65, 70, 71, 72, 73}) slot(1, s, 0.001 * s);
  // One special reflection uses three consecutive slots, here 98 to 100, for D-HG^2, D-HL and
  // Shift in this order.
  J.Control.Nsp_Ref(1, 1) = 1;
  J.Reflections.Special_Hkl(1, 1) = {{1, 2, 3, 0}};
  slot(1, 98, 0.5);
  slot(1, 99, 0.25);
  slot(1, 100, -0.125);
  run(1, 1, 1);

  const std::vector<std::string> o = out(), m = sum();
  const std::vector<std::string> phase_out = {
      "",
      "",
      " =>  Phase-dependent shift parameters ",
      "       Zero_Ph:       0.014000      0.002000      0.001000",
      "      SyCos_Ph:      -0.050000      0.000000      0.000000",
      "      SySin_Ph:       0.003000      0.000000      0.000000",
      "",
      "",
      " => Additional Shift Parameters",
      "",
      " =>        D2_200              D2_002",
      "   0.0640  0.0000  0.0000   0.0650  0.0000  0.0000",
      " =>        D4_400                   D4_004                   D4_220                     D4_202 ",
      "   0.0700  0.0000  0.0000   0.0710  0.0000  0.0000   0.0720  0.0000  0.0000   0.0730  0.0000  0.0000",
      "",
      "",
      "",
      "",
      "",
      " => Parameters of special reflections selected by the user:",
      "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma",
      "   1   2   3    0     0.50000     0.00000     0.25000     0.00000    -0.12500     0.00000"};
  ASSERT_GE(o.size(), phase_out.size());
  // Comparing the tail of the file fixes the order and the empty lines between the blocks, and
  // also proves that nothing is written after the special reflections, without depending on the
  // earlier part of the listing.
  EXPECT_EQ(std::vector<std::string>(o.end() - static_cast<long>(phase_out.size()), o.end()), phase_out);
  // The summary: value and sigma of the phase shifts, only the heading of the coefficients.
  const std::vector<std::string> phase_sum = {
      "",
      "",
      " =>  Phase-dependent shift parameters ",
      "       Zero_Ph:       0.014000      0.001000",
      "      SyCos_Ph:      -0.050000      0.000000",
      "      SySin_Ph:       0.003000      0.000000",
      "",
      " => Additional Shift Parameters",
      ""};
  ASSERT_GE(m.size(), phase_sum.size());
  EXPECT_EQ(std::vector<std::string>(m.end() - static_cast<long>(phase_sum.size()), m.end()), phase_sum);
  // An index equal to the number of lines means the heading is absent from the summary.
  EXPECT_EQ(index_of(m, " => Parameters of special reflections selected by the user:"), m.size());
}

// The layouts of the other shift models, in .out and .sum.
TEST_F(PhaseBlocks, ShiftModelsListTheirParameters) {
  auto& J = job::Current();
  // One value of ModS with the text expected in each file after the common heading, down to the
  // end of the file.
  struct Case {
    int mods;
    std::vector<std::string> out, sum;  // the lines after the heading " => Additional Shift Parameters"
  };
  const std::string free_head = "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ";
  // Model 1 reads slots 38 to 40, and -3 lists three conditions with slots 64 to 66. Model -1
  // prints no condition row although conditions and slots are filled. Model 101 uses slots 64 to
  // 84: six D2 terms with three decimals, then fifteen D4 terms in three rows of five with four
  // decimals.
  const Case cases[] = {
      {1,
       {"", free_head, "   0.0100  0.0000  0.0000  -0.0200  0.0000  0.0000   0.0300  0.0000  0.0000", "", "", ""},
       {"", "                       Shift1    Shift2    Shift3",
        "                         0.01000  -0.02000   0.03000",
        "                         0.00000   0.00000   0.00000"}},
      {-3,
       {"",
        "     1H +   0K +   0L =   2n +/-   0   Shift-param:     0.06400     0.00000     0.00000",
        "     0H +   1K +  -1L =   3n +/-   1   Shift-param:     0.06500     0.00000     0.00000",
        "     1H +   1K +   1L =   2n +/-   0   Shift-param:     0.06600     0.00000     0.00000", "", "", ""},
       {"", "     1H +   0K +   0L =   2n +/-   0   Shift-param:     0.06400     0.00000",
        "     0H +   1K +  -1L =   3n +/-   1   Shift-param:     0.06500     0.00000",
        "     1H +   1K +   1L =   2n +/-   0   Shift-param:     0.06600     0.00000"}},
      {-1, {"", "", "", ""}, {""}},
      {101,
       {"",
        " =>        D2_200              D2_020              D2_002              D2_011              D2_101"
        "              D2_110",
        "   0.064  0.000  0.000   0.065  0.000  0.000   0.066  0.000  0.000   0.067  0.000  0.000   0.068  "
        "0.000  0.000   0.069  0.000  0.000",
        " =>        D4_400                   D4_040                   D4_004                   D4_220      "
        "               D4_202 ",
        "   0.0700  0.0000  0.0000   0.0710  0.0000  0.0000   0.0720  0.0000  0.0000   0.0730  0.0000  "
        "0.0000   0.0740  0.0000  0.0000",
        " =>        D4_022                   D4_211                   D4_121                   D4_112      "
        "               D4_310",
        "   0.0750  0.0000  0.0000   0.0760  0.0000  0.0000   0.0770  0.0000  0.0000   0.0780  0.0000  "
        "0.0000   0.0790  0.0000  0.0000",
        " =>        D4_301                   D4_130                   D4_103                   D4_013      "
        "               D4_031",
        "   0.0800  0.0000  0.0000   0.0810  0.0000  0.0000   0.0820  0.0000  0.0000   0.0830  0.0000  "
        "0.0000   0.0840  0.0000  0.0000",
        "", "", ""},
       {""}},
  };
  // Each row holds the multipliers of h, k and l, then the factor of n and the remainder: {0, 1,
  // -1, 3, 1} prints as 0H + 1K + -1L = 3n +/- 1. The array takes the component as its first index
  // and the condition as its second.
  const int conditions[3][5] = {{1, 0, 0, 2, 0}, {0, 1, -1, 3, 1}, {1, 1, 1, 2, 0}};
  for (int j = 1; j <= 3; ++j)
    for (int c = 1; c <= 5; ++c) J.Reader.Shift_Conditions(c, j, 1) = conditions[j - 1][c - 1];
  // These slots serve the condition models and model 101 alike, while the free model has its own
  // values in slots 38 to 40 below. Everything is set once, so the cases differ in ModS alone.
  for (int s = 64; s <= 84; ++s) slot(1, s, 0.001 * s);
  slot(1, 38, 0.01);
  slot(1, 39, -0.02);
  slot(1, 40, 0.03);
  J.Control.Phase_Flags(1).Sol = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mods);
    J.Control.ModS(1) = c.mods;
    // Opening for writing again empties both files. Without it index_of would find the heading of
    // the first case and the comparison to the end of the file would take in later cases.
    for (int u : {Unit::Listing, Unit::Summary}) {
      file_units::close(u);
      file_units::open(u, u == Unit::Listing ? "t.out" : "t.sum", file_units::Mode::Write);
    }
    run(1, 1, 1);
    const std::vector<std::string> o = out(), m = sum();
    const std::size_t io = index_of(o, " => Additional Shift Parameters");
    const std::size_t is = index_of(m, " => Additional Shift Parameters");
    // Both headings must exist before the slices below, because a missing one gives the file size
    // and size + 1 would lie past the end.
    ASSERT_LT(io, o.size());
    ASSERT_LT(is, m.size());
    EXPECT_EQ(std::vector<std::string>(o.begin() + static_cast<long>(io) + 1, o.end()), c.out);
    EXPECT_EQ(std::vector<std::string>(m.begin() + static_cast<long>(is) + 1, m.end()), c.sum);
  }
}

// Special reflections of the second phase follow those of the first one in the pattern; time-of-
// flight data give D-HG^2 three decimals.
TEST_F(PhaseBlocks, SpecialReflectionsOfALaterPhaseAndTimeOfFlightRows) {
  auto& J = job::Current();
  // The model gets a second phase with its own contribution, profile, name and a 10 x 10 x 10 cell
  // with right angles, so that it can be listed like the first.
  J.Control.Nph = 2;
  J.Control.Contrib(2, 1) = 1;
  J.Control.Phase_Npr(2, 1) = 7;
  J.Control.Phase_Name(2) = "second";
  for (int i = 0; i < 3; ++i) {
    J.Control.Phase_Pattern_Params.Value(2, Slot_Cell + i, 1) = 0.01;
    J.Control.Cell_Constants(2, i + 1, 1) = 10.0;
    J.Control.Cell_Constants(2, i + 4, 1) = 90.0;
  }
  J.Control.Uni(1) = 1;
  // Two reflections of phase 1 take slots 98 to 103, three each, so the first reflection of phase
  // 2 starts at 98 + 3 * 2 = 104. The values are still stored in the row of phase 2.
  J.Control.Nsp_Ref(1, 1) = 2;
  J.Control.Nsp_Ref(2, 1) = 1;
  J.Reflections.Special_Hkl(2, 1) = {{-1, 0, 4, 1}};
  // A decoy: an offset one slot too low would print 99.0 as D-HG^2.
  slot(2, 103, 99.0);  // the last slot of the first phase's reflections
  slot(2, 104, 1234.5678);
  // The shift is zero, so the value stays 1234.5678 and prints as 1234.568; the variance 0.25
  // gives sigma 0.500, also with three decimals. The other columns keep five.
  refine_slot(2, 104, 1, 0.0, 0.25);
  slot(2, 105, 0.5);
  slot(2, 106, 0.75);
  run(2, 1, 0);
  const std::vector<std::string> o = out();
  ASSERT_GE(o.size(), 1u);
  EXPECT_EQ(o.back(), "  -1   0   4    1    1234.568       0.500     0.50000     0.00000     0.75000     0.00000");
  EXPECT_EQ(o[o.size() - 2],
            "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma");
  // A negative count lists the headings only.
  J.Control.Nsp_Ref(2, 1) = -1;
  run(2, 1, 0);
  // t.out was not reopened and still holds the row of the first run, so a heading as the last line
  // shows that the second run wrote its headings and no row after them.
  EXPECT_EQ(out().back(), "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma");
}

// Integrated data: the overall block goes to the summary only, with the scale-factor groups that
// Num_ScaleFact asks for, or the domain fractions of a phase with domains.
TEST_F(PhaseBlocks, OverallBlockOfIntegratedData) {
  auto& J = job::Current();
  // The negative Irf selects the treatment as integrated data, which the overall block needs.
  J.Control.Irf(1, 1) = -4;
  // Scale factors are listed in groups of six. Eighteen would fill three groups; the nineteenth
  // opens a fourth, which is printed in full up to 24.
  J.Control.Num_ScaleFact(1, 1) = 19;
  for (int s = 1; s <= 38; ++s) slot(1, s, 0.01 * s);
  // A zero shift keeps 0.36 while the variance 4.0e-6 gives the sigma 0.002 expected in the last
  // group.
  refine_slot(1, 36, 1, 0.0, 4.0e-6);
  run(1, 0, 1);
  const std::vector<std::string> m = sum();
  const std::size_t at = index_of(m, " ==> OVERALL PARAMETERS:");
  ASSERT_LT(at, m.size());
  EXPECT_EQ(m[at - 1], "");
  EXPECT_EQ(m[at + 1], "");
  EXPECT_EQ(m[at + 2], "");
  const std::vector<std::string> heads = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                                          " => Scale factors (13:18): ", " => Scale factors (19:24): "};
  // A group takes nine lines: its heading, six values and two empty lines. The headings therefore
  // sit at a fixed distance of nine from each other.
  for (std::size_t g = 0; g < 4; ++g) EXPECT_EQ(m[at + 4 + 9 * g], heads[g]);
  // The fourth group is read from slots 32 to 34 and 36 to 38; slot 35 is skipped, as the step
  // from 0.34 to 0.36 shows. Extinction follows directly and starts at slot 13.
  const std::vector<std::string> last = {
      " => Scale factors (19:24): ",       "             0.320000        0.000000",
      "             0.330000        0.000000", "             0.340000        0.000000",
      "             0.360000        0.002000", "             0.370000        0.000000",
      "             0.380000        0.000000", "",
      "",                                  " => Extinction parameters: ",
      "             0.130000        0.000000"};
  EXPECT_EQ(block(m, " => Scale factors (19:24): ", last.size()), last);
  EXPECT_EQ(m.back(), "");
  // The block closes with slot 19, the last of the extinction parameters, and one empty line.
  EXPECT_EQ(m[m.size() - 2], "             0.190000        0.000000");
  EXPECT_TRUE(block(out(), " ==> OVERALL PARAMETERS:", 1).empty());

  // Six scale factors: the first group only.
  J.Control.Num_ScaleFact(1, 1) = 6;
  // The summary is emptied because the heading of the second group from the run above would
  // otherwise still be found.
  file_units::close(Unit::Summary);
  file_units::open(Unit::Summary, "t.sum", file_units::Mode::Write);
  run(1, 0, 1);
  EXPECT_EQ(block(sum(), " => Scale factors ( 7:12): ", 1).size(), 0u);
  // Seven lines are the heading and six values; the last value 0.12 comes from slot 12.
  EXPECT_EQ(block(sum(), " => Scale factors ( 1: 6): ", 7).back(), "             0.120000        0.000000");

  // Three domains: the scale factor, the fractions of slots 2 and 3 and the rest to 1 with the
  // deviation of the others, then extinction; no scale-factor groups.
  J.Control.Phase_Flags(1).N_Domains = 3;
  slot(1, 2, 0.3);
  slot(1, 3, 0.5);
  // Numbers 2 and 3 are used because parameter 1 still belongs to slot 36. The last fraction is 1
  // - 0.3 - 0.5 = 0.2, and its sigma combines the two variances: sqrt(1.0e-4 + 4.0e-4) = 0.022361.
  refine_slot(1, 2, 2, 0.0, 1.0e-4);
  refine_slot(1, 3, 3, 0.0, 4.0e-4);
  file_units::close(Unit::Summary);
  file_units::open(Unit::Summary, "t.sum", file_units::Mode::Write);
  run(1, 0, 1);
  const std::vector<std::string> domains = {
      " => Scale factor           :         0.010000        0.000000",
      "",
      " => Domain fraction (  1):          0.300000        0.010000",
      " => Domain fraction (  2):          0.500000        0.020000",
      " => Domain fraction (  3):          0.200000        0.022361",
      "",
      " => Extinction parameters: "};
  EXPECT_EQ(block(sum(), domains[0], domains.size()), domains);
  EXPECT_EQ(block(sum(), " => Scale factors ( 1: 6): ", 1).size(), 0u);
}

// Two axes: r of axis 1 exactly 3 passes, r of axis 2 at 3.0001 and the fraction of axis 1 at
// 1.2 go back to their values before the shift with halved multipliers; S = 1.2 makes the last
// fraction -0.2, so both fractions become 1/2. The listing shows the shifted table.
TEST_F(PhaseBlocks, MultiaxialMarchDollaseResetsAndListing) {
  auto& J = job::Current();
  J.Control.Nor(1) = 2;
  J.Reader.Naxes(1, 1) = 2;
  // Axis 1 becomes (0, 0, 1) and axis 2 becomes (1, 1, 0), as printed in the first three columns
  // of the listing.
  for (int k = 1; k <= 3; ++k) {
    J.Reader.Pref_Axis(1, 1, 1, k) = k == 3 ? 1.0 : 0.0;
    J.Reader.Pref_Axis(1, 1, 2, k) = k == 3 ? 0.0 : 1.0;
  }
  // Each axis owns two slots, r and then its fraction: 85 and 86 for axis 1, 87 and 88 for axis 2.
  // The fraction of the last axis is computed from the others, so the 0.6 stored in slot 88 is
  // overwritten.
  slot(1, 85, 3.0);
  slot(1, 86, 0.5);
  // 0.5 + 0.7 = 1.2 exceeds the largest fraction of 1, so the value returns to 0.5 and the
  // multiplier drops from 1.0 to 0.5.
  refine_slot(1, 86, 1, 0.7, 1.0e-4);
  slot(1, 87, 2.9);
  // 2.9 + 0.1001 = 3.0001 lies just above the limit of 3, in contrast to the r of axis 1, which
  // sits on the limit and keeps its value.
  refine_slot(1, 87, 2, 0.1001, 4.0e-6);
  slot(1, 88, 0.6);
  run(1, 1, 1);

  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 87, 1), 2.9);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 87, 1), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 86, 1), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 86, 1), 0.5);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 88, 1), 0.5);
  // VALX has to be brought back together with the table; otherwise it would keep the rejected
  // values 1.2 and 3.0001.
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(1), 0.5);  // the record follows the reset
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(2), 2.9);

  // These rows are the state after the shifts and before the resets: 1.2000 and 3.0001 are the
  // rejected values, and -0.2000 is 1 - 1.2. The table checked above already holds the corrected
  // ones.
  const std::vector<std::string> listing = {
      "",
      "",
      " =>  March-Dollase multi-axial model for preferred orientation ",
      "     Number of Preferred Orientation Directions:     2",
      "     Pref-hkl         March-Dollase(r)          Fraction  ",
      "  0.00  0.00  1.00      3.0000   0.0000      1.2000   0.0100",
      "  1.00  1.00  0.00      3.0001   0.0020     -0.2000   0.0000"};
  const std::vector<std::string> o = out(), m = sum();
  EXPECT_EQ(block(o, listing[2], 5), std::vector<std::string>(listing.begin() + 2, listing.end()));
  EXPECT_EQ(block(m, listing[2], 5), std::vector<std::string>(listing.begin() + 2, listing.end()));
  // The sequence follows the axes, first the fraction of axis 1, then r of axis 2, and ends with
  // the check on the sum of the fractions.
  const std::vector<std::string> warnings = {
      " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2",
      " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2",
      " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"};
  EXPECT_EQ(block(o, warnings[0], 3), warnings);
  for (const std::string& w : warnings) {
    int shown = 0;
    // The search drops the leading blank of the listing line, so the console text may start
    // without it. Counting the matches catches a warning repeated on the console as well as one
    // that is missing.
    for (const std::string& l : console_.lines) shown += l.find(w.substr(1)) != std::string::npos;
    EXPECT_EQ(shown, 1) << w;
  }
}

// An r that the limits box set to its upper limit above 3 goes back to its value before the
// shift, not to the limit less the shift (a value it never held).
TEST_F(PhaseBlocks, MultiaxialResetWithinTheLimitsBoxIsThePreviousValue) {
  auto& J = job::Current();
  J.Control.Nor(1) = 2;
  J.Reader.Naxes(1, 1) = 1;
  // One limit entry, tied to parameter 1 through NUMPAR, with the range -1.0 to 3.5. The upper
  // limit is above 3 on purpose, so a boxed value still fails the March-Dollase check.
  J.Control.Nre = 1;
  J.Arrays.IANA.fill(0);
  J.Arrays.NUMPAR(1) = 1;
  J.Arrays.VLIM1(1) = -1.0;
  J.Arrays.VLIM2(1) = 3.5;
  slot(1, 85, 2.9);
  refine_slot(1, 85, 1, 1.0, 1.0e-4);  // 3.9 is boxed to 3.5
  run(1, 0, 0);
  // Subtracting the shift from the boxed value would give 3.5 - 1.0 = 2.5. The expected 2.9
  // requires the value to be saved before the shift is applied.
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 85, 1), 2.9);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 85, 1), 0.5);
  // The limit entry is undone because the job state is reached through job::Current() and is not a
  // member of the fixture. The checks above use EXPECT, which lets the test go on to this point
  // after a failure.
  J.Control.Nre = 0;
  J.Arrays.NUMPAR(1) = 0;
}

// Consistent fractions give the last one as the rest; Nor = 3 lists the integration steps; one
// axis gets fraction 1 with both flags off, silently when its shift kept it in range.
TEST_F(PhaseBlocks, MultiaxialLastFractionAndIntegrationSteps) {
  auto& J = job::Current();
  J.Control.Nor(1) = 3;
  J.Reader.Naxes(1, 1) = 2;
  J.Reader.N_Int_steps(1, 1) = 20;
  // Sets axis 2 to (1, 0, 0), the direction in the last row of the listing.
  for (int k = 1; k <= 3; ++k) J.Reader.Pref_Axis(1, 1, 2, k) = k == 1 ? 1.0 : 0.0;
  slot(1, 85, 1.0);
  slot(1, 86, 0.7);
  slot(1, 87, 1.0);
  slot(1, 88, 0.6);
  run(1, 1, 0);
  // The last fraction is 1 - 0.7, replacing the stored 0.6. In double precision this is not
  // exactly the literal 0.3, hence the tolerance.
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 88, 1), 0.3, 1e-15);
  const std::vector<std::string> o = out();
  EXPECT_EQ(block(o, "     Number of Preferred Orientation Directions:     2", 2).back(),
            "     Number of Steps for Integration of cones around (hkl):    20");
  EXPECT_EQ(o.back(), "  1.00  0.00  0.00      1.0000   0.0000      0.3000   0.0000");

  J.Reader.Naxes(1, 1) = 1;
  // With a single axis the first one is also the last, so its fraction is the whole rest, 1.0,
  // whatever was stored. Slots 87 and 88 no longer belong to an axis.
  slot(1, 86, 0.4);
  // The line count before the run is the reference for showing that a run with both flags off adds
  // nothing to t.out, warnings included.
  const std::size_t lines = out().size();
  run(1, 0, 0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 86, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 88, 1), 0.3);  // outside the axes: untouched
  EXPECT_EQ(out().size(), lines);
  EXPECT_TRUE(console_.lines.empty());
}

// Mode amplitudes: listing with shifts, summary with the note on amplitudes that are not
// significant (2 sigma / |A| > 1 for 0.0001 < |A| < 0.07), and the .rpa records.
TEST_F(PhaseBlocks, ModeAmplitudesAndTheirSignificance) {
  auto& J = job::Current();
  J.Control.Rpa = 1;
  J.Control.Phase_Flags(1).Jbt = 6;
  J.Control.Phase_Flags(1).Furth = 3;
  // One amplitude for each side of the rule, with 2 sigma = 0.016: A1 has 0.016 / 0.01 = 1.6 and
  // is marked; A2 lies above 0.07 and its ratio is 0.16; A3 has a ratio of 320 but lies below
  // 0.0001, so it stays unmarked.
  const double amp[3] = {0.01, 0.1, 0.00005};
  for (int i = 1; i <= 3; ++i) {
    // The names are indexed by the same number as the slots, so the first amplitude is entry 98 in
    // both.
    J.Control.Further_Param_Name(97 + i, 1) = "A" + std::to_string(i);
    slot(1, 97 + i, amp[i - 1]);
    refine_slot(1, 97 + i, i, 0.0, 6.4e-5);  // sigma 0.008
  }
  run(1, 1, 1);
  const std::vector<std::string> listing = {
      "",
      "",
      " => Amplitudes of symmetry modes ==>",
      "        Name             Value         Shift         Sigma",
      "    A1                  0.010000      0.000000      0.008000",
      "    A2                  0.100000      0.000000      0.008000",
      "    A3                  0.000050      0.000000      0.008000"};
  EXPECT_EQ(block(out(), listing[2], 5), std::vector<std::string>(listing.begin() + 2, listing.end()));
  const std::vector<std::string> summary = {
      " => Amplitudes of symmetry modes  ==>",
      "          Name            Value         Sigma",
      "     A1                  0.010000      0.008000 => Amplitude candidate to be nullified",
      "     A2                  0.100000      0.008000",
      "     A3                  0.000050      0.008000",
      "",
      " "};
  EXPECT_EQ(block(sum(), summary[0], summary.size()), summary);
  const std::vector<std::string> rpa = lines_of(file("t.rpa"));
  // The .rpa record has the name, value and sigma without the indent or the note; three lines from
  // the first one on show that the file does not end early.
  EXPECT_EQ(block(rpa, "A1                  0.010000      0.008000", 3).size(), 3u);

  // Jbt 0: the same lines without a heading.
  J.Control.Phase_Flags(1).Jbt = 0;
  // The files are emptied so that the column heading of the first run cannot be found below. The
  // zero shifts leave the amplitudes unchanged, and the same value lines are expected again.
  for (int u : {Unit::Listing, Unit::Summary}) {
    file_units::close(u);
    file_units::open(u, u == Unit::Listing ? "t.out" : "t.sum", file_units::Mode::Write);
  }
  run(1, 1, 0);
  const std::vector<std::string> o = out();
  EXPECT_EQ(block(o, listing[4], 3), std::vector<std::string>(listing.begin() + 4, listing.end()));
  EXPECT_EQ(index_of(o, listing[3]), o.size());
}

// Four vectors with k and -k equivalent for vectors 3 and 4: the listing leaves those two out,
// the summary shows all four.
TEST_F(PhaseBlocks, PropagationVectorsAndTheirEquivalenceToMinusK) {
  auto& J = job::Current();
  J.Control.Rpa = 1;
  J.Control.Phase_Flags(1).Nvk = 4;
  const double kv[4][3] = {{0.5, 0, 0}, {0, 0.5, 0}, {0.5, 0.5, 0}, {0, 0, 0.5}};
  // Components come first in the index and vectors second, the reverse of kv.
  for (int k = 1; k <= 4; ++k)
    for (int c = 1; c <= 3; ++c) J.Control.Prop_Vectors.Value(c, k, 1) = kv[k - 1][c - 1];
  // The x component of vector 1 is refined by hand because refine_slot() writes to
  // Phase_Pattern_Params and the vectors have their own table. It becomes 0.5 + 0.001 = 0.501 with
  // sigma 0.001.
  J.Control.Prop_Vectors.Num(1, 1, 1) = 1;
  J.Control.Prop_Vectors.Code(1, 1, 1) = 1.0;
  J.Arrays.VX(1) = 0.001;
  J.Arrays.RJAC(1, 1) = 1.0e-6;
  J.Setup.KmK_Flag.fill(0);
  // A flag of 1 marks a vector as equivalent to its negative; zero is the non-equivalent case.
  J.Setup.KmK_Flag(3, 1) = J.Setup.KmK_Flag(4, 1) = 1;
  run(1, 1, 1);
  const std::string head = std::string(35, ' ') + "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz";
  const std::string non_eq = fixfmt::pad(" -> K non-equivalent to -K (1/2 * Fourier_C)", 50);
  const std::vector<std::string> listing = {
      head,
      " => Propagation Vector  1 [K]=  0.5010  0.0010  0.0010   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000 " + non_eq,
      " => Propagation Vector  2 [K]=  0.0000  0.0000  0.0000   0.5000  0.0000  0.0000   0.0000  0.0000  0.0000 " + non_eq};
  std::vector<std::string> o = out();
  // The heading must be present before the line in front of it is read.
  ASSERT_LT(index_of(o, head), o.size());
  EXPECT_EQ(o[index_of(o, head) - 1], "");
  // Four lines are requested but three expected. The comparison holds only if the file ends after
  // vector 2, which proves that vectors 3 and 4 are left out.
  EXPECT_EQ(block(o, head, 4), listing);
  const std::vector<std::string> summary = {
      " => Propagation vectors [K]:",
      "",
      "    1   0.50100   0.00000   0.00000 ->" + fixfmt::pad("K non-equivalent to -K (1/2 * Fourier_C)", 50),
      "        0.00100   0.00000   0.00000",
      "    2   0.00000   0.50000   0.00000 ->" + fixfmt::pad("K non-equivalent to -K (1/2 * Fourier_C)", 50),
      "        0.00000   0.00000   0.00000",
      "    3   0.50000   0.50000   0.00000 ->" + fixfmt::pad(" K equivalent to -K ", 50),
      "        0.00000   0.00000   0.00000",
      "    4   0.00000   0.00000   0.50000 ->" + fixfmt::pad(" K equivalent to -K ", 50),
      "        0.00000   0.00000   0.00000",
      " "};
  // Each vector takes two lines, values with the note and then sigmas, and the block closes with a
  // line holding a single blank.
  EXPECT_EQ(block(sum(), summary[0], summary.size()), summary);
  const std::vector<std::string> rpa = lines_of(file("t.rpa"));
  EXPECT_EQ(block(rpa, "VECK 1   0.50100   0.00000   0.00000", 2).back(), "SIGM    0.00100   0.00000   0.00000");

  // Only vector 1 equivalent to -k: all four listed; Jbt 5: no note at all.
  J.Setup.KmK_Flag(3, 1) = J.Setup.KmK_Flag(4, 1) = 0;
  J.Setup.KmK_Flag(1, 1) = 1;
  J.Control.Phase_Flags(1).Jbt = 5;
  file_units::close(Unit::Listing);
  file_units::open(Unit::Listing, "t.out", file_units::Mode::Write);
  // The listing state is set up again as in SetUp(), so this run starts like a first call.
  Reset_Listing_Call(J.Listing.Current_Listing, Listing_NPAR(J));
  run(1, 1, 0);
  o = out();
  const std::vector<std::string> rows = block(o, head, 5);
  ASSERT_EQ(rows.size(), 5u);
  for (int k = 1; k <= 4; ++k) {
    // The first 25 characters end with the vector number, so this checks presence and order
    // without the numbers that follow. The last 50 are the field of the note, which keeps its
    // width when it is blank.
    EXPECT_EQ(rows[static_cast<std::size_t>(k)].substr(0, 25), " => Propagation Vector  " + std::to_string(k));
    EXPECT_EQ(rows[static_cast<std::size_t>(k)].substr(rows[static_cast<std::size_t>(k)].size() - 50), std::string(50, ' '));
  }
}

// Which size and strain blocks each model writes, in order, and how many .rpa records.
TEST_F(PhaseBlocks, SizeAndStrainBlocksByModel) {
  auto& J = job::Current();
  const std::string gstrain = " => Generalized strain parameters:", gsize = " => Generalized size parameters ==>",
                    shkl = " => Generalized S_HKL strain parameters:", mixing = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter",
                    extra = " => Additional strain parameters:", sharm = " => Spherical harmonics strain parameters:",
                    hkl = " => Size-broadening parameters + hkl-conditions:",
                    quad = " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl";
  // One combination of the three model flags with the headings it should produce. rpa_records
  // counts the GSTR and SIGM lines together, so it is twice the number of pairs.
  struct Case {
    int str, strain_model, size_model;
    std::vector<std::string> headings;  // in the order of the listing
    int rpa_records;
  };
  // With strain model 0, Str 1 gives the strain block, 2 the size block and 3 both. Strain model
  // 12 has three S_HKL terms in one pair of records; model 1 has fifteen in rows of five, so three
  // pairs or 6 lines. Model 20 keeps the heading but writes no record. Size models -10 and 14
  // write none of the known headings.
  const Case cases[] = {
      {3, 0, 0, {gstrain, gsize}, 4},
      {2, 0, 0, {gsize}, 0},
      {1, 0, 0, {gstrain}, 4},
      {1, 12, 0, {shkl, " =>         S_400                    S_004                    S_112", mixing}, 2},
      {1, 1, 0, {shkl, " =>         S_400                    S_040                    S_004                    S_220                      S_202 ",
                 " =>         S_022                    S_211                    S_121                    S_112                      S_310",
                 " =>         S_301                    S_130                    S_103                    S_013                      S_031",
                 mixing}, 6},
      {1, 20, 0, {shkl, mixing}, 0},
      {0, 9, 0, {extra, mixing}, 0},
      {4, 3, 0, {sharm, mixing}, 0},
      {0, 0, -4, {hkl}, 0},
      {0, 0, -10, {}, 0},
      {0, 0, 30, {quad}, 0},
      {0, 0, 14, {}, 0},
  };
  const std::vector<std::string> all = {gstrain, gsize, shkl, mixing, extra, sharm, hkl, quad};
  J.Control.Rpa = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.str) + " " + std::to_string(c.strain_model) + " " + std::to_string(c.size_model));
    J.Control.Phase_Flags(1).Str = c.str;
    J.Control.Phase_Flags(1).Strain_Model = c.strain_model;
    J.Control.Phase_Flags(1).Size_Model = c.size_model;
    // The three files are emptied for each case, since headings or records left by an earlier one
    // would defeat the checks for absence and the count.
    for (int u : {Unit::Listing, Unit::Summary, Unit::Rpa}) {
      file_units::close(u);
      file_units::open(u, u == Unit::Listing ? "t.out" : u == Unit::Summary ? "t.sum" : "t.rpa", file_units::Mode::Write);
    }
    Reset_Listing_Call(J.Listing.Current_Listing, Listing_NPAR(J));
    run(1, 1, 1);
    const std::vector<std::string> o = out();
    std::size_t last = 0;
    for (const std::string& h : c.headings) {
      const std::size_t at = index_of(o, h);
      EXPECT_LT(at, o.size()) << h;
      // Positions must not decrease, which fixes the order of the blocks. A missing heading has
      // the position o.size(), so the headings after it fail here as well.
      EXPECT_GE(at, last) << h;
      last = at;
    }
    // Known headings that the case does not name must be absent. The S_HKL column headings are not
    // in this list and are checked only where a case names them.
    for (const std::string& h : all)
      if (std::find(c.headings.begin(), c.headings.end(), h) == c.headings.end()) {
        EXPECT_EQ(index_of(o, h), o.size()) << h;
      }
    // Records "GSTR " each followed by its "SIGM ".
    const std::vector<std::string> r = lines_of(file("t.rpa"));
    int records = 0;
    // rfind with start position 0 tests for a prefix, and the bound on i + 1 keeps a GSTR in the
    // last line from reading past the end.
    for (std::size_t i = 0; i < r.size(); ++i)
      if (r[i].rfind("GSTR ", 0) == 0) {
        ++records;
        EXPECT_TRUE(i + 1 < r.size() && r[i + 1].rfind("SIGM ", 0) == 0);
      }
    EXPECT_EQ(2 * records, c.rpa_records);
  }
}

// The layouts of the S_HKL, mixing, size-condition and generalized-size blocks.
TEST_F(PhaseBlocks, SizeAndStrainLayouts) {
  auto& J = job::Current();
  J.Control.Rpa = 1;
  // The value gives the slot away: 0.5100 in a row means slot 51. The range covers the S_HKL terms
  // from 18, the mixing parameter at 33 and the size terms from 51 to 59.
  for (int sl = 18; sl <= 59; ++sl) slot(1, sl, 0.01 * sl);
  // Slot 19 becomes 0.19 + 0.001 = 0.191 with sigma 0.001, so one S_HKL term has a nonzero shift
  // and sigma and their columns can be told from the others.
  refine_slot(1, 19, 1, 0.001, 1.0e-6);
  J.Control.Phase_Flags(1).Str = 3;
  J.Control.Phase_Flags(1).Strain_Model = 12;
  // Size model -2 asks for two conditions, with parameters in slots 51 and 52. Str 3 also writes
  // the generalized size block, which reads slots 51 to 56, so the same numbers appear in both
  // blocks.
  J.Control.Phase_Flags(1).Size_Model = -2;
  const int conditions[2][5] = {{0, 0, 1, 2, 0}, {1, -1, 0, 3, 1}};
  for (int j = 1; j <= 2; ++j)
    for (int c = 1; c <= 5; ++c) J.Reader.Size_Conditions(c, j, 1) = conditions[j - 1][c - 1];
  run(1, 1, 1);
  const std::vector<std::string> o = out(), m = sum(), r = lines_of(file("t.rpa"));
  const std::vector<std::string> size_out = {
      " => Size-broadening parameters + hkl-conditions:",
      "     0H +   0K +   1L =   2n +/-   0   Size-param:     0.51000     0.00000     0.00000",
      "     1H +  -1K +   0L =   3n +/-   1   Size-param:     0.52000     0.00000     0.00000"};
  EXPECT_EQ(block(o, size_out[0], 3), size_out);
  EXPECT_EQ(block(m, size_out[0], 2).back(),
            "     0H +   0K +   1L =   2n +/-   0   Size-param:     0.51000     0.00000");
  EXPECT_EQ(block(o, " =>         S_400                    S_004                    S_112", 2).back(),
            "   0.1800  0.0000  0.0000   0.1910  0.0010  0.0010   0.2000  0.0000  0.0000");
  const std::vector<std::string> shkl_sum = {" =>  S_400     S_004     S_112", "   0.18000   0.19100   0.20000",
                                             "   0.00000   0.00100   0.00000"};
  EXPECT_EQ(block(m, shkl_sum[0], 3), shkl_sum);
  EXPECT_EQ(block(r, "GSTR    0.18000   0.19100   0.20000", 2).back(), "SIGM    0.00000   0.00100   0.00000");
  // The listing gives value, shift and sigma, the summary value and sigma alone.
  EXPECT_EQ(block(o, " =>   Lorentzian-Anisotropic-Strain Mixing Parameter", 2).back(), "       0.3300  0.0000  0.0000");
  EXPECT_EQ(block(m, " =>   Lorentzian-Anisotropic-Strain Mixing Parameter", 2).back(), "       0.3300  0.0000");
  const std::vector<std::string> gsize_out = {
      " => Generalized size parameters ==>", "", "",
      "        0.5100      0.0000      0.0000      0.5200      0.0000      0.0000      0.5300      0.0000      0.0000",
      "        0.5400      0.0000      0.0000      0.5500      0.0000      0.0000      0.5600      0.0000      0.0000"};
  EXPECT_EQ(block(o, gsize_out[0], 5), gsize_out);
  const std::vector<std::string> gsize_sum = {" => Generalized size parameters ==>", "",
                                              "    0.5100    0.5200    0.5300    0.5400    0.5500    0.5600",
                                              "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000", " "};
  EXPECT_EQ(block(m, gsize_sum[0], 5), gsize_sum);
  // The last line is a single blank and not an empty string, so the comparison would fail on "".
  EXPECT_EQ(m.back(), " ");

  // Quadratic form: an empty line, then three lines of three coefficients.
  J.Control.Phase_Flags(1).Size_Model = 30;
  file_units::close(Unit::Listing);
  file_units::open(Unit::Listing, "t.out", file_units::Mode::Write);
  run(1, 1, 0);
  const std::vector<std::string> q = block(out(), " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl", 5);
  // (heading, empty line, three lines)
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[1], "");
  EXPECT_EQ(q[4], "       0.570000      0.000000      0.000000       0.580000      0.000000      0.000000       0.590000"
                  "      0.000000      0.000000");
}

}  // namespace
}  // namespace tavrel
