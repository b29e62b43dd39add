// Flipping ratios of phases with MPOL and multipolar magnetic atoms against direct sums over
// the explicit atoms of the cell, the spin-state extinction factors, and the derivatives of
// the ratio (scale, extinction, form-factor parameters) against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "multipole_test_support.h"
#include "reflections/ksx_reflections_utilities.h"
#include "tavrel/dimensions.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/multipole_form_factors.h"

namespace {

using namespace multipole_tests;
using cd = std::complex<double>;

// Phase 1 of pattern 1 with reflection arrays for a few reflections.
void reset_kernel(std::array<double, 3> edges, const std::string& group) {
  auto& J = tavrel::job::Current();
  reset_phase(edges, group);
  J.Run_Dimensions.MaxPOINT = 200;
  J.Run_Dimensions.MaxREFLX = 100;
  for (auto* a : {&J.Arrays.GGI, &J.Arrays.CCI, &J.Arrays.ASFA, &J.Arrays.BSFA, &J.Arrays.FHASEN, &J.Arrays.GAM, &J.Arrays.CORR})
    *a = ksx::Array<double, 2>(J.Run_Dimensions.MaxREFLX, NPATT);
  J.Arrays.ICOD = ksx::Array<int, 2>(J.Run_Dimensions.MaxREFLX, NPATT);
  J.Arrays.REFS = ksx::Array<double, 3>(J.Run_Dimensions.MaxREFLX, 6, NPATT);
  J.Arrays.BK = ksx::Array<double, 2>(J.Run_Dimensions.MaxPOINT, NPATT);
  J.Structure.Nuclear_SF_Given = false;
  J.Reader.Polarp = 0.95;
  J.Reader.Polarm = 0.9;
  J.Reader.SX_Lambda = 0.0;  // the control file's line of simulations: not read in a refinement
  J.Reader.Ipow = 0;
  J.Reflections.Int_Stats(1, 1).Lambda = 0.84;  // from the intensity file
  J.Reflections.Int_Data_Type(1, 1) = 0;
  J.Arrays.ICOD(1, 1) = 1;
  J.Arrays.GAM(1, 1) = 0.7;
  J.Control.Phase_Pattern_Params.Value(1, 1, 1) = 1.3;  // magnetic scale 1
}

// MPOL coefficient groups of species 2 (pattern 1), nuclear length of species 1 and 2.
void mpol_species() {
  auto& J = tavrel::job::Current();
  const double c[28] = {0.42, 15.0, 0.58, 5.6, 0.0, 0.9, 0.02, 1.1, 9.0, 0.5, 3.0, 0.3, 1.0, 0.01,
                        0.7, 8.0, 0.2, 2.0, 0.1, 1.5, 0.0, 0.3, 7.0, 0.1, 3.0, 0.2, 2.0, 0.0};
  for (int i = 0; i < 28; ++i) J.Structure.Form_Values(i + 1, 2, 1) = c[i];
  J.Structure.Dfp(1, 1) = 0.58;
  J.Structure.Dfp(2, 1) = 0.95;
}

double mpol_f(int a, double s2) {
  auto& J = tavrel::job::Current();
  auto g = [&](int grp) {
    auto c = [&](int i) { return tavrel::job::Current().Structure.Form_Values(7 * grp + i, 2, 1); };
    return c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
  };
  return 0.2696 * (J.Control.Atom_Params.Value(a, 19) * g(0) +
                   s2 * (J.Control.Atom_Params.Value(a, 20) * g(1) + J.Control.Atom_Params.Value(a, 21) * g(2) + J.Control.Atom_Params.Value(a, 22) * g(3)));
}

double kernel(const std::array<double, 3>& h, double s2, int nat, int ic = 1) {
  double R = 0.0;
  const auto& G = tavrel::job::Current().Control.Phase_Space_Groups(1);
  Calc_SF_Multipole(job::Current(), 1, 1, 1, G.Num_Ops, nat, 0, ic, h, s2, R);
  return R;
}

double s2_of(const std::array<double, 3>& h) {
  const auto& c = tavrel::job::Current().Control.Phase_Cells(1);
  double s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h[i] * c.GR[i][j] * h[j];
  return s / 4.0;
}

// Ferromagnet: one MPOL atom and one nuclear atom at general positions of P 2, anisotropic
// displacements; N and M summed over the explicit copies of the cell.
void ferromagnet() {
  auto& J = tavrel::job::Current();
  reset_kernel({5.1, 6.2, 7.3}, "P 2");
  mpol_species();
  set_atom(1, "MPOL", {2.1, 0.3, 0.1, 0.05}, {}, Identity, {0.11, 0.23, 0.37});
  J.Structure.Atom_Species(1, 1, 1) = -2;
  J.Structure.Atom_Species(1, 2, 1) = -2;
  J.Control.Atom_Params.Value(1, Slot_Biso) = 0.4;
  set_atom(2, "O", {}, {}, Identity, {0.31, 0.17, 0.62});
  J.Structure.Atom_Species(2, 1, 1) = 1;
  J.Control.Atom_Params.Value(2, Slot_Occ) = 0.8;
  const double beta[6] = {0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003};
  for (int k = 0; k < 6; ++k) J.Control.Atom_Params.Value(2, Slot_Beta + k) = beta[k];
}

std::pair<cd, cd> direct_sums(const std::array<double, 3>& h, double s2) {
  auto& J = tavrel::job::Current();
  cd N{}, M{};
  const auto& G = J.Control.Phase_Space_Groups(1);
  for (int a = 1; a <= 2; ++a) {
    for (int o = 0; o < G.Num_Ops; ++o) {
      const auto& op = G.Ops[o];
      double x[3], ph = 0;
      for (int i = 0; i < 3; ++i) {
        x[i] = op.Translation[i];
        for (int j = 0; j < 3; ++j) x[i] += op.Rotation[i][j] * J.Control.Atom_Params.Value(a, j + 1);
        ph += 2 * M_PI * h[i] * x[i];
      }
      // beta of the copy: R beta R^T.
      double b[3][3] = {}, bc = 0;
      double bv[6];
      for (int k = 0; k < 6; ++k) bv[k] = J.Control.Atom_Params.Value(a, Slot_Beta + k);
      const double B0[3][3] = {{bv[0], bv[3], bv[4]}, {bv[3], bv[1], bv[5]}, {bv[4], bv[5], bv[2]}};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) b[i][j] += op.Rotation[i][k] * B0[k][l] * op.Rotation[j][l];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) bc += h[i] * b[i][j] * h[j];
      const cd w = std::exp(-bc) * std::exp(-s2 * J.Control.Atom_Params.Value(a, Slot_Biso)) * J.Control.Atom_Params.Value(a, Slot_Occ) *
                   cd(std::cos(ph), std::sin(ph));
      N += J.Structure.Dfp(std::abs(J.Structure.Atom_Species(a, 1, 1)), 1) * w;
      if (J.Control.Atom_Typ(a) == "MPOL") M += mpol_f(a, s2) * w;
    }
  }
  return {N, M};
}

