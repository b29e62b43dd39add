// The nuclear kernel and the scattering tables: PbSO4 against the library's structure factors
// (X-rays and neutrons), whole-group brute-force sums for centric, acentric and off-origin
// centred groups, derivatives against central differences, a fixed part read with the list.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "reflections/ksx_reflections_utilities.h"
#include "reflections/ksx_scattering_tables.h"
#include "reflections/ksx_structure_factors.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;
namespace RU = KSX_Reflections_Utilities;
namespace SF = KSX_Structure_Factors;
namespace CS = KSX_Crystallographic_Symmetry;
using cd = std::complex<double>;

struct Model {
  KSX_Crystal_Metrics::Cell_Type cell;
  CS::SpaceGroup_Type spg;
  KSX_Atoms::Xtal_Atom_List_Type atoms;
};

void reset_model() {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Arrays.ASFA = ksx::Array<double, 2>(100, NPATT);
  J.Arrays.BSFA = ksx::Array<double, 2>(100, NPATT);
  J.Arrays.FHASEN = ksx::Array<double, 2>(100, NPATT);
  J.Arrays.DERIV = ksx::Array<double, 1>(200);
}

// Puts the atoms of m into phase 1 of the data model and enters their species for pattern 1.
void load_phase(const Model& m, int jtyp) {
  auto& J = job::Current();
  reset_model();
  J.Control.Phase_Space_Groups(1) = m.spg;
  J.Control.Phase_Flags(1).Nat = m.atoms.N_Atoms;
  J.Control.Phase_Flags(1).Nsym = m.spg.Num_Ops;
  J.Control.Phase_Flags(1).Cen = m.spg.Centred;
  J.Control.Jtyp(1, 1) = jtyp;
  for (int a = 1; a <= m.atoms.N_Atoms; ++a) {
    const auto& at = m.atoms.Atom[static_cast<std::size_t>(a - 1)];
    for (int u = 0; u < 3; ++u) J.Control.Atom_Params.Value(a, u + 1) = at.X[u];
    J.Control.Atom_Params.Value(a, Slot_Biso) = at.Biso;
    J.Control.Atom_Params.Value(a, Slot_Occ) = at.Occ;
    J.Control.Atom_Typ(a) = at.Species.empty() ? at.Chem_Symbol : at.Species;
    J.Control.Atom_Label(a) = at.Label;
  }
  Set_Scattering_Tables(J, 1, 1, m.atoms.N_Atoms, 0, 3, jtyp);
}

double kernel(const std::array<double, 3>& h, double s2, int refl = 1) {
  auto& J = job::Current();
  double r = 0.0;
  Calc_SF_Nuclear(J, 1, refl, 1, J.Control.Phase_Flags(1).Nsym, J.Control.Phase_Flags(1).Nat, 0, J.Control.Phase_Flags(1).Cen, h,
                  s2, r);
  return r;
}

Model read_pbso4() {
  Model m;
  KSX_Structure_Input::File_Lines_Type fl;
  KSX_Structure_Input::Init_Err_Input();
  KSX_Structure_Input::Read_File_Lines(std::string(KSX_SHARED_DATA) + "/pbso4/PbSO4-Wyckoff.cif", fl);
  KSX_Structure_Input::Read_Cif_Structure(fl.Line, static_cast<int>(fl.Line.size()), m.cell, m.spg,
                                          m.atoms);
  return m;
}

bool pbso4_present() {
  return std::filesystem::exists(std::string(KSX_SHARED_DATA) + "/pbso4/PbSO4-Wyckoff.cif");
}

TEST(NuclearKernel, PbSO4MatchesLibraryStructureFactorsForXraysAndNeutrons) {
  if (!pbso4_present()) GTEST_SKIP() << "shared data folder pbso4 absent";
  Model m = read_pbso4();
  ASSERT_EQ(m.atoms.N_Atoms, 5);
  std::vector<RU::Refl_Short_Type> list(400);
  int n = 0;
  RU::hkl_gen(m.cell, m.spg, true, 0.0, 0.45, n, list);
  ASSERT_GT(n, 100);
  struct Radiation {
    int jtyp;
    const char* mode;
    const char* rad;
  };
  for (const Radiation r : {Radiation{0, "XRA", "X"}, Radiation{1, "NUC", "N"}}) {
    SCOPED_TRACE(r.rad);
    load_phase(m, r.jtyp);
    SF::Init_Scattering_Species(m.atoms, r.mode, 1.54056);
    for (int i = 0; i < n; ++i) {
      const auto& e = list[static_cast<std::size_t>(i)];
      const double s2 = e.stl * e.stl;
      double ref = 0.0;
      SF::Calc_Single_SF("P", r.rad, e.hkl, s2, m.atoms, m.spg, ref);
      const double got = kernel({double(e.hkl[0]), double(e.hkl[1]), double(e.hkl[2])}, s2);
      EXPECT_NEAR(got, ref, 1e-9 * std::max(ref, 1.0)) << e.hkl[0] << " " << e.hkl[1] << " " << e.hkl[2];
    }
  }
}

