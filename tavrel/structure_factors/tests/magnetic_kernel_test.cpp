// The magnetic kernels against direct summations of the moments: a body-centred two-site
// antiferromagnet in several descriptions (atoms in P1, a propagation vector in I 1 and I -1,
// basis functions, a nuclear and magnetic phase), an inversion that carries time reversal, a
// helix and a cone against a supercell; domains; derivatives of every parameter class against
// central differences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/structure_factors/magnetic_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;
using cd = std::complex<double>;
using V3 = std::array<double, 3>;
using CV3 = std::array<cd, 3>;

// <j0> of Mn2+ (A a B b C c D), used by the model and by the independent sums.
constexpr double J0[7] = {0.4220, 17.684, 0.5948, 6.005, 0.0043, -0.609, -0.0219};
double j0(double s2) {
  return J0[0] * std::exp(-J0[1] * s2) + J0[2] * std::exp(-J0[3] * s2) + J0[4] * std::exp(-J0[5] * s2) + J0[6];
}

struct Site {
  V3 r;
  V3 R{}, I{};  // real and imaginary parts (components along the unit cell axes)
  double occ = 1.0, biso = 0.0, magph = 0.0;
  int vek = 0;
};

// Phase 1 of jbt with the sites, magnetic matrix set 1 the identity for every operator given
// by its rotation code (the first operator the identity) and translation.
void magnetic_phase(int jbt, const V3& cell, const V3& angles, const std::vector<Site>& sites,
                    const std::vector<std::pair<int, V3>>& ops, int cen, int nlat) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Arrays.IHKL = ksx::Array<int, 2>(100, NPATT);
  J.Arrays.Mhv = ksx::Array<std::complex<double>, 2>(3, 100);
  J.Arrays.DERIV = ksx::Array<double, 1>(200);
  J.Control.Nref_Par = 0;
  J.Control.Cry = 0;
  Clear_Moments_Ready(J);
  KSX_Crystal_Metrics::set_crystal_cell(cell, angles, J.Control.Phase_Cells(1));
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Jbt = jbt;
  f.Nat = static_cast<int>(sites.size());
  f.Nsym = static_cast<int>(ops.size());
  f.Cen = cen;
  f.MagMat = 1;
  J.Reader.Cen_Lat_Factor(1) = nlat;
  for (std::size_t s = 0; s < ops.size(); ++s) {
    J.Reader.Sym_Op_Code(static_cast<int>(s) + 1, 1) = ops[s].first;
    for (int c = 0; c < 3; ++c) J.Reader.Sym_Op_Trans(c + 1, static_cast<int>(s) + 1, 1) = ops[s].second[c];
    J.Control.Phase_Model_Data(1).MagMat_Code[s][0] = 1;
    J.Control.Phase_Model_Data(1).MagMat_Phase[s][0] = 0.0;
  }
  J.Structure.N_Species(1) = 1;
  for (int i = 0; i < 7; ++i) J.Structure.Form_Values(i + 1, 1, 1) = J0[i];
  for (std::size_t j = 0; j < sites.size(); ++j) {
    const int a = static_cast<int>(j) + 1;
    const Site& s = sites[j];
    for (int c = 0; c < 3; ++c) {
      J.Control.Atom_Params.Value(a, 1 + c) = s.r[c];
      J.Control.Atom_Params.Value(a, 6 + c) = s.R[c];
      J.Control.Atom_Params.Value(a, 9 + c) = s.I[c];
    }
    J.Control.Atom_Params.Value(a, Slot_Biso) = s.biso;
    J.Control.Atom_Params.Value(a, Slot_Occ) = s.occ;
    J.Control.Atom_Params.Value(a, 12) = s.magph;
    J.Control.Atom_N_t(a) = 1;
    J.Control.Atom_Imag(a) = 1;
    J.Control.Atom_Ikv(a) = s.vek;
    J.Structure.Atom_Species(a, 2, 1) = 1;
  }
}

void one_vector(const V3& k, bool minus_k) {
  auto& J = job::Current();
  J.Control.Phase_Flags(1).Nvk = 1;
  for (int c = 0; c < 3; ++c) J.Control.Prop_Vectors.Value(c + 1, 1, 1) = k[c];
  J.Setup.KmK_Flag(1, 1) = minus_k ? 1 : 0;
}

double s2_of(const V3& h) {
  const auto& G = job::Current().Control.Phase_Cells(1).GR;
  double s = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += h[i] * G[i][j] * h[j];
  return s / 4.0;
}

double moment_value(const V3& h, int reflection = 1) {
  double v = 0.0;
  const auto& f = job::Current().Control.Phase_Flags(1);
  Calc_SF_Magnetic(job::Current(), 1, reflection, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2_of(h), v);
  return v;
}

// |M_perp|^2 of a structure-factor vector of Cartesian components in an orthogonal cell.
double perp2(const CV3& F, const V3& h, const V3& cell) {
  V3 q = {h[0] / cell[0], h[1] / cell[1], h[2] / cell[2]};
  const double qn = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  for (auto& x : q) x /= qn;
  cd dot = 0.0;
  for (int i = 0; i < 3; ++i) dot += F[i] * q[i];
  double t = 0.0;
  for (int i = 0; i < 3; ++i) t += std::norm(F[i] - dot * q[i]);
  return t;
}

// Direct sum over explicit moments (Cartesian = along the axes of an orthogonal cell) with
// positions in the cell of the kernel: per cell of that cell.
CV3 direct_sum(const std::vector<std::pair<V3, V3>>& moments, const V3& h, double per) {
  const double s2 = s2_of(h);
  CV3 F{};
  for (const auto& [r, m] : moments) {
    const double ph = 2.0 * M_PI * (h[0] * r[0] + h[1] * r[1] + h[2] * r[2]);
    const cd e(std::cos(ph), std::sin(ph));
    for (int i = 0; i < 3; ++i) F[i] += 0.2696 * j0(s2) * m[i] * e * per;
  }
  return F;
}

