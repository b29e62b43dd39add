// Form factors of shaped objects: ellipsoids, cylinders, boxes and spheres against numerical
// Fourier transforms of the bodies (Gauss-Legendre quadrature), scattering vectors along the
// object axes included; orientation by the three angles; the fixed codes; and the derivatives of
// every object parameter through the structure-factor kernel against central differences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "refine_support/ksx_harmonics.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/object_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/file_units.h"

namespace {

using namespace tavrel;
namespace CS = KSX_Crystallographic_Symmetry;
namespace RU = KSX_Reflections_Utilities;
using cd = std::complex<double>;

// Gauss-Legendre nodes and weights on [a, b].
struct Rule {
  std::vector<double> x, w;
};
Rule gauss(int n, double a, double b) {
  Rule r;
  for (int i = 1; i <= n; ++i) {
    double z = std::cos(M_PI * (i - 0.25) / (n + 0.5)), dp = 0.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1.0);
      const double dz = p1 / dp;
      z -= dz;
      if (std::abs(dz) < 1e-15) break;
    }
    r.x.push_back(0.5 * (b - a) * z + 0.5 * (a + b));
    r.w.push_back((b - a) / ((1.0 - z * z) * dp * dp));
  }
  return r;
}

// Integral of exp(i q.r) over a body given in coordinates (u, v, t) on [0,1]^2 x [0, 2pi]
// (t periodic) by its point and Jacobian.
double transform(const std::array<double, 3>& q,
                 const std::function<std::array<double, 4>(double, double, double)>& body) {
  const Rule a = gauss(48, 0.0, 1.0), b = gauss(48, 0.0, 1.0);
  const int nt = 96;
  cd sum = 0.0;
  for (std::size_t i = 0; i < a.x.size(); ++i)
    for (std::size_t j = 0; j < b.x.size(); ++j)
      for (int k = 0; k < nt; ++k) {
        const auto p = body(a.x[i], b.x[j], 2 * M_PI * k / nt);
        sum += a.w[i] * b.w[j] * (2 * M_PI / nt) * p[3] * std::polar(1.0, q[0] * p[0] + q[1] * p[1] + q[2] * p[2]);
      }
  return sum.real();
}
// Spheroid of equatorial radius R and polar radius e R along z.
double spheroid(const std::array<double, 3>& q, double R, double e) {
  return transform(q, [&](double r, double c, double t) {
    const double ct = 2 * c - 1, st = std::sqrt(1 - ct * ct), rr = r * R;
    return std::array<double, 4>{rr * st * std::cos(t), rr * st * std::sin(t), e * rr * ct, 2 * e * R * R * R * r * r};
  });
}
// Cylinder of radius R along z, z from -H to H.
double cylinder(const std::array<double, 3>& q, double R, double H) {
  return transform(q, [&](double r, double z, double t) {
    return std::array<double, 4>{r * R * std::cos(t), r * R * std::sin(t), (2 * z - 1) * H, 2 * H * R * R * r};
  });
}
// Box of half-edges L (the third coordinate periodic is not used: a product of three rules).
double box(const std::array<double, 3>& q, const std::array<double, 3>& L) {
  double f = 8.0 * L[0] * L[1] * L[2];
  for (int c = 0; c < 3; ++c) {
    const Rule r = gauss(48, -1.0, 1.0);
    double s = 0.0;
    for (std::size_t i = 0; i < r.x.size(); ++i) s += 0.5 * r.w[i] * std::cos(q[c] * L[c] * r.x[i]);
    f *= s;
  }
  return f;
}

constexpr double Cell_Edge = 10.0;

// Phase 1 in P 1 with a cubic cell, atom 1 the object (label "Fe", X-rays, Cu column).
void object_phase(const std::string& code, int jtyp = 0) {
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  CS::Set_SpaceGroup("P 1", J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({Cell_Edge, Cell_Edge, Cell_Edge}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  J.Control.Phase_Flags(1).Nat = 1, J.Control.Phase_Flags(1).Nsym = 1, J.Control.Phase_Flags(1).Cen = 1;
  J.Control.Atom_Label(1) = "Fe_obj";
  J.Control.Atom_Typ(1) = code;
  J.Control.Atom_Params.Value(1, Slot_Occ) = 1.0;
  J.Control.Jtyp(1, 1) = jtyp;
  Set_Scattering_Tables(J, 1, 1, 1, 0, 3, jtyp);
}

double ff(const std::array<double, 3>& h, double* ffi_out = nullptr) {
  const double s = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / (2.0 * Cell_Edge);
  double ffr = 0.0, ffi = 0.0;
  Get_Object_FF(job::Current(), 1, 1, job::Current().Structure.Atom_Species(1, 1, 1), 1, s * s, h, ffr, ffi);
  if (ffi_out) *ffi_out = ffi;
  return ffr;
}
std::array<double, 3> qvec(const std::array<double, 3>& h) {
  return {2 * M_PI * h[0] / Cell_Edge, 2 * M_PI * h[1] / Cell_Edge, 2 * M_PI * h[2] / Cell_Edge};
}

const std::array<double, 3> Directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 3},
                                            {1, 1, 0}, {1, 2, 3}, {-2, 1, 4}};

