// The current-instrument forms of the detector and setting-angle routines give what the explicit
// forms give with the values of the instrument file and orientation set here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "formats/ksx_diffractometer_geometry.h"
#include "patterns/ksx_instrm_data.h"
#include "tests/scratch_folders.h"

namespace {

using namespace KSX_Diffractometer_Geometry;
namespace kid = KSX_Instrm_Data;

// A detector curved about a horizontal axis, bisecting geometry, 2theta 5..120, chi up to 185.
constexpr const char* kInstrument =
    "NAME D-Cur\n"
    "GEOM 1 4C-Diff\n"
    "DET_TYPE Curved ipsd 1\n"
    "DIST_DET 488.0\n"
    "DIM_XY 64.0 32.0 120 60\n"
    "GAPS_DET 0.8 1.1\n"
    "DET_OFF 1.5 -2.0 0.75\n"
    "WAVE 1.25\n"
    "UBMAT\n 0.11 0.02 -0.01\n -0.03 0.09 0.04\n 0.02 -0.05 0.12\n"
    "NUM_ANG 3\n"
    "ANG_LIMITS\n 2Theta 5 120 0\n Omega -10 60 0\n Chi -170 185 0\n";

constexpr float kWave = 1.25f;
const Mat3f kUB = {{{0.11f, 0.02f, -0.01f}, {-0.03f, 0.09f, 0.04f}, {0.02f, -0.05f, 0.12f}}};

class CurrentInstrument : public ::testing::Test {
 protected:
  void SetUp() override {
    // One file per process: ctest runs the tests of this fixture side by side.
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("ksx_current_instrm_" + std::to_string(::getpid()) + ".geo");
    scratch_folders::removed_after(path);
    std::ofstream(path) << kInstrument;
    kid::Reset_Instrm_Data_Error();
    kid::Read_Current_Instrm(path.string());
    std::filesystem::remove(path);
    ASSERT_FALSE(kid::Instrm_Data_Error) << kid::Instrm_Data_Error_Text;
    ASSERT_DOUBLE_EQ(kid::Current_Orientation.wave, 1.25);
  }
};

void expect_detector(float dist, float w, float h, int nh, int nv, int type, float xo, float yo,
                     float zo) {
  const Diff_Detector_Type& d = Diff_Detector;
  EXPECT_FLOAT_EQ(d.Distance, dist);
  EXPECT_FLOAT_EQ(d.Pixel_Width, w);
  EXPECT_FLOAT_EQ(d.Pixel_Height, h);
  EXPECT_EQ(d.N_Horizontal, nh);
  EXPECT_EQ(d.N_Vertical, nv);
  EXPECT_EQ(d.Detector_Type, type);
  EXPECT_FLOAT_EQ(d.X_Offset, xo);
  EXPECT_FLOAT_EQ(d.Y_Offset, yo);
  EXPECT_FLOAT_EQ(d.Z_Offset, zo);
  EXPECT_EQ(d.Name, "kept");
}

TEST_F(CurrentInstrument, DetectorFromInstrumentUnlessAllSixGiven) {
  Diff_Detector.Name = "kept";
  // Pixel width is the cathode gap, pixel height the anode gap; columns then rows of DIM_XY.
  Set_Diff_Geometry_Params();
  expect_detector(488.0f, 1.1f, 0.8f, 120, 60, 1, 1.5f, -2.0f, 0.75f);

  Set_Diff_Geometry_Params(300.0f, 0.5f, 0.5f, 10, 10, 2);
  expect_detector(300.0f, 0.5f, 0.5f, 10, 10, 2, 0, 0, 0);
  // Five of six: everything from the instrument, the five values ignored.
  Set_Diff_Geometry_Params(300.0f, 0.5f, 0.5f, 10, 10, std::nullopt);
  expect_detector(488.0f, 1.1f, 0.8f, 120, 60, 1, 1.5f, -2.0f, 0.75f);
  // All six as optionals: the explicit form.
  Set_Diff_Geometry_Params(std::optional<float>(300.0f), 0.5f, 0.5f, 10, 10, 3);
  expect_detector(300.0f, 0.5f, 0.5f, 10, 10, 3, 0, 0, 0);
}

TEST_F(CurrentInstrument, ScanFrameOfLoadedNumor) {
  Set_Diff_Geometry_Params();
  kid::SXTAL_Numor_Type num;
  num.angles = {12.5, -31.0, 18.25, 40.0, 0.0};  // phi, chi, omega, gamma, psi
  num.frame_values = ksx::Array<double, 2>(7, 3);
  ksx::Matrix<float> table(7, 3);
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= 7; ++i) {
      num.frame_values(i, k) = 10.0 * i + 0.5 * k;
      table(i, k) = static_cast<float>(10.0 * i + 0.5 * k);
    }
  for (const char* scan : {"omega", "phi", "q-scan", "Omega"}) {
    num.scan_type = scan;
    for (const auto& [row, col, frame] : {std::array{30, 60, 2}, std::array{5, 100, 3}}) {
      Vec3f got{9, 9, 9}, want{};
      Get_Scan_Frame_Angles(row, col, frame, num, got);
      Get_Scan_Frame_Angles(row, col, frame, scan, 12.5f, -31.0f, 18.25f, 40.0f, table, kWave,
                            want);
      for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << scan << " frame " << frame;
      EXPECT_GT(std::abs(got[0]) + std::abs(got[1]) + std::abs(got[2]), 0.1f);
    }
  }
}

