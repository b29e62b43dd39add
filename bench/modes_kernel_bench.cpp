// The kernel of symmetry-mode phases alone: 50 atoms in P 21/c moved by 20 mode amplitudes (two
// polarisation records per atom), 10^4 reflections, X-rays, without and with the derivatives of
// the 20 amplitudes. Reported per reflection x atom x operator of the group, as the nuclear
// kernel's benchmark counts them.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;

// Puts a synthetic mode phase into phase 1 of the shared current job and times the sum of
// Calc_SF_Modes over a fixed reflection list. Atoms, polarisation records and amplitudes are
// filled in first, then the scattering tables are set, then the reflections are listed. The deriv
// flag decides whether the amplitudes are numbered as refined parameters and whether DERIV is
// cleared before each reflection.
constexpr int N_Atoms = 50, N_Modes = 20, N_Refl = 10000;

void run(benchmark::State& state, bool deriv) {
  auto& J = tavrel::job::Current();
  Init_Run_Globals(job::Current());
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", J.Control.Phase_Space_Groups(1));
  const auto& g = J.Control.Phase_Space_Groups(1);
  auto& f = J.Control.Phase_Flags(1);
  // Nsym and Cen are copied from the group, so Set_SpaceGroup has to come first.
  f.Jbt = 6, f.Nat = N_Atoms, f.Nsym = g.Num_Ops, f.Cen = g.Centred, f.Furth = N_Modes;
  const char* species[] = {"Fe", "O", "Si", "Na", "Cl"};
  auto& records = J.Control.Phase_Model_Data(1).Pol_Vectors;
  records.clear();
  for (int a = 1; a <= N_Atoms; ++a) {
    J.Control.Atom_Params.Value(a, 1) = 0.013 * a + 0.01;
    J.Control.Atom_Params.Value(a, 2) = 0.029 * a + 0.02;
    J.Control.Atom_Params.Value(a, 3) = 0.041 * a + 0.03;
    J.Control.Atom_Params.Value(a, Slot_Biso) = 0.5;
    J.Control.Atom_Params.Value(a, Slot_Occ) = 1.0;
    J.Control.Atom_Typ(a) = species[a % 5];
    J.Control.Atom_Label(a) = std::string(species[a % 5]) + std::to_string(a);
    // Two records per atom on neighbouring modes: atom 1 moves with modes 3 and 4, atom 9 with 19
    // and 20, and atom 10 wraps round to 1 and 2. Over 50 atoms each mode gets five records, tied
    // to the atom by its label.
    for (int r = 0; r < 2; ++r)
      records.push_back({1 + (2 * a + r) % N_Modes, J.Control.Atom_Label(a), "GM1", 1.0, {0.1, -0.05 * r, 0.07}});
  }
  for (int n = 1; n <= N_Modes; ++n) {
    // Amplitude n sits in slot 97 + n, so the 20 modes fill slots 98 to 117 with values 0.01 to
    // 0.20. With derivatives, mode 3 gets number 3 and code 31; otherwise both are 0.
    J.Control.Phase_Pattern_Params.Value(1, 97 + n, 1) = 0.01 * n;
    J.Control.Phase_Pattern_Params.Num(1, 97 + n, 1) = deriv ? n : 0;
    J.Control.Phase_Pattern_Params.Code(1, 97 + n, 1) = deriv ? 10.0 * n + 1 : 0.0;
  }
  J.Control.Nref_Par = deriv ? N_Modes : 0;
  J.Arrays.DERIV = ksx::Array<double, 1>(N_Modes);
  J.Arrays.ASFA = ksx::Array<double, 2>(N_Refl, 1);
  J.Arrays.BSFA = ksx::Array<double, 2>(N_Refl, 1);
  J.Arrays.FHASEN = ksx::Array<double, 2>(N_Refl, 1);
  Set_Scattering_Tables(job::Current(), 1, 1, N_Atoms, 0, 3, 0);
  std::vector<std::array<double, 3>> hs;
  std::vector<double> s2;
  // The size test stands in all three conditions so that the whole nest ends at exactly N_Refl.
  // Each h gives 40 x 40 = 1600 vectors, so the list stops within h = 6, after k = -11. It
  // includes (0, 0, 0), whose s2 is 0.
  for (int h = 0; h < 40 && static_cast<int>(hs.size()) < N_Refl; ++h)
    for (int k = -20; k < 20 && static_cast<int>(hs.size()) < N_Refl; ++k)
      for (int l = -20; l < 20 && static_cast<int>(hs.size()) < N_Refl; ++l) {
        hs.push_back({double(h), double(k), double(l)});
        s2.push_back(0.25 * (h * h + k * k + l * l) / 100.0);
      }
  for (auto _ : state) {
    double sum = 0.0;
    for (int r = 0; r < N_Refl; ++r) {
      // Clears the derivatives of the previous reflection; this small cost is part of the timing
      // with derivatives.
      if (deriv) J.Arrays.DERIV.fill(0.0);
      double f2 = 0.0;
      Calc_SF_Modes(job::Current(), 1, r + 1, 1, f.Nsym, N_Atoms, 0, f.Cen, hs[static_cast<std::size_t>(r)],
                    s2[static_cast<std::size_t>(r)], f2);
      sum += f2;
    }
    benchmark::DoNotOptimize(sum);
  }
  const auto per = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  // The inverted rate is time divided by (value x iterations), and the factor 1e-9 turns seconds
  // into nanoseconds. With a multiplicity of 4 the value is 0.002, so an iteration of 20 ms
  // reports 10.
  state.counters["ns_per_refl_atom_op"] = benchmark::Counter(1e-9 * double(N_Refl) * N_Atoms * g.Multiplicity, per);
}

void BM_Modes_Kernel_P21c(benchmark::State& s) { run(s, false); }
void BM_Modes_Kernel_Derivs_P21c(benchmark::State& s) { run(s, true); }

BENCHMARK(BM_Modes_Kernel_P21c)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Modes_Kernel_Derivs_P21c)->Unit(benchmark::kMillisecond);

}  // namespace
