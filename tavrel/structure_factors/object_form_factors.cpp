// Form factors of user-supplied objects: spherical shells and solid spheres, refined anomalous
// terms, ellipsoids, cylinders, pairs of boxes, and objects described by harmonic expansions.
//
// Shaped objects (ellipsoids, cylinders, boxes) are oriented by three angles Th, Phi, Chi
// (slots 26-28, radians); the direction of the scattering vector in the object's frame is
// v = M q with q the Cartesian reciprocal vector of the rotated indices. The shape functions are
// written as products of sinc-like factors whose limits are taken where their arguments vanish,
// so that a scattering vector along an object axis gives the limit of the neighbouring
// directions.
#include "tavrel/structure_factors/object_form_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "refine_support/ksx_harmonics.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/fixed_format.h"

namespace tavrel {

int Object_Setup_Cycle(job::Refinement_Job& J);  // object_setup_cycle.cpp

namespace {

using fixfmt::F;
using Mat3 = std::array<std::array<double, 3>, 3>;

using object_form_factors::Max_Objects;

// sin x / x, its derivative, and 2 J1(x) / x with its derivative divided by x; limits near 0.
double sinc(double x) { return std::abs(x) < 1e-4 ? 1.0 - x * x / 6.0 : std::sin(x) / x; }
double dsinc(double x) {
  return std::abs(x) < 1e-4 ? -x / 3.0 + x * x * x / 30.0 : (std::cos(x) - std::sin(x) / x) / x;
}
double jinc(double x) {
  return std::abs(x) < 1e-4 ? 1.0 - x * x / 8.0 : 2.0 * KSX_Math_General::bessj1(x) / x;
}
double djinc_over_x(double x) {
  if (std::abs(x) < 1e-3) return -0.25 + x * x / 48.0;
  return (2.0 * KSX_Math_General::bessj0(x) - 2.0 * jinc(x)) / (x * x);
}
// 3 (sin x - x cos x) / x^3 and its derivative.
double gsph(double x) {
  if (std::abs(x) < 1e-3) return 1.0 - x * x / 10.0;
  return 3.0 * (std::sin(x) - x * std::cos(x)) / (x * x * x);
}
double dgsph(double x) {
  if (std::abs(x) < 1e-3) return -x / 5.0 + x * x * x / 70.0;
  return 3.0 * std::sin(x) / (x * x) - 3.0 * gsph(x) / x;
}

// Rotation matrix of the angles (theta, phi, chi) and its derivatives with respect to each.
Mat3 rotation(double t, double p, double c, int wrt) {
  // Derivative of (cos a, sin a) with respect to a when a is the angle asked for.
  auto cs = [&](double a, bool d) { return d ? std::array<double, 2>{-std::sin(a), std::cos(a)} : std::array<double, 2>{std::cos(a), std::sin(a)}; };
  Mat3 M{};
  // Each entry is a product of one function of each angle: differentiate term by term.
  const auto T0 = cs(t, false), P0 = cs(p, false), C0 = cs(c, false);
  const auto T1 = cs(t, true), P1 = cs(p, true), C1 = cs(c, true);
  const auto& T = wrt == 1 ? T1 : T0;
  const auto& P = wrt == 2 ? P1 : P0;
  const auto& C = wrt == 3 ? C1 : C0;
  // A term that does not contain the angle it is differentiated by is zero.
  const double one_t = wrt == 1 ? 0.0 : 1.0, one_p = wrt == 2 ? 0.0 : 1.0, one_c = wrt == 3 ? 0.0 : 1.0;
  M[0][0] = C[0] * T[0] * P[0] - T[1] * C[1] * one_p;
  M[0][1] = C[0] * T[1] * P[0] + T[0] * C[1] * one_p;
  M[0][2] = -P[1] * C[0] * one_t;
  M[1][0] = -T[0] * P[0] * C[1] - T[1] * C[0] * one_p;
  M[1][1] = C[0] * T[0] * one_p - T[1] * P[0] * C[1];
  M[1][2] = C[1] * P[1] * one_t;
  M[2][0] = T[0] * P[1] * one_c;
  M[2][1] = T[1] * P[1] * one_c;
  M[2][2] = P[0] * one_t * one_c;
  return M;
}

using object_form_factors::Object_Setup;
std::vector<Object_Setup>& setups(job::Refinement_Job& J) { return J.Caches.Objects.setups; }

double P_(job::Refinement_Job& J, int g, int s) { return J.Control.Atom_Params.Value(g, s); }
bool coded(job::Refinement_Job& J, int g, int s) { return J.Control.Atom_Params.Num(g, s) != 0; }

void describe(job::Refinement_Job& J, int g, const std::string& code) {
  if (code != "ELLI" && code != "CYLI" && code != "PARA") return;  // no lines for other shapes
  auto l3 = [&](const char* a, const char* b, const char* c, int s, int w, int d) {
    return std::string(a) + F(P_(J, g, s), w, d) + b + F(P_(J, g, s + 1), w, d) + c + F(P_(J, g, s + 2), w, d);
  };
  Out_Line(" ==> " + fixfmt::trimmed(J.Control.Atom_Label(g)) + F(P_(J, g, 1), 8, 5) + F(P_(J, g, 2), 8, 5) +
           F(P_(J, g, 3), 8, 5));
  if (code == "ELLI") {
    Out_Line(l3("       R1=", "   R2=", "   R3=", 19, 6, 3) + "   Exc.=" + F(P_(J, g, 22), 7, 3));
    Out_Line(l3("       Th.=", "   Phi=", "   Chi=", 26, 6, 3));
    Out_Line(l3("       D.sh1.=", "   D.sh2=", "   D.sh3=", 29, 8, 3));
  } else if (code == "CYLI") {
    Out_Line(l3("         Rint.=", "   Rext.=", "   Height=", 19, 7, 3));
    Out_Line(l3("         Th.=", "   Phi=", "   Chi=", 26, 6, 3));
    Out_Line("         D.Sh1=" + F(P_(J, g, 29), 8, 3) + "   D.sh2=" + F(P_(J, g, 30), 8, 3));
  } else if (code == "PARA") {
    Out_Line(l3("         XL1=", "   YL1=", "   ZL1=", 19, 6, 3));
    Out_Line(l3("         XL2=", "   YL2=", "   ZL2=", 22, 6, 3));
    Out_Line(l3("         Th.=", "   Phi=", "   Chi=", 26, 6, 3));
    Out_Line("         D.Sh1=" + F(P_(J, g, 29), 8, 3) + "   D.sh2=" + F(P_(J, g, 30), 8, 3));
  }
}

// The setup of a shaped object: once per cycle, with the heading and its listing lines. Its
// matrices are made again whenever its angles changed: the final calculations after the last
// cycle's shifts run under that cycle's number, and matrices kept from before the shifts would
// give the final structure factors of the unshifted orientation (a wrong result).
const Object_Setup& setup(job::Refinement_Job& J, int g, const std::string& code) {
  if (g > Max_Objects || g < 1) {
    Write_Message_Num(J, " => Number of objects greater than the maximum:", Max_Objects, 0.0, 1);
    Write_Message_Stop(J, " Too many form factors ", true);
  }
  Object_Setup& s = setups(J)[static_cast<std::size_t>(g)];
  const int cycle = Object_Setup_Cycle(J);
  if (s.cycle != cycle) {
    Out_Line("\n " + std::string(52, '-') + "\n  Form factor option\n " + std::string(52, '='));
    describe(J, g, code);
    s.cycle = cycle;
    s.angles = {std::nan(""), 0.0, 0.0};
  }
  const std::array<double, 3> a = {P_(J, g, 26), P_(J, g, 27), P_(J, g, 28)};
  if (a != s.angles) {
    for (int k = 0; k < 4; ++k) s.M[static_cast<std::size_t>(k)] = rotation(a[0], a[1], a[2], k);
    s.angles = a;
  }
  return s;
}

// Scattering factor of the object's chemical species |k| (with the electron conversion).
void species_ff(job::Refinement_Job& J, int p, int phase, int k, double s2, double& f, double& fpp, bool electrons) {
  species_scattering_factor(J, p, phase, std::abs(k), s2, f, fpp, electrons);
}

bool derivatives_wanted(job::Refinement_Job& J, int phase) {
  return J.Control.Nref_Par != 0 && std::abs(J.Control.Cry) < Cry_Global_Search && J.Control.Fixed_Structure(phase) == 0;
}

// Writes d into the slot of the vector when the slot is refined.
void put(job::Refinement_Job& J, Object_Derivs* d, int g, int slot, double v) {
  if (d && coded(J, g, slot)) (*d)[static_cast<std::size_t>(slot - 1)] = v;
}

}  // namespace

void Get_Object_FF(job::Refinement_Job& J, int pattern, int phase, int species, int atom, double s2,
                   const std::array<double, 3>& hr, double& ffr, double& ffi, Object_Derivs* dffr,
                   Object_Derivs* dffi) {
  const int p = pattern, g = atom;
  ffr = 1.0, ffi = 0.0;
  if (dffr) dffr->fill(0.0);
  if (dffi) dffi->fill(0.0);
  const bool want = derivatives_wanted(J, phase);
  if (!want) dffr = dffi = nullptr;
  const std::string code = fixfmt::trimmed(J.Control.Atom_Typ(g).substr(0, std::min<std::size_t>(4, J.Control.Atom_Typ(g).size())));
  const double Q = static_cast<double>(12.566370614359172 * std::sqrt(s2));

  if (code == "SPHS") {
    double f = 1.0, fpp = 0.0;
    species_ff(J, p, phase, species, s2, f, fpp, true);
    const double R = P_(J, g, 19), N = P_(J, g, 20), x = Q * R;
    ffr = f * N * sinc(x);
    ffi = fpp;
    put(J, dffr, g, 19, f * N * dsinc(x) * Q);
    put(J, dffr, g, 20, f * sinc(x));
    return;
  }
  if (code == "ANOM") {
    double f = 1.0, fpp = 0.0;
    species_ff(J, p, phase, species, s2, f, fpp, false);
    const int k = std::abs(species);
    if (k >= 1 && k <= N_SPE) f -= J.Structure.Dfp(k, p);  // the refined f' takes the table's place
    ffr = f + P_(J, g, 19);
    ffi = P_(J, g, 20);
    put(J, dffr, g, 19, 1.0);
    put(J, dffi, g, 20, 1.0);
    return;
  }
  if (code == "SPHE") {
    const int model = static_cast<int>(P_(J, g, 21));
    const double R = P_(J, g, 19), N = P_(J, g, 20), x = Q * R;
    if (model == 1) {
      ffr = N * gsph(x);
      put(J, dffr, g, 20, gsph(x));
      put(J, dffr, g, 19, N * dgsph(x) * Q);
    } else if (model == 2) {
      // h(x) / x^5 with h = 60 (x cos x - 3 sin x + 2x); its series near 0.
      double v, dv;
      if (std::abs(x) < 0.05) {
        const double x2 = x * x;
        v = 1.0 - x2 / 14.0 + x2 * x2 / 504.0;
        dv = -x / 7.0 + x2 * x / 126.0;
      } else {
        const double h = 60.0 * (x * std::cos(x) - 3.0 * std::sin(x) + 2.0 * x);
        const double hp = 60.0 * (2.0 - 2.0 * std::cos(x) - x * std::sin(x));
        const double x4 = x * x * x * x;
        v = h / (x4 * x);
        dv = hp / (x4 * x) - 5.0 * h / (x4 * x * x);
      }
      ffr = N * v;
      put(J, dffr, g, 20, v);
      put(J, dffr, g, 19, N * dv * Q);
    } else {
      ffr = 1.0;
    }
    return;
  }
  // Multipole codes: 1 here (their structure factor is computed elsewhere).
  static constexpr const char* Multipole_Codes[] = {"MPOL", "DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT"};
  if (std::find(std::begin(Multipole_Codes), std::end(Multipole_Codes), code) != std::end(Multipole_Codes)) return;

  // Every other shaped code is set up (limit of objects, heading); an unknown shape gives 1.
  const Object_Setup& st = setup(J, g, code);
  if (code != "ELLI" && code != "CYLI" && code != "PARA") return;
  // Direction of the scattering vector in the object frame.
  const auto& O = J.Control.Phase_Cells(phase).Orth_Cr_cel;
  std::array<double, 3> q{};
  for (int c = 0; c < 3; ++c) q[c] = hr[0] * O[0][c] + hr[1] * O[1][c] + hr[2] * O[2][c];
  std::array<std::array<double, 3>, 4> v{};
  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 3; ++r)
      v[k][r] = st.M[k][r][0] * q[0] + st.M[k][r][1] * q[1] + st.M[k][r][2] * q[2];
  double vn = std::sqrt(v[0][0] * v[0][0] + v[0][1] * v[0][1] + v[0][2] * v[0][2]);
  std::array<double, 3> e = {0.0, 0.0, 1.0};  // unit direction
  std::array<std::array<double, 3>, 3> de{};    // its derivatives by Th, Phi, Chi
  if (vn > 1e-8) {
    for (int r = 0; r < 3; ++r) e[r] = v[0][r] / vn;
    for (int k = 0; k < 3; ++k)
      for (int r = 0; r < 3; ++r) de[k][r] = v[k + 1][r] / vn;  // |v| does not change
  }
  // The slots of the angles.
  auto put_angles = [&](const std::array<double, 3>& dfde) {
    for (int k = 0; k < 3; ++k)
      put(J, dffr, g, 26 + k, dfde[0] * de[k][0] + dfde[1] * de[k][1] + dfde[2] * de[k][2]);
  };

