// The kernel's passes: inside a pass the tables of each phase are compared with the atoms once,
// so two phases met alternately give exactly the results of calls outside a pass; a change
// made between passes (atoms, dispersion terms) is seen by the next pass; a whole job run twice
// in one process writes the same summary.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/main_program.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "tavrel/tests/test_support.h"

namespace {

using namespace tavrel;

constexpr int N_Refl = 12;

// Phase 1: eleven atoms of P 21/c (two blocks), one anisotropic; phase 2: three atoms of
// P 21 21 21. Every coordinate, Biso and Occ refined, with derivatives.
void two_phases() {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  const int nat[2] = {11, 3};
  const char* symbol[2] = {"P 21/c", "P 21 21 21"};
  const char* species[] = {"Fe", "O", "Si", "Pb"};
  int n = 0, g = 0;
  for (int ph = 1; ph <= 2; ++ph) {
    KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol[ph - 1], J.Control.Phase_Space_Groups(ph));
    J.Control.Phase_Flags(ph).Nat = nat[ph - 1];
    J.Control.Phase_Flags(ph).Nsym = J.Control.Phase_Space_Groups(ph).Num_Ops;
    J.Control.Phase_Flags(ph).Cen = J.Control.Phase_Space_Groups(ph).Centred;
    for (int a = 1; a <= nat[ph - 1]; ++a) {
      ++g;
      J.Control.Atom_Params.Value(g, 1) = 0.037 * g + 0.01;
      J.Control.Atom_Params.Value(g, 2) = 0.071 * g + 0.02;
      J.Control.Atom_Params.Value(g, 3) = 0.053 * g + 0.03;
      J.Control.Atom_Params.Value(g, Slot_Biso) = 0.3 + 0.1 * (g % 3);
      J.Control.Atom_Params.Value(g, Slot_Occ) = 1.0 - 0.05 * (g % 2);
      J.Control.Atom_Typ(g) = species[g % 4];
      for (int q = 1; q <= 5; ++q) {
        J.Control.Atom_Params.Num(g, q) = ++n;
        J.Control.Atom_Params.Code(g, q) = q == 2 ? -1.0 : 1.0;
      }
    }
  }
  for (int q = 0; q < 3; ++q) J.Control.Atom_Params.Value(4, Slot_Beta + q) = 0.002 * (q + 1);
  J.Control.Nref_Par = n;
  J.Arrays.DERIV = ksx::Array<double, 1>(n);
  J.Arrays.ASFA = ksx::Array<double, 2>(N_Refl, 1);
  J.Arrays.BSFA = ksx::Array<double, 2>(N_Refl, 1);
  J.Arrays.FHASEN = ksx::Array<double, 2>(N_Refl, 1);
  Set_Scattering_Tables(J, 1, 1, nat[0], 0, 3, 0);
  Set_Scattering_Tables(J, 1, 2, nat[1], nat[0], 3, 0);
}

// F^2 and the derivatives of reflections of phases 1 and 2 in turn.
struct Results {
  std::vector<double> f2, deriv;
};
Results alternate() {
  auto& J = job::Current();
  Results r;
  for (int i = 1; i <= N_Refl; ++i) {
    const int ph = 1 + i % 2;
    const auto& pf = J.Control.Phase_Flags(ph);
    // No index zero: no reflection is absent in either group.
    const std::array<double, 3> h{double(i % 4 + 1), -double(i % 3 + 1), double(i / 3 + 1)};
    const double s2 = 0.01 * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) + 0.002;
    J.Arrays.DERIV.fill(0.0);
    double f2 = 0.0;
    Calc_SF_Nuclear(J, 1, i, ph, pf.Nsym, pf.Nat, ph == 1 ? 0 : J.Control.Phase_Flags(1).Nat, pf.Cen, h, s2, f2);
    r.f2.push_back(f2);
    for (int k = 1; k <= J.Control.Nref_Par; ++k) r.deriv.push_back(J.Arrays.DERIV(k));
  }
  return r;
}

void expect_same(const Results& a, const Results& b) {
  ASSERT_EQ(a.f2.size(), b.f2.size());
  for (std::size_t i = 0; i < a.f2.size(); ++i) EXPECT_EQ(a.f2[i], b.f2[i]) << "reflection " << i + 1;
  ASSERT_EQ(a.deriv.size(), b.deriv.size());
  for (std::size_t i = 0; i < a.deriv.size(); ++i) EXPECT_EQ(a.deriv[i], b.deriv[i]) << "value " << i;
}

TEST(NuclearKernelPass, PhasesInTurnGiveTheResultsOfCallsOutsideAPass) {
  two_phases();
  const Results bare = alternate();
  for (double v : bare.f2) EXPECT_GT(v, 0.0);
  {
    const SF_Nuclear_Pass pass(job::Current());
    expect_same(alternate(), bare);
    {
      const SF_Nuclear_Pass inner(job::Current());  // passes nest
      expect_same(alternate(), bare);
    }
    expect_same(alternate(), bare);
  }
}

TEST(NuclearKernelPass, ChangesBetweenPassesAreSeen) {
  auto& J = job::Current();
  two_phases();
  Results before;
  {
    const SF_Nuclear_Pass pass(J);
    before = alternate();
  }
  // An atom moved, a Biso and an occupancy changed, a dispersion term changed, a parameter
  // number dropped: the next pass and the calls outside a pass agree on the new values.
  J.Control.Atom_Params.Value(2, 1) += 0.01;
  J.Control.Atom_Params.Value(12, Slot_Biso) += 0.2;
  J.Control.Atom_Params.Value(13, Slot_Occ) = 0.5;
  J.Structure.Dfp(1, 1) += 0.3;
  J.Control.Atom_Params.Num(3, 1) = 0;
  const Results bare = alternate();
  Results after;
  {
    const SF_Nuclear_Pass pass(J);
    after = alternate();
  }
  expect_same(after, bare);
  for (std::size_t i = 0; i < bare.f2.size(); ++i) EXPECT_NE(bare.f2[i], before.f2[i]) << i + 1;
  EXPECT_EQ(bare.deriv[static_cast<std::size_t>(J.Control.Atom_Params.Num(3, 2) - 2)], 0.0);  // x of atom 3
}

// The X-ray example twice in one process: the same summary but for its times.
TEST(NuclearKernelPass, JobRunTwiceInOneProcessWritesTheSameSummary) {
  const std::filesystem::path ex = std::filesystem::path(KSX_EXAMPLES_DIR) / "pbso4_xray";
  if (!std::filesystem::exists(ex / "PBSO4.XRA")) GTEST_SKIP() << "example pbso4_xray absent";
  tavrel::testing::Scratch_Folder dir("kernel_twice");
  std::vector<std::string> sums;
  for (int run = 0; run < 2; ++run) {
    for (const char* f : {"pbso4.pcr", "PBSO4.XRA"})
      std::filesystem::copy_file(ex / f, dir.path() / f, std::filesystem::copy_options::overwrite_existing);
    tavrel::testing::Captured_Console console;
    ASSERT_EQ(Main_Console({"pbso4", "PBSO4.XRA"}), 0);
    std::string kept;
    for (const auto& l : tavrel::testing::lines_of(tavrel::testing::read_file(dir.path() / "pbso4.sum")))
      if (l.find("Time") == std::string::npos && l.find("minutes") == std::string::npos) kept += l + "\n";
    sums.push_back(kept);
  }
  EXPECT_GT(sums[0].size(), 1000u);
  EXPECT_EQ(sums[0], sums[1]);
}

}  // namespace
