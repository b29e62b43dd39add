// The refinement program's magnetic structure-factor kernel alone: 20 magnetic atoms with
// moment components, 8 operators each with its magnetic matrix and phase, one incommensurate
// propagation vector, 2000 satellites, without and with the derivatives of x, y, z and the six
// moment components of every atom; and the basis-function kernel with three coefficients per
// atom. Reported per reflection x magnetic atom x operator (items per second).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;

// Fills phase 1 of the shared current job with a synthetic magnetic structure, then times a pass
// that sums one kernel value per reflection. set_up writes the model into the job and returns only
// the reflection vectors with their s2; run hands these to one of two kernels together with the
// job. Because the job outlives each benchmark, set_up starts from Init_Run_Globals, and it must
// finish before the timed loop begins.
constexpr int N_Atoms = 20;
constexpr int N_Ops = 8;
constexpr int N_Refl = 2000;

struct Setup {
  std::vector<std::array<double, 3>> h;
  std::vector<double> s2;
};

Setup set_up(bool deriv, bool basis) {
  auto& J = tavrel::job::Current();
  Init_Run_Globals(job::Current());
  KSX_Crystal_Metrics::set_crystal_cell({7.1, 7.1, 9.3}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Jbt = 1;
  f.Nat = N_Atoms;
  f.Nsym = N_Ops;
  f.Cen = 1;
  f.MagMat = 1;
  f.Nvk = 1;
  // Taken from the same flag by which run picks the kernel, so the phase's Isy and the function
  // called stay in step.
  f.Isy = basis ? -2 : 1;
  f.N_Bas = 3;
  J.Reader.Cen_Lat_Factor(1) = 1.0;
  J.Control.Prop_Vectors.Value(3, 1, 1) = 0.137;
  // The proper rotations of 4/mmm along z (table entries 1-4, 13-16) with translations.
  const int codes[N_Ops] = {1, 2, 3, 4, 13, 14, 15, 16};
  // The loop below appends one entry per operator, so entry s - 1 belongs to operator s only if
  // the list starts empty.
  J.Reader.Basis_Functions(1).clear();
  for (int s = 1; s <= N_Ops; ++s) {
    J.Reader.Sym_Op_Code(s, 1) = codes[s - 1];
    // The first component alternates between 0.5 and 0, the third cycles through 0.25, 0.5 and 0:
    // operator 5 gets 0.5 and 0.5.
    J.Reader.Sym_Op_Trans(1, s, 1) = 0.5 * (s % 2);
    J.Reader.Sym_Op_Trans(3, s, 1) = 0.25 * (s % 3);
    // Odd operators keep their code and even ones get it negated, giving 1, -2, 3, -4, 13, -14,
    // 15, -16. This table is indexed from 0 by operator, unlike the 1-based arrays above.
    J.Control.Phase_Model_Data(1).MagMat_Code[static_cast<std::size_t>(s - 1)][0] = s % 2 ? codes[s - 1] : -codes[s - 1];
    J.Control.Phase_Model_Data(1).MagMat_Phase[static_cast<std::size_t>(s - 1)][0] = 0.1 * s;
    J.Reader.Basis_Functions(1).push_back(Operator_Basis{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {{{0, 0.5, 0}, {0, 0, 0}, {0.2, 0, 0}}}});
  }
  J.Structure.N_Species(1) = 1;
  const double j0[7] = {0.4220, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219};
  for (int i = 0; i < 7; ++i) J.Structure.Form_Values(i + 1, 1, 1) = j0[i];
  int n = 0;
  for (int a = 1; a <= N_Atoms; ++a) {
    J.Control.Atom_Params.Value(a, 1) = 0.013 * a + 0.01;
    J.Control.Atom_Params.Value(a, 2) = 0.029 * a + 0.02;
    J.Control.Atom_Params.Value(a, 3) = 0.041 * a + 0.03;
    J.Control.Atom_Params.Value(a, Slot_Biso) = 0.5;
    J.Control.Atom_Params.Value(a, Slot_Occ) = 1.0;
    // Slots 6 to 11 hold the six moment components, different for each atom: atom 1 runs from 0.2
    // to 1.7, atom 20 from -1.7 to -0.2.
    for (int s = 6; s <= 11; ++s) J.Control.Atom_Params.Value(a, s) = 0.3 * (s - 5) - 0.1 * a;
    J.Control.Atom_N_t(a) = 1;
    J.Control.Atom_Imag(a) = 1;
    J.Structure.Atom_Species(a, 2, 1) = 1;
    if (!deriv) continue;
    // Nine consecutive numbers per atom, so atom 1 has 1 to 9, atom 2 starts at 10 and the 20
    // atoms reach 180. Without derivatives this is skipped and n stays 0.
    for (int q : {1, 2, 3, 6, 7, 8, 9, 10, 11}) {
      J.Control.Atom_Params.Num(a, q) = ++n;
      J.Control.Atom_Params.Code(a, q) = 1.0;
    }
  }
  J.Control.Nref_Par = n;
  // Sized after the numbering is complete; the minimum of 1 gives the array an element even when
  // no parameter is numbered.
  J.Arrays.DERIV = ksx::Array<double, 1>(std::max(n, 1));
  J.Arrays.IHKL = ksx::Array<int, 2>(N_Refl, 1);
  J.Arrays.Mhv = ksx::Array<std::complex<double>, 2>(3, N_Refl);
  Setup s;
  for (int r = 0; r < N_Refl; ++r) {
    J.Arrays.IHKL(r + 1, 1) = 1;
    // The divisors 11 and 143 = 11 x 13 make every pair of the first two indices occur once before
    // the third advances. The first vector is (-5, -6, -6.863). The 0.137 repeats the propagation
    // vector set above, so the third index is never zero.
    const std::array<double, 3> h = {double(r % 11 - 5), double((r / 11) % 13 - 6), double(r / 143 - 7) + 0.137};
    s.h.push_back(h);
    const auto& G = J.Control.Phase_Cells(1).GR;
    double q = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * G[i][j] * h[j];
    // s2 is a quarter of the quadratic form of h with GR; the floor on q keeps it at 2.5e-5 or
    // more.
    s.s2.push_back(std::max(q, 1e-4) / 4.0);
  }
  return s;
}

void run(benchmark::State& state, bool deriv, bool basis) {
  const Setup s = set_up(deriv, basis);
  for (auto _ : state) {
    // Inside the timed loop, so a pass doesn't start with the ready state left by the one before.
    Clear_Moments_Ready(job::Current());
    double total = 0.0;
    for (int r = 0; r < N_Refl; ++r) {
      double v = 0.0;
      if (basis)
        Calc_SF_Magnetic_Basis(job::Current(), 1, r + 1, 1, N_Ops, N_Atoms, 0, 1, s.h[static_cast<std::size_t>(r)], s.s2[static_cast<std::size_t>(r)], v);
      else
        Calc_SF_Magnetic(job::Current(), 1, r + 1, 1, N_Ops, N_Atoms, 0, 1, s.h[static_cast<std::size_t>(r)], s.s2[static_cast<std::size_t>(r)], v);
      total += v;
    }
    benchmark::DoNotOptimize(total);
  }
  // One iteration counts 2000 x 20 x 8 = 320,000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(N_Refl) * N_Atoms * N_Ops);
}

void BM_Magnetic_Kernel_20_Atoms_8_Ops_2000_Refl(benchmark::State& state) { run(state, false, false); }
void BM_Magnetic_Kernel_20_Atoms_8_Ops_2000_Refl_Derivatives(benchmark::State& state) { run(state, true, false); }
void BM_Magnetic_Basis_Kernel_20_Atoms_8_Ops_2000_Refl(benchmark::State& state) { run(state, false, true); }

BENCHMARK(BM_Magnetic_Kernel_20_Atoms_8_Ops_2000_Refl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Magnetic_Kernel_20_Atoms_8_Ops_2000_Refl_Derivatives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Magnetic_Basis_Kernel_20_Atoms_8_Ops_2000_Refl)->Unit(benchmark::kMillisecond);

}  // namespace
