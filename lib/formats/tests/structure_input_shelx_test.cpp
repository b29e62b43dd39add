// SHELX card readers, atom lines and the SHELX structure reader on small .ins/.res fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "formats/ksx_structure_input.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "tests/scratch_folders.h"

namespace si = KSX_Structure_Input;

namespace {

constexpr double Eight_Pi2 = 78.95683;

struct Structure {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
};

Structure read_shx(const std::vector<std::string>& lines) {
  Structure s;
  si::Init_Err_Input();
  si::Read_Shx_Structure(lines, static_cast<int>(lines.size()), s.cell, s.spg, s.atoms);
  return s;
}

si::Cell_Type cubic_cell(double a) {
  si::Cell_Type c;
  KSX_Crystal_Metrics::set_crystal_cell({a, a, a}, {90.0, 90.0, 90.0}, c);
  return c;
}

si::Xtal_Atom_List_Type atoms_of(const std::vector<std::string>& lines,
                                  const std::vector<double>& fvar = {1.0},
                                  const std::vector<std::string>& types = {"C", "H", "O"}) {
  si::Xtal_Atom_List_Type list;
  si::Get_Shx_Atoms(lines, 1, static_cast<int>(lines.size()), static_cast<int>(fvar.size()), fvar,
                    types, cubic_cell(10.0), list);
  return list;
}

}  // namespace

TEST(ShelxCards, CellZerrLattTitle) {
  const std::vector<std::string> lines = {
      "TITL sample in P2(1)/c",
      "CELL 0.71073 5.1 6.2 7.3 90 101.5 90",
      "ZERR 4 0.001 0.002 0.003 0 0.01 0",
      "LATT -7",
  };
  int start = 1;
  std::array<double, 6> cell{}, sd{};
  double wave = 0.0;
  int z = 0;
  si::Get_Shx_Cell(lines, start, 4, cell, &sd, &wave, &z);
  EXPECT_DOUBLE_EQ(wave, 0.71073);
  EXPECT_DOUBLE_EQ(cell[0], 5.1);
  EXPECT_DOUBLE_EQ(cell[4], 101.5);
  EXPECT_EQ(z, 4);
  EXPECT_DOUBLE_EQ(sd[2], 0.003);
  EXPECT_DOUBLE_EQ(sd[4], 0.01);
  int latt = 0;
  si::Get_Shx_Latt(lines, start, 4, latt);
  EXPECT_EQ(latt, -7);
  std::string title;
  start = 1;
  si::Get_Shx_Title(lines, start, 4, title);
  EXPECT_EQ(title, "sample in P2(1)/c");

  // ZERR before CELL is not found; CELL with six numbers gives no cell; no LATT gives 1.
  const std::vector<std::string> bad = {"ZERR 4 0.001 0.002 0.003 0 0.01 0",
                                        "CELL 5.1 6.2 7.3 90 101.5 90"};
  start = 1;
  si::Get_Shx_Cell(bad, start, 2, cell, &sd, &wave, &z);
  EXPECT_EQ(cell, (std::array<double, 6>{}));
  EXPECT_EQ(sd, (std::array<double, 6>{}));
  EXPECT_EQ(z, 0);
  start = 1;
  si::Get_Shx_Latt(bad, start, 2, latt);
  EXPECT_EQ(latt, 1);
}

