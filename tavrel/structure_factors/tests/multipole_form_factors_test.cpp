// Radial integrals against quadrature of independently normalised orbitals; orbital,
// multipole and hybrid form factors against hand values, their invariances and central
// differences of every parameter; the spherical MPOL form factor.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "multipole_test_support.h"
#include "refine_support/ksx_harmonics.h"
#include "tavrel/structure_factors/multipole_detail.h"
#include "tavrel/messages.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace multipole_tests;
// Bohr radius in angstrom. It turns a charge or an exponent given per Bohr radius into one per
// angstrom, the unit of r and 1/Q here.
constexpr double a0 = 0.52917725;

// Gives 1 for 0 and for negative arguments, which ends the recursion. The result is a double, so
// large factorials lose digits instead of overflowing an integer.
double fact(int n) { return n <= 1 ? 1.0 : n * fact(n - 1); }

// Simpson's rule over [0, rmax].
double simpson(const std::function<double(double)>& f, double rmax, int n = 20000) {
  // n must be even, since the weights run 1, 4, 2, ..., 4, 1. The integrand is also evaluated at r
  // = 0 and must be finite there.
  const double h = rmax / n;
  double s = f(0.0) + f(rmax);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * f(i * h);
  return s * h / 3.0;
}

// Textbook hydrogen-like R_nl (angstrom^-3/2) through the associated Laguerre polynomial.
double hydrogen_R(int n, int l, double Z, double r) {
  const double rho = 2.0 * Z * r / (n * a0);
  // Makes the integral of R^2 r^2 equal to 1. For n = 1, l = 0 the root is 2 (Z/a0)^1.5, the
  // familiar 1s prefactor. Needs n > l, or the factorial argument goes negative.
  const double N = std::sqrt(std::pow(2.0 * Z / (n * a0), 3) * fact(n - l - 1) / (2.0 * n * fact(n + l)));
  return N * std::exp(-rho / 2) * std::pow(rho, l) * std::assoc_laguerre(n - l - 1, 2 * l + 1, rho);
}

// Here n is the power of r itself, not the principal quantum number: n = 1 is r e^(-zr), the 2p
// shape. The prefactor follows from the integral of r^(2n+2) e^(-2zr) being (2n+2)!/(2z)^(2n+3).
double slater_R(int n, double z, double r) {
  return std::pow(2 * z, n + 1.5) / std::sqrt(fact(2 * n + 2)) * std::pow(r, n) * std::exp(-z * r);
}

double jl(int L, double x) { return std::sph_bessel(static_cast<unsigned>(L), x); }

struct Hydro_Case {
  int n, l;
  double Z, Q;
};

TEST(RadialIntegrals, HydrogenLikeMatchQuadratureAndDifferences) {
  const Hydro_Case cases[] = {{3, 2, 3.0, 2.0}, {4, 2, 2.5, 3.0}, {2, 1, 1.8, 4.0}, {4, 3, 4.0, 5.0},
                              {3, 0, 2.0, 1.5}, {5, 3, 6.0, 7.5}};
  for (const Hydro_Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + "," + std::to_string(c.l));
    // The square of an orbital of order l carries only even harmonics up to 2l, so entry i of V
    // and D belongs to <j_2i> and l + 1 entries suffice.
    const int lmax = 2 * c.l;
    std::vector<double> V(c.l + 1), D(c.l + 1), Vp(c.l + 1), Vm(c.l + 1), W(c.l + 1);
    Hydrogenic_Radial_Integrals(job::Current(), c.n, c.l, lmax, c.Z, c.Q, V, D);
    // R^2 falls as e^(-2Zr/(n a0)), which has reached e^-120 here, so cutting the integral off
    // adds no visible error. Scaling with n/Z keeps the number of Simpson steps per decay length
    // alike for the cases.
    const double rmax = 60.0 * c.n * a0 / c.Z;
    for (int i = 0; i <= c.l; ++i) {
      const double q = simpson([&](double r) { const double R = hydrogen_R(c.n, c.l, c.Z, r); return R * R * jl(2 * i, c.Q * r) * r * r; }, rmax);
      EXPECT_NEAR(V[i], q, 1e-8);
    }
    // Central differences in Z check the analytic derivative D. W only receives the derivatives of
    // the shifted calls, which are not used.
    const double h = 1e-5;
    Hydrogenic_Radial_Integrals(job::Current(), c.n, c.l, lmax, c.Z + h, c.Q, Vp, W);
    Hydrogenic_Radial_Integrals(job::Current(), c.n, c.l, lmax, c.Z - h, c.Q, Vm, W);
    for (int i = 0; i <= c.l; ++i) EXPECT_NEAR(D[i], (Vp[i] - Vm[i]) / (2 * h), 1e-6);
    // At Q = 0, j0 is 1 everywhere, so the first integral is just the norm of the orbital.
    Hydrogenic_Radial_Integrals(job::Current(), c.n, c.l, lmax, c.Z, 0.0, V, D);
    EXPECT_NEAR(V[0], 1.0, 1e-12);
  }
}

