// The editor's parameter names: pattern names, the decoder's stems and the rule that picks an
// atom by its label, and the round trip name -> place -> name over every example.
#include "scribon/param_names.h"

#include <gtest/gtest.h>

#include "scribon/tests/editor_test_support.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"

namespace {

using namespace scribon;
namespace fs = std::filesystem;

// Two phases: phase 1 with atoms Fe1, O1, O10, Bi; phase 2 with Cu; three patterns, pattern 3
// in time of flight.
void small_model() {
  auto& J = tavrel::job::Current();
  tavrel::Init_Run_Globals(J);
  J.Control.Nph = 2;
  J.Control.Pattern_Count = 3;
  J.Control.Phase_Flags(1).Nat = 4;
  J.Control.Phase_Flags(2).Nat = 1;
  const char* labels[] = {"Fe1", "O1", "O10", "Bi", "Cu"};
  for (int a = 1; a <= 5; ++a) J.Control.Atom_Label(a) = labels[a - 1];
  J.Control.Uni(3) = 1;
}

struct Case {
  const char* name;
  int kind, slot, atom, vector, phase, pattern, status;
};

}  // namespace

TEST(ParamNames, PatternNamesForEveryUnit) {
  small_model();
  const std::pair<std::pair<int, int>, const char*> cases[] = {
      {{2, 3}, "Dtt1_pat3"},         {{2, 1}, "SyCos_pat1"},   {{9, 3}, "TOF_2Theta_pat3"},
      {{13, 2}, "Lambda_rat_pat2"},   {{14, 1}, "Bck_0_pat1"},  {{26, 3}, "Bck_12_pat3"},
      {{1, 12}, "Zero_pat12"},        {{0, 2}, "GLB_unknown_pat2"}, {{114, 1}, "Bck_100_pat1"}};
  for (const auto& [in, want] : cases) EXPECT_EQ(Get_Pattern_Param_Name(in.first, in.second), want);
  // A single-crystal Laue pattern keeps the powder names in the editor.
  tavrel::job::Current().Control.Uni(2) = 10;
  EXPECT_EQ(Get_Pattern_Param_Name(1, 2), "Zero_pat2");
  EXPECT_EQ(Get_Pattern_Param_Name(2, 2), "Dtt1_pat2");
  EXPECT_EQ(Get_Kvec_Param_Name(0, 1, 1), "PVK_unknown");
  EXPECT_EQ(Get_Kvec_Param_Name(1, 2, 3), "Kz_2_ph1");
}

