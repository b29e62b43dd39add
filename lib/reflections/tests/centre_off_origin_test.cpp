// Groups whose inversion centre lies away from the origin keep the inverted operators after
// the reduced set: multiplicities, absences, equivalences and asymmetric units must see them,
// and so must the structure factors of the cases below (the structure-factor paths test runs
// the same settings). Everything is checked against brute force over the whole group, built
// from the reduced operators, the centre and the centring translations.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "reflections/ksx_structure_factors.h"
#include "structure_factors_test_support.h"
#include "symmetry/tests/whole_group_reference.h"

namespace {

namespace SF = KSX_Structure_Factors;
namespace RU = KSX_Reflections_Utilities;
namespace CS = KSX_Crystallographic_Symmetry;
using namespace sf_test;
using I3 = std::array<int, 3>;
using M3 = std::array<std::array<int, 3>, 3>;

using symmetry_reference::Op;
using symmetry_reference::whole_group;

I3 times(const I3& h, const M3& R) {
  I3 k{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) k[j] += h[i] * R[i][j];
  return k;
}
I3 minus(const I3& h) { return {-h[0], -h[1], -h[2]}; }

std::set<I3> orbit(const I3& h, const std::vector<Op>& ops, bool friedel) {
  std::set<I3> s;
  for (const auto& op : ops) {
    s.insert(times(h, op.R));
    if (friedel) s.insert(minus(times(h, op.R)));
  }
  return s;
}

// Systematically absent when the phases of the operators that fix h cancel.
bool absent(const I3& h, const std::vector<Op>& ops) {
  std::complex<double> s = 0.0;
  for (const auto& op : ops)
    if (times(h, op.R) == h)
      s += std::polar(1.0, 2.0 * M_PI * (h[0] * op.t[0] + h[1] * op.t[1] + h[2] * op.t[2]));
  return std::abs(s) < 1e-6;
}

class CentreOffOrigin : public ::testing::TestWithParam<symmetry_reference::Setting> {};

TEST_P(CentreOffOrigin, RelationsAgreeWithTheWholeGroup) {
  const auto g = symmetry_reference::build(GetParam());
  ASSERT_EQ(g.Centred, 0) << GetParam().name;
  const auto ops = whole_group(g);
  ASSERT_EQ(static_cast<int>(ops.size()), g.Multiplicity);
  const int n = 3;
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        const I3 hkl{h, k, l};
        if (hkl == I3{}) continue;
        const auto orb = orbit(hkl, ops, false);
        // A centric group holds -h among the images of h: Friedel pairs change nothing.
        ASSERT_EQ(orb, orbit(hkl, ops, true));
        for (bool friedel : {false, true}) {
          EXPECT_EQ(RU::hkl_multi(hkl, g, friedel), static_cast<int>(orb.size()))
              << GetParam().name << " " << h << k << l;
          EXPECT_EQ(RU::hkl_multr({double(h), double(k), double(l)}, g, friedel),
                    static_cast<int>(orb.size()));
          int count = 0;
          std::vector<I3> list;
          RU::hkl_equiv_listi(hkl, g, friedel, count, list);
          ASSERT_EQ(count, static_cast<int>(orb.size())) << GetParam().name << " " << h << k << l;
          EXPECT_EQ(std::set<I3>(list.begin(), list.begin() + count), orb);
        }
        EXPECT_EQ(RU::hkl_absenti(hkl, g), absent(hkl, ops))
            << GetParam().name << " " << h << k << l;
        EXPECT_EQ(RU::hkl_absentr({double(h), double(k), double(l)}, g), absent(hkl, ops));
        // Equivalence without Friedel pairs: every signed permutation of h is tested.
        const int p[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& q : p)
          for (int sg = 0; sg < 8; ++sg) {
            const I3 v{(sg & 1 ? -1 : 1) * hkl[q[0]], (sg & 2 ? -1 : 1) * hkl[q[1]],
                       (sg & 4 ? -1 : 1) * hkl[q[2]]};
            const bool want = orb.count(v) > 0;
            EXPECT_EQ(RU::hkl_equivi(hkl, v, g), want)
                << GetParam().name << " " << h << k << l << " ~ " << v[0] << v[1] << v[2];
            EXPECT_EQ(RU::hkl_equivr({double(h), double(k), double(l)},
                                     {double(v[0]), double(v[1]), double(v[2])}, g),
                      want);
          }
        // The asymmetric-unit representative is an image of h that the unit accepts.
        const I3 a = RU::get_hequiv_asu(hkl, g);
        EXPECT_TRUE(orb.count(a)) << GetParam().name << " " << h << k << l;
        EXPECT_EQ(RU::asu_hkl(a, g), a);
      }
}

