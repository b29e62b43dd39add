#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/results/microstructure_report.h"
#include "tavrel/results/tests/small_model.h"
#include "tavrel/tests/test_support.h"

namespace tavrel {
namespace {

using testing::Scratch_Folder;
using testing::Small_Model;

std::vector<std::string> lines(const std::string& file) {
  std::vector<std::string> out;
  std::istringstream in(testing::read_file(file));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Three reflections of a TCH phase with a resolution function: one narrower than the
// resolution (HG^2 slightly negative), one with strain but no size broadening, one satellite of
// the propagation vector (1/2 0 0).
struct Micro_Model : Small_Model {
  Micro_Model() : Small_Model(100, 1) {
    auto& J = job::Current();
    J.Control.Res(1) = 1;
    J.Control.Phase_Npr(1, 1) = 7;
    J.Control.Lambda1(1) = 1.54056;
    J.Control.Phase_Pattern_Params.Value(1, Slot_U, 1) = 0.01;
    J.Control.Phase_Flags(1).Nvk = 1;
    J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
    for (int r : {Add(1, 1, 0, 1, 20.0, 0.3, 80.0), Add(1, 2, 0, 0, 30.0, 0.3, 60.0), Add(1, 1, 0, 1, 40.0, 0.3, 60.0)}) {
      J.Arrays.HALFG(r, 1) = 0.3;
      J.Arrays.HALFL(r, 1) = 0.05;
      J.Arrays.GGI(r, 1) = 0.25 * 0.25;
      J.Arrays.CCI(r, 1) = 0.05;
      J.Arrays.GAM(r, 1) = 0.2;
    }
    J.Arrays.GGI(1, 1) = 0.3 * 0.3 + 1.0e-6;
    J.Arrays.IHKL(3, 1) = 1;
  }
};

TEST(MicrostructureReport, ResolutionLimitedNoSizeAndSatelliteReflections) {
  auto& J = job::Current();
  Scratch_Folder dir("micro_report");
  Micro_Model m;
  Open_Micro_Report(J, 1, 1);
  for (int r = 1; r <= 3; ++r) Micro_Report_Reflection(J, 1, r, 10.0, 11.0);
  EXPECT_EQ(J.Results.Micro_Report_Sums.Nsize, 0);
  EXPECT_EQ(J.Results.Micro_Report_Sums.Nstrain, 2);
  EXPECT_EQ(J.Results.Micro_Report_Sums.Size, 0.0);
  Close_Micro_Report(J, 1, 1);
  const std::vector<std::string> l = lines("job1.mic");
  std::vector<std::string> rows;
  for (const std::string& x : l)
    if (const std::size_t at = x.find_first_not_of(' '); at != std::string::npos && std::isdigit(x[at])) rows.push_back(x);
  ASSERT_EQ(rows.size(), 3u);
  // s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk and the remark.
  EXPECT_NE(rows[0].find(" <- Resolution limited"), std::string::npos);
  EXPECT_EQ(rows[0].substr(8, 32), "  0.3000  0.3000  0.0500  0.0500");
  EXPECT_EQ(rows[0].substr(40, 8), " -0.0000");
  // No size broadening: 99999; the strain of U = 0.01 alone.
  EXPECT_EQ(rows[1].substr(90, 10), "  99999.00");
  EXPECT_NE(rows[1].substr(100, 10), "    0.0000");
  EXPECT_EQ(rows[1].substr(110, 18), "     2     0     0");
  // The satellite lists h, k, l plus the vector with two decimals.
  EXPECT_EQ(rows[2].substr(110, 18), "  1.50  0.00  1.00");
  EXPECT_EQ(l[l.size() - 5], "  Average apparent size cannot be calculated (no size broadening)! ");
  EXPECT_EQ(l[l.size() - 4], "  Possible reasons: (1) The broadening of reflections is resolution limited");
  EXPECT_EQ(l[l.size() - 3], "                    (2) No size parameter has been refined");
  EXPECT_EQ(l.back().rfind("  Average maximum strain and standard deviation (anisotropy): ", 0), 0u);
}

// A time-of-flight pattern gets the one-line header.
TEST(MicrostructureReport, TimeOfFlightHeader) {
  auto& J = job::Current();
  Scratch_Folder dir("micro_tof");
  Micro_Model m;
  job::Current().Control.Uni(1) = 1;
  Open_Micro_Report(J, 1, 1);
  Close_Micro_Report(J, 1, 1);
  const std::vector<std::string> l = lines("job1.mic");
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l[0], "!   Microstructural analysis not available at present for T.O.F.");
}

// Time of flight: a Lorentzian size term Gam-2 d^2 (in microseconds) gives the same apparent
// size 2 Dtt1 / (pi Gam-2) for every reflection, and a Gaussian strain term Sig-1 d^2 of the
// variance the same maximum strain, as widths in 1/d (dt / (Dtt1 d^2)) require.
TEST(MicrostructureReport, TimeOfFlightSizesAndStrainsDoNotDependOnD) {
  auto& J = job::Current();
  Scratch_Folder dir("micro_tof_values");
  Micro_Model m;
  J.Control.Uni(1) = 1;
  J.Control.Phase_Flags(1).Nvk = 0;
  const double dtt1 = 7000.0, gam2 = 0.5, sig1 = 40.0;
  J.Control.Pattern_Params.Value(2, 1) = dtt1;
  J.Control.Phase_Pattern_Params.Value(1, 46, 1) = gam2;
  J.Control.Phase_Pattern_Params.Value(1, 4, 1) = sig1;
  J.Control.Phase_Pattern_Params.Value(1, Slot_U, 1) = 0.0;
  const double ds[3] = {1.0, 1.6, 2.4};
  for (int r = 1; r <= 3; ++r) {
    const double d = ds[r - 1];
    J.Arrays.REFS(r, 4, 1) = d;
    J.Arrays.REFS(r, 2, 1) = dtt1 * d;
    J.Arrays.HALFG(r, 1) = 2.0 * sig1 * d * d;  // observed variance
    J.Arrays.HALFL(r, 1) = gam2 * d * d;
    J.Arrays.GGI(r, 1) = J.Arrays.CCI(r, 1) = 0.0;
    J.Arrays.IHKL(r, 1) = 0;
  }
  Open_Micro_Report(J, 1, 1);
  for (int r = 1; r <= 3; ++r) Micro_Report_Reflection(J, 1, r, 10.0, 11.0);
  EXPECT_EQ(J.Results.Micro_Report_Sums.Nsize, 3);
  EXPECT_EQ(J.Results.Micro_Report_Sums.Nstrain, 3);
  const double pi = 3.14159265358979;
  const double size = 2.0 * dtt1 / (pi * gam2);
  const double strain = 0.5 * (0.5 * std::sqrt(pi / std::log(2.0))) * std::sqrt(8.0 * std::log(2.0)) *
                        std::sqrt(sig1) / dtt1 * 1.0e4;
  EXPECT_NEAR(J.Results.Micro_Report_Sums.Size / 3.0, size, 1e-3 * size);
  EXPECT_NEAR(J.Results.Micro_Report_Sums.Size2 / 3.0, size * size, 2e-3 * size * size);  // no spread over d
  EXPECT_NEAR(J.Results.Micro_Report_Sums.Strain / 3.0, strain, 1e-4 * strain);
  EXPECT_NEAR(J.Results.Micro_Report_Sums.Strain2 / 3.0, strain * strain, 2e-4 * strain * strain);
  Close_Micro_Report(J, 1, 1);
}

}  // namespace
}  // namespace tavrel