// A random structure in a group: natoms atoms in general positions (six by default), X-ray
// species with dispersion (Cu column).
Model random_model(const std::string& symbol, unsigned seed, int natoms = 6) {
  Model m;
  CS::Set_SpaceGroup(symbol, m.spg);
  KSX_Crystal_Metrics::set_crystal_cell({7.1, 8.3, 9.2}, {90.0, 90.0, 90.0}, m.cell);
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const char* species[] = {"Fe", "O", "Pb", "S", "Cu", "N"};
  m.atoms.N_Atoms = natoms;
  m.atoms.Atom.resize(static_cast<std::size_t>(natoms));
  for (int a = 0; a < natoms; ++a) {
    auto& at = m.atoms.Atom[static_cast<std::size_t>(a)];
    at.Label = std::string(species[a % 6]) + std::to_string(a / 6 + 1);
    at.Chem_Symbol = species[a % 6];
    at.Species = species[a % 6];
    at.X = {u(gen), u(gen), u(gen)};
    at.Biso = 0.3 + u(gen);
    at.Occ = 0.5 + 0.5 * u(gen);
  }
  return m;
}

// Atom a's scattering factor f + f' + i f'' and its occupancy times isotropic displacement
// weight at s2 = (sin theta / lambda)^2.
void atom_terms(int a, double s2, cd& fc, double& w) {
  auto& J = job::Current();
  const int k = J.Structure.Atom_Species(a, 1, 1);
  double f = J.Structure.Form_Values(9, k, 1) + J.Structure.Dfp(k, 1);
  for (int i = 0; i < 4; ++i) f += J.Structure.Form_Values(2 * i + 1, k, 1) * std::exp(-J.Structure.Form_Values(2 * i + 2, k, 1) * s2);
  fc = cd(f, J.Structure.Dfpp(k, 1));
  w = J.Control.Atom_Params.Value(a, Slot_Occ) * std::exp(-J.Control.Atom_Params.Value(a, Slot_Biso) * s2);
}

// Brute force over every operator of the group: F(h) and F(-h) with f + f' + i f'', averaged.
struct Brute {
  double powder, single;
  cd F;
};
Brute brute_force(const CS::SpaceGroup_Type& g, int natoms, const std::array<double, 3>& h,
                  double s2, cd F0 = 0.0) {
  auto& J = job::Current();
  cd Fp = F0, Fm = std::conj(F0);
  for (int a = 1; a <= natoms; ++a) {
    cd fc;
    double w = 0.0;
    atom_terms(a, s2, fc, w);
    for (int j = 0; j < g.Multiplicity; ++j) {
      const auto& op = g.Ops[static_cast<std::size_t>(j)];
      std::array<double, 3> hr{};
      double ht = 0.0;
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) hr[c] += h[r] * op.Rotation[r][c];
        ht += h[c] * op.Translation[c];
      }
      double arg = 0.0;
      const double* b = &J.Control.Atom_Params.Value(a, Slot_Beta);
      (void)b;
      const double be[6] = {J.Control.Atom_Params.Value(a, 13), J.Control.Atom_Params.Value(a, 14), J.Control.Atom_Params.Value(a, 15),
                            J.Control.Atom_Params.Value(a, 16), J.Control.Atom_Params.Value(a, 17), J.Control.Atom_Params.Value(a, 18)};
      arg = be[0] * hr[0] * hr[0] + be[1] * hr[1] * hr[1] + be[2] * hr[2] * hr[2] +
            2 * (be[3] * hr[0] * hr[1] + be[4] * hr[0] * hr[2] + be[5] * hr[1] * hr[2]);
      const double T = std::exp(-arg);
      const double phi = 2 * M_PI * (hr[0] * J.Control.Atom_Params.Value(a, 1) + hr[1] * J.Control.Atom_Params.Value(a, 2) +
                                     hr[2] * J.Control.Atom_Params.Value(a, 3) + ht);
      Fp += fc * w * T * std::polar(1.0, phi);
      Fm += fc * w * T * std::polar(1.0, -phi);
    }
  }
  return {0.5 * (std::norm(Fp) + std::norm(Fm)), std::norm(Fp), Fp};
}

void load_random(const Model& m) {
  auto& J = job::Current();
  load_phase(m, 0);
  // Betas on two atoms.
  const double be[6] = {0.004, 0.006, 0.003, 0.001, -0.0007, 0.0005};
  for (int q = 0; q < 6; ++q) {
    J.Control.Atom_Params.Value(2, 13 + q) = be[q];
    J.Control.Atom_Params.Value(5, 13 + q) = 0.5 * be[5 - q];
  }
}

struct Group_Case {
  const char* symbol;
  int centre_code;
};

