// Reference for tests: every operator of a space group, built from its reduced operators, its
// inversion centre and its centring translations alone, so that routines which should run over
// the whole group can be checked against brute force independently of their operator counts;
// and a table of settings whose inversion centre lies away from the origin.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace symmetry_reference {

struct Op {
  std::array<std::array<int, 3>, 3> R;
  std::array<double, 3> t;
};

// The reduced set, then (for a centric group) its inverted copies through the centre, then all
// of them shifted by each further centring translation; translations are not reduced.
inline std::vector<Op> whole_group(const KSX_Crystallographic_Symmetry::SpaceGroup_Type& g) {
  std::vector<Op> base;
  for (int k = 0; k < g.Num_Ops; ++k) base.push_back({g.Ops[k].Rotation, g.Ops[k].Translation});
  if (g.Centred == 0 || g.Centred == 2) {
    const auto c = g.Centred == 0 ? g.Centre_Coord : std::array<double, 3>{};
    for (int k = 0; k < g.Num_Ops; ++k) {
      Op m = base[k];
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.R[i][j] = -m.R[i][j];
        m.t[i] = 2.0 * c[i] - m.t[i];
      }
      base.push_back(m);
    }
  }
  std::vector<Op> all;
  for (int l = 0; l < g.Num_Lattice; ++l)
    for (Op op : base) {
      for (int i = 0; i < 3; ++i) op.t[i] += g.Lattice_Trans[l][i];
      all.push_back(op);
    }
  return all;
}

inline std::array<double, 3> apply(const Op& op, const std::array<double, 3>& x) {
  std::array<double, 3> y = op.t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) y[i] += op.R[i][j] * x[j];
  return y;
}

// A group named by its symbol, or built from the generators gens when there are any (the
// name then only labels the case), with the centre code and number of centring translations
// it must have.
struct Setting {
  const char* name;
  std::vector<std::string> gens;
  int centred;
  int nlat;
};

inline KSX_Crystallographic_Symmetry::SpaceGroup_Type build(const Setting& s) {
  namespace CS = KSX_Crystallographic_Symmetry;
  CS::SpaceGroup_Type g;
  CS::init_err_symm();
  if (s.gens.empty()) {
    CS::Set_SpaceGroup(s.name, g);
  } else {
    auto gens = s.gens;
    CS::Set_SpaceGroup("", g, &gens, static_cast<int>(gens.size()), "GEN");
  }
  EXPECT_FALSE(CS::Symm_Error) << s.name << ": " << CS::Symm_Error_Text;
  return g;
}

// Test names of the settings: their names with every other character than letters and digits
// replaced by "_".
inline std::string setting_name(const ::testing::TestParamInfo<Setting>& info) {
  std::string name;
  for (const char c : std::string(info.param.name))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Centric settings with the inversion centre away from the origin (centre code 0) of several
// crystal systems: tabulated origin choices, and groups built from generators whose inversion
// lies off the origin.
inline const std::vector<Setting> centre_off_origin_settings = {
    {"P n n n:1", {}, 0, 1},
    {"C c c a:1", {}, 0, 2},
    {"F d d d:1", {}, 0, 4},
    {"P 4/n:1", {}, 0, 1},
    {"P 4/n b m:1", {}, 0, 1},
    {"I 41/a m d:1", {}, 0, 2},
    {"P n -3:1", {}, 0, 1},
    {"F d -3 m:1", {}, 0, 4},
    {"P -1 centre 1/4,0,1/4", {"-x+1/2,-y,-z+1/2"}, 0, 1},
    {"P 2/m centre 0,1/4,0", {"-x,y,-z", "-x,-y+1/2,-z"}, 0, 1},
    {"P -3 centre 0,0,1/4", {"-y,x-y,z", "-x,-y,-z+1/2"}, 0, 1},
};

}  // namespace symmetry_reference
