// Bond-valence maps: the probe species, the grid, the translations searched and the map file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/tests/formats_test_support.h"
#include "refine_support/ksx_bond_valence.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/fixed_format.h"

namespace {

using namespace KSX_Bond_Valence;
namespace fs = std::filesystem;

struct Site {
  std::string label, symbol;
  double charge;
  std::array<double, 3> x;
};

class BondValenceMap : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = formats_test::temp_path("ksx_bvs_map",
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    spg_ = formats_test::group("P 1");
    cell_ = formats_test::cell({4.0, 4.0, 4.0});
    Reset_Bvs_Error();
  }
  void TearDown() override { fs::remove_all(dir_); }

  Bvs_Atom_List_Type config(const std::vector<Site>& sites) {
    Bvs_Atom_List_Type A;
    Alloc_Bvs_Atom_List(static_cast<int>(sites.size()), A);
    for (std::size_t i = 0; i < sites.size(); ++i) {
      A.Atom[i].Label = sites[i].label;
      A.Atom[i].Chem_Symbol = sites[i].symbol;
      A.Atom[i].Charge = sites[i].charge;
      A.Atom[i].X = sites[i].x;
      A.Atom[i].Occ = 1.0;
    }
    Set_Bvs_Species(A, spg_.Multiplicity);
    Set_Bvs_Table(A);
    EXPECT_FALSE(Bvs_Error) << Bvs_Error_Text;
    return A;
  }

  // The values of a map file after its four head lines.
  std::vector<double> values(const fs::path& p, std::vector<std::string>* head = nullptr) {
    std::ifstream in(p);
    std::string l;
    std::vector<double> v;
    for (int k = 0; std::getline(in, l); ++k) {
      if (k < 4) {
        if (head) head->push_back(l);
        continue;
      }
      EXPECT_EQ(l.size() % 12, 0u) << l;
      EXPECT_LE(l.size(), 96u);
      for (std::size_t c = 0; c + 12 <= l.size(); c += 12) v.push_back(std::stod(l.substr(c, 12)));
    }
    return v;
  }

  fs::path dir_;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type spg_;
  KSX_Crystal_Metrics::Cell_Type cell_;
};

TEST_F(BondValenceMap, ProbeOfOxygenOnATwoByTwoGrid) {
  // CO+2 comes before O-2 in the species list; the probe O1 still takes O-2.
  auto A = config({{"Co1", "Co", 2.0, {0, 0, 0}}, {"O1", "O", -2.0, {0.5, 0.5, 0.5}}});
  ASSERT_EQ(A.Species[0], "CO+2");
  const double d0 = Table_d0(2, 1), b0 = Table_b(2, 1);
  ASSERT_GT(d0, 0.0);
  const std::string code = (dir_ / "coo").string();
  Calc_Bvs_Map(A, spg_, cell_, code, 2, 2, 2, "o1", 2.5);
  ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
  std::vector<std::string> head;
  const auto v = values(code + ".map", &head);
  ASSERT_EQ(head.size(), 4u);
  EXPECT_EQ(head[0], "BVS Calculations using Valsum Program");
  EXPECT_EQ(head[1], " BVS ");
  EXPECT_EQ(head[2], "      4.0000      4.0000      4.0000     90.000  90.000  90.000");
  EXPECT_EQ(head[3], "     2     2     2     0     1     0     1     0     1");
  ASSERT_EQ(v.size(), 8u);
  // Order iz fastest, then ix, then iy. Two Co at 2 A from (0.5,0,0), (0,0.5,0) and (0,0,0.5);
  // the O1 site itself is left out.
  const double two = 2.0 * std::exp((d0 - 2.0) / b0);
  const double at_co = std::exp(d0 / b0);
  const std::vector<double> expected = {at_co, two, two, 0, two, 0, 0, 0};
  for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(v[k], expected[k], 1e-4 * std::max(1.0, expected[k])) << k;
}