TEST(RadialIntegrals, SlaterAndSpOverlapMatchQuadrature) {
  const struct { int n; double z, Q; } sl[] = {{1, 2.0, 3.0}, {2, 3.5, 5.0}, {3, 4.0, 8.0}, {5, 6.0, 2.0}};
  for (const auto& c : sl) {
    // Orders up to 2n + 1 (an orbital r^n carries harmonics up to that order).
    const int lmax = std::min(4, 2 * c.n), no = lmax / 2 + 1;
    // Power 1 gives lmax 2 and compares two orders; powers 2, 3 and 5 give lmax 4 and three
    // orders. The arrays keep three entries either way, and the loops stop at no.
    std::vector<double> V(3), D(3), Vp(3), Vm(3), W(3);
    Slater_Radial_Integrals(c.n, lmax, c.z, c.Q, V, D);
    for (int i = 0; i < no; ++i) {
      // R^2 contains e^(-2zr), which is e^-80 at the upper limit 40/z, far below the tolerance
      // even with the r^12 of power 5.
      const double q = simpson([&](double r) { const double R = slater_R(c.n, c.z, r); return R * R * jl(2 * i, c.Q * r) * r * r; }, 40.0 / c.z);
      EXPECT_NEAR(V[i], q, 1e-9) << c.n;
    }
    Slater_Radial_Integrals(c.n, lmax, c.z + 1e-5, c.Q, Vp, W);
    Slater_Radial_Integrals(c.n, lmax, c.z - 1e-5, c.Q, Vm, W);
    for (int i = 0; i < no; ++i) EXPECT_NEAR(D[i], (Vp[i] - Vm[i]) / 2e-5, 1e-6);
  }
  const struct { int n; double zp, zs, Q; } sp[] = {{2, 2.0, 1.5, 3.0}, {3, 4.0, 3.0, 5.0}, {4, 5.0, 6.0, 2.0}};
  for (const auto& c : sp) {
    // One overlap value but two derivatives: D[0] with respect to the p charge and D[1] with
    // respect to the s charge, matching the order of the arguments.
    std::vector<double> V(1), D(2), Vp(1), Vm(1), W(2);
    Hydrogenic_SP_Overlap(job::Current(), c.n, c.zp, c.zs, c.Q, V, D);
    // The product of an s and a p function is a pure dipole, so only j1 enters. The range follows
    // the smaller charge, whose function decays more slowly.
    const double q = simpson([&](double r) { return hydrogen_R(c.n, 0, c.zs, r) * hydrogen_R(c.n, 1, c.zp, r) * jl(1, c.Q * r) * r * r; },
                             60.0 * c.n * a0 / std::min(c.zp, c.zs));
    EXPECT_NEAR(V[0], q, 1e-8) << c.n;
    Hydrogenic_SP_Overlap(job::Current(), c.n, c.zp + 1e-5, c.zs, c.Q, Vp, W);
    Hydrogenic_SP_Overlap(job::Current(), c.n, c.zp - 1e-5, c.zs, c.Q, Vm, W);
    EXPECT_NEAR(D[0], (Vp[0] - Vm[0]) / 2e-5, 1e-6);
    Hydrogenic_SP_Overlap(job::Current(), c.n, c.zp, c.zs + 1e-5, c.Q, Vp, W);
    Hydrogenic_SP_Overlap(job::Current(), c.n, c.zp, c.zs - 1e-5, c.Q, Vm, W);
    EXPECT_NEAR(D[1], (Vp[0] - Vm[0]) / 2e-5, 1e-6);
  }
}

