// The molecule record of rigid-body phases: allocation, the Z-matrix placement (first three
// atoms, the side of a torsion, skipped references), fractional coordinates, the report, the
// connectivity rules and the Cartesian to Z-matrix conversion and back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "formats/ksx_structure_geometry.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "tests/scratch_folders.h"

namespace {

using namespace tavrel;
using Vec = std::array<double, 3>;

RGB_Molecule_Type zmatrix(const std::vector<std::pair<Vec, std::array<int, 3>>>& rows) {
  RGB_Molecule_Type m;
  Init_RGB_Molecule(m, static_cast<int>(rows.size()));
  m.Coor_Type = "Z";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    m.Coor[i] = rows[i].first;
    m.Conn[i] = rows[i].second;
    m.AtLabel[i] = "A" + std::to_string(i + 1);
    m.AtSpecies[i] = "C";
  }
  return m;
}

void expect_vec(const Vec& a, const Vec& b, double tol = 1e-12) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

TEST(RgbMolecule, AllocationAndTheFirstThreeAtoms) {
  RGB_Molecule_Type m;
  Init_RGB_Molecule(m, 0);
  EXPECT_EQ(m.Natoms, 0);
  EXPECT_FALSE(m.Allocated);
  Init_RGB_Molecule(m, 4);
  EXPECT_EQ(m.Natoms, 4);
  EXPECT_EQ(m.Euler[0][0], 0.0);  // all zeros, not the unit matrix
  Alloc_Molecule_Atoms(m, -1);
  EXPECT_EQ(m.Natoms, 4);
  EXPECT_FALSE(m.Allocated);
  EXPECT_TRUE(m.Coor.empty());

  for (const auto& [n1, want, conn] : {std::tuple{1, Vec{0, 1.5, 0}, std::array<int, 3>{1, 2, 0}},
                                       std::tuple{2, Vec{1, 1.5, 0}, std::array<int, 3>{2, 1, 0}}}) {
    RGB_Molecule_Type z = zmatrix({{{9, 9, 9}, {4, 4, 4}}, {{1.0, 50, 60}, {1, 0, 0}}, {{1.5, 90, 0}, {n1, 0, 0}}});
    Zmatrix_to_Cartesian(z);
    EXPECT_EQ(z.Coor_Type, "C");
    expect_vec(z.Coor[0], {0, 0, 0});
    expect_vec(z.Coor[1], {1, 0, 0});
    expect_vec(z.Coor[2], want);
    EXPECT_EQ(z.Conn[2], conn);
    EXPECT_EQ(z.Conn[0], (std::array<int, 3>{0, 0, 0}));
  }
}