void set(int first, std::initializer_list<double> values) {
  int s = first;
  for (double v : values) job::Current().Control.Atom_Params.Value(1, s++) = v;
}

TEST(ObjectFormFactors, ShapesAgreeWithNumericalTransforms) {
  object_phase("ELLI");
  set(19, {2.0, 1.2, 0.5, 1.6});  // R1 R2 R3, polar ratio
  set(29, {1.0, 0.5, 0.3});
  ASSERT_LT(job::Current().Structure.Atom_Species(1, 1, 1), 0);
  for (const auto& h : Directions) {
    const auto q = qvec(h);
    const double want = spheroid(q, 2.0, 1.6) + 0.5 * spheroid(q, 1.2, 1.6) + 0.3 * spheroid(q, 0.5, 1.6);
    EXPECT_NEAR(ff(h), want, 1e-7 * std::abs(spheroid({0, 0, 0}, 2.0, 1.6))) << "ELLI " << h[0] << h[1] << h[2];
  }
  // The cylinder's form factor is half the transform of the body of half-height H.
  object_phase("CYLI");
  set(19, {1.0, 2.0, 1.5});
  set(29, {0.7, 1.0});
  for (const auto& h : Directions) {
    const auto q = qvec(h);
    const double want = 0.5 * (0.7 * cylinder(q, 1.0, 1.5) + cylinder(q, 2.0, 1.5));
    EXPECT_NEAR(ff(h), want, 1e-7 * cylinder({0, 0, 0}, 2.0, 1.5)) << "CYLI " << h[0] << h[1] << h[2];
  }
  object_phase("PARA");
  set(19, {1.5, 1.0, 2.0, 0.5, 0.8, 0.3});
  set(29, {1.0, 0.4});
  for (const auto& h : Directions) {
    const auto q = qvec(h);
    const double want = box(q, {1.5, 1.0, 2.0}) + 0.4 * box(q, {0.5, 0.8, 0.3});
    EXPECT_NEAR(ff(h), want, 1e-9 * 24.0) << "PARA " << h[0] << h[1] << h[2];
  }
  // Uniform sphere, scale N: N times the transform over the volume.
  object_phase("SPHE");
  set(19, {2.0, 3.0, 1.0});
  const double V = spheroid({0, 0, 0}, 2.0, 1.0);
  for (const auto& h : Directions) EXPECT_NEAR(ff(h), 3.0 * spheroid(qvec(h), 2.0, 1.0) / V, 1e-8);
}

