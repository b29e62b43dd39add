// Ionic species as structure files write them ("Ti4+", "O2-", "Cl-"): their form-factor rows,
// the neutral atom for an ion that the table lacks, and structure factors of real CIF files.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "reflections/ksx_scattering_tables.h"
#include "reflections/ksx_structure_factors.h"
#include "structure_factors_test_support.h"

namespace {

namespace SF = KSX_Structure_Factors;
namespace ST = KSX_Scattering_Tables;
namespace si = KSX_Structure_Input;
using namespace sf_test;

// The table row of a key, looked up here by the table's own spelling.
const ST::Xray_FF_Type& row_of(const std::string& key) {
  ST::Init_Xray_Form_Table();
  for (const auto& r : *ST::Xray_Form_Table)
    if (r.species == key) return r;
  ADD_FAILURE() << "no row " << key;
  return ST::Xray_Form_Table->front();
}

double f0_of(const std::string& key, double s) {
  const auto& r = row_of(key);
  double f = r.c;
  for (int i = 0; i < 4; ++i) f += r.a[i] * std::exp(-r.b[i] * s * s);
  return f;
}

double fermi_of(const std::string& symbol) {
  double b = 0.0;
  ST::Lookup_Fermi_Length(symbol, b);
  return b;
}

// f' + i f'' of an element at the Cu K-alpha1 line (column 3 of the dispersion table).
std::complex<double> dispersion_of(const std::string& element) {
  ST::Init_Anomalous_Table();
  for (const auto& r : *ST::Anomalous_Table)
    if (r.symbol == element) return {r.f_prime[2], r.f_double_prime[2]};
  ADD_FAILURE() << "no dispersion " << element;
  return 0.0;
}

constexpr double cu_ka1 = 1.54059;

TEST(StructureFactorsIons, SpellingsFindTheirRows) {
  SF::SF_Tables_Type Tables;
  struct Case {
    const char* symbol;
    const char* row;  // "" when no row is found
    bool neutral;     // the neutral atom stands in, with a warning
  };
  const std::vector<Case> cases = {
      {"Ti4+", "ti+4", false}, {"Ca2+", "ca+2", false}, {"F1-", "f-1", false},
      {"O2-", "o-2", false},   {"O-2", "o-2", false},   {"o-2", "o-2", false},
      {"Cl-", "cl-1", false},  {"Cl1-", "cl-1", false}, {"FE3+", "fe+3", false},
      {"Fe+3", "fe+3", false}, {"Fe", "fe", false},     {"Fe0+", "fe", false},
      {"H-", "h-1", false},    {"Cv", "cv", false},     {"Siv", "siv", false},
      {"D", "d", false},       {"Ze", "ze", false},     {"Ca1+", "ca", true},
      {"Cl+", "cl", true},     {"O3-", "o", true},      {"Fe+5", "fe", true},
      {"Xx2+", "", false},     {"Fe3", "", false},      {"Fe++", "", false},
      {"O12-", "", false},     {"3+", "", false},
  };
  reset_state(Tables);
  ST::Init_Xray_Form_Table();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const auto atoms = make_atoms({{"X", c.symbol, {0, 0, 0}}});
    const auto g = SF::detail::gather_species(atoms, 1);
    if (std::string(c.row).empty()) {
      EXPECT_EQ(g.first_missing, 1);
      EXPECT_EQ(g.atom_record[0], 0);
    } else {
      EXPECT_EQ(g.first_missing, 0);
      ASSERT_GT(g.atom_record[0], 0);
      EXPECT_EQ((*ST::Xray_Form_Table)[g.atom_record[0] - 1].species, c.row);
    }
    EXPECT_EQ(SF::SFac_Warning_Text.empty(), !c.neutral) << SF::SFac_Warning_Text;
  }
  ST::Free_Xray_Form_Table();
}

