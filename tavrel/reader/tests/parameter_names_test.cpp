/*
 * Checks the exact text built for a refinable parameter's name from its slot, phase, pattern or
 * atom, and then the table of names filled from refinement code words. The builders write into a
 * string passed by reference and read their settings from the shared job::Current(), so each test
 * sets flags there first and then compares text. SetUp initialises that job before each test, and
 * within a test settings carry over from one check to the next. The later tests put code words
 * into the same job and expect identical tables from their encoded and decoded forms.
 */
#include "tavrel/reader/parameter_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"

namespace tavrel {
namespace {

// Wraps the builders so that a test can compare a returned string directly. The helpers hold no
// state of their own: results depend on their arguments and on what the test last wrote into the
// job.
class Names : public ::testing::Test {
 protected:
  // Starts with one pattern to which phase 1 contributes, and with code words marked as encoded.
  // That flag matters to the tests that fill the name table, since a decoded state left set would
  // describe the words wrongly.
  void SetUp() override {
    auto& J = job::Current();
    Init_Run_Globals(J);
    J.Control.Pattern_Count = 1;
    J.Control.Pattern_Flag.fill(1);
    J.Control.Contrib(1, 1) = 1;
    J.Codes.Codes_Decoded = false;
  }
  // Length is the field the finished name must fit, suffixes included. Tests pass 30 instead of 20
  // to see the full text of a name too long for the usual field.
  static std::string phase_name(int p, int k, int n, int length = 20) {
    std::string s;
    Build_Global_Param_Names(job::Current(), p, k, n, s, length);
    return s;
  }
  static std::string pattern_name(int k, int n, int length = 20) {
    std::string s;
    Build_Pattern_Param_Names(job::Current(), k, n, s, length);
    return s;
  }
  static std::string atom_name(int a, int k, int p) {
    std::string s;
    Build_Atom_Param_Names(job::Current(), a, k, p, s);
    return s;
  }
};

// One slot can carry different names, so each row fixes the slot together with the settings that
// choose between them. Slot 1 with irf 4 is Scale1, but plain Scale once the phase has domains.
TEST_F(Names, PhaseParameterNamesFollowTheSlotAndTheDataKind) {
  auto& J = job::Current();
  struct Case {
    int slot, uni, irf, npr;
    bool domains;
    int mods;
    const char* name;
  };
  // An empty name is an expected result for a slot unused under those settings, as slot 3 with uni
  // 2, and differs from PAR_unknown, given for slot 0. Some rows sit on limits: slot 70 is D4_Shf1
  // at mods 100 but Shf7 at 99. The sign of irf counts too: slot 40 is empty at 4 and Shift3 at
  // -4.
  const Case cases[] = {
      {1, 0, 0, 5, false, 0, "Scale_ph1_pat1"},
      {1, 0, 4, 5, false, 0, "Scale1_ph1_pat1"},
      {1, 0, 4, 5, true, 0, "Scale_ph1_pat1"},
      {2, 0, 0, 5, false, 0, "Bover_ph1_pat1"},
      {3, 0, 0, 11, false, 0, "U-left_ph1_pat1"},
      {3, 0, 0, 7, false, 0, "U-Cagl_ph1_pat1"},
      {3, 1, 0, 7, false, 0, "Sig-2_ph1_pat1"},
      {3, 2, 0, 7, false, 0, ""},
      {5, 0, 4, 7, true, 0, "Dom_x4_ph1_pat1"},
      {7, 0, 0, 7, false, 0, "Cell_B_ph1_pat1"},
      {12, 0, 4, 7, false, 0, "Scale6_ph1_pat1"},
      {14, 1, 4, 7, false, 0, "Ext2_ph1_pat1"},
      {14, 2, 0, 7, false, 0, "Asym1_ph1_pat1"},
      {16, 0, 0, 7, false, 0, "Y-cos_ph1_pat1"},
      {17, 0, 0, 7, false, 0, ""},
      {17, 0, 0, 12, false, 0, "EtaPV_ph1_pat1"},
      {17, 0, 0, 6, false, 0, "MPears_ph1_pat1"},
      {17, 1, 0, 7, false, 0, "ExtTOF_ph1_pat1"},
      {22, 0, 0, 7, false, 0, "Strain5_ph1_pat1"},
      {24, 0, 4, 7, false, 0, "Scale11_ph1_pat1"},
      {24, 0, 4, 7, true, 0, "Dom_x10_ph1_pat1"},
      {34, 1, 4, 7, true, 0, "Dom_x20_ph1_pat1"},
      {35, 1, 4, 7, false, 0, "Beta0_ph1_pat1"},
      {35, 0, 4, 7, false, 0, "x-Lamb1_2_ph1_pat1"},
      {38, 0, 4, 7, false, 0, "Scale24_ph1_pat1"},
      {39, 0, 0, 7, false, 0, "Shift2_ph1_pat1"},
      {39, 0, 4, 7, false, 0, "Chir_frac_ph1_pat1"},
      {40, 0, 4, 7, false, 0, ""},
      {40, 0, -4, 7, false, 0, "Shift3_ph1_pat1"},
      {41, 0, 0, 12, false, 0, "SL_asym_ph1_pat1"},
      {41, 0, 0, 11, false, 0, "Shp1_ph1_pat1"},
      {42, 1, 0, 7, false, 0, "TOF_Abs2_ph1_pat1"},
      {46, 2, 0, 7, false, 0, "U-Rght_ph1_pat1"},
      {51, 1, 0, 7, false, 0, "Z0_ph1_pat1"},
      {55, 0, 0, 7, false, 0, "Size5_ph1_pat1"},
      {61, 0, 0, 7, false, 0, "Beta0t_ph1_pat1"},
      {64, 0, 0, 7, false, -100, "D2_Shf1_ph1_pat1"},
      {70, 0, 0, 7, false, 100, "D4_Shf1_ph1_pat1"},
      {70, 0, 0, 7, false, 99, "Shf7_ph1_pat1"},
      {87, 0, 0, 7, false, 0, "PO_MDol_2_ph1_pat1"},
      {94, 0, 0, 7, false, 0, "PO_Frac_5_ph1_pat1"},
      {96, 0, 0, 7, false, 0, "phSyCos_ph1_pat1"},
      {120, 0, 0, 7, false, 0, ""},
      {0, 0, 0, 7, false, 0, "PAR_unknown_ph1_pat1"},
  };
  // Every row writes all five settings, so nothing from the row before can decide its name.
  for (const Case& c : cases) {
    J.Control.Uni(1) = c.uni;
    J.Control.Irf(1, 1) = c.irf;
    J.Control.Phase_Npr(1, 1) = c.npr;
    J.Control.Phase_Flags(1).N_Domains = c.domains ? 2 : 0;
    J.Control.ModS(1) = c.mods;
    EXPECT_EQ(phase_name(1, c.slot, 1), c.name)
        << "slot " << c.slot << " uni " << c.uni << " irf " << c.irf << " npr " << c.npr;
  }
}

// The field is 20 characters. DHG2_ref100_ph1_pat1 fills it exactly and stays whole, while
// DHG2_ref12_ph10_pat12 would need 21, so its suffixes give way to the mark.
TEST_F(Names, NumbersInNamesHaveNoBlanksAndLongNamesAreMarked) {
  auto& J = job::Current();
  J.Control.Phase_Npr(2, 3) = 11;
  EXPECT_EQ(phase_name(2, 3, 3), "U-left_ph2_pat3");
  EXPECT_EQ(phase_name(2, 6, 11), "Cell_A_ph2_pat11");
  EXPECT_EQ(phase_name(12, 0, 3), " ..?");
  EXPECT_EQ(phase_name(12, 0, 3, 30), "PAR_unknown_ph12_pat3");
  // Further parameters, then three parameters per special reflection of every phase.
  J.Control.Nph = 2;
  // The count and the last slot are set as a pair: two further parameters after slot 97 take slots
  // 98 and 99. Reflection slots then follow in threes, so slot 100 is the first of reflection 1.
  J.Control.Phase_Flags(1).Furth = 2;
  J.Control.Last_Further_Slot(1) = 99;
  J.Control.Further_Param_Name(98, 1) = "TLS_T11";
  J.Control.Further_Param_Name(99, 1) = "TLS_T22";
  J.Control.Nsp_Ref(1, 1) = 1;
  J.Control.Nsp_Ref(2, 1) = 1;
  EXPECT_EQ(phase_name(1, 98, 1), "TLS_T11_ph1_pat1");
  EXPECT_EQ(phase_name(1, 100, 1), "DHG2_ref1_ph1_pat1");
  EXPECT_EQ(phase_name(1, 101, 1), "DHLo_ref1_ph1_pat1");
  EXPECT_EQ(phase_name(1, 102, 1), "Shft_ref1_ph1_pat1");
  // Phase 2 has no further parameters, so its reflections start after slot 97: 104 = 97 + 3 * 2 +
  // 1, the first slot of reflection 3. The number comes from the slot alone, as Nsp_Ref is only 1
  // here.
  EXPECT_EQ(phase_name(2, 104, 1), "DHG2_ref3_ph2_pat1");
  EXPECT_EQ(phase_name(1, 99 + 3 * 99 + 1, 1), "DHG2_ref100_ph1_pat1");
  J.Control.Nsp_Ref(10, 12) = 1;
  EXPECT_EQ(phase_name(10, 97 + 3 * 11 + 1, 12), "DHG2_ref12 ..?");
  // A further name is cut at the field without a mark.
  J.Control.Phase_Flags(10).Furth = 1;
  J.Control.Last_Further_Slot(10) = 98;
  J.Control.Further_Param_Name(98, 10) = "ABCDEFGHIJKLMN";
  EXPECT_EQ(phase_name(10, 98, 12), "ABCDEFGHIJKLMN_ph10_");
}

// Background numbers are the slot less 14, so slot 114 gives Bck_100. With uni 10 the same slots
// are named otherwise: Laue_Abs counts from slot 13, Laue_flux from slot 41 (300 - 40 = 260), and
// Laue_DEff keeps the slot number itself. Slot 0 is GLB_unknown for uni 0 but empty for uni 10.
TEST_F(Names, PatternParameterNames) {
  struct Case {
    int slot, pattern, uni;
    const char* name;
  };
  const Case cases[] = {
      {1, 1, 0, "Zero_pat1"},          {2, 1, 0, "SyCos_pat1"},
      {2, 1, 1, "Dtt1_pat1"},          {3, 1, 2, "Dtt2_pat1"},
      {9, 10, 1, "TOF_2Theta_pat10"},  {13, 1, 0, "Lambda_rat_pat1"},
      {14, 1, 0, "Bck_0_pat1"},        {24, 1, 0, "Bck_10_pat1"},
      {114, 11, 0, "Bck_100_pat11"},   {300, 12, 0, "Bck_286_pat12"},
      {0, 4, 0, "GLB_unknown_pat4"},   {0, 1, 10, ""},
      {11, 1, 10, "Laue_DEff_11_pat1"}, {12, 1, 10, "Laue_DEff_12_pat1"},
      {13, 1, 10, "Laue_Abs_1_pat1"},  {40, 1, 10, "Laue_Abs_28_pat1"},
      {41, 1, 10, "Laue_flux_1_pat1"}, {300, 50, 10, "Laue_flux_260_pat50"},
  };
  // The setting is written for the row's own pattern, since the name depends on the uni of the
  // pattern being named.
  for (const Case& c : cases) {
    job::Current().Control.Uni(c.pattern) = c.uni;
    EXPECT_EQ(pattern_name(c.slot, c.pattern), c.name) << c.slot << " " << c.uni;
  }
}

// The first slots keep their names, while those from 6 on depend on jbt, isy and hel together.
// Slot 6 is Rmom for jbt 0, Rx for jbt 1, and C1 for jbt 1 with isy -2. In the FF names the number
// is the slot less 18, so slot 28 gives FF10.
TEST_F(Names, AtomParameterNamesFollowThePhaseKind) {
  auto& J = job::Current();
  struct Case {
    int jbt, isy, hel, slot;
    const char* name;
  };
  const Case cases[] = {
      {0, 0, 0, 1, "X_O1_ph1"},      {0, 0, 0, 5, "Occ_O1_ph1"},
      {0, 0, 0, 6, "Rmom_O1_ph1"},   {0, 0, 0, 7, "ThRGB_O1_ph1"},
      {0, 0, 0, 14, "bet22_O1_ph1"}, {0, 0, 0, 21, "FF3_O1_ph1"},
      {0, 0, 0, 28, "FF10_O1_ph1"},  {1, 0, 0, 6, "Rx_O1_ph1"},
      {1, -2, 0, 6, "C1_O1_ph1"},    {1, -2, 0, 12, "Mphas_O1_ph1"},
      {1, -2, 0, 13, "C7_O1_ph1"},   {1, 0, 2, 10, "HThet_O1_ph1"},
      {1, 0, 2, 11, "Iz_O1_ph1"},    {-1, 0, 2, 11, "IThet_O1_ph1"},
      {0, 0, 2, 11, "PhiIn_O1_ph1"}, {-1, 0, 0, 6, "Rmom_O1_ph1"},
      {-1, 0, 0, 9, "Imon_O1_ph1"},  {5, 0, 0, 8, "Mphas_O1_ph1"},
      {5, 0, 0, 11, "PhiIn_O1_ph1"}, {-4, 0, 0, 13, "Y_RGB_O1_ph1"},
      {-4, 0, 0, 15, "ChRGB_O1_ph1"}, {-4, 0, 0, 8, "PhRGB_O1_ph1"},
      {-4, 0, 0, 12, "X_RGB_O1_ph1"}, {10, 0, 0, 12, "Mphas_O1_ph1"},
  };
  J.Control.Atom_Label(1) = "O1";
  for (const Case& c : cases) {
    J.Control.Phase_Flags(1).Jbt = c.jbt;
    J.Control.Phase_Flags(1).Isy = c.isy;
    J.Control.Phase_Flags(1).Hel = c.hel;
    EXPECT_EQ(atom_name(1, c.slot, 1), c.name) << c.jbt << " " << c.isy << " " << c.hel;
  }
  // Phase 1 still holds jbt 10 from the last row, so Rx here shows that the flags are taken from
  // the phase passed in.
  J.Control.Phase_Flags(12).Jbt = 1;
  EXPECT_EQ(atom_name(1, 6, 12), "Rx_O1_ph12");
  J.Control.Atom_Label(2) = "Fe1";
  EXPECT_EQ(atom_name(2, 28, 1), "FF10_Fe1_ph1");
}

// The component picks the letter, 1 for Kx and 3 for Kz. A component past 3 gives PVK_unknown with
// neither vector nor phase number.
TEST_F(Names, VectorAndDomainNames) {
  std::string s;
  Build_PVK_Param_Names(1, 1, 1, s);
  EXPECT_EQ(s, "Kx_1_ph1");
  Build_PVK_Param_Names(3, 12, 3, s);
  EXPECT_EQ(s, "Kz_12_ph3");
  Build_PVK_Param_Names(3, 12, 4, s);
  EXPECT_EQ(s, "PVK_unknown");
  Build_MagDom_Param_Names(2, 1, 3, s);
  EXPECT_EQ(s, "Pop_MagD_3_ph2");
  Build_MagDom_Param_Names(1, 2, 11, s);
  EXPECT_EQ(s, "Pop_Chir_MagD_11_ph1");
  Build_MagDom_Param_Names(10, 2, 10, s);
  EXPECT_EQ(s, "Pop_Chir_MagD_10_ph");  // 21 characters: marked, only its blank fits
  Build_MagDom_Param_Names(10, 2, 10, s, 30);
  EXPECT_EQ(s, "Pop_Chir_MagD_10_ph10");
}

// A PbSO4-like model: Pnma with five atoms, one pattern, refined scale, zero, background,
// cell, widths, coordinates and displacements.
class PbSO4_Names : public Names {
 protected:
  // The base SetUp must run first, because it initialises the job that the lines after it fill. A
  // code word holds the parameter number in its tens: 121 is parameter 12, and -111 is parameter
  // 11 with the sign ignored for naming.
  void SetUp() override {
    auto& J = job::Current();
    Names::SetUp();
    // Fifty entries leave room beyond the 13 parameters, so the tests can see that later entries
    // stay empty.
    J.Arrays.NAMPAR = ksx::Array<std::string, 1>(50);
    J.Control.Phase_Flags(1).Nat = 5;
    const char* labels[] = {"Pb", "S", "O1", "O2", "O3"};
    for (int a = 1; a <= 5; ++a) J.Control.Atom_Label(a) = labels[a - 1];
    J.Control.Pattern_Params.Code(1, 1) = 11.0;   // Zero
    J.Control.Pattern_Params.Code(14, 1) = 21.0;  // Bck_0
    // Indexed by phase, slot and pattern, whereas the atom codes below take atom and then slot.
    auto& P = J.Control.Phase_Pattern_Params.Code;
    P(1, 1, 1) = 31.0;   // Scale
    P(1, 6, 1) = 41.0;   // a
    P(1, 7, 1) = 51.0;   // b
    P(1, 8, 1) = 61.0;   // c
    P(1, 5, 1) = 71.0;   // W
    auto& A = J.Control.Atom_Params.Code;
    A(1, 1) = 81.0;   // x Pb
    A(1, 3) = 91.0;   // z Pb
    A(5, 2) = 101.0;  // y O3
    A(4, 1) = -111.0;  // x O2 ...
    A(5, 1) = 111.0;   // ... shares its number with x O3: the first place names it
    A(2, 4) = 121.0;   // Biso S
    A(3, 4) = 131.0;   // Biso O1 ...
    A(4, 4) = 131.0;   // ... and O2
    P(1, 9, 1) = 91.0;  // shares z Pb: the atom comes first
    A(2, 5) = 991.0;    // number 99, above N: ignored
  }
  // Shared by the encoded and decoded tests. Entry 0 of the list is a filler because parameter
  // numbers start at 1, and entry 14 must be empty since numbering ends at 13.
  static void expect_names() {
    auto& J = job::Current();
    const char* expected[] = {"",          "Zero_pat1",      "Bck_0_pat1",     "Scale_ph1_pat1",
                              "Cell_A_ph1_pat1", "Cell_B_ph1_pat1", "Cell_C_ph1_pat1",
                              "W-Cagl_ph1_pat1", "X_Pb_ph1",      "Z_Pb_ph1",
                              "Y_O3_ph1",  "X_O2_ph1",       "Biso_S_ph1",     "Biso_O1_ph1"};
    for (int n = 1; n <= 13; ++n) EXPECT_EQ(J.Arrays.NAMPAR(n), expected[n]) << n;
    EXPECT_EQ(J.Arrays.NAMPAR(14), "");
  }
};

TEST_F(PbSO4_Names, EncodedCodeWordsNameTheParameters) {
  Build_Param_Names(job::Current(), 13);
  expect_names();
}

TEST_F(PbSO4_Names, DecodedNumbersGiveTheSameNames) {
  auto& J = job::Current();
  // The count has to be in place before decoding, which works on the numbers already present in
  // the code words.
  J.Control.Refined_Count = 13;  // explicit numbering
  Decode_Codes(J);
  ASSERT_TRUE(J.Codes.Codes_Decoded);
  Build_Param_Names(J, 13);
  expect_names();
  // Puts the code words in the shared job back into encoded form once the names are checked.
  Encode_Codes(J);
}

// The code words are still set, but with a count of 0 every number lies above it, so the whole
// table must come out empty.
TEST_F(PbSO4_Names, NoRefinedParameterNamesNothing) {
  Build_Param_Names(job::Current(), 0);
  for (int n = 1; n <= 50; ++n) EXPECT_EQ(job::Current().Arrays.NAMPAR(n), "");
}

}  // namespace
}  // namespace tavrel
