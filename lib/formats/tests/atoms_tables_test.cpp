// The atom table and the binary atom block.
#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "formats/ksx_atoms.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace {

using namespace KSX_Atoms;
namespace fs = std::filesystem;

// Checks the printed atom table and the binary block that stores an atom list. Both go through one
// numbered file unit: a helper opens it on a scratch file, calls the function and closes it again
// before the file is read, since the unit can serve only one file at a time. Table tests compare
// the resulting lines at fixed columns. Binary tests save and load a list, or build a damaged
// block by hand and look at the records that survive.
constexpr int unit = 77;

// The process id keeps test processes that run at the same time from using each other's files.
fs::path scratch(const std::string& name) {
  return scratch_folders::removed_after(fs::temp_directory_path() / ("ksx_atoms_" + std::to_string(::getpid()) + "_" + name));
}

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> table(const Xtal_Atom_List_Type& l, std::optional<int> level,
                               const Cell_Type* cell = nullptr) {
  const auto p = scratch("table.txt");
  EXPECT_EQ(file_units::open(unit, p.string(), file_units::Mode::Write), file_units::IO_OK);
  Write_Atoms_Table(l, level, unit, cell);
  // Closing comes before the reading, so that all the lines have reached the file.
  file_units::close(unit);
  auto out = lines_of(p);
  fs::remove(p);
  return out;
}

// The two atoms differ in activity, multiplicity, sign of a coordinate and remark, so each of
// these columns shows two different values.
Xtal_Atom_List_Type two_atoms() {
  Xtal_Atom_List_Type l;
  Init_Atom_List(2, l);
  l.Atom[0].Label = "Fe1";
  l.Atom[0].Chem_Symbol = "Fe";
  l.Atom[0].X = {0.1, 0.2, 0.3};
  l.Atom[0].Biso = 0.5;
  l.Atom[0].Occ = 1.0;
  l.Atom[1].Label = "O1";
  l.Atom[1].Chem_Symbol = "O";
  l.Atom[1].X = {-0.25, 0.5, 1.0};
  l.Atom[1].Mult = 4;
  l.Atom[1].Active = false;
  l.Atom[1].Info = "apical";
  return l;
}

TEST(AtomsTables, IsotropicTableLevels) {
  const auto l = two_atoms();
  const auto t = table(l, std::nullopt);
  const std::vector<std::string> expect = {
      "",
      "        Atoms information:",
      "        ------------------",
      "",
      "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult",
      "    " + std::string(75, '='),
      "    Fe1        Fe       0.1000    0.2000    0.3000    0.5000    1.0000        1  None",
      "    O1         O       -0.2500    0.5000    1.0000    0.0000    0.0000        4  apical",
  };
  EXPECT_EQ(t, expect);

  const auto t1 = table(l, 1);
  ASSERT_EQ(t1.size(), 8u);
  EXPECT_EQ(t1[5], "    " + std::string(102, '='));
  // Guards the fixed columns read below: 96 + 9 = 105 characters are needed.
  ASSERT_GE(t1[7].size(), 105u);
  // A minus in this column marks the inactive atom, a blank the active one.
  EXPECT_EQ(t1[7][95], '-');
  EXPECT_EQ(t1[6][95], ' ');
  EXPECT_EQ(t1[7].substr(96, 9), "        4");

  EXPECT_EQ(table(l, 2).size(), 4u);  // header only, no anisotropic atom

  Xtal_Atom_List_Type empty;
  EXPECT_EQ(table(empty, 0), (std::vector<std::string>{"", "  => No atoms provided!", ""}));
}