// Atom 4 on N1 = 3, N2 = 2, N3 = 1 at 90 degrees: the torsion measured back (by the library's
// own routine) is the one given, over the whole turn; 0 lies on N3's side of the N1-N2 axis.
TEST(RgbMolecule, TorsionsPlaceTheAtomOnTheirSideForEveryAngle) {
  for (double t : {0.0, 60.0, 90.0, -90.0, 179.0, 181.0, 200.0, 270.0, -200.0}) {
    SCOPED_TRACE(t);
    RGB_Molecule_Type z = zmatrix({{{0, 0, 0}, {0, 0, 0}}, {{1.5, 0, 0}, {1, 0, 0}}, {{1.4, 110, 0}, {2, 1, 0}},
                                   {{1.3, 100, t}, {3, 2, 1}}});
    Zmatrix_to_Cartesian(z);
    const double got = KSX_Structure_Geometry::Calc_Torsion_Angle(z.Coor[3], z.Coor[2], z.Coor[1], z.Coor[0]);
    double want = std::remainder(t, 360.0);
    if (std::abs(want + 180.0) < 1e-9) want = 180.0;
    EXPECT_NEAR(got, want, 1e-9);
    const double d = std::sqrt(std::pow(z.Coor[3][0] - z.Coor[2][0], 2) + std::pow(z.Coor[3][1] - z.Coor[2][1], 2) +
                               std::pow(z.Coor[3][2] - z.Coor[2][2], 2));
    EXPECT_NEAR(d, 1.3, 1e-12);
  }
  RGB_Molecule_Type z = zmatrix({{{0, 0, 0}, {0, 0, 0}}, {{1.5, 0, 0}, {1, 0, 0}}, {{1.4, 110, 0}, {2, 1, 0}},
                                 {{1.3, 100, 0}, {3, 2, 1}}});
  Zmatrix_to_Cartesian(z);
  EXPECT_GT(z.Coor[3][1] * z.Coor[0][1] + 1e-12, -1.0);  // same side as atom 1 (y of atom 1 is 0)
  EXPECT_GT(z.Coor[3][1], 0.0);
  // A bond angle beyond 180 takes the sine's magnitude: 200 places the atom as 160 does.
  for (double t : {60.0, -120.0}) {
    RGB_Molecule_Type a = zmatrix({{{0, 0, 0}, {0, 0, 0}}, {{1.5, 0, 0}, {1, 0, 0}}, {{1.4, 110, 0}, {2, 1, 0}},
                                   {{1.3, 200, t}, {3, 2, 1}}});
    RGB_Molecule_Type b = a;
    b.Coor[3] = {1.3, 160, t};
    Zmatrix_to_Cartesian(a);
    Zmatrix_to_Cartesian(b);
    expect_vec(a.Coor[3], b.Coor[3]);
  }
  // A missing reference keeps the Z-matrix numbers.
  RGB_Molecule_Type k = zmatrix({{{0, 0, 0}, {0, 0, 0}}, {{1.5, 0, 0}, {1, 0, 0}}, {{1.4, 110, 0}, {2, 1, 0}},
                                 {{1.1, 2.2, 3.3}, {3, 2, 0}}});
  Zmatrix_to_Cartesian(k);
  expect_vec(k.Coor[3], {1.1, 2.2, 3.3});
  // So does a reference beyond the molecule's atoms, which names no position to read.
  for (const std::array<int, 3> refs : {std::array<int, 3>{5, 2, 1}, std::array<int, 3>{3, -1, 1}}) {
    RGB_Molecule_Type b = k;
    b.Conn[3] = refs;
    Zmatrix_to_Cartesian(b);
    expect_vec(b.Coor[3], {1.1, 2.2, 3.3});
  }
}

// References on one line (atoms 1, 2, 3 on the x axis) or on one place: the formula's unit
// vectors of length 0 would give NaN; the atom keeps its distance and bond angle, and is left
// on N1 where N1 and N2 coincide. Nothing is reported.
TEST(RgbMolecule, ReferencesOnOneLineKeepTheDistanceAndTheAngle) {
  RGB_Molecule_Type z = zmatrix({{{0, 0, 0}, {0, 0, 0}}, {{1.5, 0, 0}, {1, 0, 0}}, {{1.4, 180, 0}, {2, 1, 0}},
                                 {{1.3, 100, 30}, {3, 2, 1}}, {{1.2, 70, 50}, {1, 2, 3}}, {{1.1, 60, 0}, {2, 2, 1}}});
  Zmatrix_to_Cartesian(z);
  auto dist = [](const Vec& a, const Vec& b) {
    return std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
  };
  auto angle = [&](const Vec& x, const Vec& at, const Vec& y) {
    const double q = ((x[0] - at[0]) * (y[0] - at[0]) + (x[1] - at[1]) * (y[1] - at[1]) + (x[2] - at[2]) * (y[2] - at[2])) /
                     (dist(x, at) * dist(y, at));
    return std::acos(q) * 57.29577951308232;
  };
  expect_vec(z.Coor[2], {2.9, 0, 0});
  for (int i = 3; i < 6; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(z.Coor[static_cast<std::size_t>(i)][k])) << i;
  EXPECT_NEAR(dist(z.Coor[3], z.Coor[2]), 1.3, 1e-12);
  EXPECT_NEAR(angle(z.Coor[3], z.Coor[2], z.Coor[1]), 100.0, 1e-9);
  // The plane is fixed by atom 4 by now; atom 5's torsion has no meaning, its bond does.
  EXPECT_NEAR(dist(z.Coor[4], z.Coor[0]), 1.2, 1e-12);
  EXPECT_NEAR(angle(z.Coor[4], z.Coor[0], z.Coor[1]), 70.0, 1e-9);
  expect_vec(z.Coor[5], z.Coor[1]);
}

