// The binary space-group record and the comparison of two groups.
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
namespace fs = std::filesystem;

constexpr int unit = 82;

std::string scratch(const std::string& name) {
  return (fs::path(testing::TempDir()) / ("symmetry_record_" + std::to_string(::getpid()) + "_" + name)).string();
}

std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_bytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void set_i32(std::vector<char>& bytes, std::size_t offset, std::int32_t v) {
  for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff);
}

std::int32_t i32_at(const std::vector<char>& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[offset + k]);
  return static_cast<std::int32_t>(v);
}

void write_record(const SpaceGroup_Type& g, const std::string& path) {
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Write, file_units::Access::Stream), 0);
  write_bin_spacegroup(g, unit);
  ASSERT_EQ(file_units::close(unit), 0);
}

bool read_record(SpaceGroup_Type& g, const std::string& path) {
  bool ok = true;
  EXPECT_EQ(file_units::open(unit, path, file_units::Mode::Read, file_units::Access::Stream), 0);
  read_bin_spacegroup(g, unit, ok);
  file_units::close(unit);
  return ok;
}

double as_float(double v) { return static_cast<float>(v); }

// C 2/c with two special orbits, filled by hand.
SpaceGroup_Type sample_group() {
  SpaceGroup_Type g;
  g.Number = 15;
  g.HM_Symbol = "C 1 2/c 1";
  g.Hall_Symbol = "-C 2yc";
  g.Crystal_System = "Monoclinic";
  g.Laue = "2/m";
  g.Point_Group = "2/m";
  g.Info = "b1";
  g.Setting = "Generated from Hall symbol";
  g.Hexagonal = true;  // not the group's, but shows the logical's form
  g.Lattice_Letter = "C";
  g.Lattice_Symbol = "mC";
  g.Num_Lattice = 2;
  g.Lattice_Trans[1] = {0.5, 0.5, 0.0};
  g.Lattice_Trans[11] = {1.0 / 3.0, 0.1, -0.7};  // stored also beyond Num_Lattice
  g.Bravais = "  C: { 000; 1/2 1/2  0  }+";
  g.Centre = "Centric (-1 at origin)";
  g.Centred = 2;
  g.Centre_Coord = {0.25, 0, 0.125};
  g.Num_Ops = 2;
  g.Multiplicity = 8;
  g.Num_Gen = 1;
  const std::array<std::string, 8> texts = {"x,y,z",         "-x,y,-z+1/2",     "-x,-y,-z",
                                            "x,-y,z+1/2",    "x+1/2,y+1/2,z",   "-x+1/2,y+1/2,-z+1/2",
                                            "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z+1/2"};
  for (int i = 0; i < 8; ++i) {
    read_xsym(texts[i], 1, g.Ops[i].Rotation, g.Ops[i].Translation);
    g.Op_Texts[i] = texts[i];
  }
  g.Asym_Unit = {{{0, 0.5}, {-0.25, 0.5}, {0, 1.0 / 3.0}}};
  g.Wyckoff.Num_Orbits = 2;
  g.Wyckoff.Orbits[0].Num_Positions = 2;
  g.Wyckoff.Orbits[0].Positions[0] = "0,y,1/4";
  g.Wyckoff.Orbits[0].Positions[1] = "0,-y,3/4";
  g.Wyckoff.Orbits[0].Representative = "0,y,1/4";
  g.Wyckoff.Orbits[1].Num_Positions = 1;
  g.Wyckoff.Orbits[1].Positions[0] = "1/4,1/4,0";
  return g;
}