TEST_F(CurrentInstrument, AnglesFromHklDefaults) {
  struct Out {
    float tt = -1, om = -1, chi = -1, phi = -1;
    int status = -9;
  };
  auto expect_same = [](const Out& a, const Out& b, const char* what) {
    EXPECT_EQ(a.status, b.status) << what;
    EXPECT_FLOAT_EQ(a.tt, b.tt) << what;
    EXPECT_FLOAT_EQ(a.om, b.om) << what;
    EXPECT_FLOAT_EQ(a.chi, b.chi) << what;
    EXPECT_FLOAT_EQ(a.phi, b.phi) << what;
  };
  const Mat3f other_ub = {{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
  // A reflection inside the instrument's 2theta range, one beyond it (but below 180).
  for (const Vec3f& h : {Vec3f{1, 2, -1}, Vec3f{-2, 1, 3}, Vec3f{6, -6, 8}}) {
    Out want1, want2, want_all;
    Angles_From_HKL(h, want1.tt, want1.om, want1.chi, want1.phi, want1.status, kWave, kUB, 1, 5,
                    120, 185);
    Angles_From_HKL(h, want2.tt, want2.om, want2.chi, want2.phi, want2.status, kWave, kUB, 2, 5,
                    120, 185);
    Angles_From_HKL(h, want_all.tt, want_all.om, want_all.chi, want_all.phi, want_all.status,
                    1.0f, other_ub, 2);

    Out none, wave_ub, code2, all;
    Angles_From_HKL(h, none.tt, none.om, none.chi, none.phi, none.status);
    expect_same(none, want1, "no data");
    // The wavelength and UB alone are ignored.
    Angles_From_HKL(h, wave_ub.tt, wave_ub.om, wave_ub.chi, wave_ub.phi, wave_ub.status, 1.0f,
                    other_ub);
    expect_same(wave_ub, want1, "wave and UB only");
    Angles_From_HKL(h, code2.tt, code2.om, code2.chi, code2.phi, code2.status, std::nullopt,
                    std::nullopt, 2);
    expect_same(code2, want2, "code only");
    Angles_From_HKL(h, all.tt, all.om, all.chi, all.phi, all.status, std::optional<float>(1.0f),
                    std::optional<Mat3f>(other_ub), std::optional<int>(2));
    expect_same(all, want_all, "all three");
  }
  // The third reflection lies beyond the instrument's upper 2theta limit.
  Out far;
  Angles_From_HKL(Vec3f{6, -6, 8}, far.tt, far.om, far.chi, far.phi, far.status);
  EXPECT_EQ(far.status, 1);
  EXPECT_GT(far.tt, 120.0f);
}

}  // namespace