// A harmonic object is a shell of radius R whose surface density is P f sum_i c_i y_i of the
// direction turned by the record's matrix: its form factor against the transform of that
// shell by quadrature over the sphere (real harmonics and cubic harmonics, with dispersion).
TEST(ObjectFormFactors, HarmonicObjectIsTheTransformOfItsShell) {
  auto& J = job::Current();
  object_phase("SASH");
  const int k = -J.Structure.Atom_Species(1, 1, 1);
  // A proper rotation, stored by columns.
  const double M[3][3] = {{0.0, -0.6, 0.8}, {1.0, 0.0, 0.0}, {0.0, 0.8, 0.6}};
  std::array<double, 9> by_columns{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) by_columns[static_cast<std::size_t>(r + 3 * c)] = M[r][c];
  struct Case {
    const char* kind;
    int terms;
    std::array<std::array<int, 3>, 12> index;
  };
  const Case cases[] = {{"ylmp", 4, {{{0, 0, 1}, {1, 1, 1}, {2, 1, -1}, {3, 2, 1}}}},
                        {"klj", 2, {{{0, 1, 0}, {4, 1, 0}}}}};
  const double R = 1.8, P = 0.7, c[4] = {1.0, 0.4, -0.6, 0.3};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.kind);
    J.Control.Shape_Count = 1;
    J.Control.Shape_Records(1) = {cs.kind, cs.terms, by_columns, cs.index};
    J.Control.Atom_Spc(1) = 1;
    set(19, {R, P, c[0], c[1], c[2], c[3]});
    auto density = [&](const std::array<double, 3>& d) {
      std::array<double, 3> u{};
      for (int r = 0; r < 3; ++r) u[r] = M[r][0] * d[0] + M[r][1] * d[1] + M[r][2] * d[2];
      double y = 0.0;
      for (int i = 0; i < cs.terms; ++i) {
        const auto& ix = cs.index[static_cast<std::size_t>(i)];
        y += c[i] * (std::string(cs.kind) == "ylmp" ? KSX_Harmonics::Real_Spher_Harmonic(ix[0], ix[1], ix[2], u)
                                                    : KSX_Harmonics::Cubic_Harmonic_Value(ix[0], ix[1], u));
      }
      return y;
    };
    for (const auto& h : Directions) {
      const double s = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / (2.0 * Cell_Edge);
      const auto q = qvec(h);
      const Rule rule = gauss(40, -1.0, 1.0);
      const int nphi = 80;
      cd shell = 0.0;
      for (std::size_t i = 0; i < rule.x.size(); ++i)
        for (int j = 0; j < nphi; ++j) {
          const double ct = rule.x[i], st = std::sqrt(1 - ct * ct), ph = 2 * M_PI * j / nphi;
          const std::array<double, 3> d = {st * std::cos(ph), st * std::sin(ph), ct};
          shell += rule.w[i] * (2 * M_PI / nphi) * density(d) * std::polar(1.0, R * (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]));
        }
      double f = J.Structure.Form_Values(9, k, 1) + J.Structure.Dfp(k, 1);
      for (int t = 0; t < 4; ++t) f += J.Structure.Form_Values(2 * t + 1, k, 1) * std::exp(-J.Structure.Form_Values(2 * t + 2, k, 1) * s * s);
      // P (f + i f'') times the shell's transform, its monopole normalised to 2 sqrt(pi) c_1.
      const cd want = P * cd(f, J.Structure.Dfpp(k, 1)) * shell / (2.0 * std::sqrt(M_PI));
      double ffr = 0.0, ffi = 0.0;
      Calc_Object_Harmonics(J, 1, 1, -k, 1, s * s, h, ffr, ffi);
      EXPECT_NEAR(ffr, want.real(), 1e-9 * std::abs(want) + 1e-9) << h[0] << h[1] << h[2];
      EXPECT_NEAR(ffi, want.imag(), 1e-9 * std::abs(want) + 1e-9) << h[0] << h[1] << h[2];
    }
  }
}

TEST(ObjectFormFactors, OrientationTurnsTheObject) {
  // A cylinder tilted by Phi = 90 degrees lies along x: along x it scatters as the upright one
  // along z; and an ellipsoid with polar ratio 1 does not depend on the angles.
  object_phase("CYLI");
  set(19, {1.0, 2.0, 1.5});
  set(29, {0.7, 1.0});
  const double upright = ff({0, 0, 2}), across = ff({2, 0, 0});
  set(26, {0.0, M_PI / 2, 0.0});
  EXPECT_NEAR(ff({2, 0, 0}), upright, 1e-9 * std::abs(upright));
  EXPECT_NEAR(ff({0, 0, 2}), across, 1e-9 * std::abs(upright));
  object_phase("ELLI");
  set(19, {2.0, 1.2, 0.5, 1.0});
  set(29, {1.0, 0.5, 0.3});
  const double plain = ff({1, 2, 3});
  set(26, {0.4, 1.1, -0.7});
  EXPECT_NEAR(ff({1, 2, 3}), plain, 1e-9 * std::abs(plain));
}

