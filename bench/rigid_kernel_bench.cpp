// The rigid-body structure-factor kernel alone, on the PbSO4 rigid example's phase (P n m a,
// Pb free, the sulfate as one TLS group of five atoms), 2000 reflections, without and with the
// derivatives of the group's origin, angles, internal coordinates and its 21 TLS values.
// Reported per reflection; each call also compares the group set-up's inputs with the model.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/support/quiet_console.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;

constexpr int N_Refl = 2000;

// Builds the whole model in the current job's global state and returns the reflection indices. The
// resets come first because they would otherwise undo the values set below; run reads the cell,
// symmetry and flags back from that state.
std::vector<std::array<double, 3>> set_up(bool deriv) {
  auto& J = tavrel::job::Current();
  Init_Run_Globals(job::Current());
  Reset_Rigid_Body_Groups(job::Current());
  J.Structure.Ort_File_Done = true;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({8.48, 5.398, 6.958}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  const auto& g = J.Control.Phase_Space_Groups(1);
  J.Control.Phase_Flags(1).Jbt = 4;
  J.Control.Phase_Flags(1).Furth = 21;
  J.Control.Phase_Flags(1).Nat = 6;
  J.Control.Phase_Flags(1).Nsym = g.Num_Ops;
  J.Control.Phase_Flags(1).Cen = g.Centred;
  const char* labels[] = {"Pb", "S1", "S2", "S3", "S4", "S5"};
  const char* types[] = {"PB", "S", "O", "O", "O", "O"};
  // One row per atom, Pb unused at zero and S1 at the group's origin. The other rows are the
  // oxygens in Angstrom: the first lies sqrt(1.3144^2 + 0.6151^2) = 1.45 from S1, and the last two
  // mirror each other in y.
  const double internal[6][3] = {{0, 0, 0}, {0, 0, 0}, {-1.3144, 0, -0.6151}, {1.1109, 0, -0.9804},
                                 {0.1501, -1.2065, 0.8677}, {0.1501, 1.2065, 0.8677}};
  for (int a = 1; a <= 6; ++a) {
    J.Control.Atom_Label(a) = labels[a - 1];
    J.Control.Atom_Typ(a) = types[a - 1];
    // Slot 5 is the occupancy. Half fits a lead atom and a sulfate group lying on the mirror plane
    // at y = 1/4, where the operators of P n m a produce each position twice.
    J.Control.Atom_Params.Value(a, 5) = 0.5;
    J.Control.Atom_Coord_Type(a) = 1;
    for (int k = 0; k < 3; ++k) J.Control.Atom_Params.Value(a, 9 + k) = internal[a - 1][k];
  }
  J.Control.Atom_Params.Value(1, 1) = 0.1879, J.Control.Atom_Params.Value(1, 2) = 0.25, J.Control.Atom_Params.Value(1, 3) = 0.1673;
  J.Control.Atom_Params.Value(1, 4) = 1.4;
  // Values of the group as a whole are stored in the row of its first atom, atom 2; slots 12 to 14
  // are its origin.
  J.Control.Atom_Params.Value(2, 6) = 5.0;
  J.Control.Atom_Params.Value(2, 12) = 0.0633, J.Control.Atom_Params.Value(2, 13) = 0.25, J.Control.Atom_Params.Value(2, 14) = 0.6842;
  for (int k = 0; k < 3; ++k) {
    J.Control.Phase_Pattern_Params.Value(1, 98 + k, 1) = 0.01;
    J.Control.Phase_Pattern_Params.Value(1, 104 + k, 1) = 0.004;
  }
  int n = 0;
  // Gives the next parameter number and its code, ten times the number plus one for a full shift:
  // the third parameter gets number 3 and code 31.
  auto refine = [&](int& num, double& code) {
    num = ++n;
    code = 10.0 * n + 1.0;
  };
  if (deriv) {
    // The numbering runs without gaps: 1 to 6 for the origin and angles, 7 to 18 for the internal
    // coordinates of the four oxygens, 19 to 39 for the TLS values in slots 98 to 118.
    for (int s : {7, 8, 15, 12, 13, 14}) refine(J.Control.Atom_Params.Num(2, s), J.Control.Atom_Params.Code(2, s));
    for (int a = 3; a <= 6; ++a)
      for (int s : {9, 10, 11}) refine(J.Control.Atom_Params.Num(a, s), J.Control.Atom_Params.Code(a, s));
    for (int k = 98; k <= 118; ++k) refine(J.Control.Phase_Pattern_Params.Num(1, k, 1), J.Control.Phase_Pattern_Params.Code(1, k, 1));
  }
  J.Control.Nref_Par = n;
  // Without derivatives n is 0, and the array still gets one element.
  J.Arrays.DERIV = ksx::Array<double, 1>(std::max(n, 1));
  J.Arrays.ASFA = ksx::Array<double, 2>(N_Refl, 1);
  J.Arrays.BSFA = ksx::Array<double, 2>(N_Refl, 1);
  J.Arrays.FHASEN = ksx::Array<double, 2>(N_Refl, 1);
  Set_Scattering_Tables(job::Current(), 1, 1, 6, 0, 3, 0);
  std::vector<std::array<double, 3>> h;
  // The last index runs fastest and all three loops stop at N_Refl: the list starts at 0 0 0 and
  // ends at 11 1 4, after 11 full layers of 180 and 20 more.
  for (int i = 0; i < 20 && static_cast<int>(h.size()) < N_Refl; ++i)
    for (int k = 0; k < 12 && static_cast<int>(h.size()) < N_Refl; ++k)
      for (int l = 0; l < 15 && static_cast<int>(h.size()) < N_Refl; ++l) h.push_back({double(i), double(k), double(l)});
  return h;
}

void run(benchmark::State& state, bool deriv) {
  const bench_support::Quiet_Console quiet;  // the set-up's listing lines
  auto& J = tavrel::job::Current();
  const auto hs = set_up(deriv);
  const auto& O = J.Control.Phase_Cells(1).Orth_Cr_cel;
  std::vector<double> s2;
  for (const auto& h : hs) {
    double q = 0.0;
    for (int k = 0; k < 3; ++k) {
      // The index vector times the matrix gives the Cartesian reciprocal vector, whose squared
      // length is 1/d^2. A quarter of it is (sin(theta)/lambda)^2: for 2 0 0, 4 / 8.48^2 / 4 =
      // 0.0139. This is done before the timed loop.
      const double s = O[0][k] * h[0] + O[1][k] * h[1] + O[2][k] * h[2];
      q += s * s;
    }
    s2.push_back(q / 4.0);
  }
  const auto& f = J.Control.Phase_Flags(1);
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t i = 0; i < hs.size(); ++i) {
      double r = 0.0;
      // Reflection numbers count from 1, so the last call uses row 2000, the last one allocated in
      // set_up.
      Calc_SF_Rigid(job::Current(), 1, static_cast<int>(i) + 1, 1, f.Nsym, f.Nat, 0, f.Cen, hs[i], s2[i], r);
      sum += r;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(hs.size()));
}

void BM_Rigid_PbSO4_TLS_2000_Refl(benchmark::State& state) { run(state, false); }
void BM_Rigid_PbSO4_TLS_2000_Refl_Derivs(benchmark::State& state) { run(state, true); }
// No time unit is set, so times are in nanoseconds for a pass over all 2000 reflections; the items
// rate is per reflection.
BENCHMARK(BM_Rigid_PbSO4_TLS_2000_Refl);
BENCHMARK(BM_Rigid_PbSO4_TLS_2000_Refl_Derivs);

}  // namespace
