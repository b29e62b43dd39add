// The kernel of symmetry-mode phases: the structure factor of the displaced structure against a
// brute-force sum over the whole group at positions worked out by hand, the reference structure
// for zero amplitudes, and the amplitude derivatives against central differences (negative
// codes, a coordinate that carries its own code).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/modes_kernel.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;
namespace CS = KSX_Crystallographic_Symmetry;
namespace RU = KSX_Reflections_Utilities;
using cd = std::complex<double>;

constexpr int N_Atoms = 5;
KSX_Crystal_Metrics::Cell_Type cell;

// Five X-ray atoms (dispersion of the Cu column) at random positions of the group, one with
// betas; two modes: mode 1 moves atom 1 by two records and atom 3, mode 2 atoms 3 and 5.
void load_phase(const std::string& symbol) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Arrays.ASFA = ksx::Array<double, 2>(10, NPATT);
  J.Arrays.BSFA = ksx::Array<double, 2>(10, NPATT);
  J.Arrays.FHASEN = ksx::Array<double, 2>(10, NPATT);
  J.Arrays.DERIV = ksx::Array<double, 1>(100);
  Clear_Mode_Positions(J);
  CS::Set_SpaceGroup(symbol, J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({7.1, 8.3, 9.2}, {90.0, 90.0, 90.0}, cell);
  auto& f = J.Control.Phase_Flags(1);
  f.Jbt = 6, f.Nat = N_Atoms, f.Nsym = J.Control.Phase_Space_Groups(1).Num_Ops, f.Cen = J.Control.Phase_Space_Groups(1).Centred;
  f.Furth = 2;
  std::mt19937 gen(17);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const char* species[] = {"Fe", "O", "Pb", "S", "Cu"};
  for (int a = 1; a <= N_Atoms; ++a) {
    J.Control.Atom_Label(a) = std::string(species[a - 1]) + "1";
    J.Control.Atom_Typ(a) = species[a - 1];
    for (int c = 1; c <= 3; ++c) J.Control.Atom_Params.Value(a, c) = u(gen);
    J.Control.Atom_Params.Value(a, Slot_Biso) = 0.3 + u(gen);
    J.Control.Atom_Params.Value(a, Slot_Occ) = 0.5 + 0.5 * u(gen);
  }
  const double be[6] = {0.004, 0.006, 0.003, 0.001, -0.0007, 0.0005};
  for (int q = 0; q < 6; ++q) J.Control.Atom_Params.Value(3, Slot_Beta + q) = be[q];
  Set_Scattering_Tables(J, 1, 1, N_Atoms, 0, 3, 0);
  auto& v = J.Control.Phase_Model_Data(1).Pol_Vectors;
  v = {{1, "Fe1", "GM1", 1.0, {0.3, -0.2, 0.1}}, {1, "Fe1", "GM1", 0.5, {0.0, 0.4, 0.2}},
       {1, "Pb1", "GM1", 2.0, {0.1, 0.1, -0.1}}, {2, "Pb1", "GM2", 1.0, {0.0, 0.0, 0.5}},
       {2, "Cu1", "GM2", 1.0, {-0.25, 0.15, 0.0}}, {2, "Nowhere", "GM2", 1.0, {1.0, 1.0, 1.0}}};
  J.Control.Phase_Pattern_Params.Value(1, 98, 1) = 0.03;
  J.Control.Phase_Pattern_Params.Value(1, 99, 1) = -0.02;
}

double modes(const std::array<double, 3>& h, double s2) {
  double r = 0.0;
  const auto& f = job::Current().Control.Phase_Flags(1);
  Calc_SF_Modes(job::Current(), 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2, r);
  return r;
}

// Positions by hand: reference + amplitude x vector x Coeff of every record naming the atom.
std::vector<std::array<double, 3>> displaced() {
  auto& J = job::Current();
  std::vector<std::array<double, 3>> x(N_Atoms);
  for (int a = 1; a <= N_Atoms; ++a) {
    for (int c = 0; c < 3; ++c) x[a - 1][c] = J.Control.Atom_Params.Value(a, c + 1);
    for (const auto& r : J.Control.Phase_Model_Data(1).Pol_Vectors)
      if (r.Atm == J.Control.Atom_Label(a))
        for (int c = 0; c < 3; ++c) x[a - 1][c] += J.Control.Phase_Pattern_Params.Value(1, 97 + r.Nm, 1) * r.V[c] * r.Coeff;
  }
  return x;
}