TEST(ObjectFormFactors, FixedCodesAndLimits) {
  auto& J = job::Current();
  double ffi = -1.0;
  // Multipole objects (neutrons only) and an unknown object code.
  for (const auto& [code, jtyp] : {std::pair{"DIPO", 1}, {"MPOL", 1}, {"TORE", 0}}) {
    object_phase(code, jtyp);
    EXPECT_EQ(ff({1, 2, 3}, &ffi), 1.0) << code;
    EXPECT_EQ(ffi, 0.0) << code;
  }
  // ANOM with no refined terms: the X-ray factor of the species without its dispersion.
  object_phase("ANOM");
  const int k = -J.Structure.Atom_Species(1, 1, 1);
  const double s2 = 14.0 / 400.0;  // h (1 2 3) of the 10 A cube
  double fx = J.Structure.Form_Values(9, k, 1);
  for (int i = 0; i < 4; ++i) fx += J.Structure.Form_Values(2 * i + 1, k, 1) * std::exp(-J.Structure.Form_Values(2 * i + 2, k, 1) * s2);
  EXPECT_NEAR(ff({1, 2, 3}, &ffi), fx, 1e-12);
  EXPECT_EQ(ffi, 0.0);
  // Solid spheres tend to their scale N at small Q (models 1 and 2); another model gives 1.
  object_phase("SPHE");
  for (double model : {1.0, 2.0}) {
    set(19, {1e-4, 2.5, model});
    EXPECT_NEAR(ff({1, 0, 0}), 2.5, 1e-8) << model;
  }
  set(19, {1.0, 2.5, 3.0});
  EXPECT_EQ(ff({1, 0, 0}), 1.0);
  // Shaped objects, known or not, are set up for atoms 1 to 100 of the run.
  for (const char* code : {"ELLI", "TORE"}) {
    object_phase(code);
    J.Control.Atom_Typ(101) = code;
    double r = 0.0, i = 0.0;
    try {
      Get_Object_FF(J, 1, 1, -1, 101, 0.01, {1, 0, 0}, r, i);
      ADD_FAILURE() << "no stop for " << code;
    } catch (const Program_Stop& s) {
      EXPECT_EQ(s.Text, " Too many form factors ");
    }
  }
}