TEST(ShelxCards, SymmSfacUnitFvar) {
  const std::vector<std::string> lines = {
      "LATT 1",        "SYMM -X, 1/2+Y, 1/2-Z", "! SYMM X,Y,Z", "SYMM X,-Y,Z",
      "SFAC C H O",    "UNIT 24 36",            "FVAR 0.5 0.7", "C1 1 0.1 0.2 0.3 11 0.02",
  };
  int start = 1, n = 0;
  std::vector<std::string> ops(1);  // room for one: the second card is passed over
  si::Get_Shx_Symm(lines, start, 8, n, ops);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(ops[0], "-X, 1/2+Y, 1/2-Z");
  EXPECT_EQ(start, 5);
  ops.assign(4, "junk");
  si::Get_Shx_Symm(lines, start, 8, n, ops);  // none left: start unchanged
  EXPECT_EQ(n, 0);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(ops[0], "");

  std::vector<std::string> types(4);
  std::vector<double> unit(4, 9.0);
  si::Get_Shx_Sfac_Unit(lines, start, 8, n, types, &unit);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(types[2], "O");
  EXPECT_EQ(unit, (std::vector<double>{24, 36, 0, 0}));

  std::vector<double> fvar(3, 0.0);
  si::Get_Shx_Fvar(lines, start, 8, n, fvar);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(fvar, (std::vector<double>{0.5, 0.7, 0.0}));
  EXPECT_EQ(start, 7);
  const std::vector<std::string> none = {"TITL x"};
  start = 1;
  si::Get_Shx_Fvar(none, start, 1, n, fvar);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(fvar, (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST(ShelxAtoms, WordCountsAndFixedCodes) {
  const auto list = atoms_of({
      "C1 1 10.25 21.0 0.3 11.0 0.02 0.03 =",
      "   0.04 0.001 0.002 0.003",
      "O1LONG 3 0.1 0.2 0.3 11.0 0.05 12.3",  // eighth word ignored, label cut
      "C2 1 0.5 0.5 0.5 10.5",                // six words
      "C3 1 0.1 0.1 0.1",                     // five words
      "C4 X 0.1 0.1 0.1",                     // type no number: skipped
      "C5 1 0.1 abc 0.1 11",                  // word no number: skipped
      "C6 1 0.1 0.1 0.1 11 0.02 0.03 =",
      "   0.04 0.001",                          // too few: both lines dropped
      "C7 1 0.1 0.1 0.1 11 0.02 0.03 =",      // last line: no continuation
  });
  ASSERT_EQ(list.N_Atoms, 4);
  const auto& c1 = list.Atom[0];
  EXPECT_EQ(c1.Label, "C1");
  EXPECT_EQ(c1.Chem_Symbol, "C");
  EXPECT_EQ(c1.Thermal_Type, "aniso");
  EXPECT_EQ(c1.U_Kind, "u_ij");
  EXPECT_NEAR(c1.X[0], 0.25, 1e-12);
  EXPECT_NEAR(c1.X[1], 11.0, 1e-12);  // free variables apply to occupations only
  EXPECT_DOUBLE_EQ(c1.Occ, 1.0);
  const std::array<double, 6> u = {0.02, 0.03, 0.04, 0.003, 0.002, 0.001};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(c1.U[k], u[k]) << k;
  EXPECT_NEAR(c1.Ueq, 0.03, 1e-9);  // cubic cell: mean of the diagonal
  EXPECT_NEAR(c1.Biso, 0.03 * Eight_Pi2, 1e-7);

  const auto& o1 = list.Atom[1];
  EXPECT_EQ(o1.Label, "O1LO");
  EXPECT_EQ(o1.Chem_Symbol, "O");
  EXPECT_EQ(o1.Thermal_Type, "isotr");
  EXPECT_DOUBLE_EQ(o1.Ueq, 0.05);

  const auto& c2 = list.Atom[2];
  EXPECT_NEAR(c2.Occ, 0.5, 1e-12);
  EXPECT_EQ(c2.Ueq, 0.0);
  EXPECT_EQ(c2.Thermal_Type, "isotr");
  const auto& c3 = list.Atom[3];
  EXPECT_EQ(c3.Occ, 0.0);
  EXPECT_EQ(c3.U_Kind, "u_ij");
}

TEST(ShelxAtoms, FreeVariablesAndRiding) {
  const auto list = atoms_of(
      {
          "H0 2 0.1 0.1 0.1 11 -1.5",  // first atom: stays -1.5
          "C1 1 0.1 0.2 0.3 21.0 0.05",
          "C2 1 0.1 0.2 0.3 -21.0 0.05",
          "C3 1 0.1 0.2 0.3 31.0 0.05",  // no third free variable: unchanged
          "H1 2 0.1 0.2 0.3 11 -1.2",    // rides on C3
          "H2 2 0.1 0.2 0.3 11 -1.5",    // skips H1, rides on C3
          "Q1 9 0.1 0.2 0.3 11 0.04",    // type beyond the list: blank symbol
      },
      {0.5, 0.7});
  ASSERT_EQ(list.N_Atoms, 7);
  EXPECT_DOUBLE_EQ(list.Atom[0].Ueq, -1.5);
  EXPECT_NEAR(list.Atom[1].Occ, 0.7, 1e-12);
  EXPECT_NEAR(list.Atom[2].Occ, -0.3, 1e-12);
  EXPECT_DOUBLE_EQ(list.Atom[3].Occ, 31.0);
  EXPECT_NEAR(list.Atom[4].Ueq, 0.06, 1e-12);
  EXPECT_NEAR(list.Atom[4].Biso, 0.06 * Eight_Pi2, 1e-9);
  EXPECT_NEAR(list.Atom[5].Ueq, 0.075, 1e-12);
  EXPECT_EQ(list.Atom[6].Chem_Symbol, "");
}

TEST(ShelxStructure, LatticeCodesGiveTheGroup) {
  struct Case {
    int latt;
    std::vector<std::string> symm;
    int multiplicity;
    int centred;  // 1 acentric, else centric
  };
  const std::vector<Case> cases = {
      {-1, {}, 1, 1},                          // P1
      {1, {}, 2, 2},                           // P-1
      {-1, {"-X,1/2+Y,-Z"}, 2, 1},             // P21
      {1, {"-X,1/2+Y,1/2-Z"}, 4, 2},           // P21/c
      {4, {}, 8, 2},                           // F-1
      {5, {}, 4, 2},
      {-7, {"-X,Y,-Z"}, 4, 1},                 // C2
      {2, {}, 4, 2},                           // I-1
      {3, {}, 6, 2},                           // R-3 seed: R centring with inversion
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"TITL t", "CELL 0.7 5 6 7 90 90 90",
                                      "LATT " + std::to_string(c.latt)};
    for (const auto& op : c.symm) lines.push_back("SYMM " + op);
    lines.insert(lines.end(), {"SFAC C", "UNIT 4", "FVAR 1.0", "C1 1 0.1 0.2 0.3 11 0.02"});
    const auto s = read_shx(lines);
    EXPECT_EQ(s.spg.Multiplicity, c.multiplicity) << "LATT " << c.latt;
    EXPECT_EQ(s.spg.Centred == 1, c.centred == 1) << "LATT " << c.latt;
    ASSERT_EQ(s.atoms.N_Atoms, 1) << "LATT " << c.latt;
    EXPECT_EQ(s.atoms.Atom[0].Mult, c.multiplicity) << "LATT " << c.latt;
  }
}

// A card is the first word of its line: a title or remark that names a card is no card.
TEST(ShelxStructure, CardsAreTheFirstWordOfTheirLine) {
  const std::vector<std::string> lines = {"TITL sample, latt 4", "LATT -1"};
  int start = 1, latt = 0;
  si::Get_Shx_Latt(lines, start, 2, latt);
  EXPECT_EQ(latt, -1);
  EXPECT_EQ(start, 2);
  // A remark on the cell before the CELL card.
  const auto s = read_shx({"TITL t", "REM cell 0.7 5.1 6.1 7.1 90 90 90",
                           "  cell 0.7 5 6 7 90 95 90", "REM LATT 4", "SFAC C",
                           "C1 1 0.1 0.2 0.3 11 0.02"});
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 5.0);
  EXPECT_DOUBLE_EQ(s.cell.cell_ang[1], 95.0);
  EXPECT_EQ(s.spg.Multiplicity, 2);  // no LATT card: code 1, P -1
  std::string title;
  start = 1;
  si::Get_Shx_Title({"REM TITL none", "TITL  the title  "}, start, 2, title);
  EXPECT_EQ(title, "the title");
  EXPECT_EQ(start, 2);
}

TEST(ShelxStructure, ResFileFromDisk) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("ksx_shelx_test_" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  const auto file = dir / "sample.res";
  {
    std::ofstream out(file);
    out << "TITL sample\n"
           "CELL 0.71073 5.0 6.0 7.0 90 100 90\n"
           "ZERR 2 0.001 0.002 0.003 0 0.02 0\n"
           "LATT 1\n"
           "SYMM -X, 1/2+Y, 1/2-Z\n"
           "SFAC C H\n"
           "UNIT 8 8\n"
           "L.S. 4\n"
           "FVAR 0.5 0.8\n"
           "C1 1 0.1 0.2 0.3 11.0 0.02 0.03 =\n"
           "   0.04 0.001 0.002 0.003\n"
           "H1 2 0.2 0.3 0.4 21.0 -1.2\n"
           "HKLF 4\n"
           "END\n";
  }
  si::File_Lines_Type f;
  si::Init_Err_Input();
  si::Read_File_Lines(file.string(), f);
  std::filesystem::remove_all(dir);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  const auto s = read_shx(f.Line);
  EXPECT_DOUBLE_EQ(s.cell.cell_len[1], 6.0);
  EXPECT_DOUBLE_EQ(s.cell.cell_ang[1], 100.0);
  EXPECT_DOUBLE_EQ(s.cell.cell_len_std[2], 0.003);
  EXPECT_DOUBLE_EQ(s.cell.cell_ang_std[1], 0.02);
  EXPECT_EQ(s.spg.Multiplicity, 4);
  ASSERT_EQ(s.atoms.N_Atoms, 2);
  const auto& c1 = s.atoms.Atom[0];
  EXPECT_EQ(c1.U_Kind, "beta");
  EXPECT_EQ(c1.Mult, 4);
  const auto betas = KSX_Crystal_Metrics::convert_u_betas({0.02, 0.03, 0.04, 0.003, 0.002, 0.001},
                                                           s.cell);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(c1.U[k], betas[k], 1e-12) << k;
  EXPECT_NEAR(c1.Biso, c1.Ueq * Eight_Pi2, 1e-12);
  const auto& h1 = s.atoms.Atom[1];
  EXPECT_NEAR(h1.Occ, 0.8, 1e-12);
  EXPECT_NEAR(h1.Ueq, 1.2 * c1.Ueq, 1e-12);
  EXPECT_NEAR(h1.Biso, h1.Ueq * Eight_Pi2, 1e-9);
}

TEST(ShelxStructure, MissingCardsAndTruncatedLines) {
  // No LATT, no SYMM, no FVAR: P-1 and defaults; truncated lines are skipped.
  const auto s = read_shx({"TITL broken", "CELL 0.7 5 6 7 90 90 90", "SFAC C", "C1 1 0.1",
                           "C2 1 0.1 0.2 0.3 11 0.02 0.03 =", "C3 1 0.1 0.2 0.3 11 0.02", "C4",
                           "C5 1 0.1 0.2 0.3 11 0.02"});
  EXPECT_EQ(s.spg.Multiplicity, 2);
  ASSERT_EQ(s.atoms.N_Atoms, 1);  // C2 takes the C3 line with it
  EXPECT_EQ(s.atoms.Atom[0].Label, "C5");
  EXPECT_FALSE(si::Input_Error);

  // Without a CELL card the structure is refused with a message.
  const auto nocell = read_shx({"TITL broken", "SFAC C", "C5 1 0.1 0.2 0.3 11 0.02"});
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, " => No CELL card with six constants in the SHELX lines");
  EXPECT_EQ(nocell.atoms.N_Atoms, 0);

  const auto empty = read_shx({});
  EXPECT_EQ(empty.atoms.N_Atoms, 0);
}

