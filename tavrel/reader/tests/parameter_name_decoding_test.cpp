// Parameter names read back to their places, and the list of every refinable place's name.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/parameter_names.h"
#include "text/fixed_format.h"

namespace tavrel {
namespace {

class Decoding : public ::testing::Test {
 protected:
  // Two phases: four atoms, then three (O1 third in phase 2); one vector in phase 1.
  void SetUp() override {
    auto& J = job::Current();
    Init_Run_Globals(J);
    J.Control.Pattern_Count = 2;
    J.Control.Nph = 2;
    J.Control.Cry = 0;
    const char* labels[] = {"Pb", "S", "O1", "O2", "Fe", "O10", "O1"};
    for (int a = 1; a <= 7; ++a) {
      J.Control.Atom_Label(a) = labels[a - 1];
      J.Control.Atom_N_t(a) = a == 2 ? 2 : 0;
    }
    J.Control.Phase_Flags(1).Nat = 4;
    J.Control.Phase_Flags(2).Nat = 3;
    J.Control.Phase_Flags(1).Nvk = 1;
    J.Control.Nba(1) = 0;
    J.Control.Nba(2) = 6;
    for (int p = 1; p <= 2; ++p)
      for (int n = 1; n <= 2; ++n) J.Control.Contrib(p, n) = 1;
  }
};

TEST_F(Decoding, NamesOfThePartsEdgeCases) {
  struct Row {
    const char* name;
    int status;
    Decoded_Name d;
  };
  const Row rows[] = {
      {"Cell_A_ph2_pat1", 0, {3, 6, 0, 0, 2, 1}},
      {"Kz_2_ph1", 0, {4, 3, 0, 2, 1, 0}},
      {"Occ_O1_ph2", 0, {2, 5, 7, 0, 2, 0}},
      {"FF12_O1_ph1", 0, {2, 30, 3, 0, 1, 0}},
      {"Bck_3_pat2", 0, {1, 17, 0, 0, 0, 2}},
      {"Zero_pat1", 0, {1, 1, 0, 0, 0, 1}},
      {"  X_Pb_ph1", 0, {2, 1, 1, 0, 1, 0}},
      {"kx_2_ph1", 1, {}},   // a lower-case k is taken for an atom name: no such atom word
      {"Nothing", 2, {2, 0, 0, 0, 0, 0}},  // no phase number to read
      {"Foo_pat1", 1, {}},
  };
  for (const Row& r : rows) {
    Decoded_Name d;
    EXPECT_EQ(Decode_Param_Name(job::Current(), r.name, d), r.status) << r.name;
    EXPECT_EQ(d.Kind, r.d.Kind) << r.name;
    EXPECT_EQ(d.Slot, r.d.Slot) << r.name;
    EXPECT_EQ(d.Atom_Number, r.d.Atom_Number) << r.name;
    EXPECT_EQ(d.Vector, r.d.Vector) << r.name;
    EXPECT_EQ(d.Phase, r.d.Phase) << r.name;
    EXPECT_EQ(d.Pattern, r.d.Pattern) << r.name;
  }
}

// Every name of the list decodes to a place whose name is that name.
TEST_F(Decoding, EveryListedNameDecodesToItsPlace) {
  auto& J = job::Current();
  int count = 0;
  Build_Param_Name_List(J, count);
  // 19 + 19 pattern slots, 5 + 18 + 5 + 5 and 5 + 5 + 5 atom slots, 3 vector components,
  // 800 slots per phase and pattern.
  EXPECT_EQ(count, 38 + 48 + 3 + 3200);
  EXPECT_EQ(J.Reader.Name_List.size(), static_cast<std::size_t>(32 * 7 + 38 + 3200 + 3));
  int checked = 0;
  for (int k = 0; k < count; ++k) {
    const std::string name = fixfmt::trimmed(J.Reader.Name_List[static_cast<std::size_t>(k)]);
    if (name.empty() || name.find("..?") != std::string::npos || name.find("unknown") != std::string::npos)
      continue;
    Decoded_Name d;
    ASSERT_EQ(Decode_Param_Name(J, name, d), 0) << name;
    std::string again;
    switch (d.Kind) {
      case 1: Build_Pattern_Param_Names(J, d.Slot, d.Pattern, again, 30); break;
      case 2: Build_Atom_Param_Names(J, d.Atom_Number, d.Slot, d.Phase, again, 30); break;
      case 3: Build_Global_Param_Names(J, d.Phase, d.Slot, d.Pattern, again, 30); break;
      case 4: Build_PVK_Param_Names(d.Phase, d.Vector, d.Slot, again, 30); break;
      default: ADD_FAILURE() << name;
    }
    EXPECT_EQ(again, name);
    ++checked;
  }
  EXPECT_GT(checked, 200);
}

TEST_F(Decoding, SingleCrystalListHasNineteenPhaseSlots) {
  auto& J = job::Current();
  J.Control.Cry = 3;
  J.Control.Phase_Flags(1).Nat = 10;
  J.Control.Phase_Flags(2).Nat = 10;
  for (int a = 1; a <= 20; ++a) J.Control.Atom_N_t(a) = a <= 10 ? 0 : 2;
  int count = 0;
  Build_Param_Name_List(J, count);
  EXPECT_EQ(count, 10 * 5 + 10 * 18 + 2 * 19);
}

}  // namespace
}  // namespace tavrel
