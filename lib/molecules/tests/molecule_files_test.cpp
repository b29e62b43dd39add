// Molecule blocks of KXF files: a file with a placed Cartesian block and a Z-matrix block on an
// XYZ_FRAME line, written from a real structure, reads into a molecular crystal whose atom list
// gives the positions and distances of the CIF it came from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/ksx_structure_input.h"
#include "formats/tests/formats_test_support.h"
#include "molecules/ksx_molecular_crystals.h"
#include "molecules/ksx_molecule_files.h"

namespace {

namespace si = KSX_Structure_Input;
namespace mc = KSX_Molecular_Crystals;
using Vec3 = std::array<double, 3>;

Vec3 mat_vec(const mc::Mat3& m, const Vec3& x) {
  Vec3 y{};
  for (int i = 0; i < 3; ++i) y[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
  return y;
}
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
double dist(const Vec3& a, const Vec3& b) {
  const Vec3 d = sub(a, b);
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

std::string numbers(std::initializer_list<double> v) {
  std::string s;
  char buf[32];
  for (double x : v) {
    std::snprintf(buf, sizeof buf, " %.10f", x);
    s += buf;
  }
  return s;
}

std::string write_kxf(const std::string& name, const std::string& text) {
  const std::string path = formats_test::temp_path("kxfmol", name);
  std::ofstream(path) << text;
  return path;
}

class KxfMolecules : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string cif = std::string(KSX_SHARED_DATA) + "/cif/caffeine.cif";
    if (!std::filesystem::exists(cif)) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
    si::Read_Xtal_Structure_File(cif, cell, group, atoms, std::string("CIF"));
    ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  }
  Vec3 cart(const Vec3& f) const { return mat_vec(cell.Cr_Orth_cel, f); }

  mc::Cell_Type cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type group;
  KSX_Atoms::Xtal_Atom_List_Type atoms;
};

TEST_F(KxfMolecules, BlocksReadIntoAMolecularCrystalWithTheDistancesOfTheCif) {
  const int n = atoms.N_Atoms;
  std::ostringstream kxf;
  kxf << "TITLE caffeine as two rigid molecules\nCELL 14.9372 14.9372 6.8980 90 90 120\n"
         "SPGR R 3 c\nATOM Ow O 0.5 0.5 0.5 1.0 1.0\n";

  // Block 1: placed Cartesian molecule, centre at atom 1, polar angles (20, 50, -30).
  mc::Mat3 E{};
  mc::Euler_Matrix_From_Angles("P", 20.0, 50.0, -30.0, E);
  const Vec3 centre = atoms.Atom[0].X;
  kxf << "MOLEX " << n << " caffeine Cartesian\n"
      << numbers({centre[0], centre[1], centre[2], 20.0, 50.0, -30.0}) << " polar NONE\n"
      << " 0 0 0 0 0 0\n";
  for (int k = 0; k < n; ++k) {
    const Vec3 w = cart(sub(atoms.Atom[k].X, centre));
    Vec3 y{};  // E^T w
    for (int j = 0; j < 3; ++j) y[j] = E[0][j] * w[0] + E[1][j] * w[1] + E[2][j] * w[2];
    kxf << atoms.Atom[k].Label << " " << atoms.Atom[k].Chem_Symbol << numbers({y[0], y[1], y[2]})
        << " 0 0 0 1.5 1.0\n";
  }

  // Block 2: the same molecule as a Z-matrix, put in place by an XYZ_FRAME line.
  mc::Molecule_Type m, z;
  mc::Init_Molecule_Record(m, n);
  m.Coordinates_Type = "C";
  for (int k = 0; k < n; ++k) {
    m.Atom_Coord[k] = cart(atoms.Atom[k].X);
    m.Atom_Label[k] = atoms.Atom[k].Label;
    m.Atom_Species[k] = atoms.Atom[k].Chem_Symbol;
  }
  mc::Reset_Molecule_Error();
  mc::Cartesian_to_Zmatrix(m, &z);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  kxf << "! the Z-matrix of the same molecule\nMOLE " << n << " caffeine_Z Z\n";
  for (int k = 0; k < n; ++k) {
    const auto& c = z.Atom_Coord[k];
    const auto& r = z.Atom_Connectivity[k];
    kxf << z.Atom_Label[k] << " " << z.Atom_Species[k] << numbers({c[0], c[1], c[2]}) << " "
        << r[0] << " " << r[1] << " " << r[2] << "\n";
  }
  // Frame of the Z-matrix: e1 along atom 1 -> 2, e3 normal to the plane of atoms 1, 2, 3.
  const Vec3 r1 = m.Atom_Coord[0], d12 = sub(m.Atom_Coord[1], r1), d13 = sub(m.Atom_Coord[2], r1);
  auto unit = [](Vec3 v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return Vec3{v[0] / l, v[1] / l, v[2] / l};
  };
  const Vec3 e1 = unit(d12);
  const Vec3 e3 = unit({e1[1] * d13[2] - e1[2] * d13[1], e1[2] * d13[0] - e1[0] * d13[2],
                        e1[0] * d13[1] - e1[1] * d13[0]});
  const Vec3 p3 = atoms.Atom[0].X;
  const Vec3 p1 = add(p3, mat_vec(cell.Orth_Cr_cel, e3));
  const Vec3 p2 = add(p3, mat_vec(cell.Orth_Cr_cel, e1));
  kxf << "XYZ_FRAME" << numbers({p1[0], p1[1], p1[2]}) << "," << numbers({p2[0], p2[1], p2[2]})
      << numbers({p3[0], p3[1], p3[2]}) << "\n";

  const std::string path = write_kxf("caffeine.kxf", kxf.str());
  si::Molecular_Crystal_Type crystal;
  si::File_Lines_Type lines;
  si::Read_Molecular_Crystal_File(path, crystal, std::nullopt, std::nullopt, nullptr, &lines);
  std::filesystem::remove(path);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_GT(lines.N_Lines, 2 * n);
  EXPECT_EQ(crystal.N_Free, 1);
  ASSERT_EQ(crystal.N_Mol, 3);  // the TITLE line names a molecule too
  EXPECT_EQ(crystal.Molecules[0].Molecule_Name, "caffeine");
  EXPECT_TRUE(crystal.Molecules[1].In_Crystal);
  EXPECT_TRUE(crystal.Molecules[1].Euler_Matrix_Set);
  EXPECT_EQ(crystal.Molecules[1].Centre, p3);
  EXPECT_EQ(crystal.Molecules[2].N_Atoms, 0);

  KSX_Atoms::Xtal_Atom_List_Type list;
  mc::Reset_Molecule_Error();
  mc::Molcrys_To_Atom_List(crystal, list);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  ASSERT_EQ(list.N_Atoms, 1 + 2 * n);
  EXPECT_EQ(list.Atom[0].Label, "Ow");
  for (int b = 0; b < 2; ++b) {
    const int first = 1 + b * n;
    // Torsions within 0.001 degree of -180 are stored as 180: the atoms move by a few 1e-5.
    for (int i = 0; i < n; ++i) {
      EXPECT_LT(dist(cart(list.Atom[first + i].X), cart(atoms.Atom[i].X)), 1e-4)
          << "block " << b + 1 << " atom " << atoms.Atom[i].Label;
      for (int j = i + 1; j < n; ++j)
        EXPECT_NEAR(dist(cart(list.Atom[first + i].X), cart(list.Atom[first + j].X)),
                    dist(cart(atoms.Atom[i].X), cart(atoms.Atom[j].X)), 1e-4);
    }
  }
}

}  // namespace

