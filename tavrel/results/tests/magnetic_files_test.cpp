// The magnetic reflection list (merging of coinciding reflections of equal intensity, entries
// in excluded regions, RF2) and the magnetic structure-factor file (only with SAVE_MAG_STRF and
// pattern 1; the interaction vector perpendicular to the scattering vector).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/results/magnetic_files.h"
#include "tavrel/results/tests/small_model.h"

namespace {

using namespace tavrel;

std::vector<std::string> lines_of(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

struct Refl {
  int h, k, l;
  double pos, ff, obs;
};

// Phase 1 without propagation vectors in a pattern of 10 to 60 degrees with an excluded region
// 49 to 51; its reflections as given, multiplicity 2.
void model(const std::vector<Refl>& refl) {
  auto& J = job::Current();
  tavrel::testing::Small_Model m(300, 1, 40);
  J.Control.Thmin(1) = 10.0;
  J.Control.Thmax(1) = 60.0;
  J.Control.Nex(1) = 1;
  J.Control.LowT(1, 1) = 49.0;
  J.Control.HighT(1, 1) = 51.0;
  J.Control.Phase_Name(1) = "Fe magnetic";
  // No structure-factor file unless a test asks for it (and none left by an earlier one).
  J.Reader.Save_Mag_Strf(1) = 0;
  std::filesystem::remove("job_ph1.mstf");
  KSX_Crystal_Metrics::set_crystal_cell({5.0, 6.0, 7.0}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  for (std::size_t r = 0; r < refl.size(); ++r) {
    const int i = static_cast<int>(r) + 1;
    J.Arrays.IREFS(i, 1) = tavrel::testing::Pack_Refl_Code(1, 1, refl[r].h, refl[r].k, refl[r].l);
    J.Arrays.REFS(i, 2, 1) = refl[r].pos;
    const double s2 = (refl[r].h * refl[r].h / 25.0 + refl[r].k * refl[r].k / 36.0 + refl[r].l * refl[r].l / 49.0);
    J.Arrays.REFS(i, 4, 1) = 1.0 / std::sqrt(s2);
    J.Arrays.FF(i, 1) = refl[r].ff;
    J.Arrays.BSFA(i, 1) = refl[r].obs;
    J.Arrays.MLT(i, 1) = 2;
  }
}

TEST(MagneticFiles, ReflectionListMergesExcludesAndGivesRF2) {
  model({{1, 0, 0, 20.0, 100.0, 90.0},
         {0, 1, 0, 20.0005, 100.09, 95.0},  // 0.09 % from the one before: merged
         {0, 0, 1, 30.0, 100.0, 110.0},
         {1, 1, 0, 30.0005, 100.2, 100.0},  // 0.2 %: not merged
         {1, 0, 1, 50.0, 40.0, 10.0},       // in the excluded region
         {0, 1, 1, 55.0, 0.0005, 0.0}});    // below 0.001: left out
  job::Current().Reader.Save_Mag_Strf(1) = 0;  // no structure-factor file asked for
  std::filesystem::remove("job_ph1.mstf");
  Write_Mstf(job::Current(), 1, 6, 1);
  EXPECT_FALSE(std::filesystem::exists("job_ph1.mstf"));
  const std::vector<std::string> l = lines_of("job1.hkl");
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "! Phase No:   1 Fe magnetic                   ");
  // Entries: (100)+(010) merged, (001), (110), (101) excluded. RF2 over the first three:
  // |200.09 - 185| + |100 - 110| + |100.2 - 100| over 395.
  const double rf2 = 100.0 * (15.09 + 10.0 + 0.2) / 395.0;
  std::ostringstream expected;
  expected << "       4       0    0.00 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = " << std::fixed;
  expected.precision(2);
  expected.width(6);
  expected << rf2;
  EXPECT_EQ(l[1], expected.str());
  EXPECT_EQ(l[2], "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing");
  // Within a position the reflections go by decreasing F2: the merged entry keeps the indices
  // of its last reflection, (100), the summed multiplicity and the F2 of one reflection, so
  // that Mult*F2 is that of the two; (110) comes before (001).
  EXPECT_EQ(l[3].substr(0, 17), "   1   0   0    4");
  EXPECT_EQ(l[3].substr(17, 28), "        92.500       100.045") << l[3];
  EXPECT_EQ(l[4].substr(0, 17), "   1   1   0    2");
  EXPECT_EQ(l[5].substr(0, 17), "   0   0   1    2");
  EXPECT_NE(l[6].find("Excluded from RF2"), std::string::npos) << l[6];
  EXPECT_EQ(l[5].find("Excluded"), std::string::npos);
}

// Merged reflections of unequal multiplicities: the line's F2 is their multiplicity-weighted
// mean, so that the sum of Mult*F2 over the file is that over the reflections, observed and
// calculated alike.
TEST(MagneticFiles, MergedLinesKeepTheSumOfMultTimesF2) {
  auto& J = job::Current();
  model({{1, 0, 0, 20.0, 8.70, 8.0},
         {0, 2, 0, 20.0002, 8.705, 9.0},
         {0, 0, 2, 20.0004, 8.702, 7.0},
         {1, 1, 1, 30.0, 3.0, 2.5}});
  J.Arrays.MLT(2, 1) = 4;
  J.Arrays.MLT(3, 1) = 1;
  Write_Mstf(J, 1, 4, 1);
  const std::vector<std::string> l = lines_of("job1.hkl");
  ASSERT_EQ(l.size(), 5u);
  double obs = 0.0, calc = 0.0;
  int mult = 0;
  for (std::size_t k = 3; k < l.size(); ++k) {
    std::istringstream in(l[k]);
    int h, kk, ll, m;
    double fo, fc;
    in >> h >> kk >> ll >> m >> fo >> fc;
    mult += m;
    obs += m * fo;
    calc += m * fc;
  }
  EXPECT_EQ(l[3].substr(0, 17), "   1   0   0    7") << l[3];
  EXPECT_EQ(mult, 9);
  EXPECT_NEAR(obs, 2 * 8.0 + 4 * 9.0 + 7.0 + 2 * 2.5, 0.01);
  EXPECT_NEAR(calc, 2 * 8.70 + 4 * 8.705 + 8.702 + 2 * 3.0, 0.01);
}

TEST(MagneticFiles, NothingLeftForRF2GivesZero) {
  model({{1, 0, 1, 50.0, 40.0, 10.0}});
  Write_Mstf(job::Current(), 1, 1, 1);
  const std::vector<std::string> l = lines_of("job1.hkl");
  ASSERT_GE(l.size(), 2u);
  EXPECT_NE(l[1].find("RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   0.00"), std::string::npos) << l[1];
}

TEST(MagneticFiles, StructureFactorFileWithItsInteractionVectors) {
  auto& J = job::Current();
  model({{1, 0, 0, 20.0, 10.0, 9.0}, {1, 2, 3, 40.0, 5.0, 5.0}, {0, 1, 1, 30.0, 4.0, 4.0}});
  J.Reader.Save_Mag_Strf(1) = 1;
  J.Arrays.Mhv(1, 1) = {1.0, 0.5};
  J.Arrays.Mhv(2, 1) = {2.0, -1.0};
  J.Arrays.Mhv(3, 1) = {0.5, 0.25};
  J.Arrays.Mhv(1, 2) = {0.3, 0.0};
  J.Arrays.Mhv(2, 2) = {-1.2, 0.7};
  J.Arrays.Mhv(3, 2) = {2.5, 0.1};
  J.Arrays.Mhv(1, 3) = {0.0, 0.0};
  J.Arrays.Mhv(2, 3) = {1.0, 0.0};
  J.Arrays.Mhv(3, 3) = {1.0, 0.0};
  Write_Mstf(J, 1, 3, 1);
  const std::vector<std::string> l = lines_of("job_ph1.mstf");
  ASSERT_EQ(l.size(), 8u);
  const double L[3] = {5.0, 6.0, 7.0};
  for (int r = 0; r < 3; ++r) {
    std::istringstream in(l[5 + static_cast<std::size_t>(r)]);
    double v[20];
    for (double& x : v) in >> x;
    // Q along the unit cell axes is (h/a, k/b, l/c); the interaction vector's components.
    double dot_re = 0.0, dot_im = 0.0;
    for (int k = 0; k < 3; ++k) {
      dot_re += v[4 + k] / L[k] * v[13 + k];
      dot_im += v[4 + k] / L[k] * v[16 + k];
    }
    EXPECT_NEAR(dot_re, 0.0, 2e-5) << l[5 + static_cast<std::size_t>(r)];
    EXPECT_NEAR(dot_im, 0.0, 2e-5);
    EXPECT_NEAR(v[7], J.Arrays.Mhv(1, r + 1).real(), 1e-5);
    EXPECT_NEAR(v[10], J.Arrays.Mhv(1, r + 1).imag(), 1e-5);
  }
  // (011) with M = (0, 1, 1): M_perp = M - (M.Q^)Q^ by hand.
  std::istringstream in(l[7]);
  double v[20];
  for (double& x : v) in >> x;
  const double q[3] = {0.0, 1.0 / 6.0, 1.0 / 7.0};
  const double qn = std::sqrt(q[1] * q[1] + q[2] * q[2]);
  const double mq = (q[1] + q[2]) / qn;
  EXPECT_NEAR(v[14], 1.0 - mq * q[1] / qn, 1e-5);
  EXPECT_NEAR(v[15], 1.0 - mq * q[2] / qn, 1e-5);
  // Another pattern writes no structure-factor file.
  std::filesystem::remove("job_ph1.mstf");
  J.Control.Pattern_Count = 2;
  Write_Mstf(J, 2, 0, 1);
  EXPECT_FALSE(std::filesystem::exists("job_ph1.mstf"));
}

}  // namespace
