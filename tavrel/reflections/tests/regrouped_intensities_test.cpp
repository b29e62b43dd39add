// Regrouped integrated intensities: merging of overlapping neighbours against the two rules,
// the intensity file of Jvi 11, and the .pow and .cdr files of Jvi -12.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/reflections/regrouped_intensities.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace {

using namespace tavrel;

struct Refl {
  int h, k, l;
  double pos, fwhm, I, sigma;
};

// Phase 1 of pattern 1 holding the reflections in list order; the run's code is "grp".
std::vector<int> phase_with(const std::vector<Refl>& rs, int jvi, const char* group) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Control.Pattern_Count = 1;
  J.Run_Dimensions = Run_Dimensions_Type{};
  J.Run_Dimensions.MaxREFLX = 50;
  J.Run_Dimensions.MaxPOINT = 100;
  J.Run_Dimensions.MaxPARAM = 10;
  J.Run_Dimensions.MaxOVERL = 10;
  Allocate_Global_Arrays(J);
  J.Status.File_Names(0) = "grp";
  J.Control.Title = "Grouping test";
  J.Control.Phase_Name(1) = "Test phase";
  J.Control.Phase_Flags(1).Jvi = jvi;
  J.Control.Phase_Flags(1).Nvk = 0;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(group, J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({5.0, 6.0, 7.0}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  for (int k = 1; k <= 6; ++k) J.Control.Cell_Constants(1, k, 1) = k <= 3 ? 4.0 + k : 90.0;
  J.Reader.Content_Given(1) = 0;
  J.Control.Uni(1) = 0;
  J.Control.Jtyp(1, 1) = 0;
  J.Control.Lambda1(1) = 1.5406;
  J.Reader.RMub(1, 1) = 0.5;  // rule a: closer than a quarter of the summed widths
  J.Reader.RMuc(1, 1) = 0.0;  // rule b: weaker than 0.2 of the group so far
  std::vector<int> refl;
  for (std::size_t j = 0; j < rs.size(); ++j) {
    const int r = static_cast<int>(j) + 1;
    J.Arrays.IREFS(r, 1) = Pack_Reflection(1, 1, rs[j].h, rs[j].k, rs[j].l);
    J.Arrays.REFS(r, 2, 1) = rs[j].pos;
    J.Arrays.REFS(r, 1, 1) = rs[j].fwhm;
    J.Arrays.REFS(r, 4, 1) = 1.0 / r;
    J.Arrays.MLT(r, 1) = 2;
    refl.push_back(r);
  }
  file_units::open(Unit::Listing, "grp.out", file_units::Mode::Replace);
  return refl;
}

std::vector<std::string> numbers_lines(const std::string& file) {
  file_units::close(Unit::Listing);
  return tavrel::testing::lines_of(tavrel::testing::read_file(file));
}

// Three reflections closer than a quarter of their summed widths (rule a), one exactly at that
// limit and too strong for rule b (kept apart), a weak one within half the summed widths of a
// strong neighbour (rule b) and a last one far away.
const std::vector<Refl> Overlaps = {
    {1, 0, 0, 10.0, 0.125, 100.0, 3.0}, {0, 1, 0, 10.03125, 0.125, 50.0, 4.0},
    {0, 0, 1, 10.0625, 0.125, 20.0, 12.0}, {1, 1, 0, 10.125, 0.125, 80.0, 5.0},
    {1, 0, 1, 12.00, 0.20, 400.0, 20.0}, {0, 1, 1, 12.15, 0.20, 60.0, 8.0},
    {1, 1, 1, 20.00, 0.20, 0.0005, 0.0002}};

TEST(RegroupedIntensities, IntensityFileMergesByBothRulesAndSumsSigmasInQuadrature) {
  tavrel::testing::Scratch_Folder dir("regroup_int");
  std::vector<int> refl = phase_with(Overlaps, 11, "P m m m");
  std::vector<double> I, s;
  for (const Refl& r : Overlaps) I.push_back(r.I), s.push_back(r.sigma);
  Write_Pow_Cdr(job::Current(), 1, 1, refl, I, s);
  // Groups {1, 2, 3}, {4}, {5, 6} (rule b: 60 < 0.2 * 400), {7}.
  const std::vector<double> I_want = {-1, -1, 170, 80, -1, 460, 0.0005};
  const std::vector<double> s_want = {3, 4, std::sqrt(9.0 + 16 + 144), 5, 20, std::sqrt(400.0 + 64), 1};
  for (std::size_t k = 0; k < I.size(); ++k) {
    EXPECT_NEAR(I[k], I_want[k], 1e-9) << k;
    EXPECT_NEAR(s[k], s_want[k], 1e-9) << k;
  }
  file_units::close(Unit::Cltr);
  const auto lines = tavrel::testing::lines_of(tavrel::testing::read_file("grp1_cltr.int"));
  ASSERT_EQ(lines.size(), 4u + Overlaps.size());
  EXPECT_EQ(lines[0].substr(0, 16), "! Phase No:   1 ");
  EXPECT_NE(lines[0].find("Overlapped reflections re-grouped  -> Obs = j LP F^2"), std::string::npos);
  EXPECT_EQ(fixfmt::trimmed(lines[1]), "(3i4,2f16.5,i4,3f14.4)");
  EXPECT_EQ(lines[2], "  1.54060   0   2    0.0000");
  // h k l I sigma 1 ASFA BSFA position.
  std::istringstream third(lines[4 + 2]);
  int h, k, l, one;
  double v, sg;
  third >> h >> k >> l >> v >> sg >> one;
  EXPECT_EQ(h * 100 + k * 10 + l, 1);
  EXPECT_NEAR(v, 170.0, 1e-4);
  EXPECT_NEAR(sg, std::sqrt(169.0), 1e-4);
  EXPECT_EQ(one, 1);
  const auto listing = numbers_lines("grp.out");
  std::string all;
  for (const auto& x : listing) all += x + "\n";
  EXPECT_NE(all.find("cw =  0.50"), std::string::npos) << all;
  EXPECT_NE(all.find("ci =  0.20"), std::string::npos) << all;
}

// A time-of-flight pattern lists from the highest position down, group by group, each group's
// merged members before the reflection that carries its total.
TEST(RegroupedIntensities, TimeOfFlightListGoesDownGroupByGroup) {
  tavrel::testing::Scratch_Folder dir("regroup_tof");
  std::vector<int> refl = phase_with(Overlaps, 11, "P m m m");
  job::Current().Control.Uni(1) = 1;
  std::vector<double> I, s;
  for (const Refl& r : Overlaps) I.push_back(r.I), s.push_back(r.sigma);
  Write_Pow_Cdr(job::Current(), 1, 1, refl, I, s);
  file_units::close(Unit::Cltr);
  const auto lines = tavrel::testing::lines_of(tavrel::testing::read_file("grp1_cltr.int"));
  ASSERT_EQ(lines.size(), 4u + Overlaps.size());
  std::vector<int> order;
  for (std::size_t j = 4; j < lines.size(); ++j) {
    std::istringstream in(lines[j]);
    int h, k, l;
    in >> h >> k >> l;
    order.push_back(100 * h + 10 * k + l);
  }
  EXPECT_EQ(order, (std::vector<int>{111, 101, 11, 110, 10, 100, 1}));
  numbers_lines("grp.out");
}

// Jvi -12: the group totals on every member, the marker on the first member of each group, also
// when the last group has several members, and the last two reflections left out of the .pow.
TEST(RegroupedIntensities, PowListMarksFirstMembersAndCdrTemplateDescribesThePhase) {
  tavrel::testing::Scratch_Folder dir("regroup_pow");
  std::vector<Refl> rs = Overlaps;
  rs.pop_back();  // the list ends with the group {5, 6}
  std::vector<int> refl = phase_with(rs, -12, "I m m m");
  std::vector<double> I, s;
  for (const Refl& r : rs) I.push_back(r.I), s.push_back(r.sigma);
  // The .cdr file takes the cell of the phase in the pattern.
  job::Current().Control.Cell_Constants(1, 1, 1) = 5.25;
  Write_Pow_Cdr(job::Current(), 1, 1, refl, I, s);
  EXPECT_EQ(I, (std::vector<double>{170, 170, 170, 80, 460, 460}));
  const auto pow = tavrel::testing::lines_of(tavrel::testing::read_file("grp.pow"));
  ASSERT_EQ(pow.size(), rs.size() - 2);
  const std::vector<int> count = {3, 3, 3, 1}, mark = {1, 0, 0, 1};
  for (std::size_t k = 0; k < pow.size(); ++k) {
    std::istringstream in(pow[k]);
    int h, kk, l, m, c, g;
    double v;
    in >> h >> kk >> l >> v >> m >> c >> g;
    EXPECT_EQ(c, count[k]) << k;
    EXPECT_EQ(g, mark[k]) << k;
  }
  const auto cdr = tavrel::testing::lines_of(tavrel::testing::read_file("grp.cdr"));
  ASSERT_GE(cdr.size(), 6u);
  EXPECT_EQ(cdr[0], " Template of CDR-file generated by Tavrel: Grouping test");
  EXPECT_EQ(cdr[1], "CELL   5.2500  6.0000  7.0000   90.00   90.00   90.00");
  EXPECT_EQ(cdr[2], "LATTICE-6");
  EXPECT_EQ(cdr[3], "SYMMETRY");
  EXPECT_EQ(fixfmt::trimmed(cdr[4]), "X,Y,Z");
  EXPECT_EQ(cdr.back(), "&CONTROL  IPOW=1, RVMIN=1 /");
  EXPECT_NE(std::find(cdr.begin(), cdr.end(), "  7   22     <--- Put here the correct numbers"), cdr.end());
  numbers_lines("grp.out");
}

}  // namespace