const V3 Tetragonal = {4.0, 4.0, 6.0};
const V3 Right = {90.0, 90.0, 90.0};
constexpr double Mz = 3.5;

// The antiferromagnet of +m at the origin and -m at the body centre, along c.
double afm_expected(const V3& h) {
  const bool odd = std::lround(h[0] + h[1] + h[2]) % 2 != 0;
  if (!odd) return 0.0;
  const double s2 = s2_of(h);
  const double cos_a = h[2] / Tetragonal[2] / (2.0 * std::sqrt(s2));
  const double amp = 2.0 * 0.2696 * Mz * j0(s2);
  return amp * amp * (1.0 - cos_a * cos_a);
}

const std::vector<V3> Afm_Reflections = {{1, 0, 0}, {0, 0, 1}, {1, 1, 1}, {2, 1, 0}, {1, 2, 2}, {3, 0, 2}, {1, 1, 0}, {2, 0, 0}};

TEST(MagneticKernel, BodyCentredAntiferromagnetInEveryDescription) {
  auto& J = job::Current();
  const std::pair<int, V3> identity = {1, {0, 0, 0}};
  for (const V3& h : Afm_Reflections) {
    // Two atoms in P1, no propagation vector.
    magnetic_phase(1, Tetragonal, Right, {{{0, 0, 0}, {0, 0, Mz}}, {{0.5, 0.5, 0.5}, {0, 0, -Mz}}}, {identity}, 1, 1);
    const double expected = afm_expected(h);
    EXPECT_NEAR(moment_value(h), expected, 1e-9 * (1 + expected)) << "P1 " << h[0] << h[1] << h[2];
    // The same in P -1 with both atoms and their inverted copies (the origin and the centre are
    // their own images: occupation 1/2).
    magnetic_phase(1, Tetragonal, Right, {{{0, 0, 0}, {0, 0, Mz}, {}, 0.5}, {{0.5, 0.5, 0.5}, {0, 0, -Mz}, {}, 0.5}},
                   {identity}, 2, 1);
    EXPECT_NEAR(moment_value(h), expected, 1e-9 * (1 + expected)) << "P-1 " << h[0] << h[1] << h[2];
    // One atom in I 1 and I -1 with k = (0 0 1): the reflections h = H + k of the I lattice.
    const bool odd = std::lround(h[0] + h[1] + h[2]) % 2 != 0;
    if (!odd) continue;
    const V3 H = {h[0], h[1], h[2] - 1.0};
    for (int cen : {1, 2}) {
      magnetic_phase(1, Tetragonal, Right, {{{0, 0, 0}, {0, 0, Mz}, {}, cen == 2 ? 0.5 : 1.0}},
                     {identity}, cen, 2);
      one_vector({0, 0, 1}, true);
      J.Arrays.IHKL(1, 1) = 1;
      EXPECT_NEAR(moment_value({H[0], H[1], H[2] + 1.0}), expected, 1e-9 * (1 + expected)) << "I cen " << cen;
      // The nuclear positions (no vector) receive no part of the Fourier components.
      J.Arrays.IHKL(1, 1) = 0;
      EXPECT_EQ(moment_value(H), 0.0);
    }
    // Basis functions: one vector along c, coefficient m, in I 1.
    magnetic_phase(1, Tetragonal, Right, {{{0, 0, 0}, {Mz, 0, 0}}}, {identity}, 1, 2);
    one_vector({0, 0, 1}, true);
    J.Control.Phase_Flags(1).Isy = -2;
    J.Control.Phase_Flags(1).N_Bas = 1;
    J.Reader.Basis_Functions(1) = {Operator_Basis{{{{0, 0, 1}}}, {{{0, 0, 0}}}}};
    J.Arrays.IHKL(1, 1) = 1;
    double v = 0.0;
    Calc_SF_Magnetic_Basis(J, 1, 1, 1, 1, 1, 0, 1, h, s2_of(h), v);
    EXPECT_NEAR(v, expected, 1e-9 * (1 + expected)) << "basis";
    // An imaginary coefficient gives the same intensity.
    J.Control.Phase_Flags(1).Basis_Imag[0] = 1;
    Clear_Moments_Ready(J);
    Calc_SF_Magnetic_Basis(J, 1, 1, 1, 1, 1, 0, 1, h, s2_of(h), v);
    EXPECT_NEAR(v, expected, 1e-9 * (1 + expected)) << "imaginary basis coefficient";
    // Basis functions of a nuclear and magnetic phase in I -1 (centric, the inversion without
    // time reversal): the same intensity, the centre counted once.
    magnetic_phase(10, Tetragonal, Right, {{{0, 0, 0}, {Mz, 0, 0}, {}, 0.5}}, {identity}, 2, 2);
    one_vector({0, 0, 1}, true);
    J.Control.Phase_Flags(1).Time_Reversal[0] = 1;
    J.Control.Phase_Flags(1).Time_Reversal[1] = 1;
    J.Control.Phase_Flags(1).Isy = -2;
    J.Control.Phase_Flags(1).N_Bas = 1;
    J.Reader.Basis_Functions(1) = {Operator_Basis{{{{0, 0, 1}}}, {{{0, 0, 0}}}}};
    J.Arrays.IHKL(1, 1) = 1;
    Calc_SF_Magnetic_Basis(J, 1, 1, 1, 1, 1, 0, 2, h, s2_of(h), v);
    EXPECT_NEAR(v, expected, 1e-9 * (1 + expected)) << "basis, Jbt 10 centric";
    // A nuclear and magnetic phase in I -1: the inversion without time reversal.
    magnetic_phase(10, Tetragonal, Right, {{{0, 0, 0}, {0, 0, Mz}, {}, 0.5}}, {identity}, 2, 2);
    one_vector({0, 0, 1}, true);
    J.Control.Phase_Flags(1).Time_Reversal[0] = 1;
    J.Control.Phase_Flags(1).Time_Reversal[1] = 1;
    J.Arrays.IHKL(1, 1) = 1;
    EXPECT_NEAR(moment_value(h), expected, 1e-9 * (1 + expected)) << "Jbt 10";
  }
}