TEST(StructureFactorsIons, SpeciesWarningAndFailure) {
  SF::SF_Tables_Type Tables;
  reset_state(Tables);
  // Two spellings of one ion are one species; the ions without rows are named once each.
  const auto atoms = make_atoms({{"O", "O2-", {0, 0, 0}},
                                 {"Ca", "Ca1+", {0.1, 0, 0}},
                                 {"O", "o-2", {0.2, 0, 0}},
                                 {"Ca", "Ca1+", {0.3, 0, 0}},
                                 {"Cl", "Cl+", {0.4, 0, 0}}});
  SF::Init_Scattering_Species(Tables, atoms, "XRA", cu_ka1);
  ASSERT_FALSE(SF::SFac_Error) << SF::SFac_Error_Text;
  EXPECT_EQ(Tables.N_Species, 3);
  EXPECT_EQ(*Tables.Species_Index, (std::vector<int>{1, 2, 1, 2, 3}));
  EXPECT_EQ(SF::SFac_Warning_Text,
            "Neutral-atom form factors used for ions not in the table: ca1+ (ca), cl+ (cl)");
  // The neutral calcium row stands for Ca1+; f' and f'' are the element's as always.
  EXPECT_EQ((*Tables.Species_C)[1], row_of("ca").c);
  EXPECT_EQ((*Tables.Species_Z)[1], 20.0);
  EXPECT_EQ(std::complex((*Tables.AFP)[1], (*Tables.AFPP)[1]), dispersion_of("ca"));

  // The next set-up starts without a warning; an unknown element still fails.
  SF::Init_Scattering_Species(Tables, atoms, "NUC");
  EXPECT_FALSE(SF::SFac_Error);
  EXPECT_EQ(SF::SFac_Warning_Text, "");
  SF::Init_Scattering_Species(Tables, make_atoms({{"Xx", "Xx2+", {0, 0, 0}}}), "XRA");
  EXPECT_TRUE(SF::SFac_Error);
  EXPECT_EQ(SF::SFac_Error_Text, "The Species xx2+ was not found");
}

// ---- Real CIF files ----

struct Structure {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
};

bool read_shared_cif(const std::string& name, Structure& s) {
  const std::string path = std::string(KSX_SHARED_DATA) + "/cif/" + name;
  if (!std::filesystem::exists(path)) return false;
  si::File_Lines_Type fl;
  si::Init_Err_Input();
  si::Read_File_Lines(path, fl);
  si::Read_Cif_Structure(fl.Line, static_cast<int>(fl.Line.size()), s.cell, s.spg, s.atoms);
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  return true;
}

// Reflections of an orthogonal cell with their sin(theta)/lambda.
SF::Refl_List_Type orthogonal_list(const std::vector<std::array<int, 3>>& hs, const si::Cell_Type& cell) {
  return reflection_list(hs, [&cell](const std::array<int, 3>& h) {
    double q = 0.0;
    for (int i = 0; i < 3; ++i) q += std::pow(h[i] / cell.cell_len[i], 2);
    return 0.5 * std::sqrt(q);
  });
}

