// QC5 frames: pixel order, monitor normalisation and 2theta grid of the image file, the band of
// the vertical integration, and the refusals.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "detector_frames.h"
#include "harvel.h"
#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "tests/scratch_folders.h"

namespace {

namespace fs = std::filesystem;
namespace ID = KSX_Instrm_Data;

// A numor of F frames at the angles given, each frame with the monitor given and no counts.
ID::Powder_Numor_Type qc5(const std::vector<double>& angles, double monitor) {
  ID::Powder_Numor_Type n;
  n.numor = 77;
  n.title = "frames";
  n.n_frames = static_cast<int>(angles.size());
  n.n_pixels = 16384;
  n.wave = 1.59;
  n.frame_values = ksx::Array<double, 2>(4, n.n_frames);
  n.counts = ksx::Array<double, 2>(16384, n.n_frames);
  n.counts.fill(0.0);
  for (int f = 1; f <= n.n_frames; ++f) {
    n.frame_values(1, f) = 10.0;
    n.frame_values(harvel::Frame_Monitor_Row, f) = monitor;
    n.frame_values(3, f) = 0.0;
    n.frame_values(harvel::Frame_Angle_Row, f) = angles[f - 1];
  }
  return n;
}

struct Captured {
  std::string screen;
};

Captured run_frames(const fs::path& dir, const std::vector<ID::Powder_Numor_Type>& list, const std::vector<bool>& active,
                    KSX_Diffraction_Patterns::Diffraction_Pattern& p, std::optional<double> mon = std::nullopt,
                    std::optional<double> per = std::nullopt) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  file_units::open(61, "screen.txt", file_units::Mode::Write);
  harvel::Harvel_State H;
  H.Screen_Unit = 61;
  harvel::Reset_Held_Calibration();
  harvel::Calc_Detector_Frames(H, list, static_cast<int>(list.size()), active, std::array<bool, 128>{}, p, mon, per);
  file_units::close(61);
  std::ifstream in("screen.txt");
  Captured c{std::string(std::istreambuf_iterator<char>(in), {})};
  fs::current_path(old);
  return c;
}

std::vector<std::int32_t> read_ints(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::int32_t> v;
  unsigned char b[4];
  while (in.read(reinterpret_cast<char*>(b), 4))
    v.push_back(static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24));
  return v;
}

TEST(HarvelFrames, ImageOfOneCountedPixel) {
  const fs::path dir = scratch_folders::make(fs::temp_directory_path() / ("harvel_frames_" + std::to_string(::getpid())));
  // Pixel 256 is cell 1 of tube 2 (the second tube of a pair runs downwards); 1000 counts at a
  // frame monitor twice the reference.
  auto n = qc5({150.0}, 2000.0);
  n.counts(256, 1) = 1000.0;
  KSX_Diffraction_Patterns::Diffraction_Pattern p;
  const Captured c = run_frames(dir, {n}, {true}, p, 1000.0);
  ASSERT_FALSE(ID::Instrm_Data_Error) << ID::Instrm_Data_Error_Text;
  const auto img = read_ints(dir / "qc5.bin");
  const int G = 128;
  ASSERT_EQ(img.size(), 2u + 128u * G);
  EXPECT_EQ(img[0], 128);
  EXPECT_EQ(img[1], G);
  // Grid from 0.05 in steps of nint(1000 * 150 / 127) / 1000; tube 2 sits at 150 - 1.25.
  const double k = std::lround(1000.0 * 150.0 / (G - 1));
  int expect_i = 1;
  for (int i = 1; i <= G; ++i)
    if ((50.0 + (i - 1) * k) / 1000.0 <= 148.75) expect_i = i;
  for (int i = 1; i <= G; ++i)
    for (int cell = 1; cell <= 128; ++cell) {
      const std::int32_t v = img[2 + static_cast<std::size_t>(i - 1) * 128 + (cell - 1)];
      // 1000 counts * 1000 / 2000, scaled by the 16384 active cells over the 128 hits of the point.
      if (i == expect_i && cell == 1)
        EXPECT_EQ(v, 500 * 16384 / 128);
      else
        ASSERT_EQ(v, 0) << i << " " << cell;
    }
  EXPECT_EQ(p.npts, G - 1);
  EXPECT_NEAR(p.x[0], 0.05, 1e-12);
  EXPECT_NEAR(p.step, k / 1000.0, 1e-12);
  EXPECT_NE(c.screen.find(" => Vertical Integration between cells:    1 128"), std::string::npos) << c.screen;
  // Cell 1 lies outside the central band of 31.25 per cent: nothing reaches the pattern.
  KSX_Diffraction_Patterns::Diffraction_Pattern band;
  const Captured c2 = run_frames(dir, {n}, {true}, band, 1000.0, 31.25);
  EXPECT_NE(c2.screen.find(" => Vertical Integration between cells:   45  84"), std::string::npos) << c2.screen;
  double sum = 0;
  for (int j = 0; j < band.npts; ++j) sum += band.y[j];
  EXPECT_EQ(sum, 0.0);
  double full = 0;
  for (int j = 0; j < p.npts; ++j) full += p.y[j];
  EXPECT_GT(full, 0.0);
  const Captured c3 = run_frames(dir, {n}, {true}, band, 1000.0, 0.0);
  EXPECT_NE(c3.screen.find(" => Vertical Integration between cells:   64  65"), std::string::npos);
}

TEST(HarvelFrames, Refusals) {
  const fs::path dir =
      scratch_folders::make(fs::temp_directory_path() / ("harvel_frames_bad_" + std::to_string(::getpid())));
  KSX_Diffraction_Patterns::Diffraction_Pattern p;
  run_frames(dir, {qc5({10.0, 10.5, 11.25}, 1000.0)}, {true}, p);
  EXPECT_FALSE(ID::Instrm_Data_Error) << ID::Instrm_Data_Error_Text;  // 1.25 degrees of travel
  run_frames(dir, {qc5({10.0, 10.5, 11.26}, 1000.0)}, {true}, p);
  EXPECT_TRUE(ID::Instrm_Data_Error);
  EXPECT_EQ(ID::Instrm_Data_Error_Text, " The number of frames and step for each frame are incompatible with this routine!");
  run_frames(dir, {qc5({10.0}, 1000.0)}, {false}, p);
  EXPECT_EQ(ID::Instrm_Data_Error_Text, " Number of active Numors in the List was zero!");
  run_frames(dir, {}, {}, p);
  EXPECT_EQ(ID::Instrm_Data_Error_Text, " Number of Numors in the List is zero!");
}

}  // namespace