// With Nsc < 0 a species among the pattern's entries scatters by its table, never by <j0>:
// a one-point table gives its value everywhere; an entry without points gives its first value
// up to its first abscissa and no factor beyond it.
TEST(MagneticKernel, TabulatedSpeciesUsesItsTableAlsoWithoutPoints) {
  auto& J = job::Current();
  const V3 h = {1, 0, 0};
  struct Case {
    int points;
    double first_s, first_value;
    double factor;  // form factor in place of <j0>
  };
  for (const Case c : {Case{1, 100.0, 0.75, 0.75}, Case{0, 100.0, 0.6, 0.0}, Case{0, 1.0e6, 0.6, 0.6}}) {
    magnetic_phase(1, Tetragonal, Right, {{{0, 0, 0}, {0, 0, Mz}}, {{0.5, 0.5, 0.5}, {0, 0, -Mz}}},
                   {{1, {0, 0, 0}}}, 1, 1);
    J.Control.Nsc(1) = -1;
    J.Structure.Form_Points(1, 1) = c.points;
    J.Structure.Form_S(1, 1, 1) = c.first_s;
    J.Structure.Form_Values(1, 1, 1) = c.first_value;
    const double ratio = c.factor / j0(s2_of(h));
    EXPECT_NEAR(moment_value(h), afm_expected(h) * ratio * ratio, 1e-9) << c.points << " " << c.first_s;
    J.Control.Nsc(1) = 0;
    J.Structure.Form_Points(1, 1) = 0;
    J.Structure.Form_S(1, 1, 1) = 0.0;
  }
}

// An atom without a magnetic species scatters with form factor 0: of the antiferromagnet's two
// sites, the one left scatters alone (its own moment, not half of the pair's).
TEST(MagneticKernel, AtomWithoutMagneticSpeciesHasNoFormFactor) {
  auto& J = job::Current();
  const V3 h = {1, 0, 0};
  magnetic_phase(1, Tetragonal, Right, {{{0, 0, 0}, {0, 0, Mz}}, {{0.5, 0.5, 0.5}, {0, 0, -Mz}}},
                 {{1, {0, 0, 0}}}, 1, 1);
  const double pair = moment_value(h);
  J.Structure.Atom_Species(2, 2, 1) = 0;
  const double alone = moment_value(h);
  J.Structure.Atom_Species(1, 2, 1) = 0;
  const double none = moment_value(h);
  J.Structure.Atom_Species(1, 2, 1) = J.Structure.Atom_Species(2, 2, 1) = 1;
  EXPECT_NEAR(alone, pair / 4.0, 1e-9 * pair);  // one of two equal amplitudes
  EXPECT_EQ(none, 0.0);
}

TEST(MagneticKernel, InversionWithTimeReversalPairsOppositeMoments) {
  auto& J = job::Current();
  const V3 r = {0.13, 0.27, 0.08};
  const V3 m = {1.0, -2.0, 2.5};
  const V3 mm = {-1.0, 2.0, -2.5};
  for (const V3& h : std::vector<V3>{{1, 0, 0}, {1, 2, 1}, {0, 1, 3}, {2, 1, 1}}) {
    // Explicit pair (r, m) and (-r, -m) in P1.
    magnetic_phase(1, Tetragonal, Right, {{r, m}, {{-r[0], -r[1], -r[2]}, mm}}, {{1, {0, 0, 0}}}, 1, 1);
    const double pair = moment_value(h);
    const double expected = perp2(direct_sum({{r, m}, {{-r[0], -r[1], -r[2]}, mm}}, h, 1.0), h, Tetragonal);
    EXPECT_NEAR(pair, expected, 1e-9 * (1 + expected));
    // One atom of a nuclear and magnetic phase in P -1 whose inversion reverses time.
    magnetic_phase(10, Tetragonal, Right, {{r, m}}, {{1, {0, 0, 0}}}, 2, 1);
    J.Control.Phase_Flags(1).Time_Reversal[0] = 1;
    J.Control.Phase_Flags(1).Time_Reversal[1] = -1;
    EXPECT_NEAR(moment_value(h), expected, 1e-9 * (1 + expected)) << h[0] << h[1] << h[2];
    // Without time reversal the pair carries equal moments.
    J.Control.Phase_Flags(1).Time_Reversal[1] = 1;
    const double same = perp2(direct_sum({{r, m}, {{-r[0], -r[1], -r[2]}, m}}, h, 1.0), h, Tetragonal);
    EXPECT_NEAR(moment_value(h), same, 1e-9 * (1 + same));
  }
}