TEST(AtomsTables, AnisotropicSections) {
  Xtal_Atom_List_Type l;
  Init_Atom_List(1, l);
  l.Atom[0].Label = "U1";
  // This field puts the atom into the anisotropic section; U_Kind then decides which tensor lines
  // it gets.
  l.Atom[0].Thermal_Type = "aniso";
  l.Atom[0].U_Kind = "u_ij";
  l.Atom[0].U = {0.01, 0.02, 0.03, 0.0, 0.0, 0.0};

  // Without a cell: the u_ij and B_ij lines only.
  const auto t = table(l, 2);
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[6], "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  EXPECT_EQ(t[8].substr(0, 27), "    U1         u_ij    0.01");
  // B is 8 * pi^2 * U, about 78.9568 * U, so 0.01 gives 0.789568.
  EXPECT_EQ(t[9], "               B_ij    0.789568    1.579137    2.368705    0.000000    0.000000    0.000000");

  // With an orthogonal cell U_c is diagonal: its eigenvalues are the U values.
  Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({4.0, 5.0, 6.0}, {90.0, 90.0, 90.0}, cell);
  // The negative third value makes the tensor non-positive definite, which brings out the warning,
  // while 0.04 has an exact root of 0.2.
  l.Atom[0].U = {0.04, 0.01, -0.01, 0.0, 0.0, 0.0};
  const auto c = table(l, 2, &cell);
  // Eight lines up to the column heading and its rule, three tensor lines, the eigenvalue heading,
  // three axes, two equivalent factors and a closing blank.
  ASSERT_EQ(c.size(), 18u);
  EXPECT_EQ(c[10].substr(15, 4), "Beta");
  EXPECT_EQ(c[11], "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  // The three axis lines are joined because the test does not depend on the order of the
  // eigenvalues.
  std::string axes = c[12] + "\n" + c[13] + "\n" + c[14];
  EXPECT_NE(axes.find("   0.04000          ---("), std::string::npos);
  EXPECT_NE(axes.find("0.20000"), std::string::npos);  // sqrt(0.04)
  EXPECT_NE(axes.find("  -0.01000          --- "), std::string::npos);
  EXPECT_NE(axes.find("   -> Matrix U non-positive definite!"), std::string::npos);
  // The mean (0.04 + 0.01 - 0.01) / 3 = 0.0133; times 8 * pi^2 it gives the 1.0528 of the next
  // line.
  EXPECT_EQ(c[15], "               Isotropic temperature factor Uequiv(A**2):   0.0133");
  EXPECT_EQ(c[16], "               Isotropic temperature factor Bequiv(A**2):   1.0528");
  EXPECT_EQ(c[17], "");

  l.Atom[0].U_Kind = "U_IJ";  // not a known kind: no tensor lines
  EXPECT_EQ(table(l, 2, &cell).size(), 8u);
}

// Gives nearly every field a value of its own, so that fields swapped or shifted in the block
// would show. The fractions are exact in binary, which lets the round trip be compared for
// equality. Label, Active, Mult and Info also change with the atom, so records in the wrong order
// are noticed.
Xtal_Atom_List_Type rich_list(int n) {
  Xtal_Atom_List_Type l;
  Init_Atom_List(n, l);
  for (int i = 0; i < n; ++i) {
    auto& a = l.Atom[i];
    a.Label = "Atom" + std::to_string(i + 1) + "_long";  // cut to 10 on disk
    a.Chem_Symbol = "Fe";
    a.Species = "Fe3+";
    a.Active = i % 2 == 0;
    a.Z = 26;
    a.Mult = i + 2;
    a.X = {0.125, -0.5, 0.75};
    a.X_Index = {1, 2, 3};
    a.Occ = 0.5;
    a.Occ_Index = 4;
    a.Biso_Index = -5;
    a.U_Kind = "beta";
    a.Thermal_Type = "aniso";
    a.U = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0};
    a.U_Index = {6, 7, 8, 9, 10, 11};
    a.Moment = 3.5;
    a.Aux_Index = {1, 2, 3, 4, 5};
    a.N_Aux = 5;
    a.Aux_Var = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    a.Info = "Info " + std::to_string(i);
  }
  return l;
}

// Stream access writes the bytes with nothing between them, which the file sizes in the tests
// count on. ASSERT_EQ leaves only this helper when it fails; the calling test goes on.
void save(const fs::path& p, const Xtal_Atom_List_Type& l) {
  ASSERT_EQ(file_units::open(unit, p.string(), file_units::Mode::Write, file_units::Access::Stream),
            file_units::IO_OK);
  Save_Bin_Atom_List(l, unit);
  file_units::close(unit);
}

bool load(const fs::path& p, Xtal_Atom_List_Type& l) {
  // Starts as false, so true can only come from the load. The open is checked with EXPECT_EQ
  // because ASSERT_EQ cannot be used in a function that returns a value.
  bool ok = false;
  EXPECT_EQ(file_units::open(unit, p.string(), file_units::Mode::Read, file_units::Access::Stream),
            file_units::IO_OK);
  Load_Bin_Atom_List(l, unit, ok);
  file_units::close(unit);
  return ok;
}