// A probe written as a species ("O-2", as the MAP line of valsum gives it) leaves out every atom
// of that species, whatever its label, so that no probe site bonds to itself; a probe written as
// a label leaves out that label only.
TEST_F(BondValenceMap, ProbeSpeciesLeavesOutEveryAtomOfThatSpecies) {
  auto A = config({{"Co1", "Co", 2.0, {0, 0, 0}},
                   {"O1", "O", -2.0, {0.5, 0.5, 0.5}},
                   {"O2", "O", -2.0, {0.5, 0, 0}}});
  ASSERT_EQ(A.Species[1], "O-2");
  const double d0 = Table_d0(2, 1), b0 = Table_b(2, 1);
  const double two = 2.0 * std::exp((d0 - 2.0) / b0);
  const double at_co = std::exp(d0 / b0);
  const std::vector<double> only_co = {at_co, two, two, 0, two, 0, 0, 0};
  const std::string code = (dir_ / "sp").string();
  for (const char* probe : {"O-2", "o-2"}) {
    Calc_Bvs_Map(A, spg_, cell_, code, 2, 2, 2, probe, 2.5);
    ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
    const auto v = values(code + ".map");
    ASSERT_EQ(v.size(), 8u);
    for (std::size_t k = 0; k < v.size(); ++k)
      EXPECT_NEAR(v[k], only_co[k], 1e-4 * std::max(1.0, only_co[k])) << probe << " " << k;
  }
  // The label O1 keeps O2 in the structure: at O2's own site (0.5, 0, 0) it bonds to itself.
  Calc_Bvs_Map(A, spg_, cell_, code, 2, 2, 2, "O1", 2.5);
  ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
  const auto v = values(code + ".map");
  ASSERT_EQ(v.size(), 8u);
  EXPECT_GT(v[2], two + 0.9);
}

TEST_F(BondValenceMap, TranslationBelowZeroIsSearched) {
  // From x = 0 with Drmax/a = 0.3 the atom at x = 0.9 is found in the cell at -1.
  auto A = config({{"Co1", "Co", 2.0, {0.9, 0, 0}}, {"O1", "O", -2.0, {0.5, 0.5, 0.5}}});
  const std::string code = (dir_ / "t").string();
  Calc_Bvs_Map(A, spg_, cell_, code, 1, 1, 1, "O1", 1.2);
  ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
  const auto v = values(code + ".map");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NEAR(v[0], std::exp((Table_d0(2, 1) - 0.4) / Table_b(2, 1)), 1e-3 * v[0]);
}

TEST_F(BondValenceMap, NoGridNoFileAndErrors) {
  auto A = config({{"Co1", "Co", 2.0, {0, 0, 0}}, {"O1", "O", -2.0, {0.5, 0.5, 0.5}}});
  const std::string code = (dir_ / "m").string();
  Calc_Bvs_Map(A, spg_, cell_, code, 0, 2, 2, "O1", 2.5);
  EXPECT_FALSE(Bvs_Error);
  EXPECT_FALSE(fs::exists(code + ".map"));

  Calc_Bvs_Map(A, spg_, cell_, code, 2, 2, 2, "Na1", 2.5);
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, "The point atom Na1 is not in the Species Table");
  EXPECT_FALSE(fs::exists(code + ".map"));

  // A grid whose number of points does not fit a size (2^22 * 2^22 * 2^20 = 2^64 wraps to 0),
  // or is above 2^24 points, and a range of more cells than an integer counts (or no distance)
  // are refused before anything is allocated or written.
  struct Refused {
    int na, nb, nc;
    double range;
    const char* text;
  };
  for (const Refused& r : {Refused{1 << 22, 1 << 22, 1 << 20, 2.5, " The bond-valence map has more than 16777216 grid points"},
                           Refused{256, 256, 257, 2.5, " The bond-valence map has more than 16777216 grid points"},
                           Refused{2, 2, 2, 1e300, " The range of the bond-valence map is too large for this structure"},
                           Refused{2, 2, 2, std::nan(""), " The range of the bond-valence map is too large for this structure"}}) {
    Reset_Bvs_Error();
    Calc_Bvs_Map(A, spg_, cell_, code, r.na, r.nb, r.nc, "O1", r.range);
    EXPECT_TRUE(Bvs_Error) << r.na << " " << r.range;
    EXPECT_EQ(Bvs_Error_Text, r.text);
    EXPECT_FALSE(fs::exists(code + ".map"));
  }

  Reset_Bvs_Error();
  A.Atom.resize(1);
  Calc_Bvs_Map(A, spg_, cell_, code, 2, 2, 2, "O1", 2.5);
  EXPECT_EQ(Bvs_Error_Text, " The configuration holds fewer atom records than Num_Atoms");
  EXPECT_FALSE(fs::exists(code + ".map"));
  A.Atom.resize(2);
  A.Atom[1].Label = "O1";
  A.Atom[1].Charge = -2.0;
  A.Atom[1].Aux_Index[0] = 2;

  Reset_Bvs_Error();
  A.Atom[0].Aux_Index[0] = 0;
  Calc_Bvs_Map(A, spg_, cell_, code, 2, 2, 2, "O1", 2.5);
  EXPECT_TRUE(Bvs_Error);
  EXPECT_EQ(Bvs_Error_Text, "The atom is not in the Species Table");
  EXPECT_FALSE(fs::exists(code + ".map"));
  Reset_Bvs_Error();
}

