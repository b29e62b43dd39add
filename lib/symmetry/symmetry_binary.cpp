// The space-group record: its binary form on a stream unit (written and read field by field,
// little-endian, reals as 4-byte floats, texts blank-padded to their widths) and the comparison
// of two groups by their operator texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {
namespace {

// Array limits shared by both directions: the writer caps its loops with them, and the reader
// refuses a stream count above them. They must stay in step with the array sizes of the record
// type.
constexpr int max_ops = 192;
constexpr int max_lattice = 12;
constexpr int max_orbits = 26;
constexpr int max_positions = 48;

// ---- writing ----

void put_text(int unit, std::string_view s, std::size_t width) {
  // The field carries no length of its own, so the width given here must equal the one get_text
  // uses for the same field; otherwise everything after it is read out of place.
  const std::string field = fixfmt::pad(s, width);
  file_units::write_bytes(unit, field.data(), field.size());
}

// Narrowing to float loses digits: 1/3 comes back as about 0.33333334, so values that have been
// through a stream need a tolerance when compared with computed ones.
void put_real(int unit, double v) { file_units::write_f32(unit, static_cast<float>(v)); }

// ---- reading: each returns false on a failed read ----

bool get_text(int unit, std::string& s, std::size_t width) {
  std::string field(width, ' ');
  if (file_units::read_bytes(unit, field.data(), width) != file_units::IO_OK) return false;
  // Only trailing blanks are dropped, leading ones stay. "P -1" in a width of 20 is read as 20
  // characters and comes back as 4; an all-blank field gives an empty string.
  const auto last = field.find_last_not_of(' ');
  field.resize(last == std::string::npos ? 0 : last + 1);
  // Assigned only after a complete read, so a failed one leaves the caller's text as it was.
  s = std::move(field);
  return true;
}

bool get_int(int unit, int& v) {
  // Read through a fixed 32-bit variable, which also keeps v unchanged when the read fails.
  std::int32_t x = 0;
  if (file_units::read_i32(unit, x) != file_units::IO_OK) return false;
  v = x;
  return true;
}

bool get_real(int unit, double& v) {
  float x = 0.0f;
  if (file_units::read_f32(unit, x) != file_units::IO_OK) return false;
  v = x;
  return true;
}

bool get_logical(int unit, bool& v) { return file_units::read_logical(unit, v) == file_units::IO_OK; }

// A count read from the stream that fits the array it sizes; otherwise the record is refused
// and the field keeps its value.
bool get_count(int unit, int& field, int limit) {
  int v = 0;
  if (!get_int(unit, v)) return false;
  // Both ends are allowed: with a limit of 192, 0 and 192 pass while -1 and 193 are refused.
  if (v < 0 || v > limit) return false;
  field = v;
  return true;
}

}  // namespace

// The sequence and widths of these calls are the format itself; a change here needs the same
// change at the same place in read_bin_spacegroup.
void write_bin_spacegroup(const SpaceGroup_Type& SpG, int Unit) {
  using namespace file_units;
  write_i32(Unit, SpG.Number);
  put_text(Unit, SpG.HM_Symbol, 20);
  put_text(Unit, SpG.Hall_Symbol, 16);
  put_text(Unit, SpG.Crystal_System, 12);
  put_text(Unit, SpG.Laue, 5);
  put_text(Unit, SpG.Point_Group, 5);
  put_text(Unit, SpG.Info, 5);
  put_text(Unit, SpG.Setting, 80);
  write_logical(Unit, SpG.Hexagonal);
  put_text(Unit, SpG.Lattice_Letter, 1);
  put_text(Unit, SpG.Lattice_Symbol, 2);
  write_i32(Unit, SpG.Num_Lattice);
  // The whole array is written whatever Num_Lattice says, so this block has a constant length.
  for (const auto& v : SpG.Lattice_Trans) {
    for (double c : v) put_real(Unit, c);
  }
  put_text(Unit, SpG.Bravais, 51);
  put_text(Unit, SpG.Centre, 80);
  write_i32(Unit, SpG.Centred);
  for (double c : SpG.Centre_Coord) put_real(Unit, c);
  write_i32(Unit, SpG.Num_Ops);
  write_i32(Unit, SpG.Multiplicity);
  write_i32(Unit, SpG.Num_Gen);
  // The record never holds more than its arrays do: a larger count would read past them.
  const int m = std::min(SpG.Multiplicity, max_ops);
  for (int i = 0; i < m; ++i) {
    const SymOp_Type& op = SpG.Ops[i];
    // Rotations go column by column: (0,0), (1,0), (2,0), then (0,1) and so on. With 9 integers, 3
    // reals and a 40-character text, one operator takes 36 + 12 + 40 = 88 bytes.
    for (int col = 0; col < 3; ++col) {
      for (int row = 0; row < 3; ++row) write_i32(Unit, op.Rotation[row][col]);
    }
    for (double c : op.Translation) put_real(Unit, c);
    put_text(Unit, SpG.Op_Texts[i], 40);
  }
  // The three lower bounds come first, then the three upper ones.
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) put_real(Unit, SpG.Asym_Unit[i][j]);
  }
  write_i32(Unit, SpG.Wyckoff.Num_Orbits);
  const int w = std::min(SpG.Wyckoff.Num_Orbits, max_orbits);
  for (int k = 0; k < w; ++k) {
    const Wyckoff_Orbit_Type& orbit = SpG.Wyckoff.Orbits[k];
    write_i32(Unit, orbit.Num_Positions);
    put_text(Unit, orbit.Representative, 40);
    const int p = std::min(orbit.Num_Positions, max_positions);
    for (int i = 0; i < p; ++i) put_text(Unit, orbit.Positions[i], 40);
  }
}