INSTANTIATE_TEST_SUITE_P(Settings, CentreOffOrigin,
                         ::testing::ValuesIn(symmetry_reference::centre_off_origin_settings),
                         symmetry_reference::setting_name);

// One oxygen at a general position of P n n n:1 (centre at 1/4,1/4,1/4): all eight operators
// contribute, and F(123) is real.
TEST(CentreOffOriginCases, OxygenInPnnnOriginChoice1) {
  sf_test::reset_state();
  const auto g = group("P n n n:1");
  ASSERT_EQ(g.Centred, 0);
  ASSERT_EQ(g.Num_Ops, 4);
  const auto atoms = make_atoms({{"O", "O", {0.123, 0.217, 0.371}}});
  const I3 h{1, 2, 3};
  SF::Refl_List_Type list = cubic_list({h}, 7.3);
  reset_state();
  SF::Calc_Structure_Factors(atoms, g, list, "NUC");
  ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  EXPECT_NEAR((*list.refl)[0].f_real, -2.3069, 1e-4);
  EXPECT_NEAR((*list.refl)[0].f_imag, 0.0, 1e-12);
  SF::Init_Scattering_Species(atoms, "NUC");
  std::complex<double> fc;
  double sf2 = 0.0;
  SF::Calc_Single_SF("S", "N", h, std::pow((*list.refl)[0].stl, 2), atoms, g, sf2, nullptr, &fc);
  EXPECT_NEAR(fc.real(), -2.3069, 1e-4);
  EXPECT_NEAR(fc.imag(), 0.0, 1e-12);
  EXPECT_TRUE(RU::hkl_equivi(h, minus(h), g));
  EXPECT_TRUE(RU::hkl_equivr({1, 2, 3}, {-1, -2, -3}, g));
}

// Anatase as the CIF reader builds it from the file's operators (origin choice 1): every
// reflection to sin(theta)/lambda 0.6 against brute force, X-rays and neutrons, both paths.
TEST(CentreOffOriginCases, AnataseFromItsCif) {
  sf_test::reset_state();
  const std::string path = std::string(KSX_SHARED_DATA) + "/cif/TiO2_anatase.cif";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared CIF data not found at " << path;
  namespace SI = KSX_Structure_Input;
  SI::File_Lines_Type fl;
  SI::Init_Err_Input();
  SI::Read_File_Lines(path, fl);
  RU::Cell_Type cell;
  SF::SpaceGroup_Type g;
  SF::Xtal_Atom_List_Type atoms;
  SI::Init_Err_Input();
  SI::Read_Cif_Structure(fl.Line, static_cast<int>(fl.Line.size()), cell, g, atoms);
  ASSERT_FALSE(SI::Input_Error) << SI::Input_Error_Text;
  ASSERT_EQ(g.Number, 141);
  ASSERT_EQ(g.Centred, 0);
  ASSERT_EQ(atoms.N_Atoms, 2);
  const auto ops = whole_group(g);
  SF::Refl_List_Type list;
  RU::hkl_uni_refllist(cell, g, true, 0.0, 0.6, "s", 500, list);
  ASSERT_EQ(list.nref, 43);
  for (const char* mode : {"XRA", "NUC"}) {
    const char rad = mode[0];
    reset_state();
    SF::Calc_Structure_Factors(atoms, g, list, mode);
    ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
    SF::Init_Scattering_Species(atoms, mode);
    ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
    const std::vector<double> fp = *SF::AFP, fpp = *SF::AFPP;
    for (int i = 0; i < list.nref; ++i) {
      const auto& r = (*list.refl)[i];
      const double ref = std::abs(brute_F(atoms, ops, r.hkl, r.stl, fp, fpp, rad));
      double sf2 = 0.0;
      SF::Calc_Single_SF("S", mode, r.hkl, r.stl * r.stl, atoms, g, sf2);
      const std::string at = std::string(mode) + " (" + std::to_string(r.hkl[0]) +
                             std::to_string(r.hkl[1]) + std::to_string(r.hkl[2]) + ")";
      EXPECT_NEAR(r.fcalc, ref, 1e-8 * (1.0 + ref)) << at;
      EXPECT_NEAR(std::sqrt(sf2), ref, 1e-8 * (1.0 + ref)) << at;
    }
  }
}