TEST(FlippingRatio, FerromagnetWithMpolAtomMatchesTheHandFormula) {
  auto& J = tavrel::job::Current();
  ferromagnet();
  for (auto h : {std::array<double, 3>{1, 1, 0}, {1, -2, 3}, {0, 2, 1}}) {
    const double s2 = s2_of(h);
    const double R = kernel(h, s2, 2);
    auto [N, M] = direct_sums(h, s2);
    M *= 1.3;
    const double q2 = 0.7, P = 0.95, e = 0.9;
    const double NM = N.real() * M.real() + N.imag() * M.imag();
    const double want = (std::norm(N) + 2 * P * q2 * NM + q2 * std::norm(M)) /
                        (std::norm(N) - 2 * e * q2 * NM + q2 * std::norm(M));
    EXPECT_NEAR(R, want, 1e-12);
    EXPECT_NEAR(J.Arrays.GGI(1, 1), N.real(), 1e-12);
    EXPECT_NEAR(J.Arrays.CCI(1, 1), N.imag(), 1e-12);
    EXPECT_NEAR(J.Arrays.ASFA(1, 1), M.real(), 1e-12);
    EXPECT_NEAR(J.Arrays.BSFA(1, 1), M.imag(), 1e-12);
    EXPECT_NEAR(J.Arrays.BK(J.Run_Dimensions.MaxPOINT - J.Run_Dimensions.MaxREFLX + 1, 1), std::norm(M), 1e-12);
  }
}

