// Area detectors, time-of-flight detector and the scattering vectors of scan frames.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/ksx_diffractometer_geometry.h"

namespace {

using namespace KSX_Diffractometer_Geometry;

class DiffDetectors : public ::testing::Test {
 protected:
  void SetUp() override {
    Diff_Detector = Diff_Detector_Type{};
    Tof_Detector = Tof_Detector_Type{};
  }
  void TearDown() override { SetUp(); }

  // A 256 x 128 detector at 500 mm with 1 x 1.5 mm pixels and the given offsets.
  static void set_detector(int type, float xo = 0, float yo = 0, float zo = 0) {
    Set_Diff_Geometry_Params(500.0f, 1.0f, 1.5f, 256, 128, type);
    Diff_Detector.X_Offset = xo;
    Diff_Detector.Y_Offset = yo;
    Diff_Detector.Z_Offset = zo;
  }
};

TEST_F(DiffDetectors, SetParamsZeroesOffsetsAndKeepsName) {
  Diff_Detector.Name = "D19";
  Diff_Detector.X_Offset = 3;
  Diff_Detector.Y_Offset = 4;
  Diff_Detector.Z_Offset = 5;
  Set_Diff_Geometry_Params(760.0f, 2.5f, 1.56f, 640, 256, 1);
  EXPECT_EQ(Diff_Detector.Name, "D19");
  EXPECT_EQ(Diff_Detector.Distance, 760.0f);
  EXPECT_EQ(Diff_Detector.Pixel_Width, 2.5f);
  EXPECT_EQ(Diff_Detector.Pixel_Height, 1.56f);
  EXPECT_EQ(Diff_Detector.N_Horizontal, 640);
  EXPECT_EQ(Diff_Detector.N_Vertical, 256);
  EXPECT_EQ(Diff_Detector.Detector_Type, 1);
  EXPECT_EQ(Diff_Detector.X_Offset, 0.0f);
  EXPECT_EQ(Diff_Detector.Y_Offset, 0.0f);
  EXPECT_EQ(Diff_Detector.Z_Offset, 0.0f);
}

TEST_F(DiffDetectors, CentrePixelOfEachShape) {
  for (int type : {1, 2, 3}) {
    set_detector(type);
    float gamma = -1, nu = -1, x = -1, z = -1, px = 127.5f, pz = 63.5f;
    int status = 9;
    Pixel_Angles(0, 40.0f, gamma, nu, x, z, px, pz, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(gamma, 40.0f, 1e-5) << "type " << type;
    EXPECT_NEAR(nu, 0.0f, 1e-5) << "type " << type;
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);

    gamma = 40.0f, nu = 0.0f, px = -1, pz = -1;
    Pixel_Angles(-1, 40.0f, gamma, nu, x, z, px, pz, status);
    EXPECT_EQ(status, 0) << "type " << type;
    EXPECT_NEAR(px, 127.5f, 1e-4) << "type " << type;
    EXPECT_NEAR(pz, 63.5f, 1e-4) << "type " << type;
  }
}

TEST_F(DiffDetectors, PixelAnglesPixelRoundTrip) {
  struct Pixel {
    float px, pz;
  };
  const Pixel pixels[] = {{10.0f, 5.0f}, {200.25f, 100.0f}, {3.0f, 120.5f}, {250.0f, 64.0f}};
  for (int type : {1, 2, 3}) {
    set_detector(type, 12.0f, -7.0f, 20.0f);
    for (const auto& p : pixels) {
      float gamma, nu, x, z, px = p.px, pz = p.pz;
      int status;
      Pixel_Angles(0, -25.0f, gamma, nu, x, z, px, pz, status);
      ASSERT_EQ(status, 0);
      float x2, z2, px2 = -1, pz2 = -1;
      Pixel_Angles(-1, -25.0f, gamma, nu, x2, z2, px2, pz2, status);
      EXPECT_EQ(status, 0) << "type " << type << " pixel " << p.px << "," << p.pz;
      EXPECT_NEAR(px2, p.px, 2e-3) << "type " << type;
      EXPECT_NEAR(pz2, p.pz, 2e-3) << "type " << type;
      EXPECT_NEAR(x2, x, 2e-3);
      EXPECT_NEAR(z2, z, 2e-3);
    }
  }
}

TEST_F(DiffDetectors, VerticalSenseOfFlatAndCurvedDetectors) {
  // Rows above the centre row look down on the flat detector and up on the curved ones.
  for (int type : {1, 2, 3}) {
    set_detector(type);
    float gamma, nu, x, z, px = 127.5f, pz = 100.0f;
    int status;
    Pixel_Angles(0, 0.0f, gamma, nu, x, z, px, pz, status);
    if (type == 2) {
      EXPECT_GT(nu, 0.0f);
      EXPECT_GT(z, 0.0f);
    } else {
      EXPECT_LT(nu, 0.0f) << "type " << type;
      EXPECT_LT(z, 0.0f) << "type " << type;
    }
    // A column left of the centre lies at a larger horizontal angle.
    px = 50.0f;
    Pixel_Angles(0, 0.0f, gamma, nu, x, z, px, pz, status);
    EXPECT_GT(gamma, 0.0f) << "type " << type;
  }
}

TEST_F(DiffDetectors, AnglesOutsideTheDetector) {
  // The first and last rows and columns count as outside: offsets that move the direction
  // of the detector centre exactly onto row 0, then onto the last column.
  set_detector(3, 0.0f, 0.0f, -63.5f * 1.5f);
  float gamma = 0, nu = 0, x, z, px, pz;
  int status;
  Pixel_Angles(-1, 0.0f, gamma, nu, x, z, px, pz, status);
  EXPECT_EQ(pz, 0.0f);
  EXPECT_EQ(px, 127.5f);
  EXPECT_EQ(status, -1);
  set_detector(3, 127.5f, 0.0f, 0.0f);
  Pixel_Angles(-1, 0.0f, gamma, nu, x, z, px, pz, status);
  EXPECT_EQ(px, 255.0f);
  EXPECT_EQ(status, -1);
  set_detector(3, 127.0f, 0.0f, 0.0f);
  Pixel_Angles(-1, 0.0f, gamma, nu, x, z, px, pz, status);
  EXPECT_EQ(status, 0);

  set_detector(2);
  nu = 30.0f;  // far above the top
  Pixel_Angles(-1, 0.0f, gamma, nu, x, z, px, pz, status);
  EXPECT_EQ(status, -1);
  EXPECT_GT(pz, 127.0f);  // the value computed stays in the output

  // An unknown detector type leaves the pixel as given and tests it.
  Diff_Detector.Detector_Type = 7;
  px = 10, pz = 10, gamma = 5, nu = 5;
  Pixel_Angles(-1, 0.0f, gamma, nu, x, z, px, pz, status);
  EXPECT_EQ(px, 10);
  EXPECT_EQ(pz, 10);
  EXPECT_EQ(status, 0);
  Pixel_Angles(0, 0.0f, gamma, nu, x, z, px, pz, status);
  EXPECT_EQ(gamma, 5);
  EXPECT_EQ(nu, 5);
  EXPECT_EQ(status, 0);
}

TEST_F(DiffDetectors, CurvedDetectorWithoutRadiusFails) {
  // The record before any set-up has no distance: no undefined angles, status -1.
  for (int type : {1, 3}) {
    Diff_Detector = Diff_Detector_Type{};
    Diff_Detector.Detector_Type = type;
    Diff_Detector.N_Horizontal = 10;
    Diff_Detector.N_Vertical = 10;
    float gamma = 1, nu = 2, x = 3, z = 4, px = 5, pz = 6;
    int status = 0;
    Pixel_Angles(0, 0.0f, gamma, nu, x, z, px, pz, status);
    EXPECT_EQ(status, -1) << "type " << type;
    EXPECT_EQ(gamma, 1);
    EXPECT_EQ(nu, 2);
  }
  Diff_Detector.Detector_Type = 1;
  float gamma = 1, nu = 2, x = 3, z = 4, px = 5, pz = 6;
  int status = 0;
  Pixel_Angles(-1, 0.0f, gamma, nu, x, z, px, pz, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(px, 5);
  EXPECT_EQ(pz, 6);
}

TEST_F(DiffDetectors, ColumnFollowingDetector) {
  set_detector(1, 4.0f, -3.0f, 6.0f);
  // The centre column plus the offset, at elevation nu; and back.
  float gamma = 33.0f, nu = 8.0f, px = -1, pz = -1;
  int status;
  Pixel_Angles_Column(-1, gamma, nu, px, pz, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(px, 127.5f + 4.0f, 1e-4);
  float g2 = 33.0f, n2 = -99;
  Pixel_Angles_Column(0, g2, n2, px, pz, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(g2, 33.0f, 1e-4);  // the centre column carries gamma unchanged
  EXPECT_NEAR(n2, 8.0f, 1e-3);

  // Mode >= 0 adds the horizontal angle of the pixel to gamma.
  float g3 = 10.0f, n3;
  float px3 = 27.5f + 4.0f, pz3 = pz;
  Pixel_Angles_Column(0, g3, n3, px3, pz3, status);
  EXPECT_GT(g3, 10.0f + 5.0f);

  // An offset that puts the centre column off the detector.
  Diff_Detector.X_Offset = 200.0f;
  pz = -7;
  Pixel_Angles_Column(-1, gamma, nu, px, pz, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(pz, -7);
  // An elevation beyond the last row.
  Diff_Detector.X_Offset = 0.0f;
  nu = 60.0f;
  Pixel_Angles_Column(-1, gamma, nu, px, pz, status);
  EXPECT_EQ(status, -1);

  // No radius: the column is still found, the row is not; mode >= 0 writes nothing.
  Diff_Detector.Distance = 0.0f;
  nu = 8.0f, px = -1, pz = -7;
  Pixel_Angles_Column(-1, gamma, nu, px, pz, status);
  EXPECT_EQ(status, -1);
  EXPECT_NEAR(px, 127.5f, 1e-4);
  EXPECT_EQ(pz, -7);
  g3 = 10.0f, n3 = 2.0f;
  Pixel_Angles_Column(0, g3, n3, px, pz, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(g3, 10.0f);
  EXPECT_EQ(n3, 2.0f);
}

TEST_F(DiffDetectors, TimeOfFlightRoundTripAndLimits) {
  Tof_Detector.Moderator_Distance = 9000.0f;
  Tof_Detector.Distance = 400.0f;
  Tof_Detector.Width = 300.0f;
  Tof_Detector.Height = 200.0f;
  Tof_Detector.X_Offset = 5.0f;
  Tof_Detector.Y_Offset = 2.0f;
  Tof_Detector.Z_Offset = -3.0f;
  Tof_Detector.Time_Offset = 12.0f;
  Tof_Detector.Velocity_Constant = 3.956f;
  Tof_Detector.N_X = 151;  // half 75
  Tof_Detector.N_Z = 100;  // half 50

  float wave = 0, nu = 0, gamma = 0, x = 0, z = 0, px = -40.0f, tof = 5000.0f, pz = 30.0f;
  int status;
  Tof_Pixel_Angles(0, 70.0f, wave, nu, gamma, x, z, px, tof, pz, status);
  ASSERT_EQ(status, 0);
  EXPECT_GT(wave, 0.0f);
  const float x0 = x, z0 = z;

  float px2 = 0, pz2 = 0, tof2 = 0;
  Tof_Pixel_Angles(-1, 70.0f, wave, nu, gamma, x, z, px2, tof2, pz2, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(px2, -40.0f, 1e-3);
  EXPECT_NEAR(pz2, 30.0f, 1e-3);
  EXPECT_NEAR(tof2, 5000.0f, 0.05f);
  EXPECT_NEAR(x, x0, 1e-3);
  EXPECT_NEAR(z, z0, 1e-3);

  // Pixels beyond the halves.
  px = 76.0f;
  Tof_Pixel_Angles(0, 70.0f, wave, nu, gamma, x, z, px, tof, pz, status);
  EXPECT_EQ(status, -1);
  px = 75.0f, pz = -51.0f;
  Tof_Pixel_Angles(0, 70.0f, wave, nu, gamma, x, z, px, tof, pz, status);
  EXPECT_EQ(status, -1);

  // 90 degrees from the centre: status -1 and nothing written.
  gamma = 160.0f, x = 1, z = 2, px = 3, tof = 4, pz = 5;
  Tof_Pixel_Angles(-1, 70.0f, wave, nu, gamma, x, z, px, tof, pz, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(z, 2);
  EXPECT_EQ(px, 3);
  EXPECT_EQ(tof, 4);
  EXPECT_EQ(pz, 5);

  // Without a velocity constant the pixel is found but no time of flight.
  Tof_Detector.Velocity_Constant = 0.0f;
  gamma = 75.0f, nu = 2.0f, px = 99, pz = 99, tof = 4;
  Tof_Pixel_Angles(-1, 70.0f, wave, nu, gamma, x, z, px, tof, pz, status);
  EXPECT_EQ(status, -1);
  EXPECT_LT(std::fabs(px), 75.0f);
  EXPECT_LT(std::fabs(pz), 50.0f);
  EXPECT_EQ(tof, 4);

  // A record that was never set has no pixels.
  Tof_Detector = Tof_Detector_Type{};
  px = 0, pz = 0, wave = 7;
  Tof_Pixel_Angles(0, 70.0f, wave, nu, gamma, x, z, px, tof, pz, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(wave, 7);
}

TEST_F(DiffDetectors, ScanFrameVectors) {
  set_detector(2, 0.0f, 0.0f, 10.0f);
  const float wave = 1.2f, phi = 15.0f, chi = 40.0f, omega = 20.0f, gamma = 45.0f;
  // Table rows 1..7 (quantity), columns 1..3 (frame).
  ksx::Matrix<float> table(7, 3);
  for (int f = 1; f <= 3; ++f) {
    table(4, f) = 50.0f + f;  // scanned angle, or gamma of a q-scan
    table(5, f) = 21.0f + f;  // q-scan omega
    table(6, f) = 41.0f + f;  // q-scan chi
    table(7, f) = 11.0f + f;  // q-scan phi
  }
  const int row = 40, col = 90;

  // Reference: the pixel's detector angles, then the lifted-detector vector.
  auto expected = [&](float g, float om, float ch, float ph) {
    float gp, nu, x, z, px = col, pz = row;
    int st;
    Pixel_Angles(0, g, gp, nu, x, z, px, pz, st);
    Vec3f e;
    Z1_From_Lifted_Detector(wave, ch, ph, gp, om, nu, e);
    return e;
  };
  auto expect_vec = [](const Vec3f& a, const Vec3f& b, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << what << " component " << i;
  };

  struct Case {
    const char* type;
    Vec3f want;
  };
  const Case cases[] = {
      {"omega", expected(gamma, 52.0f, chi, phi)},
      {"omega   ", expected(gamma, 52.0f, chi, phi)},
      {"phi", expected(gamma, omega, chi, 52.0f)},
      {"q-scan", expected(52.0f, 23.0f, 43.0f, 13.0f)},
      {"Omega", expected(gamma, omega, chi, phi)},  // case is kept: fixed angles
      {"2theta", expected(gamma, omega, chi, phi)},
  };
  for (const auto& c : cases) {
    Vec3f z1{9, 9, 9};
    Get_Scan_Frame_Angles(row, col, 2, c.type, phi, chi, omega, gamma, table, wave, z1);
    expect_vec(z1, c.want, c.type);
  }

  // The vector has the length of a reflection at the pixel's scattering angle.
  Vec3f z1;
  Get_Scan_Frame_Angles(row, col, 1, "omega", phi, chi, omega, gamma, table, wave, z1);
  const float len = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1] + z1[2] * z1[2]);
  EXPECT_GT(len, 0.0f);
  EXPECT_LT(len, 2.0f / wave);
}

TEST_F(DiffDetectors, ScanFrameOutsideTableOrUnknownDetector) {
  set_detector(3);
  ksx::Matrix<float> table(7, 2);
  Vec3f z1{9, 9, 9};
  Get_Scan_Frame_Angles(10, 10, 3, "omega", 0, 0, 0, 30, table, 1.0f, z1);
  EXPECT_EQ(z1, (Vec3f{0, 0, 0}));
  z1 = {9, 9, 9};
  Get_Scan_Frame_Angles(10, 10, 0, "phi", 0, 0, 0, 30, table, 1.0f, z1);
  EXPECT_EQ(z1, (Vec3f{0, 0, 0}));
  // A q-scan needs entries 4 to 7.
  ksx::Matrix<float> short_table(5, 2);
  z1 = {9, 9, 9};
  Get_Scan_Frame_Angles(10, 10, 1, "q-scan", 0, 0, 0, 30, short_table, 1.0f, z1);
  EXPECT_EQ(z1, (Vec3f{0, 0, 0}));
  // A scan type that reads no table entry does not care about the frame number.
  Get_Scan_Frame_Angles(10, 10, 99, "2theta", 0, 0, 0, 30, table, 1.0f, z1);
  EXPECT_NE(z1, (Vec3f{0, 0, 0}));

  Diff_Detector.Detector_Type = 4;
  z1 = {9, 9, 9};
  Get_Scan_Frame_Angles(10, 10, 1, "omega", 0, 0, 0, 30, table, 1.0f, z1);
  EXPECT_EQ(z1, (Vec3f{0, 0, 0}));
}

}  // namespace