// A helix along c with incommensurate k against a supercell of 5 cells (k = 1/5 closes it).
TEST(MagneticKernel, HelixAgainstSupercell) {
  auto& J = job::Current();
  const double kz = 0.2, m = 2.0;
  const int N = 5;
  std::vector<std::pair<V3, V3>> moments;  // positions in units of the small cell
  const V3 r = {0.1, 0.2, 0.3};
  for (int l = 0; l < N; ++l) {
    const double a = 2.0 * M_PI * kz * l;
    moments.push_back({{r[0], r[1], r[2] + l}, {m * std::cos(a), m * std::sin(a), 0.0}});
  }
  for (const V3& H : std::vector<V3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, -1}, {2, 1, 1}}) {
    const V3 h = {H[0], H[1], H[2] + kz};
    // Complex moments: Mr = Mi = m, Theta = 0 (the plane is x-y).
    magnetic_phase(1, Tetragonal, Right, {{r, {m, m, 0.0}}}, {{1, {0, 0, 0}}}, 1, 1);
    const double expected = perp2(direct_sum(moments, h, 1.0 / N), h, Tetragonal);
    J.Control.Phase_Flags(1).Hel = 2;
    one_vector({0, 0, kz}, false);
    J.Arrays.IHKL(1, 1) = 1;
    double v = 0.0;
    Calc_SF_Magnetic_Complex(J, 1, 1, 1, 1, 1, 0, 1, h, s2_of(h), v);
    EXPECT_NEAR(v, expected, 1e-9 * (1 + expected)) << "complex " << H[0] << H[1] << H[2];
    // The same helix by components: R along x, I along y, Fourier factor 1/2.
    magnetic_phase(1, Tetragonal, Right, {{r, {m, 0, 0}, {0, m, 0}}}, {{1, {0, 0, 0}}}, 1, 1);
    one_vector({0, 0, kz}, false);
    J.Arrays.IHKL(1, 1) = 1;
    EXPECT_NEAR(moment_value(h), expected, 1e-9 * (1 + expected)) << "components";
    // The interaction vector (times m = 1) is perpendicular to Q and its squared length is the
    // value.
    Mag_Vector mp{};
    magnetic_phase(1, Tetragonal, Right, {{r, {m, m, 0.0}}}, {{1, {0, 0, 0}}}, 1, 1);
    J.Control.Phase_Flags(1).Hel = 2;
    one_vector({0, 0, kz}, false);
    J.Arrays.IHKL(1, 1) = 1;
    Calc_SF_Magnetic_Complex(J, 1, 1, 1, 1, 1, 0, 1, h, s2_of(h), v, false, nullptr, &mp);
    cd dot = 0.0;
    double len = 0.0;
    for (int i = 0; i < 3; ++i) dot += mp[i] * (h[i] / Tetragonal[i]), len += std::norm(mp[i]);
    EXPECT_NEAR(std::abs(dot), 0.0, 1e-12);
    EXPECT_NEAR(len, v, 1e-9 * (1 + v));
    // Changing Chi turns the moments in their plane: the intensity stays.
    magnetic_phase(1, Tetragonal, Right, {{r, {m, m, 37.0}}}, {{1, {0, 0, 0}}}, 1, 1);
    J.Control.Phase_Flags(1).Hel = 2;
    one_vector({0, 0, kz}, false);
    J.Arrays.IHKL(1, 1) = 1;
    Calc_SF_Magnetic_Complex(J, 1, 1, 1, 1, 1, 0, 1, h, s2_of(h), v);
    EXPECT_NEAR(v, expected, 1e-9 * (1 + expected)) << "chi";
  }
}

// A cone of structure type 5: axis along (Phi 30, Theta 50), half-angle 35, against a supercell.
TEST(MagneticKernel, ConeAgainstSupercell) {
  auto& J = job::Current();
  const double kz = 0.25, M = 3.0, psi = 35.0 * M_PI / 180.0, phase = 0.1;
  const double Phi = 30.0 * M_PI / 180.0, Th = 50.0 * M_PI / 180.0;
  const V3 u = {std::sin(Th) * std::cos(Phi), std::sin(Th) * std::sin(Phi), std::cos(Th)};
  // Two unit vectors perpendicular to u.
  V3 e1 = {std::cos(Th) * std::cos(Phi), std::cos(Th) * std::sin(Phi), -std::sin(Th)};
  V3 e2 = {u[1] * e1[2] - u[2] * e1[1], u[2] * e1[0] - u[0] * e1[2], u[0] * e1[1] - u[1] * e1[0]};
  const int N = 4;
  const V3 r = {0.2, 0.1, 0.35};
  std::vector<std::pair<V3, V3>> moments;
  for (int l = 0; l < N; ++l) {
    const double a = 2.0 * M_PI * (kz * l + phase);
    V3 m{};
    for (int i = 0; i < 3; ++i) m[i] = M * (std::cos(psi) * u[i] + std::sin(psi) * (std::cos(a) * e1[i] + std::sin(a) * e2[i]));
    moments.push_back({{r[0], r[1], r[2] + l}, m});
  }
  magnetic_phase(5, Tetragonal, Right, {{r, {M, 35.0, 0.1}}}, {{1, {0, 0, 0}}}, 1, 1);
  J.Control.Atom_Params.Value(1, 9) = 30.0;
  J.Control.Atom_Params.Value(1, 10) = 50.0;
  one_vector({0, 0, kz}, false);
  for (const V3& H : std::vector<V3>{{1, 0, 0}, {0, 1, 1}, {1, 1, 2}, {2, 0, 1}}) {
    for (int n : {0, 1}) {
      const V3 h = {H[0], H[1], H[2] + (n == 1 ? kz : 0.0)};
      const double expected = perp2(direct_sum(moments, h, 1.0 / N), h, Tetragonal);
      double v = 0.0;
      Calc_SF_Magnetic_J5(J, 1, 1, 1, 0, 1, 0, 1, {int(H[0]), int(H[1]), int(H[2])}, h, s2_of(h), v, n);
      EXPECT_NEAR(v, expected, 1e-9 * (1 + expected)) << "n " << n << " " << H[0] << H[1] << H[2];
    }
  }
}

