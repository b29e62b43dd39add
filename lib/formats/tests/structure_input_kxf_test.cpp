// KXF item readers and the module's error state and file loading.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "tests/scratch_folders.h"

namespace si = KSX_Structure_Input;

// The shortest accepted atom line holds the keyword, a label, a species and three coordinates. The
// values not given come out as zero, and Info as the text "None" rather than an empty string.
TEST(StructureInputKxf, AtomLineMinimal) {
  std::string line = "ATOM O1 O 0.1 0.2 0.3";
  si::Xtal_Atom_Type a;
  si::Get_KXF_Atom_Line(line, a);
  EXPECT_FALSE(si::Input_Error);
  EXPECT_EQ(a.Label, "O1");
  EXPECT_EQ(a.Chem_Symbol, "O");
  EXPECT_DOUBLE_EQ(a.X[0], 0.1);
  EXPECT_DOUBLE_EQ(a.X[2], 0.3);
  EXPECT_DOUBLE_EQ(a.Biso, 0.0);
  EXPECT_DOUBLE_EQ(a.Occ, 0.0);
  EXPECT_DOUBLE_EQ(a.Charge, 0.0);
  EXPECT_EQ(a.Info, "None");
}

// A number in brackets is the uncertainty in units of the last decimal written: 0.1234(5) gives 5
// x 0.0001 = 0.0005, and 0.7(1) gives 0.1. A number without brackets gets a sigma of zero. Info
// takes the text after "#" as it stands, its leading blank included.
TEST(StructureInputKxf, AtomLineSpeciesChargeInfoAndSigmas) {
  std::string line = "Atom Fe1long Fe3+ 0.1234(5) 0.25 0.5 0.7(1) 0.5 # high spin";
  si::Xtal_Atom_Type a;
  si::Get_KXF_Atom_Line(line, a);
  EXPECT_FALSE(si::Input_Error);
  EXPECT_EQ(a.Label, "Fe1lo");  // five characters kept
  EXPECT_EQ(a.Chem_Symbol, "Fe");
  EXPECT_EQ(a.Species, "Fe3+");
  EXPECT_DOUBLE_EQ(a.Charge, 3.0);
  EXPECT_DOUBLE_EQ(a.X[0], 0.1234);
  EXPECT_NEAR(a.X_Sigma[0], 0.0005, 1e-12);
  EXPECT_DOUBLE_EQ(a.X_Sigma[1], 0.0);
  EXPECT_DOUBLE_EQ(a.Biso, 0.7);
  EXPECT_NEAR(a.Biso_Sigma, 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(a.Occ, 0.5);
  EXPECT_EQ(a.Info, " high spin");
}

// The charge needs a digit beside the sign, in either order. A bare sign counts as no charge, so
// Na+ gives 0 and not 1.
TEST(StructureInputKxf, ChargeFromSpecies) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"Fe3+", 3}, {"Fe+3", 3}, {"O2-", -2}, {"O-2", -2}, {"Cl1-", -1}, {"Na+", 0}, {"Si", 0}};
  for (const auto& [species, charge] : cases) {
    std::string line = "ATOM X1 " + species + " 0 0 0";
    si::Xtal_Atom_Type a;
    si::Get_KXF_Atom_Line(line, a);
    EXPECT_DOUBLE_EQ(a.Charge, charge) << species;
  }
  // An explicit charge wins over the species.
  std::string line = "ATOM X1 Fe3+ 0 0 0 1 1 0 2";
  // The seventh number after the species is the charge. In 0 0 0 1 1 0 2 that is the final 2,
  // which replaces the 3 of Fe3+.
  si::Xtal_Atom_Type a;
  si::Get_KXF_Atom_Line(line, a);
  EXPECT_DOUBLE_EQ(a.Charge, 2.0);
}

TEST(StructureInputKxf, AtomLineErrors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ATOX O1 O 0 0 0", " Error reading the ATOM keyword"},
      {"ATOM O1 O", "Error reading parameters of atom:O1        "},
      {"ATOM O1 O 0.5", "Error reading Coordinates of atom:O1        "},
      {"ATOM O1 O 0.5 0.2 # x", "Error reading Coordinates of atom:O1        "},
      // The word that holds the "#" ends the numbers, the digits before it included.
      {"ATOM O1 O 0.5 0.2 0.3# x", "Error reading Coordinates of atom:O1        "},
      // A coordinate beyond the range of reals gives no position.
      {"ATOM O1 O 0.5 1e999 0.1 0.5", "Error reading Coordinates of atom:O1        "},
  };
  for (const auto& [text, message] : cases) {
    std::string line = text;
    si::Xtal_Atom_Type a;
    si::Get_KXF_Atom_Line(line, a);
    EXPECT_TRUE(si::Input_Error) << text;
    // The match is exact, so the blanks that pad the label at the end of a message are part of
    // what is checked.
    EXPECT_EQ(si::Input_Error_Text, message) << text;
  }
  // More numbers than the reader keeps: the first ones count.
  std::string line = "ATOM O1 O 1 2 3 4 5 6 7 8 9 10 11 12";
  si::Xtal_Atom_Type a;
  si::Get_KXF_Atom_Line(line, a);
  // The last case of the loop left the error state set. Finding it unset here shows that the atom
  // reader clears it itself, so one bad line does not taint the next.
  EXPECT_FALSE(si::Input_Error);
  EXPECT_DOUBLE_EQ(a.Charge, 7.0);
}