void read_bin_spacegroup(SpaceGroup_Type& SpG, int Unit, bool& Ok) {
  // Stays false until the last field has been read, so each early return reports failure. The
  // fields read up to then have already been overwritten in SpG.
  Ok = false;
  const int u = Unit;
  // The || chain reads strictly left to right and stops at the first failure, so the order of its
  // terms is the order on the stream.
  if (!get_int(u, SpG.Number) || !get_text(u, SpG.HM_Symbol, 20) ||
      !get_text(u, SpG.Hall_Symbol, 16) || !get_text(u, SpG.Crystal_System, 12) ||
      !get_text(u, SpG.Laue, 5) || !get_text(u, SpG.Point_Group, 5) || !get_text(u, SpG.Info, 5) ||
      !get_text(u, SpG.Setting, 80) || !get_logical(u, SpG.Hexagonal) ||
      !get_text(u, SpG.Lattice_Letter, 1) || !get_text(u, SpG.Lattice_Symbol, 2) ||
      !get_count(u, SpG.Num_Lattice, max_lattice)) {
    return;
  }
  for (auto& v : SpG.Lattice_Trans) {
    for (double& c : v) {
      if (!get_real(u, c)) return;
    }
  }
  if (!get_text(u, SpG.Bravais, 51) || !get_text(u, SpG.Centre, 80) || !get_int(u, SpG.Centred)) {
    return;
  }
  for (double& c : SpG.Centre_Coord) {
    if (!get_real(u, c)) return;
  }
  // Both counts are checked before the operator loop indexes with Multiplicity; Num_Gen sizes
  // nothing here and is taken as it comes.
  if (!get_count(u, SpG.Num_Ops, max_ops) || !get_count(u, SpG.Multiplicity, max_ops) ||
      !get_int(u, SpG.Num_Gen)) {
    return;
  }
  // Slots from Multiplicity onwards are not on the stream and keep what SpG held before the call.
  for (int i = 0; i < SpG.Multiplicity; ++i) {
    SymOp_Type& op = SpG.Ops[i];
    for (int col = 0; col < 3; ++col) {
      for (int row = 0; row < 3; ++row) {
        if (!get_int(u, op.Rotation[row][col])) return;
      }
    }
    for (double& c : op.Translation) {
      if (!get_real(u, c)) return;
    }
    if (!get_text(u, SpG.Op_Texts[i], 40)) return;
  }
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (!get_real(u, SpG.Asym_Unit[i][j])) return;
    }
  }
  if (!get_count(u, SpG.Wyckoff.Num_Orbits, max_orbits)) return;
  for (int k = 0; k < SpG.Wyckoff.Num_Orbits; ++k) {
    Wyckoff_Orbit_Type& orbit = SpG.Wyckoff.Orbits[k];
    // The position count must be accepted before the loop below uses it as its bound.
    if (!get_count(u, orbit.Num_Positions, max_positions) ||
        !get_text(u, orbit.Representative, 40)) {
      return;
    }
    for (int i = 0; i < orbit.Num_Positions; ++i) {
      if (!get_text(u, orbit.Positions[i], 40)) return;
    }
  }
  Ok = true;
}

bool spgr_equal(const SpaceGroup_Type& SpG1, const SpaceGroup_Type& SpG2) {
  const int m = SpG1.Multiplicity;
  // A group without operators equals nothing, not even another empty one.
  if (m == 0 || SpG2.Multiplicity == 0 || m != SpG2.Multiplicity) return false;
  const int n = std::min(m, max_ops);
  // Two equal negative counts pass the test above, and a negative n would turn into a huge vector
  // size.
  if (n < 0) return false;
  std::vector<std::string> t1(n);
  std::vector<std::string> t2(n);
  for (int i = 0; i < n; ++i) {
    // Compares the same 40 characters that the binary record stores for each operator text.
    t1[i] = SpG1.Op_Texts[i].substr(0, 40);
    t2[i] = SpG2.Op_Texts[i].substr(0, 40);
  }
  return KSX_String_Utilities::equal_sets_text(t1, n, t2, n);
}

}  // namespace KSX_Crystallographic_Symmetry