// The cone axis is the first atom's: a code on the axis angles of another atom of the phase
// gets no derivative, as those angles take no part in the value.
TEST(MagneticKernel, ConeAxisDerivativeGoesToTheFirstAtomOnly) {
  auto& J = job::Current();
  magnetic_phase(5, Tetragonal, Right, {{{0.2, 0.1, 0.35}, {3.0, 35.0, 0.1}}, {{0.6, 0.4, 0.1}, {2.0, 20.0, 0.3}}},
                 {{1, {0, 0, 0}}}, 1, 1);
  one_vector({0, 0, 0.25}, false);
  for (int a : {1, 2}) {
    J.Control.Atom_Params.Value(a, 9) = 30.0;
    J.Control.Atom_Params.Value(a, 10) = 50.0;
    J.Control.Atom_Params.Num(a, 9) = a;
    J.Control.Atom_Params.Code(a, 9) = 1.0;
  }
  J.Control.Nref_Par = 2;
  for (int n : {0, 1}) {
    const V3 h = {1, 0, 1 + 0.25 * n};
    J.Arrays.DERIV(1) = J.Arrays.DERIV(2) = 0.0;
    double v = 0.0;
    Calc_SF_Magnetic_J5(J, 1, 1, 1, 0, 2, 0, 1, {1, 0, 1}, h, s2_of(h), v, n);
    EXPECT_NE(J.Arrays.DERIV(1), 0.0) << "n " << n;
    EXPECT_EQ(J.Arrays.DERIV(2), 0.0) << "n " << n;
  }
}

TEST(MagneticKernel, DomainsAndTheStoredVector) {
  const V3 h = {1, 2, 1};
  magnetic_phase(1, Tetragonal, Right, {{{0.1, 0.2, 0.3}, {1.0, 2.0, 0.5}}}, {{1, {0, 0, 0}}}, 1, 1);
  const double plain = moment_value(h);
  Magnetic_Domain_Arg id;
  id.mode = 'T';
  double v = 0.0;
  Calc_SF_Magnetic(job::Current(), 1, 1, 1, 1, 1, 0, 1, h, s2_of(h), v, false, &id);
  EXPECT_NEAR(v, plain, 1e-12);
  // A fourfold about c as a domain: the structure turned equals the indices turned back.
  Magnetic_Domain_Arg rot;
  rot.P = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  rot.shift = V3{0.0, 0.0, 0.0};
  double turned = 0.0;
  Calc_SF_Magnetic(job::Current(), 1, 1, 1, 1, 1, 0, 1, h, s2_of(h), turned, false, &rot);
  const V3 m = {1.0, 2.0, 0.5};
  const V3 pr = {-0.2, 0.1, 0.3}, pm = {-m[1], m[0], m[2]};
  const double expected = perp2(direct_sum({{pr, pm}}, h, 1.0), h, Tetragonal);
  EXPECT_NEAR(turned, expected, 1e-9 * (1 + expected));
  // Two equal domains average to the mean of the two structures.
  EXPECT_NEAR(0.5 * (plain + turned), 0.5 * (perp2(direct_sum({{{0.1, 0.2, 0.3}, m}}, h, 1.0), h, Tetragonal) + expected), 1e-9);
  // The stored vector is the structure-factor vector (times m = 1 here).
  moment_value(h);
  const CV3 F = direct_sum({{{0.1, 0.2, 0.3}, m}}, h, 1.0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(job::Current().Arrays.Mhv(i + 1, 1) - F[i]), 0.0, 1e-9);
  // A moment along the scattering vector gives nothing.
  magnetic_phase(1, Tetragonal, Right, {{{0.1, 0.2, 0.3}, {0.0, 0.0, 2.0}}}, {{1, {0, 0, 0}}}, 1, 1);
  EXPECT_NEAR(moment_value({0, 0, 1}), 0.0, 1e-12);
}

// The Fourier factor, the sign of k and the vectors an atom's moment belongs to.
TEST(MagneticKernel, PropagationVectorRules) {
  auto& J = job::Current();
  const V3 h = {1.5, 0.0, 0.5};
  const auto phase = [&](int nvk, bool augmented, int vek) {
    auto& current_job = job::Current();
    magnetic_phase(1, Tetragonal, Right, {{{0.1, 0.2, 0.3}, {1.0, 2.0, 0.5}, {}, 1.0, 0.0, 0.0, vek}}, {{1, {0, 0, 0}}}, 1, 1);
    current_job.Control.Phase_Flags(1).Nvk = nvk;
    current_job.Control.Minus_K_Flag(1) = augmented ? "Y" : "N";
    for (int j = 1; j <= nvk; ++j) current_job.Setup.KmK_Flag(j, 1) = 0;
  };
  // k equivalent to -k: the factor 1 without Hel, 1/2 with Hel = 1.
  phase(1, false, 0);
  J.Setup.KmK_Flag(1, 1) = 1;
  J.Arrays.IHKL(1, 1) = 1;
  const double full = moment_value(h);
  J.Control.Phase_Flags(1).Hel = 1;
  EXPECT_NEAR(moment_value(h), 0.25 * full, 1e-12 * full);
  J.Setup.KmK_Flag(1, 1) = 0;
  J.Control.Phase_Flags(1).Hel = 0;
  EXPECT_NEAR(moment_value(h), 0.25 * full, 1e-12 * full);
  // An atom of Vek = -1 belongs to vectors 1 and 2 of a plain list, 1 and 1 + N of a list
  // completed with -k (N = Nvk / 2); Vek = 2 to vector 2 alone.
  struct Case {
    int nvk;
    bool augmented;
    int vek, n;
    bool contributes;
  };
  for (const Case& c : std::vector<Case>{{3, false, -1, 1, true},  {3, false, -1, 2, true},  {3, false, -1, 3, false},
                                        {4, true, -1, 1, true},   {4, true, -1, 3, true},   {4, true, -1, 2, false},
                                        {3, false, 2, 2, true},   {3, false, 2, 1, false},  {3, false, 0, 3, true}}) {
    phase(c.nvk, c.augmented, c.vek);
    J.Arrays.IHKL(1, 1) = c.n;
    EXPECT_EQ(moment_value(h) > 0.0, c.contributes) << c.nvk << " " << c.augmented << " " << c.vek << " " << c.n;
  }
  // The sign of k: reflections of the second half of a completed list take the magnetic phase
  // with +1, the first half with -1; the value of a single atom does not change with it, the
  // relative phase of two atoms does.
  for (int n : {1, 2}) {
    magnetic_phase(1, Tetragonal, Right, {{{0.0, 0.0, 0.0}, {0, 2.0, 0}, {}, 1.0, 0.0, 0.0}, {{0.0, 0.0, 0.0}, {0, 2.0, 0}, {}, 1.0, 0.0, 0.125}},
                   {{1, {0, 0, 0}}}, 1, 1);
    J.Control.Phase_Flags(1).Nvk = 2;
    J.Control.Minus_K_Flag(1) = "Y";
    J.Arrays.IHKL(1, 1) = n;
    moment_value(h);
    // F = f w m (1 + e^{2 pi i sigma 0.125}): the imaginary part has the sign of sigma.
    EXPECT_EQ(J.Arrays.Mhv(2, 1).imag() > 0.0, n == 2) << n;
  }
}