TEST(FlippingRatio, ScaleIndexCentricPhasesAndGivenNuclearFactors) {
  auto& J = tavrel::job::Current();
  ferromagnet();
  const std::array<double, 3> h = {1, -2, 3};
  const double s2 = s2_of(h);
  J.Arrays.ICOD(1, 1) = 7;  // no such scale: warning, M = 0
  EXPECT_NEAR(kernel(h, s2, 2), 1.0, 1e-14);
  EXPECT_EQ(J.Arrays.ASFA(1, 1), 0.0);
  J.Arrays.ICOD(1, 1) = -6;  // slot 12
  J.Control.Phase_Pattern_Params.Value(1, 12, 1) = 0.5;
  kernel(h, s2, 2);
  const double m6 = J.Arrays.ASFA(1, 1);
  J.Arrays.ICOD(1, 1) = 1;
  kernel(h, s2, 2);
  EXPECT_NEAR(m6 / J.Arrays.ASFA(1, 1), 0.5 / 1.3, 1e-12);
  // Centric: doubled stored parts, no sine sums.
  kernel(h, s2, 2, 2);
  auto [N, M] = direct_sums(h, s2);
  EXPECT_EQ(J.Arrays.CCI(1, 1), 0.0);
  EXPECT_EQ(J.Arrays.BSFA(1, 1), 0.0);
  double cosN = 0;
  {
    // The cosine sum alone: the real part of the direct sum.
    cosN = N.real();
  }
  EXPECT_NEAR(J.Arrays.GGI(1, 1), 2 * cosN, 1e-12);
  // Nuclear structure factors given with the data.
  J.Structure.Nuclear_SF_Given = true;
  J.Arrays.REFS(1, 5, 1) = 3.0;
  J.Arrays.REFS(1, 6, 1) = -1.0;
  kernel(h, s2, 2);
  EXPECT_EQ(J.Arrays.GGI(1, 1), 3.0);
  EXPECT_EQ(J.Arrays.CCI(1, 1), -1.0);
  // The phase of M, in [0, 2 pi), when the pattern asks for it.
  J.Control.Fou(1) = 1;
  kernel(h, s2, 2);
  const double psi = std::atan2(J.Arrays.BSFA(1, 1), J.Arrays.ASFA(1, 1));
  EXPECT_NEAR(J.Arrays.FHASEN(1, 1), psi < 0 ? psi + 2 * M_PI : psi, 1e-12);
  // An OCTU atom has no magnetic form factor: M = 0, R = 1.
  J.Structure.Nuclear_SF_Given = false;
  J.Control.Atom_Typ(1) = "OCTU";
  EXPECT_NEAR(kernel(h, s2, 2), 1.0, 1e-14);
}

TEST(FlippingRatio, SymmetryCopiesOfAMultipolarAtomAreTurnedWithTheOperators) {
  auto& J = tavrel::job::Current();
  // A p orbital of general orientation in P 4 against the same four atoms in P 1, each with
  // its local frame turned by its operator.
  const std::vector<double> p = {0.9, 0.5, 0.4, 30, 0.3, -70, 3.0};
  const Mat3 L = rotation({0.3, -0.5, 0.8}, 37.0);
  const std::array<double, 3> x = {0.13, 0.27, 0.31};
  reset_kernel({5.0, 5.0, 6.5}, "P 4");
  set_atom(1, "DIPO", p, {0, -2}, L, x);
  J.Structure.Atom_Species(1, 1, 1) = -1;
  J.Structure.Dfp(1, 1) = 0.6;
  const auto G4 = J.Control.Phase_Space_Groups(1);
  std::vector<std::array<double, 3>> hs = {{1, 2, 1}, {2, -1, 3}, {3, 1, -2}};
  std::vector<cd> M4;
  for (const auto& h : hs) {
    kernel(h, s2_of(h), 1);
    M4.push_back({J.Arrays.ASFA(1, 1), J.Arrays.BSFA(1, 1)});
  }
  reset_kernel({5.0, 5.0, 6.5}, "P 1");
  J.Structure.Dfp(1, 1) = 0.6;
  const auto& cell = J.Control.Phase_Cells(1);
  for (int o = 0; o < G4.Num_Ops; ++o) {
    const auto& op = G4.Ops[o];
    // Cartesian rotation D R E of the operator; the copy's frame is L R_c^T.
    Mat3 Rc{}, Lo{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) Rc[i][j] += cell.Cr_Orth_cel[i][k] * op.Rotation[k][l] * cell.Orth_Cr_cel[l][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) Lo[i][j] += L[i][k] * Rc[j][k];
    std::array<double, 3> xo{};
    for (int i = 0; i < 3; ++i) {
      xo[i] = op.Translation[i];
      for (int j = 0; j < 3; ++j) xo[i] += op.Rotation[i][j] * x[j];
    }
    set_atom(o + 1, "DIPO", p, {0, -2}, Lo, xo);
    J.Structure.Atom_Species(o + 1, 1, 1) = -1;
  }
  for (std::size_t r = 0; r < hs.size(); ++r) {
    kernel(hs[r], s2_of(hs[r]), G4.Num_Ops);
    EXPECT_NEAR(J.Arrays.ASFA(1, 1), M4[r].real(), 1e-12) << r;
    EXPECT_NEAR(J.Arrays.BSFA(1, 1), M4[r].imag(), 1e-12) << r;
  }
}

