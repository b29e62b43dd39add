// The error states of the symmetry and cell modules describe the last call: a routine that
// succeeds after a failed call reports no error.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/fixed_format.h"
#include "text/tests/error_state_checks.h"

namespace {

namespace sym = KSX_Crystallographic_Symmetry;
namespace cm = KSX_Crystal_Metrics;
using Rot = std::array<std::array<int, 3>, 3>;

using error_state_test::Call;
using error_state_test::expect_each_call_clears;

TEST(SymmetryErrorState, ASuccessAfterAFailureReportsNoError) {
  sym::SpaceGroup_Type p4, broken, monoclinic;
  sym::Set_SpaceGroup("P 4", p4);
  sym::Set_SpaceGroup("P 21/c", monoclinic);
  broken = p4;
  broken.Ops[1].Translation = {0.1, 0, 0};  // no longer closed
  const Rot identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Each entry holds a name, a call meant to fail and a call of the same routine meant to succeed.
  // The lambdas capture by reference, so the groups must outlive the list.
  const std::vector<Call> calls = {
      {"get_hallsymb_from_gener",
       [&] {
         // Works on a copy: the spoilt count must not reach monoclinic, which the succeeding call
         // reads.
         sym::SpaceGroup_Type g = monoclinic;
         g.Num_Ops = -1;
         sym::get_hallsymb_from_gener(g);
       },
       [&] {
         sym::SpaceGroup_Type g = monoclinic;
         sym::get_hallsymb_from_gener(g);
       }},
      {"get_so_from_gener",
       [] {
         // Both matrices are value-initialised to zero, so the single generator handed over is no
         // rotation.
         std::vector<Rot> rot(2);
         std::vector<std::array<double, 3>> tr(2);
         int system = 0, centric = 0, lattice = 0, n = 1, ngen = 0;
         std::string symbol, letter;
         std::array<double, 3> centre{};
         sym::get_so_from_gener(system, centric, lattice, n, rot, tr, symbol, centre, ngen,
                                letter);
       },
       [&] {
         // There is one generator but room for 24, because the completion writes the operators it
         // finds back into these arrays and raises n.
         std::vector<Rot> rot(24, identity);
         std::vector<std::array<double, 3>> tr(24);
         // With the translation below this is -x,y+1/2,-z, a twofold screw along b.
         rot[0] = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
         tr[0] = {0, 0.5, 0};
         int system = 0, centric = 0, lattice = 0, n = 1, ngen = 0;
         std::string symbol, letter;
         std::array<double, 3> centre{};
         sym::get_so_from_gener(system, centric, lattice, n, rot, tr, symbol, centre, ngen,
                                letter);
       }},
  };
  // Clears what the set-up calls may have left, so the check starts from a known state.
  sym::init_err_symm();
  expect_each_call_clears(calls, sym::Symm_Error, sym::Symm_Error_Text);
  sym::init_err_symm();
}

TEST(SymmetryErrorState, SomeRoutinesLeaveAnEarlierFlag) {
  // The crystal system from rotations, the multiplication table and the Hall symbol of a
  // group that matches no setting set the flag on a failure but do not clear it on entry.
  sym::SpaceGroup_Type p4;
  sym::Set_SpaceGroup("P 4", p4);
  // Stops here if the group was not built, since the calls below read p4.
  ASSERT_FALSE(sym::Symm_Error);
  const Rot identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"get_crystal_system_r_op",
       [&] {
         int index = 0;
         std::string letter;
         sym::get_crystal_system_r_op(1, std::span<const Rot>(&identity, 1), index, letter);
         EXPECT_EQ(index, 1);
       }},
      {"set_spg_mult_table",
       [&] {
         ksx::Matrix<int> table(4, 4);
         sym::set_spg_mult_table(p4, table);
         // Operator 1 is the identity, so its product with operator 2 is operator 2 again.
         EXPECT_EQ(table(1, 2), 2);
       }},
      {"get_hallsymb_from_gener",
       [&] {
         sym::SpaceGroup_Type g = p4;
         g.Lattice_Letter = "Z";  // a symbol that matches no setting
         std::string hall;
         sym::get_hallsymb_from_gener(g, &hall);
         // The result is still written, built from the changed lattice letter, although no setting
         // matches.
         EXPECT_EQ(hall, " Z 4");
       }},
  };
  for (const auto& [name, call] : calls) {
    // The failure is planted by hand before each call, so no case depends on the one before it.
    // The checks inside the calls show that the routines do their work despite the raised flag.
    sym::Symm_Error = true;
    sym::Symm_Error_Text = " earlier failure";
    call();
    EXPECT_TRUE(sym::Symm_Error) << name;
    EXPECT_EQ(sym::Symm_Error_Text, " earlier failure") << name;
  }
  // The flag is still raised at this point and would otherwise leak into later tests.
  sym::init_err_symm();
}

TEST(CrystalMetricsErrorState, ASuccessAfterAFailureLeavesTheFlag) {
  const auto cell = [](const std::array<double, 3>& len, const std::array<double, 3>& ang) {
    cm::Cell_Type c;
    cm::set_crystal_cell(len, ang, c);
    return c;
  };
  // Two equal edges stand beside three different angles, none of them 90, which get_cryst_family
  // reports as an error.
  const cm::Cell_Type contradictory = cell({5, 5, 6}, {80, 85, 95});
  const cm::Cell_Type cubic = cell({5, 5, 5}, {90, 90, 90});
  std::string f, s, y;
  cm::init_err_crys();
  cm::get_cryst_family(contradictory, f, s, y);
  // Without a raised flag the later checks would prove nothing, hence ASSERT.
  ASSERT_TRUE(cm::Crys_Error);
  // A copy, not a reference, so that a change of the global text by the next call would show.
  const std::string message = cm::Crys_Error_Text;
  cm::get_cryst_family(cubic, f, s, y);
  EXPECT_EQ(f, "Cubic");
  // The family is found, yet the flag stays: a caller that wants to judge a single call must run
  // init_err_crys before it.
  EXPECT_TRUE(cm::Crys_Error);
  EXPECT_EQ(cm::Crys_Error_Text, message);
  cm::init_err_crys();
}

}  // namespace