TEST(NuclearKernel, SumsOverTheWholeGroupAsBruteForce) {
  auto& J = job::Current();
  const Group_Case cases[] = {{"P n m a", 2}, {"P 21 21 21", 1}, {"P 21/c", 2},
                              {"P n n n:1", 0}, {"F d d d:1", 0}, {"I 41/a:1", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    Model m = random_model(c.symbol, 7);
    ASSERT_FALSE(CS::Symm_Error) << CS::Symm_Error_Text;
    ASSERT_EQ(m.spg.Centred, c.centre_code);
    load_random(m);
    for (const std::array<double, 3> h : {std::array<double, 3>{1, 2, 3}, {2, 0, 2}, {-3, 1, 5},
                                          {4, 4, 0}, {1, 3, 1}, {0, 2, 6}, {2, 2, 4}}) {
      // The callers hand in no reflection that the lattice centring forbids.
      if (RU::hkl_absenti({int(h[0]), int(h[1]), int(h[2])}, m.spg)) continue;
      const double s2 = 0.25 * RU::hs_r(h, m.cell) * RU::hs_r(h, m.cell) * 4.0;
      const Brute b = brute_force(m.spg, 6, h, s2);
      EXPECT_NEAR(kernel(h, s2), b.powder, 1e-10 * std::max(1.0, b.powder));
      // F itself, also its phase angle.
      J.Control.Fou(1) = 1;
      kernel(h, s2);
      EXPECT_NEAR(J.Arrays.ASFA(1, 1), b.F.real(), 1e-9 * std::max(1.0, std::abs(b.F)));
      EXPECT_NEAR(J.Arrays.BSFA(1, 1), b.F.imag(), 1e-9 * std::max(1.0, std::abs(b.F)));
      if (std::norm(b.F) > 1e-3) {
        double arg = std::arg(b.F);
        if (arg < 0) arg += 2 * M_PI;
        EXPECT_NEAR(J.Arrays.FHASEN(1, 1), arg, 1e-7);
      }
      J.Control.Fou(1) = 0;
      // Single-crystal F^2 data: |F(h)|^2 without Friedel averaging.
      J.Control.Irf(1, 1) = 4;
      EXPECT_NEAR(kernel(h, s2), b.single, 1e-10 * std::max(1.0, b.single));
      J.Control.Irf(1, 1) = 0;
    }
  }
}

TEST(NuclearKernel, AtomOperatorRangeAndUnitScatterer) {
  auto& J = job::Current();
  Model m = random_model("P 21 21 21", 3);
  load_random(m);
  const std::array<double, 3> h{1, 2, 3};
  const double s2 = 0.05;
  const double all = kernel(h, s2);
  J.Control.Atom_In(1) = 0, J.Control.Atom_Fin(1) = 3;  // a zero bound: every operator
  EXPECT_DOUBLE_EQ(kernel(h, s2), all);
  for (int a = 1; a <= 6; ++a) J.Control.Atom_In(a) = 2, J.Control.Atom_Fin(a) = 1;  // empty ranges
  EXPECT_EQ(kernel(h, s2), 0.0);
  for (int a = 1; a <= 6; ++a) J.Control.Atom_In(a) = J.Control.Atom_Fin(a) = 0;
  // Species 0 scatters with f = 1 and no dispersion: one atom, no displacement.
  J.Control.Phase_Flags(1).Nat = 1;
  J.Structure.Atom_Species(1, 1, 1) = 0;
  for (int q = 13; q <= 18; ++q) J.Control.Atom_Params.Value(1, q) = 0.0;
  J.Control.Atom_Params.Value(1, Slot_Biso) = 0.0;
  J.Control.Atom_Params.Value(1, Slot_Occ) = 1.0;
  cd F = 0.0;
  for (int j = 0; j < m.spg.Multiplicity; ++j) {
    const auto& op = m.spg.Ops[static_cast<std::size_t>(j)];
    double phi = 0;
    for (int c = 0; c < 3; ++c) {
      double hr = 0;
      for (int r = 0; r < 3; ++r) hr += h[r] * op.Rotation[r][c];
      phi += hr * J.Control.Atom_Params.Value(1, c + 1) + h[c] * op.Translation[c];
    }
    F += std::polar(1.0, 2 * M_PI * phi);
  }
  EXPECT_NEAR(kernel(h, s2), std::norm(F), 1e-10);
}

// F(h) summed directly over every operator of the group and every atom with std::cos and
// std::sin, the phase reduced in whole cycles first, and the sum of the moduli of its terms.
// The group record keeps the centring thirds in single precision: each translation is taken
// as the exact 24th it stands for. Atom ranges (In, Fin) select operators of the reduced set.
struct Direct_Sum {
  cd F;
  double scale;
};
Direct_Sum direct_sum(const CS::SpaceGroup_Type& g, int natoms, const std::array<int, 3>& h,
                      double s2) {
  auto& J = job::Current();
  Direct_Sum d{0.0, 0.0};
  for (int a = 1; a <= natoms; ++a) {
    cd fc;
    double w = 0.0;
    atom_terms(a, s2, fc, w);
    const bool ranged = J.Control.Atom_In(a) != 0 && J.Control.Atom_Fin(a) != 0;
    for (int j = 0; j < g.Multiplicity; ++j) {
      const int reduced = j % g.Num_Ops + 1;
      if (ranged && (reduced < J.Control.Atom_In(a) || reduced > J.Control.Atom_Fin(a))) continue;
      const auto& op = g.Ops[static_cast<std::size_t>(j)];
      std::array<double, 3> hr{};
      long long t24 = 0;
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) hr[c] += h[r] * op.Rotation[r][c];
        const double t = 24.0 * op.Translation[c];
        EXPECT_NEAR(t, std::round(t), 1e-5);
        t24 += h[c] * std::llround(t);
      }
      double arg = 0.0;
      for (int c = 0; c < 3; ++c) arg += J.Control.Atom_Params.Value(a, Slot_Beta + c) * hr[c] * hr[c];
      arg += 2 * (J.Control.Atom_Params.Value(a, Slot_Beta + 3) * hr[0] * hr[1] +
                  J.Control.Atom_Params.Value(a, Slot_Beta + 4) * hr[0] * hr[2] +
                  J.Control.Atom_Params.Value(a, Slot_Beta + 5) * hr[1] * hr[2]);
      const double T = std::exp(-arg);
      double phi = static_cast<double>(((t24 % 24) + 24) % 24) / 24.0;
      for (int c = 0; c < 3; ++c) phi += hr[c] * J.Control.Atom_Params.Value(a, c + 1);
      phi -= std::round(phi);
      d.F += fc * w * T * cd(std::cos(2 * M_PI * phi), std::sin(2 * M_PI * phi));
      d.scale += std::abs(fc) * w * T;
    }
  }
  return d;
}