TEST(RadialIntegrals, OrdersTablesAndInvalidInput) {
  // Filled with 7 so that entries the routine must set to zero cannot pass merely by having
  // started at zero.
  std::vector<double> V(3, 7.0), D(3, 7.0);
  Slater_Radial_Integrals(2, 0, 3.0, 2.0, V, D);  // lmax 0: only the first order
  EXPECT_GT(V[0], 0.0);
  EXPECT_EQ(V[1], 0.0);
  EXPECT_EQ(D[2], 0.0);
  // A negative lmax asks for no order at all, and the whole of both arrays must come back as zero.
  Slater_Radial_Integrals(2, -2, 3.0, 2.0, V, D);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(V[i] + D[i], 0.0);

  reset_phase({5, 5, 5});
  // Four groups of seven coefficients A a B b C c D, one group for each of <j0>, <j2>, <j4> and
  // <j6>.
  const double c[28] = {0.4, 11.0, 0.5, 4.0, 0.1, 1.0, 0.02, 1.1, 9.0, 0.5, 3.0, 0.3, 1.0, 0.01,
                        0.7, 8.0, 0.2, 2.0, 0.1, 1.5, 0.0, 0.3, 7.0, 0.1, 3.0, 0.2, 2.0, 0.0};
  for (int i = 0; i < 28; ++i) tavrel::job::Current().Structure.Form_Values(i + 1, 2, 1) = c[i];
  std::vector<double> T(4, 9.0), TD(4, 9.0);
  // With s2 = 0 the exponentials are 1, so <j0> is A + B + C + D = 1.02. The higher orders carry a
  // factor s2 and vanish.
  Tabulated_Radial_Integrals(job::Current(), 1, 2, 0.0, T, TD);
  EXPECT_DOUBLE_EQ(T[0], 0.4 + 0.5 + 0.1 + 0.02);
  EXPECT_EQ(T[1] + T[2] + T[3] + TD[0], 0.0);
  Tabulated_Radial_Integrals(job::Current(), 1, 2, 0.25, T, TD);
  // The leading 0.25 is the s2 factor of the orders above <j0>; the value comes to about 0.149.
  EXPECT_NEAR(T[1], 0.25 * (1.1 * std::exp(-9.0 * 0.25) + 0.5 * std::exp(-3.0 * 0.25) + 0.3 * std::exp(-0.25) + 0.01), 1e-14);

  // Each entry is n, l, Z. The first breaks n > l with 3 and 3, the second has a valid shell but a
  // negative charge. The test n == l below therefore picks the expected message.
  for (auto bad : {std::array<double, 3>{3, 3, 2.0}, std::array<double, 3>{3, 1, -1.0}}) {
    try {
      Hydrogenic_Radial_Integrals(job::Current(), static_cast<int>(bad[0]), static_cast<int>(bad[1]), 2, bad[2], 1.0, V, D);
      ADD_FAILURE() << "no stop";
    } catch (const Program_Stop& s) {
      EXPECT_EQ(s.Text, bad[0] == bad[1] ? " Invalid n in hydrogen-like radial function"
                                         : "Zeff smaller or equal zero in hydrogen-like radial function");
    }
  }
}

// ---- Form factors ----

// Unscaled form factor of atom 1 along u (local frame) at s2.
std::array<double, 2> ff(double s2, const std::array<double, 3>& u, FF_Derivs* dr = nullptr, FF_Derivs* di = nullptr) {
  // Starting from zero means that an atom type matched by none of the branches yields a zero form
  // factor.
  double re = 0, im = 0;
  // The kind comes from the run state, so set_atom must have run first. Calling the kinds directly
  // bypasses Calc_Multipole_Terms, hence no factor 0.2696 and no dropping of derivatives of
  // unrefined parameters.
  const std::string t = tavrel::job::Current().Control.Atom_Typ(1);
  if (t == "DIPO") Calc_Dipo_FormFactor(job::Current(), 1, 1, s2, u, re, im, dr, di);
  if (t == "QUAD") Calc_Quad_FormFactor(job::Current(), 1, 1, s2, u, re, im, dr, di);
  if (t == "HXAP") Calc_Hxap_FormFactor(job::Current(), 1, 1, s2, u, re, im, dr, di);
  if (t == "MULT") Calc_Mult_FormFactor(job::Current(), 1, s2, u, re, im, dr, di);
  if (t == "DISP") Calc_Disp_FormFactor(job::Current(), 1, s2, u, re, im, dr, di);
  return {re, im};
}

// Slater radial integrals <j_0>, <j_2>, ... of power n, exponent z at s2.
std::vector<double> slater_j(int n, double z, double s2, int l) {
  // Entry i is <j_2i>. Q is 4 pi sqrt(s2), so s2 = 0.09 gives Q = 4 pi 0.3 = 3.77 per angstrom.
  std::vector<double> V(l + 1), D(l + 1);
  Slater_Radial_Integrals(n, 2 * l, z, 4 * M_PI * std::sqrt(s2), V, D);
  return V;
}