// F(h) and F(-h) over every operator of the group (f + f' + i f''), at the positions x.
std::array<cd, 2> brute(const std::vector<std::array<double, 3>>& x, const std::array<double, 3>& h, double s2) {
  auto& J = job::Current();
  const auto& g = J.Control.Phase_Space_Groups(1);
  cd Fp = 0.0, Fm = 0.0;
  for (int a = 1; a <= N_Atoms; ++a) {
    const int k = J.Structure.Atom_Species(a, 1, 1);
    double f = J.Structure.Form_Values(9, k, 1) + J.Structure.Dfp(k, 1);
    for (int i = 0; i < 4; ++i) f += J.Structure.Form_Values(2 * i + 1, k, 1) * std::exp(-J.Structure.Form_Values(2 * i + 2, k, 1) * s2);
    const cd fc(f, J.Structure.Dfpp(k, 1));
    const double w = J.Control.Atom_Params.Value(a, Slot_Occ) * std::exp(-J.Control.Atom_Params.Value(a, Slot_Biso) * s2);
    for (int j = 0; j < g.Multiplicity; ++j) {
      const auto& op = g.Ops[static_cast<std::size_t>(j)];
      std::array<double, 3> hr{};
      double phi = 0.0;
      for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) hr[c] += h[r] * op.Rotation[r][c];
        phi += h[c] * op.Translation[c];
      }
      double arg = 0.0;
      for (int q = 0; q < 6; ++q) {
        const int i1 = q < 3 ? q : (q == 5 ? 1 : 0), i2 = q < 3 ? q : (q == 3 ? 1 : 2);
        arg += (q < 3 ? 1.0 : 2.0) * J.Control.Atom_Params.Value(a, Slot_Beta + q) * hr[i1] * hr[i2];
      }
      for (int c = 0; c < 3; ++c) phi += hr[c] * x[a - 1][c];
      Fp += fc * w * std::exp(-arg) * std::polar(1.0, 2 * M_PI * phi);
      Fm += fc * w * std::exp(-arg) * std::polar(1.0, -2 * M_PI * phi);
    }
  }
  return {Fp, Fm};
}

double s2_of(const std::array<double, 3>& h) { return 0.25 * RU::hs_r(h, cell) * RU::hs_r(h, cell); }

const char* const Groups[] = {"P 21 21 21", "P n m a", "P n n n:1"};
const std::array<double, 3> Reflections[] = {{1, 2, 3}, {2, 0, 1}, {-3, 1, 4}, {0, 2, 2}};

TEST(ModesKernel, DisplacedStructureAsBruteForceAndReferenceForZeroAmplitudes) {
  auto& J = job::Current();
  for (const char* symbol : Groups)
    for (int irf : {0, 4}) {
      SCOPED_TRACE(std::string(symbol) + " Irf " + std::to_string(irf));
      load_phase(symbol);
      J.Control.Irf(1, 1) = irf;
      for (const auto& h : Reflections) {
        if (RU::hkl_absenti({int(h[0]), int(h[1]), int(h[2])}, J.Control.Phase_Space_Groups(1))) continue;
        const double s2 = s2_of(h);
        const auto F = brute(displaced(), h, s2);
        const double want = irf == 4 ? std::norm(F[0]) : 0.5 * (std::norm(F[0]) + std::norm(F[1]));
        EXPECT_NEAR(modes(h, s2), want, 1e-9 * std::max(1.0, want)) << h[0] << h[1] << h[2];
        EXPECT_NEAR(J.Arrays.ASFA(1, 1), F[0].real(), 1e-9 * std::max(1.0, std::abs(F[0])));
        EXPECT_NEAR(J.Arrays.BSFA(1, 1), F[0].imag(), 1e-9 * std::max(1.0, std::abs(F[0])));
      }
      // Zero amplitudes: the reference structure, as the nuclear kernel gives it.
      J.Control.Phase_Pattern_Params.Value(1, 98, 1) = J.Control.Phase_Pattern_Params.Value(1, 99, 1) = 0.0;
      for (const auto& h : Reflections) {
        double ref = 0.0;
        Calc_SF_Nuclear(J, 1, 1, 1, J.Control.Phase_Flags(1).Nsym, N_Atoms, 0, J.Control.Phase_Flags(1).Cen, h, s2_of(h), ref);
        EXPECT_NEAR(modes(h, s2_of(h)), ref, 1e-9 * std::max(1.0, ref));
      }
      // A fixed part read with the list enters both kernels alike (as a conjugate pair).
      if (irf == 0) {
        J.Control.Irf(1, 1) = 3;
        for (const auto& h : Reflections) {
          double ref = 0.0;
          J.Arrays.ASFA(1, 1) = 6.5, J.Arrays.BSFA(1, 1) = -3.75;
          Calc_SF_Nuclear(J, 1, 1, 1, J.Control.Phase_Flags(1).Nsym, N_Atoms, 0, J.Control.Phase_Flags(1).Cen, h, s2_of(h), ref);
          EXPECT_NEAR(modes(h, s2_of(h)), ref, 1e-9 * std::max(1.0, ref));
          EXPECT_EQ(J.Arrays.BSFA(1, 1), -3.75);
        }
      }
    }
}

