// SHELX instruction writer: the cards written, the job blocks, the file handling, and files
// that the SHELX structure reader reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats_test_support.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace si = KSX_Structure_Input;
namespace fs = std::filesystem;

namespace {

std::string temp_path(const std::string& name) {
  return formats_test::temp_path("ksx_shx_writer", name);
}

using formats_test::raw_lines;

// The cell with the standard deviations that the ZERR card writes.
si::Cell_Type with_sigmas(si::Cell_Type c, std::array<double, 3> slen, std::array<double, 3> sang) {
  c.cell_len_std = slen;
  c.cell_ang_std = sang;
  return c;
}

si::Xtal_Atom_List_Type two_atoms() {
  auto l = formats_test::atoms({{"Fe12A", {0.1234, 0.25, 0.75}}, {"O1", {-0.0625, 0.5, 0.125}}});
  l.Atom[0].Occ = 1.0;
  l.Atom[1].Occ = 0.5;
  return l;
}

// Writes a file and returns its lines.
std::vector<std::string> shx(const std::string& name, int job, const si::SpaceGroup_Type& g,
                             const si::Cell_Type& cell,
                             const si::Xtal_Atom_List_Type& atoms = two_atoms()) {
  const std::string path = temp_path(name);
  si::Write_Shx_Ins(path, job, "Test structure   ", 0.71073, 4, cell, g, atoms);
  auto lines = raw_lines(path);
  file_units::close(file_units::unit_of(path));
  fs::remove(path);
  return lines;
}

}  // namespace

TEST(StructureOutputShelx, CentricPrimitiveRefinementJob) {
  const auto cell = with_sigmas(formats_test::cell({5.1234, 6.2345, 7.3456}, {90, 98.765, 90}),
                                {0.0002, 0.0003, 0.0004}, {0, 0.012, 0});
  const auto g = formats_test::group("P 21/c");
  const auto lines = shx("p21c.ins", 2, g, cell);
  std::vector<std::string> expected = {
      "TITL Test structure",
      "CELL  0.71073  5.1234  6.2345  7.3456 90.000 98.765 90.000",
      "ZERR   4       0.0002  0.0003  0.0004  0.000  0.012  0.000",
      "LATT  1"};
  for (int k = 2; k <= g.Num_Ops; ++k)
    expected.push_back("SYMM " + fixfmt::pad(KSX_String_Utilities::u_case(g.Op_Texts[k - 1]), 40));
  for (const char* l : {"SFAC ", "UNIT ", "L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2",
                        "Fe12  0    0.12340    0.25000    0.75000   11.00000",
                        "O1    0   -0.06250    0.50000    0.12500   10.50000", "HKLF 4", "END "})
    expected.push_back(l);
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(g.Num_Ops, 2);
  EXPECT_EQ(lines[4], "SYMM -X,Y+1/2,-Z+1/2                         ");
}

// Lattice codes: sign from the centre code, number from the lattice letter.
TEST(StructureOutputShelx, LatticeCodes) {
  const auto cell = formats_test::cell({10, 11, 12}, {90, 90, 90});
  const struct {
    const char* symbol;
    const char* latt;
  } cases[] = {{"C m c 21", "LATT -7"}, {"A b a 2", "LATT -5"}, {"I a -3 d", "LATT  2"},
               {"F m -3 m", "LATT  4"}, {"R -3 m", "LATT  3"},  {"P 1", "LATT -1"}};
  for (const auto& c : cases) {
    const auto g = formats_test::group(c.symbol);
    const auto lines = shx("latt.ins", 5, g, cell);
    ASSERT_GE(lines.size(), 4u) << c.symbol;
    EXPECT_EQ(lines[3], c.latt) << c.symbol;
    // SYMM cards for operators 2 to the reduced number, then SFAC and UNIT, no job block.
    ASSERT_EQ(lines.size(), 4u + (g.Num_Ops - 1) + 4u) << c.symbol;
    EXPECT_EQ(lines[lines.size() - 4], "SFAC ");
    EXPECT_EQ(lines[lines.size() - 3], "UNIT ");
    EXPECT_EQ(lines[lines.size() - 2], "HKLF 4");
    EXPECT_EQ(lines.back(), "END ");
  }
}