TEST(OrbitalFormFactors, SingleOrbitalsAlongTheirAxesGiveTheHandValues) {
  const double s2 = 0.09, z = 3.0;
  reset_phase({6, 6, 6});
  // p_z: along z <j0> - 2<j2>, along x <j0> + <j2>.
  set_atom(1, "DIPO", {0.8, 0, 0, 0, 1.0, 0, z}, {0, -2});
  // The factor of <j2> is -5 times the mean of P2 over the orbital, which is 2/5 for p_z, giving
  // -2 along z. Along x, P2(0) = -1/2 turns this into +1.
  auto j = slater_j(2, z, s2, 1);
  EXPECT_NEAR(ff(s2, {0, 0, 1})[0], 0.8 * (j[0] - 2 * j[1]), 1e-7);
  EXPECT_NEAR(ff(s2, {1, 0, 0})[0], 0.8 * (j[0] + j[1]), 1e-7);
  // d_z2 along z.
  reset_phase({6, 6, 6});
  set_atom(1, "QUAD", {1.0, 0, 0, 0, 0, 0, 0, 0, 1.0, 0, z}, {0, -2});
  j = slater_j(2, z, s2, 2);
  // The same rule with order 4, whose sign is positive: the means of P2 and P4 over d_z2 are both
  // 2/7, so the factors are -5 * 2/7 and 9 * 2/7.
  EXPECT_NEAR(ff(s2, {0, 0, 1})[0], j[0] - 10.0 / 7 * j[1] + 18.0 / 7 * j[2], 1e-7);
  // f with m = 0 along z; at Q = 0 a hydrogen-like orbital gives Occ whatever the amplitudes.
  reset_phase({6, 6, 6});
  set_atom(1, "HXAP", {1.3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0, 0, z}, {0, -3});
  j = slater_j(3, z, s2, 3);
  // For m = 0 the means of P2, P4 and P6 are 4/15, 2/11 and 100/429; multiplied by 5, 9 and 13
  // with alternating signs they give the three factors.
  EXPECT_NEAR(ff(s2, {0, 0, 1})[0], 1.3 * (j[0] - 4.0 / 3 * j[1] + 18.0 / 11 * j[2] - 100.0 / 33 * j[3]), 1e-7);
  reset_phase({6, 6, 6});
  set_atom(1, "HXAP", {1.3, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 5.0}, {0, 4});
  EXPECT_NEAR(ff(0.0, {0.3, 0.4, 0.5})[0], 1.3, 1e-10);
  // A p orbital circulating about z (p_x + i p_y) has no azimuthal dependence.
  reset_phase({6, 6, 6});
  set_atom(1, "DIPO", {1.0, 0.7, 0.7, 90, 0, 0, z}, {0, -2});
  // These directions share z = 1 and horizontal length 1, so they differ only in azimuth and the
  // result must not change.
  EXPECT_NEAR(ff(s2, {1, 0, 1})[0], ff(s2, {0, 1, 1})[0], 1e-10);
  EXPECT_NEAR(ff(s2, {1, 0, 1})[0], ff(s2, {-0.6, 0.8, 1.0})[0], 1e-10);
}

TEST(OrbitalFormFactors, GauntCoefficientsOfTheDensity) {
  // d orbitals: F of an orbital picks P_LM; compare coefficient values through their ratio to
  // the monopole at a point where one harmonic dominates is indirect, so check the quoted
  // values of the p orbital table instead: P_22c of p_x alone is 0.2185097, P_20 -0.12615664.
  const double s2 = 0.04, z = 2.5;
  reset_phase({6, 6, 6});
  set_atom(1, "DIPO", {1.0, 1.0, 0, 0, 0, 0, z}, {0, -1});
  const auto j = slater_j(1, z, s2, 1);
  const std::array<double, 3> u = {0.48, 0.6, 0.64};
  const double y20 = KSX_Harmonics::Real_Spher_Harmonic(2, 0, 1, u);
  const double y22 = KSX_Harmonics::Real_Spher_Harmonic(2, 2, 1, u);
  // The minus sign is i^2 for the order 2 terms. The monopole coefficient is 1/sqrt(4 pi), so its
  // squared value times 4 pi leaves <j0> with factor 1.
  const double hand = 4 * M_PI * (0.28209479 * 0.28209479 * j[0] - j[1] * (-0.12615664 * y20 + 0.2185097 * y22));
  EXPECT_NEAR(ff(s2, u)[0], hand, 1e-7);
}

// The density coefficients quoted for checking (c cosine type, s sine type).
TEST(OrbitalFormFactors, GauntTableHoldsTheQuotedCoefficients) {
  using multipole_detail::gaunt_table;
  using multipole_detail::Harm;
  // Returns the position of a harmonic in the list, or -1 if it is absent; the ASSERT below stops
  // such a value from being used as an index.
  auto find = [](const std::vector<Harm>& v, Harm h) {
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i].l == h.l && v[i].m == h.m && v[i].p == h.p) return static_cast<int>(i);
    return -1;
  };
  // l selects the table, i and j are the two orbital harmonics, d is the harmonic of the density
  // and g the expected coefficient.
  struct Case {
    int l;
    Harm i, j, d;
    double g;
  };
  // Harmonics are written l, m, p with p = 1 for cosine and -1 for sine. The density m is the sum
  // or difference of the orbital ones: 3 and 2 give 5. A cosine times a sine gives a sine, as in
  // the 6 4 case.
  const Case cases[] = {{2, {2, 2, 1}, {2, 2, 1}, {2, 0, 1}, -0.1802238}, {2, {2, 2, 1}, {2, 2, 1}, {4, 4, 1}, 0.2384136},
                        {2, {2, 1, 1}, {2, 0, 1}, {4, 1, 1}, 0.2207281}, {2, {2, 0, 1}, {2, 0, 1}, {4, 0, 1}, 0.2417955},
                        {3, {3, 3, 1}, {3, 3, 1}, {6, 6, 1}, 0.2548006}, {3, {3, 3, 1}, {3, 2, 1}, {6, 5, 1}, 0.1801712},
                        {3, {3, 2, 1}, {3, 2, -1}, {6, 4, -1}, 0.1881827}, {3, {3, 1, 1}, {3, 0, 1}, {6, 1, 1}, 0.2217755},
                        {1, {1, 1, 1}, {1, 1, 1}, {2, 2, 1}, 0.2185097}, {1, {1, 1, 1}, {1, 0, 1}, {2, 1, 1}, 0.2185097}};
  for (const Case& c : cases) {
    const auto& T = gaunt_table(c.l);
    const int i = find(T.orb, c.i), j = find(T.orb, c.j), d = find(T.dens, c.d);
    ASSERT_TRUE(i >= 0 && j >= 0 && d >= 0);
    EXPECT_NEAR(T.at(i, j, d), c.g, 2e-7) << c.l << " " << c.d.l << c.d.m;
  }
}