// A and B of F against direct sums to 1e-12 of the sum's scale, with and without derivatives
// (two operator loops), for one to eleven atoms (one or two blocks, padding lanes, both
// halves of a block), anisotropic atoms, an atom on part of the operators, and centric,
// acentric and off-origin centred groups with every lattice centring.
TEST(NuclearKernel, AgreesWithDirectSinesAndCosinesOverRandomReflections) {
  auto& J = job::Current();
  struct Case {
    const char* symbol;
    int natoms;
  };
  const Case cases[] = {{"P 1", 1},        {"P -1", 5},       {"P 21/c", 6},     {"P 21 21 21", 11},
                        {"P n m a", 3},    {"P n n n:1", 5},  {"I 41/a:1", 2},   {"F d d d:1", 1},
                        {"R -3 c", 5},     {"C 2/c", 4},      {"P 63/m m c", 2}, {"P m -3 m", 1},
                        {"I a -3 d", 9}};
  std::mt19937 gen(17);
  std::uniform_int_distribution<int> idx(-14, 14);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    Model m = random_model(c.symbol, 11, c.natoms);
    ASSERT_FALSE(CS::Symm_Error) << CS::Symm_Error_Text;
    load_phase(m, 0);
    int n = 0;
    for (int a = 1; a <= c.natoms; ++a) {
      if (a % 2 == 0)  // small random betas on every other atom
        for (int q = 0; q < 6; ++q) J.Control.Atom_Params.Value(a, Slot_Beta + q) = (q < 3 ? 0.004 : 0.001) * (1.5 + u(gen));
      for (int q : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        J.Control.Atom_Params.Num(a, q) = ++n;
        J.Control.Atom_Params.Code(a, q) = 1.0;
      }
      J.Control.Atom_N_t(a) = 2;
    }
    if (c.natoms >= 3 && m.spg.Num_Ops >= 2) J.Control.Atom_In(3) = 2, J.Control.Atom_Fin(3) = m.spg.Num_Ops;
    for (int tries = 0, done = 0; done < 150 && tries < 2000; ++tries) {
      const std::array<int, 3> h{idx(gen), idx(gen), idx(gen)};
      if (RU::hkl_absenti(h, m.spg) || (h[0] == 0 && h[1] == 0 && h[2] == 0)) continue;
      ++done;
      const std::array<double, 3> hd{double(h[0]), double(h[1]), double(h[2])};
      const double s2 = 0.25 * RU::hs_r(hd, m.cell) * RU::hs_r(hd, m.cell);
      const Direct_Sum d = direct_sum(m.spg, c.natoms, h, s2);
      for (int refined : {0, n}) {
        J.Control.Nref_Par = refined;
        J.Arrays.DERIV.fill(0.0);
        kernel(hd, s2);
        EXPECT_NEAR(J.Arrays.ASFA(1, 1), d.F.real(), 1e-12 * d.scale)
            << h[0] << " " << h[1] << " " << h[2] << " parameters " << refined;
        EXPECT_NEAR(J.Arrays.BSFA(1, 1), d.F.imag(), 1e-12 * d.scale)
            << h[0] << " " << h[1] << " " << h[2] << " parameters " << refined;
      }
    }
  }
}

// A fixed part (A0, B0) read with the list stays in ASFA/BSFA and joins F with F0(-h) the
// conjugate of F0(h); both averaged intensities agree with the brute-force sum.
TEST(NuclearKernel, FixedPartEntersAsConjugatePair) {
  auto& J = job::Current();
  Model m = random_model("P 21", 11);
  load_random(m);
  const std::array<double, 3> h{1, 2, 1};
  const double s2 = 0.25 * 4.0 * RU::hs_r(h, m.cell) * RU::hs_r(h, m.cell);
  const cd F0(7.5, -4.25);
  J.Reflections.Int_Data_Type(1, 1) = 2;  // powder clusters: Friedel-averaged
  for (int irf : {3, -4}) {
    J.Control.Irf(1, 1) = irf;
    J.Arrays.ASFA(1, 1) = F0.real();
    J.Arrays.BSFA(1, 1) = F0.imag();
    const Brute b = brute_force(m.spg, 6, h, s2, F0);
    EXPECT_NEAR(kernel(h, s2), b.powder, 1e-10 * b.powder);
    EXPECT_EQ(J.Arrays.ASFA(1, 1), F0.real());
    EXPECT_EQ(J.Arrays.BSFA(1, 1), F0.imag());
  }
}