// F by the list path and by the single-reflection path for one radiation.
struct Paths {
  std::vector<std::complex<double>> list, single;
};
Paths structure_factors(const Structure& s, const std::vector<std::array<int, 3>>& hs, const char* mode,
                        std::optional<double> lambda) {
  Paths out;
  SF::Refl_List_Type list = orthogonal_list(hs, s.cell);
  SF::SF_Tables_Type Tables;
  reset_state(Tables);
  SF::Setup_SF_Tables(Tables, list, s.atoms, s.spg, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << mode << ": " << SF::SFac_Error_Text;
  EXPECT_EQ(SF::SFac_Warning_Text, "") << mode;
  SF::Calc_Structure_Factors(Tables, s.atoms, s.spg, list, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << mode << ": " << SF::SFac_Error_Text;
  SF::Init_Scattering_Species(Tables, s.atoms, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << mode << ": " << SF::SFac_Error_Text;
  EXPECT_EQ(SF::SFac_Warning_Text, "") << mode;
  for (const auto& r : *list.refl) {
    out.list.emplace_back(r.f_real, r.f_imag);
    EXPECT_NEAR(r.fcalc, std::abs(out.list.back()), 1e-6 * (1.0 + r.fcalc));
    std::complex<double> fc;
    double sf2 = 0.0;
    SF::Calc_Single_SF(Tables, "S", mode, r.hkl, r.stl * r.stl, s.atoms, s.spg, sf2, nullptr, &fc);
    out.single.push_back(fc);
  }
  return out;
}

// Electron factor of a row by the Mott-Bethe formula.
double electron_of(const std::string& key, double s) {
  return 0.023934 * (row_of(key).atomic_number - f0_of(key, s)) / (s * s);
}

TEST(StructureFactorsIons, FluoriteFromItsCif) {
  Structure s;
  if (!read_shared_cif("CaF2_fluorite.cif", s)) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
  ASSERT_EQ(s.atoms.N_Atoms, 2);
  ASSERT_EQ(s.atoms.Atom[0].Species, "Ca2+");
  ASSERT_EQ(s.atoms.Atom[1].Species, "F1-");
  ASSERT_EQ(s.spg.Multiplicity, 192);
  // Ca at 0,0,0 and F at +-(1/4,1/4,1/4) on the F lattice:
  // F(hkl) = 4 (f_Ca + 2 cos(pi (h + k + l) / 2) f_F) for h, k, l all even or all odd.
  const std::vector<std::array<int, 3>> hs = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1},
                                              {2, 2, 2}, {4, 0, 0}, {3, 3, 1}, {4, 2, 0}};
  const std::complex<double> dca = dispersion_of("ca"), df = dispersion_of("f");
  const Paths x = structure_factors(s, hs, "XRA", cu_ka1);
  const Paths n = structure_factors(s, hs, "NUC", std::nullopt);
  const Paths e = structure_factors(s, hs, "ELE", std::nullopt);
  for (std::size_t i = 0; i < hs.size(); ++i) {
    const auto& h = hs[i];
    SCOPED_TRACE(std::to_string(h[0]) + std::to_string(h[1]) + std::to_string(h[2]));
    const double stl = 0.5 * std::sqrt(double(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])) / s.cell.cell_len[0];
    const double w = 2.0 * std::cos(M_PI * (h[0] + h[1] + h[2]) / 2.0);
    const double fx = 4.0 * std::abs(f0_of("ca+2", stl) + dca + w * (f0_of("f-1", stl) + df));
    const double fn = 4.0 * std::abs(fermi_of("CA") + w * fermi_of("F"));
    const double fe = 4.0 * std::abs(electron_of("ca+2", stl) + w * electron_of("f-1", stl));
    EXPECT_NEAR(std::abs(x.list[i]), fx, 1e-6 * fx);
    EXPECT_NEAR(std::abs(x.single[i]), fx, 1e-6 * fx);
    EXPECT_NEAR(std::abs(n.list[i]), fn, 1e-6 * fn);
    EXPECT_NEAR(std::abs(n.single[i]), fn, 1e-6 * fn);
    EXPECT_NEAR(std::abs(e.list[i]), fe, 1e-6 * fe);
    EXPECT_NEAR(std::abs(e.single[i]), fe, 1e-6 * fe);
  }
  // The tolerance above tells the ion's row from the neutral atom's: F(111), the calcium
  // ion's alone, lies well apart from the neutral calcium value.
  const double s111 = std::sqrt(3.0) / (2.0 * s.cell.cell_len[0]);
  const double neutral = 4.0 * std::abs(f0_of("ca", s111) + dca);
  EXPECT_GT(std::abs(neutral - std::abs(x.list[0])), 1e-3 * neutral);
}