// The geometric centre of a Cartesian molecule without atoms is 0, not the NaN of 0/0.
TEST(RgbMolecule, ReportOfAMoleculeWithoutAtomsHasTheCentreZero) {
  RGB_Molecule_Type m;
  Init_RGB_Molecule(m, 0);
  m.Name = "EMPTY";
  m.Coor_Type = "C";
  testing::internal::CaptureStdout();
  List_Molecule(m);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("  => Geometrical centre of molecule ( EMPTY ):   0.00000   0.00000   0.00000\n"), std::string::npos)
      << out;
}

TEST(RgbMolecule, FractionalCoordinatesAndTheReport) {
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell);
  RGB_Molecule_Type m;
  Init_RGB_Molecule(m, 4);
  m.Name = "RGB_C ";
  m.Coor_Type = "C";
  m.Euler = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.Xcentre = {0.5, 0.25, 0.125};
  m.Coor = {Vec{1, 2, 3}, Vec{4, 0, 0}, Vec{0, 4, 0}, Vec{0, 0, 4}};
  m.AtSpecies = {"C", "C", "ZE", "O"};
  m.AtLabel = {"C1", "C2", "X3", "O4"};
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("rgb_molecule_" + std::to_string(getpid()) + ".txt")).string();
  scratch_folders::removed_after(file);
  auto report = [&](const RGB_Molecule_Type& r) {
    file_units::open(91, file, file_units::Mode::Write);
    List_Molecule(r, 91);
    file_units::close(91);
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string text = report(m);
  // Centre over all four atoms, the ZE atom's coordinates left out: (5, 2, 7) / 4.
  EXPECT_NE(text.find("  => Geometrical centre of molecule ( RGB_C ):   1.25000   0.50000   1.75000"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Type of Molecular description: CARTESIAN COORDINATES"), std::string::npos);
  EXPECT_EQ(text.find("T-tensor"), std::string::npos);
  for (const auto& [therm, listed] : {std::pair{"TLS", true}, std::pair{"tls", false}, std::pair{"ISO", false}}) {
    m.Therm_Type = therm;
    text = report(m);
    EXPECT_EQ(text.find("T-tensor (T11") != std::string::npos, listed) << therm;
    EXPECT_EQ(text.find("L-tensor (L11") != std::string::npos, listed) << therm;
    EXPECT_EQ(text.find("S-tensor") != std::string::npos, listed) << therm;
  }
  Cartesian_to_Fractional(m, cell);
  EXPECT_EQ(m.Coor_Type, "F");
  expect_vec(m.Coor[0], {0.6, 0.45, 0.425});
  std::filesystem::remove(file);
}

RGB_Molecule_Type cartesian(const std::vector<std::pair<const char*, Vec>>& atoms) {
  RGB_Molecule_Type m;
  Init_RGB_Molecule(m, static_cast<int>(atoms.size()));
  m.Coor_Type = "C";
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    m.AtLabel[i] = atoms[i].first;
    m.AtSpecies[i] = "C";
    m.Coor[i] = atoms[i].second;
  }
  return m;
}

TEST(RgbMolecule, ConnectivityRules) {
  auto& J = job::Current();
  J.Structure.Err_RGB_Molec = false;
  struct Row {
    const char* what;
    std::vector<std::pair<const char*, Vec>> atoms;
    std::array<int, 3> last;  // reference atoms of the last atom
  };
  const std::vector<Row> rows = {
      // Two atoms labelled H are never bonded; H1 and H2 are.
      {"H H", {{"C1", {0, 0, 0}}, {"H", {5, 0, 0}}, {"H", {5, 1, 0}}}, {1, 2, 0}},
      {"H1 H2", {{"C1", {0, 0, 0}}, {"H1", {5, 0, 0}}, {"H2", {5, 1, 0}}}, {2, 1, 0}},
      // The limits are inclusive: 3.0 and 0.6 bond, 3.01 and 0.59 do not.
      {"d_max", {{"A", {0, 0, 0}}, {"B", {9, 0, 0}}, {"C", {6, 0, 0}}}, {2, 1, 0}},
      {"d_min", {{"A", {9, 0, 0}}, {"B", {0, 0, 0}}, {"C", {0.6, 0, 0}}}, {2, 1, 0}},
      {"above d_max", {{"A", {0, 0, 0}}, {"B", {9, 0, 0}}, {"C", {5.99, 0, 0}}}, {1, 2, 0}},
      {"below d_min", {{"A", {9, 0, 0}}, {"B", {0, 0, 0}}, {"C", {0.59, 0, 0}}}, {1, 2, 0}},
      // Equal distances to atoms 2 and 3: N1 is the smaller number.
      {"tie", {{"A", {0, 0, 0}}, {"B", {10, 0, 0}}, {"C", {10, 2, 0}}, {"D", {11, 1, 0}}}, {2, 3, 1}},
      // An atom bonded to nothing earlier: 1, 2, 3.
      {"alone", {{"A", {0, 0, 0}}, {"B", {1, 0, 0}}, {"C", {1, 1, 0}}, {"D", {20, 20, 20}}}, {1, 2, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RGB_Molecule_Type m = cartesian(r.atoms);
    Connectivity(J, m);
    EXPECT_EQ(m.Conn.back(), r.last);
  }
  EXPECT_FALSE(J.Structure.Err_RGB_Molec);
}

TEST(RgbMolecule, CartesianToZmatrixAndBack) {
  auto& J = job::Current();
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({7, 8, 9}, {90, 100, 90}, cell);
  J.Structure.Err_RGB_Molec = false;
  RGB_Molecule_Type m = cartesian({{"C1", {0.3, 0.2, 0.1}}, {"C2", {1.7, 0.4, 0.2}}, {"C3", {2.3, 1.6, 0.5}},
                                   {"O4", {3.6, 1.8, 0.2}}, {"N5", {1.9, 2.7, 1.4}}});
  m.Euler = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.Xcentre = {0.1, 0.2, 0.3};
  const RGB_Molecule_Type before = m;
  Cartesian_to_Zmatrix(J, m, cell);
  ASSERT_FALSE(J.Structure.Err_RGB_Molec) << J.Structure.Err_RGB_Molec_Mess;
  EXPECT_EQ(m.Coor_Type, "Z");
  EXPECT_TRUE(m.Conn_Known);
  // Back in the frame of the first three atoms, then placed by Euler and the new centre: the
  // fractional positions of the start.
  RGB_Molecule_Type back = m;
  Zmatrix_to_Cartesian(back);
  Cartesian_to_Fractional(back, cell);
  RGB_Molecule_Type direct = before;
  Cartesian_to_Fractional(direct, cell);
  for (int i = 0; i < 5; ++i) expect_vec(back.Coor[static_cast<std::size_t>(i)], direct.Coor[static_cast<std::size_t>(i)], 1e-6);

  // A known connectivity is used as it stands; a failure stays recorded.
  RGB_Molecule_Type k = before;
  k.Conn_Known = true;
  k.Conn = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 2, 0}}, {{3, 0, 2}}, {{3, 2, 1}}};
  Cartesian_to_Zmatrix(J, k, cell);
  EXPECT_TRUE(J.Structure.Err_RGB_Molec);
  EXPECT_EQ(J.Structure.Err_RGB_Molec_Mess, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: O4    ");
  EXPECT_EQ(k.Coor_Type, "C");
  RGB_Molecule_Type again = before;
  Cartesian_to_Zmatrix(J, again, cell);
  EXPECT_EQ(J.Structure.Err_RGB_Molec_Mess, "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  EXPECT_EQ(again.Coor_Type, "C");
  J.Structure.Err_RGB_Molec = false;
}

}  // namespace