TEST(OrbitalFormFactors, NormalisationPhasesAndZeroNorm) {
  auto& J = tavrel::job::Current();
  const double s2 = 0.12;
  const std::array<double, 3> u = {0.2, -0.5, 0.84};
  reset_phase({6, 6, 6});
  std::vector<double> p = {0.9, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 4.0};
  set_atom(1, "HXAP", p, {0, -3});
  FF_Derivs dr, di;
  const double f1 = ff(s2, u, &dr, &di)[0];
  // The amplitudes are normalised, so a common factor does not change the form factor. By Euler's
  // theorem the sum of amplitude times derivative is then zero. The slots listed are the seven
  // amplitudes; the even slots from 22 on hold phases.
  double euler = 0;
  for (int s : {20, 21, 23, 25, 27, 29, 31}) euler += J.Control.Atom_Params.Value(1, s) * dr(s);
  EXPECT_NEAR(euler, 0.0, 1e-10);
  for (int s : {20, 21, 23, 25, 27, 29, 31}) J.Control.Atom_Params.Value(1, s) *= 3.0;
  J.Control.Atom_Params.Value(1, 22) = 400;  // 40 + 360
  // This call must come before the next check, because computing the form factor also reduces the
  // stored phase from 400 to 40.
  EXPECT_NEAR(ff(s2, u)[0], f1, 1e-12);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 22), 40.0);
  // A negative phase within one turn keeps its sign; it is not shifted to 330.
  J.Control.Atom_Params.Value(1, 24) = -30;
  ff(s2, u);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 24), -30.0);
  for (int s : {20, 21, 23, 25, 27, 29, 31}) J.Control.Atom_Params.Value(1, s) = 0.0;
  // Stale values in slots outside the parameters of this kind (19 to 33) show that the derivative
  // arrays are cleared entirely, even when the norm is zero and no form factor is formed.
  dr(40) = di(3) = 5.0;
  const auto z = ff(s2, u, &dr, &di);
  EXPECT_EQ(z[0], 0.0);
  EXPECT_EQ(z[1], 0.0);
  for (int s = 1; s <= 64; ++s) EXPECT_EQ(dr(s) + di(s), 0.0);
  // Tabulated radial model: no Zeff dependence.
  reset_phase({6, 6, 6});
  set_atom(1, "HXAP", p, {0, 2});
  // A negative species number points to the tabulated magnetic ion with that number, here column 1
  // of Form_Values filled on the next line.
  J.Structure.Atom_Species(1, 2, 1) = -1;
  for (int i = 1; i <= 28; ++i) J.Structure.Form_Values(i, 1, 1) = 0.1 * i;
  ff(s2, u, &dr, &di);
  // Slot 33 is the last of the 15 parameters starting at 19, the radial exponent. The population
  // in slot 19 must still have a derivative.
  EXPECT_EQ(dr(33), 0.0);
  EXPECT_NE(dr(19), 0.0);
}