  if (code == "ELLI") {
    const double eps = P_(J, g, 22), c = e[2];
    const double u2 = std::max(1.0 - c * c * (1.0 - eps * eps), 0.0), u = std::sqrt(u2);
    const double k43 = 4.1887902047863905;
    ffr = 0.0;
    double dfdc = 0.0, dfdeps = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double R = P_(J, g, 19 + i), D = P_(J, g, 29 + i), x = Q * u * R;
      const double gi = gsph(x), dg = dgsph(x), R3 = R * R * R;
      ffr += k43 * eps * D * R3 * gi;
      put(J, dffr, g, 19 + i, k43 * eps * D * (3.0 * R * R * gi + R3 * dg * Q * u));
      put(J, dffr, g, 29 + i, k43 * eps * R3 * gi);
      if (u > 1e-12) {
        dfdc += k43 * eps * D * R3 * dg * Q * R * (-c * (1.0 - eps * eps) / u);
        dfdeps += k43 * D * R3 * (gi + eps * dg * Q * R * (eps * c * c / u));
      } else {
        dfdeps += k43 * D * R3 * gi;
      }
    }
    put(J, dffr, g, 22, dfdeps);
    put_angles({0.0, 0.0, dfdc});
    return;
  }
  if (code == "CYLI") {
    const double H = P_(J, g, 21), c = e[2], s = std::sqrt(std::max(1.0 - c * c, 0.0));
    const double xh = Q * H * c;
    ffr = 0.0;
    double dfdc = 0.0, dfdh = 0.0;
    for (int i = 0; i < 2; ++i) {
      const double R = P_(J, g, 19 + i), D = P_(J, g, 29 + i), xr = Q * R * s;
      const double V = M_PI * R * R * H;
      const double sz = sinc(xh), jr = jinc(xr);
      ffr += D * V * sz * jr;
      // d jinc(xr)/dR = jinc'(xr) Q s = (jinc'/x) Q^2 R s^2.
      put(J, dffr, g, 19 + i, D * M_PI * H * sz * (2.0 * R * jr + R * R * djinc_over_x(xr) * Q * Q * R * s * s));
      put(J, dffr, g, 29 + i, V * sz * jr);
      dfdh += D * M_PI * R * R * jr * (sz + H * dsinc(xh) * Q * c);
      // d/dc: through cos in the sinc and through s = sqrt(1 - c^2) in the jinc.
      dfdc += D * V * (dsinc(xh) * Q * H * jr - sz * c * djinc_over_x(xr) * Q * Q * R * R);
    }
    put(J, dffr, g, 21, dfdh);
    put_angles({0.0, 0.0, dfdc});
    return;
  }
  // PARA: two boxes of half-edges (XL, YL, ZL) along the object axes.
  const double Qc[3] = {Q * e[0], Q * e[1], Q * e[2]};
  ffr = 0.0;
  std::array<double, 3> dfde{};
  for (int b = 0; b < 2; ++b) {
    const double L[3] = {P_(J, g, 19 + 3 * b), P_(J, g, 20 + 3 * b), P_(J, g, 21 + 3 * b)};
    const double D = P_(J, g, 29 + b);
    if (std::abs(L[0]) < 1e-8 || std::abs(L[1]) < 1e-8 || std::abs(L[2]) < 1e-8) {
      ffr += D;
      put(J, dffr, g, 29 + b, 1.0);
      continue;
    }
    double sz[3], dz[3];
    for (int a = 0; a < 3; ++a) sz[a] = sinc(Qc[a] * L[a]), dz[a] = dsinc(Qc[a] * L[a]);
    const double V = 8.0 * L[0] * L[1] * L[2];
    const double P = V * sz[0] * sz[1] * sz[2];
    ffr += D * P;
    put(J, dffr, g, 29 + b, P);
    for (int a = 0; a < 3; ++a) {
      const double others = sz[(a + 1) % 3] * sz[(a + 2) % 3];
      // d(L sinc(Q_a L))/dL times the other two edges.
      const double dL = 8.0 * L[(a + 1) % 3] * L[(a + 2) % 3] * others * (sz[a] + L[a] * dz[a] * Qc[a]);
      put(J, dffr, g, 19 + 3 * b + a, D * dL);
      dfde[a] += D * V * others * dz[a] * L[a] * Q;
    }
  }
  put_angles(dfde);
}

