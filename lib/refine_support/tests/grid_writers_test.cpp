/*
 * Checks the files written for a density grid (.vts) and for a structure (.pdb) by reading them
 * back from a temporary directory. The grid file is compared byte by byte: XML header, then binary
 * blocks that each begin with their length. The structure file is compared by fixed columns, and
 * its coordinates are recomputed from the cell and the symmetry. Other tests cover the error state
 * and the replacement of existing files, including files held open on a unit until the caller
 * closes it with a decision to keep or drop them.
 */
#include "refine_support/ksx_grid_writers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "text/file_units.h"

namespace {

namespace KGW = KSX_Grid_Writers;
namespace KCM = KSX_Crystal_Metrics;
namespace KCS = KSX_Crystallographic_Symmetry;
namespace fs = std::filesystem;

class GridWritersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ksx_grid_writers_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string base(const char* name) const { return (dir_ / name).string(); }
  // Opened in binary mode so that the raw blocks and the offsets into them are not altered by any
  // line-end conversion.
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<std::string> lines_of(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  fs::path dir_;
};

KCM::Cell_Type cell(double a, double b, double c, double al = 90, double be = 90, double ga = 90) {
  KCM::Cell_Type cl;
  KCM::set_crystal_cell({a, b, c}, {al, be, ga}, cl);
  return cl;
}

// Puts the number together from its bytes, lowest first, so the check does not depend on the byte
// order of the machine. The top byte is widened to unsigned before the shift because it can reach
// the sign bit.
std::int32_t i32_at(const std::string& s, std::size_t pos) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data() + pos);
  return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24));
}
float f32_at(const std::string& s, std::size_t pos) {
  const std::uint32_t u = static_cast<std::uint32_t>(i32_at(s, pos));
  float f;
  // Copies the bit pattern into the float; a plain cast would convert the integer value instead.
  std::memcpy(&f, &u, 4);
  return f;
}

TEST_F(GridWritersTest, VtsGridOfEightPoints) {
  ksx::Array<double, 3> rho(2, 2, 2);
  // Each value spells its own indices, so point (1, 2, 1) holds 121 and any exchange of axes is
  // visible in the output.
  for (int iz = 1; iz <= 2; ++iz)
    for (int iy = 1; iy <= 2; ++iy)
      for (int ix = 1; ix <= 2; ++ix) rho(ix, iy, iz) = ix + 10 * iy + 100 * iz;
  // The blanks after the base name must be dropped before ".vts" is added.
  KGW::Write_Density_Vts(rho, cell(10, 10, 10), 0, 1, 0, 1, 0, 1, base("rho") + "   ");
  ASSERT_FALSE(KGW::Grid_Writers_Error) << KGW::Grid_Writers_Error_Text;
  const std::string s = slurp(dir_ / "rho.vts");
  const std::string head =
      "<?xml version=\"1.0\"?>\n"
      "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">\n"
      "<StructuredGrid WholeExtent=\"0 1 0 1 0 1\">\n"
      "<Piece Extent=\"0 1 0 1 0 1\">\n"
      "<Points>\n"
      "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" "
      "format=\"appended\"/>\n"
      "</Points>\n"
      "<PointData scalars=\"density\">\n"
      "<DataArray NumberOfComponents=\"1\" offset=\"100\" type=\"Float32\" Name=\"density\" "
      "format=\"appended\"/>\n"
      "</PointData>\n</Piece>\n</StructuredGrid>\n<AppendedData encoding=\"raw\">\n";
  const std::string tail = "\n</AppendedData>\n</VTKFile>\n";
  // After the header come the "_" marker, a 4-byte length, 96 bytes of points (8 points of 3
  // floats), another 4-byte length and 32 bytes of densities (8 floats). The offset 100 in the
  // header is 4 + 96, counted from just after the marker.
  ASSERT_EQ(s.size(), head.size() + 1 + 4 + 96 + 4 + 32 + tail.size());
  EXPECT_EQ(s.substr(0, head.size()), head);
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
  std::size_t p = head.size();
  EXPECT_EQ(s[p], '_');
  EXPECT_EQ(i32_at(s, p + 1), 96);
  p += 5;
  int n = 0;
  for (int iz = 0; iz < 2; ++iz)
    for (int iy = 0; iy < 2; ++iy)
      for (int ix = 0; ix < 2; ++ix, ++n) {
        // The cell edge of 10 is divided by the 2 grid points along it, so the step is 5 and the
        // points lie at 0 and 5, not at 0 and 10.
        EXPECT_NEAR(f32_at(s, p + 12 * n), 5.0f * ix, 1e-5);
        EXPECT_NEAR(f32_at(s, p + 12 * n + 4), 5.0f * iy, 1e-5);
        EXPECT_NEAR(f32_at(s, p + 12 * n + 8), 5.0f * iz, 1e-5);
      }
  p += 96;
  EXPECT_EQ(i32_at(s, p), 32);
  p += 4;
  // x runs fastest, then y, then z.
  const float expected[] = {111, 112, 121, 122, 211, 212, 221, 222};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f32_at(s, p + 4 * i), expected[i]);
}

