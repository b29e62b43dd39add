// The binary space-group record and the comparison of two groups.
#include <algorithm>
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
#include "tests/scratch_folders.h"

namespace {

using namespace KSX_Crystallographic_Symmetry;
namespace fs = std::filesystem;

// The write and read helpers below share this one unit number, so each must close it before the
// next open.
constexpr int unit = 82;

// The process id in the name keeps test programs running at the same time off each other's files.
// Within one process the name must differ from test to test.
std::string scratch(const std::string& name) {
  return scratch_folders::removed_after(fs::path(testing::TempDir()) /
                                        ("symmetry_record_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// Binary mode keeps the bytes as stored, with no newline translation. A file that can't be opened
// gives an empty vector, which the size checks then report.
std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncation matters when a shortened record replaces a longer one: no old tail may remain. The
// stream is flushed and closed on return, so a read that follows finds the whole content.
void put_bytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}


// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, and the
// calling test carries on.
void write_record(const SpaceGroup_Type& g, const std::string& path) {
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Write, file_units::Access::Stream), 0);
  write_bin_spacegroup(g, unit);
  ASSERT_EQ(file_units::close(unit), 0);
}

// Hands back the flag that the reader was given, which starts as true. The caller keeps g even
// after a failure, so a test can look at what was filled in before the reader gave up. EXPECT is
// used since ASSERT can't stand in a function that returns a value.
bool read_record(SpaceGroup_Type& g, const std::string& path) {
  bool ok = true;
  EXPECT_EQ(file_units::open(unit, path, file_units::Mode::Read, file_units::Access::Stream), 0);
  read_bin_spacegroup(g, unit, ok);
  file_units::close(unit);
  return ok;
}

// The record holds reals in four bytes while the fields are doubles, so a value comes back rounded
// to float. 2/3 changes that way and 0.125 does not; comparing with this value lets the tests
// demand exact equality.
double as_float(double v) { return static_cast<float>(v); }

// R 3 2 on hexagonal axes, filled by hand so that no two fields hold the same bytes: a field
// written in another's place, or two fields swapped in writer and reader alike, shows in the
// layout check below. Entries that the group leaves free (centring vectors beyond 3, the centre
// of an acentric group, the orbits' representatives) carry values of their own.
constexpr int sample_ops = 18;

SpaceGroup_Type sample_group() {
  SpaceGroup_Type g;
  g.Number = 155;
  g.HM_Symbol = "R 3 2";
  g.Hall_Symbol = "R 3 2\"";
  g.Crystal_System = "Trigonal";
  g.Laue = "-3m";
  g.Point_Group = "32";
  g.Info = "H";
  g.Setting = "Generated from Hall symbol";
  g.Hexagonal = true;
  g.Lattice_Letter = "R";
  g.Lattice_Symbol = "hR";
  g.Num_Lattice = 3;
  g.Lattice_Trans[1] = {2.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
  g.Lattice_Trans[2] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
  // The record holds all twelve vectors whatever Num_Lattice says, so the unused ones need
  // distinct values too: k = 3 gives 0.13, 0.23, -0.33.
  for (int k = 3; k < 12; ++k) g.Lattice_Trans[k] = {0.1 + 0.01 * k, 0.2 + 0.01 * k, -0.3 - 0.01 * k};
  g.Bravais = "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+";
  g.Centre = "Acentric";
  g.Centred = 1;
  g.Centre_Coord = {0.125, -0.375, 0.0625};
  g.Num_Ops = 6;
  g.Multiplicity = sample_ops;
  g.Num_Gen = 2;
  const std::array<std::string, 6> reduced = {"x,y,z", "-y,x-y,z", "-x+y,-x,z",
                                              "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"};
  const std::array<std::array<std::string, 3>, 3> centring = {
      {{"", "", ""}, {"+2/3", "+1/3", "+1/3"}, {"+1/3", "+2/3", "+2/3"}}};
  // Builds the 18 operators as text, adding the centring suffix to each coordinate. With c = 1 and
  // i = 1, "-y,x-y,z" becomes "-y+2/3,x-y+1/3,z+1/3" and goes to index 7. The six operators of one
  // centring vector thus stay together, the uncentred ones first.
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 6; ++i) {
      std::string text;
      std::size_t from = 0;
      for (int j = 0; j < 3; ++j) {
        // The last coordinate has no comma after it: find gives npos, substr then runs to the end
        // of the text, and the wrapped value of from is not used again.
        const std::size_t comma = reduced[i].find(',', from);
        text += reduced[i].substr(from, comma - from) + centring[c][j] + (j < 2 ? "," : "");
        from = comma + 1;
      }
      const int k = 6 * c + i;
      // Matrix, translation and stored text all come from the same string, so they can't disagree.
      read_xsym(text, 1, g.Ops[k].Rotation, g.Ops[k].Translation);
      g.Op_Texts[k] = text;
    }
  }
  g.Asym_Unit = {{{0, 2.0 / 3.0}, {-0.25, 0.5}, {1.0 / 12.0, 1.0 / 3.0}}};
  g.Wyckoff.Num_Orbits = 2;
  g.Wyckoff.Orbits[0].Num_Positions = 3;
  g.Wyckoff.Orbits[0].Positions[0] = "x,0,0";
  g.Wyckoff.Orbits[0].Positions[1] = "0,x,0";
  g.Wyckoff.Orbits[0].Positions[2] = "-x,-x,0";
  g.Wyckoff.Orbits[0].Representative = "x,0,0 [9d]";
  // The multiplicity and site of an orbit have no place in the record; the round trip test relies
  // on that.
  g.Wyckoff.Orbits[0].Multiplicity = 9;
  g.Wyckoff.Orbits[0].Site = "9d";
  g.Wyckoff.Orbits[1].Num_Positions = 1;
  g.Wyckoff.Orbits[1].Positions[0] = "0,0,0";
  g.Wyckoff.Orbits[1].Representative = "0,0,0 [3a]";
  return g;
}

