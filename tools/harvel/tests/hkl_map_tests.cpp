// The reciprocal-space map: the dialogue of the hkl box and the divisions with its refusals, and
// the layout of the map file.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "formats/ksx_diffractometer_geometry.h"
#include "harvel.h"
#include "hkl_map.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace {

namespace fs = std::filesystem;
namespace ID = KSX_Instrm_Data;

// Builds a synthetic numor of three frames and 16 pixels, the 4 by 4 passed to
// Set_Diff_Geometry_Params in the test.
ID::SXTAL_Numor_Type omega_scan(int numor) {
  ID::SXTAL_Numor_Type n;
  n.numor = numor;
  n.scan_type = "omega";
  n.angles = {0.0, 0.0, 20.0, 40.0, 0.0};  // phi, chi, omega, gamma, psi
  n.wave = 1.0;
  n.n_frames = 3;
  n.n_pixels = 16;
  n.frame_values = ksx::Array<double, 2>(4, 3);
  n.counts = ksx::Array<double, 2>(16, 3);
  for (int f = 1; f <= 3; ++f) {
    n.frame_values(2, f) = 1000.0;
    // Gives 20, 21 and 22, so the scan begins at the omega set in angles.
    n.frame_values(4, f) = 19.0 + f;
    // Same counts in each frame, from 11.5 for the first pixel to 26.5 for the last; the half
    // makes truncation visible in the map.
    for (int p = 1; p <= 16; ++p) n.counts(p, f) = 10.5 + p;
  }
  n.hmin = {0.0, 0.0, 0.0};
  n.hmax = {0.0, 0.0, 0.0};
  return n;
}

// Plays one whole dialogue: the answers become the keyboard unit, and what the program prints is
// captured from the screen unit and returned. The map file lands in dir, because that is the
// working directory during the call.
std::string run_map(const fs::path& dir, const std::vector<ID::SXTAL_Numor_Type>& list, const std::string& answers,
                    bool& ok) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  // The temporary stream is destroyed at the end of this statement, so the answers are on disk
  // before unit 60 opens the file.
  std::ofstream("keys.txt") << answers;
  file_units::open(60, "keys.txt", file_units::Mode::Read);
  file_units::open(61, "screen.txt", file_units::Mode::Write);
  harvel::Harvel_State H;
  H.Screen_Unit = 61;
  H.Keyboard_Unit = 60;
  int status = 0;
  ok = harvel::Write_HKL_Binary_Map(H, status, list, static_cast<int>(list.size()));
  file_units::close(60);
  // Closed before the file is read back, so that no buffered output is missing from the returned
  // text.
  file_units::close(61);
  std::ifstream in("screen.txt");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  // Restored only after the reading, since screen.txt is a relative path.
  fs::current_path(old);
  return s;
}

TEST(HarvelMap, DialogueRefusalsAndFileLayout) {
  const fs::path dir = scratch_folders::make(fs::temp_directory_path() / ("harvel_map_" + std::to_string(::getpid())));
  // A diagonal of 0.2 means a cubic cell with edges of 1 / 0.2 = 5, the cell line expected on the
  // screen below.
  ID::Set_Current_Orientation(1.0, {{{0.2, 0, 0}, {0, 0.2, 0}, {0, 0, 0.2}}});
  KSX_Diffractometer_Geometry::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 4, 4, 2);
  const std::vector<ID::SXTAL_Numor_Type> list = {omega_scan(123)};
  bool ok = true;
  // The input ends after the range is shown: the range of the data, and no map.
  std::string screen = run_map(dir, list, "", ok);
  EXPECT_FALSE(ok);
  const std::regex range(R"( => HKL range, hmin=\(\s*(\S+)\s+(\S+)\s+(\S+)\)   hmax=\(\s*(\S+)\s+(\S+)\s+(\S+)\))");
  std::smatch m;
  // Has to stop the test on failure, as the boxes below are built from the six captured numbers.
  ASSERT_TRUE(std::regex_search(screen, m, range)) << screen;
  std::array<double, 3> lo{}, hi{};
  for (int i = 0; i < 3; ++i) lo[i] = std::stod(m[1 + i]), hi[i] = std::stod(m[4 + i]);
  char box[200];
  // Printed with 3 decimals: a box strictly inside.
  std::snprintf(box, sizeof box, "%.4f %.4f %.4f\n%.4f,%.4f,%.4f\n", lo[0] + 0.001, lo[1] + 0.001, lo[2] + 0.001,
                hi[0] - 0.001, hi[1] - 0.001, hi[2] - 0.001);
  // Lies within the range but has equal h limits, so it passes the range check and meets the hmin
  // < hmax refusal: equality is refused too.
  char flat[200];
  std::snprintf(flat, sizeof flat, "%.4f %.4f %.4f\n%.4f %.4f %.4f\n", lo[0] + 0.001, lo[1] + 0.001, lo[2] + 0.001,
                lo[0] + 0.001, hi[1] - 0.001, hi[2] - 0.001);
  // The order matters, as each refusal consumes its answer and asks again: box too large, flat
  // box, good box, then divisions. 500 x 500 x 501 cells of 4 bytes make 501,000,000 bytes, just
  // over the limit.
  const std::string answers = std::string("-100 -100 -100\n100 100 100\n") + flat + box + "500 500 501\n3 3 3\n";
  screen = run_map(dir, list, answers, ok);
  ASSERT_TRUE(ok) << screen;
  EXPECT_NE(screen.find(" => Warning! given hmin,hmax out of range!"), std::string::npos);
  EXPECT_NE(screen.find(" => Warning! All hmin components have to be lower than hmax components!"), std::string::npos);
  EXPECT_NE(screen.find(" => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ..."), std::string::npos);
  EXPECT_NE(screen.find("    Number of divisions : 3 3 3"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Cell parameters:     5.0000    5.0000    5.0000   90.00   90.00   90.00"), std::string::npos) << screen;
  // Header, reciprocal constants, divisions, then 27 cells.
  std::ifstream in(dir / "Z_hkl_000123_000123.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // 80 bytes of title, 20 of reciprocal constants and 12 of divisions make 112; the cells add 108.
  ASSERT_EQ(bytes.size(), 112u + 4u * 27u);
  EXPECT_EQ(bytes.substr(0, 80), "Z_HKL Binary File" + std::string(63, ' '));
  auto f32 = [&](std::size_t at) {
    float v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto i32 = [&](std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_NEAR(f32(80), 20.0f, 1e-4);  // 100 a* with a* = 0.2
  EXPECT_NEAR(f32(92), 90.0f, 1e-4);
  EXPECT_EQ(i32(100), 3);
  EXPECT_EQ(i32(108), 3);
  // Counts are truncated: every pixel holds 10.5 + p, so a hit cell holds a whole mean above 10.
  double largest = 0;
  // Takes the maximum because which cells are hit depends on the geometry.
  for (int c = 0; c < 27; ++c) largest = std::max(largest, static_cast<double>(f32(112 + 4 * c)));
  // Fails also if no cell was hit, since largest then stays below 11.
  EXPECT_GE(largest, 11.0);
  EXPECT_LE(largest, 26.0);
}

}  // namespace