// Every object parameter through the kernel (P 21 21 21, an O atom beside the object, X-rays
// with dispersion so that the object's imaginary part enters the Friedel average), powder and
// single-crystal data, against central differences.
TEST(ObjectFormFactors, DerivativesThroughTheKernelAgreeWithCentralDifferences) {
  auto& J = job::Current();
  struct Case {
    const char* code;
    std::vector<std::pair<int, double>> values;  // slot, value
  };
  const Case cases[] = {
      {"SPHS", {{19, 1.3}, {20, 0.8}}},
      {"ANOM", {{19, -1.2}, {20, 3.1}}},
      {"SPHE", {{19, 1.7}, {20, 0.9}, {21, 1.0}}},
      {"SPHE", {{19, 1.7}, {20, 0.9}, {21, 2.0}}},
      // Ellipsoids and cylinders are round about their axis: Chi (slot 28) turns nothing.
      {"ELLI", {{19, 2.0}, {20, 1.2}, {21, 0.5}, {22, 1.6}, {26, 0.3}, {27, 0.8}, {29, 1.0}, {30, 0.5}, {31, 0.3}}},
      {"CYLI", {{19, 1.0}, {20, 2.0}, {21, 1.5}, {26, 0.3}, {27, 0.8}, {29, 0.7}, {30, 1.0}}},
      {"SASH", {{19, 1.4}, {20, 0.9}, {21, 1.0}, {22, 0.5}, {23, -0.3}}},
      {"PARA", {{19, 1.5}, {20, 1.0}, {21, 2.0}, {22, 0.5}, {23, 0.8}, {24, 0.3}, {26, 0.3}, {27, 0.8}, {28, -0.4}, {29, 1.0}, {30, 0.4}}},
  };
  for (const Case& c : cases)
    for (int irf : {0, 4}) {
      SCOPED_TRACE(std::string(c.code) + " Irf " + std::to_string(irf));
      Init_Run_Globals(J);
      Init_Reflection_Lists(J);
      J.Arrays.ASFA = ksx::Array<double, 2>(4, NPATT);
      J.Arrays.BSFA = ksx::Array<double, 2>(4, NPATT);
      J.Arrays.FHASEN = ksx::Array<double, 2>(4, NPATT);
      J.Arrays.DERIV = ksx::Array<double, 1>(40);
      CS::Set_SpaceGroup("P 21 21 21", J.Control.Phase_Space_Groups(1));
      KSX_Crystal_Metrics::set_crystal_cell({7.1, 8.3, 9.2}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
      auto& f = J.Control.Phase_Flags(1);
      f.Nat = 2, f.Nsym = J.Control.Phase_Space_Groups(1).Num_Ops, f.Cen = J.Control.Phase_Space_Groups(1).Centred;
      J.Control.Atom_Label(1) = "Fe_obj", J.Control.Atom_Typ(1) = c.code;
      J.Control.Atom_Label(2) = "O1", J.Control.Atom_Typ(2) = "O";
      const double pos[2][3] = {{0.12, 0.31, 0.27}, {0.41, 0.07, 0.66}};
      for (int a = 1; a <= 2; ++a) {
        for (int u = 0; u < 3; ++u) J.Control.Atom_Params.Value(a, u + 1) = pos[a - 1][u];
        J.Control.Atom_Params.Value(a, Slot_Biso) = 0.5;
        J.Control.Atom_Params.Value(a, Slot_Occ) = 1.0;
      }
      Set_Scattering_Tables(J, 1, 1, 2, 0, 3, 0);
      // The harmonic object: y00, y21 (cosine) and y32 (sine) in a turned frame.
      J.Control.Shape_Count = 1;
      J.Control.Shape_Records(1) = {"ylmp", 3, {0.0, 1.0, 0.0, -0.6, 0.0, 0.8, 0.8, 0.0, 0.6}, {{{0, 0, 1}, {2, 1, 1}, {3, 2, 0}}}};
      J.Control.Atom_Spc(1) = 1;
      J.Control.Irf(1, 1) = irf;
      J.Control.Atom_N_t(1) = 2;
      int n = 0;
      std::vector<int> slots = {Slot_X, Slot_Z};
      for (const auto& [slot, v] : c.values) J.Control.Atom_Params.Value(1, slot) = v;
      for (const auto& [slot, v] : c.values)
        if (slot != 21 || std::string(c.code) != "SPHE") slots.push_back(slot);  // the model is not refined
      for (int slot : slots) {
        J.Control.Atom_Params.Num(1, slot) = ++n;
        J.Control.Atom_Params.Code(1, slot) = 10.0 * n + 1.0;
      }
      J.Control.Nref_Par = n;
      const std::array<double, 3> h{1, 3, 2};
      const double s2 = 0.25 * RU::hs_r(h, J.Control.Phase_Cells(1)) * RU::hs_r(h, J.Control.Phase_Cells(1));
      auto kernel = [&] {
        double r = 0.0;
        Calc_SF_Nuclear(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2, r);
        return r;
      };
      J.Arrays.DERIV.fill(0.0);
      const double f2 = kernel();
      const auto analytic = J.Arrays.DERIV;
      ASSERT_GT(f2, 0.0);
      for (int k = 1; k <= n; ++k) {
        const int slot = slots[static_cast<std::size_t>(k - 1)];
        double& v = J.Control.Atom_Params.Value(1, slot);
        const double v0 = v, step = 1e-6;
        v = v0 + step;
        const double up = kernel();
        v = v0 - step;
        const double down = kernel();
        v = v0;
        const double numeric = (up - down) / (2 * step);
        EXPECT_NEAR(analytic(k), numeric, 1e-6 * std::max(1.0, f2)) << "slot " << slot;
        EXPECT_GT(std::abs(numeric), 1e-3) << "slot " << slot << ": the intensity does not depend on it";
      }
    }
}

TEST(ObjectFormFactors, AShellAtANodeOfItsFormFactorKeepsItsRadiusDerivative) {
  auto& J = job::Current();
  // A shell of radius 5 A and (1 0 0) of a 10 A cubic cell: Q R = pi, sin x / x = 0, while the
  // radius still moves the intensity through the oxygen atom's share of F.
  object_phase("SPHS");
  J.Arrays.ASFA = ksx::Array<double, 2>(4, NPATT);
  J.Arrays.BSFA = ksx::Array<double, 2>(4, NPATT);
  J.Arrays.FHASEN = ksx::Array<double, 2>(4, NPATT);
  J.Arrays.DERIV = ksx::Array<double, 1>(4);
  auto& f = J.Control.Phase_Flags(1);
  f.Nat = 2;
  J.Control.Atom_Label(2) = "O1", J.Control.Atom_Typ(2) = "O";
  J.Control.Atom_Params.Value(1, 1) = 0.1;
  J.Control.Atom_Params.Value(2, 1) = 0.6;
  J.Control.Atom_Params.Value(2, Slot_Occ) = 1.0;
  Set_Scattering_Tables(J, 1, 1, 2, 0, 3, 0);
  set(19, {5.0, 1.0});
  J.Control.Atom_N_t(1) = 2;
  J.Control.Atom_Params.Num(1, 19) = 1;
  J.Control.Atom_Params.Code(1, 19) = 11.0;
  J.Control.Nref_Par = 1;
  const std::array<double, 3> h{1, 0, 0};
  const double s2 = 1.0 / (4.0 * Cell_Edge * Cell_Edge);
  EXPECT_LT(std::abs(ff(h)), 1e-6);
  auto kernel = [&] {
    double r = 0.0;
    Calc_SF_Nuclear(J, 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2, r);
    return r;
  };
  J.Arrays.DERIV.fill(0.0);
  kernel();
  const double analytic = J.Arrays.DERIV(1);
  double& R = J.Control.Atom_Params.Value(1, 19);
  const double step = 1e-6;
  R = 5.0 + step;
  const double up = kernel();
  R = 5.0 - step;
  const double down = kernel();
  R = 5.0;
  const double numeric = (up - down) / (2 * step);
  EXPECT_GT(std::abs(numeric), 1e-2);
  EXPECT_NEAR(analytic, numeric, 1e-6 * std::abs(numeric));
}

// The form factor of an ellipsoid with the given angles at h (1 2 3) in the current job, and the
// listing lines that the evaluation wrote.
std::pair<double, std::string> listed_ellipsoid(const std::array<double, 3>& angles) {
  const char* name = "objects.out";
  object_phase("ELLI");
  set(19, {2.0, 1.2, 0.5, 1.6});
  set(26, {angles[0], angles[1], angles[2]});
  set(29, {1.0, 0.5, 0.3});
  file_units::open(Unit::Listing, name, file_units::Mode::Write);
  const double f = ff({1, 2, 3});
  file_units::close(Unit::Listing);
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  return {f, text.str()};
}

// A shape without a form factor of its own (TORE) is set up as the others: the heading goes to
// the listing, no description lines, and its form factor is 1.
TEST(ObjectFormFactors, AnUnknownShapeIsSetUpWithoutDescription) {
  job::Refinement_Job* const test_job = job::Current_Job;
  auto own = std::make_unique<job::Refinement_Job>();
  job::Current_Job = own.get();
  object_phase("TORE");
  const char* name = "tore.out";
  file_units::open(Unit::Listing, name, file_units::Mode::Write);
  double ffi = -1.0;
  const double f = ff({1, 2, 3}, &ffi);
  file_units::close(Unit::Listing);
  job::Current_Job = test_job;
  std::ifstream in(name);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(f, 1.0);
  EXPECT_EQ(ffi, 0.0);
  EXPECT_NE(text.str().find("Form factor option"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("Fe_obj"), std::string::npos) << text.str();
  std::remove(name);
}

TEST(ObjectFormFactors, EachJobSetsUpAndListsItsObjectsAsAFreshJobDoes) {
  job::Refinement_Job* const test_job = job::Current_Job;
  const std::array<double, 3> a = {0.4, 1.1, -0.7}, b = {1.2, 0.3, 0.5};
  // The first job: the heading and the object are listed once in the cycle.
  const auto [f_a, listed_a] = listed_ellipsoid(a);
  EXPECT_NE(listed_a.find("Form factor option"), std::string::npos) << listed_a;
  EXPECT_NE(listed_a.find("Fe_obj"), std::string::npos) << listed_a;
  EXPECT_EQ(listed_ellipsoid(a).second, "") << "listed twice in one cycle";

  // A second job of the same shape (same object, same cycle) lists it again and gives what a
  // fresh job gives; other angles give another value.
  auto second = std::make_unique<job::Refinement_Job>();
  job::Current_Job = second.get();
  const auto [f_b, listed_b] = listed_ellipsoid(b);
  auto fresh = std::make_unique<job::Refinement_Job>();
  job::Current_Job = fresh.get();
  const auto [f_b_fresh, listed_b_fresh] = listed_ellipsoid(b);
  EXPECT_NE(listed_b.find("Form factor option"), std::string::npos) << listed_b;
  EXPECT_EQ(f_b, f_b_fresh);
  EXPECT_EQ(listed_b, listed_b_fresh);
  EXPECT_NE(f_b, f_a);

  // The first job, kept alive, still holds its own set-up: same value, nothing listed again.
  job::Current_Job = test_job;
  const auto [f_a_again, listed_again] = listed_ellipsoid(a);
  EXPECT_EQ(f_a_again, f_a);
  EXPECT_EQ(listed_again, "");
}

}  // namespace