// Brute-force F over every operator of the group, with f the scattering factor of atom j at s.
std::complex<double> brute_force_F(const Structure& st, const std::array<int, 3>& h, double s,
                                   const std::function<std::complex<double>(int, double)>& f) {
  std::complex<double> F = 0.0;
  for (int j = 0; j < st.atoms.N_Atoms; ++j) {
    const auto& at = st.atoms.Atom[j];
    std::complex<double> sum = 0.0;
    for (int q = 0; q < st.spg.Multiplicity; ++q) {
      const auto& op = st.spg.Ops[q];
      std::array<double, 3> hr{};
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i) hr[c] += h[i] * op.Rotation[i][c];
      const auto& b = at.U;  // betas
      const double T = std::exp(-(b[0] * hr[0] * hr[0] + b[1] * hr[1] * hr[1] + b[2] * hr[2] * hr[2] +
                                  2 * b[3] * hr[0] * hr[1] + 2 * b[4] * hr[0] * hr[2] +
                                  2 * b[5] * hr[1] * hr[2]));
      double ph = 0.0;
      for (int c = 0; c < 3; ++c) ph += hr[c] * at.X[c] + h[c] * op.Translation[c];
      sum += T * std::polar(1.0, 2.0 * M_PI * ph);
    }
    F += f(j, s) * at.Occ * sum;
  }
  return F;
}

TEST(StructureFactorsIons, PerovskiteFromItsCif) {
  Structure s;
  if (!read_shared_cif("CaTiO3.cif", s)) GTEST_SKIP() << "shared CIF data not found at " << KSX_SHARED_DATA;
  ASSERT_EQ(s.atoms.N_Atoms, 4);
  const std::vector<std::string> rows = {"ti+4", "ca+2", "o-2", "o-2"};
  const std::vector<std::string> elements = {"ti", "ca", "o", "o"};
  const std::vector<std::string> nuclear = {"TI", "CA", "O", "O"};
  for (int j = 0; j < 4; ++j) {
    ASSERT_EQ(s.atoms.Atom[j].Thermal_Type, "aniso");
    ASSERT_EQ(s.atoms.Atom[j].Biso, 0.0);
  }
  std::vector<std::array<int, 3>> hs = {{1, 1, 0}, {0, 0, 2}, {1, 1, 1}, {0, 2, 0}, {1, 1, 2},
                                        {2, 1, 1}, {0, 2, 2}, {1, 3, 1}, {3, 1, 2}, {2, 4, 3}};
  const Paths x = structure_factors(s, hs, "XRA", cu_ka1);
  const Paths n = structure_factors(s, hs, "NUC", std::nullopt);
  const Paths e = structure_factors(s, hs, "ELE", std::nullopt);
  const SF::Refl_List_Type list = orthogonal_list(hs, s.cell);
  for (std::size_t i = 0; i < hs.size(); ++i) {
    const auto& r = (*list.refl)[i];
    SCOPED_TRACE(std::to_string(r.hkl[0]) + std::to_string(r.hkl[1]) + std::to_string(r.hkl[2]));
    const double fx = std::abs(brute_force_F(s, r.hkl, r.stl, [&](int j, double stl) {
      return f0_of(rows[j], stl) + dispersion_of(elements[j]);
    }));
    const double fn = std::abs(brute_force_F(s, r.hkl, r.stl, [&](int j, double) {
      return std::complex<double>(fermi_of(nuclear[j]));
    }));
    const double fe = std::abs(brute_force_F(s, r.hkl, r.stl, [&](int j, double stl) {
      return std::complex<double>(electron_of(rows[j], stl));
    }));
    EXPECT_GT(fx, 1.0);
    EXPECT_NEAR(std::abs(x.list[i]), fx, 1e-6 * fx);
    EXPECT_NEAR(std::abs(x.single[i]), fx, 1e-6 * fx);
    EXPECT_NEAR(std::abs(n.list[i]), fn, 1e-6 * fn + 1e-9);
    EXPECT_NEAR(std::abs(n.single[i]), fn, 1e-6 * fn + 1e-9);
    EXPECT_NEAR(std::abs(e.list[i]), fe, 1e-6 * fe);
    EXPECT_NEAR(std::abs(e.single[i]), fe, 1e-6 * fe);
  }
}

}  // namespace
