// The Z-matrix (both directions, one atom and whole molecules), the connectivity, the
// reference atoms and the reference frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules_test_support.h"

namespace {

namespace mc = KSX_Molecular_Crystals;
using namespace mol_test;

void expect_vec(const Vec3& a, const Vec3& b, double tol = 1e-12) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

TEST(ZmatrixAtom, WorkedExampleInBothDirections) {
  const Vec3 r1{0, 0, 0}, r2{1, 0, 0}, r3{1, 1, 0};
  struct Row {
    double torsion;
    Vec3 x;
  };
  for (const Row& row : {Row{0, {0, 1, 0}}, Row{90, {0, 0, 1}}, Row{-90, {0, 0, -1}},
                         Row{180, {0, -1, 0}}}) {
    Vec3 x{}, z{};
    mc::Get_Position_From_Zmatrix({1, 90, row.torsion}, x, r1, r2, r3);
    expect_vec(x, row.x);
    mc::Get_Zmatrix_From_Position(z, row.x, r1, r2, r3);
    expect_vec(z, {1, 90, row.torsion}, 1e-9);
  }
  // A torsion beyond 180 is the same as that angle less 360 (200 is -160, 270 is -90), and a
  // torsion refined across 180 keeps moving the same way; -180 is measured as 180.
  Vec3 a{}, b{};
  for (const auto& [t, same] : {std::pair{200.0, -160.0}, std::pair{270.0, -90.0}, std::pair{-200.0, 160.0}}) {
    mc::Get_Position_From_Zmatrix({1.3, 110, t}, a, r1, r2, r3);
    mc::Get_Position_From_Zmatrix({1.3, 110, same}, b, r1, r2, r3);
    expect_vec(a, b);
  }
  mc::Get_Position_From_Zmatrix({1.3, 110, 179.0}, a, r1, r2, r3);
  mc::Get_Position_From_Zmatrix({1.3, 110, 181.0}, b, r1, r2, r3);
  EXPECT_LT(a[2] * b[2], 0.0);  // the two lie on opposite sides of the reference plane
  Vec3 z{};
  mc::Get_Zmatrix_From_Position(z, {0, -1, -1e-12}, r1, r2, r3);
  EXPECT_EQ(z[2], 180.0);
  mc::Get_Zmatrix_From_Position(z, {2, 0, 0}, r1, r2, r3);
  expect_vec(z, {2, 0, 0});
}

TEST(ZmatrixToCartesian, FirstThreeAtomsAndSkippedReferences) {
  mc::Molecule_Type z = molecule("Z", {{"A", "C", {7, 7, 7}}, {"B", "C", {1.5, 30, 40}},
                                       {"C", "C", {1, 90, 0}}, {"D", "C", {1.1, 2.2, 3.3}}});
  z.Atom_Connectivity = {{{5, 5, 5}}, {{2, 0, 0}}, {{2, 1, 0}}, {{1, 2, 0}}};
  mc::Molecule_Type c;
  mc::Reset_Molecule_Error();
  mc::Zmatrix_to_Cartesian(z, &c);
  ASSERT_FALSE(mc::Molecule_Error);
  expect_vec(c.Atom_Coord[0], {0, 0, 0});
  expect_vec(c.Atom_Coord[1], {1.5, 0, 0});
  expect_vec(c.Atom_Coord[2], {1.5, 1, 0});
  expect_vec(c.Atom_Coord[3], {1.1, 2.2, 3.3});  // N3 missing: left as it was
  EXPECT_EQ(c.Atom_Connectivity[0], (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(c.Atom_Connectivity[1], (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ(c.Atom_Connectivity[2], (std::array<int, 3>{2, 1, 0}));
  EXPECT_EQ(z.Coordinates_Type, "Z");
  // Atom 3 bonded to atom 1.
  z.Atom_Connectivity[2] = {1, 2, 0};
  mc::Zmatrix_to_Cartesian(z);
  expect_vec(z.Atom_Coord[2], {0, 1, 0});
  // One or two atoms convert.
  mc::Molecule_Type two = molecule("Z", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.2, 0, 0}}});
  mc::Zmatrix_to_Cartesian(two);
  EXPECT_FALSE(mc::Molecule_Error);
  expect_vec(two.Atom_Coord[1], {1.2, 0, 0});
}

mc::Molecule_Type methane_like() {
  // C at the origin, four partners, no two hydrogens linked.
  return molecule("C", {{"C1", "C", {0, 0, 0}},
                        {"H1", "H", {1.09, 0, 0}},
                        {"H2", "H", {-0.363, 1.028, 0}},
                        {"H3", "H", {-0.363, -0.514, 0.890}},
                        {"H4", "H", {-0.363, -0.514, -0.890}}});
}

TEST(CartesianToZmatrix, MessagesInTheOrderOfTheChecks) {
  mc::Molecule_Type two = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1, 0, 0}}});
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Zmatrix(two);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Cartesian_to_Zmatrix: You need at least three atoms");

  mc::Molecule_Type m = methane_like();
  m.Connectivity_Set = true;
  m.Atom_Connectivity[3] = {1, 2, 3};
  m.Atom_Connectivity[4] = {4, 0, 2};
  m.Atom_Label[4] = "C5";
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Zmatrix(m);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C5");

  // A flag left by an earlier failure is read as a failure of the connectivity step; with the
  // connectivity given the conversion runs and the flag stays with its old text.
  m = methane_like();
  mc::Molecule_Error = true;
  mc::Molecule_Error_Text = "earlier failure";
  mc::Cartesian_to_Zmatrix(m);
  EXPECT_TRUE(mc::Molecule_Error);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  EXPECT_EQ(m.Coordinates_Type, "C");
  m = methane_like();
  mc::Reset_Molecule_Error();
  mc::Connectivity(m);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  m.Connectivity_Set = true;
  mc::Molecule_Error = true;
  mc::Molecule_Error_Text = "earlier failure";
  mc::Cartesian_to_Zmatrix(m);
  EXPECT_TRUE(mc::Molecule_Error);
  EXPECT_EQ(mc::Molecule_Error_Text, "earlier failure");
  EXPECT_EQ(m.Coordinates_Type, "Z");

  // A placed molecule without a cell needs its first atom at the origin.
  for (double x : {0.003, 0.0032}) {
    m = methane_like();
    for (auto& c : m.Atom_Coord) c[0] += x;
    m.In_Crystal = true;
    mc::Reset_Molecule_Error();
    mc::Cartesian_to_Zmatrix(m);
    EXPECT_EQ(mc::Molecule_Error, x > 0.00316) << x;
  }
}