TEST(MultipoleFormFactors, MultAndDispHandCases) {
  auto& J = tavrel::job::Current();
  const double s2 = 0.1;
  reset_phase({6, 6, 6});
  // MULT with only the first monopole: 4 pi A d00 <j0>, real and isotropic.
  std::vector<double> p(32, -1.0);
  // All other slots stay at -1, and a negative exponent switches its group off, so only the first
  // population and exponent matter.
  p[0] = 0.7;
  p[1] = 4.0;
  set_atom(1, "MULT", p, {2, 2, 2, 2, 2, 2});
  // MULT exponents are given per Bohr radius: 4.0 becomes about 7.56 per angstrom.
  const double zeta = 4.0 / a0;
  // The radial density r^2 e^(-zeta r) is normalised by zeta^(n+3)/(n+2)!, which is zeta^5/24 for
  // power 2. Unlike the orbital kinds, this is a density and not the square of a radial function.
  const double j0 = std::pow(zeta, 5) / 24.0 * KSX_Harmonics::Slater_Bessel_Integral(2, 0, zeta, 4 * M_PI * std::sqrt(s2));
  const auto f = ff(s2, {0.3, 0.4, 0.86});
  EXPECT_NEAR(f[0], 0.7 * j0, 1e-7);  // 4 pi d00 = 1 (to the table's digits)
  EXPECT_EQ(f[1], 0.0);
  EXPECT_NEAR(ff(s2, {1, 0, 0})[0], f[0], 1e-12);
  // All exponents negative: nothing; an exponent of 0 contributes nothing either.
  for (int s : {20, 22, 26, 32, 40, 50}) J.Control.Atom_Params.Value(1, s) = -1.0;
  EXPECT_EQ(ff(s2, {0, 0, 1})[0], 0.0);
  J.Control.Atom_Params.Value(1, 20) = 0.0;
  EXPECT_EQ(ff(s2, {0, 0, 1})[0], 0.0);

  // DISP: phases reduced and stored; no s amplitude -> no imaginary part; pure s -> spherical.
  reset_phase({6, 6, 6});
  set_atom(1, "DISP", {1.0, 0.5, 0.4, 370, 0.3, -10, 0.0, 0, 3.0, 2.0}, {2, 1, -1});
  // Must precede the phase checks: the call itself writes 370 back as 10 and leaves -10 as it is.
  auto g = ff(s2, {0.3, 0.5, 0.81});
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 22), 10.0);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 24), -10.0);
  EXPECT_EQ(g[1], 0.0);
  // Clears the three p amplitudes. The s amplitude of 2 is normalised away, so the result is <j0>
  // of the s function with population 1.
  J.Control.Atom_Params.Value(1, 20) = J.Control.Atom_Params.Value(1, 21) = J.Control.Atom_Params.Value(1, 23) = 0.0;
  J.Control.Atom_Params.Value(1, 25) = 2.0;
  g = ff(s2, {0.3, 0.5, 0.81});
  EXPECT_NEAR(g[0], slater_j(1, 2.0, s2, 0)[0], 1e-10);
  EXPECT_EQ(g[1], 0.0);
  // Slater s exponent below 1e-4 with the p exponent above it: the s-p term still gets its
  // exponent derivative.
  const double zs = 5e-5, step = 1e-7;
  set_atom(1, "DISP", {1.0, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 3.0, zs}, {2, 1, -1});
  FF_Derivs dr, di;
  ff(s2, {0.3, 0.5, 0.81}, &dr, &di);
  // The step is 1/500 of the exponent, so both shifted exponents stay positive and below 1e-4.
  J.Control.Atom_Params.Value(1, 28) = zs + step;
  // The imaginary part holds the s-p cross term, the part of interest here.
  const double up = ff(s2, {0.3, 0.5, 0.81})[1];
  J.Control.Atom_Params.Value(1, 28) = zs - step;
  const double down = ff(s2, {0.3, 0.5, 0.81})[1];
  const double numeric = (up - down) / (2 * step);
  // The tolerance below is relative to this value, so a zero would let a missing derivative pass.
  EXPECT_NE(numeric, 0.0);
  EXPECT_NEAR(di(28), numeric, 1e-4 * std::abs(numeric));
}

// Every form-factor parameter of each kind against central differences, through the dispatch.
struct Deriv_Case {
  std::string typ;
  std::vector<double> p;
  // Trailing integers left out of the braces are zero. The meaning depends on the kind: radial
  // power or shell, with the third entry of DISP selecting its model.
  std::array<int, 6> ints;
};

