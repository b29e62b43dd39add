// Structure factors of a reflection list: 10^4 reflections, 50 atoms, P m -3 m (48 operators),
// isotropic and anisotropic atoms, X-rays and neutrons. Set-up of the tables included.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "reflections/ksx_structure_factors.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace {

namespace SF = KSX_Structure_Factors;

// Fills whole k, l layers of 40 x 40 = 1600 indices for each h, so 10000 reflections take h = 0 to
// 5 complete and 400 of h = 6. The first layer includes 0 0 0, with stl = 0. A count above 64000
// yields only 64000.
SF::Refl_List_Type make_list(int count, double a) {
  SF::Refl_List_Type list;
  list.refl.emplace();
  for (int h = 0; h < 40 && static_cast<int>(list.refl->size()) < count; ++h)
    for (int k = -20; k < 20 && static_cast<int>(list.refl->size()) < count; ++k)
      for (int l = -20; l < 20 && static_cast<int>(list.refl->size()) < count; ++l) {
        SF::Refl_Type r;
        r.hkl = {h, k, l};
        // For a cubic cell of edge a, sin(theta)/lambda is 1/(2d) = sqrt(h² + k² + l²)/(2a); 2 0 0
        // with a = 12 gives 0.0833.
        r.stl = 0.5 * std::sqrt(double(h * h + k * k + l * l)) / a;
        list.refl->push_back(r);
      }
  list.nref = static_cast<int>(list.refl->size());
  return list;
}

SF::Xtal_Atom_List_Type make_atoms(int count, bool aniso) {
  const char* species[] = {"Fe", "O", "Si", "Na", "Cl"};
  SF::Xtal_Atom_List_Type atoms;
  atoms.N_Atoms = count;
  for (int i = 0; i < count; ++i) {
    SF::Xtal_Atom_Type a;
    a.Chem_Symbol = a.Species = species[i % 5];
    // Coordinates are not reduced to the cell: atom 49 has z = 0.041 * 49 + 0.03 = 2.039.
    a.X = {0.013 * i + 0.01, 0.029 * i + 0.02, 0.041 * i + 0.03};
    a.Occ = 1.0;
    a.Biso = 0.5;
    if (aniso) {
      a.Thermal_Type = "aniso";
      a.U = {0.002, 0.003, 0.0025, 0.0004, -0.0002, 0.0003};
    }
    atoms.Atom.push_back(a);
  }
  return atoms;
}

void run(benchmark::State& state, bool aniso, const char* mode) {
  SF::SpaceGroup_Type g;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P m -3 m", g);
  SF::Refl_List_Type list = make_list(10000, 12.0);
  const auto atoms = make_atoms(50, aniso);
  for (auto _ : state) {
    // Inside the timed loop, so each iteration pays for the tables as well as the sums; both calls
    // must get the same mode.
    SF::Setup_SF_Tables(list, atoms, g, mode, 1.5406);
    SF::Calc_Structure_Factors(atoms, g, list, mode, 1.5406);
    benchmark::DoNotOptimize((*list.refl)[list.nref - 1].fcalc);
  }
  // The sizes in the label are fixed text and must follow any change to the counts or the group
  // above.
  state.SetLabel(std::string(mode) + (aniso ? " aniso" : " iso") + ", 10000 refl x 50 atoms x 48 ops");
}

void BM_SF_Xray_Iso(benchmark::State& s) { run(s, false, "XRA"); }
void BM_SF_Xray_Aniso(benchmark::State& s) { run(s, true, "XRA"); }
void BM_SF_Neutron_Iso(benchmark::State& s) { run(s, false, "NUC"); }
void BM_SF_Neutron_Aniso(benchmark::State& s) { run(s, true, "NUC"); }
BENCHMARK(BM_SF_Xray_Iso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SF_Xray_Aniso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SF_Neutron_Iso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SF_Neutron_Aniso)->Unit(benchmark::kMillisecond);

}  // namespace