// Central difference of the kernel with respect to a value, times the sign of its code.
double numeric(double& v, double step, const std::array<double, 3>& h, double s2) {
  const double v0 = v;
  v = v0 + step;
  const double up = modes(h, s2);
  v = v0 - step;
  const double down = modes(h, s2);
  v = v0;
  return (up - down) / (2.0 * step);
}

TEST(ModesKernel, AmplitudeDerivativesAgreeWithCentralDifferences) {
  auto& J = job::Current();
  for (const char* symbol : Groups)
    for (int irf : {0, 4}) {
      SCOPED_TRACE(std::string(symbol) + " Irf " + std::to_string(irf));
      load_phase(symbol);
      J.Control.Irf(1, 1) = irf;
      auto& P = J.Control.Phase_Pattern_Params;
      P.Num(1, 98, 1) = 1, P.Code(1, 98, 1) = 1.0;
      P.Num(1, 99, 1) = 2, P.Code(1, 99, 1) = -1.0;  // a negative multiplier
      J.Control.Atom_Params.Num(2, Slot_Biso) = 3, J.Control.Atom_Params.Code(2, Slot_Biso) = 1.0;
      J.Control.Nref_Par = 3;
      for (const auto& h : Reflections) {
        const double s2 = s2_of(h);
        J.Arrays.DERIV.fill(0.0);
        modes(h, s2);
        const double d1 = J.Arrays.DERIV(1), d2 = J.Arrays.DERIV(2), db = J.Arrays.DERIV(3);
        const double n1 = numeric(P.Value(1, 98, 1), 1e-6, h, s2);
        const double n2 = -numeric(P.Value(1, 99, 1), 1e-6, h, s2);
        const double nb = numeric(J.Control.Atom_Params.Value(2, Slot_Biso), 1e-6, h, s2);
        const double scale = std::max({1.0, std::abs(n1), std::abs(n2), std::abs(nb)});
        EXPECT_NEAR(d1, n1, 1e-6 * scale);
        EXPECT_NEAR(d2, n2, 1e-6 * scale);
        EXPECT_NEAR(db, nb, 1e-6 * scale);
        EXPECT_NE(n1, 0.0);
      }
      // z of Pb1 carries its own code: it takes the derivative through that coordinate, and
      // mode 2 (which moves Pb1 along z only, by 0.5) keeps only its part through Cu1.
      J.Control.Atom_Params.Num(3, Slot_Z) = 4, J.Control.Atom_Params.Code(3, Slot_Z) = 1.0;
      J.Control.Nref_Par = 4;
      for (const auto& h : Reflections) {
        const double s2 = s2_of(h);
        J.Arrays.DERIV.fill(0.0);
        modes(h, s2);
        const double dz = J.Arrays.DERIV(4), d2 = J.Arrays.DERIV(2);
        const double nz = numeric(J.Control.Atom_Params.Value(3, Slot_Z), 1e-6, h, s2);
        const double n2 = -numeric(P.Value(1, 99, 1), 1e-6, h, s2);
        const double scale = std::max({1.0, std::abs(nz), std::abs(n2)});
        EXPECT_NEAR(dz, nz, 1e-6 * scale);
        EXPECT_NEAR(d2, n2 - (-0.5 * nz), 1e-6 * scale);
      }
    }
}

// A centred phase given by its listed operators (the reduced set, without the centring copies,
// the symbol giving the lattice) has the structure factors of the same phase given by its
// symbol, the sums of the listed operators scaled by the lattice count of the symmetry block.
TEST(ModesKernel, CentredPhaseGivenByItsListedOperators) {
  auto& J = job::Current();
  for (const char* symbol : {"C m c m", "I 2 2 2"}) {
    SCOPED_TRACE(symbol);
    load_phase(symbol);
    const CS::SpaceGroup_Type whole = J.Control.Phase_Space_Groups(1);
    std::vector<double> by_symbol;
    for (const auto& h : Reflections) by_symbol.push_back(modes(h, s2_of(h)));
    auto& f = J.Control.Phase_Flags(1);
    std::vector<std::string> texts(whole.Op_Texts.begin(), whole.Op_Texts.begin() + f.Nsym);
    CS::init_err_symm();
    CS::Set_SpaceGroup(symbol, J.Control.Phase_Space_Groups(1), &texts, f.Nsym, "FIX");
    ASSERT_FALSE(CS::Symm_Error) << CS::Symm_Error_Text;
    ASSERT_EQ(J.Control.Phase_Space_Groups(1).Num_Lattice, 1);
    f.Isy = -1;
    f.MagMat = 0;
    J.Reader.Cen_Lat_Factor(1) = whole.Num_Lattice * f.Cen;
    for (std::size_t r = 0; r < by_symbol.size(); ++r) {
      const auto& h = Reflections[r];
      EXPECT_NEAR(modes(h, s2_of(h)), by_symbol[r], 1e-9 * std::max(1.0, by_symbol[r])) << h[0] << h[1] << h[2];
    }
    f.Isy = 0;
  }
}

}  // namespace
