/*
 * Fills the current job with small phases, writes them as structure files for a viewer and
 * compares the lines read back. The first three tests go through write_phase, which sends one
 * phase to unit 140; the last calls Write_Structure_Files and checks which files a run leaves.
 * Input travels through the global job, so a test builds its Small_Model first and then overwrites
 * the fields it needs. File names are relative, so a Scratch_Folder must exist before the first
 * write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/reader/reader_data.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/results/structure_viewer.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;
using testing::Small_Model;
using testing::lines_of;

// For an empty or all-blank string find_last_not_of gives npos, and npos + 1 wraps to 0, so the
// result is empty.
std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// PbSO4: Pb and S on the mirror, with display instructions.
void set_pbso4(int phase, int offset) {
  auto& J = job::Current();
  J.Control.Phase_Flags(phase).Nat = 2;
  J.Control.Spg_Symbol(phase) = "P n m a";
  const double xyz[2][3] = {{0.1879, 0.25, 0.1673}, {0.0633, 0.25, 0.6842}};
  const char* labels[2] = {"Pb", "S"};
  const char* texts[2] = {"  # COLOR darkgreen BOND Pb O 0 3.1", ""};
  for (int i = 0; i < 2; ++i) {
    // Atoms are numbered from 1 and offset is how many to skip: offset 0 fills atoms 1 and 2.
    const int k = offset + i + 1;
    J.Control.Atom_Label(k) = labels[i];
    J.Control.Atom_Typ(k) = labels[i];
    J.Control.Atom_Text(k) = texts[i];
    for (int j = 0; j < 3; ++j) J.Control.Atom_Params.Value(k, 1 + j) = xyz[i][j];
  }
}

// offset must be the one the atoms were stored with. The unit is closed before reading so that the
// text is complete, and repeated calls rely on the file starting afresh.
std::vector<std::string> write_phase(int n, int offset, int mode) {
  file_units::open(140, "phase.vzm", file_units::Mode::Write);
  Write_Phase_Vst(job::Current(), n, offset, 140, mode);
  file_units::close(140);
  return lines_of(testing::read_file("phase.vzm"));
}

TEST(StructureViewer, NuclearPhaseFile) {
  auto& J = job::Current();
  Scratch_Folder dir("vzm_nuclear");
  Small_Model m(10, 1);
  set_pbso4(1, 0);
  J.Reader.Cell_Info(1).clear();  // the standard cell line
  J.Control.Phase_Name(1) = "PbSO4 anglesite ROTAX 0 0 1 BKG WHITE";
  J.Reader.Cell_Info(1) = "";  // no display text of the cell: the default one
  const auto l = write_phase(1, 0, 0);
  // Three heading lines, cell, box, ROTAX, BKG, two atoms and one BOND line; a shorter file stops
  // here before it is indexed.
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[0], "!   FILE for Vistrel: generated automatically by Tavrel ");
  EXPECT_EQ(trimmed(l[1]), "!Title: PbSO4 anglesite ROTAX 0 0 1 BKG WHITE");
  EXPECT_EQ(l[2], "SPACEG P n m a             ");
  EXPECT_EQ(l[3], "CELL     8.480000    5.398000    6.959000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE");
  EXPECT_EQ(l[4], "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ");
  // The title keeps the whole phase name, while its ROTAX and BKG parts also become separate
  // lines, with the colour name turned into numbers.
  EXPECT_EQ(l[5], "ROTAX 0 0 1");
  EXPECT_EQ(l[6], "BKG  1.00 1.00 1.00 1.00");
  EXPECT_EQ(l[7], "ATOM Pb      Pb      0.18790  0.25000  0.16730   COLOR  0.00 0.39 0.00 1.00");
  EXPECT_EQ(l[8], "ATOM S       S       0.06330  0.25000  0.68420  ");
  EXPECT_EQ(trimmed(l[9]), "BOND Pb O 0 3.1");
}

TEST(StructureViewer, ViewBackgroundAndCellTexts) {
  auto& J = job::Current();
  Scratch_Folder dir("vzm_texts");
  Small_Model m(10, 1);
  J.Control.Phase_Flags(1).Nat = 0;
  // An empty cell text gives DISPLAY MULTIPLE, a lone # suppresses it, and a box command replaces
  // the default BOX line. A lower-case bkg is converted when it stands alone but stays as text
  // behind ROTAX; RED ZONE matches no colour and is copied unchanged.
  const struct {
    const char* name;
    const char* cell_text;
    std::vector<std::string> lines;  // what follows the space-group line
  } cases[] = {
      {"Fe3O4", "", {"CELL     8.480000    5.398000    6.959000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE",
                     "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 "}},
      {"Fe3O4 ROTAX 0 0 1 bkg white", "#",
       {"CELL     8.480000    5.398000    6.959000  90.0000  90.0000  90.0000  ",
        "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ", "ROTAX 0 0 1 bkg white"}},
      {"Fe3O4 bkg grey", "# box -0.2 1.2 -0.2 1.2 -0.2 1.2",
       {"CELL     8.480000    5.398000    6.959000  90.0000  90.0000  90.0000  ", "box -0.2 1.2 -0.2 1.2 -0.2 1.2",
        "BKG  0.50 0.50 0.50 1.00"}},
      {"Sample BKG RED ZONE", "# multiple",
       {"CELL     8.480000    5.398000    6.959000  90.0000  90.0000  90.0000   multiple",
        "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ", "BKG  RED ZONE"}},
  };
  for (const auto& c : cases) {
    J.Control.Phase_Name(1) = c.name;
    J.Reader.Cell_Info(1) = c.cell_text;
    const auto l = write_phase(1, 0, 0);
    ASSERT_EQ(l.size(), 3u + c.lines.size()) << c.name;
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(l[3 + i], c.lines[i]) << c.name;
  }
}

TEST(StructureViewer, AtomTailsAndStructureLines) {
  auto& J = job::Current();
  Scratch_Folder dir("vzm_atoms");
  Small_Model m(10, 1);
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Name(1) = "P";
  J.Control.Atom_Label(1) = "Fe1";
  J.Control.Atom_Typ(1) = "MFE3";
  J.Control.Atom_N_t(1) = 1;
  // Text from BOND onwards leaves the atom line, so a COLOR behind BOND stays there unconverted.
  // With CONN before BOND the tail ends at BOND, and the extra CONN line repeats the text to its
  // end, BOND included. A colour given as numbers passes through unchanged.
  const struct {
    const char* text;
    const char* tail;
    std::vector<std::string> extra;
  } cases[] = {
      {"#COLOR RED BOND Fe O 0 2.1", "COLOR  1.00 0.00 0.00 1.00", {"BOND Fe O 0 2.1"}},
      {"#BOND Fe O 0 2.1 COLOR RED", "", {"BOND Fe O 0 2.1 COLOR RED"}},
      {"#CONN Fe O 2.5 BOND Fe O 2.1", "CONN Fe O 2.5", {"BOND Fe O 2.1", "CONN Fe O 2.5 BOND Fe O 2.1"}},
      {"#COLOR 0.2 0.4 0.6 1.0", "COLOR 0.2 0.4 0.6 1.0", {}},
  };
  for (const auto& c : cases) {
    J.Control.Atom_Text(1) = c.text;
    const auto l = write_phase(1, 0, 0);
    ASSERT_EQ(l.size(), 6u + c.extra.size()) << c.text;
    EXPECT_EQ(l[5], "ATOM Fe1     MFE3    0.00000  0.00000  0.00000  " + std::string(c.tail)) << c.text;
    for (std::size_t i = 0; i < c.extra.size(); ++i) EXPECT_EQ(trimmed(l[6 + i]), c.extra[i]) << c.text;
  }
  // Nuclear and magnetic in one: the magnetic atom shows its element, operators as generators.
  J.Control.Atom_Text(1) = "";
  J.Control.Phase_Flags(1).Isy = -1;
  J.Control.Phase_Flags(1).Cen = 2;
  J.Control.Spg_Symbol(1) = "I -1";
  J.Reader.Sym_Lines(1) = {"SYMM x,y,z", "MSYM u,v,w,0.0"};
  const auto l = write_phase(1, 0, -10);
  EXPECT_EQ(l[1], "!Title: P");
  EXPECT_EQ(l[2], "GENR  x,y,z");
  EXPECT_EQ(l[3], "GENR -x,-y,-z");
  EXPECT_EQ(l[4], "GENR x+1/2,y+1/2,z+1/2");
  // Three GENR lines stand in place of the single SPACEG line, which moves the atom from index 5
  // to 7.
  EXPECT_EQ(l[7], "ATOM Fe1     FE      0.00000  0.00000  0.00000  ");
}

TEST(StructureViewer, FilesOfARunAndMagneticLinks) {
  auto& J = job::Current();
  Scratch_Folder dir("vzm_files");
  Small_Model m(10, 5);
  for (int k = 1; k <= 5; ++k) J.Control.Phase_Flags(k).Nat = 0;
  // Must follow the loop, which would set Nat of phase 1 back to 0.
  set_pbso4(1, 0);
  // The magph2 in the name ties phase 2 to this phase, so its block goes into job1.vzm and
  // job2.vzm is not written.
  J.Control.Phase_Name(1) = "Nuclear magph2";
  J.Control.Phase_Flags(2).Jbt = 1;  // linked to phase 1
  J.Control.Spg_Symbol(2) = "C 2/m";
  J.Control.Phase_Flags(3).Jbt = 5;  // no link: a file of its own
  J.Control.Phase_Flags(4).Jbt = 2;  // profile matching: no file
  J.Control.Phase_Name(4) = "Le Bail magph5";
  J.Control.Phase_Flags(5).Jbt = 1;  // linked to a phase without a file: a file of its own
  Write_Structure_Files(J);
  const auto one = lines_of(testing::read_file("job1.vzm"));
  // The linked phase (no atoms) adds its magnetic block after the nuclear lines.
  ASSERT_EQ(one.size(), 15u);
  // Indexes 0 to 7 hold the heading, cell, box, two atoms and BOND; a blank line and a six-line
  // block in braces follow: 8 + 1 + 6 = 15.
  EXPECT_EQ(one[8], " ");
  EXPECT_EQ(one[9], "{");
  EXPECT_EQ(one[10], "LATTICE C");
  EXPECT_EQ(one[11], "K     0.00000   0.00000   0.00000");
  EXPECT_EQ(one[14], "}");
  EXPECT_TRUE(std::filesystem::exists("job3.vzm"));
  EXPECT_FALSE(std::filesystem::exists("job2.vzm"));
  EXPECT_FALSE(std::filesystem::exists("job4.vzm"));
  EXPECT_TRUE(std::filesystem::exists("job5.vzm"));
  EXPECT_FALSE(file_units::is_connected(131));
}

}  // namespace
}  // namespace tavrel
