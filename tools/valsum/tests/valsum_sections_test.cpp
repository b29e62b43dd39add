// The distributions and polyhedra sections on coordination tables made by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/ksx_structure_geometry.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "tools/testing/tool_run.h"
#include "tools/valsum/valsum.h"

namespace {

using namespace tool_tests;
namespace SG = KSX_Structure_Geometry;

// The geometry module's coordination table made to hold n atoms whose atom 1 has the given
// neighbours (atom, distance).
void make_table(int n, const std::vector<std::pair<int, double>>& around_1) {
  // Coord_Table is shared by the whole module, so it is emptied first and nothing set by another
  // test stays in it.
  SG::Coord_Table_Type& t = SG::Coord_Table;
  t = {};
  t.Coord_N_Atoms = n;
  // There are eight neighbour places per atom, the same 8 as in the arrays below, so around_1 may
  // hold at most eight pairs.
  t.Coord_Max = 8;
  t.Coord_Count.assign(n, 0);
  t.Coord_Atom = ksx::Matrix<int>(n, 8);
  t.Coord_Op = ksx::Matrix<int>(n, 8);
  t.Coord_Dist = ksx::Matrix<double>(n, 8);
  t.Coord_Trans = ksx::Array<double, 3>(3, n, 8);
  // Coord_Count is indexed from 0 and the matrices from 1: atom 1 has its count at [0] and its row
  // at 1, and the raised count is itself the next free place. The other atoms keep a count of 0,
  // so each bond is seen from one side only.
  for (const auto& [k, d] : around_1) {
    const int s = ++t.Coord_Count[0];
    t.Coord_Atom(1, s) = k;
    t.Coord_Op(1, s) = 1;
    t.Coord_Dist(1, s) = d;
  }
}

std::string run_section(const std::function<void(int)>& section) {
  const fs::path dir = scratch("section");
  const std::string name = (dir / "out.txt").string();
  EXPECT_EQ(file_units::open(41, name, file_units::Mode::Write), 0);
  section(41);
  // The unit is closed before the file is read back, so that all the section wrote is in it.
  file_units::close(41);
  return read_file(name);
}

TEST(BondDistributions, GroupsFromTheirFirstDistanceAndJoinSymbolsOfAnyCase) {
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  atoms.N_Atoms = 3;
  atoms.Atom.resize(3);
  atoms.Atom[0].Chem_Symbol = "Fe";
  atoms.Atom[1].Chem_Symbol = "O";
  atoms.Atom[2].Chem_Symbol = "FE";
  // The distances are out of order on purpose. 2.0012 lies 0.0007 from 2.0005 but 0.0012 from
  // 2.0000, so comparing with the previous distance instead of the group's first would put all
  // three bonds in one group.
  make_table(3, {{2, 2.0012}, {2, 2.0000}, {2, 2.0005}, {3, 2.5}});
  const std::string out =
      run_section([&](int u) { valsum::Calc_Bond_Distributions(atoms, 3.2, u); });
  EXPECT_NE(out.find("  {--- BONDS DISTRIBUTIONS (UP TO  3.200 ) ---}"), std::string::npos);
  // FE-O: two bonds at 2.0000 (2.0005 is within 0.001 of it), one at 2.0012.
  EXPECT_NE(out.find(" Bond type: FE - O       Num:    3\n  Num. Bonds         Distance\n"
                     "     2                  2.0000\n     1                  2.0012\n"),
            std::string::npos)
      << out;
  // FE-FE: the single bond of atom 1 to atom 3.
  EXPECT_NE(out.find(" Bond type: FE - FE      Num:    1\n  Num. Bonds         Distance\n"
                     "     1                  2.5000\n"),
            std::string::npos)
      << out;
  // Symbols are matched without regard to case, but the caller's atom list must keep its own
  // spelling.
  EXPECT_EQ(atoms.Atom[2].Chem_Symbol, "FE");
}

TEST(PolyhedraDistortion, OnlyOppositelyChargedNeighboursWithinTheRadiiAreVertices) {
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, cell);
  KSX_Crystallographic_Symmetry::SpaceGroup_Type spg;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1", spg);
  KSX_Bond_Valence::Bvs_Atom_List_Type ac;
  ac.Num_Atoms = 4;
  ac.Tol = 20.0;
  ac.Radius = {0.5, 1.4};
  ac.Atom.resize(4);
  const double q[] = {2, -2, 2, -2};
  // With cell edges of 10 these fractions put atoms 2, 3 and 4 at 2.0, 1.0 and 2.281 from atom 1,
  // the distances given to make_table below.
  const std::array<double, 3> x[] = {{0, 0, 0}, {0.2, 0, 0}, {0, 0.1, 0}, {0, 0, 0.2281}};
  for (int i = 0; i < 4; ++i) {
    ac.Atom[i].Label = "A" + std::to_string(i + 1);
    ac.Atom[i].Charge = q[i];
    // The species number counts from 1 into Radius: cations get 0.5 and anions 1.4.
    ac.Atom[i].Aux_Index[0] = q[i] > 0 ? 1 : 2;
    ac.Atom[i].X = x[i];
  }
  // Atom 3 is a cation (never a vertex, however close); atom 4 lies just beyond
  // (0.5 + 1.4) * 1.2 = 2.28.
  make_table(4, {{2, 2.0}, {3, 1.0}, {4, 2.281}});
  const std::string out =
      run_section([&](int u) { valsum::Calc_Polyhedra_Distortion(ac, spg, cell, u); });
  // This count is taken before charges and radii are looked at, so it includes atoms 3 and 4; only
  // atom 2 is left in the coordination number.
  EXPECT_NE(out.find(" Atoms around for which distances are calculated:   3"), std::string::npos);
  EXPECT_NE(out.find(" Coordination number:   1"), std::string::npos) << out;
  // A single vertex encloses no volume and is too few for a centroid, so the message must stand in
  // place of the coordinates.
  EXPECT_NE(out.find(" Polyhedron volume:    0.000"), std::string::npos);
  EXPECT_NE(out.find("=>Centroid calculation needs 3 vertives as minimum"), std::string::npos);
  EXPECT_EQ(out.find(" Centroid   coordinates"), std::string::npos);
}

}  // namespace