TEST(MultipoleFormFactors, DerivativesOfEveryParameterMatchCentralDifferences) {
  auto& J = tavrel::job::Current();
  const std::vector<Deriv_Case> cases = {
      {"DIPO", {0.9, 0.5, 0.4, 30, 0.3, -70, 3.0}, {0, -2}},
      {"DIPO", {0.9, 0.5, 0.4, 30, 0.3, -70, 2.5}, {0, 3}},
      {"QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 3.5}, {0, -2}},
      {"QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 4.5}, {0, 3}},
      {"HXAP", {0.9, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 4.0}, {0, -3}},
      {"HXAP", {0.9, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 9.0}, {0, 4}},
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 3.0, 2.0}, {1, 1, -1}},
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 3.0, 2.0}, {2, 2, 0}},
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 3.0, 2.0}, {3, 2, 0}},
      {"DISP", {1.1, 0.5, 0.4, 30, 0.3, -70, 0.6, 20, 3.0, 2.5}, {2, 4, 5}},
      {"HXAP", {0.9, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 4.0}, {0, -2}},
      {"QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 3.5}, {0, -1}},
      {"MULT", {0.6, 3.0, 0.3, 4.0, 0.2, -0.1, 0.3, 3.5, 0.1, 0.2, -0.3, 0.25, 0.05, 4.0, 0.1, -0.2, 0.05,
                0.3, 0.1, 0.02, -0.1, 4.5, 0.1, 0.05, -0.1, 0.2, 0.3, -0.05, 0.1, 0.02, 0.15, 5.0},
       {2, 4, 3, 4, 4, 5}},
  };
  const std::array<double, 3> u = {0.36, -0.48, 0.8};
  const double s2 = 0.11;
  for (const Deriv_Case& c : cases) {
    SCOPED_TRACE(c.typ + " " + std::to_string(c.ints[1]) + std::to_string(c.ints[2]));
    reset_phase({6, 6, 6});
    set_atom(1, c.typ, c.p, c.ints);
    // Parameters occupy consecutive slots from 19: the 7 of DIPO end at slot 25, the 32 of MULT at
    // slot 50.
    const int last = 18 + static_cast<int>(c.p.size());
    // A nonzero number marks a parameter as refined. Without it the dispatch would return a zero
    // derivative and the comparison would fail.
    for (int s = 19; s <= last; ++s) J.Control.Atom_Params.Num(1, s) = s;
    FF_Derivs dr, di, w1, w2;
    double re = 0, im = 0;
    Calc_Multipole_Terms(job::Current(), 1, 1, s2, u, re, im, &dr, &di);
    for (int s = 19; s <= last; ++s) {
      const double v = J.Control.Atom_Params.Value(1, s);
      // The step grows with the parameter: a phase of -70 moves by 7e-4, an amplitude of 0.3 by
      // 1e-5. Phases are shifted in degrees, so their analytic derivatives must be per degree too.
      const double h = 1e-5 * std::max(1.0, std::abs(v));
      double rp, ip, rm, imm;
      J.Control.Atom_Params.Value(1, s) = v + h;
      Calc_Multipole_Terms(job::Current(), 1, 1, s2, u, rp, ip, &w1, &w2);
      J.Control.Atom_Params.Value(1, s) = v - h;
      Calc_Multipole_Terms(job::Current(), 1, 1, s2, u, rm, imm, &w1, &w2);
      // Restored before the next slot is varied, so that each difference changes one parameter
      // only.
      J.Control.Atom_Params.Value(1, s) = v;
      EXPECT_NEAR(dr(s), (rp - rm) / (2 * h), 1e-5) << "slot " << s;
      EXPECT_NEAR(di(s), (ip - imm) / (2 * h), 1e-5) << "slot " << s;
    }
  }
}

