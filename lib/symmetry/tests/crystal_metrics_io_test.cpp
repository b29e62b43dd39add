// Cell binary record and metric report.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace {

using namespace KSX_Crystal_Metrics;
namespace fs = std::filesystem;
using vec3 = std::array<double, 3>;

// The record helpers and the layout test take turns on this one unit, which works because each
// closes it before the next open.
constexpr int unit = 73;

// The process id in the name keeps two runs that share a temp folder from overwriting each other's
// files.
std::string scratch(const std::string& name) {
  return scratch_folders::removed_after(fs::path(testing::TempDir()) /
                                        ("crystal_metrics_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// ASSERT_EQ returns only from this helper, not from the calling test, so a test carries on after a
// failed open here. The unit is closed at the end so that the same path can then be read back.
void write_record(const Cell_Type& c, const std::string& path) {
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Write, file_units::Access::Stream), 0);
  write_bin_crystal_cell(c, unit);
  ASSERT_EQ(file_units::close(unit), 0);
}

// EXPECT_EQ is used because the ASSERT macros need a function returning void. The result is the
// reader's own ok flag, which starts as false.
bool read_record(Cell_Type& c, const std::string& path) {
  bool ok = false;
  EXPECT_EQ(file_units::open(unit, path, file_units::Mode::Read, file_units::Access::Stream), 0);
  read_bin_crystal_cell(c, unit, ok);
  file_units::close(unit);
  return ok;
}

// Builds the value from the highest byte down, so the record is taken as little-endian whatever
// the host order: 5.0f is 0x40A00000 and lies in the file as 00 00 A0 40.
float f32_at(const std::vector<char>& bytes, std::size_t offset) {
  std::uint32_t bits = 0;
  for (int k = 3; k >= 0; --k)
    bits = (bits << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(k)]);
  return std::bit_cast<float>(bits);
}

TEST(CrystalMetricsBinary, RecordLayoutAndRoundTrip) {
  Cell_Type c;
  // Lengths, angles and sigmas all differ from one another, so a field written in the wrong place
  // changes a compared value.
  set_crystal_cell({5, 6, 7}, {80, 85, 95}, c, std::string("a"), vec3{0.01, 0.02, 0.03},
                   vec3{0.1, 0.2, 0.3});
  const std::string p1 = scratch("cell1.bin"), p2 = scratch("cell2.bin");
  write_record(c, p1);
  const std::vector<char> bytes = file_bytes(p1);
  // 74 four-byte floats make 296 bytes: 18 for the lengths, angles, their sigmas and the
  // reciprocal constants, 54 for six 3x3 matrices and 2 for the volumes. The frame letter is the
  // last byte.
  ASSERT_EQ(bytes.size(), 297u);
  EXPECT_EQ(f32_at(bytes, 0), 5.0f);                              // a
  EXPECT_EQ(f32_at(bytes, 20), 95.0f);                            // gamma
  EXPECT_EQ(f32_at(bytes, 32), 0.03f);                            // sigma c
  EXPECT_EQ(f32_at(bytes, 48), static_cast<float>(c.rcell_len[0]));
  EXPECT_EQ(f32_at(bytes, 72 + 4), static_cast<float>(c.GD[1][0]));   // GD column by column
  // This is the check that fixes the storage order. GD is symmetric and reads the same either way,
  // but here element [0][1] is b cos(gamma), about -0.52, while [1][0] is zero in the frame with x
  // along a.
  EXPECT_EQ(f32_at(bytes, 144 + 12), static_cast<float>(c.Cr_Orth_cel[0][1]));
  EXPECT_EQ(f32_at(bytes, 288), static_cast<float>(c.cell_volume));
  EXPECT_EQ(f32_at(bytes, 292), static_cast<float>(c.rcell_volume));
  EXPECT_EQ(bytes[296], 'a');

  Cell_Type r;
  EXPECT_TRUE(read_record(r, p1));
  EXPECT_EQ(r.cart_frame, "a");
  for (int i = 0; i < 3; ++i) {
    // The record holds single precision, so the value read back equals the original rounded to
    // float, not the original double.
    EXPECT_EQ(r.cell_len[i], static_cast<double>(static_cast<float>(c.cell_len[i])));
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(r.BL_Minv[i][j], static_cast<double>(static_cast<float>(c.BL_Minv[i][j])));
  }
  // A float widened to double narrows back without loss, so writing the cell that was read must
  // reproduce the file exactly.
  write_record(r, p2);
  EXPECT_EQ(file_bytes(p2), bytes);  // identical byte for byte
}

