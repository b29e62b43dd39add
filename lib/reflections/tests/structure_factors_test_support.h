// Helpers of the structure-factor tests: groups, atom lists, cubic reflection lists, a clean
// module state, captured unit output and brute-force structure factors.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "reflections/ksx_structure_factors.h"
#include "reflections/tests/reflections_test_support.h"
#include "reflections/structure_factors_detail.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/tests/whole_group_reference.h"
#include "text/ksx_string_utilities.h"
#include "text/file_units.h"

namespace sf_test {

namespace SF = KSX_Structure_Factors;

using refl_test::group;
using symmetry_reference::whole_group;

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

// The module's tables, flags and error state as at program start.
inline void reset_state() {
  SF::AF0.reset();
  SF::AFP.reset();
  SF::AFPP.reset();
  SF::HR.reset();
  SF::HTR.reset();
  SF::TH.reset();
  SF::Aj.reset();
  SF::Bj.reset();
  SF::lattice_allowed.reset();
  SF::Species_Index.reset();
  SF::N_Species = 0;
  SF::Species_A.reset();
  SF::Species_B.reset();
  SF::Species_C.reset();
  SF::Species_Z.reset();
  SF::SF_Initialized = false;
  SF::SFac_Error = false;
  SF::SFac_Error_Text.clear();
}

using refl_test::capture;

// f0 of a species from the X-ray table at s = sin(theta)/lambda.
inline double f0_of(const std::string& key, double s) {
  KSX_Scattering_Tables::Init_Xray_Form_Table();
  for (const auto& r : *KSX_Scattering_Tables::Xray_Form_Table)
    if (r.species == key) return SF::Calc_Form_Factor(s, r.a, r.b, r.c);
  ADD_FAILURE() << key;
  return 0.0;
}

inline double fermi_of(const std::string& sym) {
  double b = 0.0;
  KSX_Scattering_Tables::Lookup_Fermi_Length(sym, b);
  return b;
}

// Brute-force F of h summed over the operators given (for the whole group, inverted and
// centred ones included). rad 'X' takes f0 + f' + i f'' with f' and f'' of each atom as the
// set-up left them, 'N' the Fermi length, 'E' the electron factor 0.023934 (Z - f0) / s^2.
inline std::complex<double> brute_F(const SF::Xtal_Atom_List_Type& atoms,
                                    const std::vector<symmetry_reference::Op>& ops,
                                    const std::array<int, 3>& h, double s,
                                    const std::vector<double>& fp, const std::vector<double>& fpp,
                                    char rad) {
  std::complex<double> F = 0.0;
  for (int j = 0; j < atoms.N_Atoms; ++j) {
    const auto& at = atoms.Atom[j];
    const std::string key = KSX_String_Utilities::l_case(at.Species);
    std::complex<double> f;
    if (rad == 'N') f = fermi_of(at.Chem_Symbol);
    if (rad == 'X') f = {f0_of(key, s) + fp[j], fpp[j]};
    if (rad == 'E') {
      const double f0 = f0_of(key, s);  // builds the table read next
      int z = 0;
      for (const auto& r : *KSX_Scattering_Tables::Xray_Form_Table)
        if (r.species == key) z = r.atomic_number;
      f = 0.023934 * (z - f0) / (s * s);
    }
    std::complex<double> sum = 0.0;
    for (const auto& op : ops) {
      std::array<double, 3> hr{};
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i) hr[c] += h[i] * op.R[i][c];
      double T = 1.0;
      if (at.Thermal_Type == "aniso") {
        const auto& b = at.U;
        T = std::exp(-(b[0] * hr[0] * hr[0] + b[1] * hr[1] * hr[1] + b[2] * hr[2] * hr[2] +
                       2 * b[3] * hr[0] * hr[1] + 2 * b[4] * hr[0] * hr[2] +
                       2 * b[5] * hr[1] * hr[2]));
      }
      double ph = 0.0;
      for (int c = 0; c < 3; ++c) ph += hr[c] * at.X[c] + h[c] * op.t[c];
      sum += T * std::polar(1.0, 2.0 * M_PI * ph);
    }
    F += f * at.Occ * std::exp(-at.Biso * s * s) * sum;
  }
  return F;
}

}  // namespace sf_test