// The reader never clears the input error state: an error the caller left set stands, and the
// reading ends after the atoms, before their multiplicities and displacements are set.
TEST(ShelxStructure, ErrorLeftByTheCallerStands) {
  si::Input_Error = true;
  si::Input_Error_Text = " => an earlier failure";
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
  const std::vector<std::string> lines = {"CELL 0.7 5 6 7 90 90 90", "LATT 1", "SFAC C",
                                          "C1 1 0.1 0.2 0.3 11 0.02"};
  si::Read_Shx_Structure(lines, static_cast<int>(lines.size()), cell, spg, atoms);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, " => an earlier failure");
  ASSERT_EQ(atoms.N_Atoms, 1);
  EXPECT_EQ(atoms.Atom[0].Mult, 1);  // the default: not set from the group
  EXPECT_DOUBLE_EQ(atoms.Atom[0].Biso, 0.0);
  si::Init_Err_Input();
}

TEST(ShelxStructure, BadOrTooManyOperatorsDoNotCrash) {
  // An unreadable operator leaves the symmetry module's error set; 200 cards fill the operator
  // array without writing past it. The atoms are read either way.
  std::vector<std::string> bad = {"CELL 0.7 5 6 7 90 90 90", "LATT -1", "SYMM garbage",
                                  "SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"};
  auto s = read_shx(bad);
  EXPECT_TRUE(KSX_Crystallographic_Symmetry::Symm_Error);
  EXPECT_FALSE(si::Input_Error);  // the group's failure is the symmetry module's to report
  EXPECT_EQ(s.atoms.N_Atoms, 1);

  std::vector<std::string> many = {"CELL 0.7 5 6 7 90 90 90", "LATT 4"};
  for (int k = 0; k < 200; ++k) many.push_back("SYMM -X,-Y,Z");
  many.insert(many.end(), {"SFAC C", "C1 1 0.1 0.2 0.3 11 0.02"});
  s = read_shx(many);
  EXPECT_EQ(s.atoms.N_Atoms, 1);
}

TEST(ShelxStructure, CoordinateBeyondTheRangeOfRealsIsNoAtom) {
  // "1e999" reads as no number: the line is no atom line, and no infinite position reaches the
  // multiplicity of the site.
  const auto s = read_shx({"CELL 0.7 5 6 7 90 90 90", "LATT 1", "SFAC C",
                           "C1 1 1e999 0.2 0.3 11 0.02", "C2 1 0.1 0.2 0.3 11 0.02"});
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  EXPECT_EQ(s.atoms.Atom[0].Label, "C2");
  EXPECT_EQ(s.atoms.Atom[0].Mult, 2);
}