// A longer word such as CELLS passes as the keyword, but the line must hold exactly six numbers.
TEST(StructureInputKxf, CellLine) {
  std::string line = "CELLS 5 6 7 90 100 90";
  std::array<double, 6> c{};
  si::Get_KXF_Cell_Line(line, c);
  EXPECT_FALSE(si::Input_Error);
  EXPECT_DOUBLE_EQ(c[4], 100.0);
  std::array<double, 6> keep{1, 1, 1, 1, 1, 1};
  line = "CELL 5 6 7 90 100 90 11";
  si::Get_KXF_Cell_Line(line, keep);
  EXPECT_EQ(si::Input_Error_Text, " Error reading the Cell Parameters");
  // The seventh number made the line invalid, and the caller's array keeps its ones instead of
  // taking the first six.
  EXPECT_DOUBLE_EQ(keep[0], 1.0);
  line = "SPGR P 1";
  si::Get_KXF_Cell_Line(line, keep);
  EXPECT_EQ(si::Input_Error_Text, " Error reading the CELL keyword");
}

// Line bounds count from 1 and include both ends, so 1 to 7 ends at the C1 line and its B_IJ line
// is the eighth. Of the four atoms only Fe1 and C1 survive.
TEST(StructureInputKxf, AtomListWithAnisoLines) {
  const std::vector<std::string> lines = {
      "TITLE test",
      "ATOM Fe1 Fe 0 0 0 0.5 1",
      "U_IJ 0.01 0.02 0.03 0.001 0.002 0.003",
      "ATOM O1 O 0.1 0.1 0.1",
      "U_IJ 0.01 0.02 0.03 0.001 0.002",  // five numbers: O1 is dropped
      "  ATOM N1 N 0.2 0.2 0.2",          // indented: not read
      "ATOM C1 C 0.3 0.3 0.3",
      "B_IJ 1 2 3 0 0 0"};
  si::Xtal_Atom_List_Type list;  // no records: the reader makes room
  si::Get_KXF_Atom_List(lines, 1, 7, list);
  ASSERT_EQ(list.N_Atoms, 2);
  EXPECT_EQ(list.Atom[0].Label, "Fe1");
  EXPECT_EQ(list.Atom[0].Thermal_Type, "aniso");
  EXPECT_EQ(list.Atom[0].U_Kind, "u_ij");
  EXPECT_DOUBLE_EQ(list.Atom[0].U[2], 0.03);
  EXPECT_DOUBLE_EQ(list.Atom[0].U[5], 0.003);
  // The anisotropic line after the range's last line is still read.
  EXPECT_EQ(list.Atom[1].Label, "C1");
  EXPECT_EQ(list.Atom[1].U_Kind, "b_ij");
  EXPECT_DOUBLE_EQ(list.Atom[1].U[1], 2.0);
}

// The kind is stored even when the numbers are too few, while Thermal_Type stays "isotr". Code
// that wants to know whether U holds values must look at Thermal_Type, not U_Kind.
TEST(StructureInputKxf, AnisoLineError) {
  si::Xtal_Atom_Type a;
  a.Label = "O1";
  si::Get_KXF_Aniso_Line("BETA 1 2 3", a, "beta");
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text,
            "  Error reading the anisotropic thermal parameters of atom:O1        ");
  EXPECT_EQ(a.U_Kind, "beta");
  EXPECT_EQ(a.Thermal_Type, "isotr");
}

// The set starts with room for one point and a stale tag of 9. The reader makes room for the
// second point, resets the tag and skips the bad line without leaving a gap.
TEST(StructureInputKxf, PointSet) {
  const std::vector<std::string> lines = {"ATOM A1 O 0.1 0.2 0.3", "ATOM bad O 1",
                                          "ATOM B2 C 0.5 0.5 0.5"};
  si::Point_Set_Type p;
  p.Point_Name.resize(1);
  p.Point_Tag.assign(1, 9);
  p.Point_X = ksx::Matrix<double>(3, 1);
  si::Get_KXF_Point_Set(lines, 1, 3, p);
  ASSERT_EQ(p.N_Points, 2);
  EXPECT_EQ(p.Point_Name[1], "B2");
  EXPECT_EQ(p.Point_Tag[0], 0);
  // Point_X counts from 1, with the coordinate as row and the point as column, so (2, 1) is y of
  // A1. Point_Name and Point_Tag count from 0.
  EXPECT_DOUBLE_EQ(p.Point_X(2, 1), 0.2);
  EXPECT_DOUBLE_EQ(p.Point_X(3, 2), 0.5);
}