TEST(CartesianToZmatrix, ConnectivityStaysWithTheInputAndTheOutputHoldsTheZmatrix) {
  mc::Molecule_Type m = methane_like(), z;
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Zmatrix(m, &z);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_EQ(m.Coordinates_Type, "C");
  EXPECT_TRUE(m.Connectivity_Set);
  EXPECT_EQ(m.Atom_Connectivity[4], (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(z.Coordinates_Type, "Z");
  expect_vec(z.Atom_Coord[1], {1.09, 0, 0});
  EXPECT_NEAR(z.Atom_Coord[4][1], angle(m.Atom_Coord[4], m.Atom_Coord[0], m.Atom_Coord[1]), 1e-9);
  EXPECT_NEAR(z.Atom_Coord[4][2],
              torsion(m.Atom_Coord[4], m.Atom_Coord[0], m.Atom_Coord[1], m.Atom_Coord[2]), 1e-9);
}

TEST(CartesianToZmatrix, PlacedMoleculeGetsTheOrientationOfItsFirstThreeAtoms) {
  struct Row {
    Vec3 a2, a3;
    mc::Mat3 euler;
  };
  const Row rows[] = {{{1.5, 0, 0}, {0.5, 1.2, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
                      {{0, 1.5, 0}, {-1.2, 0.5, 0}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}}};
  for (const auto& row : rows) {
    mc::Molecule_Type m = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", row.a2}, {"C", "C", row.a3}});
    m.In_Crystal = true;
    m.Rotation_Type = "P";
    m.Centre = {0.25, 0.5, 0.75};
    mc::Reset_Molecule_Error();
    mc::Cartesian_to_Zmatrix(m);
    ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
    EXPECT_TRUE(m.Euler_Matrix_Set);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Euler_Matrix[i][j], row.euler[i][j], 1e-12);
    EXPECT_EQ(m.Centre, (Vec3{0.25, 0.5, 0.75}));
  }
}

TEST(CartesianToZmatrix, TorsionNextToMinus180IsStoredAs180) {
  // Atom 4 trans to atom 3 about the 1-2 bond, a hair below the plane.
  mc::Molecule_Type m = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}},
                                       {"C", "C", {-0.5, 1.4, 0}}, {"D", "C", {2.0, -1.4, 1e-9}}});
  m.Connectivity_Set = true;
  m.Atom_Connectivity = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 2, 0}}, {{2, 1, 3}}};
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Zmatrix(m);
  EXPECT_EQ(m.Atom_Coord[3][2], 180.0);
  // Within 0.001 degrees of -180 the torsion folds to 180; beyond it stays.
  const double pi = std::acos(-1.0);
  for (double off : {0.0005, 0.002}) {
    const double a = off * pi / 180.0;
    mc::Molecule_Type t = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}},
                                         {"C", "C", {-0.5, 1.4, 0}},
                                         {"D", "C", {2.0, -1.4 * std::cos(a), 1.4 * std::sin(a)}}});
    t.Connectivity_Set = true;
    t.Atom_Connectivity = m.Atom_Connectivity;
    mc::Cartesian_to_Zmatrix(t);
    ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
    if (off < 0.001)
      EXPECT_EQ(t.Atom_Coord[3][2], 180.0);
    else
      EXPECT_NEAR(t.Atom_Coord[3][2], -180.0 + off, 1e-6);
  }
}

