// The error states of the reflection and structure-factor modules: the reflections module's
// state is cleared only by init_err_refl, the structure-factor flag only by the set-ups.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "reflections/tests/reflections_test_support.h"
#include "reflections/tests/structure_factors_test_support.h"
#include "text/tests/error_state_checks.h"

namespace {

namespace RU = KSX_Reflections_Utilities;
namespace SF = KSX_Structure_Factors;
using refl_test::capture;
using refl_test::cell;
using refl_test::group;

using error_state_test::Call;

TEST(ReflectionsErrorState, OnlyItsInitialisationClearsTheState) {
  const auto c = cell({4, 4, 4});
  const auto cubic = group("P m -3 m");
  // write_asu fails on a group with these two fields overwritten; the cubic group serves as its
  // succeeding counterpart.
  auto wrong_laue = group("P 1");
  wrong_laue.Number = 0;
  wrong_laue.Laue = "-3 R";
  RU::Refl_List_Type listed;
  // Two records are held. The write_reflist_info case sets nref to 4 to fail and to 2 to succeed,
  // and because both functions share this list each must set the count itself.
  listed.refl.emplace(2);
  std::vector<RU::Refl_Short_Type> room(100);
  const std::vector<Call> calls = {
      {"write_asu", [&] { capture([&](int u) { RU::write_asu(wrong_laue, u); }); },
       [&] { capture([&](int u) { RU::write_asu(cubic, u); }); }},
      {"hkl_gen_sxtal_reflection",
       [&] {
         int n = 0;
         // This call differs from the succeeding one only in its last argument, so the order {1,
         // 1, 4} is what makes it fail.
         RU::hkl_gen_sxtal_reflection(c, cubic, 0.0, 0.13, n, room, std::array<int, 3>{1, 1, 4});
       },
       [&] {
         int n = 0;
         RU::hkl_gen_sxtal_reflection(c, cubic, 0.0, 0.13, n, room);
       }},
      {"write_reflist_info",
       [&] {
         listed.nref = 4;
         capture([&](int u) { RU::write_reflist_info(listed, u); });
       },
       [&] {
         listed.nref = 2;
         capture([&](int u) { RU::write_reflist_info(listed, u); });
       }},
  };
  // Each failure sets the state; a later success leaves it set: only init_err_refl clears it.
  for (const Call& call : calls) {
    // Clearing before each case ensures that the flag seen after fail() comes from this routine
    // and not from the one before it in the table.
    RU::init_err_refl();
    call.fail();
    EXPECT_TRUE(RU::Refl_Error) << call.name << " did not fail";
    // The message is copied, because the comparison below must be with its wording before the
    // successful call.
    const std::string text = RU::Refl_Error_Text;
    call.succeed();
    EXPECT_TRUE(RU::Refl_Error) << call.name;
    EXPECT_EQ(RU::Refl_Error_Text, text) << call.name;
  }
  RU::init_err_refl();
}

TEST(StructureFactorsErrorState, OnlyTheSetUpsClearTheFlag) {
  sf_test::reset_state();
  const auto g = group("P 1");
  const auto atoms = sf_test::make_atoms({{"O", "O", {0.1, 0.2, 0.3}}});
  SF::Refl_List_Type list = sf_test::cubic_list({{1, 0, 0}, {1, 1, 0}}, 4.0);
  // The calls below work on the module's tables, so these must be set up first. They are built for
  // two reflections and one atom, and most failing cases simply go past one of these sizes:
  // reflection 3, atom 2, or a list of three reflections.
  SF::Setup_SF_Tables(list, atoms, g, "XRA");
  ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  SF::Refl_List_Type short_list = list;
  short_list.nref = 5;  // more than it holds
  const SF::Refl_List_Type longer = sf_test::cubic_list({{1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, 4.0);
  SF::Xtal_Atom_List_Type short_atoms = atoms;
  // The count claims three atoms while the list holds one.
  short_atoms.N_Atoms = 3;
  const std::vector<Call> calls = {
      {"Fill_TH_Table", [&] { SF::Fill_TH_Table(short_list, atoms); },
       [&] { SF::Fill_TH_Table(list, atoms); }},
      {"Fill_AB_Tables", [&] { SF::Fill_AB_Tables(3, atoms, g); },
       [&] { SF::Fill_AB_Tables(2, atoms, g); }},
      {"Calc_Listed_SF",
       [&] {
         double sf2 = 0;
         SF::Calc_Listed_SF("S", "X", 3, 0.01, atoms, g, sf2);
       },
       [&] {
         double sf2 = 0;
         SF::Calc_Listed_SF("S", "X", 1, 0.01, atoms, g, sf2);
       }},
      {"Sum_SF_Xray", [&] { SF::Sum_SF_Xray(short_list, atoms, 1); },
       [&] { SF::Sum_SF_Xray(list, atoms, 1); }},
      {"Calc_Structure_Factors", [&] { SF::Calc_Structure_Factors(short_atoms, g, list, "XRA"); },
       [&] { SF::Calc_Structure_Factors(atoms, g, list, "XRA"); }},
      {"Update_Structure_Factors", [&] { SF::Update_Structure_Factors(list, atoms, g, {2}, 1); },
       [&] { SF::Update_Structure_Factors(list, atoms, g, {1}, 1); }},
      {"Fill_SF_Tables", [&] { SF::Fill_SF_Tables(longer, atoms, g, "XRA"); },
       [&] { SF::Fill_SF_Tables(list, atoms, g, "XRA"); }},
      {"Write_SF_List", [&] { capture([&](int u) { SF::Write_SF_List(u, short_list); }); },
       [&] { capture([&](int u) { SF::Write_SF_List(u, list); }); }},
  };
  // A failure sets the state; the routines that are no set-up leave it set on a later success.
  // Fill_SF_Tables runs the species set-ups, which set the flag to false and keep the message.
  for (const Call& c : calls) {
    // Flag and message are reset by hand, since a routine under test that leaves them alone would
    // otherwise show the failure of its predecessor.
    SF::SFac_Error = false;
    SF::SFac_Error_Text.clear();
    c.fail();
    EXPECT_TRUE(SF::SFac_Error) << c.name << " did not fail";
    const std::string text = SF::SFac_Error_Text;
    c.succeed();
    // The comparison expects true for every routine except Fill_SF_Tables, for which a flag still
    // set would be the failure.
    EXPECT_EQ(SF::SFac_Error, c.name != "Fill_SF_Tables") << c.name;
    // The message has to survive in both situations, so a text that is not empty does not by
    // itself mean that an error is pending; the flag decides.
    EXPECT_EQ(SF::SFac_Error_Text, text) << c.name;
  }
  // The module's tables and error state are shared by the whole test program, so they are not left
  // filled for the next test.
  sf_test::reset_state();
}

}  // namespace
