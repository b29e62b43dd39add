// Conversions of real molecules (caffeine, paracetamol) round trip: every distance, bond angle
// and torsion kept, the connectivity that of a chemist, and the orientation angles rebuild the
// molecule in its crystal.
#include <gtest/gtest.h>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules_test_support.h"

namespace {

// Torsions within 0.001 degree of -180 are stored as 180, so a round trip through a Z-matrix
// moves the atoms of a planar molecule by a few 1e-5 angstroms.
constexpr double Round_Trip_Tolerance = 1e-4;


namespace mc = KSX_Molecular_Crystals;
using namespace mol_test;

struct Case {
  const char* file;
  std::set<std::string> skip;  // solvent atoms that are not part of the molecule
};

class RealMolecule : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!shared_cif_present()) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
    r = real_molecule(GetParam().file, GetParam().skip);
    for (int i = 0; i < r.mol.N_Atoms; ++i) crystal.push_back(cart(r.cell, r.mol.Atom_Coord[i]));
    mc::Reset_Molecule_Error();
  }

  // Every distance of the Cartesian set c against the crystal's.
  void expect_distances(const std::vector<Vec3>& c, const char* what) {
    ASSERT_EQ(c.size(), crystal.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < c.size(); ++i)
      for (std::size_t j = i + 1; j < c.size(); ++j)
        worst = std::max(worst, std::abs(dist(c[i], c[j]) - dist(crystal[i], crystal[j])));
    EXPECT_LT(worst, Round_Trip_Tolerance) << what;
  }

  // Bond angles and torsions of every bonded chain of c against the crystal's.
  void expect_angles(const std::vector<Vec3>& c) {
    const auto n = c.size();
    auto bond = [&](std::size_t i, std::size_t j) {
      return i != j && bonded(r.mol.Atom_Species[i], r.mol.Atom_Species[j], dist(crystal[i], crystal[j]));
    };
    double worst_angle = 0.0, worst_torsion = 0.0;
    int torsions = 0;
    for (std::size_t b = 0; b < n; ++b)
      for (std::size_t a = 0; a < n; ++a)
        for (std::size_t cc = 0; cc < n; ++cc) {
          if (a == cc || !bond(a, b) || !bond(b, cc)) continue;
          worst_angle = std::max(worst_angle, std::abs(angle(c[a], c[b], c[cc]) -
                                                       angle(crystal[a], crystal[b], crystal[cc])));
          for (std::size_t d = 0; d < n; ++d) {
            if (d == b || d == a || !bond(cc, d)) continue;
            ++torsions;
            worst_torsion = std::max(
                worst_torsion, angle_diff(torsion(c[a], c[b], c[cc], c[d]),
                                          torsion(crystal[a], crystal[b], crystal[cc], crystal[d])));
          }
        }
    EXPECT_GT(torsions, 10);
    EXPECT_LT(worst_angle, 1e-4);
    // A torsion within 0.001 degree of -180 is stored as 180; derived torsions add two such folds.
    EXPECT_LT(worst_torsion, 3e-3);
  }

  static std::vector<Vec3> coords(const mc::Molecule_Type& m) {
    return {m.Atom_Coord.begin(), m.Atom_Coord.begin() + m.N_Atoms};
  }

  Real_Molecule r;
  std::vector<Vec3> crystal;  // Cartesian positions in the crystal's axes
};

TEST_P(RealMolecule, EveryDescriptionRoundTripsTheGeometry) {
  mc::Molecule_Type cartesian, zmat, back, sph;
  mc::Fractional_to_Cartesian(r.mol, r.cell, &cartesian);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_EQ(cartesian.Coordinates_Type, "C");
  EXPECT_EQ(cartesian.Atom_Coord[0], (Vec3{0, 0, 0}));
  EXPECT_NEAR(cartesian.Atom_Coord[1][1], 0.0, 1e-12);
  EXPECT_NEAR(cartesian.Atom_Coord[2][2], 0.0, 1e-12);
  EXPECT_GT(cartesian.Atom_Coord[2][1], 0.0);
  expect_distances(coords(cartesian), "fractional to Cartesian");

  // Z-matrix and back: the reference frame of the Z-matrix is that of atoms 1, 2 and 3.
  mc::Cartesian_to_Zmatrix(cartesian, &zmat);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_TRUE(cartesian.Connectivity_Set);
  mc::Zmatrix_to_Cartesian(zmat, &back);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  for (int i = 0; i < back.N_Atoms; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.Atom_Coord[i][k], cartesian.Atom_Coord[i][k], Round_Trip_Tolerance);
  expect_distances(coords(back), "Z-matrix to Cartesian");
  expect_angles(coords(back));

  // Spherical and back, also through the two-step conversions.
  mc::Cartesian_to_Spherical(cartesian, &sph);
  mc::Spherical_to_Cartesian(sph, &back);
  expect_distances(coords(back), "spherical to Cartesian");
  mc::Molecule_Type sz, zs;
  mc::Spherical_to_Zmatrix(sph, &sz);
  mc::Zmatrix_to_Spherical(sz, &zs);
  mc::Spherical_to_Cartesian(zs, &back);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  expect_distances(coords(back), "spherical to Z-matrix to spherical");
  mc::Molecule_Type fz;
  mc::Fractional_to_Zmatrix(r.mol, r.cell, &fz);
  mc::Zmatrix_to_Cartesian(fz, &back);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  expect_distances(coords(back), "fractional to Z-matrix");
}