TEST(MagneticKernel, RefinedMagneticPhaseIsReducedOnce) {
  auto& J = job::Current();
  magnetic_phase(1, Tetragonal, Right, {{{0, 0, 0}, {1, 0, 0}, {}, 1.0, 0.0, 1.25}, {{0.5, 0, 0}, {1, 0, 0}, {}, 1.0, 0.0, -0.75}},
                 {{1, {0, 0, 0}}}, 1, 1);
  J.Control.Atom_Params.Num(1, 12) = 1;
  J.Control.Atom_Params.Num(2, 12) = 2;
  moment_value({1, 0, 0});
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 12), 0.25);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(2, 12), -0.75);
}

// The variants of annealing and simulation read the form factors from the atom-reflection
// table (second column of VAR, a row of nat entries per reflection) and give the twins' values.
TEST(MagneticKernel, TabulatedFormFactorVariantsEqualTheirTwins) {
  auto& J = job::Current();
  const V3 h = {1.13, 0.0, 2.29};
  for (bool basis : {false, true}) {
    magnetic_phase(1, Tetragonal, Right, {{{0.1, 0.2, 0.3}, {1.0, 2.0, 0.5}, {0.3, 0, 1}}, {{0.6, 0.1, 0.7}, {-1.0, 0.5, 2.0}}},
                   {{1, {0, 0, 0}}, {2, {0.5, 0, 0.5}}}, 1, 1);
    J.Control.Phase_Model_Data(1).MagMat_Code[1][0] = -2;
    one_vector({0.13, 0.0, 0.29}, false);
    if (basis) {
      J.Control.Phase_Flags(1).Isy = -2;
      J.Control.Phase_Flags(1).N_Bas = 2;
      const std::vector<std::array<double, 3>> r = {{1, 0, 0}, {0, 0.5, 1}}, i = {{0, 1, 0}, {0, 0, 0}};
      J.Reader.Basis_Functions(1) = {Operator_Basis{{r}, {i}}, Operator_Basis{{r}, {i}}};
    }
    const int reflection = 3, table_ref = 5;  // rows (table_ref - r) = 2: entries 5 and 6
    J.Arrays.IHKL(reflection, 1) = 1;
    J.Arrays.VAR = ksx::Array<double, 2>(10, 2);
    const double f = j0(s2_of(h));
    J.Arrays.VAR(5, 2) = f;
    J.Arrays.VAR(6, 2) = f;
    double twin = 0.0, tab = 0.0;
    if (basis) {
      Calc_SF_Magnetic_Basis(J, 1, reflection, 1, 2, 2, 0, 1, h, s2_of(h), twin);
      Calc_SF_Magnetic_Basis_Pol(J, 1, table_ref, reflection, 1, 2, 2, 0, 1, h, s2_of(h), tab);
    } else {
      Calc_SF_Magnetic(J, 1, reflection, 1, 2, 2, 0, 1, h, s2_of(h), twin);
      Calc_SF_Magnetic_Pol(J, 1, table_ref, reflection, 1, 2, 2, 0, 1, h, s2_of(h), tab);
    }
    EXPECT_GT(twin, 0.0);
    EXPECT_NEAR(tab, twin, 1e-12 * twin) << (basis ? "basis" : "moments");
  }
}

// The moment variant with the table prepares its moments apart from the other kernels: a
// complex-moment kernel run on the same phase in the same cycle (before or after it) neither
// lends it its components nor takes the variant's.
TEST(MagneticKernel, TabulatedMomentVariantPreparesItsOwnMoments) {
  auto& J = job::Current();
  const V3 h = {1.13, 0.0, 2.29};
  magnetic_phase(1, Tetragonal, Right, {{{0.1, 0.2, 0.3}, {1.0, 2.0, 0.5}, {30, 40, 1}}, {{0.6, 0.1, 0.7}, {-1.0, 0.5, 2.0}, {20, 60, 0}}},
                 {{1, {0, 0, 0}}, {2, {0.5, 0, 0.5}}}, 1, 1);
  one_vector({0.13, 0.0, 0.29}, false);
  const int reflection = 3, table_ref = 3;
  J.Arrays.IHKL(reflection, 1) = 1;
  J.Arrays.VAR = ksx::Array<double, 2>(10, 2);
  J.Arrays.VAR(1, 2) = J.Arrays.VAR(2, 2) = j0(s2_of(h));
  const auto pol = [&] {
    double v = 0.0;
    Calc_SF_Magnetic_Pol(J, 1, table_ref, reflection, 1, 2, 2, 0, 1, h, s2_of(h), v);
    return v;
  };
  const auto complex = [&] {
    double v = 0.0;
    Calc_SF_Magnetic_Complex(J, 1, reflection, 1, 2, 2, 0, 1, h, s2_of(h), v);
    return v;
  };
  Clear_Moments_Ready(J);
  const double pol_alone = pol();
  Clear_Moments_Ready(J);
  const double complex_alone = complex();
  ASSERT_GT(pol_alone, 0.0);
  ASSERT_GT(std::abs(complex_alone - pol_alone), 1e-3 * pol_alone);  // the two read the moments differently
  EXPECT_NEAR(pol(), pol_alone, 1e-12 * pol_alone);  // after the complex kernel
  Clear_Moments_Ready(J);
  pol();
  EXPECT_NEAR(complex(), complex_alone, 1e-12 * complex_alone);  // after the variant
}

