// Structure factors of small structures worked by hand, and the agreement of the
// single-reflection and list paths with a brute-force sum over every operator of the group,
// built from the reduced operators, the centre and the centring translations.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "reflections/ksx_structure_factors.h"
#include "structure_factors_test_support.h"
#include "text/ksx_string_utilities.h"

namespace {

namespace SF = KSX_Structure_Factors;
using namespace sf_test;

// |F| of h by the single path (species set-up) and by the list path.
struct Both {
  // Entry i of both vectors belongs to reflection i of the list.
  std::vector<double> single, list;
};
// The order of calls matters: the reset clears what an earlier run left, the list set-up precedes
// the list calculation, and the species set-up comes last because the single path works from the
// species tables. The checks are EXPECT, since a fatal assertion cannot be used in a function that
// returns a value.
Both both_paths(const SF::Xtal_Atom_List_Type& atoms, const SF::SpaceGroup_Type& g,
                const std::vector<std::array<int, 3>>& hs, double a, const char* mode,
                std::optional<double> lambda = std::nullopt) {
  Both out;
  SF::Refl_List_Type list = cubic_list(hs, a);
  sf_test::reset_state();
  SF::Setup_SF_Tables(list, atoms, g, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  SF::Calc_Structure_Factors(atoms, g, list, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  SF::Init_Scattering_Species(atoms, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  for (int i = 0; i < list.nref; ++i) {
    const auto& r = (*list.refl)[i];
    // The start value is impossible for a square. If the call left it unwritten, its root would be
    // NaN and the comparisons in the tests would fail.
    double sf2 = -1.0;
    // The single path takes the square of sin(theta)/lambda and gives the square of |F|, hence the
    // product here and the root below.
    SF::Calc_Single_SF("S", mode, r.hkl, r.stl * r.stl, atoms, g, sf2);
    out.single.push_back(std::sqrt(sf2));
    out.list.push_back(r.fcalc);
  }
  return out;
}

TEST(StructureFactorsHand, NaClXraysAndNeutrons) {
  // The group has 192 operators, so an occupancy of 1/48 leaves 192/48 = 4 atoms of each kind in
  // the cell. That is the factor 4 in the expected values.
  const auto g = group("F m -3 m");
  const double a = 5.64;
  // Occupancies are site fractions: 1/48 for the sites of symmetry m-3m.
  const auto atoms =
      make_atoms({{"Na", "Na", {0, 0, 0}}, {"Cl", "Cl", {0.5, 0.5, 0.5}}}, 1.0 / 48.0);
  const std::vector<std::array<int, 3>> hs = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {1, 0, 0}, {2, 1, 0}};
  // No wavelength is given, so the expected X-ray values use f0 alone, without dispersion terms.
  const Both x = both_paths(atoms, g, hs, a, "XRA");
  const Both n = both_paths(atoms, g, hs, a, "NUC");
  const double bNa = fermi_of("NA"), bCl = fermi_of("CL");
  for (std::size_t i = 0; i < hs.size(); ++i) {
    const auto& h = hs[i];
    const double s = stl_cubic(h, a);
    // F centring allows only indices that are all even or all odd. Two even sums are enough, as
    // they make h + l even too: 1 1 1 passes, 1 0 0 and 2 1 0 do not.
    const bool allowed = (h[0] + h[1]) % 2 == 0 && (h[1] + h[2]) % 2 == 0;
    // The phase of Cl is pi (h + k + l), so it adds to Na in 2 0 0 and is subtracted in 1 1 1.
    const double sign = (h[0] + h[1] + h[2]) % 2 == 0 ? 1.0 : -1.0;  // Cl at 1/2 1/2 1/2
    const double fx = allowed ? 4.0 * std::abs(f0_of("na", s) + sign * f0_of("cl", s)) : 0.0;
    const double fn = allowed ? 4.0 * std::abs(bNa + sign * bCl) : 0.0;
    EXPECT_NEAR(x.list[i], fx, 1e-9) << i;
    EXPECT_NEAR(x.single[i], fx, 1e-9) << i;
    EXPECT_NEAR(n.list[i], fn, 1e-9) << i;
    EXPECT_NEAR(n.single[i], fn, 1e-9) << i;
  }
  // Guards against an agreement of two values that are both near zero.
  EXPECT_GT(x.list[1], 50.0);  // F(200) about 4 (f_Na + f_Cl)
}

TEST(StructureFactorsHand, CsClXraysAndNeutrons) {
  // This group has 48 operators and a primitive lattice: 48/48 gives one atom of each kind, so
  // there is no factor 4 and no reflection is absent by centring.
  const auto g = group("P m -3 m");
  const double a = 4.12;
  const auto atoms =
      make_atoms({{"Cs", "Cs", {0, 0, 0}}, {"Cl", "Cl", {0.5, 0.5, 0.5}}}, 1.0 / 48.0);
  const std::vector<std::array<int, 3>> hs = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}};
  const Both x = both_paths(atoms, g, hs, a, "XRA");
  const Both n = both_paths(atoms, g, hs, a, "NUC");
  for (std::size_t i = 0; i < hs.size(); ++i) {
    const auto& h = hs[i];
    const double s = stl_cubic(h, a);
    const double sign = (h[0] + h[1] + h[2]) % 2 == 0 ? 1.0 : -1.0;
    const double fx = std::abs(f0_of("cs", s) + sign * f0_of("cl", s));
    const double fn = std::abs(fermi_of("CS") + sign * fermi_of("CL"));
    EXPECT_NEAR(x.list[i], fx, 1e-8) << i;
    EXPECT_NEAR(x.single[i], fx, 1e-8) << i;
    EXPECT_NEAR(n.list[i], fn, 1e-9) << i;
    EXPECT_NEAR(n.single[i], fn, 1e-9) << i;
  }
}

using symmetry_reference::Setting;

// The fixture holds nothing of its own; it only carries the space-group setting of each run.
class StructureFactorsPaths : public ::testing::TestWithParam<Setting> {};

TEST_P(StructureFactorsPaths, AgreeWithBruteForce) {
  sf_test::reset_state();
  const auto& gc = GetParam();
  const auto g = symmetry_reference::build(gc);
  // These checks make sure that the built group has the centre and the lattice points that the
  // case is meant to cover, before any structure factor is compared.
  ASSERT_EQ(g.Centred, gc.centred);
  ASSERT_EQ(g.Num_Lattice, gc.nlat);
  // The three atoms differ on purpose of coverage: one has an isotropic B, one a partial
  // occupancy, one anisotropic betas with cross terms.
  auto atoms = make_atoms({{"Fe", "Fe", {0.12, 0.23, 0.31}},
                           {"O", "O", {0.41, 0.07, 0.19}},
                           {"Cl", "Cl", {0.33, 0.61, 0.05}}});
  atoms.Atom[0].Biso = 0.6;
  atoms.Atom[1].Occ = 0.7;
  atoms.Atom[2].Thermal_Type = "aniso";
  atoms.Atom[2].U = {0.004, 0.006, 0.005, 0.001, -0.0005, 0.0008};
  const double a = 7.3;
  // Indices -2 to 2 for h and k and 0 to 2 for l give 5 x 5 x 3 - 1 = 74 reflections. 0 0 0 is
  // left out: the electron factor divides by s^2.
  std::vector<std::array<int, 3>> hs;
  for (int h = -2; h <= 2; ++h)
    for (int k = -2; k <= 2; ++k)
      for (int l = 0; l <= 2; ++l)
        if (h || k || l) hs.push_back({h, k, l});
  const double lambda = 1.5406;
  for (const char* mode : {"XRA", "NUC", "ELE"}) {
    SF::Refl_List_Type list = cubic_list(hs, a);
    reset_state();
    // There is no separate table set-up here, so the list calculation has to build its tables from
    // the reset state.
    SF::Calc_Structure_Factors(atoms, g, list, mode, lambda);
    ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
    // The list path was given the wavelength in every mode, the single path only for X-rays. Their
    // agreement therefore also shows that the wavelength does not change the neutron and electron
    // results.
    SF::Init_Scattering_Species(atoms, mode,
                                std::string(mode) == "XRA" ? std::optional(lambda) : std::nullopt);
    ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
    // Taken after the species set-up, because the reference sum needs the values of single atoms.
    // A list calculation can leave scaled ones, such as the doubled f'' in "P -1".
    const std::vector<double> fp = *SF::AFP, fpp = *SF::AFPP;
    for (int i = 0; i < list.nref; ++i) {
      const auto& r = (*list.refl)[i];
      std::complex<double> fc;
      double sf2 = 0.0;
      SF::Calc_Single_SF("S", mode, r.hkl, r.stl * r.stl, atoms, g, sf2, nullptr, &fc);
      // Real and imaginary parts are compared separately, so a wrong phase shows even when the
      // modulus is right.
      EXPECT_NEAR(r.f_real, fc.real(), 1e-9) << mode << " " << i;
      EXPECT_NEAR(r.f_imag, fc.imag(), 1e-9) << mode << " " << i;
      EXPECT_NEAR(sf2, std::norm(fc), 1e-7);
      const auto ref = brute_F(atoms, whole_group(g), r.hkl, r.stl, fp, fpp, mode[0]);
      EXPECT_NEAR(fc.real(), ref.real(), 1e-8) << gc.name << " " << mode << " " << i;
      EXPECT_NEAR(fc.imag(), ref.imag(), 1e-8) << gc.name << " " << mode << " " << i;
    }
  }
}

// The two numbers are the expected Centred and Num_Lattice: "I 41" has no centre and 2 lattice
// points, "F m -3 m" has a centre at the origin and 4.
INSTANTIATE_TEST_SUITE_P(Groups, StructureFactorsPaths,
                         ::testing::Values(Setting{"P 1", {}, 1, 1}, Setting{"P -1", {}, 2, 1},
                                           Setting{"P 21 21 21", {}, 1, 1},
                                           Setting{"P 21/c", {}, 2, 1}, Setting{"C 2/c", {}, 2, 2},
                                           Setting{"I 41", {}, 1, 2}, Setting{"F d d 2", {}, 1, 4},
                                           Setting{"F m -3 m", {}, 2, 4}),
                         symmetry_reference::setting_name);
// With the centre away from the origin F is in general complex even without f'', so a path that
// dropped the sine sums would fail here.
INSTANTIATE_TEST_SUITE_P(CentreOffOrigin, StructureFactorsPaths,
                         ::testing::ValuesIn(symmetry_reference::centre_off_origin_settings),
                         symmetry_reference::setting_name);

TEST(StructureFactorsFriedel, AnomalousScattererBreaksFriedelsLaw) {
  sf_test::reset_state();
  const auto g = group("P 21 21 21");
  const auto atoms = make_atoms({{"Fe", "Fe", {0.12, 0.23, 0.31}}, {"O", "O", {0.41, 0.07, 0.19}}});
  const std::array<int, 3> h{1, 2, 3}, mh{-1, -2, -3};
  // h and -h have the same sin(theta)/lambda, so one squared value serves both.
  const double sn = std::pow(stl_cubic(h, 6.0), 2);
  reset_state();
  SF::Init_Scattering_Species(atoms, "XRA", 1.5406);
  double p = 0, m = 0, pp = 0, pm = 0;
  SF::Calc_Single_SF("S", "X", h, sn, atoms, g, p);
  SF::Calc_Single_SF("S", "X", mh, sn, atoms, g, m);
  SF::Calc_Single_SF("p", "X", h, sn, atoms, g, pp);  // lower-case p selects powder mode
  SF::Calc_Single_SF("P", "X", mh, sn, atoms, g, pm);
  // The mates must differ clearly, or the test of the mean below would pass for any mode.
  EXPECT_GT(std::abs(p - m), 1.0);
  // Powder mode gives the mean of the two squares, and so the same result from h and from -h.
  EXPECT_NEAR(pp, 0.5 * (p + m), 1e-9);
  EXPECT_NEAR(pm, pp, 1e-9);
  // Without the wavelength f'' is zero and the mates agree.
  SF::Init_Scattering_Species(atoms, "XRA");
  SF::Calc_Single_SF("S", "X", h, sn, atoms, g, p);
  SF::Calc_Single_SF("S", "X", mh, sn, atoms, g, m);
  EXPECT_NEAR(p, m, 1e-9);
}

TEST(StructureFactorsCentric, CentreAtOriginGivesRealPartsAndEqualModes) {
  sf_test::reset_state();
  const auto g = group("P -1");
  ASSERT_EQ(g.Centred, 2);
  const auto atoms = make_atoms({{"Fe", "Fe", {0.12, 0.23, 0.31}}, {"O", "O", {0.41, 0.07, 0.19}}});
  SF::Refl_List_Type list = cubic_list({{1, 2, 3}, {2, -1, 1}, {0, 0, 1}}, 6.0);
  reset_state();
  SF::Calc_Structure_Factors(atoms, g, list, "XRA");
  for (const auto& r : *list.refl) {
    // The sine sums are not merely small but exactly zero, and the phase can then only be 0 or
    // 180, by the sign of the real part.
    EXPECT_EQ(r.f_imag, 0.0);
    EXPECT_TRUE(r.phase == 0.0 || r.phase == 180.0) << r.phase;
  }
  EXPECT_TRUE(std::all_of(SF::Bj->begin(), SF::Bj->end(), [](double v) { return v == 0.0; }));
  // Now f'' is present. A centre at the origin still makes F(h) and F(-h) equal, so single-crystal
  // and powder mode must agree although F is complex.
  SF::Init_Scattering_Species(atoms, "XRA", 1.5406);
  for (const auto& r : *list.refl) {
    double s = 0, p = 0;
    std::complex<double> fc;
    SF::Calc_Single_SF("S", "X", r.hkl, r.stl * r.stl, atoms, g, s, nullptr, &fc);
    SF::Calc_Single_SF("P", "X", r.hkl, r.stl * r.stl, atoms, g, p);
    EXPECT_NEAR(s, p, 1e-9);
    EXPECT_NE(fc.imag(), 0.0);  // f'' of iron gives the imaginary part
  }
}

TEST(StructureFactorsCentric, AbsentByScrewAxisIsZero) {
  sf_test::reset_state();
  const auto g = group("P 21 21 21");
  const auto atoms = make_atoms({{"Fe", "Fe", {0.12, 0.23, 0.31}}});
  SF::Refl_List_Type list = cubic_list({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}, 6.0);
  reset_state();
  SF::Calc_Structure_Factors(atoms, g, list, "XRA");
  // The screw axes along a and b cancel odd orders. The terms cancel in a floating-point sum,
  // hence a tolerance. The even 0 0 2 is allowed and shows that the atom does scatter.
  EXPECT_NEAR((*list.refl)[0].fcalc, 0.0, 1e-9);
  EXPECT_NEAR((*list.refl)[1].fcalc, 0.0, 1e-9);
  EXPECT_GT((*list.refl)[2].fcalc, 1.0);
}

}  // namespace