// Derivatives of x, y, z, Biso, Occ and the betas against central differences, for powder and
// single-crystal data, a centric, an acentric and an off-origin centred group, with one negative
// code.
TEST(NuclearKernel, DerivativesAgreeWithCentralDifferences) {
  auto& J = job::Current();
  for (const char* symbol : {"P 21 21 21", "P n m a", "P n n n:1"}) {
    for (int irf : {0, 4}) {
      SCOPED_TRACE(std::string(symbol) + " Irf " + std::to_string(irf));
      Model m = random_model(symbol, 5);
      load_random(m);
      J.Control.Irf(1, 1) = irf;
      int n = 0;
      std::vector<std::pair<int, int>> places;  // (atom, slot) of parameter n
      for (int a : {2, 4, 5}) {
        for (int q : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
          J.Control.Atom_Params.Num(a, q) = ++n;
          J.Control.Atom_Params.Code(a, q) = (a == 4 && q == 2) ? -1.0 : 1.0;
          places.emplace_back(a, q);
        }
        J.Control.Atom_N_t(a) = 2;
      }
      J.Control.Nref_Par = n;
      const std::array<double, 3> h{1, 3, 2};
      const double s2 = 0.25 * 4.0 * RU::hs_r(h, m.cell) * RU::hs_r(h, m.cell);
      J.Arrays.DERIV.fill(0.0);
      kernel(h, s2);
      const auto analytic = J.Arrays.DERIV;
      for (int k = 1; k <= n; ++k) {
        const auto [a, q] = places[static_cast<std::size_t>(k - 1)];
        const double step = q <= 3 ? 1e-6 : (q <= 5 ? 1e-5 : 1e-7);
        const double v0 = J.Control.Atom_Params.Value(a, q);
        J.Control.Atom_Params.Value(a, q) = v0 + step;
        const double fp = kernel(h, s2);
        J.Control.Atom_Params.Value(a, q) = v0 - step;
        const double fm = kernel(h, s2);
        J.Control.Atom_Params.Value(a, q) = v0;
        const double numeric = J.Control.Atom_Params.Code(a, q) * (fp - fm) / (2 * step);
        EXPECT_NEAR(analytic(k), numeric, 1e-5 * std::max(1.0, std::abs(numeric)))
            << "atom " << a << " slot " << q;
      }
      // No derivatives when the structure is fixed or nothing is refined.
      J.Control.Fixed_Structure.begin()[0] = true;
      J.Arrays.DERIV.fill(0.0);
      kernel(h, s2);
      for (int k = 1; k <= n; ++k) EXPECT_EQ(J.Arrays.DERIV(k), 0.0);
    }
  }
}

// A parameter shared by places of different multipliers (x of two atoms with 1 and 0.5, Biso
// with 1 and -0.5): its derivative is that of |F|^2 when every place moves by its multiplier
// times the parameter's step, as the shift rule moves them.
TEST(NuclearKernel, SharedParameterDerivativeWeighsEachPlaceByItsMultiplier) {
  auto& J = job::Current();
  Model m = random_model("P 21 21 21", 5);
  load_random(m);
  const std::vector<std::vector<std::tuple<int, int, double>>> params = {
      {{2, 1, 1.0}, {4, 1, 0.5}}, {{2, 4, 1.0}, {5, 4, -0.5}}};
  for (std::size_t k = 0; k < params.size(); ++k)
    for (const auto& [a, q, mult] : params[k]) {
      J.Control.Atom_Params.Num(a, q) = static_cast<int>(k) + 1;
      J.Control.Atom_Params.Code(a, q) = mult;
    }
  J.Control.Nref_Par = 2;
  const std::array<double, 3> h{1, 3, 2};
  const double s2 = 0.25 * 4.0 * RU::hs_r(h, m.cell) * RU::hs_r(h, m.cell);
  J.Arrays.DERIV.fill(0.0);
  kernel(h, s2);
  const auto analytic = J.Arrays.DERIV;
  for (std::size_t k = 0; k < params.size(); ++k) {
    const double step = 1e-6;
    auto move = [&](double by) {
      for (const auto& [a, q, mult] : params[k]) J.Control.Atom_Params.Value(a, q) += mult * by;
    };
    move(step);
    const double fp = kernel(h, s2);
    move(-2 * step);
    const double fm = kernel(h, s2);
    move(step);
    const double numeric = (fp - fm) / (2 * step);
    EXPECT_NEAR(analytic(static_cast<int>(k) + 1), numeric, 1e-5 * std::max(1.0, std::abs(numeric))) << k + 1;
  }
}