// The bytes of one item as the record holds it.
std::string le_i32(std::int32_t v) {
  std::string b(4, '\0');
  // Shifting an unsigned value puts the low byte first on any host and handles negative numbers:
  // 461 gives CD 01 00 00, and -1 gives four FF bytes.
  for (int k = 0; k < 4; ++k) b[k] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff);
  return b;
}

// Rounds to float, then copies its bit pattern into an integer so that le_i32 can order the bytes:
// 0.125 is 3E000000 in hexadecimal and is stored as 00 00 00 3E.
std::string le_f32(double v) {
  const float f = static_cast<float>(v);
  std::uint32_t u = 0;
  std::memcpy(&u, &f, 4);
  return le_i32(static_cast<std::int32_t>(u));
}

// Overwrites four bytes in place and leaves the length alone; offset + 4 must not pass the end.
void set_i32(std::vector<char>& bytes, std::size_t offset, std::int32_t v) {
  const std::string b = le_i32(v);
  std::copy(b.begin(), b.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The text must fit in width, because the unsigned difference would otherwise wrap round to a huge
// count.
std::string blank_padded(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

// The expected bytes are put together here without the reader, so a mistake that writer and reader
// share can't cancel out.
TEST(SymmetryRecordBinary, EveryFieldAtItsOffset) {
  const SpaceGroup_Type g = sample_group();
  const std::string path = scratch("layout.bin");
  write_record(g, path);
  const auto bytes = file_bytes(path);

  struct Item {
    std::string what;
    std::size_t offset;
    std::string content;
  };
  std::string centring;
  for (const auto& v : g.Lattice_Trans) {
    for (double c : v) centring += le_f32(c);
  }
  std::string centre;
  for (double c : g.Centre_Coord) centre += le_f32(c);
  // Offsets are written as plain numbers, each being the one before plus its width, such as 4 + 20
  // = 24 for the Hall symbol. Texts are padded with blanks to a fixed width, and a true flag is
  // stored as -1.
  std::vector<Item> items = {
      {"spg_number", 0, le_i32(155)},
      {"hm_symbol", 4, blank_padded("R 3 2", 20)},
      {"hall_symbol", 24, blank_padded("R 3 2\"", 16)},
      {"crystal_system", 40, blank_padded("Trigonal", 12)},
      {"laue_class", 52, blank_padded("-3m", 5)},
      {"point_group", 57, blank_padded("32", 5)},
      {"setting_info", 62, blank_padded("H", 5)},
      {"setting_text", 67, blank_padded("Generated from Hall symbol", 80)},
      {"hexagonal_axes", 147, le_i32(-1)},
      {"lattice_letter", 151, "R"},
      {"lattice_symbol", 152, "hR"},
      {"n_centring", 154, le_i32(3)},
      {"centring_vectors", 158, centring},
      {"bravais_text", 302, blank_padded("  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+", 51)},
      {"centre_text", 353, blank_padded("Acentric", 80)},
      {"centre_code", 433, le_i32(1)},
      {"centre_coord", 437, centre},
      {"n_reduced_ops", 449, le_i32(6)},
      {"multiplicity", 453, le_i32(sample_ops)},
      {"n_generators", 457, le_i32(2)},
  };
  // Twelve vectors of three floats take 12 * 3 * 4 = 144 bytes, which leads from offset 158 to
  // 302.
  ASSERT_EQ(centring.size(), 144u);
  for (int k = 0; k < sample_ops; ++k) {
    // A block is 36 bytes of rotation, 12 of translation and 40 of text, 88 in all; the second
    // operator starts at 549.
    const std::size_t block = 461 + 88 * static_cast<std::size_t>(k);
    std::string rot;
    // The matrix is stored column by column. For "-y,x-y,z" the integers run 0, 1, 0, -1, -1, 0,
    // 0, 0, 1, so a transposed write would show.
    for (int col = 0; col < 3; ++col) {
      for (int row = 0; row < 3; ++row) rot += le_i32(g.Ops[k].Rotation[row][col]);
    }
    std::string trans;
    for (double c : g.Ops[k].Translation) trans += le_f32(c);
    const std::string op = "operator " + std::to_string(k + 1);
    items.push_back({op + " rot", block, rot});
    items.push_back({op + " trans", block + 36, trans});
    items.push_back({op + " text", block + 48, blank_padded(g.Op_Texts[k], 40)});
  }
  const std::size_t a = 461 + 88 * sample_ops;
  // The box is also stored by columns: the first value of each of the three axes, then the second
  // values.
  items.push_back({"asu_box", a,
                   le_f32(0) + le_f32(-0.25) + le_f32(1.0 / 12.0) + le_f32(2.0 / 3.0) + le_f32(0.5) +
                       le_f32(1.0 / 3.0)});
  items.push_back({"n_wyckoff", a + 24, le_i32(2)});
  const std::size_t orbit1 = a + 28;
  items.push_back({"orbit 1 n_positions", orbit1, le_i32(3)});
  items.push_back({"orbit 1 repr_text", orbit1 + 4, blank_padded("x,0,0 [9d]", 40)});
  items.push_back({"orbit 1 positions", orbit1 + 44,
                   blank_padded("x,0,0", 40) + blank_padded("0,x,0", 40) + blank_padded("-x,-x,0", 40)});
  // Orbits vary in length: a count, a 40-byte representative and 40 bytes for each position in
  // use. The start of the second one therefore depends on the count in the first, here 3.
  const std::size_t orbit2 = orbit1 + 44 + 40 * 3;
  items.push_back({"orbit 2 n_positions", orbit2, le_i32(1)});
  items.push_back({"orbit 2 repr_text", orbit2 + 4, blank_padded("0,0,0 [3a]", 40)});
  items.push_back({"orbit 2 positions", orbit2 + 44, blank_padded("0,0,0", 40)});
  const std::size_t end = orbit2 + 44 + 40;

  // Fatal, because the comparisons below take ranges out of bytes. With the sample, the end falls
  // at 2321.
  ASSERT_EQ(bytes.size(), end);
  ASSERT_EQ(end, 489u + 88 * sample_ops + (44 + 40 * 3) + (44 + 40));
  // The items tile the record: each starts where the one before it ends.
  std::size_t next = 0;
  for (const auto& item : items) {
    SCOPED_TRACE(item.what);
    EXPECT_EQ(item.offset, next);
    next = item.offset + item.content.size();
    // Must stop the test before the range is formed, since an iterator past the end would be
    // undefined.
    ASSERT_LE(next, bytes.size());
    EXPECT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(item.offset),
                          bytes.begin() + static_cast<std::ptrdiff_t>(next)),
              item.content);
  }
  EXPECT_EQ(next, end);
}

TEST(SymmetryRecordBinary, RoundTrip) {
  const SpaceGroup_Type g = sample_group();
  const std::string path = scratch("round_trip.bin");
  write_record(g, path);
  const auto bytes = file_bytes(path);

  // Read into a record whose orbit multiplicities and sites are not in the stream.
  SpaceGroup_Type back;
  back.Wyckoff.Orbits[0].Multiplicity = 77;
  back.Wyckoff.Orbits[0].Site = "4e";
  ASSERT_TRUE(read_record(back, path));
  EXPECT_EQ(back.Number, 155);
  EXPECT_EQ(back.HM_Symbol, g.HM_Symbol);
  EXPECT_EQ(back.Hall_Symbol, g.Hall_Symbol);
  EXPECT_EQ(back.Crystal_System, g.Crystal_System);
  EXPECT_EQ(back.Laue, g.Laue);
  EXPECT_EQ(back.Point_Group, g.Point_Group);
  EXPECT_EQ(back.Info, g.Info);
  EXPECT_EQ(back.Setting, g.Setting);
  EXPECT_TRUE(back.Hexagonal);
  EXPECT_EQ(back.Lattice_Letter, "R");
  EXPECT_EQ(back.Lattice_Symbol, "hR");
  EXPECT_EQ(back.Num_Lattice, 3);
  for (int k = 0; k < 12; ++k) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Lattice_Trans[k][i], as_float(g.Lattice_Trans[k][i]));
  }
  // The leading blanks belong to the text and must survive, while the padding at its end must be
  // gone.
  EXPECT_EQ(back.Bravais, g.Bravais);
  EXPECT_EQ(back.Centre, g.Centre);
  EXPECT_EQ(back.Centred, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(back.Centre_Coord[i], as_float(g.Centre_Coord[i]));
  EXPECT_EQ(back.Num_Ops, 6);
  EXPECT_EQ(back.Multiplicity, sample_ops);
  EXPECT_EQ(back.Num_Gen, 2);
  for (int i = 0; i < sample_ops; ++i) {
    EXPECT_EQ(back.Ops[i].Rotation, g.Ops[i].Rotation) << i;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(back.Ops[i].Translation[c], as_float(g.Ops[i].Translation[c])) << i;
    EXPECT_EQ(back.Op_Texts[i], g.Op_Texts[i]);
  }
  // The first entry after the stored operators keeps its default text.
  EXPECT_EQ(back.Op_Texts[sample_ops], "?");
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 2; ++j) EXPECT_EQ(back.Asym_Unit[i][j], as_float(g.Asym_Unit[i][j]));
  }
  EXPECT_EQ(back.Wyckoff.Num_Orbits, 2);
  for (int k = 0; k < 2; ++k) {
    const auto& orbit = g.Wyckoff.Orbits[k];
    EXPECT_EQ(back.Wyckoff.Orbits[k].Num_Positions, orbit.Num_Positions) << k;
    EXPECT_EQ(back.Wyckoff.Orbits[k].Representative, orbit.Representative) << k;
    // Compares the whole list of positions, so the entries beyond Num_Positions must match as
    // well.
    EXPECT_EQ(back.Wyckoff.Orbits[k].Positions, orbit.Positions) << k;
  }
  EXPECT_EQ(back.Wyckoff.Orbits[0].Multiplicity, 77);
  EXPECT_EQ(back.Wyckoff.Orbits[0].Site, "4e");

  // Written again, the record is the same byte for byte.
  const std::string again = scratch("round_trip_again.bin");
  // The values in back are already floats, so a second rounding changes nothing and the bytes can
  // be compared exactly.
  write_record(back, again);
  EXPECT_EQ(file_bytes(again), bytes);
}