TEST(Connectivity, LinksLimitsAndHydrogens) {
  struct Row {
    double d;
    const char* s1;
    const char* s2;
    bool linked;
  };
  const Row rows[] = {{0.6, "C", "C", true},   {3.0, "C", "C", true},   {0.59, "C", "C", false},
                      {3.01, "C", "C", false}, {0.74, "H", "H", false}, {1.09, "H", "C", true},
                      {0.74, " H", "H", false}, {0.74, "h", "H", true}, {0.74, "H2", "H", true}};
  for (const auto& row : rows) {
    mc::Molecule_Type m = molecule("C", {{"A", row.s1, {0, 0, 0}}, {"B", row.s2, {row.d, 0, 0}}});
    mc::Reset_Molecule_Error();
    mc::Connectivity(m);
    EXPECT_EQ(mc::Molecule_Error, !row.linked) << row.d << " " << row.s1 << row.s2;
    if (row.linked) {
      EXPECT_EQ(m.Atom_Connectivity[1], (std::array<int, 3>{1, 0, 0}));
    }
  }
  mc::Molecule_Type lower = molecule("c", {{"A", "C", {0, 0, 0}}});
  mc::Reset_Molecule_Error();
  mc::Connectivity(lower);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Connectivity: the input molecule is not in Cartesian coordinates");
}

