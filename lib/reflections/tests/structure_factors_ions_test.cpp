// Ionic species: only the form-factor table's own spelling ("ti+4", "o-2") finds a row, and
// structure factors of real CIF files once their species ("Ti4+", "O2-") are written that way.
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

TEST(StructureFactorsIons, OnlyTheTableSpellingFindsARow) {
  sf_test::reset_state();
  struct Case {
    const char* symbol;
    const char* row;  // "" when no row is found
  };
  // The table writes the sign before the digit; another spelling, or an ion that the table
  // lacks, finds no row: no neutral atom stands in for it.
  const std::vector<Case> cases = {
      {"Fe+3", "fe+3"}, {"FE+3", "fe+3"}, {"fe+3", "fe+3"}, {"O-2", "o-2"}, {"Cl-1", "cl-1"},
      {"Fe", "fe"},     {"Cv", "cv"},     {"D", "d"},       {"Ze", "ze"},   {"Fe3+", ""},
      {"Ti4+", ""},     {"Cl-", ""},      {"O2-", ""},      {"Ca+1", ""},   {"Fe+5", ""},
      {"Xx+2", ""},
  };
  reset_state();
  ST::Init_Xray_Form_Table();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const auto atoms = make_atoms({{"X", c.symbol, {0, 0, 0}}});
    const auto g = SF::detail::gather_species(atoms, 1);
    if (std::string(c.row).empty()) {
      EXPECT_EQ(g.first_missing, 1);
      EXPECT_EQ(g.atom_record[0], 0);
      EXPECT_TRUE(g.species_record.empty());
    } else {
      EXPECT_EQ(g.first_missing, 0);
      ASSERT_GT(g.atom_record[0], 0);
      EXPECT_EQ((*ST::Xray_Form_Table)[g.atom_record[0] - 1].species, c.row);
    }
  }
  ST::Free_Xray_Form_Table();
}

TEST(StructureFactorsIons, AnotherSpellingOrAMissingIonFails) {
  sf_test::reset_state();
  struct Case {
    std::vector<AtomSpec> atoms;
    const char* message;
  };
  const std::vector<Case> cases = {
      // Fe3+ fails also when the atoms after it are correct.
      {{{"Fe", "Fe3+", {0, 0, 0}}, {"Fe", "Fe+3", {0.1, 0, 0}}, {"O", "O-2", {0.2, 0, 0}}},
       "The Species fe3+ was not found"},
      // The first failing atom is named, not a later one.
      {{{"O", "O-2", {0, 0, 0}}, {"Ca", "Ca+1", {0.1, 0, 0}}, {"Fe", "Fe3+", {0.2, 0, 0}}},
       "The Species ca+1 was not found"},
  };
  for (const char* mode : {"XRA", "ELE"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(mode) + ": " + c.message);
      SF::N_Species = 7;  // a failing set-up leaves the species tables as they were
      SF::Init_Scattering_Species(make_atoms(c.atoms), mode, cu_ka1);
      EXPECT_TRUE(SF::SFac_Error);
      EXPECT_EQ(SF::SFac_Error_Text, c.message);
      EXPECT_EQ(SF::N_Species, 7);
      EXPECT_FALSE(SF::SF_Initialized);
    }
  }
  reset_state();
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

// A CIF writes an ion's charge before its sign ("Ca2+"): that spelling fails the X-ray set-up,
// naming the first such atom; the file's species are then written as the table writes them.
void respell_cif_species(Structure& s, const char* first_failing) {
  sf_test::reset_state();
  SF::Init_Scattering_Species(s.atoms, "XRA", cu_ka1);
  EXPECT_TRUE(SF::SFac_Error);
  EXPECT_EQ(SF::SFac_Error_Text, std::string("The Species ") + first_failing + " was not found");
  reset_state();
  for (int j = 0; j < s.atoms.N_Atoms; ++j) {
    std::string& sp = s.atoms.Atom[j].Species;
    if (sp.size() >= 2 && (sp.back() == '+' || sp.back() == '-') && sp[sp.size() - 2] >= '0' &&
        sp[sp.size() - 2] <= '9')
      sp = sp.substr(0, sp.size() - 2) + sp.back() + sp[sp.size() - 2];
  }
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
  sf_test::reset_state();
  SF::Setup_SF_Tables(list, s.atoms, s.spg, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << mode << ": " << SF::SFac_Error_Text;
  SF::Calc_Structure_Factors(s.atoms, s.spg, list, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << mode << ": " << SF::SFac_Error_Text;
  SF::Init_Scattering_Species(s.atoms, mode, lambda);
  EXPECT_FALSE(SF::SFac_Error) << mode << ": " << SF::SFac_Error_Text;
  for (const auto& r : *list.refl) {
    out.list.emplace_back(r.f_real, r.f_imag);
    EXPECT_NEAR(r.fcalc, std::abs(out.list.back()), 1e-6 * (1.0 + r.fcalc));
    std::complex<double> fc;
    double sf2 = 0.0;
    SF::Calc_Single_SF("S", mode, r.hkl, r.stl * r.stl, s.atoms, s.spg, sf2, nullptr, &fc);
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
  respell_cif_species(s, "ca2+");
  ASSERT_EQ(s.atoms.Atom[0].Species, "Ca+2");
  ASSERT_EQ(s.atoms.Atom[1].Species, "F-1");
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
  respell_cif_species(s, "ti4+");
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