// The single-precision kernel of the optimised modes against the full one and the brute-force
// sums: centric, acentric and off-origin centred groups, more atoms than a block, betas and an
// atom on part of the operators, the Friedel cross term of single-crystal data with anomalous
// scattering, electron factors; intensity, A, B, phase angle and derivatives to single precision.
TEST(NuclearKernel, FastKernelAgreesToSinglePrecision) {
  auto& J = job::Current();
  struct Case {
    const char* symbol;
    int natoms, irf, data_kind, jtyp;
    bool masked;  // atom 3 on operators 2.. only
  };
  const Case cases[] = {{"P n m a", 6, 0, 0, 0, false},   {"P 21 21 21", 6, 4, 0, 0, false},
                        {"P 21 21 21", 6, 4, 2, 0, false}, {"P n n n:1", 6, 0, 0, 0, false},
                        {"I a -3 d", 11, 0, 0, 0, true},   {"P 21/c", 6, 0, 0, 4, true},
                        {"P 21", 6, 4, -1, 4, false}};
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> idx(-9, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " Irf " + std::to_string(c.irf) + " kind " + std::to_string(c.data_kind) +
                 " Jtyp " + std::to_string(c.jtyp));
    Model m = random_model(c.symbol, 3, c.natoms);
    load_phase(m, c.jtyp);
    const double be[6] = {0.004, 0.006, 0.003, 0.001, -0.0007, 0.0005};
    for (int q = 0; q < 6; ++q) J.Control.Atom_Params.Value(2, Slot_Beta + q) = be[q];
    if (c.masked) J.Control.Atom_In(3) = 2, J.Control.Atom_Fin(3) = m.spg.Num_Ops;
    J.Control.Irf(1, 1) = c.irf;
    J.Reflections.Int_Data_Type(1, 1) = c.data_kind;
    J.Control.Fou(1) = 1;
    int n = 0;
    for (int a = 1; a <= c.natoms; ++a) {
      for (int q : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
        J.Control.Atom_Params.Num(a, q) = ++n;
        J.Control.Atom_Params.Code(a, q) = (a == 4 && q == 2) ? -1.0 : 1.0;
      }
      J.Control.Atom_N_t(a) = 2;
    }
    J.Control.Nref_Par = n;
    const auto& pf = J.Control.Phase_Flags(1);
    const bool cross = c.irf == 4 && std::abs(c.data_kind) < 2;
    for (int done = 0, tries = 0; done < 40 && tries < 1000; ++tries) {
      const std::array<int, 3> hi{idx(gen), idx(gen), idx(gen)};
      if (RU::hkl_absenti(hi, m.spg) || (hi[0] == 0 && hi[1] == 0 && hi[2] == 0)) continue;
      ++done;
      const std::array<double, 3> h{double(hi[0]), double(hi[1]), double(hi[2])};
      const double s2 = 0.25 * RU::hs_r(h, m.cell) * RU::hs_r(h, m.cell);
      J.Arrays.DERIV.fill(0.0);
      const double full = kernel(h, s2);
      const double A = J.Arrays.ASFA(1, 1), B = J.Arrays.BSFA(1, 1), phi = J.Arrays.FHASEN(1, 1);
      const auto dfull = J.Arrays.DERIV;
      J.Arrays.DERIV.fill(0.0);
      J.Arrays.FHASEN(1, 1) = -1.0;
      double fast = 0.0;
      Calc_SF_Nuclear_Fast(J, 1, 1, 1, pf.Nsym, pf.Nat, 0, pf.Cen, h, s2, fast);
      // The scale of the sums: every atom's weight at every operator, in phase.
      double scale = 0.0;
      for (int a = 1; a <= c.natoms; ++a) {
        cd fc;
        double w = 0.0;
        atom_terms(a, s2, fc, w);
        const int k = J.Structure.Atom_Species(a, 1, 1);
        if (c.jtyp == 4) fc = cd(0.023934 * (J.Structure.Form_Values(11, k, 1) - fc.real()) / s2, fc.imag());
        scale += std::abs(fc) * w * m.spg.Multiplicity;
      }
      const std::string at = std::to_string(hi[0]) + " " + std::to_string(hi[1]) + " " + std::to_string(hi[2]);
      EXPECT_NEAR(fast, full, 2e-6 * scale * scale) << at;
      EXPECT_NEAR(J.Arrays.ASFA(1, 1), A, 2e-6 * scale) << at;
      EXPECT_NEAR(J.Arrays.BSFA(1, 1), B, 2e-6 * scale) << at;
      if (std::hypot(A, B) > 1e-3 * scale) {
        const double dphi = std::remainder(J.Arrays.FHASEN(1, 1) - phi, 2.0 * M_PI);
        EXPECT_NEAR(dphi, 0.0, 1e-4) << at;
      }
      // The position and beta derivatives carry 2 pi h and h h.
      const double hh = 1.0 + h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
      for (int k = 1; k <= n; ++k)
        EXPECT_NEAR(J.Arrays.DERIV(k), dfull(k), 2e-6 * hh * scale * scale) << at << " parameter " << k;
      if (c.jtyp == 0 && !c.masked) {
        const Brute b = brute_force(m.spg, c.natoms, h, s2);
        EXPECT_NEAR(fast, cross ? b.single : b.powder, 2e-6 * scale * scale) << at;
      }
      if (pf.Cen == 2) {  // no sine sums: |F|^2 of A' and A''
        const double a = J.Arrays.ASFA(1, 1), b = J.Arrays.BSFA(1, 1);
        EXPECT_NEAR(fast, a * a + b * b, 1e-12 * scale * scale) << at;
      }
    }
  }
}

// One iron atom at the origin of P 1 with its species for radiation jtyp.
void load_iron(int jtyp) {
  auto& J = job::Current();
  reset_model();
  CS::Set_SpaceGroup("P 1", J.Control.Phase_Space_Groups(1));
  J.Control.Phase_Flags(1).Nat = 1, J.Control.Phase_Flags(1).Nsym = 1, J.Control.Phase_Flags(1).Cen = 1;
  J.Control.Atom_Typ(1) = "Fe";
  J.Control.Atom_Params.Value(1, Slot_Occ) = 1.0;
  Set_Scattering_Tables(J, 1, 1, 1, 0, 3, jtyp);
}

// Species 1 tabulated (Nsc < 0) by two points, f 6 at 300 and 4 at 500 of 2000 sin(theta)/lambda,
// with f' 0.5: at s2 0.04 (400) f + f' is 5.5.
void tabulate_species_1() {
  auto& J = job::Current();
  J.Control.Nsc(1) = -1;
  J.Structure.Form_Points(1, 1) = 2;
  J.Structure.Form_S(1, 1, 1) = 300.0, J.Structure.Form_S(2, 1, 1) = 500.0;
  J.Structure.Form_Values(1, 1, 1) = 6.0, J.Structure.Form_Values(2, 1, 1) = 4.0;
  J.Structure.Dfp(1, 1) = 0.5, J.Structure.Dfpp(1, 1) = 0.0;
}

double fast_kernel(const std::array<double, 3>& h, double s2) {
  auto& J = job::Current();
  const auto& pf = J.Control.Phase_Flags(1);
  double r = 0.0;
  Calc_SF_Nuclear_Fast(J, 1, 1, 1, pf.Nsym, pf.Nat, 0, pf.Cen, h, s2, r);
  return r;
}