TEST(ParamNames, DecodingByStemLabelAndNumbers) {
  small_model();
  const Case cases[] = {
      {"SyCos_pat3", 1, 2, 0, 0, 0, 3, 0},
      {"Dtt1_pat3", 1, 2, 0, 0, 0, 3, 0},
      {"Dtt1t_pat1", 1, 5, 0, 0, 0, 1, 0},          // the longer stem wins
      {"Lambda_rat_pat2", 1, 13, 0, 0, 0, 2, 0},
      {"  Bck_12_pat3", 1, 26, 0, 0, 0, 3, 0},       // leading blanks
      {"Zero_pat12", 1, 1, 0, 0, 0, 12, 0},
      {"GLB_unknown_pat2", 0, 0, 0, 0, 0, 0, 1},
      {"Scale2_ph1_pat1", 3, 2, 0, 0, 1, 1, 0},
      {"Scale10_ph1_pat1", 3, 23, 0, 0, 1, 1, 0},
      {"Shft_ref1_ph2_pat1", 3, 100, 0, 0, 2, 1, 0},
      {"Scale22_ph1_pat2", 3, 36, 0, 0, 1, 2, 0},
      {"Nothing_ph1_pat1", 0, 0, 0, 0, 0, 0, 1},
      {"X_RGB_Fe1_ph1", 2, 12, 1, 0, 1, 0, 0},
      {"X_Fe1_ph1", 2, 1, 1, 0, 1, 0, 0},
      {"Occ_Cu_ph2", 2, 5, 5, 0, 2, 0, 0},
      {"FF3_Fe1_ph1", 2, 21, 1, 0, 1, 0, 0},
      // A label that contains another one, and a label inside a stem.
      {"Y_O10_ph1", 2, 2, 3, 0, 1, 0, 0},
      {"Biso_Bi_ph1", 2, 4, 4, 0, 1, 0, 0},
      {"X_Zn9_ph1", 0, 0, 0, 0, 0, 0, 1},             // no such atom
      {"X_Fe1_ph7", 0, 0, 0, 0, 0, 0, 1},             // no such phase
      {"Kx_2_ph1", 4, 1, 0, 2, 1, 0, 0},
      {"Kz_1_ph2", 4, 3, 0, 1, 2, 0, 0},
      {"kx_1_ph1", 0, 0, 0, 0, 0, 0, 1},              // lower-case k is no vector
      // The phase read from the third character fails: no phase, so no decoding.
      {"X_Fe1", 0, 0, 0, 0, 0, 0, 1},
      {"Zero_patX", 1, 1, 0, 0, 0, 0, Name_Read_Error},
      // The status is that of the last read: the pattern's, the vector number's.
      {"Scale_phA_pat1", 3, 1, 0, 0, 0, 1, 0},
      {"Scale_ph1_patX", 3, 1, 0, 0, 1, 0, Name_Read_Error},
      {"Kx_1_phA", 4, 1, 0, 1, 0, 0, 0},
      {"Ky_A_ph2", 4, 2, 0, 0, 2, 0, Name_Read_Error},
  };
  for (const Case& c : cases) {
    Decoded_Param d;
    int status = -1;
    Decode_Param_Name(c.name, d, status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ((std::array<int, 6>{d.Kind, d.Slot, d.Atom_Number, d.Vector, d.Phase, d.Pattern}),
              (std::array<int, 6>{c.kind, c.slot, c.atom, c.vector, c.phase, c.pattern}))
        << c.name;
  }
}

// Labels count by their case: the built name of an atom "o1" decodes to it, not to an "O1"
// listed before it in the same phase.
TEST(ParamNames, AtomLabelsDifferingInCaseOnlyDecodeToTheirOwnAtom) {
  small_model();
  auto& J = tavrel::job::Current();
  J.Control.Phase_Flags(1).Nat = 5;
  J.Control.Phase_Flags(2).Nat = 0;
  J.Control.Atom_Label(5) = "o1";
  for (const auto& [name, atom] : {std::pair<const char*, int>{"X_o1_ph1", 5}, {"X_O1_ph1", 2}, {"Occ_o1_ph1", 5}}) {
    Decoded_Param d;
    int status = -1;
    Decode_Param_Name(name, d, status);
    EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(d.Atom_Number, atom) << name;
  }
}

// Numbered stems give the slot of their number: the shift coefficients and orientation pairs.
TEST(ParamNames, NumberedPhaseStemsKeepTheirNumber) {
  small_model();
  tavrel::job::Current().Control.ModS(1) = 103;
  for (int slot : {64, 66, 70, 73, 85, 86, 88, 94}) {
    const std::string name = Get_Phase_Param_Name(1, slot, 2);
    Decoded_Param d;
    int status = -1;
    Decode_Param_Name(name, d, status);
    EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(d.Slot, slot) << name;
  }
}

// A further parameter of a phase, named in the control file, decodes to its own slot: also
// where its name begins with a stem of another parameter, or with none.
TEST(ParamNames, FurtherParametersDecodeToTheirOwnSlot) {
  small_model();
  auto& J = tavrel::job::Current();
  J.Control.Phase_Flags(1).Furth = 2;
  J.Control.Last_Further_Slot(1) = 99;
  J.Control.Further_Param_Name(98, 1) = "Scale_mag";
  J.Control.Further_Param_Name(99, 1) = "Mag_moment";
  for (const auto& [slot, want] : {std::pair{98, "Scale_mag_ph1_pat2"}, std::pair{99, "Mag_moment_ph1_pat2"}}) {
    const std::string name = Get_Phase_Param_Name(1, slot, 2);
    ASSERT_EQ(name, want);
    Decoded_Param d;
    int status = -1;
    Decode_Param_Name(name, d, status);
    EXPECT_EQ(status, 0) << name;
    EXPECT_EQ((std::array<int, 6>{d.Kind, d.Slot, d.Atom_Number, d.Vector, d.Phase, d.Pattern}),
              (std::array<int, 6>{3, slot, 0, 0, 1, 2}))
        << name;
  }
  // Two further names that differ in case only: each decodes to its own slot.
  J.Control.Further_Param_Name(98, 1) = "Mag_a";
  J.Control.Further_Param_Name(99, 1) = "MAG_A";
  for (int slot : {98, 99}) {
    Decoded_Param d;
    int status = -1;
    Decode_Param_Name(Get_Phase_Param_Name(1, slot, 2), d, status);
    EXPECT_EQ(d.Slot, slot) << slot;
  }
}

// Every refined value of every example: its name decodes back to its own place, and
// Build_Param_Names gives each number the name of a place that carries it.
TEST(ParamNames, EveryRefinedPlaceOfTheExamplesRoundTrips) {
  auto& J = tavrel::job::Current();
  const fs::path home = fs::current_path();
  int checked = 0;
  for (const fs::path& example : editor_test_support::example_control_files()) {
    SCOPED_TRACE(example.string());
    const fs::path dir = editor_test_support::scratch("names");
    editor_test_support::load_example(example, dir);
    fs::current_path(home);
    using namespace tavrel;
    auto check = [&](double& code, const std::string& name) {
      if (Code_Number(code) == 0 || name.empty() || name.find("..?") != std::string::npos) return;
      Decoded_Param d;
      int status = -1;
      Decode_Param_Name(name, d, status);
      EXPECT_EQ(status, 0) << name;
      EXPECT_EQ(Code_At(d), &code) << name;
      ++checked;
    };
    int before = 0;
    for (int p = 1; p <= J.Control.Nph; ++p) {
      for (int a = before + 1; a <= before + J.Control.Phase_Flags(p).Nat; ++a)
        for (int s = 1; s <= NAT_P; ++s) check(J.Control.Atom_Params.Code(a, s), Get_Atom_Param_Name(a, s, p));
      before += J.Control.Phase_Flags(p).Nat;
      for (int v = 1; v <= J.Control.Phase_Flags(p).Nvk; ++v)
        for (int c = 1; c <= 3; ++c) check(J.Control.Prop_Vectors.Code(c, v, p), Get_Kvec_Param_Name(p, v, c));
    }
    for (int i = 1; i <= J.Control.Pattern_Count; ++i) {
      for (int p = 1; p <= J.Control.Nph; ++p)
        for (int s = 1; s <= MPAR; ++s) check(J.Control.Phase_Pattern_Params.Code(p, s, i), Get_Phase_Param_Name(p, s, i));
      for (int s = 1; s <= 223; ++s) check(J.Control.Pattern_Params.Code(s, i), Get_Pattern_Param_Name(s, i));
    }
    // Each name of NAMPAR decodes to a place whose code names that number.
    const int n = Build_Param_Names();
    for (int k = 1; k <= n; ++k) {
      if (J.Arrays.NAMPAR(k).empty() || J.Arrays.NAMPAR(k).find("..?") != std::string::npos) continue;
      Decoded_Param d;
      int status = -1;
      Decode_Param_Name(J.Arrays.NAMPAR(k), d, status);
      const double* code = Code_At(d);
      ASSERT_NE(code, nullptr) << J.Arrays.NAMPAR(k);
      EXPECT_EQ(Code_Number(*code), k) << J.Arrays.NAMPAR(k);
    }
    Deallocate_Global_Arrays(J);
  }
  EXPECT_GT(checked, 100);
}