// ---- Extinction of the spin states ----

struct Ext_Result {
  double yp, ym, ysf;
  std::array<double, 6> dp, dm, dsf, dmag;
};

Ext_Result ext(const std::array<double, 3>& hkl, double s2, double AN, double BN, double AM, double BM) {
  Ext_Result r{};
  Calc_Polarised_Extinction(job::Current(), 1, 1, 1, hkl, s2, AN, BN, AM, BM, r.yp, r.ym, r.ysf, r.dp, r.dm, r.dsf, r.dmag);
  return r;
}

void set_ext(int model, std::vector<double> v) {
  auto& J = tavrel::job::Current();
  J.Control.Phase_Flags(1).Ext_Model = model;
  for (std::size_t j = 0; j < v.size(); ++j) J.Control.Phase_Pattern_Params.Value(1, 13 + static_cast<int>(j), 1) = v[j];
}

TEST(PolarisedExtinction, LimitCases) {
  auto& J = tavrel::job::Current();
  reset_kernel({5, 5, 5}, "P 1");
  const double s2 = 0.05;
  auto zero = [](const Ext_Result& r) {
    double s = 0;
    for (const auto* a : {&r.dp, &r.dm, &r.dsf, &r.dmag})
      for (double v : *a) s += std::abs(v);
    return s;
  };
  for (int model : {1, 2, 3, 4}) {
    set_ext(model, {0.3, 0.2, 0.1, 0.05, 0.02, 0.01});
    J.Control.Phase_Pattern_Params.Num(1, 13, 1) = 1;
    const Ext_Result r = ext({0, 0, 0}, s2, 3, 1, 2, 0.5);
    EXPECT_EQ(r.yp + r.ym + r.ysf, 3.0);
    EXPECT_EQ(zero(r), 0.0);
    // q^2 = 0: the magnetic part drops out of every intensity.
    J.Arrays.GAM(1, 1) = 0.0;
    const Ext_Result q0 = ext({1, 2, 0}, s2, 30, 10, 20, 5);
    EXPECT_DOUBLE_EQ(q0.yp, q0.ym) << model;
    EXPECT_EQ(q0.ysf, 1.0);
    for (double v : q0.dmag) EXPECT_EQ(v, 0.0);
    // q^2 = 1: no spin-flip intensity.
    J.Arrays.GAM(1, 1) = 1.0;
    EXPECT_EQ(ext({1, 2, 0}, s2, 30, 10, 20, 5).ysf, 1.0);
    J.Arrays.GAM(1, 1) = 0.7;
  }
  for (int model : {0, 5}) {
    set_ext(model, {0.3});
    const Ext_Result r = ext({1, 2, 0}, s2, 30, 10, 20, 5);
    EXPECT_EQ(r.yp + r.ym + r.ysf, 3.0);
  }
  // A data switch of 2 or more (clusters of powder intensities) has no extinction.
  set_ext(1, {0.3});
  EXPECT_LT(ext({1, 2, 0}, s2, 30, 10, 20, 5).yp, 1.0);
  J.Reflections.Int_Data_Type(1, 1) = -2;
  EXPECT_EQ(ext({1, 2, 0}, s2, 30, 10, 20, 5).yp, 1.0);
  J.Reflections.Int_Data_Type(1, 1) = 0;
  // Model 1 with no extinction: factors 1, parameter derivative -x/2.
  set_ext(1, {0.0});
  Ext_Result r = ext({1, 2, 0}, s2, 30, 10, 20, 5);
  const double lam = 0.84, s2t = 2 * std::sqrt(s2 * lam * lam * (1 - s2 * lam * lam));
  const double Ip = 30 * 30 + 10 * 10 + 0.7 * (20 * 20 + 5 * 5 + 2 * (30 * 20 + 10 * 5));
  EXPECT_EQ(r.yp, 1.0);
  EXPECT_NEAR(r.dp[0], -0.5 * 0.001 * lam * lam * lam * Ip / s2t, 1e-12);
  // Model 4, reflection (0, k, l) with only Ext1: Q = 0.
  set_ext(4, {0.5, 0, 0, 0, 0, 0});
  r = ext({0, 2, 1}, s2, 30, 10, 20, 5);
  EXPECT_EQ(r.yp, 1.0);
  const double xp = 0.001 * lam * lam * lam * Ip / (4 * s2 * std::sin(2 * std::asin(lam * std::sqrt(s2))));
  EXPECT_NEAR(r.dp[1], -0.5 * xp * 4, 1e-12);
  EXPECT_NEAR(r.dp[5], -0.5 * xp * 2, 1e-12);
  // Becker-Coppens without refined parameters: no derivatives.
  J.Control.Phase_Pattern_Params.Num(1, 13, 1) = 0;
  J.Arrays.REFS(1, 1, 1) = 0.8;
  J.Arrays.REFS(1, 2, 1) = 0.2;
  J.Arrays.REFS(1, 3, 1) = 0.3;
  set_ext(2, {0.3, 0.2});
  r = ext({1, 2, 0}, s2, 30, 10, 20, 5);
  EXPECT_LT(r.yp, 1.0);
  EXPECT_EQ(zero(r), 0.0);
}

