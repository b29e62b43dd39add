// Groups whose inversion centre lies away from the origin keep the inverted operators after the
// reduced set: the expansion of atom lists, the atoms of the cell, site multiplicities and the
// coordination table must take them, as brute force over the whole group (built from the
// reduced operators, the centre and the centring translations) finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_geometry.h"
#include "formats_test_support.h"
#include "geometry_reference.h"
#include "symmetry/tests/whole_group_reference.h"

namespace {

using Vec3 = std::array<double, 3>;
using symmetry_reference::Op;

// Distinct positions, reduced into [0, 1), of x under the operators; positions that differ by
// a whole cell within 1e-5 are one.
std::vector<Vec3> images(const Vec3& x, const std::vector<Op>& ops) {
  std::vector<Vec3> out;
  for (const auto& op : ops) {
    Vec3 y = symmetry_reference::apply(op, x);
    for (double& v : y) v -= std::floor(v);
    const bool seen = std::any_of(out.begin(), out.end(), [&](const Vec3& p) {
      for (int a = 0; a < 3; ++a) {
        const double d = p[a] - y[a];
        if (std::abs(d - std::round(d)) > 1e-5) return false;
      }
      return true;
    });
    if (!seen) out.push_back(y);
  }
  return out;
}

KSX_Crystal_Metrics::Cell_Type cell_for(const KSX_Crystallographic_Symmetry::SpaceGroup_Type& g) {
  const std::string system = g.Crystal_System;
  if (system.starts_with("Cubic")) return formats_test::cell({8.1, 8.1, 8.1});
  if (system.starts_with("Tetragonal")) return formats_test::cell({7.3, 7.3, 9.1});
  if (system.starts_with("Trigonal") || system.starts_with("Hexagonal"))
    return formats_test::cell({7.2, 7.2, 8.4}, {90, 90, 120});
  return formats_test::cell({7.1, 8.3, 9.2});
}

class CentreOffOriginAtoms : public ::testing::TestWithParam<symmetry_reference::Setting> {};

TEST_P(CentreOffOriginAtoms, ImagesMultiplicitiesAndNeighbours) {
  const auto g = symmetry_reference::build(GetParam());
  ASSERT_EQ(g.Centred, 0);
  const auto whole = symmetry_reference::whole_group(g);
  ASSERT_EQ(static_cast<int>(whole.size()), g.Multiplicity);
  // The primitive part: the reduced operators and their inverted copies.
  const std::vector<Op> primitive(whole.begin(), whole.begin() + whole.size() / g.Num_Lattice);
  // A general position and the inversion centre itself.
  auto atoms = formats_test::atoms({{"A", {0.13, 0.27, 0.41}}, {"B", g.Centre_Coord}});
  const std::string name = GetParam().name;

  for (const bool conventional : {false, true}) {
    KSX_Atoms::Xtal_Atom_List_Type out;
    KSX_Atoms::Expand_Atom_List(g, atoms, out, conventional);
    KSX_Atoms::Cell_Atoms_Type cell_atoms;
    KSX_Atoms::Allocate_Cell_Atoms(2, g.Multiplicity, 3.0, cell_atoms);
    KSX_Atoms::Set_Cell_Atoms(6, false, conventional, g, atoms, cell_atoms);
    for (int a = 0; a < 2; ++a) {
      const std::string label = atoms.Atom[a].Label;
      const auto in_cell = images(atoms.Atom[a].X, whole);
      const auto expanded = images(atoms.Atom[a].X, conventional ? whole : primitive);
      EXPECT_EQ(std::count_if(out.Atom.begin(), out.Atom.end(),
                              [&](const auto& r) { return r.Label.starts_with(label); }),
                static_cast<long>(expanded.size()))
          << name << " " << label << " conventional " << conventional;
      // The primitive cell counts the positions that no centring translation relates.
      const int want = static_cast<int>(in_cell.size()) / (conventional ? 1 : g.Num_Lattice);
      EXPECT_EQ(atoms.Atom[a].Mult, want)
          << name << " " << label << " conventional " << conventional;
      EXPECT_EQ(KSX_Crystallographic_Symmetry::get_multip_pos(atoms.Atom[a].X, g),
                static_cast<int>(in_cell.size()))
          << name << " " << label;
    }
  }

  // Every neighbour within the limit, against images under the whole group.
  const auto c = cell_for(g);
  const double dmax = 5.0;
  const KSX_Structure_Geometry::Coord_Table_Type& table = KSX_Structure_Geometry::Coord_Table;
  KSX_Structure_Geometry::Calc_Dist_Angle_Table(dmax, 0.0, c, g, atoms);
  ASSERT_FALSE(KSX_Structure_Geometry::Geometry_Error)
      << KSX_Structure_Geometry::Geometry_Error_Text;
  for (int i = 1; i <= 2; ++i) {
    std::vector<double> want;
    for (int k = 1; k <= 2; ++k) {
      std::vector<Vec3> xs;
      for (const auto& op : whole) xs.push_back(symmetry_reference::apply(op, atoms.Atom[k - 1].X));
      const auto d = geometry_reference::distances(atoms.Atom[i - 1].X, xs, {Vec3{}}, c, dmax);
      want.insert(want.end(), d.begin(), d.end());
    }
    std::sort(want.begin(), want.end());
    ASSERT_FALSE(want.empty()) << name;
    const auto got = geometry_reference::table_distances(table, i);
    ASSERT_EQ(got.size(), want.size()) << name << " atom " << i;
    for (std::size_t s = 0; s < got.size(); ++s) EXPECT_NEAR(got[s], want[s], 1e-9) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, CentreOffOriginAtoms,
                         ::testing::ValuesIn(symmetry_reference::centre_off_origin_settings),
                         symmetry_reference::setting_name);

// A full operator list kept as given is its own primitive part: no operator beyond it is read.
TEST(CentreOffOriginAtoms, FullListKeptAsGiven) {
  namespace CS = KSX_Crystallographic_Symmetry;
  for (std::vector<std::string> list : {std::vector<std::string>{"x,y,z", "-x,-y,-z"},
                                        std::vector<std::string>{"x,y,z", "-x+1/2,-y,-z"}}) {
    CS::SpaceGroup_Type g;
    CS::init_err_symm();
    CS::Set_SpaceGroup("", g, &list, 2, "FIX");
    ASSERT_FALSE(CS::Symm_Error) << CS::Symm_Error_Text;
    ASSERT_EQ(g.Multiplicity, 2);
    auto atoms = formats_test::atoms({{"A", {0.13, 0.27, 0.41}}});
    KSX_Atoms::Xtal_Atom_List_Type out;
    KSX_Atoms::Expand_Atom_List(g, atoms, out, false);
    EXPECT_EQ(out.N_Atoms, 2) << list[1];
    KSX_Atoms::Cell_Atoms_Type cell_atoms;
    KSX_Atoms::Allocate_Cell_Atoms(1, 4, 3.0, cell_atoms);
    KSX_Atoms::Set_Cell_Atoms(6, false, false, g, atoms, cell_atoms);
    EXPECT_EQ(cell_atoms.N_Atoms, 2) << list[1];
  }
}

}  // namespace
