// The point list of the electron-diffraction planes, and a cell found from a tilt series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <memory>

#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"
#include "zendrel/tests/zendrel_scripted_fixture.h"

namespace {

void wide_box(zendrel::Zendrel_State& S) {
  for (auto& l : S.Job.Xyz_Limits) l = {-10.0, 10.0};
}

std::string generate(zendrel::Zendrel_State& S, int n_planes, double d_min,
                     const std::optional<zendrel::Mat3>& rot = std::nullopt) {
  testing::internal::CaptureStdout();
  zendrel::GEN_CARTESIAN_ED(S, S.Job.ED_Planes, n_planes, d_min, rot);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(PlanePoints, SquareNetInsideTheSphere) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  wide_box(S);
  S.Job.ED_Planes = {};
  S.Job.ED_Planes[0] = {0.5, 0.5, 90.0, 0.0, {}, {}, 'P', true, 0, 0};
  S.Job.ED_Planes[1] = {0.5, 0.5, 90.0, 0.0, {}, {}, 'P', false, 7, 7};  // not in use
  const std::string out = generate(S, 2, 0.9);
  EXPECT_EQ(out, " => D_min=   0.900   N_refobs=    12\n");
  EXPECT_EQ(S.Points.Num_Reflec, 12);
  EXPECT_EQ(S.Points.Reflec_Capacity, 49);
  EXPECT_EQ(S.Job.ED_Planes[1].node_u1, 0);
  EXPECT_EQ(S.Job.ED_Planes[1].node_u2, 0);
  for (int p = 0; p < 12; ++p) {
    const auto& r = S.Points.Reflec_Cart[p];
    const double l = std::hypot(r[0], r[1], r[2]);
    EXPECT_GT(l, 0.0);  // the origin is never a point
    EXPECT_LE(l, 1.0 + 1e-12);
    EXPECT_NEAR(r[4], 1.0 / l, 1e-9);
    EXPECT_EQ(r[3], 10.0);
  }
  const auto& u1 = S.Points.Reflec_Cart[S.Job.ED_Planes[0].node_u1 - 1];
  const auto& u2 = S.Points.Reflec_Cart[S.Job.ED_Planes[0].node_u2 - 1];
  EXPECT_NEAR(u1[0], 0.5, 1e-9);
  EXPECT_NEAR(u1[1], 0.0, 1e-9);
  EXPECT_NEAR(u2[0], 0.0, 1e-7);
  EXPECT_NEAR(u2[1], 0.5, 1e-9);
}

// A plane whose u1 has no length would make its ranges the nearest integer of 1/0: it gives no
// candidates and no nodes, and the other planes are generated as usual.
TEST(PlanePoints, APlaneOfZeroModulusGivesNoNodes) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();
  zendrel::Zendrel_State& S = *state;
  wide_box(S);
  S.Job.ED_Planes = {};
  S.Job.ED_Planes[0] = {0.0, 0.5, 90.0, 0.0, {}, {}, 'P', true, 0, 0};
  S.Job.ED_Planes[1] = {0.5, 0.5, 90.0, 0.0, {}, {}, 'P', true, 0, 0};
  generate(S, 2, 0.9);
  EXPECT_EQ(S.Points.Reflec_Capacity, 49);
  EXPECT_EQ(S.Points.Num_Reflec, 12);
  EXPECT_EQ(S.Job.ED_Planes[0].node_u1, 0);
  EXPECT_EQ(S.Job.ED_Planes[0].node_u2, 0);
  for (int i = 0; i < S.Points.Num_Reflec; ++i) EXPECT_DOUBLE_EQ(S.Points.Reflec_Cart[static_cast<std::size_t>(i)][3], 20.0);
}

TEST(PlanePoints, ReferenceAngleBoxAndRotation) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  S.Job.ED_Planes = {};
  // d(u1) = 2 < d_min 2.5: no node (1, 0); the node (0, 1) at 0.3 lies exactly on the box limit.
  S.Job.ED_Planes[0] = {0.5, 0.3, 90.0, 90.0, {}, {}, 'P', true, 0, 0};
  wide_box(S);
  S.Job.Xyz_Limits[2] = {-0.3, 0.3};
  // A quarter turn about z afterwards: the flags stay those of the box test before it.
  const zendrel::Mat3 rz{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  generate(S, 1, 2.5, rz);
  EXPECT_EQ(S.Job.ED_Planes[0].node_u1, 0);
  ASSERT_GT(S.Job.ED_Planes[0].node_u2, 0);
  const int p = S.Job.ED_Planes[0].node_u2 - 1;
  EXPECT_TRUE(S.Points.Reflec_Inside[p]);
  // Turned by the reference angle onto +z, then the rotation leaves z alone.
  EXPECT_NEAR(S.Points.Reflec_Cart[p][2], 0.3, 1e-7);
  EXPECT_EQ(S.Points.Num_Reflec, 2);  // (0, 1) and (0, -1)
}

TEST(PlanePoints, CellFromATiltSeriesOfAKnownCell) {
  const auto state = std::make_unique<zendrel::Zendrel_State>();  // the run's data
  zendrel::Zendrel_State& S = *state;
  // Orthorhombic 4.2 x 5.6 x 7.3: three zone planes sharing a*, written as a plane file.
  const double as = 1 / 4.2, bs = 1 / 5.6, cs = 1 / 7.3;
  const double w3 = std::atan2(cs, 2 * bs) * 180 / M_PI;
  char text[512];
  std::snprintf(text, sizeof text,
                "reciprocal_bases\n%.9f %.9f 90 0 P\n%.9f %.9f 90 90 P\n%.9f %.9f 90 %.9f P\n",
                as, bs, as, cs, as, std::hypot(2 * bs, cs), w3);
  std::istringstream in(text);
  testing::internal::CaptureStdout();
  zendrel::READ_INPUT_ED(S, in);
  wide_box(S);
  S.Job.ED_Mode = true;
  S.Job.Dmin = 2.0;
  zendrel::GEN_CARTESIAN_ED(S, S.Job.ED_Planes, S.Job.Num_ED_Planes, S.Job.Dmin);
  bool ok = false;
  zendrel::SEARCH_SHORTEST_VECTORS(S, ok);
  const std::string listing = testing::internal::GetCapturedStdout();
  S.Job.ED_Mode = false;
  ASSERT_TRUE(ok) << listing;
  auto len = S.Job.Current_Cell.cell_len;
  std::sort(len.begin(), len.end());
  EXPECT_NEAR(len[0], 4.2, 0.01) << listing;
  EXPECT_NEAR(len[1], 5.6, 0.01);
  EXPECT_NEAR(len[2], 7.3, 0.01);
  for (double a : S.Job.Current_Cell.cell_ang) EXPECT_NEAR(a, 90.0, 0.05);
  EXPECT_NE(listing.find("Cell-Type: Orthorhombic"), std::string::npos) << listing;
  // Each plane's zone axis is perpendicular to both of its basis indices.
  for (int d = 0; d < S.Job.Num_ED_Planes; ++d) {
    const auto& p = S.Job.ED_Planes[d];
    const auto& z = S.Job.ED_Plane_Uvw[d];
    EXPECT_EQ(p.hkl_u1[0] * z[0] + p.hkl_u1[1] * z[1] + p.hkl_u1[2] * z[2], 0);
    EXPECT_EQ(p.hkl_u2[0] * z[0] + p.hkl_u2[1] * z[1] + p.hkl_u2[2] * z[2], 0);
    EXPECT_NE(std::abs(z[0]) + std::abs(z[1]) + std::abs(z[2]), 0);
  }
}