TEST(PolarisedExtinction, DerivativesMatchCentralDifferences) {
  auto& J = tavrel::job::Current();
  reset_kernel({5, 5, 5}, "P 1");
  J.Arrays.REFS(1, 1, 1) = 0.8;
  J.Arrays.REFS(1, 2, 1) = 0.2;
  J.Arrays.REFS(1, 3, 1) = 0.3;
  const std::array<double, 3> hkl = {1, 2, -1};
  const double s2 = 0.07, AN = 4.0, BN = -1.5, AM = 2.0, BM = 0.7;
  for (int model : {1, 2, 3, 4}) {
    SCOPED_TRACE(model);
    set_ext(model, {0.8, 0.3, 0.25, 0.1, -0.05, 0.07});
    J.Control.Phase_Pattern_Params.Num(1, 13, 1) = 1;
    const Ext_Result r = ext(hkl, s2, AN, BN, AM, BM);
    const int np = model == 1 ? 1 : model == 4 ? 6 : 2;
    for (int j = 0; j < np; ++j) {
      double& v = J.Control.Phase_Pattern_Params.Value(1, 13 + j, 1);
      const double v0 = v, h = 1e-6;
      v = v0 + h;
      const Ext_Result p = ext(hkl, s2, AN, BN, AM, BM);
      v = v0 - h;
      const Ext_Result m = ext(hkl, s2, AN, BN, AM, BM);
      v = v0;
      EXPECT_NEAR(r.dp[j], (p.yp - m.yp) / (2 * h), 1e-6) << j;
      EXPECT_NEAR(r.dm[j], (p.ym - m.ym) / (2 * h), 1e-6) << j;
      EXPECT_NEAR(r.dsf[j], (p.ysf - m.ysf) / (2 * h), 1e-6) << j;
    }
    if (model == 1 || model == 4) {
      const double h = 1e-6;
      const Ext_Result ap = ext(hkl, s2, AN, BN, AM + h, BM), am = ext(hkl, s2, AN, BN, AM - h, BM);
      const Ext_Result bp = ext(hkl, s2, AN, BN, AM, BM + h), bm = ext(hkl, s2, AN, BN, AM, BM - h);
      EXPECT_NEAR(r.dmag[0], (ap.yp - am.yp) / (2 * h), 1e-6);
      EXPECT_NEAR(r.dmag[1], (bp.yp - bm.yp) / (2 * h), 1e-6);
      EXPECT_NEAR(r.dmag[2], (ap.ym - am.ym) / (2 * h), 1e-6);
      EXPECT_NEAR(r.dmag[3], (bp.ym - bm.ym) / (2 * h), 1e-6);
      EXPECT_NEAR(r.dmag[4], (ap.ysf - am.ysf) / (2 * h), 1e-6);
      EXPECT_NEAR(r.dmag[5], (bp.ysf - bm.ysf) / (2 * h), 1e-6);
    }
  }
}