void Calc_Object_Harmonics(job::Refinement_Job& J, int pattern, int phase, int species, int atom, double s2,
                           const std::array<double, 3>& hr, double& ffr, double& ffi,
                           Object_Derivs* dffr, Object_Derivs* dffi) {
  const int p = pattern, g = atom;
  ffr = 1.0, ffi = 0.0;
  if (dffr) dffr->fill(0.0);
  if (dffi) dffi->fill(0.0);
  const bool want = derivatives_wanted(J, phase) && dffr && dffi;
  double f = 1.0, fpp = 0.0;
  species_ff(J, p, phase, species, s2, f, fpp, true);
  const double Q = static_cast<double>(12.566370614359172 * std::sqrt(s2));
  const double R = P_(J, g, 19), P = P_(J, g, 20), x = Q * R;
  const int rec = J.Control.Atom_Spc(g);
  if (rec < 1 || rec > J.Control.Shape_Count) {
    ffr = 0.0;
    return;
  }
  const Shape_Record& sh = J.Control.Shape_Records(rec);
  const int n = std::clamp(sh.Terms, 0, 12);
  if (n == 0) {
    ffr = 0.0;
    return;
  }
  // Unit vector along h' in the Cartesian frame, turned by the record's matrix (by columns).
  const auto& O = J.Control.Phase_Cells(phase).Orth_Cr_cel;
  std::array<double, 3> q{};
  for (int c = 0; c < 3; ++c) q[c] = hr[0] * O[0][c] + hr[1] * O[1][c] + hr[2] * O[2][c];
  const double qn = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  if (qn > 0.0)
    for (double& c : q) c /= qn;
  std::array<double, 3> u{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) u[r] += sh.Matrix[static_cast<std::size_t>(r + 3 * c)] * q[c];
  const int L = std::max(sh.Index[static_cast<std::size_t>(n - 1)][0], 0);
  std::vector<double> sj(static_cast<std::size_t>(L) + 1, 0.0), dj(static_cast<std::size_t>(L) + 1, 0.0);
  int nm = 0;
  KSX_Harmonics::Spher_Bessel_J(L, x, nm, sj, dj);
  const std::complex<double> I(0.0, 1.0);
  const std::complex<double> pref = 3.544907701811032 * P * std::complex<double>(f, fpp);
  std::complex<double> S = 0.0, dS = 0.0;
  std::vector<std::complex<double>> term(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto& ix = sh.Index[static_cast<std::size_t>(i)];
    const int l = ix[0];
    const double y = fixfmt::trimmed(sh.Kind) == "ylmp" ? KSX_Harmonics::Real_Spher_Harmonic(l, ix[1], ix[2], u)
                                                       : KSX_Harmonics::Cubic_Harmonic_Value(l, ix[1], u);
    std::complex<double> il = 1.0;
    for (int k = 0; k < ((l % 4) + 4) % 4; ++k) il *= I;
    const double jl = l >= 0 && l <= nm ? sj[static_cast<std::size_t>(l)] : 0.0;
    const double djl = l >= 0 && l <= nm ? dj[static_cast<std::size_t>(l)] : 0.0;
    const double ci = P_(J, g, 20 + i + 1);
    term[static_cast<std::size_t>(i)] = il * y * jl;
    S += il * y * ci * jl;
    dS += il * y * ci * djl;
  }
  const std::complex<double> F = pref * S;
  ffr = F.real(), ffi = F.imag();
  if (!want) return;
  if (coded(J, g, 19)) {
    const std::complex<double> d = Q * pref * dS;
    (*dffr)[18] = d.real(), (*dffi)[18] = d.imag();
  }
  if (coded(J, g, 20) && P != 0.0) (*dffr)[19] = ffr / P, (*dffi)[19] = ffi / P;
  for (int i = 0; i < n && 21 + i <= 64; ++i)
    if (coded(J, g, 21 + i)) {
      const std::complex<double> d = pref * term[static_cast<std::size_t>(i)];
      (*dffr)[static_cast<std::size_t>(20 + i)] = d.real(), (*dffi)[static_cast<std::size_t>(20 + i)] = d.imag();
    }
}

}  // namespace tavrel