TEST(SymmetryRecordBinary, RecordSizes) {
  const std::string path = scratch("sizes.bin");
  write_record(SpaceGroup_Type{}, path);
  // A default group has no operators and no orbits: the fixed part, the 24-byte box and the orbit
  // count make 489 bytes. One operator adds 88, which gives the 577 below.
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
  // Cuts the third block after 50 bytes: its 48 bytes of numbers are complete, but only two
  // characters of its text remain. The two operators before it must survive, and the third must
  // keep its default text.
  bytes.resize(461 + 88 * 2 + 50);  // inside operator 3
  put_bytes(path, bytes);
  SpaceGroup_Type back;
  EXPECT_FALSE(read_record(back, path));
  EXPECT_EQ(back.Multiplicity, sample_ops);
  EXPECT_EQ(back.Op_Texts[1], "-y,x-y,z");
  EXPECT_EQ(back.Op_Texts[2], "?");
  EXPECT_EQ(back.Wyckoff.Num_Orbits, 0);
}

TEST(SymmetryRecordBinary, CountsBeyondTheArraysAreRefused) {
  const std::string path = scratch("counts.bin");
  write_record(sample_group(), path);
  const auto good = file_bytes(path);
  const std::size_t asu = 461 + 88 * sample_ops;
  struct Case {
    const char* what;
    std::size_t offset;
    std::int32_t value;
  };
  // Each value lies just outside what is allowed, such as 13 for twelve vectors or 49 for 48
  // positions, apart from the negative one. The last two offsets are the orbit count, after the
  // 24-byte box, and the position count of the first orbit.
  const std::vector<Case> cases = {
      {"centring translations", 154, 13},   {"reduced operators", 449, 193},
      {"multiplicity", 453, 193},           {"negative multiplicity", 453, -1},
      {"orbits", asu + 24, 27},             {"positions", asu + 28, 49},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from the good bytes each time leaves a single wrong count per case.
    auto bytes = good;
    set_i32(bytes, c.offset, c.value);
    put_bytes(path, bytes);
    SpaceGroup_Type back;
    EXPECT_FALSE(read_record(back, path));
    // Refusal alone is not enough: the counts left in the record must still be usable as loop
    // bounds over its arrays.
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
  // Only the texts are exchanged, not the matrices in Ops, so equality must not depend on where a
  // text stands.
  std::swap(shuffled.Op_Texts[0], shuffled.Op_Texts[7]);
  std::swap(shuffled.Op_Texts[2], shuffled.Op_Texts[5]);
  EXPECT_TRUE(spgr_equal(g, shuffled));
  SpaceGroup_Type other = g;
  // This text is not among the sample's 18, so one operator of g has no partner.
  other.Op_Texts[3] = "x,-y,z";
  EXPECT_FALSE(spgr_equal(g, other));
  SpaceGroup_Type fewer = g;
  // The texts are untouched here; 4 against 18 operators has to be enough to tell the groups
  // apart.
  fewer.Multiplicity = 4;
  EXPECT_FALSE(spgr_equal(g, fewer));
  // Records without operators do not count as equal, even to each other.
  EXPECT_FALSE(spgr_equal(SpaceGroup_Type{}, SpaceGroup_Type{}));
}

}  // namespace