// ---- Derivatives of the flipping ratio ----

// A phase of P 2 with an MPOL atom, a multipolar atom of the given kind and a nuclear atom,
// every parameter refined: the form-factor parameters, the MPOL coefficients, the magnetic
// scale, the six extinction parameters and the positions, displacements and occupancies.
struct Refined {
  double* value;
  std::string what;
  bool extinction;
};

std::vector<Refined> mixed_phase(const std::string& typ, const std::vector<double>& p, std::array<int, 6> ints) {
  auto& J = tavrel::job::Current();
  ferromagnet();
  set_atom(3, typ, p, ints, rotation({1, 2, 2}, 25.0), {0.41, 0.07, 0.19});
  J.Structure.Atom_Species(3, 1, 1) = -1;
  J.Structure.Atom_Species(3, 2, 1) = -2;  // the ion's tables, for a tabulated radial model
  J.Control.Atom_Params.Value(3, Slot_Biso) = 0.3;
  J.Control.Atom_Params.Value(1, Slot_Beta) = 0.003;
  J.Control.Atom_Params.Value(3, Slot_Beta + 4) = 0.001;
  for (int a : {1, 3}) J.Control.Atom_N_t(a) = 4;
  std::vector<Refined> r;
  int num = 0;
  auto atom_slot = [&](int a, int s, double code = 1.0) {
    auto& current_job = tavrel::job::Current();
    current_job.Control.Atom_Params.Num(a, s) = ++num;
    current_job.Control.Atom_Params.Code(a, s) = code;
    r.push_back({&current_job.Control.Atom_Params.Value(a, s), "atom " + std::to_string(a) + " slot " + std::to_string(s), false});
  };
  for (int s = 19; s <= 18 + static_cast<int>(p.size()); ++s) atom_slot(3, s);
  for (int s = 19; s <= 22; ++s) atom_slot(1, s, s == 20 ? -1.0 : 1.0);  // a negative multiplier reverses it
  J.Control.Phase_Pattern_Params.Num(1, 1, 1) = ++num;
  J.Control.Phase_Pattern_Params.Code(1, 1, 1) = 1.0;  // decoded: the multiplier itself
  r.push_back({&J.Control.Phase_Pattern_Params.Value(1, 1, 1), "scale", false});
  for (int j = 0; j < 6; ++j) {
    J.Control.Phase_Pattern_Params.Num(1, 13 + j, 1) = ++num;
    J.Control.Phase_Pattern_Params.Code(1, 13 + j, 1) = 1.0;
    r.push_back({&J.Control.Phase_Pattern_Params.Value(1, 13 + j, 1), "Ext" + std::to_string(j + 1), true});
  }
  for (int a = 1; a <= 3; ++a)
    for (int s : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) atom_slot(a, s);
  J.Control.Nref_Par = num;
  J.Control.Cry = 0;
  return r;
}