// A full operator list kept as given holds its inverted and centred operators itself: they are
// summed once, with no centre or lattice factor on top.
TEST(CentreOffOriginCases, FullListKeptAsGiven) {
  sf_test::reset_state();
  const std::vector<std::vector<std::string>> lists = {
      {"x,y,z", "-x,-y,-z"},
      {"x,y,z", "-x+1/2,-y,-z"},
      {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z",
       "-x+1/2,-y+1/2,-z", "x+1/2,-y+1/2,z"}};
  const auto atoms =
      make_atoms({{"O", "O", {0.123, 0.217, 0.371}}, {"Fe", "Fe", {0.31, 0.02, 0.44}}});
  for (auto gens : lists) {
    SF::SpaceGroup_Type g;
    CS::init_err_symm();
    CS::Set_SpaceGroup("", g, &gens, static_cast<int>(gens.size()), "FIX");
    ASSERT_FALSE(CS::Symm_Error) << CS::Symm_Error_Text;
    ASSERT_EQ(g.Multiplicity, static_cast<int>(gens.size()));
    ASSERT_NE(g.Centred, 1);
    std::vector<Op> ops;
    for (int k = 0; k < g.Multiplicity; ++k)
      ops.push_back({g.Ops[k].Rotation, g.Ops[k].Translation});
    SF::Refl_List_Type list = cubic_list({{1, 2, 3}, {2, 0, 1}, {1, 1, 0}, {0, 2, 2}}, 6.1);
    for (const char* mode : {"XRA", "NUC"}) {
      reset_state();
      SF::Calc_Structure_Factors(atoms, g, list, mode);
      ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
      SF::Init_Scattering_Species(atoms, mode);
      const std::vector<double> fp = *SF::AFP, fpp = *SF::AFPP;
      for (const auto& r : *list.refl) {
        const auto ref = brute_F(atoms, ops, r.hkl, r.stl, fp, fpp, mode[0]);
        double sf2 = 0.0;
        SF::Calc_Single_SF("S", mode, r.hkl, r.stl * r.stl, atoms, g, sf2);
        EXPECT_NEAR(r.fcalc, std::abs(ref), 1e-9) << gens[1] << " " << mode;
        EXPECT_NEAR(std::sqrt(sf2), std::abs(ref), 1e-9) << gens[1] << " " << mode;
      }
    }
    EXPECT_TRUE(RU::hkl_equivi({1, 2, 3}, {-1, -2, -3}, g));
    EXPECT_FALSE(RU::hkl_equivi({1, 2, 3}, {0, 0, 0}, g));
    EXPECT_EQ(RU::hkl_multi({1, 2, 3}, g, false),
              static_cast<int>(orbit({1, 2, 3}, ops, false).size()));
  }
}

}  // namespace