// The single-precision kernel takes its derivatives in every run mode but the searches (|Cry|
// 2): in simulated annealing (3) and single-crystal calculations (4) they are those the full
// kernel gives at Cry 0.
TEST(NuclearKernel, FastKernelDerivativesInEveryModeButTheSearches) {
  auto& J = job::Current();
  Model m = random_model("P 21 21 21", 11);
  load_random(m);
  int n = 0;
  for (int a = 1; a <= 6; ++a)
    for (int q : {1, 2, 3, 4, 5}) J.Control.Atom_Params.Num(a, q) = ++n, J.Control.Atom_Params.Code(a, q) = 1.0;
  J.Control.Nref_Par = n;
  const std::array<double, 3> h{1, 2, 3};
  const double s2 = 0.05;
  J.Control.Cry = 0;
  J.Arrays.DERIV.fill(0.0);
  kernel(h, s2);
  const auto full = J.Arrays.DERIV;
  double big = 0.0;  // the single-precision sums: a tolerance of the largest derivative
  for (int k = 1; k <= n; ++k) big = std::max(big, std::abs(full(k)));
  ASSERT_GT(big, 1.0);
  for (const int cry : {3, -3, 4, 2, -2}) {
    SCOPED_TRACE("Cry " + std::to_string(cry));
    J.Control.Cry = cry;
    J.Arrays.DERIV.fill(0.0);
    fast_kernel(h, s2);
    for (int k = 1; k <= n; ++k) {
      if (std::abs(cry) == 2)
        EXPECT_EQ(J.Arrays.DERIV(k), 0.0) << k;
      else
        EXPECT_NEAR(J.Arrays.DERIV(k), full(k), 1e-5 * big) << k;
    }
  }
  J.Control.Cry = 0;
  J.Control.Nref_Par = 0;
}

// Where the fast kernel's own rules would give another F than the full kernel for the same
// structure it keeps the full kernel's: the phase angle also for the CIF (Rpa -1), the atoms'
// operator ranges, a unit scatterer, a tabulated species and an off-origin centred list (Cen 0).
TEST(NuclearKernel, FastKernelGivesTheFullKernelsF) {
  auto& J = job::Current();
  const std::array<double, 3> h{1, 2, 3};
  const double s2 = 0.05;
  {  // Rpa -1 without Fourier output: the CIF's phase angle is set, that of F.
    Model m = random_model("P 21 21 21", 12);
    load_random(m);
    J.Control.Fou(1) = 1;
    kernel(h, s2);
    const double phi = J.Arrays.FHASEN(1, 1);
    J.Control.Fou(1) = 0, J.Control.Rpa = -1;
    J.Arrays.FHASEN(1, 1) = -1.0;
    fast_kernel(h, s2);
    EXPECT_NEAR(J.Arrays.FHASEN(1, 1), phi, 1e-4);
    J.Control.Rpa = 0;
  }
  {  // Empty operator ranges: nothing, where all operators give F.
    Model m = random_model("P 21 21 21", 13);
    load_random(m);
    const double all = fast_kernel(h, s2);
    EXPECT_GT(all, 1.0);
    for (int a = 1; a <= 6; ++a) J.Control.Atom_In(a) = 2, J.Control.Atom_Fin(a) = 1;
    EXPECT_EQ(fast_kernel(h, s2), 0.0);
    EXPECT_EQ(kernel(h, s2), 0.0);
    // Atom 1 on operators 2.. only: as the full kernel.
    for (int a = 1; a <= 6; ++a) J.Control.Atom_In(a) = J.Control.Atom_Fin(a) = 0;
    J.Control.Atom_In(1) = 2, J.Control.Atom_Fin(1) = 4;
    const double part = kernel(h, s2);
    EXPECT_GT(std::abs(part - all), 1e-3 * all);
    EXPECT_NEAR(fast_kernel(h, s2), part, 1e-5 * all);
  }
  {  // A unit scatterer (species 0) and a tabulated species: f 1, and the interpolated 5.5.
    load_iron(0);
    tabulate_species_1();
    EXPECT_NEAR(fast_kernel({1, 0, 0}, 0.04), 5.5 * 5.5, 1e-4);
    EXPECT_NEAR(kernel({1, 0, 0}, 0.04), 5.5 * 5.5, 1e-10);
    J.Structure.Atom_Species(1, 1, 1) = 0;
    EXPECT_NEAR(fast_kernel({1, 0, 0}, 0.04), 1.0, 1e-6);
    J.Control.Nsc(1) = 0;
  }
  {  // A listed off-origin centred group with Cen 0, whose centring factor the reader makes 0:
     // the whole group's F, not 0.
    Model m = random_model("P n n n:1", 14);
    load_random(m);
    ASSERT_EQ(m.spg.Centred, 0);
    J.Control.Phase_Flags(1).Isy = 1;
    J.Control.Phase_Flags(1).Cen = 0;
    J.Reader.Cen_Lat_Factor(1) = 0.0, J.Reader.Cen_Lat_Factor_Sq(1) = 0;
    const Brute b = brute_force(m.spg, 6, h, s2);
    EXPECT_GT(b.powder, 1.0);
    EXPECT_NEAR(kernel(h, s2), b.powder, 1e-9 * b.powder);
    EXPECT_NEAR(fast_kernel(h, s2), b.powder, 1e-5 * b.powder);
    J.Control.Phase_Flags(1).Isy = 0;
  }
}