TEST(FlippingRatio, DerivativeTableAgainstCentralDifferences) {
  auto& J = tavrel::job::Current();
  const std::vector<std::tuple<std::string, std::vector<double>, std::array<int, 6>>> kinds = {
      {"DIPO", {0.9, 0.5, 0.4, 30, 0.3, -70, 3.0}, {0, -2}},
      {"QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 3.5}, {0, -2}},
      {"HXAP", {0.9, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 9.0}, {0, 4}},
      {"HXAP", {0.9, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 3.0}, {0, -2}},
      {"QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 3.5}, {0, 2}},  // tabulated
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 3.0, 2.0}, {1, 1, -1}},
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 3.0, 2.0}, {3, 2, 0}},  // hydrogen-like 3p, 2s
      {"MULT", {0.6, 3.0, 0.3, 4.0, 0.2, -0.1, 0.3, 3.5, 0.1, 0.2, -0.3, 0.25, 0.05, 4.0, 0.1, -0.2, 0.05,
                0.3, 0.1, 0.02, -0.1, 4.5, 0.1, 0.05, -0.1, 0.2, 0.3, -0.05, 0.1, 0.02, 0.15, 5.0},
       {2, 4, 3, 4, 4, 5}},
      // Only even orders populated: F is real, yet the odd populations have derivatives.
      {"MULT", {0.6, 3.0, 0.3, 4.0, 0, 0, 0, 3.5, 0.1, 0.2, -0.3, 0.25, 0.05, 4.0, 0, 0, 0,
                0, 0, 0, 0, 4.5, 0.1, 0.05, -0.1, 0.2, 0.3, -0.05, 0.1, 0.02, 0.15, 5.0},
       {2, 4, 3, 4, 4, 5}},
  };
  for (int ic : {1, 2}) {
    const std::array<double, 3> h = {1, -2, 3};
    for (const auto& [typ, p, ints] : kinds) {
      for (int model : {0, 1, 4}) {
        SCOPED_TRACE(typ + " extinction model " + std::to_string(model) + " ic " + std::to_string(ic));
        const std::vector<Refined> refined = mixed_phase(typ, p, ints);
        set_ext(model, {0.8, 0.3, 0.25, 0.1, -0.05, 0.07});
        const double s2 = s2_of(h);
        J.Arrays.DERIV = ksx::Array<double, 1>(300);
        kernel(h, s2, 3, ic);
        const ksx::Array<double, 1> d = J.Arrays.DERIV;
        for (std::size_t n = 0; n < refined.size(); ++n) {
          const Refined& r = refined[n];
          // Model 1 has one extinction parameter; without a model there is none.
          if (r.extinction && (model == 0 || (model == 1 && r.what != "Ext1"))) continue;
          double& v = *r.value;
          const double v0 = v, dh = 1e-6 * std::max(1.0, std::abs(v0));
          v = v0 + dh;
          const double rp = kernel(h, s2, 3, ic);
          v = v0 - dh;
          const double rm = kernel(h, s2, 3, ic);
          v = v0;
          const double sign = r.what == "atom 1 slot 20" ? -1.0 : 1.0;
          EXPECT_NEAR(d(static_cast<int>(n) + 1), sign * (rp - rm) / (2 * dh), 1e-5) << r.what;
          if (typ == "MULT" && p[4] == 0.0 && ic == 1 && r.what == "atom 3 slot 23") {
            EXPECT_GT(std::abs(d(static_cast<int>(n) + 1)), 1e-6);
          }
        }
      }
    }
  }
}

// A parameter shared by two places with multipliers 1 and 0.5: the shift rule moves the second
// by half the shift, so the derivative is dR/dx1 + 0.5 dR/dx2 (the multipliers' signs alone
// would give dR/dx1 + dR/dx2).
TEST(FlippingRatio, SharedParameterDerivativeTakesTheWholeMultipliers) {
  auto& J = tavrel::job::Current();
  // {atom, slot} of the place with multiplier 1 and of the place with multiplier 0.5.
  const std::vector<std::array<int, 4>> pairs = {
      {1, 1, 2, 1},    // x of the MPOL atom and of the nuclear atom
      {1, 19, 3, 19},  // a form-factor parameter of the MPOL atom and of the dipolar atom
      {1, 5, 3, 5},    // B of both magnetic atoms
  };
  for (const auto& q : pairs) {
    SCOPED_TRACE("atoms " + std::to_string(q[0]) + " and " + std::to_string(q[2]) + " slot " + std::to_string(q[1]));
    mixed_phase("DIPO", {0.9, 0.5, 0.4, 30, 0.3, -70, 3.0}, {0, -2});
    set_ext(0, {0.8, 0.3, 0.25, 0.1, -0.05, 0.07});
    auto& P = J.Control.Atom_Params;
    const int n = P.Num(q[0], q[1]);
    P.Code(q[0], q[1]) = 1.0;
    P.Num(q[2], q[3]) = n;
    P.Code(q[2], q[3]) = 0.5;
    const std::array<double, 3> h = {1, -2, 3};
    const double s2 = s2_of(h);
    J.Arrays.DERIV = ksx::Array<double, 1>(300);
    kernel(h, s2, 3);
    const double d = J.Arrays.DERIV(n);
    double& v1 = P.Value(q[0], q[1]);
    double& v2 = P.Value(q[2], q[3]);
    const double a1 = v1, a2 = v2, dh = 1e-6;
    v1 = a1 + dh;
    v2 = a2 + 0.5 * dh;
    const double rp = kernel(h, s2, 3);
    v1 = a1 - dh;
    v2 = a2 - 0.5 * dh;
    const double rm = kernel(h, s2, 3);
    v1 = a1;
    v2 = a2;
    const double expected = (rp - rm) / (2 * dh);
    EXPECT_GT(std::abs(expected), 1e-4);
    EXPECT_NEAR(d, expected, 1e-5);
  }
}

}  // namespace