TEST(Connectivity, RenumbersAlongTheLinksAndChoosesTheReferences) {
  auto line = [](std::vector<double> xs) {
    mc::Molecule_Type m;
    mc::Init_Molecule_Record(m, static_cast<int>(xs.size()));
    m.Coordinates_Type = "C";
    for (std::size_t i = 0; i < xs.size(); ++i) {
      m.Atom_Coord[i] = {xs[i], 0, 0};
      m.Atom_Species[i] = "C";
      m.Atom_Label[i] = "A" + std::to_string(i + 1);
      m.Atom_Spare_List1[i][0] = static_cast<int>(i + 1);
    }
    return m;
  };
  mc::Reset_Molecule_Error();
  mc::Molecule_Type m = line({0, 6, 2, 4});
  mc::Connectivity(m);
  ASSERT_FALSE(mc::Molecule_Error);
  EXPECT_EQ(m.Atom_Label, (std::vector<std::string>{"A1", "A3", "A4", "A2"}));
  EXPECT_EQ(m.Atom_Spare_List1[3][0], 2);
  EXPECT_EQ(m.Atom_Connectivity,
            (std::vector<std::array<int, 3>>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}));
  // The new order scans the old atom numbers, so old atom 5 is placed (through old atom 2)
  // before old atom 4: it has no linked atom before it, and the references are not written.
  m = line({0, 8, 2, 4, 6});
  m.Atom_Connectivity[4] = {7, 8, 9};
  mc::Connectivity(m);
  EXPECT_TRUE(mc::Molecule_Error);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Connectivity: Some Index are zeros");
  EXPECT_EQ(m.Atom_Label, (std::vector<std::string>{"A1", "A3", "A5", "A4", "A2"}));
  EXPECT_EQ(m.Atom_Connectivity[2], (std::array<int, 3>{7, 8, 9}));
  // An atom linked to nothing cannot be referred to.
  m = line({0, 2, 20});
  mc::Connectivity(m);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Connectivity: Some Index are zeros");
  // The star: N2 and N3 fall back to the lowest earlier atoms.
  m = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {2.5, 0, 0}}, {"C", "C", {-2, 0, 0}},
                     {"D", "C", {0, 2.9, 0}}});
  mc::Reset_Molecule_Error();
  mc::Connectivity(m);
  EXPECT_EQ(m.Atom_Connectivity,
            (std::vector<std::array<int, 3>>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}));
  // Equal distances: the lower-numbered atom.
  m = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {2, 0, 0}}, {"C", "C", {1, 1, 0}}});
  mc::Connectivity(m);
  EXPECT_EQ(m.Atom_Connectivity[2], (std::array<int, 3>{1, 2, 0}));
}

mc::Molecule_Type five_atoms() {
  mc::Molecule_Type m = molecule("C", {{"A1", "C", {0, 0, 0}}, {"A2", "C", {1, 0, 0}},
                                       {"A3", "C", {0, 1, 0}}, {"A4", "C", {0, 0, 1}},
                                       {"A5", "C", {1, 1, 1}}});
  for (int i = 0; i < 5; ++i) m.Atom_Spare_List2[i][9] = 10 * (i + 1);
  return m;
}

std::vector<std::string> labels(const mc::Molecule_Type& m) { return m.Atom_Label; }

TEST(FixReference, MovesTheThreeAtomsToTheFront) {
  struct Row {
    int o, x, p;
    std::vector<std::string> order;
  };
  const Row rows[] = {{1, 2, 3, {"A1", "A2", "A3", "A4", "A5"}},
                      {3, 5, 1, {"A3", "A5", "A1", "A2", "A4"}},
                      {2, 1, 3, {"A2", "A1", "A3", "A4", "A5"}},
                      {1, 4, 2, {"A1", "A4", "A2", "A3", "A5"}},
                      {4, 1, 2, {"A4", "A1", "A2", "A3", "A5"}}};
  for (const auto& row : rows) {
    mc::Molecule_Type m = five_atoms(), out;
    mc::Molecule_Error = true;
    mc::Fix_Reference(m, &out, row.o, row.x, row.p);
    EXPECT_FALSE(mc::Molecule_Error);
    EXPECT_EQ(labels(out), row.order);
    for (int i = 0; i < 5; ++i) {
      const int old = row.order[i][1] - '0';
      EXPECT_EQ(out.Atom_Spare_List2[i][9], 10 * old);
      EXPECT_EQ(out.Atom_Coord[i], five_atoms().Atom_Coord[old - 1]);
    }
    EXPECT_EQ(labels(m), labels(five_atoms()));
  }
}

