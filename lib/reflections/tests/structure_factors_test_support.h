// Helpers of the structure-factor tests: groups, atom lists, cubic reflection lists, a clean
// module state and captured unit output.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reflections/ksx_structure_factors.h"
#include "reflections/tests/reflections_test_support.h"
#include "reflections/structure_factors_detail.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"

namespace sf_test {

namespace SF = KSX_Structure_Factors;

using refl_test::group;

struct AtomSpec {
  std::string chem, species;
  std::array<double, 3> x;
};

inline SF::Xtal_Atom_List_Type make_atoms(const std::vector<AtomSpec>& specs, double occ = 1.0) {
  SF::Xtal_Atom_List_Type list;
  list.N_Atoms = static_cast<int>(specs.size());
  for (const auto& s : specs) {
    SF::Xtal_Atom_Type a;
    a.Label = s.chem;
    a.Chem_Symbol = s.chem;
    a.Species = s.species;
    a.X = s.x;
    a.Occ = occ;
    list.Atom.push_back(a);
  }
  return list;
}

inline double stl_cubic(const std::array<int, 3>& h, double a) {
  return 0.5 * std::sqrt(double(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])) / a;
}

// A list of the reflections hs with the sin(theta)/lambda that stl gives each.
template <class Stl>
SF::Refl_List_Type reflection_list(const std::vector<std::array<int, 3>>& hs, Stl stl) {
  SF::Refl_List_Type list;
  list.nref = static_cast<int>(hs.size());
  list.refl.emplace();
  for (const auto& h : hs) {
    SF::Refl_Type r;
    r.hkl = h;
    r.mult = 1;
    r.stl = stl(h);
    list.refl->push_back(r);
  }
  return list;
}

inline SF::Refl_List_Type cubic_list(const std::vector<std::array<int, 3>>& hs, double a) {
  return reflection_list(hs, [a](const std::array<int, 3>& h) { return stl_cubic(h, a); });
}

// Program-start state of the module (no table, flags false).
inline void reset_state() {
  SF::AF0.reset();
  SF::AFP.reset();
  SF::AFPP.reset();
  SF::HR.reset();
  SF::HTR.reset();
  SF::TH.reset();
  SF::Aj.reset();
  SF::Bj.reset();
  SF::Species_Index.reset();
  SF::N_Species = 0;
  SF::Species_A.reset();
  SF::Species_B.reset();
  SF::Species_C.reset();
  SF::Species_Z.reset();
  SF::detail::lattice_allowed.reset();
  SF::SF_Initialized = false;
  SF::SFac_Error = false;
  SF::SFac_Error_Text.clear();
  SF::SFac_Warning_Text.clear();
}

using refl_test::capture;

}  // namespace sf_test