// ---- Derivatives ----

struct Deriv_Row {
  std::string name;
  int kind;  // 0 components, 1 spherical, 2 complex, 3 basis, 4 cone, 5 time-reversed inversion
  int atom, slot;
  double step;
};

void PrintTo(const Deriv_Row& r, std::ostream* os) { *os << r.name; }

// A monoclinic cell, two atoms, two operators (a twofold with a magnetic matrix of its own and
// a phase), an incommensurate vector; betas on the first atom.
void derivative_model(int kind) {
  auto& J = job::Current();
  const V3 cell = {5.1, 6.3, 7.2}, ang = {90.0, 104.0, 90.0};
  const std::vector<std::pair<int, V3>> ops = {{1, {0, 0, 0}}, {2, {0.5, 0, 0.5}}};
  if (kind == 4) {
    magnetic_phase(5, cell, ang, {{{0.11, 0.23, 0.31}, {2.5, 30.0, 0.13}, {}, 0.9, 0.4}, {{0.61, 0.13, 0.77}, {1.8, 55.0, 0.41}, {}, 1.0, 0.7}}, {{1, {0, 0, 0}}}, 1, 1);
    J.Control.Atom_Params.Value(1, 9) = 40.0;
    J.Control.Atom_Params.Value(1, 10) = 65.0;
    one_vector({0.1, 0.0, 0.3}, false);
    return;
  }
  const int jbt = kind == 1 ? -1 : kind == 5 ? 10 : 1;
  std::vector<Site> sites = {{{0.11, 0.23, 0.31}, {1.2, -0.7, 2.1}, {0.3, 0.9, -0.4}, 0.9, 0.4, 0.13},
                             {{0.61, 0.13, 0.77}, {-0.5, 1.4, 0.8}, {1.1, 0.2, 0.6}, 1.0, 0.7, 0.41}};
  if (kind == 1) {  // modulus and angles
    sites[0].R = {2.2, 35.0, 70.0};
    sites[0].I = {1.3, 120.0, 40.0};
    sites[1].R = {1.7, -20.0, 110.0};
    sites[1].I = {0.9, 60.0, 80.0};
  }
  if (kind == 2) {  // Mr Mi Chi / Phi Theta
    sites[0].R = {2.2, 1.4, 25.0};
    sites[0].I = {40.0, 65.0, 0.0};
    sites[1].R = {1.7, 0.8, -30.0};
    sites[1].I = {110.0, 20.0, 0.0};
  }
  if (kind == 3) {
    sites[0].R = {1.3, -0.6, 0.0};
    sites[1].R = {0.7, 0.0, 0.0};
    sites[1].I = {0.0, 0.0, 0.9};  // C6 in slot 11
  }
  magnetic_phase(jbt, cell, ang, sites, kind == 5 ? std::vector<std::pair<int, V3>>{{1, {0, 0, 0}}} : ops,
                 kind == 5 ? 2 : 1, 1);
  if (kind == 5) {
    J.Control.Phase_Flags(1).Time_Reversal[0] = 1;
    J.Control.Phase_Flags(1).Time_Reversal[1] = -1;
  }
  J.Control.Phase_Model_Data(1).MagMat_Code[1][0] = -2;
  J.Control.Phase_Model_Data(1).MagMat_Phase[1][0] = 0.17;
  const double betas[6] = {0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003};
  if (kind != 3)
    for (int q = 0; q < 6; ++q) J.Control.Atom_Params.Value(1, Slot_Beta + q) = betas[q];
  one_vector({0.13, 0.0, 0.29}, false);
  if (kind == 2) J.Control.Phase_Flags(1).Hel = 2;
  if (kind == 3) {
    J.Control.Phase_Flags(1).Isy = -2;
    J.Control.Phase_Flags(1).N_Bas = 7;
    J.Control.Phase_Flags(1).Basis_Imag[1] = 1;
    J.Control.Atom_Params.Value(1, 13) = 0.8;  // C7
    std::vector<std::array<double, 3>> r1 = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, -1, 0.5}};
    std::vector<std::array<double, 3>> i1 = {{0, 0.5, 0}, {0, 0, 0}, {0.3, 0, 0}, {0, 0, 0}, {0, 0.2, 0}, {0, 0, 0}, {0.1, 0.1, 0}};
    std::vector<std::array<double, 3>> r2 = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-1, 1, 0}, {0, 1, -1}, {-1, 0, -1}, {-1, -1, -0.5}};
    J.Reader.Basis_Functions(1) = {Operator_Basis{{r1}, {i1}}, Operator_Basis{{r2}, {i1}}};
  }
}