TEST(FixReference, RenumbersTheConnectivityWhenSet) {
  mc::Molecule_Type m;
  mc::Init_Molecule_Record(m, 7);
  for (int i = 0; i < 7; ++i) m.Atom_Label[i] = "A" + std::to_string(i + 1);
  m.Atom_Connectivity[6] = {6, 2, 7};
  m.Atom_Connectivity[5] = {5, 1, 0};
  mc::Molecule_Type unset = m;
  m.Connectivity_Set = true;
  mc::Fix_Reference(m, nullptr, 1, 6, 2);
  EXPECT_EQ(labels(m), (std::vector<std::string>{"A1", "A6", "A2", "A3", "A4", "A5", "A7"}));
  EXPECT_EQ(m.Atom_Connectivity[6], (std::array<int, 3>{2, 3, 7}));  // A7 refers to A6, A2, A7
  EXPECT_EQ(m.Atom_Connectivity[1], (std::array<int, 3>{6, 1, 0}));  // A6's row moved with it
  mc::Fix_Reference(unset, nullptr, 1, 6, 2);
  EXPECT_EQ(unset.Atom_Connectivity[6], (std::array<int, 3>{6, 2, 7}));
}

TEST(FixReference, Refusals) {
  struct Row {
    int o, x, p;
    const char* message;
  };
  const Row rows[] = {
      {2, 2, 2, "The atom defining origin and X axis is the same"},
      {1, 2, 2, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
      {1, 9, 3, "Error in Fix_Reference: the reference atoms are not atoms of the molecule"}};
  for (const auto& row : rows) {
    mc::Molecule_Type m = five_atoms(), out = five_atoms();
    mc::Fix_Reference(m, &out, row.o, row.x, row.p);
    EXPECT_EQ(mc::Molecule_Error_Text, row.message);
    EXPECT_EQ(out.N_Atoms, 0);
    EXPECT_EQ(labels(m), labels(five_atoms()));
  }
  mc::Molecule_Type empty, out;
  mc::Init_Molecule_Record(empty);
  mc::Fix_Reference(empty, &out);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Fix_Reference: The optional variable was not dimensioned!");
  mc::Fix_Reference(empty);
  EXPECT_FALSE(mc::Molecule_Error);
}

TEST(FixOrientCartesian, FrameOfTheThreeReferenceAtoms) {
  mc::Molecule_Type m = five_atoms();
  for (auto& c : m.Atom_Coord) c = {c[0] * 1.3 + 2, c[1] * 0.7 - 1, c[2] + 0.5 * c[0]};
  m.Coordinates_Type = "F";  // the numbers are taken as Cartesian whatever the letter
  mc::Molecule_Type out;
  mc::Mat3 axes{};
  mc::Fix_Orient_Cartesian(m, &out, 4, 1, 2, &axes);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_EQ(labels(out), (std::vector<std::string>{"A4", "A1", "A2", "A3", "A5"}));
  EXPECT_EQ(out.Coordinates_Type, "F");
  EXPECT_EQ(out.Atom_Coord[0], (Vec3{0, 0, 0}));
  EXPECT_NEAR(out.Atom_Coord[1][0], dist(m.Atom_Coord[3], m.Atom_Coord[0]), 1e-12);
  EXPECT_NEAR(out.Atom_Coord[1][1], 0, 1e-12);
  EXPECT_NEAR(out.Atom_Coord[2][2], 0, 1e-12);
  EXPECT_GT(out.Atom_Coord[2][1], 0);
  // Axes times the new coordinates give the old ones less the origin atom's.
  const int old[] = {4, 1, 2, 3, 5};
  for (int i = 0; i < 5; ++i) {
    Vec3 back{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) back[r] += axes[r][c] * out.Atom_Coord[i][c];
    expect_vec(back, sub(m.Atom_Coord[old[i] - 1], m.Atom_Coord[3]), 1e-12);
  }
  // Right-handed.
  const Vec3 x{axes[0][0], axes[1][0], axes[2][0]}, y{axes[0][1], axes[1][1], axes[2][1]},
      z{axes[0][2], axes[1][2], axes[2][2]};
  EXPECT_NEAR(dot(cross(x, y), z), 1.0, 1e-12);
  // Reference atoms exactly on one line leave no axis and are refused; the conversion of such
  // a fractional molecule keeps that refusal in the error state and delivers the molecule in
  // the Cartesian axes of the cell.
  mc::Molecule_Type l = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1, 0, 0}}, {"C", "C", {2, 0, 0}}});
  mc::Fix_Orient_Cartesian(l);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Fix_Orient_Cartesian: the reference atoms do not define a plane");
  l.Coordinates_Type = "F";
  mc::Reset_Molecule_Error();
  mc::Fractional_to_Cartesian(l, cell({10, 10, 10}));
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Fix_Orient_Cartesian: the reference atoms do not define a plane");
  EXPECT_EQ(l.Coordinates_Type, "C");
  EXPECT_NEAR(l.Atom_Coord[2][0], 20.0, 1e-12);
  // Atoms only near one line are oriented as they stand: the third atom goes into the XY
  // plane on the side of positive Y, and distances stay.
  for (double off : {1e-9, 1e-5}) {
    SCOPED_TRACE(off);
    mc::Molecule_Type near = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1, 0, 0}}, {"C", "C", {2, 0, off}}});
    mc::Reset_Molecule_Error();
    mc::Fix_Orient_Cartesian(near);
    ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
    EXPECT_NEAR(near.Atom_Coord[2][1], off, 1e-15);
    EXPECT_GT(near.Atom_Coord[2][1], 0.0);
    EXPECT_NEAR(near.Atom_Coord[2][2], 0.0, 1e-15);
    EXPECT_NEAR(near.Atom_Coord[2][0], 2.0, 1e-12);
  }
}