TEST_F(GridWritersTest, VtsEmptyGridAndErrors) {
  ksx::Array<double, 3> empty;
  KGW::Write_Density_Vts(empty, cell(5, 5, 5), 0, 1, 0, 1, 0, 1, base("empty"));
  ASSERT_FALSE(KGW::Grid_Writers_Error) << KGW::Grid_Writers_Error_Text;
  const std::string s = slurp(dir_ / "empty.vts");
  EXPECT_NE(s.find("WholeExtent=\"0 -1 0 -1 0 -1\""), std::string::npos);
  // With no points the first block is only its 4-byte length, so the second one starts at offset
  // 4.
  EXPECT_NE(s.find("offset=\"4\""), std::string::npos);
  // 31 is the length of the search text, which puts p on the first byte after the marker. Both
  // block lengths that follow are zero.
  const auto p = s.find("<AppendedData encoding=\"raw\">\n_") + 31;
  EXPECT_EQ(i32_at(s, p), 0);
  EXPECT_EQ(i32_at(s, p + 4), 0);

  // The cast picks the pointer overload. A null grid is reported as an error before any file is
  // created, whereas the empty grid above is valid.
  KGW::Write_Density_Vts(static_cast<const ksx::Array<double, 3>*>(nullptr), cell(5, 5, 5), 0, 1,
                         0, 1, 0, 1, base("missing"));
  EXPECT_TRUE(KGW::Grid_Writers_Error);
  EXPECT_FALSE(KGW::Grid_Writers_Error_Text.empty());
  EXPECT_FALSE(fs::exists(dir_ / "missing.vts"));

  ksx::Array<double, 3> one(1, 1, 1);
  KGW::Write_Density_Vts(one, cell(5, 5, 5), 0, 1, 0, 1, 0, 1, base("no_such_dir/x"));
  EXPECT_TRUE(KGW::Grid_Writers_Error);
  // A successful call clears the error of the previous one, so no reset is needed between calls.
  KGW::Write_Density_Vts(&one, cell(5, 5, 5), 0, 1, 0, 1, 0, 1, base("one"));
  EXPECT_FALSE(KGW::Grid_Writers_Error);
  EXPECT_TRUE(fs::exists(dir_ / "one.vts"));
}