double model_value(int kind, const V3& h) {
  auto& J = job::Current();
  double v = 0.0;
  const auto& f = J.Control.Phase_Flags(1);
  J.Arrays.IHKL(1, 1) = kind == 4 ? 1 : 1;
  const double s2 = s2_of(h);
  switch (kind) {
    case 2: Calc_SF_Magnetic_Complex(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2, v); break;
    case 3: Calc_SF_Magnetic_Basis(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2, v); break;
    case 4: {
      const V3 k = {0.1, 0.0, 0.3};
      Calc_SF_Magnetic_J5(J, 1, 1, 1, 0, f.Nat, 0, 1, {int(std::lround(h[0] - k[0])), int(std::lround(h[1] - k[1])), int(std::lround(h[2] - k[2]))}, h, s2, v);
      break;
    }
    default: Calc_SF_Magnetic(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2, v); break;
  }
  return v;
}

class MagneticDerivatives : public ::testing::TestWithParam<Deriv_Row> {};

TEST_P(MagneticDerivatives, AgreeWithCentralDifferences) {
  auto& J = job::Current();
  const Deriv_Row& r = GetParam();
  derivative_model(r.kind);
  J.Control.Nref_Par = 1;
  J.Control.Atom_Params.Num(r.atom, r.slot) = 1;
  J.Control.Atom_Params.Code(r.atom, r.slot) = 1.0;
  const V3 k = r.kind == 4 ? V3{0.1, 0.0, 0.3} : V3{0.13, 0.0, 0.29};
  double largest = 0.0;
  for (const V3& H : std::vector<V3>{{1, 0, 0}, {0, 1, 1}, {1, 2, -1}, {2, 1, 1}, {-1, 1, 2}}) {
    const V3 h = {H[0] + k[0], H[1] + k[1], H[2] + k[2]};
    J.Arrays.DERIV(1) = 0.0;
    Clear_Moments_Ready(J);
    model_value(r.kind, h);
    const double analytic = J.Arrays.DERIV(1);
    double& x = J.Control.Atom_Params.Value(r.atom, r.slot);
    const double x0 = x;
    x = x0 + r.step;
    Clear_Moments_Ready(J);
    const double up = model_value(r.kind, h);
    x = x0 - r.step;
    Clear_Moments_Ready(J);
    const double down = model_value(r.kind, h);
    x = x0;
    const double numeric = (up - down) / (2.0 * r.step);
    largest = std::max(largest, std::abs(numeric));
    EXPECT_NEAR(analytic, numeric, 1e-5 * (1.0 + std::abs(numeric))) << r.name << " at " << H[0] << H[1] << H[2];
  }
  EXPECT_GT(largest, 1e-6) << r.name << ": the value does not depend on the parameter";
}

INSTANTIATE_TEST_SUITE_P(
    EveryClass, MagneticDerivatives,
    ::testing::Values(
        Deriv_Row{"x", 0, 1, 1, 1e-6}, Deriv_Row{"z", 0, 2, 3, 1e-6}, Deriv_Row{"Biso", 0, 1, 4, 1e-5},
        Deriv_Row{"Occ", 0, 2, 5, 1e-5}, Deriv_Row{"Rx", 0, 1, 6, 1e-5}, Deriv_Row{"Rz", 0, 2, 8, 1e-5},
        Deriv_Row{"Iy", 0, 1, 10, 1e-5}, Deriv_Row{"MagPh", 0, 2, 12, 1e-6},
        Deriv_Row{"beta11", 0, 1, 13, 1e-6}, Deriv_Row{"beta13", 0, 1, 17, 1e-6},
        Deriv_Row{"beta33_complex", 2, 1, 15, 1e-6},
        Deriv_Row{"Rm", 1, 1, 6, 1e-5}, Deriv_Row{"Rphi", 1, 1, 7, 1e-4}, Deriv_Row{"Rtheta", 1, 2, 8, 1e-4},
        Deriv_Row{"Im", 1, 2, 9, 1e-5}, Deriv_Row{"Iphi", 1, 1, 10, 1e-4}, Deriv_Row{"Itheta", 1, 1, 11, 1e-4},
        Deriv_Row{"Mr", 2, 1, 6, 1e-5}, Deriv_Row{"Mi", 2, 2, 7, 1e-5}, Deriv_Row{"Chi", 2, 1, 8, 1e-4},
        Deriv_Row{"Phi", 2, 2, 9, 1e-4}, Deriv_Row{"Theta", 2, 1, 10, 1e-4}, Deriv_Row{"x_complex", 2, 1, 2, 1e-6},
        Deriv_Row{"MagPh_complex", 2, 1, 12, 1e-6},
        Deriv_Row{"C1", 3, 1, 6, 1e-5}, Deriv_Row{"C2_imaginary", 3, 1, 7, 1e-5}, Deriv_Row{"C6", 3, 2, 11, 1e-5},
        Deriv_Row{"C7", 3, 1, 13, 1e-5}, Deriv_Row{"x_basis", 3, 2, 1, 1e-6}, Deriv_Row{"Occ_basis", 3, 1, 5, 1e-5},
        Deriv_Row{"MagPh_basis", 3, 2, 12, 1e-6},
        Deriv_Row{"moment_cone", 4, 1, 6, 1e-5}, Deriv_Row{"psi_cone", 4, 2, 7, 1e-4}, Deriv_Row{"phase_cone", 4, 2, 8, 1e-6},
        Deriv_Row{"axis_phi_cone", 4, 1, 9, 1e-4}, Deriv_Row{"axis_theta_cone", 4, 1, 10, 1e-4}, Deriv_Row{"y_cone", 4, 1, 2, 1e-6},
        Deriv_Row{"x_reversed_inversion", 5, 1, 1, 1e-6}, Deriv_Row{"Ry_reversed_inversion", 5, 2, 7, 1e-5},
        Deriv_Row{"MagPh_reversed_inversion", 5, 1, 12, 1e-6}),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
