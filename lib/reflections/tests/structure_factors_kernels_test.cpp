// The list kernels on one atom, the choice of kernel by mode, the table fills against the
// partial update, and the list set-up's report when a species is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "reflections/ksx_structure_factors.h"
#include "structure_factors_test_support.h"

namespace {

namespace SF = KSX_Structure_Factors;
using namespace sf_test;

TEST(StructureFactorsKernels, OneAtomAtTheOrigin) {
  const SF::Refl_List_Type base = cubic_list({{1, 0, 0}, {1, 1, 2}}, 4.0);
  const auto fe = make_atoms({{"Fe", "Fe", {0, 0, 0}}});
  const auto h = make_atoms({{"H", "H", {0, 0, 0}}});  // negative Fermi length
  const double bh = fermi_of("H ");
  ASSERT_LT(bh, 0.0);
  struct Case {
    const char* group;
    double factor;
  };
  for (const Case c : {Case{"P 1", 1.0}, Case{"P -1", 2.0}}) {
    SCOPED_TRACE(c.group);
    const auto g = group(c.group);
    sf_test::reset_state();
    SF::Refl_List_Type list = base;
    SF::Calc_Structure_Factors(fe, g, list, "XRA", 1.5406);
    ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
    for (int r = 1; r <= list.nref; ++r) {
      const SF::Refl_Type& rec = (*list.refl)[r - 1];
      const double af0 = (*SF::AF0)(1, r), afpp = (*SF::AFPP)[0];
      EXPECT_NEAR(afpp, c.factor * 3.204, 1e-12);
      EXPECT_NEAR(rec.f_real, af0, 1e-9);
      EXPECT_NEAR(rec.f_imag, afpp, 1e-9);
      EXPECT_NEAR(rec.fcalc, std::hypot(af0, afpp), 1e-9);
      EXPECT_EQ((*SF::Bj)(1, r), 0.0);
    }

    reset_state();
    list = base;
    SF::Calc_Structure_Factors(h, g, list, "NUC");
    ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
    for (const SF::Refl_Type& rec : *list.refl) {
      EXPECT_NEAR(rec.f_real, c.factor * bh, 1e-12);
      EXPECT_EQ(rec.f_imag, 0.0);
      EXPECT_NEAR(rec.fcalc, -c.factor * bh, 1e-12);
      EXPECT_NEAR(rec.phase, 180.0, 1e-9);
    }
  }
}

TEST(StructureFactorsKernels, PhaseRangeAndThermalText) {
  // One neutron scatterer at x = 3/4 in P 1: F(100) = b exp(2 pi i 3/4) = -i b, phase -90.
  const auto g = group("P 1");
  auto atoms = make_atoms({{"Fe", "Fe", {0.75, 0.0, 0.0}}});
  sf_test::reset_state();
  SF::Refl_List_Type list = cubic_list({{1, 0, 0}, {1, 2, 1}}, 4.0);
  SF::Calc_Structure_Factors(atoms, g, list, "NUC");
  ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  EXPECT_NEAR((*list.refl)[0].phase, 270.0, 1e-9);
  const SF::Refl_List_Type iso = list;
  auto expect_isotropic = [&] {
    for (int r = 0; r < list.nref; ++r)
      EXPECT_NEAR((*list.refl)[r].fcalc, (*iso.refl)[r].fcalc, 1e-12);
  };

  // "aniso" with all beta zero gives the isotropic result; "ANISO" counts as isotropic.
  atoms.Atom[0].Thermal_Type = "aniso";
  SF::Calc_Structure_Factors(atoms, g, list, "NUC");
  expect_isotropic();
  atoms.Atom[0].U = {0.01, 0.02, 0.03, 0.0, 0.0, 0.0};
  SF::Calc_Structure_Factors(atoms, g, list, "NUC");
  EXPECT_LT((*list.refl)[1].fcalc, (*iso.refl)[1].fcalc - 1e-3);
  atoms.Atom[0].Thermal_Type = "ANISO";
  SF::Calc_Structure_Factors(atoms, g, list, "NUC");
  expect_isotropic();
}

// A coordinate so large that its phase is whole cycles only (beyond 2^52) gives the structure
// factor of an atom at the origin, and the phase is never cast to an integer it does not fit.
TEST(StructureFactorsKernels, HugeCoordinateIsWholeCycles) {
  const auto g = group("P 1");
  const auto far = make_atoms({{"Fe", "Fe", {8.0e33, 0.0, 0.0}}});
  const auto origin = make_atoms({{"Fe", "Fe", {0.0, 0.0, 0.0}}});
  sf_test::reset_state();
  SF::Refl_List_Type a = cubic_list({{1, 0, 0}, {2, 1, 1}}, 4.0), b = a;
  SF::Calc_Structure_Factors(far, g, a, "NUC");
  ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  SF::Calc_Structure_Factors(origin, g, b, "NUC");
  for (int r = 0; r < a.nref; ++r) EXPECT_DOUBLE_EQ((*a.refl)[r].f_real, (*b.refl)[r].f_real) << r;
}

TEST(StructureFactorsKernels, KernelChosenByExactMode) {
  const auto g = group("P 21 21 21");
  const auto atoms = make_atoms({{"Fe", "Fe", {0.1, 0.2, 0.3}}});
  const SF::Refl_List_Type base = cubic_list({{1, 2, 3}, {2, 1, 0}}, 6.0);
  struct Case {
    std::string mode;
    bool written;
  };
  for (const Case& c : {Case{"NUC", true}, Case{"nuc", false}, Case{"NUCLEAR", false},
                        Case{"NUC  ", true}}) {
    SCOPED_TRACE(c.mode);
    sf_test::reset_state();
    SF::Refl_List_Type list = base;
    SF::Calc_Structure_Factors(atoms, g, list, c.mode);
    ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
    // The set-up reads every one of these texts as neutrons.
    EXPECT_NEAR((*SF::AFP)[0], fermi_of("FE"), 1e-12);
    EXPECT_EQ((*list.refl)[0].fcalc != 0.0, c.written);
    EXPECT_GT((*SF::TH)(1, 1), 0.0);  // the tables are computed either way
  }
}

TEST(StructureFactorsKernels, FillsAgreeWithTheUpdate) {
  for (const char* symbol : {"P 21 21 21", "P -1"}) {
    SCOPED_TRACE(symbol);
    const auto g = group(symbol);
    auto atoms = make_atoms({{"Fe", "Fe", {0.1, 0.2, 0.3}}, {"O", "O", {0.4, 0.15, 0.05}}});
    atoms.Atom[1].Thermal_Type = "aniso";
    atoms.Atom[1].U = {0.004, 0.006, 0.005, 0.001, -0.0005, 0.0008};
    SF::Refl_List_Type list = cubic_list({{1, 2, 3}, {2, 0, 1}, {3, 1, 1}}, 6.0);
    sf_test::reset_state();
    SF::Calc_Structure_Factors(atoms, g, list);
    ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
    const ksx::Matrix<double> aj = *SF::Aj, bj = *SF::Bj;

    SF::Fill_AB_Tables(2, atoms, g);  // column 3 is left zero
    for (int j = 1; j <= 2; ++j) {
      for (int r = 1; r <= 2; ++r) {
        EXPECT_NEAR((*SF::Aj)(j, r), aj(j, r), 1e-12);
        EXPECT_NEAR((*SF::Bj)(j, r), bj(j, r), 1e-12);
      }
      EXPECT_EQ((*SF::Aj)(j, 3), 0.0);
      EXPECT_EQ((*SF::Bj)(j, 3), 0.0);
    }
    if (g.Centred == 2) {
      for (double v : *SF::Bj) EXPECT_EQ(v, 0.0);
    }

    // A "CO" update of the anisotropic atom rewrites its entries in every column alike.
    SF::Update_Structure_Factors(list, atoms, g, {2}, 1);
    for (int r = 1; r <= 3; ++r) {
      EXPECT_NEAR((*SF::Aj)(2, r), aj(2, r), 1e-12);
      EXPECT_NEAR((*SF::Bj)(2, r), bj(2, r), 1e-12);
    }
  }
}

TEST(StructureFactorsListSetup, MissingSpeciesStillReported) {
  const auto g = group("P 21 21 21");
  const auto atoms = make_atoms({{"Fe", "Fe", {0.1, 0.2, 0.3}}, {"O", "Xx", {0.3, 0.1, 0.2}}});
  const SF::Refl_List_Type list = cubic_list({{1, 2, 3}, {2, 1, 0}}, 6.0);
  struct Case {
    const char* mode;
    const char* title;
  };
  for (const Case c :
       {Case{"XRA", "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS"},
        Case{"ELE",
             "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)"}}) {
    SCOPED_TRACE(c.mode);
    sf_test::reset_state();
    const auto lines =
        capture([&](int u) { SF::Setup_SF_Tables(list, atoms, g, c.mode, 1.5406, u); });
    EXPECT_TRUE(SF::SFac_Error);
    EXPECT_EQ(SF::SFac_Error_Text, "The Species xx   was not found");
    EXPECT_FALSE(SF::SF_Initialized);
    for (double v : *SF::AF0) EXPECT_EQ(v, 0.0);
    EXPECT_EQ((*SF::HR)(2, 2), KSX_Reflections_Utilities::hr_i({2, 1, 0}, g.Ops[1].Rotation));
    // The head, and the species lines of the species found only.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.title);
    int fe = 0, o = 0;
    for (const std::string& l : lines) {
      fe += l.rfind("     Fe", 0) == 0;
      o += l.rfind("     O ", 0) == 0;
    }
    EXPECT_EQ(fe, 1);
    EXPECT_EQ(o, 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "   Number of chemically different species:   1"),
              lines.end());
  }
}

}  // namespace