TEST_F(GridWritersTest, ReplacesExistingFile) {
  { std::ofstream(dir_ / "old.vts") << "previous contents that are longer than nothing"; }
  ksx::Array<double, 3> one(1, 1, 1);
  KGW::Write_Density_Vts(one, cell(5, 5, 5), 0, 1, 0, 1, 0, 1, base("old"));
  ASSERT_FALSE(KGW::Grid_Writers_Error);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(slurp(dir_ / "old.vts").rfind("<?xml", 0), 0u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

// A held file stays on its unit: the earlier file is there until the caller keeps the new one,
// and stays when the caller drops it; nothing is left beside it either way.
TEST_F(GridWritersTest, HeldFileGoesInPlaceOnlyWhenKept) {
  ksx::Array<double, 3> one(1, 1, 1);
  KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
  KCS::Set_SpaceGroup("P 1", g);
  KSX_Atoms::Xtal_Atom_List_Type none;
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    for (const char* ext : {".vts", ".pdb"}) std::ofstream(dir_ / (std::string("held") + ext)) << "earlier\n";
    // Starting at -1 shows that the positive unit numbers checked below were set by the writers.
    int vts = -1, pdb = -1;
    KGW::Write_Density_Vts(one, cell(5, 5, 5), 0, 1, 0, 1, 0, 1, base("held"), &vts);
    ASSERT_FALSE(KGW::Grid_Writers_Error);
    KGW::Write_Structure_Pdb(cell(5, 5, 5), g, none, base("held"), &pdb);
    ASSERT_FALSE(KGW::Grid_Writers_Error);
    ASSERT_GT(vts, 0);
    ASSERT_GT(pdb, 0);
    // The new contents are not visible under the final name while the unit is open.
    EXPECT_EQ(slurp(dir_ / "held.vts"), "earlier\n");
    EXPECT_EQ(slurp(dir_ / "held.pdb"), "earlier\n");
    // The second argument decides the outcome: true puts the new file in place, false discards it.
    EXPECT_EQ(file_units::close(vts, keep), 0);
    EXPECT_EQ(file_units::close(pdb, keep), 0);
    // The comparison with keep covers both passes: the new header must be there when the file was
    // kept and must be absent when it was dropped.
    EXPECT_EQ(slurp(dir_ / "held.vts").rfind("<?xml", 0) == 0, keep);
    EXPECT_EQ(slurp(dir_ / "held.pdb").rfind("TITLE", 0) == 0, keep);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
    // Just the .vts and the .pdb; a leftover working file would raise the count.
    EXPECT_EQ(files, 2u);
  }
  // A file that is not written leaves no unit to close.
  int vts = -1;
  KGW::Write_Density_Vts(one, cell(5, 5, 5), 0, 1, 0, 1, 0, 1, base("no_such_dir/x"), &vts);
  EXPECT_TRUE(KGW::Grid_Writers_Error);
  // The failed call overwrites the -1 with 0, so a caller can tell that it has no unit to close.
  EXPECT_EQ(vts, 0);
}

KSX_Atoms::Xtal_Atom_Type atom(const char* sym, double x, double y, double z) {
  KSX_Atoms::Xtal_Atom_Type a;
  a.Label = sym;
  a.Chem_Symbol = sym;
  a.X = {x, y, z};
  return a;
}

TEST_F(GridWritersTest, PdbOrbitsInPMinus1) {
  KCS::SpaceGroup_Type g;
  KCS::Set_SpaceGroup("P -1", g);
  ASSERT_FALSE(KCS::Symm_Error);
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  atoms.Atom = {atom("Fe", 0.1, 0.2, -0.25), atom("O", 0, 0, 0)};
  // The count is kept separately from the vector and has to be set to match it.
  atoms.N_Atoms = 2;
  KGW::Write_Structure_Pdb(cell(4, 5, 6), g, atoms, base("s") + " ");
  ASSERT_FALSE(KGW::Grid_Writers_Error) << KGW::Grid_Writers_Error_Text;
  const auto lines = lines_of(dir_ / "s.pdb");
  // One TITLE, one CRYST1, three ORIGX and three SCALE lines, then three atoms: Fe has two images
  // under the inversion, but O at the origin is mapped onto itself and is written once.
  ASSERT_EQ(lines.size(), 1u + 1 + 3 + 3 + 3);
  EXPECT_EQ(lines[0], "TITLE     pdb (protein data bank) file generated by KESTRIX");
  EXPECT_EQ(lines[1], "CRYST1    4.000    5.000    6.000  90.00  90.00  90.00 P -1          2");
  EXPECT_EQ(lines[2], "ORIGX1      1.000000  0.000000  0.000000        0.00000");
  // For a cell with right angles the SCALE matrix is diagonal and holds 1/a, 1/b and 1/c, here
  // 1/4, 1/5 and 1/6.
  const double diag[] = {0.25, 0.2, 1.0 / 6};
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(lines[5 + n].substr(0, 10), "SCALE" + std::to_string(n + 1) + "    ");
    EXPECT_EQ(lines[5 + n].substr(40), "        0.00000");
    // The matrix is printed with six decimals, so rounding alone can account for a difference of
    // 5e-7.
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(std::stod(lines[5 + n].substr(10 + 10 * j, 10)), n == j ? diag[n] : 0.0, 6e-7);
  }
  // Coordinates are brought into the cell before they are multiplied by its edges: z = -0.25
  // becomes 0.75, and 0.75 * 6 = 4.5. The inverted image is (0.9, 0.8, 0.25), which gives 3.6, 4.0
  // and 1.5.
  EXPECT_EQ(lines[8],
            "ATOM      1   Fe                 0.400   1.000   4.500  1.00  0.00          Fe");
  EXPECT_EQ(lines[9],
            "ATOM      2   Fe                 3.600   4.000   1.500  1.00  0.00          Fe");
  EXPECT_EQ(lines[10],
            "ATOM      3    O                 0.000   0.000   0.000  1.00  0.00          O ");
}