// Scattering tables: the X-ray code looked up in lower case as the table's key, a second phase
// reusing species, neutron species without X-ray coefficients, electrons without dispersion,
// a code that is no key and the species limit.
TEST(ScatteringTables, SpeciesEntryAndLookups) {
  auto& J = job::Current();
  reset_model();
  J.Control.Phase_Flags(1).Nat = 3;
  J.Control.Atom_Typ(1) = "Fe+3", J.Control.Atom_Typ(2) = "Fe", J.Control.Atom_Typ(3) = "O";
  Set_Scattering_Tables(J, 1, 1, 3, 0, 3, 0);
  // Species are told apart by their codes.
  EXPECT_EQ(J.Structure.N_Species(1), 3);
  EXPECT_EQ(J.Structure.Species_Code(1, 1), "fe+3");
  EXPECT_EQ(J.Structure.Species_Code(2, 1), "fe");
  EXPECT_EQ(J.Structure.Atom_Species(2, 1, 1), 2);
  const double f0 = J.Structure.Form_Values(1, 1, 1) + J.Structure.Form_Values(3, 1, 1) + J.Structure.Form_Values(5, 1, 1) +
                    J.Structure.Form_Values(7, 1, 1) + J.Structure.Form_Values(9, 1, 1);
  EXPECT_DOUBLE_EQ(J.Structure.Form_Values(10, 1, 1), f0);
  EXPECT_EQ(J.Structure.Form_Values(11, 1, 1), 26.0);
  EXPECT_GT(J.Structure.Dfpp(1, 1), 0.0);
  // Second phase in the same pattern starts from the species already entered.
  J.Control.Phase_Flags(2).Nat = 1;
  J.Control.Atom_Typ(4) = "o";
  Set_Scattering_Tables(J, 1, 2, 1, 0, 3, 0);
  EXPECT_EQ(J.Structure.N_Species(1), 3);
  EXPECT_EQ(J.Structure.Atom_Species(4, 1, 1), 3);
  // Neutrons in pattern 2 after X-rays there: no coefficients left over.
  Set_Scattering_Tables(J, 2, 1, 3, 0, 3, 0);
  Set_Scattering_Tables(J, 2, 1, 3, 0, 3, 1);
  EXPECT_EQ(J.Structure.N_Species(2), 3);
  for (int i = 1; i <= N_FORM; ++i) EXPECT_EQ(J.Structure.Form_Values(i, 1, 2), 0.0);
  EXPECT_NEAR(J.Structure.Dfp(1, 2), 0.945, 0.01);  // Fe coherent length, 1e-12 cm
  // Electrons: no dispersion terms.
  Set_Scattering_Tables(J, 3, 1, 3, 0, 3, 4);
  EXPECT_EQ(J.Structure.Dfp(1, 3), 0.0);
  EXPECT_EQ(J.Structure.Dfpp(1, 3), 0.0);
  // A code that is no key of the table stops the run, also an ion written with the charge
  // before its sign.
  for (const char* typ : {"Qq", "Fe3+"}) {
    J.Control.Atom_Typ(3) = typ;
    try {
      Set_Scattering_Tables(J, 4, 1, 3, 0, 3, 0);
      ADD_FAILURE() << typ << ": no stop";
    } catch (const Program_Stop& s) {
      EXPECT_EQ(s.Text, " Some scattering coefficients NOT FOUND") << typ;
    }
  }
  // Seventeen species are too many.
  const char* el[] = {"H", "C", "N", "O", "F", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "K", "Ca", "Ti", "V", "Cr"};
  J.Control.Phase_Flags(1).Nat = 17;
  for (int a = 1; a <= 17; ++a) J.Control.Atom_Typ(a) = el[a - 1];
  try {
    Set_Scattering_Tables(J, 5, 1, 17, 0, 3, 0);
    FAIL() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, " Too many chemical species");
  }
}

TEST(ScatteringTables, InterpolatedFactor) {
  auto& J = job::Current();
  reset_model();
  J.Structure.Form_Points(1, 1) = 3;
  const double S[] = {0.0, 100.0, 300.0}, F[] = {10.0, 8.0, 4.0};
  for (int i = 0; i < 3; ++i) J.Structure.Form_S(i + 1, 1, 1) = S[i], J.Structure.Form_Values(i + 1, 1, 1) = F[i];
  struct Case {
    double x, f;
  } cases[] = {{-5, 10}, {0, 10}, {50, 9}, {100, 8}, {200, 6}, {300, 4}, {900, 4}};
  for (const auto& c : cases) {
    double f = -1;
    Interp_FormFactor_Table(J, 1, c.x, 1, f);
    EXPECT_DOUBLE_EQ(f, c.f) << c.x;
  }
  J.Structure.Form_Points(1, 1) = 1;
  double f = -1;
  Interp_FormFactor_Table(J, 1, 1234.0, 1, f);
  EXPECT_EQ(f, 10.0);
}

}  // namespace

namespace {

// Electrons: the Mott-Bethe factor of the X-ray coefficients; a tabulated species keeps its
// tabulated value (plus f') for electrons as well. One atom at the origin of P 1.
TEST(NuclearKernel, ElectronAndTabulatedFactors) {
  auto& J = job::Current();
  load_iron(4);
  J.Control.Jtyp(1, 1) = 4;
  const double s2 = 0.04;
  double fx = J.Structure.Form_Values(9, 1, 1);
  for (int i = 0; i < 4; ++i) fx += J.Structure.Form_Values(2 * i + 1, 1, 1) * std::exp(-J.Structure.Form_Values(2 * i + 2, 1, 1) * s2);
  const double fe = 0.023934 * (26.0 - fx) / s2;
  EXPECT_NEAR(kernel({1, 0, 0}, s2), fe * fe, 1e-10 * fe * fe);
  tabulate_species_1();
  EXPECT_NEAR(kernel({1, 0, 0}, s2), 5.5 * 5.5, 1e-12);
}

}  // namespace