TEST(StructureInputKxf, RangeReaders) {
  const std::vector<std::string> lines = {
      "! comment cell 1 2 3", "Title unitcell of something", "CELL 5.4309(2) 5.4309 5.4309 90 90 90",
      "WAVE 1.5406 1.5444", "RNGSL 0.8", "SPGR", "SPACEG 62",
      "TRANS 0 1 0 1 0 0 0 0 -1 0.5 0 0"};
  std::array<double, 6> c{};
  // The substring "cell" in the title matches first: no numbers there.
  si::Get_KXF_Cell_Values(lines, 1, 8, c);
  EXPECT_EQ(si::Input_Error_Text, " Bad Cell Parameters...");
  const std::vector<std::string> plain = {"cell 4 5 6 90 91 92"};
  si::Get_KXF_Cell_Values(plain, 1, 1, c);
  EXPECT_FALSE(si::Input_Error);
  EXPECT_EQ(c, (std::array<double, 6>{4, 5, 6, 90, 91, 92}));

  si::Cell_Type cell;
  si::Get_KXF_Cell(lines, 3, 99, cell);
  EXPECT_FALSE(si::Input_Error);
  EXPECT_DOUBLE_EQ(cell.cell_len[0], 5.4309);
  EXPECT_NEAR(cell.cell_len_std[0], 0.0002, 1e-12);
  EXPECT_NEAR(cell.cell_volume, 5.4309 * 5.4309 * 5.4309, 1e-6);

  double l1 = 0, l2 = 0, r = 0;
  si::Get_KXF_Wave(lines, 1, 8, l1, l2, r);
  EXPECT_DOUBLE_EQ(l1, 1.5406);
  EXPECT_DOUBLE_EQ(l2, 1.5444);
  EXPECT_DOUBLE_EQ(r, 0.5);
  si::Get_KXF_Wave(lines, 5, 8, l1, l2, r);
  EXPECT_DOUBLE_EQ(l1, 1.54056);
  EXPECT_DOUBLE_EQ(l2, 1.54056);
  EXPECT_DOUBLE_EQ(r, 0.0);

  double s1 = -1, s2 = -1;
  // A single number is taken as the upper limit, and the lower one becomes 0.
  si::Get_KXF_Rngsl(lines, 1, 8, s1, s2);
  EXPECT_DOUBLE_EQ(s1, 0.0);
  EXPECT_DOUBLE_EQ(s2, 0.8);

  std::string spg;
  si::Get_KXF_Spgr(lines, 1, 8, spg);
  EXPECT_FALSE(si::Input_Error);
  EXPECT_EQ(spg, "62");
  si::Get_KXF_Spgr(lines, 1, 5, spg, "yes");
  EXPECT_EQ(si::Input_Error_Text, " Problems reading the Space Group symbol/number");

  std::array<std::array<double, 3>, 3> m{};
  std::array<double, 3> o{};
  // The twelve numbers are the matrix row by row, then the origin.
  si::Get_KXF_Trans(lines, 1, 8, m, o);
  EXPECT_FALSE(si::Input_Error);
  EXPECT_EQ(m[0], (std::array<double, 3>{0, 1, 0}));
  EXPECT_EQ(m[2], (std::array<double, 3>{0, 0, -1}));
  EXPECT_EQ(o, (std::array<double, 3>{0.5, 0, 0}));
  const std::vector<std::string> short_trans = {"TRANS 1 0 0 0 1 0 0 0 1"};
  // Nine numbers lack the origin, so the line is refused and the matrix from the previous call
  // stays.
  si::Get_KXF_Trans(short_trans, 1, 1, m, o);
  EXPECT_EQ(si::Input_Error_Text, " Bad matrix/origin setting...");
  EXPECT_EQ(m[0], (std::array<double, 3>{0, 1, 0}));
}

TEST(StructureInputKxf, ReadFileLines) {
  // The process number in the name keeps test runs at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("ksx_structure_input_lines_" + std::to_string(::getpid()) + ".kxf");
  scratch_folders::removed_after(path);
  {
    // The inner block closes the stream, so the text is on disk before it is read.
    std::ofstream f(path);
    f << "TITLE x\n" << std::string(300, 'a') << "\nEND\n";
  }
  si::File_Lines_Type fl;
  si::Init_Err_Input();
  // Blanks after the file name are ignored. The line of 300 characters is cut to 256.
  si::Read_File_Lines(path.string() + "  ", fl);
  EXPECT_FALSE(si::Input_Error);
  ASSERT_EQ(fl.N_Lines, 3);
  EXPECT_EQ(fl.Line[1].size(), 256u);
  EXPECT_EQ(fl.Line[2], "END");
  std::filesystem::remove(path);
  // The file is gone now, and the three lines held from the first read must be dropped too.
  si::Read_File_Lines(path.string(), fl);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, "The file " + path.string() + " contains nothing");
  EXPECT_EQ(fl.N_Lines, 0);
  EXPECT_TRUE(fl.Line.empty());
  // A good read leaves the error state as it was: the caller clears it.
  {
    std::ofstream f(path);
    f << "END\n";
  }
  si::Read_File_Lines(path.string(), fl);
  EXPECT_EQ(fl.N_Lines, 1);
  EXPECT_TRUE(si::Input_Error);
  // The error state is shared by the whole module, so it is cleared before other tests run.
  si::Init_Err_Input();
  std::filesystem::remove(path);
}