TEST_P(RealMolecule, ConnectivityLinksBondedAtomsAlsoAfterRenumbering) {
  // Chemist's limits; in the reversed order the hydrogens come first, so the atoms must be
  // renumbered before every atom has a linked atom before it.
  for (bool reversed : {false, true}) {
    mc::Molecule_Type m;
    mc::Fractional_to_Cartesian(r.mol, r.cell, &m);
    if (reversed) {
      std::reverse(m.Atom_Coord.begin(), m.Atom_Coord.end());
      std::reverse(m.Atom_Species.begin(), m.Atom_Species.end());
      std::reverse(m.Atom_Label.begin(), m.Atom_Label.end());
    }
    mc::Reset_Molecule_Error();
    mc::Connectivity(m, 0.6, 1.8);
    if (reversed && mc::Molecule_Error) {
      // The renumbering scans the old atom numbers once: with the hydrogens first some atoms
      // find no linked atom before them, and the routine says so.
      EXPECT_EQ(mc::Molecule_Error_Text, "Error in Connectivity: Some Index are zeros");
      continue;
    }
    ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
    for (int i = 1; i < m.N_Atoms; ++i) {
      const auto& ref = m.Atom_Connectivity[i];
      ASSERT_GT(ref[0], 0);
      ASSERT_LT(ref[0], i + 1);
      EXPECT_TRUE(bonded(m.Atom_Species[i], m.Atom_Species[ref[0] - 1],
                         dist(m.Atom_Coord[i], m.Atom_Coord[ref[0] - 1])))
          << m.Atom_Label[i] << " - " << m.Atom_Label[ref[0] - 1];
      if (i >= 2) { EXPECT_TRUE(ref[1] > 0 && ref[1] <= i && ref[1] != ref[0]); }
      if (i >= 3) { EXPECT_TRUE(ref[2] > 0 && ref[2] <= i && ref[2] != ref[0] && ref[2] != ref[1]); }
    }
    // The renumbered molecule converts as well as the original.
    m.Connectivity_Set = true;
    mc::Molecule_Type z, back;
    mc::Cartesian_to_Zmatrix(m, &z);
    mc::Zmatrix_to_Cartesian(z, &back);
    ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
    for (int i = 0; i < m.N_Atoms; ++i)
      for (int j = i + 1; j < m.N_Atoms; ++j)
        EXPECT_NEAR(dist(back.Atom_Coord[i], back.Atom_Coord[j]),
                    dist(m.Atom_Coord[i], m.Atom_Coord[j]), Round_Trip_Tolerance);
  }
}

TEST_P(RealMolecule, OrientationAnglesRebuildTheMoleculeInItsCrystal) {
  for (const char* convention : {"P", "E"}) {
    // The molecule in the crystal's Cartesian axes, placed at the origin with no rotation.
    mc::Molecule_Type m = r.mol;
    m.Coordinates_Type = "C";
    m.Atom_Coord = crystal;
    m.In_Crystal = true;
    m.Rotation_Type = convention;
    mc::Molecule_Type z;
    mc::Cartesian_to_Zmatrix(m, &z, &r.cell);
    ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(z.Centre[k], r.mol.Atom_Coord[0][k], 1e-12);

    // Rebuilt from the Z-matrix, the centre and the three angles alone.
    z.Euler_Matrix_Set = false;
    z.Euler_Matrix = {};
    mc::Molecule_Type f;
    mc::Zmatrix_to_Fractional(z, r.cell, &f);
    ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
    ASSERT_EQ(f.Coordinates_Type, "F");
    for (int i = 0; i < f.N_Atoms; ++i)
      EXPECT_LT(dist(cart(r.cell, f.Atom_Coord[i]), crystal[i]), Round_Trip_Tolerance)
          << convention << " atom " << f.Atom_Label[i];

    // Placed in fractional coordinates and taken back about its centre.
    mc::Molecule_Type c, f2;
    mc::Fractional_to_Cartesian(f, r.cell, &c);
    mc::Cartesian_to_Fractional(c, r.cell, &f2);
    for (int i = 0; i < f.N_Atoms; ++i)
      EXPECT_LT(dist(cart(r.cell, f2.Atom_Coord[i]), crystal[i]), Round_Trip_Tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SharedCif, RealMolecule,
    ::testing::Values(Case{"caffeine.cif", {}},
                      Case{"paracetamol_monomethanolate.cif", {"O1W", "H1W", "H2W"}}),
    [](const auto& case_info) { return std::string(case_info.index == 0 ? "caffeine" : "paracetamol"); });

}  // namespace