TEST(MultipoleFormFactors, DispatchScalesAndDropsFixedParameters) {
  auto& J = tavrel::job::Current();
  reset_phase({6, 6, 6});
  set_atom(1, "QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 3.5}, {0, -2});
  // Slot 29 is the exponent of QUAD, the eleventh parameter. It is the only one marked as refined.
  J.Control.Atom_Params.Num(1, 29) = 7;
  FF_Derivs dr, di, d0, d1;
  double re, im, r0, i0;
  const std::array<double, 3> u = {0, 0.6, 0.8};
  Calc_Multipole_Terms(job::Current(), 1, 1, 0.1, u, re, im, &dr, &di);
  Calc_Quad_FormFactor(job::Current(), 1, 1, 0.1, u, r0, i0, &d0, &d1);
  EXPECT_NEAR(re, 0.2696 * r0, 1e-14);
  EXPECT_NEAR(dr(29), 0.2696 * d0(29), 1e-14);
  EXPECT_EQ(dr(19), 0.0);  // not refined
  J.Control.Atom_Typ(1) = "OCTU";
  // Reset so that the value left by QUAD cannot remain; the check shows that an OCTU atom
  // contributes nothing.
  re = im = 0.0;
  Calc_Multipole_Terms(job::Current(), 1, 1, 0.1, u, re, im, &dr, &di);
  EXPECT_EQ(re, 0.0);
}

// p, d and f orbitals with a tabulated radial model take the ion named by their label, which
// the scattering tables enter as for MPOL; a Slater or hydrogen-like model needs no ion.
TEST(OrbitalFormFactors, TabulatedRadialModelUsesTheIonOfTheScatteringTables) {
  auto& J = tavrel::job::Current();
  reset_phase({6, 6, 6});
  J.Control.Phase_Flags(1).Nat = 3;
  J.Control.Phase_Flags(1).Jbt = 10;
  const std::vector<double> f = {1.3, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 0.2, 30, 0.4, 70, 5.0};
  // For these kinds a positive integer up to the orbital order (here 3 for f) selects the
  // tabulated model, a larger one a hydrogen-like shell, and a negative one a Slater power.
  set_atom(1, "HXAP", f, {0, 3});
  set_atom(2, "QUAD", {0.8, 0.3, 0.2, 40, -0.5, 10, 0.1, 100, 0.6, 200, 3.5}, {0, 2});
  set_atom(3, "DIPO", {0.9, 0.5, 0.4, 30, 0.3, -70, 3.0}, {0, -2});
  J.Control.Atom_Label(1) = "Fe3a", J.Control.Atom_Label(2) = "Fe3b", J.Control.Atom_Label(3) = "Co2";
  Set_Scattering_Tables(job::Current(), 1, 1, 3, 0, 3, 1);
  // The table setup stores the ion as a negative species number, so the sign is turned to get the
  // column. The ASSERT keeps a missing entry from being used as an index.
  const int k = -J.Structure.Atom_Species(1, 2, 1);
  ASSERT_GE(k, 1);
  // The code is M plus the upper-case ion from the label; the trailing letter of Fe3a is dropped,
  // which is why Fe3b finds the same species.
  EXPECT_EQ(J.Structure.Species_Code(k, 1), "MFE3");
  EXPECT_EQ(J.Structure.Atom_Species(2, 2, 1), -k);  // the same ion again adds no species
  EXPECT_EQ(J.Structure.Atom_Species(3, 2, 1), 0);   // Slater model
  // At Q = 0 the tabulated <j0> is A + B + C + D (about 1 for an ion), the higher orders vanish.
  const double j0 = J.Structure.Form_Values(1, k, 1) + J.Structure.Form_Values(3, k, 1) + J.Structure.Form_Values(5, k, 1) + J.Structure.Form_Values(7, k, 1);
  EXPECT_NEAR(j0, 1.0, 0.02);
  const std::array<double, 3> u = {0.36, -0.48, 0.8};
  double re = 0, im = 0;
  Calc_Hxap_FormFactor(job::Current(), 1, 1, 0.0, u, re, im);
  // At Q = 0 the amplitudes and phases drop out, leaving the population 1.3 times the tabulated
  // <j0>. The direct call carries no factor 0.2696.
  EXPECT_NEAR(re, 1.3 * j0, 1e-6);
  // An ion without tables stops the run as for MPOL.
  reset_phase({6, 6, 6});
  J.Control.Phase_Flags(1).Nat = 1;
  J.Control.Phase_Flags(1).Jbt = 1;
  set_atom(1, "HXAP", f, {0, 1});
  J.Control.Atom_Label(1) = "Xq1";
  try {
    Set_Scattering_Tables(job::Current(), 1, 1, 1, 0, 3, 1);
    FAIL() << "no stop";
  } catch (const Program_Stop& s) {
    EXPECT_EQ(s.Text, " Some scattering coefficients NOT FOUND");
  }
}

TEST(MpolFormFactor, CombinationOfTheTabulatedIntegrals) {
  auto& J = tavrel::job::Current();
  reset_phase({5, 5, 5});
  // Coefficient i is 0.05 i, so an expected value can be written from its index alone.
  for (int i = 1; i <= 28; ++i) J.Structure.Form_Values(i, 3, 1) = 0.05 * i;
  set_atom(1, "MPOL", {2.0, 0.5, 0.2, 0.1});
  double f;
  // Preset to a nonzero value so that the check proves the call sets it.
  int status = 7;
  Calc_Exp_FormFactor(job::Current(), 1, 3, 1, 0.0, f, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(f, 0.2696 * 2.0 * (0.05 + 0.15 + 0.25 + 0.35), 1e-14);
  const double s2 = 0.2;
  // Group grp starts at coefficient 7 grp + 1, so g(1) for <j2> uses coefficients 8 to 14. The
  // factor s2 is left out here and applied in the expected value.
  auto g = [&](int grp) {
    auto c = [&](int i) { return 0.05 * (7 * grp + i); };
    return c(1) * std::exp(-c(2) * s2) + c(3) * std::exp(-c(4) * s2) + c(5) * std::exp(-c(6) * s2) + c(7);
  };
  FF_Derivs dF, W;
  // A stale value in the second derivative array, which must come back cleared.
  W(5) = 3.0;
  // Only the <j2> weight in slot 20 is refined; the <j0> weight in slot 19 has no number and so
  // must give a zero derivative.
  J.Control.Atom_Params.Num(1, 20) = 4;
  Calc_Exp_FormFactor(job::Current(), 1, 3, 1, s2, f, status, &dF, &W);
  EXPECT_NEAR(f, 0.2696 * (2.0 * g(0) + s2 * (0.5 * g(1) + 0.2 * g(2) + 0.1 * g(3))), 1e-14);
  EXPECT_NEAR(dF(20), 0.2696 * s2 * g(1), 1e-14);
  EXPECT_EQ(dF(19), 0.0);
  EXPECT_EQ(W(5), 0.0);
}

}  // namespace
