// The refinement program's nuclear structure-factor kernel alone: 50 atoms, 10^4 reflections,
// P 21/c and P m -3 m, X-rays, without and with the derivatives of x, y, z, Biso and Occ of every
// atom. Reported per reflection x atom x operator of the group (4 for P 21/c, 48 for P m -3 m,
// as the library's list benchmark counts them), and per operator that the kernel sums (the
// reduced set: the centre is taken through the cosine sums). The reflections of an iteration go
// through the kernel in one pass, as in the cycle; the _No_Pass variants call it bare. The _Fast
// variants time the single-precision kernel of the optimised modes (Calc_SF_Nuclear_Fast) on
// the same work.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;

constexpr int N_Atoms = 50;
constexpr int N_Refl = 10000;

struct Setup {
  std::vector<std::array<double, 3>> h;
  std::vector<double> s2;
};

Setup set_up(const char* symbol, bool deriv) {
  auto& J = tavrel::job::Current();
  Init_Run_Globals(job::Current());
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol, J.Control.Phase_Space_Groups(1));
  const auto& g = J.Control.Phase_Space_Groups(1);
  J.Control.Phase_Flags(1).Nat = N_Atoms;
  J.Control.Phase_Flags(1).Nsym = g.Num_Ops;
  J.Control.Phase_Flags(1).Cen = g.Centred;
  const char* species[] = {"Fe", "O", "Si", "Na", "Cl"};
  for (int a = 1; a <= N_Atoms; ++a) {
    J.Control.Atom_Params.Value(a, 1) = 0.013 * a + 0.01;
    J.Control.Atom_Params.Value(a, 2) = 0.029 * a + 0.02;
    J.Control.Atom_Params.Value(a, 3) = 0.041 * a + 0.03;
    J.Control.Atom_Params.Value(a, Slot_Biso) = 0.5;
    J.Control.Atom_Params.Value(a, Slot_Occ) = 1.0;
    J.Control.Atom_Typ(a) = species[a % 5];
    for (int q = 1; q <= 5 && deriv; ++q) {
      J.Control.Atom_Params.Num(a, q) = 5 * (a - 1) + q;
      J.Control.Atom_Params.Code(a, q) = 10.0 * J.Control.Atom_Params.Num(a, q) + 1;
    }
  }
  J.Control.Nref_Par = deriv ? 5 * N_Atoms : 0;
  J.Arrays.DERIV = ksx::Array<double, 1>(5 * N_Atoms);
  J.Arrays.ASFA = ksx::Array<double, 2>(N_Refl, 1);
  J.Arrays.BSFA = ksx::Array<double, 2>(N_Refl, 1);
  J.Arrays.FHASEN = ksx::Array<double, 2>(N_Refl, 1);
  Set_Scattering_Tables(job::Current(), 1, 1, N_Atoms, 0, 3, 0);
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({10.0, 10.0, 10.0}, {90.0, 90.0, 90.0}, cell);
  Setup s;
  for (int h = 0; h < 40 && static_cast<int>(s.h.size()) < N_Refl; ++h)
    for (int k = -20; k < 20 && static_cast<int>(s.h.size()) < N_Refl; ++k)
      for (int l = -20; l < 20 && static_cast<int>(s.h.size()) < N_Refl; ++l) {
        s.h.push_back({double(h), double(k), double(l)});
        s.s2.push_back(0.25 * (h * h + k * k + l * l) / 100.0);
      }
  return s;
}

// pass: the reflections go through the kernel in one pass, as the cycle's intensity pass calls
// it; without, every call compares the kernel's tables with the atoms.
void run(benchmark::State& state, const char* symbol, bool deriv, bool pass = true, bool fast = false) {
  auto& J = tavrel::job::Current();
  const Setup s = set_up(symbol, deriv);
  const int nops = J.Control.Phase_Flags(1).Nsym;
  for (auto _ : state) {
    std::optional<SF_Nuclear_Pass> scope;
    if (pass) scope.emplace(J);
    double sum = 0.0;
    for (int r = 0; r < N_Refl; ++r) {
      if (deriv) J.Arrays.DERIV.fill(0.0);
      double f2 = 0.0;
      const auto kernel = fast ? Calc_SF_Nuclear_Fast : Calc_SF_Nuclear;
      kernel(job::Current(), 1, r + 1, 1, nops, N_Atoms, 0, J.Control.Phase_Flags(1).Cen, s.h[r], s.s2[r], f2);
      sum += f2;
    }
    benchmark::DoNotOptimize(sum);
  }
  const auto per = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
  const int group_ops = J.Control.Phase_Space_Groups(1).Multiplicity;
  state.counters["ns_per_refl_atom_op"] =
      benchmark::Counter(1e-9 * double(N_Refl) * N_Atoms * group_ops, per);
  state.counters["ns_per_refl_atom_summed_op"] =
      benchmark::Counter(1e-9 * double(N_Refl) * N_Atoms * nops, per);
}

void BM_Nuclear_Kernel_P21c(benchmark::State& s) { run(s, "P 21/c", false); }
void BM_Nuclear_Kernel_Pm3m(benchmark::State& s) { run(s, "P m -3 m", false); }
void BM_Nuclear_Kernel_Derivs_P21c(benchmark::State& s) { run(s, "P 21/c", true); }
void BM_Nuclear_Kernel_Derivs_Pm3m(benchmark::State& s) { run(s, "P m -3 m", true); }
void BM_Nuclear_Kernel_Fast_P21c(benchmark::State& s) { run(s, "P 21/c", false, true, true); }
void BM_Nuclear_Kernel_Fast_Pm3m(benchmark::State& s) { run(s, "P m -3 m", false, true, true); }
void BM_Nuclear_Kernel_Fast_Derivs_P21c(benchmark::State& s) { run(s, "P 21/c", true, true, true); }
void BM_Nuclear_Kernel_Fast_Derivs_Pm3m(benchmark::State& s) { run(s, "P m -3 m", true, true, true); }
void BM_Nuclear_Kernel_P21c_No_Pass(benchmark::State& s) { run(s, "P 21/c", false, false); }
void BM_Nuclear_Kernel_Derivs_P21c_No_Pass(benchmark::State& s) { run(s, "P 21/c", true, false); }

BENCHMARK(BM_Nuclear_Kernel_P21c)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_Pm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_Derivs_P21c)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_Derivs_Pm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_Fast_P21c)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_Fast_Pm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_Fast_Derivs_P21c)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_Fast_Derivs_Pm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_P21c_No_Pass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nuclear_Kernel_Derivs_P21c_No_Pass)->Unit(benchmark::kMillisecond);

}  // namespace
