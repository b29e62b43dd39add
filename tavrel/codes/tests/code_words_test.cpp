/*
 * Checks the life of a code word: split into a parameter number and a signed multiplier,
 * renumbered without gaps, and put together again. The tests plant words in the blocks of the
 * current job, decode them, and read the results from Num, Code and VALX. Decoding works in place,
 * so Code holds the whole word before it and just the multiplier after it. A test that decodes
 * twice therefore encodes or resets in between. The fixture's reset also sets the highest
 * parameter number allowed, 500 in most tests here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "tavrel/codes/code_words.h"
#include "tavrel/codes/tests/codes_test_support.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

using testing::Code_Model;

// ---- Decoding ----

TEST_F(Code_Model, DecodingSplitsEachCodeWordIntoNumberAndMultiplier) {
  // A word is the sign times (10 * number + multiplier). So -21.5 gives number 2 and multiplier
  // -1.5, while 0.5 has number 0 and keeps 0.5 as its multiplier.
  auto& J = job::Current();
  struct Case {
    double w;
    int n;
    double m;
  };
  const Case cases[] = {{11.0, 1, 1.0},   {-11.0, 1, -1.0}, {10.0, 1, 0.0}, {0.5, 0, 0.5},
                        {-21.5, 2, -1.5}, {30.0, 3, 0.0},   {1.0, 0, 1.0},  {0.0, 0, 0.0},
                        {5009.0, 500, 9.0}};
  int slot = 1;
  for (const Case& c : cases) J.Control.Pattern_Params.Code(slot++, 1) = c.w;
  Decode_Codes(J);
  EXPECT_EQ(J.Reader.Pcr_Error, 0);
  EXPECT_TRUE(J.Codes.Codes_Decoded);
  slot = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(J.Control.Pattern_Params.Num(slot, 1), c.n);
    EXPECT_NEAR(J.Control.Pattern_Params.Code(slot, 1), c.m, 1e-9);
    ++slot;
  }
  EXPECT_EQ(J.Codes.Highest_Code_Number, 500);  // the limit itself is accepted
}

TEST_F(Code_Model, FirstPositiveMultiplierGivesTheStartValue) {
  auto& J = job::Current();
  // 10.0 (multiplier 0) counts as refined but never supplies a start value; -21 neither.
  J.Control.Pattern_Params.Value(1, 1) = 7.0;
  J.Control.Pattern_Params.Code(1, 1) = 10.0;
  J.Control.Pattern_Params.Value(2, 1) = 3.0;
  J.Control.Pattern_Params.Code(2, 1) = -21.0;
  J.Control.Pattern_Params.Value(3, 1) = 4.0;
  J.Control.Pattern_Params.Code(3, 1) = 21.0;
  J.Control.Pattern_Params.Value(4, 1) = 5.0;
  J.Control.Pattern_Params.Code(4, 1) = 21.0;
  J.Control.Pattern_Params.Value(5, 1) = 6.0;
  J.Control.Pattern_Params.Code(5, 1) = 11.0;
  Decode_Codes(J);
  // Parameter 2 passes over slot 2 (multiplier -1), takes 4 from slot 3 and ignores the 5 in slot
  // 4, because a start value is already there. Parameter 1 passes over slot 1 and takes 6 from
  // slot 5.
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(2), 4.0);
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(1), 6.0);
  // A start value from an earlier decoding stays.
  J.Arrays.VALX(2) = 9.0;
  // Encoding first is essential: Code now holds 0, -1, 1, 1, 1, and a second decoding would read
  // those as words with number 0.
  Encode_Codes(J);
  Decode_Codes(J);
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(2), 9.0);
}

TEST_F(Code_Model, CodeAboveMaxParamIsReportedWithBothMessageLines) {
  auto& J = job::Current();
  J.Control.Pattern_Params.Code(1, 1) = 11.0;
  // 5011 has number 501, one above the limit. The 77, the 4 and the true flag are planted so that
  // a change to the run state after the error would show.
  J.Control.Pattern_Params.Code(2, 1) = 5011.0;
  J.Codes.Highest_Code_Number = 77;
  J.Control.Refined_Count = 4;
  J.Control.Aut = true;
  Decode_Codes(J);
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  ASSERT_EQ(J.Reader.Pcr_Messages.size(), 2u);
  EXPECT_EQ(J.Reader.Pcr_Messages[0],
            fixfmt::pad("                        Error in a code:      5011.00", 132));
  EXPECT_EQ(J.Reader.Pcr_Messages[1], fixfmt::pad("    The maximum number of parameters is:  500", 132));
  EXPECT_TRUE(J.Codes.Codes_Decoded);
  // Nothing numbered; the run state keeps its values.
  EXPECT_EQ(J.Codes.Highest_Code_Number, 77);
  EXPECT_EQ(J.Control.Refined_Count, 4);
  EXPECT_TRUE(J.Control.Aut);
}

TEST_F(Code_Model, CodeWhoseNumberDoesNotFitAnIntIsABadCode) {
  auto& J = job::Current();
  // Numbers near and past the int range: the largest that fits is counted as it is, the others
  // are above any MaxPARAM (the conversion itself must not overflow).
  struct Case {
    double w;
    int n;
  };
  // 21474836460 / 10 = 2147483646 still fits. The next word gives 2147483648, one more than an int
  // can hold, so it is held at INT32_MAX; huge values of either sign and NaN end up there too.
  const Case cases[] = {{21474836460.0, 2147483646}, {21474836480.0, INT32_MAX},
                        {-1e308, INT32_MAX},          {1e308, INT32_MAX},
                        {std::numeric_limits<double>::quiet_NaN(), INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(Code_Number(c.w), c.n) << c.w;

  J.Control.Nph = 1;
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Atom_Params.Code(1, 1) = 1e308;
  Decode_Codes(J);
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  ASSERT_EQ(J.Reader.Pcr_Messages.size(), 2u);
  // The code is printed in a field 12 characters wide; a number too long for it shows as 12
  // asterisks.
  EXPECT_EQ(J.Reader.Pcr_Messages[0], fixfmt::pad("                        Error in a code: ************", 132));
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 1), 1e308);  // left as read
}

// Atoms are counted straight through the phases: with 2 atoms in phase 1, atom 3 is the first of
// phase 2. A bad atom code ends its own phase, whereas a bad code in the pattern blocks ends the
// decoding, and its message replaces the earlier one.
TEST_F(Code_Model, BadAtomCodeSkipsTheRestOfThePhaseOnlyAndTheLastBadCodeIsNamed) {
  auto& J = job::Current();
  J.Control.Nph = 2;
  J.Control.Phase_Flags(1).Nat = 2;
  J.Control.Phase_Flags(2).Nat = 1;
  // Phase 2 must contribute to a pattern; otherwise its atom codes would be cleared and atom 3
  // would prove nothing.
  J.Control.Contrib(2, 1) = 1;
  J.Control.Atom_Params.Code(1, 1) = 6001.0;  // bad
  J.Control.Atom_Params.Code(2, 1) = 11.0;    // later atom of the same phase: not decoded
  J.Control.Atom_Params.Code(3, 1) = 21.0;    // phase 2: decoded
  J.Control.Phase_Pattern_Params.Code(1, 1, 1) = 7002.0;  // bad again, in the patterns: named
  J.Control.Pattern_Params.Code(1, 1) = 31.0;             // after the stop: not decoded
  Decode_Codes(J);
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_NE(J.Reader.Pcr_Messages[0].find("7002.00"), std::string::npos);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 1), 11.0);
  EXPECT_EQ(J.Control.Atom_Params.Num(3, 1), 2);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(1, 1), 31.0);
}

TEST_F(Code_Model, ExcludedPatternClearsItsCodesAndForcesAutomaticNumbering) {
  auto& J = job::Current();
  J.Control.Pattern_Count = 2;
  J.Control.Pattern_Flag(2) = 0;
  // Phase 1 does contribute to pattern 2, so its codes there can only be cleared because the
  // pattern itself is excluded.
  J.Control.Contrib(1, 2) = 1;
  J.Control.Pattern_Params.Code(1, 1) = 11.0;
  J.Control.Pattern_Params.Code(1, 2) = 21.0;
  J.Control.Phase_Pattern_Params.Code(1, 1, 2) = 31.0;
  J.Control.Phase_Pattern_Params.Code(1, 1, 1) = 41.0;
  for (const int refined_count : {0, 9}) {
    SCOPED_TRACE(refined_count);
    J.Control.Aut = false;
    J.Control.Refined_Count = refined_count;
    Decode_Codes(J);
    EXPECT_EQ(J.Control.Pattern_Params.Num(1, 2), 0);
    EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(1, 2), 0.0);
    EXPECT_EQ(J.Control.Phase_Pattern_Params.Num(1, 1, 2), 0);
    // The numbering closed the holes left by the cleared codes: 1 and 4 became 1 and 2.
    EXPECT_EQ(J.Control.Pattern_Params.Num(1, 1), 1);
    EXPECT_EQ(J.Control.Phase_Pattern_Params.Num(1, 1, 1), 2);
    // The gaps are closed in both passes, but the count of refined parameters decides what is left
    // behind: a run that started with 0 keeps 0 and Aut off, while one that started with 9 gets
    // the new count, 2, and Aut on.
    if (refined_count == 0) {
      EXPECT_FALSE(J.Control.Aut);
      EXPECT_EQ(J.Control.Refined_Count, 0);
    } else {
      EXPECT_TRUE(J.Control.Aut);
      EXPECT_EQ(J.Control.Refined_Count, 2);
    }
    // Encoding gives back the renumbered words, so the former 41 returns as 21 and the cleared
    // ones are gone. These are planted again for the next pass; slot 1 of pattern 1 comes back as
    // 11 by itself.
    Encode_Codes(J);
    J.Control.Pattern_Params.Code(1, 2) = 21.0;
    J.Control.Phase_Pattern_Params.Code(1, 1, 2) = 31.0;
    J.Control.Phase_Pattern_Params.Code(1, 1, 1) = 41.0;
  }
}

TEST_F(Code_Model, InactivePhaseLosesAtomAndVectorCodesButKeepsDomainsAndPatternCodes) {
  auto& J = job::Current();
  J.Control.Nph = 2;
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(2).Nat = 1;
  J.Control.Phase_Flags(2).Nvk = 1;
  J.Control.Phase_Flags(2).MagDom_Set = 1;
  // Two domains are needed: the population of the last one is fixed, so a single domain could lose
  // its number for that reason instead.
  J.Control.Magnetic_Domain_Sets(1).Count = 2;
  J.Control.Magnetic_Domain_Sets(1).Code(1, 1) = 51.0;
  J.Control.Contrib(2, 1) = 0;  // phase 2 contributes to no pattern
  J.Control.Atom_Params.Code(2, 1) = 11.0;
  J.Control.Prop_Vectors.Code(1, 1, 2) = 21.0;
  J.Control.Phase_Pattern_Params.Code(2, 1, 1) = 31.0;
  J.Control.Atom_Params.Code(1, 1) = 41.0;  // active phase 1
  Decode_Codes(J);
  EXPECT_EQ(J.Codes.Phase_Inactive(1), 0);
  EXPECT_EQ(J.Codes.Phase_Inactive(2), 1);
  EXPECT_EQ(J.Control.Atom_Params.Num(2, 1), 0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 1), 0.0);
  EXPECT_EQ(J.Control.Prop_Vectors.Num(1, 1, 2), 0);
  EXPECT_DOUBLE_EQ(J.Control.Magnetic_Domain_Sets(1).Num(1, 1), 5.0);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Num(2, 1, 1), 3);
  EXPECT_EQ(J.Control.Atom_Params.Num(1, 1), 4);
}

TEST_F(Code_Model, StoredIntensityPhaseKeepsItsAtomCodesEncoded) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = -2;
  // The 3 is planted: finding it unchanged shows that decoding did not work out a new level for
  // this phase's atoms.
  J.Codes.Atom_Detail_Level(1) = 3;
  J.Control.Atom_Params.Code(1, 1) = 11.0;
  Decode_Codes(J);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 1), 11.0);
  EXPECT_EQ(J.Control.Atom_Params.Num(1, 1), 0);
  EXPECT_EQ(J.Codes.Atom_Detail_Level(1), 3);
  EXPECT_EQ(J.Codes.Highest_Code_Number, 0);
}

TEST_F(Code_Model, MagneticDomainsFixTheLastPopulation) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).MagDom_Set = 1;
  Magnetic_Domain_Set& s = J.Control.Magnetic_Domain_Sets(1);
  s.Count = 3;
  for (const bool chiral : {true, false}) {
    SCOPED_TRACE(chiral);
    s.Chiral = chiral;
    for (int d = 1; d <= 3; ++d) {
      s.Code(1, d) = 10.0 * d + 1.0;
      s.Code(2, d) = 10.0 * (d + 3) + 1.0;
      // Numbers are cleared by hand so that those of the chiral pass cannot carry over into the
      // second one.
      s.Num(1, d) = s.Num(2, d) = 0.0;
    }
    Decode_Codes(J);
    for (int d = 1; d <= 3; ++d) {
      // A chiral set has six populations and only the very last is fixed: row 1 gets 1, 2, 3 and
      // row 2 gets 4, 5, 0. Without chirality row 2 has no numbers and the last of row 1 is fixed,
      // giving 1, 2, 0.
      EXPECT_DOUBLE_EQ(s.Num(1, d), d == 3 && !chiral ? 0.0 : d);
      EXPECT_DOUBLE_EQ(s.Num(2, d), chiral && d < 3 ? d + 3.0 : 0.0);
    }
    Encode_Codes(J);
  }
}

TEST_F(Code_Model, AtomDetailLevelSummarisesTheAtoms) {
  auto& J = job::Current();
  struct Case {
    int jbt, n_t;
    double slot10;
    int level;
  };
  // For structure type 0 the level is a sum: 1 for a non-zero Atom_N_t plus 2 for a non-zero slot
  // 10, so 5 and 0.3 together give 3. With types 4 and -4 it is 1, both with these values set and
  // with them zero.
  const Case cases[] = {{0, 0, 0.0, 0}, {0, 2, 0.0, 1}, {0, 0, 0.3, 2},
                        {0, 5, 0.3, 3}, {4, 5, 0.3, 1}, {-4, 0, 0.0, 1}};
  for (const Case& c : cases) {
    reset(500);
    J.Control.Phase_Flags(1).Nat = 1;
    J.Control.Phase_Flags(1).Jbt = c.jbt;
    J.Control.Atom_N_t(1) = c.n_t;
    J.Control.Atom_Params.Value(1, 10) = c.slot10;
    Decode_Codes(J);
    EXPECT_EQ(J.Codes.Atom_Detail_Level(1), c.level) << c.jbt << " " << c.n_t << " " << c.slot10;
  }
}

TEST_F(Code_Model, ImaginaryMomentIsTiedPerpendicularToTheRealMoment) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = 1;
  J.Control.Phase_Flags(1).Hel = 1;
  // A monoclinic cell; slots 9-11 hold the metric coefficients, the angles are in
  // Cell_Constants.
  J.Control.Cell_Constants(1, 4, 1) = 90.0;
  J.Control.Cell_Constants(1, 5, 1) = 120.0;
  J.Control.Cell_Constants(1, 6, 1) = 90.0;
  J.Control.Phase_Pattern_Params.Value(1, 10, 1) = 0.05;
  auto& v = J.Control.Atom_Params.Value;
  v(1, 6) = 0.0, v(1, 7) = 0.0, v(1, 8) = 2.0;  // R
  // Iz starts at 7, far from perpendicular, so it has to move. Its code 21 must go as well, since
  // the value now follows from the other components and is no longer free.
  v(1, 9) = 1.0, v(1, 10) = 1.0, v(1, 11) = 7.0;  // I
  J.Control.Atom_Params.Code(1, 8) = 11.0;
  J.Control.Atom_Params.Code(1, 11) = 21.0;
  Decode_Codes(J);
  // R.G.I = 0 with cos(beta) = -1/2: Iz = -(Ix cos(beta) + Iy cos(alpha)) = 0.5.
  EXPECT_NEAR(v(1, 11), 0.5, 1e-6);
  EXPECT_EQ(J.Control.Atom_Params.Num(1, 11), 0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 11), 0.0);
}

TEST_F(Code_Model, SphericalImaginaryMomentFollowsTheRealOne) {
  auto& J = job::Current();
  struct Case {
    double rtheta, itheta, iphi, itheta_after;
  };
  // Rphi 30: perpendicular in-plane moments turn by 90 degrees; angles far apart are reset.
  const Case cases[] = {{90.0, 90.0, 120.0, 90.0}, {10.0, 150.0, 30.0, 100.0}};
  for (const Case& c : cases) {
    reset(500);
    J.Control.Phase_Flags(1).Nat = 1;
    J.Control.Phase_Flags(1).Jbt = -1;
    J.Control.Phase_Flags(1).Hel = 1;
    auto& v = J.Control.Atom_Params.Value;
    v(1, 7) = 30.0, v(1, 8) = c.rtheta, v(1, 11) = c.itheta;
    J.Control.Atom_Params.Code(1, 7) = 11.0;
    J.Control.Atom_Params.Code(1, 10) = 21.0;
    Decode_Codes(J);
    EXPECT_NEAR(v(1, 10), c.iphi, 1e-4);
    EXPECT_NEAR(v(1, 11), c.itheta_after, 1e-9);
    EXPECT_EQ(J.Control.Atom_Params.Num(1, 10), 0);
  }
}

// The highest number goes back through the argument instead of into the job. Codes_Decoded stays
// false although Code already holds multipliers, so the flag does not tell that this call has been
// made.
TEST_F(Code_Model, DecodeCodesOnlyLeavesTheRunStateAlone) {
  auto& J = job::Current();
  J.Control.Pattern_Params.Code(1, 1) = 1.0;  // marked, never numbered here
  J.Control.Pattern_Params.Code(2, 1) = 71.0;
  J.Codes.Highest_Code_Number = 3;
  J.Control.Refined_Count = 2;
  J.Control.Aut = true;
  int highest = -1;
  Decode_Codes_Only(J, highest);
  EXPECT_EQ(highest, 7);
  EXPECT_EQ(J.Control.Pattern_Params.Num(1, 1), 0);
  EXPECT_EQ(J.Codes.Highest_Code_Number, 3);
  EXPECT_EQ(J.Control.Refined_Count, 2);
  EXPECT_FALSE(J.Codes.Codes_Decoded);
}

TEST_F(Code_Model, MaxCodeNumberReadsEveryBlockWithoutChangingIt) {
  auto& J = job::Current();
  J.Control.Nph = 2;
  J.Control.Phase_Flags(2).Nat = 1;
  J.Control.Phase_Flags(2).Jbt = 2;  // its atoms count although they are never decoded
  // The sign is ignored: -91.5 has number 9, which beats the 4 of the pattern code below.
  J.Control.Atom_Params.Code(1, 64) = -91.5;
  J.Control.Pattern_Params.Code(300, 1) = 41.0;
  int highest = 0;
  Get_Max_Code_Number(J, highest);
  EXPECT_EQ(highest, 9);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 64), -91.5);
}

// ---- Automatic numbering ----

// Numbers of Pattern_Params slots 1..n of pattern 1.
std::vector<int> numbers(int n) {
  std::vector<int> v;
  for (int k = 1; k <= n; ++k) v.push_back(job::Current().Control.Pattern_Params.Num(k, 1));
  return v;
}

TEST_F(Code_Model, NumberingClosesTheGapsAsTheWorkedExamples) {
  auto& J = job::Current();
  struct Case {
    std::vector<double> codes;
    std::vector<int> numbers;
    int refined;
  };
  // A marked value has a non-zero code but number 0. Marked values take the lowest free numbers
  // first, in slot order; after that, numbers above the final count move down into the gaps that
  // remain. Values sharing a number count once, so six codes in the second case make 5 parameters.
  const Case cases[] = {
      {{11, 21, 31}, {1, 2, 3}, 3},                  // nothing to do
      {{11, 1, 31, 1, 71, -71}, {1, 2, 3, 4, 5, 5}, 5},  // free 2 4 5 6; 7 moves to 5
      {{1, 0, 1, 1}, {1, 0, 2, 3}, 3},               // no number at all
      {{31, 0.001, 11}, {2, 0, 1}, 2},               // 0.001 stays fixed; 3 moves to 2
  };
  for (const Case& c : cases) {
    reset(500);
    J.Control.Aut = true;
    for (std::size_t k = 0; k < c.codes.size(); ++k)
      J.Control.Pattern_Params.Code(static_cast<int>(k) + 1, 1) = c.codes[k];
    Decode_Codes(J);
    EXPECT_EQ(numbers(static_cast<int>(c.codes.size())), c.numbers);
    EXPECT_EQ(J.Control.Refined_Count, c.refined);
  }
}

TEST_F(Code_Model, NumberingKeepsNumberedMultipliersAndReducesMarkedOnes) {
  auto& J = job::Current();
  J.Control.Aut = true;
  // The numbered 12.5 keeps its multiplier 2.5. Of the marked ones, those larger than 1 in size
  // lose 1 and keep their sign: 2.0 becomes 1.0, 1.5 becomes 0.5 and -2.0 becomes -1.0, while 0.5
  // stays.
  const double codes[] = {12.5, 2.0, 1.5, -2.0, 0.5};
  const double multipliers[] = {2.5, 1.0, 0.5, -1.0, 0.5};
  for (int k = 0; k < 5; ++k) {
    J.Control.Pattern_Params.Code(k + 1, 1) = codes[k];
    // Each slot gets a different value, so a start value tells which slot it came from.
    J.Control.Pattern_Params.Value(k + 1, 1) = -(k + 1.0);
  }
  Decode_Codes(J);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(J.Control.Pattern_Params.Code(k + 1, 1), multipliers[k], 1e-9);
  // The marked values give their start values whatever the sign of the multiplier.
  EXPECT_DOUBLE_EQ(J.Arrays.VALX(J.Control.Pattern_Params.Num(4, 1)), -4.0);
}

// Numbers depend on the order in which the blocks are visited, and numbering does not follow
// decoding here, which takes the atoms first.
TEST_F(Code_Model, PatternParametersAreNumberedBeforeAtoms) {
  auto& J = job::Current();
  J.Control.Aut = true;
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Atom_Params.Code(1, 1) = 1.0;
  J.Control.Pattern_Params.Code(5, 1) = 1.0;
  Decode_Codes(J);
  EXPECT_EQ(J.Control.Pattern_Params.Num(5, 1), 1);
  EXPECT_EQ(J.Control.Atom_Params.Num(1, 1), 2);
}

TEST_F(Code_Model, StoredIntensityAtomsAreNotNumberedAndKeepTheirCodeWords) {
  auto& J = job::Current();
  J.Control.Aut = true;
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = 2;
  J.Control.Atom_Params.Code(1, 1) = 11.0;
  J.Control.Phase_Pattern_Params.Code(1, 1, 1) = 1.0;
  Decode_Codes(J);
  EXPECT_EQ(J.Control.Atom_Params.Num(1, 1), 0);
  // The atom's 11.0 does not reserve number 1, so the marked phase value can take it.
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Num(1, 1, 1), 1);
  EXPECT_EQ(J.Control.Refined_Count, 1);
  // With Aut on, encoding leaves the code of an unnumbered value as it stands, which is what
  // preserves the 11.0.
  Encode_Codes(J);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 1), 11.0);
}

TEST_F(Code_Model, NumberingBeyondMaxParamStopsWithTheCodeError) {
  auto& J = job::Current();
  reset(10);
  J.Control.Aut = true;
  for (int k = 1; k <= 8; ++k) J.Control.Pattern_Params.Code(k, 1) = 10.0 * k + 1.0;
  for (int k = 9; k <= 13; ++k) J.Control.Pattern_Params.Code(k, 1) = 1.0;
  // 8 numbered and 5 marked values would need 13 parameters with room for 10. The error names the
  // word of the first number past the limit, 10 * 11 + 1 = 111, and no marked value is numbered,
  // not even the two that would fit.
  Decode_Codes(J);
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  ASSERT_EQ(J.Reader.Pcr_Messages.size(), 2u);
  EXPECT_EQ(fixfmt::trimmed(J.Reader.Pcr_Messages[0]), "                        Error in a code:       111.00");
  EXPECT_EQ(fixfmt::trimmed(J.Reader.Pcr_Messages[1]), "    The maximum number of parameters is:   10");
  EXPECT_EQ(J.Control.Pattern_Params.Num(9, 1), 0);  // nothing numbered
  EXPECT_EQ(J.Codes.Highest_Code_Number, 0);
  // Exactly at the limit it numbers.
  reset(10);
  J.Control.Aut = true;
  for (int k = 1; k <= 8; ++k) J.Control.Pattern_Params.Code(k, 1) = 10.0 * k + 1.0;
  for (int k = 9; k <= 10; ++k) J.Control.Pattern_Params.Code(k, 1) = 1.0;
  Decode_Codes(J);
  EXPECT_EQ(J.Reader.Pcr_Error, 0);
  EXPECT_EQ(J.Control.Refined_Count, 10);
}

TEST_F(Code_Model, NumberingLeavesNoHoleAndKeepsSharedNumbersShared) {
  auto& J = job::Current();
  // A fixed seed makes the 300 trials repeat exactly. The unsigned product wraps at 32 bits by
  // design, and the shift drops the low bits, which vary least in such a generator.
  std::uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int trial = 0; trial < 300; ++trial) {
    reset(500);
    J.Control.Aut = true;
    const int places = 1 + next(40);
    std::vector<int> original(places + 1);
    for (int k = 1; k <= places; ++k) {
      // Kind 0 is a fixed value, kind 1 a marked one, and 2 and 3 a numbered one. With up to 40
      // places and numbers from 1 to 30, shared numbers and gaps both turn up often.
      const int kind = next(4);
      const int n = kind == 0 ? 0 : 1 + next(30);
      original[k] = kind == 1 ? -1 : n;  // -1: marked
      J.Control.Pattern_Params.Code(k, 1) = kind == 1 ? 1.0 : (n == 0 ? 0.0 : 10.0 * n + 1.0);
    }
    Decode_Codes(J);
    ASSERT_EQ(J.Reader.Pcr_Error, 0);
    std::set<int> used;
    std::map<int, int> renamed;
    for (int k = 1; k <= places; ++k) {
      const int n = J.Control.Pattern_Params.Num(k, 1);
      if (original[k] == 0) {
        EXPECT_EQ(n, 0);
        continue;
      }
      ASSERT_GE(n, 1);
      if (original[k] > 0) {
        // The first place with a given original number records its new one; emplace then returns
        // that entry for later places, which must agree with it.
        auto [it, fresh] = renamed.emplace(original[k], n);
        EXPECT_EQ(it->second, n) << "shared number split";
      } else {
        EXPECT_EQ(used.count(n), 0u) << "marked value shares a number";
      }
      used.insert(n);
    }
    EXPECT_EQ(static_cast<int>(used.size()), J.Control.Refined_Count);
    // Numbers start at 1, so if as many different ones are used as the count says and the largest
    // equals the count, none is skipped. The guard covers trials where all values are fixed and
    // the set is empty.
    if (!used.empty()) {
      EXPECT_EQ(*used.rbegin(), J.Control.Refined_Count) << "hole below the count";
    }
  }
}

// ---- Re-encoding ----

TEST_F(Code_Model, EncodingRestoresTheCodeWords) {
  auto& J = job::Current();
  struct Case {
    double w;
    bool aut;
    double back;
  };
  // The sign comes back from the multiplier: number 3 with -0.5 gives -30.5. A marked 1.0 has no
  // number to rebuild from, so it survives only with Aut on and otherwise becomes 0.
  const Case cases[] = {{11.0, false, 11.0}, {-21.5, false, -21.5}, {30.0, false, 30.0},
                        {-30.5, false, -30.5}, {1.0, true, 1.0}, {1.0, false, 0.0}};
  for (const Case& c : cases) {
    reset(500);
    J.Control.Aut = c.aut;
    J.Control.Refined_Count = 1;  // keep the numbering from forcing Aut back
    J.Control.Pattern_Params.Code(1, 1) = c.w;
    J.Control.Phase_Flags(1).Nat = 1;
    J.Control.Atom_Params.Code(1, 5) = c.w;
    int highest = 0;
    // Decoding without numbering matters here, since closing the gaps would turn number 3 of the
    // 30.0 into 1 and the word could not come back unchanged.
    Decode_Codes_Only(J, highest);
    Encode_Codes(J);
    EXPECT_NEAR(J.Control.Pattern_Params.Code(1, 1), c.back, 1e-9) << c.w << " aut " << c.aut;
    EXPECT_NEAR(J.Control.Atom_Params.Code(1, 5), c.back, 1e-9) << c.w << " aut " << c.aut;
    EXPECT_FALSE(J.Codes.Codes_Decoded);
  }
}

TEST_F(Code_Model, EncodingUsesTheNumberSlots) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).MagDom_Set = 2;
  J.Control.Magnetic_Domain_Sets(2).Count = 1;
  // Nothing is decoded in this test; number and multiplier are planted, and encoding must build 10
  // * 2 + 1 = 21 from them.
  J.Control.Magnetic_Domain_Sets(2).Num(1, 1) = 2.0;
  J.Control.Magnetic_Domain_Sets(2).Code(1, 1) = 1.0;
  // Atoms of a stored-intensity phase are re-encoded from their (empty) number slots.
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = 3;
  J.Control.Atom_Params.Code(1, 2) = 11.0;
  J.Codes.Codes_Decoded = true;
  Encode_Codes(J);
  EXPECT_DOUBLE_EQ(J.Control.Magnetic_Domain_Sets(2).Code(1, 1), 21.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 2), 0.0);
}

// The marking reads numbers, not code words, so it relies on decoding having been done; here the
// numbers are planted directly.
TEST_F(Code_Model, FixedStructuresAreThePhasesWithoutRefinedStructureParameters) {
  auto& J = job::Current();
  J.Control.Nph = 3;
  for (int q = 1; q <= 3; ++q) J.Control.Phase_Flags(q).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = 4;  // further parameter 99 refined
  J.Control.Phase_Flags(1).Furth = 3;
  J.Control.Phase_Pattern_Params.Num(1, 99, 1) = 5;
  J.Control.Phase_Flags(2).Jbt = -4;  // only slot 101, beyond its further parameters
  J.Control.Phase_Flags(2).Furth = 3;
  J.Control.Phase_Pattern_Params.Num(2, 101, 1) = 6;
  J.Control.Phase_Pattern_Params.Num(3, 1, 1) = 7;  // structure type 0: a scale does not count
  Mark_Fixed_Structures(J);
  EXPECT_FALSE(J.Control.Fixed_Structure(1));
  EXPECT_TRUE(J.Control.Fixed_Structure(2));
  EXPECT_TRUE(J.Control.Fixed_Structure(3));
  // With one atom per phase, atom 3 belongs to phase 3, and a single numbered atom parameter is
  // enough to make its structure refined.
  J.Control.Atom_Params.Num(3, 4) = 2;
  // Clearing the marks makes the last check depend on the second call alone.
  J.Control.Fixed_Structure.fill(0);
  Mark_Fixed_Structures(J);
  EXPECT_FALSE(J.Control.Fixed_Structure(3));
}

}  // namespace
}  // namespace tavrel