TEST(AtomsBinary, RoundTripFieldByField) {
  const auto p = scratch("bin.dat");
  const auto l = rich_list(3);
  save(p, l);
  // A four-byte count and 329 bytes for each atom: 4 + 3 * 329 = 991.
  EXPECT_EQ(fs::file_size(p), 4u + 3u * 329u);
  Xtal_Atom_List_Type r;
  ASSERT_TRUE(load(p, r));
  ASSERT_EQ(r.N_Atoms, 3);
  ASSERT_EQ(r.Atom.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    auto expect = l.Atom[i];
    expect.Label.resize(10);
    const auto& a = r.Atom[i];
    EXPECT_EQ(a.Label, expect.Label);
    EXPECT_EQ(a.Species, "Fe3+");
    EXPECT_EQ(a.Active, expect.Active);
    EXPECT_EQ(a.Mult, expect.Mult);
    EXPECT_EQ(a.X, expect.X);
    EXPECT_EQ(a.X_Index, expect.X_Index);
    EXPECT_EQ(a.Occ_Index, 4);
    EXPECT_EQ(a.Biso_Index, -5);
    EXPECT_EQ(a.U_Kind, "beta");
    EXPECT_EQ(a.Thermal_Type, "aniso");
    EXPECT_EQ(a.U, expect.U);
    EXPECT_EQ(a.U_Index, expect.U_Index);
    EXPECT_EQ(a.Moment, 3.5);
    EXPECT_EQ(a.Aux_Index, expect.Aux_Index);
    EXPECT_EQ(a.N_Aux, 5);
    EXPECT_EQ(a.Aux_Var, expect.Aux_Var);
    EXPECT_EQ(a.Info, expect.Info);
  }
  fs::remove(p);
}

// Writes a block by hand: the count with its lowest byte first, so that -4 becomes FC FF FF FF on
// any machine, then blanks in place of atom records.
void write_raw(const fs::path& p, std::int32_t count, std::size_t extra_bytes) {
  std::ofstream out(p, std::ios::binary);
  const unsigned char c[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                              static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  out.write(reinterpret_cast<const char*>(c), 4);
  out << std::string(extra_bytes, ' ');
}

TEST(AtomsBinary, EmptyNegativeAndCorruptBlocks) {
  const auto p = scratch("corrupt.dat");
  // Starts with two atoms, so that the loads below have to replace something.
  Xtal_Atom_List_Type r = rich_list(2);

  write_raw(p, 0, 0);
  EXPECT_TRUE(load(p, r));
  EXPECT_EQ(r.N_Atoms, 0);

  write_raw(p, -4, 0);
  // A negative count is a valid block: it is kept as the count, with no records.
  EXPECT_TRUE(load(p, r));
  EXPECT_EQ(r.N_Atoms, -4);
  EXPECT_TRUE(r.Atom.empty());

  // Truncated in the third atom: the two complete atoms, reported by ok alone; the module
  // error state is not touched.
  save(p, rich_list(3));
  // Leaves 4 + 658 + 100 = 762 bytes, that is two whole records and 100 of the 329 bytes of the
  // third.
  fs::resize_file(p, 4 + 2 * 329 + 100);
  // Clears the module's error state, so that the checks after the loads speak of these loads
  // alone.
  init_err_atoms();
  EXPECT_FALSE(load(p, r));
  EXPECT_EQ(r.N_Atoms, 2);
  ASSERT_EQ(r.Atom.size(), 2u);
  EXPECT_EQ(r.Atom[1].Info, "Info 1");
  EXPECT_FALSE(Atoms_Error);

  // A count far beyond the block claims no memory and is refused.
  write_raw(p, 2000000000, 329);
  EXPECT_FALSE(load(p, r));
  // One record's worth of bytes follows the count, and that one is what the list reports.
  EXPECT_EQ(r.N_Atoms, 1);
  EXPECT_FALSE(Atoms_Error);

  // No count at all.
  write_raw(p, 0, 0);
  // Half of the four count bytes, so not even the count can be read.
  fs::resize_file(p, 2);
  EXPECT_FALSE(load(p, r));
  EXPECT_FALSE(Atoms_Error);
  EXPECT_TRUE(Atoms_Error_Text.empty());
  fs::remove(p);
}

}  // namespace