// Acetonitrile N#C-CH3 with ideal geometry along z, listed N, C, C, H, H, H: its first three
// atoms lie on one line. noise moves N sideways.
mc::Molecule_Type acetonitrile(double noise = 0.0) {
  const double pi = std::acos(-1.0);
  const double rh = 1.087 * std::sin(70.0 * pi / 180.0), zh = -1.087 * std::cos(70.0 * pi / 180.0);
  auto h = [&](double az) { return Vec3{rh * std::cos(az * pi / 180.0), rh * std::sin(az * pi / 180.0), zh}; };
  return molecule("C", {{"N1", "N", {noise, 0, 2.615}},
                        {"C1", "C", {0, 0, 1.458}},
                        {"C2", "C", {0, 0, 0}},
                        {"H1", "H", h(0)},
                        {"H2", "H", h(120)},
                        {"H3", "H", h(240)}});
}

// Carbon dioxide: every atom on one line.
mc::Molecule_Type carbon_dioxide() {
  return molecule("C", {{"O1", "O", {0.3, -0.2, 0.1}}, {"C1", "C", {0.3, -0.2, 1.26}}, {"O2", "O", {0.3, -0.2, 2.42}}});
}

bool all_finite(const mc::Molecule_Type& m) {
  for (int i = 0; i < m.N_Atoms; ++i)
    for (double v : m.Atom_Coord[i])
      if (!std::isfinite(v)) return false;
  return true;
}