TEST(StructureOutputShelx, JobBlocks) {
  const auto cell = formats_test::cell({10, 11, 12}, {90, 90, 90});
  const auto g = formats_test::group("P 21 21 21");
  const struct {
    int job;
    std::vector<std::string> block;
  } cases[] = {{0, {"PATT "}}, {1, {"TREF "}}, {5, {}}, {-1, {}}};
  for (const auto& c : cases) {
    const auto lines = shx("job.ins", c.job, g, cell);
    const std::size_t unit = 4 + (g.Num_Ops - 1) + 1;
    ASSERT_EQ(lines.size(), unit + 1 + c.block.size() + 2) << c.job;
    EXPECT_EQ(lines[unit], "UNIT ");
    for (std::size_t k = 0; k < c.block.size(); ++k) EXPECT_EQ(lines[unit + 1 + k], c.block[k]);
    EXPECT_EQ(lines.back(), "END ");
  }
}

// A centre of symmetry off the origin cannot be written as a LATT card.
TEST(StructureOutputShelx, CentreOffTheOriginStopsAfterZerr) {
  const auto cell = formats_test::cell({8.5, 8.5, 8.5}, {90, 90, 90});
  const auto g = formats_test::group("227");  // origin choice 1
  ASSERT_EQ(g.Centred, 0);
  const auto lines = shx("origin.ins", 2, g, cell);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 5), "TITL ");
  EXPECT_EQ(lines[1].substr(0, 5), "CELL ");
  EXPECT_EQ(lines[2].substr(0, 5), "ZERR ");
  EXPECT_EQ(lines[3], " ERROR: Origin not at -1 ");
}

// The reader gets back cell, group and atoms, also for gamma = 120, whose F7.3 field would
// run into the 90.000 before it without the blank the writer puts between them.
TEST(StructureOutputShelx, RoundTripThroughTheReader) {
  const struct {
    const char* symbol;
    std::array<double, 3> len, ang;
  } cases[] = {{"P 63/m m c", {3.2094, 3.2094, 5.2108}, {90, 90, 120}},
               {"P 21/c", {5.1234, 6.2345, 7.3456}, {90, 98.765, 90}},
               {"C m c 21", {4.5, 12.25, 5.75}, {90, 90, 90}},
               {"I a -3 d", {12.0, 12.0, 12.0}, {90, 90, 90}}};
  for (const auto& c : cases) {
    const auto cell = with_sigmas(formats_test::cell(c.len, c.ang), {0.0002, 0.0002, 0.0003},
                                  {0, 0.01, 0});
    const auto g = formats_test::group(c.symbol);
    const auto atoms = two_atoms();
    const auto lines = shx("roundtrip.ins", 2, g, cell, atoms);
    si::Init_Err_Input();
    si::Cell_Type rc;
    si::SpaceGroup_Type rg;
    si::Xtal_Atom_List_Type ra;
    si::Read_Shx_Structure(lines, static_cast<int>(lines.size()), rc, rg, ra);
    ASSERT_FALSE(si::Input_Error) << c.symbol << ": " << si::Input_Error_Text;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(rc.cell_len[k], c.len[k], 1e-9) << c.symbol;
      EXPECT_NEAR(rc.cell_ang[k], c.ang[k], 1e-9) << c.symbol;
      EXPECT_NEAR(rc.cell_len_std[k], cell.cell_len_std[k], 1e-12) << c.symbol;
      EXPECT_NEAR(rc.cell_ang_std[k], cell.cell_ang_std[k], 1e-12) << c.symbol;
    }
    EXPECT_EQ(rg.Multiplicity, g.Multiplicity) << c.symbol;
    EXPECT_EQ(rg.Num_Ops, g.Num_Ops) << c.symbol;
    EXPECT_EQ(rg.Centred, g.Centred) << c.symbol;
    EXPECT_EQ(rg.Lattice_Letter, g.Lattice_Letter) << c.symbol;
    ASSERT_EQ(ra.N_Atoms, 2) << c.symbol;
    EXPECT_EQ(ra.Atom[0].Label, "Fe12");
    EXPECT_EQ(ra.Atom[1].Label, "O1");
    for (int i = 0; i < 2; ++i) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(ra.Atom[i].X[k], atoms.Atom[i].X[k], 1e-12);
      EXPECT_NEAR(ra.Atom[i].Occ, atoms.Atom[i].Occ, 1e-12);
    }
  }
}

