// Molecule blocks read from lines in memory and from an open file, and free atoms.
#include <gtest/gtest.h>

#include <filesystem>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules_test_support.h"
#include "text/file_units.h"

namespace {

namespace mc = KSX_Molecular_Crystals;
namespace fu = file_units;
using namespace mol_test;

// Keeps the record together with the line number, which the reader takes as its starting point and
// moves forward.
struct Read {
  mc::Molecule_Type mol;
  int start = 1;
};

// Line numbers count from 1, so the size of the vector is also the number of its last line. Errors
// are not returned: callers look at the namespace's error flag straight after the call.
Read read_lines(const std::vector<std::string>& lines, int start = 1) {
  Read r;
  r.start = start;
  mc::Read_Molecule_Lines(lines, r.start, static_cast<int>(lines.size()), r.mol);
  return r;
}

TEST(MoleculeBlock, ExtendedBlockWithTensorsAndCodes) {
  // The order of an extended block is fixed: header, position with angles, rotation and thermal
  // words, their codes, then for each selected tensor a line of values and a line of codes, and
  // last the atoms. Comment lines may stand between them.
  const std::vector<std::string> lines = {
      "TITLE water",
      "  molex 3 \"my water\" cartesian ! three atoms",
      "! a comment line inside the block",
      "0.1 0.2 0.3 10 20 30 euler TLS",
      "1 2 3 4 5 6",
      "0.01 0.02 0.03 0.004 0.005 0.006",
      "11 12 13 14 15 16",
      "0.1 0.2 0.3 0.4 0.5 0.6",
      "21 22 23 24 25 26",
      "1 2 3 4 5 6 7 8 9",
      "31 32 33 34 35 36 37 38 39",
      "O1longer Oxxxx 0 0 0",
      "H1 H 0.96 0 0 1 0 0 1.5 0.9 vary",
      "! comment before the codes",
      "1 2 3 4 5",
      "H2 H -0.24 0.93 0 1 2 0 ! comment",
      "trailing"};
  const Read r = read_lines(lines);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  const mc::Molecule_Type& m = r.mol;
  EXPECT_EQ(r.start, 16);
  EXPECT_EQ(m.Molecule_Name, "my water");
  EXPECT_EQ(m.Coordinates_Type, "C");
  EXPECT_EQ(m.Rotation_Type, "E");
  EXPECT_EQ(m.Thermal_Type, "TLS");
  EXPECT_EQ(m.Centre, (Vec3{0.1, 0.2, 0.3}));
  // The six codes are split in halves, 1 to 3 for the centre and 4 to 6 for the orientation.
  EXPECT_EQ(m.Orientation_Codes, (Vec3{4, 5, 6}));
  EXPECT_EQ(m.L_Codes[5], 26.0);
  // The nine S numbers fill the tensor row by row, so the fourth number lands in the second row,
  // first column.
  EXPECT_EQ(m.S_Tensor[1][0], 4.0);
  EXPECT_EQ(m.S_Codes[2][2], 39.0);
  EXPECT_TRUE(m.In_Crystal);
  EXPECT_TRUE(m.Euler_Matrix_Set);
  mc::Mat3 e{};
  mc::Euler_Matrix_From_Angles("E", 10, 20, 30, e);
  EXPECT_EQ(m.Euler_Matrix, e);
  // Labels are cut to six characters and species to four, without an error.
  EXPECT_EQ(m.Atom_Label[0], "O1long");
  EXPECT_EQ(m.Atom_Species[0], "Oxxx");
  // An atom line that ends after the coordinates leaves Biso at 0.5 and the occupancy at 1.
  EXPECT_EQ(m.Atom_Biso[0], 0.5);
  EXPECT_EQ(m.Atom_Occ[0], 1.0);
  // After the coordinates come the three connectivity numbers, then Biso and occupancy. The word
  // VARY at the end, in either case, makes the next line that is not a comment the codes line:
  // three for the coordinates, one for Biso, one for occupancy.
  EXPECT_EQ(m.Atom_Biso[1], 1.5);
  EXPECT_EQ(m.Atom_Occ[1], 0.9);
  EXPECT_EQ(m.Atom_Coord_Codes[1], (Vec3{1, 2, 3}));
  EXPECT_EQ(m.Atom_Occ_Codes[1], 5.0);
  EXPECT_EQ(m.Atom_Connectivity[2], (std::array<int, 3>{1, 2, 0}));
  EXPECT_TRUE(m.Connectivity_Set);
}

TEST(MoleculeBlock, AtomLinesAndTheirDefaults) {
  struct Row {
    const char* atom;
    Vec3 coord;
    double biso, occ;
  };
  // Numbers are read from the left until a word is not a plain number, and the rest keep their
  // defaults. So abc hides the 4.0 behind it, and a leading plus sign or a bracketed deviation on
  // x leaves all three coordinates at 0. In the second row 0.8 is the seventh number and so
  // becomes Biso. A blank atom line still counts as an atom.
  const Row rows[] = {{"O1 O 1.0 2.0", {1, 2, 0}, 0.5, 1.0},
                      {"O1 O 1.0 2.0 3.0 0 0 0 0.8", {1, 2, 3}, 0.8, 1.0},
                      {"O1 O 1.0 2.0 abc 4.0", {1, 2, 0}, 0.5, 1.0},
                      {"O1 O +1.0 2.0 3.0", {0, 0, 0}, 0.5, 1.0},
                      {"O1 O 1.0(2) 2.0 3.0", {0, 0, 0}, 0.5, 1.0},
                      {"", {0, 0, 0}, 0.5, 1.0}};
  for (const auto& row : rows) {
    const Read r = read_lines({"MOLE 1 w F", row.atom});
    ASSERT_FALSE(mc::Molecule_Error) << row.atom << ": " << mc::Molecule_Error_Text;
    EXPECT_EQ(r.mol.Atom_Coord[0], row.coord) << row.atom;
    EXPECT_EQ(r.mol.Atom_Biso[0], row.biso);
    EXPECT_EQ(r.mol.Atom_Occ[0], row.occ);
  }
}

TEST(MoleculeBlock, Errors) {
  struct Row {
    std::vector<std::string> lines;
    const char* message;
  };
  // The messages are compared whole, trailing blanks included. Limits at work here: a header has
  // exactly four words once its comment is removed, an atom line has at most eight numbers, and
  // four codes are refused where three or five are read. In a Z-matrix a reference must point to
  // an earlier atom, so atom 3 may not name 3, and atom 4 needs all three references, so 1 2 0
  // fails.
  const std::vector<Row> rows = {
      {{"CELL 1 1 1 90 90 90"}, "Not found Molecule"},
      {{"MOLE 3 water F extra"}, "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! "},
      {{"MOLE 0 water F"}, "Error reading the number of atoms in a molecule: MOLE 0 water F"},
      {{"MOLE x water F ! c"}, "Error reading the number of atoms in a molecule: MOLE x water F"},
      {{"MOLE 3 water Q"}, "Coordinates Type for Molecule Unknown! "},
      {{"MOLE 2 water F", "O1 O"}, "Error reading Molecule information! "},
      {{"MOLEX 1 water F", "0 0 0 0 0 0 P"}, "Error reading the position and angles of the molecule: water"},
      {{"MOLEX 1 water F", "0 0 0 0 0 0 P T", "0 0 0 0 0"}, "Error reading the position and angles of the molecule: water"},
      {{"MOLEX 1 water F", "0 0 0 0 0 0 P T", "0 0 0 0 0 0", "1 2 3"}, "Error reading the tensor T of the molecule: water"},
      {{"MOLEX 1 water F", "0 0 0 0 0 0 P xxS", "0 0 0 0 0 0", "1 2 3 4 5 6 7 8 9", "1"}, "Error reading the code of tensor S of the molecule: water"},
      {{"MOLE 1 water F", "O1 O VARY"}, "Error reading Molecule information (II)! "},
      {{"MOLE 1 water F", "O1 O 1 2 3 4 5 6 7 8 9"}, "Error reading the atoms in the molecule: water"},
      {{"MOLE 1 water F", "O1 O 1 2 3 VARY", "1 2 3 4"}, "Error reading the refinement codes of atoms in the molecule: water"},
      {{"MOLE 1 water F", "O1 O 1 2 3 VARY"}, "Error reading the refinement codes of atoms in the molecule: water"},
      {{"MOLE 4 water Z", "O1 O 0 0 0", "H1 H 1 0 0", "H2 H 1 90 0 2 1 0", "H3 H 1 90 0 1 2 0"},
       "The Z-matrix connectivity is wrong: 1 90 0 1 2 0"},
      {{"MOLE 3 water Z", "O1 O 0 0 0", "H1 H 1 0 0", "H2 H 1 90 0 3 1 0"}, "The Z-matrix connectivity is wrong: 1 90 0 3 1 0"},
  };
  for (const auto& row : rows) {
    // The returned record is dropped, as the error flag and text are what this loop checks.
    read_lines(row.lines);
    EXPECT_TRUE(mc::Molecule_Error) << row.lines[0];
    EXPECT_EQ(mc::Molecule_Error_Text, row.message) << row.lines.back();
  }
  // What survives: the record is sized and named before the type is read.
  const Read r = read_lines({"MOLE 3 water Q"});
  EXPECT_EQ(r.mol.N_Atoms, 3);
  EXPECT_EQ(r.mol.Molecule_Name, "water");
}

TEST(MoleculeBlock, ConnectivityRuleAndTheFlag) {
  // A Z-matrix atom 2 without references gets N1 = 1; a Cartesian block without connectivity
  // reads but is not connected.
  Read r = read_lines({"MOLE 3 water Z", "O1 O 0 0 0", "H1 H 1.0 0 0", "H2 H 1 90 0 2 1 0"});
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_EQ(r.mol.Atom_Connectivity[1], (std::array<int, 3>{1, 0, 0}));
  r = read_lines({"MOLE 3 water C", "O1 O 0 0 0", "H1 H 1.0 0 0", "H2 H 0 1 0"});
  EXPECT_FALSE(mc::Molecule_Error);
  EXPECT_FALSE(r.mol.Connectivity_Set);
  // Two atoms count as connected even with no references given, while the three Cartesian atoms
  // above do not.
  r = read_lines({"MOLE 2 water C", "O1 O 0 0 0", "H1 H 1.0 0 0"});
  EXPECT_TRUE(r.mol.Connectivity_Set);
  // Rotation letters and thermal types.
  struct Row {
    const char* rot;
    const char* thermal;
    const char* stored_rot;
    // Two lines for each tensor that is read, values and then codes. The filler lines carry six
    // numbers, which suits T and L but not S, which takes nine.
    int tensor_lines;
  };
  // The thermal letters are matched by position after being raised to upper case: tl selects T and
  // L, while in LS neither letter is in its own place, so no tensor lines are read. The rotation
  // word is stored as one letter, and 1 is stored as P.
  for (const Row& row : {Row{"euler", "tl", "E", 4}, Row{"polar", "LS", "P", 0}, Row{"1", "T", "P", 2}}) {
    std::vector<std::string> lines = {"MOLEX 1 w F", std::string("0 0 0 0 0 0 ") + row.rot + " " + row.thermal,
                                      "0 0 0 0 0 0"};
    for (int k = 0; k < row.tensor_lines; ++k) lines.push_back("1 2 3 4 5 6");
    lines.push_back("O1 O 0.1 0.2 0.3");
    r = read_lines(lines);
    ASSERT_FALSE(mc::Molecule_Error) << row.thermal << ": " << mc::Molecule_Error_Text;
    EXPECT_EQ(r.mol.Rotation_Type, row.stored_rot);
    // This also checks the number of tensor lines: had the reader taken one too many or too few,
    // the atom line would not be the one read here.
    EXPECT_EQ(r.mol.Atom_Coord[0], (Vec3{0.1, 0.2, 0.3}));
  }
}

// Each test writes its own text to a file and reads it through one fixed unit; TearDown closes the
// unit before the file is removed.
class FileReaders : public ::testing::Test {
 protected:
  void open(const std::string& text) {
    path = temp_path(::testing::UnitTest::GetInstance()->current_test_info()->name());
    write_file(path, text);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(fu::open(Unit, path, fu::Mode::Read), fu::IO_OK);
  }
  void TearDown() override {
    fu::close(Unit);
    std::filesystem::remove(path);
  }
  static constexpr int Unit = 57;
  std::string path;
};

TEST_F(FileReaders, MoleculeBlocksOneAfterAnother) {
  // The first two lines must be passed over, the commented MOLE among them. The first block has
  // codes after its atom, so stopping at "after first" shows that the codes line was consumed. The
  // second header is indented and in lower case, and its count of 4 leaves A5 outside the block.
  open("some text\n! MOLE 1 commented F\nMOLE 1 first C\nA1 C 1 2 3 VARY\n1 1 1\nafter first\n"
       "  molex 4 second z\n0 0 0 0 0 0 P NONE\n0 0 0 0 0 0\n"
       "A1 C 0 0 0\nA2 C 1.5 0 0\nA3 C 1.5 110 190 1 2 0\nA4 C 1.5 110 600 3 1 2\n"
       "A5 C 1.5 110 -190\nlast line\n");
  mc::Molecule_Type m;
  mc::Read_Molecule_Unit(Unit, m);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_EQ(m.Molecule_Name, "first");
  EXPECT_EQ(m.Atom_Coord_Codes[0], (Vec3{1, 1, 1}));
  std::string next;
  fu::read_line(Unit, next);
  EXPECT_EQ(next, "after first");
  // Torsions of the Z-matrix block are brought back by one turn; the file stands after it.
  mc::Read_Molecule_Unit(Unit, m);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_TRUE(m.In_Crystal);
  // 190 - 360 = -170. Just one turn is taken off, so 600 becomes 240 and not -120.
  EXPECT_EQ(m.Atom_Coord[2][2], -170.0);
  EXPECT_EQ(m.Atom_Coord[3][2], 240.0);
  fu::read_line(Unit, next);
  EXPECT_EQ(next, "A5 C 1.5 110 -190");
  // The test itself has read the A5 line, so the search starts at "last line" and reaches the end
  // of the file without a header.
  mc::Read_Molecule_Unit(Unit, m);
  EXPECT_EQ(mc::Molecule_Error_Text, "Molecule not found in file! ");
}

TEST_F(FileReaders, FileBlockOfMoreThanFourWords) {
  // The line starts with the letters of MOLE, so it is taken for a header and refused for its five
  // words instead of being skipped as text.
  open("Molecular crystal of some thing\n");
  mc::Molecule_Type m;
  mc::Read_Molecule_Unit(Unit, m);
  EXPECT_EQ(mc::Molecule_Error_Text,
            "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ");
}

TEST_F(FileReaders, FreeAtoms) {
  // The count 2.9 is cut to 2, not rounded. The 0.5 stands after VARY and is not taken as Biso,
  // which stays at 0.
  open("title\nAtoms 2.9\nFe1 Fe3+ 0.1 0.2 0.3\nO1 O 0.1 0.2 0.3 VARY 0.5\n! codes\n1 2 3\n");
  // One atom is passed in where two are announced: the reader has to enlarge the vector and still
  // keep what the first atom held.
  std::vector<mc::Xtal_Atom_Type> atoms(1);
  atoms[0].Biso_Code = 7;
  int n = -5;
  mc::Read_Free_Atoms(Unit, atoms, n);
  ASSERT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  ASSERT_EQ(n, 2);
  ASSERT_EQ(atoms.size(), 2u);
  EXPECT_EQ(atoms[0].Chem_Symbol, "Fe");
  EXPECT_EQ(atoms[0].X, (Vec3{0.1, 0.2, 0.3}));
  // Free atoms default to a Biso of 0, unlike the atoms of a molecule block, which get 0.5.
  EXPECT_EQ(atoms[0].Biso, 0.0);
  EXPECT_EQ(atoms[0].Occ, 1.0);
  EXPECT_EQ(atoms[0].Biso_Code, 7.0);  // codes not read keep the caller's values
  EXPECT_EQ(atoms[1].Biso, 0.0);
  EXPECT_EQ(atoms[1].X_Code, (Vec3{1, 2, 3}));
}

TEST_F(FileReaders, FreeAtomErrors) {
  struct Row {
    const char* text;
    const char* message;
    int count;
  };
  // The count is 0 as long as the number itself is not read, and two numbers on the ATOM line are
  // as bad as none. Once read it stays as announced: 3 is returned although only two atom lines
  // follow.
  const Row rows[] = {{"nothing here\n", "Atoms Information not found in file! ", 0},
                      {"ATOM 3 4\n", "Number of Free atoms not found in file! ", 0},
                      {"ATOM 3\nO1 O 0 0 0\nO2 O 0 0 0\n", "Free atoms Information was incomplete ", 3},
                      {"ATOM 1\nO1 O 0 0 0 vary\n1 2 3 4\n", "Error reading the refinement codes of free atoms  ", 1}};
  for (const auto& row : rows) {
    // The unit number is the same for each row, so the file of the row before is closed before the
    // next one is opened.
    fu::close(Unit);
    open(row.text);
    std::vector<mc::Xtal_Atom_Type> atoms;
    int n = 0;
    mc::Read_Free_Atoms(Unit, atoms, n);
    EXPECT_EQ(mc::Molecule_Error_Text, row.message) << row.text;
    EXPECT_EQ(n, row.count);
  }
  fu::close(Unit);
  // A count of zero is valid input, not an error, and it replaces the 5 the caller passed in.
  open("ATOM 0\n");
  std::vector<mc::Xtal_Atom_Type> atoms;
  int n = 5;
  mc::Read_Free_Atoms(Unit, atoms, n);
  EXPECT_FALSE(mc::Molecule_Error);
  EXPECT_EQ(n, 0);
}

}  // namespace

namespace {

TEST(MoleculeBlock, CountsAndLineNumbersBeyondTheInputAreRefused) {
  namespace mc = KSX_Molecular_Crystals;
  // A count far beyond the two lines present has to be refused with an ordinary error, leaving the
  // record at 0 atoms.
  const std::vector<std::string> lines = {"MOLE 2000000000 big C", "A1 C 0 0 0"};
  mc::Molecule_Type m;
  int start = 0;  // taken as line 1
  mc::Read_Molecule_Lines(lines, start, 50, m);
  EXPECT_EQ(mc::Molecule_Error_Text, "Error reading Molecule information! ");
  EXPECT_EQ(m.N_Atoms, 0);
  start = 1;
  mc::Read_Molecule_Lines({"MOLE 2 two C", "A1 C 0 0 0", "A2 C 1 0 0"}, start, 50, m);
  // The error of the call before is gone without a reset by the test: the reader clears the flag
  // itself.
  EXPECT_FALSE(mc::Molecule_Error) << mc::Molecule_Error_Text;
  EXPECT_EQ(start, 3);
}

}  // namespace
