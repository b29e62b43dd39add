// The listing of distances with the operators and translations that generate the neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats_test_support.h"
#include "geometry_reference.h"
#include "symmetry/tests/whole_group_reference.h"
#include "text/fixed_format.h"

namespace {

using namespace KSX_Structure_Geometry;
namespace sym = KSX_Crystallographic_Symmetry;

using formats_test::atoms;
using formats_test::cell;
using formats_test::group;
using formats_test::Site;

std::vector<std::string> listing(double dmax, const Cell_Type& c, const SpaceGroup_Type& g,
                                 const Xtal_Atom_List_Type& l) {
  return geometry_reference::listing("ksx_symdist", 73,
                                     [&](int u) { Write_Symmetry_Distances(u, dmax, c, g, l); });
}

// A neighbour line read back: atoms, operator, distance and extended position.
struct Line {
  int i, j, k;
  double d;
  Vec3 t, x;
  bool t_read;  // the translation text held a number in every field
};

// One 4-character field of a translation text: " 1", "-1", " 1/2", "-3/4".
bool read_fraction(const std::string& f, double& v) {
  int p = 0, q = 1;
  if (std::sscanf(f.c_str(), "%d/%d", &p, &q) < 1 || q == 0) return false;
  v = f.find('-') != std::string::npos ? -std::abs(static_cast<double>(p)) / q
                                       : static_cast<double>(p) / q;
  return true;
}

std::vector<Line> neighbour_lines(const std::vector<std::string>& lines) {
  std::vector<Line> out;
  for (const auto& s : lines) {
    if (s.size() != 85 || s[15] != '(' || s[30] != ':') continue;
    Line l{};
    if (std::sscanf(s.c_str(), "%d%d%d", &l.i, &l.j, &l.k) != 3) continue;
    l.d = std::stod(s.substr(31, 9));
    l.t_read = true;
    for (int a = 0; a < 3; ++a)
      l.t_read = l.t_read && read_fraction(s.substr(44 + 5 * a, 4), l.t[a]);
    for (int a = 0; a < 3; ++a) l.x[a] = std::stod(s.substr(61 + 8 * a, 8));
    out.push_back(l);
  }
  return out;
}

// Every line: operator k applied to atom j, plus a lattice translation, is the extended
// position, at the distance stated; and each atom has as many lines as the reference finds.
void expect_complete(const std::vector<std::string>& lines, double dmax, const Cell_Type& c,
                     const SpaceGroup_Type& g, const Xtal_Atom_List_Type& l) {
  const auto found = neighbour_lines(lines);
  for (const auto& f : found) {
    const Vec3 xs = sym::applyso(g.Ops[f.k - 1], l.Atom[f.j - 1].X);
    const Vec3 t = {f.x[0] - xs[0], f.x[1] - xs[1], f.x[2] - xs[2]};
    const bool lattice = std::any_of(g.Lattice_Trans.begin(),
                                     g.Lattice_Trans.begin() + g.Num_Lattice, [&](const Vec3& v) {
                                       for (int a = 0; a < 3; ++a)
                                         if (std::abs(t[a] - v[a] - std::round(t[a] - v[a])) > 2e-4)
                                           return false;
                                       return true;
                                     });
    EXPECT_TRUE(lattice) << "line " << f.i << " " << f.j << " " << f.k;
    // The translation written is the one that carries the operator's image to the position.
    if (f.t_read) {
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(xs[a] + f.t[a], f.x[a], 2e-4) << "line " << f.i;
    }
    EXPECT_NEAR(Calc_Distance_Frac(l.Atom[f.i - 1].X, f.x, c), f.d, 2e-4);
  }
  // The reference takes every operator of the group, built apart from the group's own list.
  const auto whole = symmetry_reference::whole_group(g);
  std::vector<Vec3> centring(g.Lattice_Trans.begin(), g.Lattice_Trans.begin() + g.Num_Lattice);
  for (int i = 1; i <= l.N_Atoms; ++i) {
    std::size_t expect = 0;
    for (int j = 1; j <= l.N_Atoms; ++j) {
      std::vector<Vec3> images;
      for (const auto& op : whole)
        images.push_back(symmetry_reference::apply(op, l.Atom[j - 1].X));
      expect += geometry_reference::distances(l.Atom[i - 1].X, images, centring, c, dmax).size();
    }
    const auto n =
        std::count_if(found.begin(), found.end(), [&](const Line& f) { return f.i == i; });
    EXPECT_EQ(static_cast<std::size_t>(n), expect) << "atom " << i;
  }
}

TEST(StructureGeometryListing, InversionBlockHeaderAndLines) {
  // P-1, one atom at 0.999 and one at 0.001 along a: the contact across the edge, and the
  // inversion image of A, which needs two cells (-0.999 + 2 = 1.001); the inversion image of B
  // falls on A itself and is no neighbour.
  const Cell_Type c = cell({10, 10, 10});
  const SpaceGroup_Type g = group("P -1");
  const auto l = atoms({{"Atom_long", {0.999, 0.5, 0.5}}, {"B", {0.001, 0.5, 0.5}}});
  const auto lines = listing(1.0, c, g, l);
  const std::string dash = "    " + std::string(67, '-');
  const std::vector<std::string> head = {
      " => Symmetry operators combined with inversion centre:",
      std::string(35, ' ') + " => SYMM( 2): -x,-y,-z" + std::string(80 - 35 - 22, ' '),
      std::string(80, ' '),
      "",
      "",
      dash,
      "    Distances less than  1.0000  to atom: Atom_  0.9990  0.5000  0.5000",
      dash,
      "",
      "",
      "",
      "",
      " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext",
      "",
      "",
      "    1   1   2  (Atom_)-(Atom_):   0.0200   ( 2  , 1  , 1  )    1.0010  0.5000  0.5000",
      "    1   2   1  (Atom_)-(B    ):   0.0200   ( 1  , 0  , 0  )    1.0010  0.5000  0.5000",
      "",
  };
  ASSERT_GE(lines.size(), head.size());
  for (std::size_t n = 0; n < head.size(); ++n) EXPECT_EQ(lines[n], head[n]) << "line " << n + 1;
  expect_complete(lines, 1.0, c, g, l);
}

TEST(StructureGeometryListing, KnownStructuresAndCoordinatesOutsideTheCell) {
  struct Case {
    const char* symbol;
    Vec3 len;
    std::vector<Site> sites;
    double dmax;
    int first_atom_lines;
  };
  const double x = 0.3048;
  const Case cases[] = {
      // NaCl: 6 Cl at a/2 and 12 Na at a/sqrt(2).
      {"F m -3 m", {5.64, 5.64, 5.64}, {{"Na", {0, 0, 0}}, {"Cl", {0.5, 0.5, 0.5}}}, 4.0, 18},
      // Rutile: TiO6 octahedra.
      {"P 42/m n m", {4.594, 4.594, 2.959}, {{"Ti", {0, 0, 0}}, {"O", {x, x, 0}}}, 2.2, 6},
      // The same with coordinates several cells away.
      {"P 42/m n m",
       {4.594, 4.594, 2.959},
       {{"Ti", {3, -2, 5}}, {"O", {x - 4, x + 7, -3}}},
       2.2,
       6},
      // A hexagonal operator carries (0.95, 0.02) two cells away from the atom.
      {"P 3", {10, 10, 5}, {{"A", {0.95, 0.02, 0.0}}}, 1.5, 2},
  };
  for (const auto& cs : cases) {
    Xtal_Atom_List_Type l;
    KSX_Atoms::Init_Atom_List(static_cast<int>(cs.sites.size()), l);
    for (std::size_t n = 0; n < cs.sites.size(); ++n) {
      l.Atom[n].Label = cs.sites[n].label;
      l.Atom[n].X = cs.sites[n].x;
    }
    const Cell_Type c =
        std::string(cs.symbol) == "P 3" ? cell(cs.len, {90, 90, 120}) : cell(cs.len);
    const SpaceGroup_Type g = group(cs.symbol);
    const auto lines = listing(cs.dmax, c, g, l);
    const auto found = neighbour_lines(lines);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const Line& f) { return f.i == 1; }),
              cs.first_atom_lines)
        << cs.symbol;
    expect_complete(lines, cs.dmax, c, g, l);
  }
}