TEST(SymmetryRecordBinary, LayoutAndRoundTrip) {
  const SpaceGroup_Type g = sample_group();
  const std::string path = scratch("round_trip.bin");
  write_record(g, path);
  const auto bytes = file_bytes(path);
  ASSERT_EQ(bytes.size(), 461u + 88u * 8 + 24 + 4 + (44 + 80) + (44 + 40));
  EXPECT_EQ(i32_at(bytes, 0), 15);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 24), "C 1 2/c 1           ");
  EXPECT_EQ(i32_at(bytes, 147), -1);
  EXPECT_EQ(std::string(bytes.begin() + 151, bytes.begin() + 154), "CmC");
  EXPECT_EQ(i32_at(bytes, 453), 8);
  // Operator 2 (-x,y,-z+1/2): its rotation column by column, then its text.
  const std::size_t op2 = 461 + 88;
  const std::array<int, 9> columns = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(i32_at(bytes, op2 + 4 * k), columns[k]) << k;
  EXPECT_EQ(std::string(bytes.begin() + op2 + 48, bytes.begin() + op2 + 59), "-x,y,-z+1/2");

  // Read into a record whose orbit multiplicities and sites are not in the stream.
  SpaceGroup_Type back;
  back.Wyckoff.Orbits[0].Multiplicity = 77;
  back.Wyckoff.Orbits[0].Site = "4e";
  ASSERT_TRUE(read_record(back, path));
  EXPECT_EQ(back.Number, 15);
  EXPECT_EQ(back.HM_Symbol, g.HM_Symbol);
  EXPECT_EQ(back.Hall_Symbol, g.Hall_Symbol);
  EXPECT_EQ(back.Crystal_System, g.Crystal_System);
  EXPECT_EQ(back.Laue, g.Laue);
  EXPECT_EQ(back.Point_Group, g.Point_Group);
  EXPECT_EQ(back.Info, g.Info);
  EXPECT_EQ(back.Setting, g.Setting);
  EXPECT_TRUE(back.Hexagonal);
  EXPECT_EQ(back.Lattice_Letter, "C");
  EXPECT_EQ(back.Lattice_Symbol, "mC");
  EXPECT_EQ(back.Num_Lattice, 2);
  for (int k = 0; k < 12; ++k) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Lattice_Trans[k][i], as_float(g.Lattice_Trans[k][i]));
  }
  EXPECT_EQ(back.Bravais, g.Bravais);
  EXPECT_EQ(back.Centre, g.Centre);
  EXPECT_EQ(back.Centred, 2);
  EXPECT_EQ(back.Centre_Coord, g.Centre_Coord);
  EXPECT_EQ(back.Num_Ops, 2);
  EXPECT_EQ(back.Multiplicity, 8);
  EXPECT_EQ(back.Num_Gen, 1);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(back.Ops[i].Rotation, g.Ops[i].Rotation) << i;
    EXPECT_EQ(back.Ops[i].Translation, g.Ops[i].Translation) << i;
    EXPECT_EQ(back.Op_Texts[i], g.Op_Texts[i]);
  }
  EXPECT_EQ(back.Op_Texts[8], "?");
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 2; ++j) EXPECT_EQ(back.Asym_Unit[i][j], as_float(g.Asym_Unit[i][j]));
  }
  EXPECT_EQ(back.Wyckoff.Num_Orbits, 2);
  EXPECT_EQ(back.Wyckoff.Orbits[0].Num_Positions, 2);
  EXPECT_EQ(back.Wyckoff.Orbits[0].Positions[1], "0,-y,3/4");
  EXPECT_EQ(back.Wyckoff.Orbits[0].Representative, "0,y,1/4");
  EXPECT_EQ(back.Wyckoff.Orbits[1].Positions[0], "1/4,1/4,0");
  EXPECT_EQ(back.Wyckoff.Orbits[0].Multiplicity, 77);
  EXPECT_EQ(back.Wyckoff.Orbits[0].Site, "4e");

  // Written again, the record is the same byte for byte.
  const std::string again = scratch("round_trip_again.bin");
  write_record(back, again);
  EXPECT_EQ(file_bytes(again), bytes);
}

TEST(SymmetryRecordBinary, RecordSizes) {
  const std::string path = scratch("sizes.bin");
  write_record(SpaceGroup_Type{}, path);
  EXPECT_EQ(file_bytes(path).size(), 461u + 24 + 4);
  SpaceGroup_Type one;
  one.Multiplicity = 1;
  write_record(one, path);
  EXPECT_EQ(file_bytes(path).size(), 577u);
  SpaceGroup_Type back;
  ASSERT_TRUE(read_record(back, path));
  EXPECT_EQ(back.HM_Symbol, "unknown");
  EXPECT_EQ(back.Op_Texts[0], "?");
  EXPECT_EQ(back.Centred, -1);
}

TEST(SymmetryRecordBinary, ShortStreamKeepsWhatWasRead) {
  const std::string path = scratch("short.bin");
  write_record(sample_group(), path);
  auto bytes = file_bytes(path);
  bytes.resize(461 + 88 * 2 + 50);  // inside operator 3
  put_bytes(path, bytes);
  SpaceGroup_Type back;
  EXPECT_FALSE(read_record(back, path));
  EXPECT_EQ(back.Multiplicity, 8);
  EXPECT_EQ(back.Op_Texts[1], "-x,y,-z+1/2");
  EXPECT_EQ(back.Op_Texts[2], "?");
  EXPECT_EQ(back.Wyckoff.Num_Orbits, 0);
}

TEST(SymmetryRecordBinary, CountsBeyondTheArraysAreRefused) {
  const std::string path = scratch("counts.bin");
  write_record(sample_group(), path);
  const auto good = file_bytes(path);
  const std::size_t asu = 461 + 88 * 8;
  struct Case {
    const char* what;
    std::size_t offset;
    std::int32_t value;
  };
  const std::vector<Case> cases = {
      {"centring translations", 154, 13},   {"reduced operators", 449, 193},
      {"multiplicity", 453, 193},           {"negative multiplicity", 453, -1},
      {"orbits", asu + 24, 27},             {"positions", asu + 28, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    set_i32(bytes, c.offset, c.value);
    put_bytes(path, bytes);
    SpaceGroup_Type back;
    EXPECT_FALSE(read_record(back, path));
    EXPECT_LE(back.Num_Lattice, 12);
    EXPECT_LE(back.Multiplicity, 192);
    EXPECT_GE(back.Multiplicity, 0);
    EXPECT_LE(back.Wyckoff.Num_Orbits, 26);
    EXPECT_LE(back.Wyckoff.Orbits[0].Num_Positions, 48);
  }
}

TEST(SymmetryRecordCompare, SameOperatorTextsInAnyOrder) {
  const SpaceGroup_Type g = sample_group();
  EXPECT_TRUE(spgr_equal(g, g));
  SpaceGroup_Type shuffled = g;
  std::swap(shuffled.Op_Texts[0], shuffled.Op_Texts[7]);
  std::swap(shuffled.Op_Texts[2], shuffled.Op_Texts[5]);
  EXPECT_TRUE(spgr_equal(g, shuffled));
  SpaceGroup_Type other = g;
  other.Op_Texts[3] = "x,-y,z";
  EXPECT_FALSE(spgr_equal(g, other));
  SpaceGroup_Type fewer = g;
  fewer.Multiplicity = 4;
  EXPECT_FALSE(spgr_equal(g, fewer));
  EXPECT_FALSE(spgr_equal(SpaceGroup_Type{}, SpaceGroup_Type{}));
}

}  // namespace