// The file is closed after the call: it replaces what was there, and a file that the program
// held open is written on that unit and closed. Unit 61 busy with another file is left alone.
TEST(StructureOutputShelx, FileHandling) {
  const auto cell = formats_test::cell({10, 11, 12}, {90, 90, 90});
  const auto g = formats_test::group("P 1");
  const std::string path = temp_path("units.ins");
  {
    std::ofstream old(path);
    for (int k = 0; k < 100; ++k) old << "old content line\n";
  }
  // The file is complete on disk and stays attached to unit 61.
  si::Write_Shx_Ins(path, 5, "first", 1.5406, 1, cell, g, si::Xtal_Atom_List_Type{});
  EXPECT_EQ(file_units::unit_of(path), 61);
  auto lines = raw_lines(path);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "TITL first");

  // A second call closes that unit and rewrites the file on it.
  si::Write_Shx_Ins(path, 5, "second", 1.5406, 1, cell, g, si::Xtal_Atom_List_Type{});
  EXPECT_EQ(file_units::unit_of(path), 61);
  lines = raw_lines(path);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "TITL second");
  file_units::close(61);

  // A file the program holds on another unit is rewritten on that unit.
  ASSERT_EQ(file_units::open(33, path, file_units::Mode::Append), file_units::IO_OK);
  file_units::write_line(33, "appended");
  si::Write_Shx_Ins(path, 5, "third", 1.5406, 1, cell, g, si::Xtal_Atom_List_Type{});
  EXPECT_EQ(file_units::unit_of(path), 33);
  lines = raw_lines(path);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "TITL third");
  file_units::close(33);

  // Unit 61 holding another file of the program: a free unit takes this one.
  const std::string other = temp_path("other.txt");
  ASSERT_EQ(file_units::open(61, other, file_units::Mode::Write), file_units::IO_OK);
  si::Write_Shx_Ins(path, 5, "fourth", 1.5406, 1, cell, g, si::Xtal_Atom_List_Type{});
  EXPECT_EQ(file_units::unit_of(other), 61);
  const int lun = file_units::unit_of(path);
  EXPECT_GE(lun, 0);
  EXPECT_NE(lun, 61);
  EXPECT_EQ(raw_lines(path)[0], "TITL fourth");
  file_units::close(lun);
  file_units::close(61);
  fs::remove(other);
  fs::remove(path);
}

TEST(StructureOutputShelx, UnwritableFileSetsTheError) {
  const auto cell = formats_test::cell({10, 11, 12}, {90, 90, 90});
  const auto g = formats_test::group("P 1");
  const std::string path = temp_path("no_such_folder") + "/x.ins";
  si::Init_Err_Input();
  si::Write_Shx_Ins(path, 2, "t", 1.0, 1, cell, g, two_atoms());
  EXPECT_TRUE(si::Input_Error);
  EXPECT_NE(si::Input_Error_Text.find("x.ins"), std::string::npos) << si::Input_Error_Text;
  EXPECT_EQ(file_units::unit_of(path), -1);
}