TEST_F(GridWritersTest, PdbLongSymbolIsCutAndEmptyListHasNoAtoms) {
  KCS::SpaceGroup_Type g;
  KCS::Set_SpaceGroup("P 1", g);
  // Overrides the symbol with one longer than its field. Only the first 11 characters are printed,
  // so that the multiplicity after it stays in its own columns.
  g.HM_Symbol = "P 21/c 21/c 2/n";
  KGW::Write_Structure_Pdb(cell(4, 5, 6), g, KSX_Atoms::Xtal_Atom_List_Type{}, base("e"));
  ASSERT_FALSE(KGW::Grid_Writers_Error);
  const auto lines = lines_of(dir_ / "e.pdb");
  // The eight header lines remain when there are no atoms.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1].substr(54), " P 21/c 21/c   1");
}

TEST_F(GridWritersTest, PdbCentredGroupScaleInverts) {
  KCS::SpaceGroup_Type g;
  KCS::Set_SpaceGroup("I 41/a m d", g);
  ASSERT_FALSE(KCS::Symm_Error) << KCS::Symm_Error_Text;
  // Oblique angles make the off-diagonal terms of the SCALE matrix count. The cell does not have
  // to fit the tetragonal group for this check.
  const auto cl = cell(5, 6, 7, 80, 95, 110);
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  atoms.Atom = {atom("Si", 0.11, 0.23, 0.37)};
  atoms.N_Atoms = 1;
  KGW::Write_Structure_Pdb(cl, g, atoms, base("c"));
  ASSERT_FALSE(KGW::Grid_Writers_Error) << KGW::Grid_Writers_Error_Text;
  const auto lines = lines_of(dir_ / "c.pdb");
  // The atom is on no symmetry element, so each operation, centring included, gives a separate
  // image and there are as many ATOM lines as the multiplicity.
  ASSERT_EQ(lines.size(), 8u + static_cast<std::size_t>(g.Multiplicity));
  EXPECT_EQ(lines[1].substr(55, 11), "I 41/a m d ");
  EXPECT_EQ(std::stoi(lines[1].substr(66, 4)), g.Multiplicity);
  double s[3][3];
  for (int n = 0; n < 3; ++n)
    for (int j = 0; j < 3; ++j) s[n][j] = std::stod(lines[5 + n].substr(10 + 10 * j, 10));
  // Atom lines start at index 8, and their serial numbers run on from 1.
  for (std::size_t r = 8; r < lines.size(); ++r) {
    EXPECT_EQ(std::stoi(lines[r].substr(6, 5)), static_cast<int>(r - 7));
    double c[3];
    for (int i = 0; i < 3; ++i) c[i] = std::stod(lines[r].substr(30 + 8 * i, 8));
    for (int n = 0; n < 3; ++n) {
      // Multiplying the printed Cartesian coordinates by the printed SCALE matrix must lead back
      // to fractional ones inside the cell. The margin of 2e-3 allows for coordinates rounded to
      // three decimals and matrix terms rounded to six.
      const double f = s[n][0] * c[0] + s[n][1] * c[1] + s[n][2] * c[2];
      EXPECT_GE(f, -2e-3);
      EXPECT_LT(f, 1 + 2e-3);
    }
  }
}

}  // namespace