namespace {

const char* Small_Kxf =
    "CELL 10 10 10 90 90 90\n"
    "SPGR P 1\n"
    "MOLE 2 first C\n"
    "A1 C 0 0 0\n"
    "A2 C 1.5 0 0\n"
    "XYZ_FRAME 0 0 0.1 0.1 0 0 0.5 0.5 0.5\n"
    "MOLE 2 second C\n"
    "B1 C 0 0 0\n"
    "B2 C 1.5 0 0\n"
    "XYZ_FRAME 0 0 0.1 0.1 0 0 0.5 0.5\n";

TEST(KxfMoleculeBlocks, FramesPlacementAndFileKinds) {
  const std::string path = write_kxf("small.kxf", Small_Kxf);
  si::Molecular_Crystal_Type crystal;
  si::Read_Molecular_Crystal_File(path, crystal);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(crystal.N_Mol, 2);
  const auto& m1 = crystal.Molecules[0];
  const auto& m2 = crystal.Molecules[1];
  EXPECT_EQ(m1.Centre, (Vec3{0.5, 0.5, 0.5}));
  EXPECT_TRUE(m1.In_Crystal && m1.Euler_Matrix_Set);
  // An XYZ_FRAME line of eight numbers is ignored, but a positive cell places every molecule.
  EXPECT_EQ(m2.Centre, (Vec3{0, 0, 0}));
  EXPECT_FALSE(m2.Euler_Matrix_Set);
  EXPECT_TRUE(m2.In_Crystal);

  // The same file read as a CIF gives no molecules.
  si::Read_Molecular_Crystal_File(path, crystal, std::string("CIF"));
  EXPECT_EQ(crystal.N_Mol, 0);
  std::filesystem::remove(path);

  // Nothing to read.
  si::Read_Molecular_Crystal_File(path, crystal);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, "The file " + path + " contains nothing");
  EXPECT_EQ(crystal.N_Mol, 0);
}

TEST(KxfMoleculeBlocks, FrameOfThreePointsAndBlockErrors) {
  // Frame points p1 = origin + z, p2 = origin + x: the identity orientation.
  // The first molecule uses Euler angles: they are re-expressed so that they give the frame.
  const std::vector<std::string> lines = {"MOLEX 1 one C", "0 0 0 0 0 0 euler NONE", "0 0 0 0 0 0",
                                          "A1 C 0 0 0",
                                          "xyz_frame 0.5, 0.5, 0.6, 0.6, 0.5, 0.5, 0.5, 0.5, 0.5",
                                          "MOLE 1 two C", "A1 C 0 0 0", "MOLE 2 broken C", "A1 C 0 0 0"};
  si::Molecular_Crystal_Type crystal;
  KSX_Crystal_Metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, crystal.Cell);
  si::Get_KXF_Molecule(lines, static_cast<int>(lines.size()), crystal);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, "Error reading Molecule information! ");
  ASSERT_EQ(crystal.N_Mol, 2);
  const auto& m = crystal.Molecules[0];
  EXPECT_EQ(m.Rotation_Type, "E");
  EXPECT_EQ(m.Centre, (Vec3{0.5, 0.5, 0.5}));
  mc::Mat3 again{};
  mc::Euler_Matrix_From_Angles("E", m.Orientation[0], m.Orientation[1], m.Orientation[2], again);
  EXPECT_EQ(again, m.Euler_Matrix);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Euler_Matrix[i][j], i == j ? 1.0 : 0.0, 1e-12);
  EXPECT_FALSE(crystal.Molecules[1].In_Crystal);
}

}  // namespace
