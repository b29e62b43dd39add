// The flipping-ratio kernel of phases with multipolar magnetic atoms: 8 magnetic atoms of one
// kind (MPOL, DIPO, QUAD, HXAP, MULT) plus 8 nuclear atoms in P 21/c (4 operators), 2000
// reflections, without and with the derivatives of every form-factor parameter. Reported per
// reflection x magnetic atom x operator.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;

// Builds a phase of magnetic atoms of one chosen kind followed by nuclear atoms in the shared
// current job, then times the sum of Calc_SF_Multipole over a fixed reflection list. The kind
// selects the parameter list and whether a local frame is given; deriv selects whether those
// parameters are numbered. set_up must run first, since run reads the operator count from the
// group it sets and passes on the vectors it returns.
constexpr int N_Mag = 8, N_Nuc = 8, N_Refl = 2000;

// The list length fixes how many slots an atom uses: 4 for MPOL, 7 for DIPO, 11 for QUAD, 15 for
// HXAP. Any other name falls through to the 32 values used for MULT.
std::vector<double> params(const std::string& typ) {
  if (typ == "MPOL") return {2.0, 0.3, 0.1, 0.05};
  if (typ == "DIPO") return {0.9, 0.5, 0.4, 30, 0.3, -70, 3.0};
  if (typ == "QUAD") return {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 3.5};
  if (typ == "HXAP") return {0.9, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 4.0};
  return {0.6, 3.0, 0.3, 4.0, 0.2, -0.1, 0.3, 3.5, 0.1, 0.2, -0.3, 0.25, 0.05, 4.0, 0.1, -0.2, 0.05,
          0.3, 0.1, 0.02, -0.1, 4.5, 0.1, 0.05, -0.1, 0.2, 0.3, -0.05, 0.1, 0.02, 0.15, 5.0};
}

struct Setup {
  std::vector<std::array<double, 3>> h;
  std::vector<double> s2;
};