TEST(ZmatrixDegenerate, MoleculesThatStartOnALineKeepTheirShape) {
  // Through a Z-matrix with the library's own connectivity and back, every distance stays; a
  // placed molecule, taken on to fractional coordinates, keeps every atom in its place.
  struct Row {
    const char* name;
    mc::Molecule_Type mol;
    double tol;
  };
  const Row rows[] = {{"acetonitrile", acetonitrile(), 1e-9},
                      {"acetonitrile, N off the line by rounding", acetonitrile(1e-9), 1e-7},
                      {"acetonitrile, N off the line by 1e-4", acetonitrile(1e-4), 1e-3},
                      {"carbon dioxide", carbon_dioxide(), 1e-9}};
  const mc::Cell_Type c = cell({10, 11, 12}, {90, 100, 90});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool placed : {false, true}) {
      SCOPED_TRACE(placed);
      mc::Molecule_Type m = row.mol;
      m.In_Crystal = placed;
      m.Rotation_Type = "P";
      m.Orientation = {30, 40, 50};
      m.Centre = {0.1, 0.2, 0.3};
      mc::Molecule_Type frac, z, back, frac_back;
      mc::Reset_Molecule_Error();
      if (placed) mc::Cartesian_to_Fractional(m, c, &frac);
      mc::Cartesian_to_Zmatrix(m, &z, placed ? &c : nullptr);
      ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
      ASSERT_TRUE(all_finite(z));
      mc::Zmatrix_to_Cartesian(z, &back);
      ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
      ASSERT_TRUE(all_finite(back));
      for (int i = 0; i < m.N_Atoms; ++i)
        for (int j = i + 1; j < m.N_Atoms; ++j)
          EXPECT_NEAR(dist(back.Atom_Coord[i], back.Atom_Coord[j]),
                      dist(m.Atom_Coord[i], m.Atom_Coord[j]), row.tol)
              << m.Atom_Label[i] << "-" << m.Atom_Label[j];
      if (!placed) continue;
      for (const auto& col : z.Euler_Matrix)
        for (double v : col) ASSERT_TRUE(std::isfinite(v));
      mc::Cartesian_to_Fractional(back, c, &frac_back);
      ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
      for (int i = 0; i < m.N_Atoms; ++i)
        expect_vec(frac_back.Atom_Coord[i], frac.Atom_Coord[i], row.tol / 10);
    }
  }
  // The hydrogens after the first take references that span a plane.
  mc::Molecule_Type m = acetonitrile();
  mc::Reset_Molecule_Error();
  mc::Connectivity(m);
  EXPECT_EQ(m.Atom_Connectivity[3], (std::array<int, 3>{3, 2, 1}));
  EXPECT_EQ(m.Atom_Connectivity[4], (std::array<int, 3>{3, 4, 2}));
  EXPECT_EQ(m.Atom_Connectivity[5], (std::array<int, 3>{3, 4, 2}));

  // A chain A-B-C bent by 1e-3 still spans a plane for the torsion of D about C-B: D keeps
  // the plain third reference A, not E.
  mc::Molecule_Type bent = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.4, 0, 0}}, {"C", "C", {2.8, 0.001, 0}},
                                          {"E", "C", {1.4, 1.4, 0}}, {"D", "C", {3.5, 0, 1.2}}});
  mc::Connectivity(bent);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_EQ(bent.Atom_Connectivity[4], (std::array<int, 3>{3, 2, 1}));
}