TEST(StructureGeometryListing, CentreAwayFromTheOrigin) {
  // Anatase in origin choice 1: TiO6 octahedra of four oxygens at 1.93 and two at 1.97
  // Angstrom. The operators combined with the inversion centre are listed and searched.
  const Cell_Type c = cell({3.785, 3.785, 9.514});
  const SpaceGroup_Type g = group("I 41/a m d:1");
  ASSERT_EQ(g.Centred, 0);
  const auto l = atoms({{"Ti", {0, 0, 0}}, {"O", {0, 0, 0.2066}}});
  const auto lines = listing(2.0, c, g, l);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], " => Symmetry operators combined with inversion centre:");
  EXPECT_EQ(lines[1].substr(0, 34), fixfmt::pad(" => SYMM( 9): " + g.Op_Texts[8], 34));
  const auto found = neighbour_lines(lines);
  EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const Line& f) { return f.i == 1; }), 6);
  expect_complete(lines, 2.0, c, g, l);
  // A general position of P n n n:1.
  const SpaceGroup_Type p = group("P n n n:1");
  const auto a = atoms({{"A", {0.13, 0.27, 0.41}}});
  expect_complete(listing(5.0, cell({7.1, 8.3, 9.2}), p, a), 5.0, cell({7.1, 8.3, 9.2}), p, a);
}

TEST(StructureGeometryListing, AcentricGroupLimitAndEmptyList) {
  // No operator block without centre code 2; a neighbour exactly at dmax is listed.
  const Cell_Type c = cell({2.5, 10, 10});
  const SpaceGroup_Type g = group("P 1");
  const auto l = atoms({{"A", {0, 0, 0}}});
  const double d = Calc_Distance_Frac({0, 0, 0}, {1, 0, 0}, c);
  auto lines = listing(d, c, g, l);
  EXPECT_EQ(lines[2], "    " + std::string(67, '-'));
  EXPECT_EQ(neighbour_lines(lines).size(), 2u);
  EXPECT_TRUE(neighbour_lines(listing(std::nextafter(d, 0.0), c, g, l)).empty());
  // An empty list writes only the operator block.
  EXPECT_TRUE(listing(2.0, c, g, Xtal_Atom_List_Type{}).empty());
  EXPECT_EQ(listing(2.0, c, group("P -1"), Xtal_Atom_List_Type{}).size(), 3u);
  // A group record with a negative operator count lists no operator and reads none.
  SpaceGroup_Type odd = group("P -1");
  odd.Num_Ops = -3;
  lines = listing(2.0, c, odd, l);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], std::string(80, ' '));
  EXPECT_TRUE(neighbour_lines(lines).empty());
}

}  // namespace