// The map of an oblique cell, with ranges from below the shortest distance to several cells,
// written the same as a walk over every atom and every translation of the point's ranges.
TEST_F(BondValenceMap, EqualsTheSumOverEveryAtomAndTranslation) {
  cell_ = formats_test::cell({3.1, 4.3, 5.2}, {58.0, 64.0, 53.0});
  auto A = config({{"Co1", "Co", 2.0, {0.1, 0.2, 0.3}},
                   {"Co2", "Co", 2.0, {0.93, 0.55, 0.02}},
                   {"O1", "O", -2.0, {0.5, 0.5, 0.5}},
                   {"O2", "O", -2.0, {0.71, 0.04, 0.88}}});
  // At 230 A the copies of the atoms within reach are more than the bins hold (over 4 million):
  // the map walks them point by point and is the same sum.
  struct Grid {
    double range;
    int na, nb, nc;
  };
  for (const Grid& grid : {Grid{0.5, 5, 4, 7}, Grid{2.5, 5, 4, 7}, Grid{4.0, 5, 4, 7}, Grid{9.5, 5, 4, 7},
                           Grid{230.0, 2, 1, 1}}) {
    const double range = grid.range;
    const std::string code = (dir_ / "walk").string();
    const int na = grid.na, nb = grid.nb, nc = grid.nc;
    Calc_Bvs_Map(A, spg_, cell_, code, na, nb, nc, "O1", range);
    ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
    std::vector<std::string> text;
    {
      std::ifstream in(code + ".map");
      std::string l;
      for (int k = 0; std::getline(in, l); ++k)
        if (k >= 4)
          for (std::size_t c = 0; c + 12 <= l.size(); c += 12) text.push_back(l.substr(c, 12));
    }
    ASSERT_EQ(text.size(), static_cast<std::size_t>(na * nb * nc));
    auto low = [](double u, double r) { return static_cast<int>(std::trunc(u - r)) - (u - r <= 0.0 ? 1 : 0); };
    auto high = [](double u, double r) { return static_cast<int>(std::trunc(u + r)); };
    const double ra = range / cell_.cell_len[0], rb = range / cell_.cell_len[1], rc = range / cell_.cell_len[2];
    std::size_t at = 0;
    int terms = 0;
    for (int iy = 0; iy < nb; ++iy)
      for (int ix = 0; ix < na; ++ix)
        for (int iz = 0; iz < nc; ++iz, ++at) {
          const std::array<double, 3> pt{static_cast<double>(ix) / na, static_cast<double>(iy) / nb,
                                         static_cast<double>(iz) / nc};
          double sum = 0.0;
          for (int j = 0; j < A.Num_Atoms; ++j) {
            if (A.Atom[j].Label == "O1") continue;
            const auto& x = A.Atom[j].X;
            for (int tz = low(pt[2], rc); tz <= high(pt[2], rc); ++tz)
              for (int ty = low(pt[1], rb); ty <= high(pt[1], rb); ++ty)
                for (int tx = low(pt[0], ra); tx <= high(pt[0], ra); ++tx) {
                  const std::array<double, 3> pos{x[0] + tx, x[1] + ty, x[2] + tz};
                  const double d = KSX_Structure_Geometry::Calc_Distance_Frac(pt, pos, cell_);
                  if (d > range) continue;
                  const int e = A.Atom[j].Aux_Index[0];
                  sum += A.Atom[j].Aux_Var[0] * std::exp((Table_d0(2, e) - d) / Table_b(2, e));
                  ++terms;
                }
          }
          EXPECT_EQ(text[at], fixfmt::G(sum, 12, 5)) << "range " << range << " point " << ix << iy << iz;
        }
    EXPECT_GT(terms, range < 1 ? 0 : na * nb * nc) << range;
  }
}

TEST_F(BondValenceMap, ProbeLiOfAnyCaseLeavesItsSitesOutAndLinesHoldEight) {
  auto A = config({{"Li1", "Li", 1.0, {0, 0, 0}}, {"O1", "O", -2.0, {0.5, 0, 0}}});
  const std::string code = (dir_ / "li").string();
  Calc_Bvs_Map(A, spg_, cell_, code, 3, 2, 2, "LI1", 2.1);
  ASSERT_FALSE(Bvs_Error) << Bvs_Error_Text;
  const auto v = values(code + ".map");
  ASSERT_EQ(v.size(), 12u);
  // Only the O at 2 A on each side of the origin contributes there (Li1 is left out).
  const double d0 = Table_d0(1, 2), b0 = Table_b(1, 2);
  EXPECT_NEAR(v[0], 2.0 * std::exp((d0 - 2.0) / b0), 1e-4);
}

}  // namespace