TEST(ZmatrixDegenerate, ReferencesWithoutAFrameAreRefused) {
  // A planar start, atoms D and F on the x axis, atom E off the plane.
  auto planar = [] {
    mc::Molecule_Type m = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1.5, 0, 0}}, {"C", "C", {0.5, 1.2, 0}},
                                         {"D", "C", {3, 0, 0}}, {"E", "C", {1, 1, 1}}, {"F", "C", {4.5, 0, 0}}});
    m.Connectivity_Set = true;
    m.Atom_Connectivity = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 2, 0}}, {{2, 1, 3}}, {{1, 2, 3}}, {{4, 2, 1}}};
    return m;
  };
  struct Row {
    const char* name;
    std::function<void(mc::Molecule_Type&)> change;
    const char* message;
  };
  const Row rows[] = {
      {"N1 = N2", [](auto& m) { m.Atom_Connectivity[4] = {1, 1, 3}; },
       "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: E"},
      {"the atom itself as N3", [](auto& m) { m.Atom_Connectivity[4] = {1, 2, 5}; },
       "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: E"},
      {"on top of N1", [](auto& m) { m.Atom_Coord[4] = m.Atom_Coord[0]; },
       "Error in Cartesian_to_Zmatrix: two atoms lie on one place at atom: E"},
      {"N2 on top of N3", [](auto& m) { m.Atom_Coord[3] = m.Atom_Coord[1]; },
       "Error in Cartesian_to_Zmatrix: two atoms lie on one place at atom: D"},
      {"atoms 1 and 2 on one place", [](auto& m) { m.Atom_Coord[1] = {0, 0, 0}; },
       "Error in Cartesian_to_Zmatrix: two atoms lie on one place at atom: B"},
      {"N1, N2, N3 on one line", [](auto& m) { m.Atom_Connectivity[4] = {1, 2, 4}; },
       "Error in Cartesian_to_Zmatrix: the reference atoms lie on one line for atom: E"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    mc::Molecule_Type m = planar();
    row.change(m);
    mc::Molecule_Type out;
    mc::Reset_Molecule_Error();
    mc::Cartesian_to_Zmatrix(m, &out);
    EXPECT_EQ(mc::Molecule_Error_Text, row.message);
    EXPECT_EQ(out.N_Atoms, 0);
  }
  // References only near one line (D 1e-7 off the x axis) are measured as they stand.
  mc::Molecule_Type nearly = planar(), nearly_z;
  nearly.Atom_Coord[3][1] = 1e-7;
  nearly.Atom_Connectivity[4] = {1, 2, 4};
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Zmatrix(nearly, &nearly_z);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_NEAR(nearly_z.Atom_Coord[4][0], std::sqrt(3.0), 1e-12);
  EXPECT_TRUE(all_finite(nearly_z));
  mc::Molecule_Type nearly_back;
  mc::Zmatrix_to_Cartesian(nearly_z, &nearly_back);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_TRUE(all_finite(nearly_back));
  EXPECT_NEAR(dist(nearly_back.Atom_Coord[4], nearly_back.Atom_Coord[0]), std::sqrt(3.0), 1e-12);

  // An atom on the line of its references (F on D-B-A) needs no torsion, both ways.
  mc::Molecule_Type z = planar(), z_out;
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Zmatrix(z);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_EQ(z.Atom_Coord[5], (Vec3{1.5, 180.0, 0.0}));
  mc::Zmatrix_to_Cartesian(z, &z_out);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_NEAR(dist(z_out.Atom_Coord[5], z_out.Atom_Coord[0]), 4.5, 1e-12);

  // In a Z-matrix, after atom 3 has fixed the plane, references on one line (or on one
  // place) are refused; nothing comes out as NaN.
  for (std::array<int, 3> refs : {std::array<int, 3>{1, 2, 4}, std::array<int, 3>{1, 1, 3}}) {
    mc::Molecule_Type zz = z;
    zz.Atom_Connectivity[4] = refs;
    mc::Reset_Molecule_Error();
    mc::Zmatrix_to_Cartesian(zz, &z_out);
    EXPECT_EQ(mc::Molecule_Error_Text,
              "Error in Zmatrix_to_Cartesian: the reference atoms coincide or lie on one line for atom: E");
    EXPECT_EQ(z_out.N_Atoms, 0);
    EXPECT_EQ(zz.Coordinates_Type, "Z");
  }

  // An atom count beyond the arrays, given to the connectivity itself.
  mc::Molecule_Type big = planar();
  big.N_Atoms = 12;
  mc::Reset_Molecule_Error();
  mc::Connectivity(big);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error in Connectivity: N_Atoms is larger than the atom arrays");
}

TEST(ZmatrixDegenerate, FrameOfAPlacedMoleculeIsThatOfItsFirstThreeAtoms) {
  // Atom 3 a little off the line of atoms 1 and 2 (along z) still fixes the plane of the
  // frame, though atom 4 lies well off that line (along y).
  mc::Molecule_Type m = molecule("C", {{"A", "C", {0, 0, 0}}, {"B", "C", {1, 0, 0}}, {"C", "C", {2, 0, 1e-6}},
                                       {"D", "C", {0.5, 1.2, 0}}});
  m.In_Crystal = true;
  m.Rotation_Type = "P";
  m.Connectivity_Set = true;
  m.Atom_Connectivity = {{{0, 0, 0}}, {{1, 0, 0}}, {{2, 1, 0}}, {{1, 2, 3}}};
  mc::Molecule_Type z;
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Zmatrix(m, &z);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  // Columns e1 = x, e2 = z, e3 = -y.
  const double expected[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(z.Euler_Matrix[i][j], expected[i][j], 1e-9) << i << j;
}

}  // namespace
