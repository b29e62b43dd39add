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
#include "reflections/structure_factors_detail.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"

namespace sf_test {

namespace SF = KSX_Structure_Factors;

inline SF::SpaceGroup_Type group(const std::string& symbol) {
  SF::SpaceGroup_Type g;
  KSX_Crystallographic_Symmetry::init_err_symm();
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(KSX_Crystallographic_Symmetry::Symm_Error)
      << symbol << ": " << KSX_Crystallographic_Symmetry::Symm_Error_Text;
  return g;
}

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

inline SF::Refl_List_Type cubic_list(const std::vector<std::array<int, 3>>& hs, double a) {
  SF::Refl_List_Type list;
  list.nref = static_cast<int>(hs.size());
  list.refl.emplace();
  for (const auto& h : hs) {
    SF::Refl_Type r;
    r.hkl = h;
    r.mult = 1;
    r.stl = stl_cubic(h, a);
    list.refl->push_back(r);
  }
  return list;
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
}

// Runs write(unit) on a fresh file unit and returns the lines written.
template <class F>
std::vector<std::string> capture(F write) {
  static int serial = 0;
  const auto path = std::filesystem::path(testing::TempDir()) /
                    ("sf_capture_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".txt");
  const int unit = 78;
  EXPECT_EQ(file_units::open(unit, path.string(), file_units::Mode::Write), file_units::IO_OK);
  write(unit);
  file_units::close(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(path);
  return lines;
}

}  // namespace sf_test