Setup set_up(const std::string& typ, bool deriv) {
  auto& J = tavrel::job::Current();
  Init_Run_Globals(job::Current());
  KSX_Crystal_Metrics::set_crystal_cell({7.1, 8.3, 9.2}, {90, 104, 90}, J.Control.Phase_Cells(1));
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 21/c", J.Control.Phase_Space_Groups(1));
  // These limits repeat the first dimensions of the arrays allocated below: 3 * N_Refl for BK,
  // N_Refl for the reflection arrays. Change them together.
  J.Run_Dimensions.MaxPOINT = 3 * N_Refl;
  J.Run_Dimensions.MaxREFLX = N_Refl;
  for (auto* a : {&J.Arrays.GGI, &J.Arrays.CCI, &J.Arrays.ASFA, &J.Arrays.BSFA, &J.Arrays.FHASEN, &J.Arrays.GAM}) *a = ksx::Array<double, 2>(N_Refl, NPATT);
  J.Arrays.ICOD = ksx::Array<int, 2>(N_Refl, NPATT);
  J.Arrays.REFS = ksx::Array<double, 3>(N_Refl, 6, NPATT);
  J.Arrays.BK = ksx::Array<double, 2>(3 * N_Refl, NPATT);
  // Has to hold every numbered parameter; the largest case here is MULT with 8 x 32 = 256.
  J.Arrays.DERIV = ksx::Array<double, 1>(600);
  J.Reader.Polarp = 0.95;
  J.Reader.Polarm = 0.9;
  J.Control.Phase_Pattern_Params.Value(1, 1, 1) = 1.0;
  for (int i = 1; i <= 28; ++i) J.Structure.Form_Values(i, 2, 1) = 0.05 * i;
  J.Structure.Dfp(1, 1) = 0.58;
  J.Structure.Dfp(2, 1) = 0.95;
  // Restarts the frame numbering, which the loop below advances once per atom with a frame.
  J.Control.Local_Frame_Count = 0;
  int num = 0;
  for (int a = 1; a <= N_Mag + N_Nuc; ++a) {
    const bool mag = a <= N_Mag;
    // fmod folds the coordinate into the range from 0 up to 1: atom 8 with k = 3 gives 3.438,
    // stored as 0.438.
    for (int k = 1; k <= 3; ++k) J.Control.Atom_Params.Value(a, k) = std::fmod(0.137 * a * k + 0.05 * k, 1.0);
    J.Control.Atom_Params.Value(a, Slot_Biso) = 0.5;
    J.Control.Atom_Params.Value(a, Slot_Occ) = 1.0;
    J.Control.Atom_Typ(a) = mag ? typ : "O";
    // Magnetic atoms carry -2 in both species columns; nuclear atoms carry species 1 in the first
    // and 0 in the second.
    J.Structure.Atom_Species(a, 1, 1) = mag ? -2 : 1;
    J.Structure.Atom_Species(a, 2, 1) = mag ? -2 : 0;
    J.Control.Atom_N_t(a) = mag ? 4 : 1;
    // Nuclear atoms end here, without form-factor parameters or a frame.
    if (!mag) continue;
    const std::vector<double> p = params(typ);
    for (std::size_t k = 0; k < p.size(); ++k) {
      J.Control.Atom_Params.Value(a, 19 + static_cast<int>(k)) = p[k];
      // Numbers run on from atom to atom: for HXAP, atom 1 has 1 to 15 in slots 19 to 33 and atom
      // 2 starts at 16.
      if (deriv) J.Control.Atom_Params.Num(a, 19 + static_cast<int>(k)) = ++num;
    }
    if (typ != "MPOL") {
      // The frame number equals the atom number here because the magnetic atoms come first. The
      // frame line itself is stored under the atom's index, not under this number.
      J.Control.Atom_Spc(a) = ++J.Control.Local_Frame_Count;
      J.Control.Multipole_Frame_Lines(a) = Multipole_Frame_Line{};
      // MULT gets six exponents; for the other kinds only 0 and -3 are given and the remaining
      // four are zero.
      J.Control.Multipole_Frame_Lines(a).Exponents = typ == "MULT" ? std::array<int, 6>{2, 4, 3, 4, 4, 5}
                                                         : std::array<int, 6>{0, -3};
      J.Control.Multipole_Frame_Lines(a).Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    }
  }
  J.Control.Nref_Par = num;
  J.Control.Cry = 0;
  Setup s;
  const auto& c = J.Control.Phase_Cells(1);
  for (int r = 1; r <= N_Refl; ++r) {
    // The first vector, r = 1, is (-3, -5, -5.5). The added 0.5 keeps the third index away from
    // zero, so no vector is null. The list repeats after 9 x 11 x 13 = 1287 entries: r = 1288
    // equals r = 1.
    const std::array<double, 3> h = {static_cast<double>(r % 9 - 4), static_cast<double>((r / 9) % 11 - 5),
                                     static_cast<double>((r / 99) % 13 - 6) + 0.5};
    double q = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q += h[i] * c.GR[i][j] * h[j];
    s.h.push_back(h);
    s.s2.push_back(q / 4);
    J.Arrays.ICOD(r, 1) = 1;
    J.Arrays.GAM(r, 1) = 0.6;
  }
  return s;
}

void run(benchmark::State& state, const std::string& typ, bool deriv) {
  const Setup s = set_up(typ, deriv);
  const int nsym = tavrel::job::Current().Control.Phase_Space_Groups(1).Num_Ops;
  for (auto _ : state) {
    double sum = 0.0;
    for (int r = 1; r <= N_Refl; ++r) {
      double R = 0.0;
      // The reflection number passed on counts from 1, while the vectors returned by set_up count
      // from 0.
      Calc_SF_Multipole(job::Current(), 1, r, 1, nsym, N_Mag + N_Nuc, 0, 1, s.h[r - 1], s.s2[r - 1], R);
      sum += R;
    }
    benchmark::DoNotOptimize(sum);
  }
  // Only magnetic atoms are counted, although the kernel call covers the nuclear ones too, so
  // their share of the time is included in the cost per item. With 4 operators an iteration counts
  // 64,000 items.
  state.SetItemsProcessed(state.iterations() * N_Refl * N_Mag * nsym);
  state.SetLabel("per reflection x magnetic atom x operator");
}

}  // namespace

BENCHMARK_CAPTURE(run, MPOL, std::string("MPOL"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, DIPO, std::string("DIPO"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, QUAD, std::string("QUAD"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, HXAP, std::string("HXAP"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, MULT, std::string("MULT"), false)->Unit(benchmark::kMillisecond);
// Derivatives are timed for the two longest parameter lists: 8 x 15 = 120 numbered parameters here
// and 256 for MULT.
BENCHMARK_CAPTURE(run, HXAP_Derivatives, std::string("HXAP"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run, MULT_Derivatives, std::string("MULT"), true)->Unit(benchmark::kMillisecond);