TEST(CrystalMetricsBinary, ShortRecordSetsOkFalseAndStopsAtTheBrokenField) {
  Cell_Type c;
  set_crystal_cell({5, 6, 7}, {90, 100, 90}, c);
  const std::string full = scratch("full.bin"), part = scratch("part.bin");
  write_record(c, full);
  std::vector<char> bytes = file_bytes(full);
  // GD starts at byte 72 and needs 36 bytes. Cutting at 100 leaves 7 of its 9 values, while
  // everything before it is complete.
  bytes.resize(100);
  {
    std::ofstream out(part, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  Cell_Type r;
  // The target starts as a different cell with a different frame, so fields that were read can be
  // told from fields left alone.
  set_crystal_cell({3, 4, 5}, {90, 90, 90}, r, std::string("A"));
  const Cell_Type before = r;
  EXPECT_FALSE(read_record(r, part));
  EXPECT_EQ(r.cell_len, (vec3{5, 6, 7}));
  EXPECT_EQ(r.rcell_ang[1], static_cast<double>(static_cast<float>(c.rcell_ang[1])));
  EXPECT_EQ(r.GD, before.GD);  // only partly in the record: not taken
  EXPECT_EQ(r.GR, before.GR);
  EXPECT_EQ(r.BL_Minv, before.BL_Minv);
  EXPECT_EQ(r.cell_volume, before.cell_volume);
  EXPECT_EQ(r.cart_frame, "A");

  // A record whose last byte (the frame) is missing.
  bytes = file_bytes(full);
  // Both volumes end at byte 296, so they are still taken, and only the frame keeps its earlier
  // value.
  bytes.resize(296);
  {
    std::ofstream out(part, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  EXPECT_FALSE(read_record(r, part));
  EXPECT_EQ(r.cart_frame, "A");
  EXPECT_EQ(r.rcell_volume, static_cast<double>(static_cast<float>(c.rcell_volume)));
}

TEST(CrystalMetricsBinary, ReadFromAnUnconnectedUnitFails) {
  Cell_Type r;
  // Starts as true so that the false below can only come from the reader.
  bool ok = true;
  read_bin_crystal_cell(r, 74, ok);
  EXPECT_FALSE(ok);
}

TEST(CrystalMetricsReport, LayoutOfTheMetricReport) {
  Cell_Type c;
  set_crystal_cell({5, 6, 7}, {90, 100, 90}, c);
  const std::string path = scratch("report.txt");
  ASSERT_EQ(file_units::open(unit, path, file_units::Mode::Write), 0);
  write_crystal_cell(c, unit);
  file_units::close(unit);
  const std::vector<std::string> lines = file_lines(path);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "        Metric information:");
  EXPECT_EQ(lines[2], "        -------------------");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], " => Direct cell parameters:");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "         a =       5.0000      b =       6.0000      c =       7.0000");
  // Each number takes 12 columns after a blank: 12 + 13 for a, then 9 + 13 for b and again for c,
  // 69 in all.
  EXPECT_EQ(lines[6].size(), 69u);
  EXPECT_EQ(lines[7], "     alpha =       90.000   beta =      100.000  gamma =       90.000");
  // 5 * 6 * 7 * sin(100) = 206.8096.
  EXPECT_EQ(lines[8], "                        Direct Cell Volume =     206.8096");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], " => Reciprocal cell parameters:");
  EXPECT_EQ(lines[11], "");
  // In a monoclinic cell a* = 1 / (5 sin 100) = 0.203085, while b* is plainly 1 / 6.
  EXPECT_EQ(lines[12], "         a*=     0.203085      b*=     0.166667      c*=     0.145061");
  EXPECT_EQ(lines[13], "     alpha*=       90.000   beta*=       80.000  gamma*=       90.000");
  EXPECT_EQ(lines[14], "                    Reciprocal Cell Volume =   0.00483536");
  EXPECT_EQ(lines[18], "                   GD                                       GR");
  // One line holds a row of GD and the same row of GR. The third number is a c cos(beta) = 35 *
  // cos(100) = -6.0777.
  EXPECT_EQ(lines[19], "     25.0000      0.0000     -6.0777          0.041244   -0.000000    0.005116");
  EXPECT_EQ(lines[23], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  // The closing block is addressed from the end of the list, so its checks do not depend on the
  // lines between.
  const std::size_t n = lines.size();
  EXPECT_EQ(lines[n - 5], "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  EXPECT_EQ(lines[n - 4], "                BL_M                                      BL_Minv  ");
  // BL_M with 6 decimals first, BL_Minv with 4.
  EXPECT_EQ(lines[n - 1], "    0.000000   -0.000000    0.142857            0.0000      0.0000      7.0000");
}

TEST(CrystalMetricsReport, FrameLineAndStandardOutput) {
  Cell_Type c;
  // The frame is given here. Without it, as in the layout test, the report describes the z // c
  // frame.
  set_crystal_cell({5, 6, 7}, {90, 100, 90}, c, std::string("a"));
  testing::internal::CaptureStdout();
  write_crystal_cell(c);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   \n"),
            std::string::npos);
  EXPECT_EQ(out.find("z // c"), std::string::npos);
  EXPECT_NE(out.find("     alpha =       90.000   beta =      100.000"), std::string::npos);
}

TEST(CrystalMetricsReport, ValueTooWideGivesAsterisks) {
  Cell_Type c;
  // 500000000.0000 needs 14 characters and the field has 12, so the field is filled with asterisks
  // and the columns after it keep their place.
  set_crystal_cell({5e8, 6, 7}, {90, 90, 90}, c);
  testing::internal::CaptureStdout();
  write_crystal_cell(c);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("         a = ************      b =       6.0000"), std::string::npos);
}

}  // namespace
