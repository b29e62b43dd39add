// Restraints on the normal equations: linear, distance, angle and moment restraints.
#include "tavrel/cycle/restraints.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/restraint_results.h"
#include "tavrel/global_arrays.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using V3 = Restraint_Vec;
constexpr double Rad_To_Deg = 180.0 / std::numbers::pi;

// Edges and the cosines of the angles of a phase's current cell: the cell of the first pattern
// that holds one (the cycle listing moves these with the shifts), else the set-up cell.
struct Cell_Metric {
  V3 e{};          // a, b, c
  double ca = 1.0, cb = 1.0, cg = 1.0;  // cos alpha, cos beta, cos gamma
  // G v with 1 on the diagonal and the cosines off it.
  V3 g(const V3& v) const {
    return {v[0] + v[1] * cg + v[2] * cb, v[1] + v[0] * cg + v[2] * ca, v[2] + v[0] * cb + v[1] * ca};
  }
};

Cell_Metric phase_metric(job::Refinement_Job& J, int ph) {
  std::array<double, 6> c{};
  bool found = false;
  for (int p = 1; p <= std::max(J.Control.Pattern_Count, 1) && p <= NPATT && !found; ++p) {
    if (J.Control.Cell_Constants(ph, 1, p) == 0.0) continue;
    for (int i = 0; i < 6; ++i) c[static_cast<std::size_t>(i)] = J.Control.Cell_Constants(ph, i + 1, p);
    found = true;
  }
  if (!found) {
    const auto& cell = J.Control.Phase_Cells(ph);
    for (int i = 0; i < 3; ++i) {
      c[static_cast<std::size_t>(i)] = cell.cell_len[static_cast<std::size_t>(i)];
      c[static_cast<std::size_t>(i + 3)] = cell.cell_ang[static_cast<std::size_t>(i)];
    }
  }
  Cell_Metric m;
  m.e = {c[0], c[1], c[2]};
  m.ca = KSX_Math_General::cosd_dp(c[3]);
  m.cb = KSX_Math_General::cosd_dp(c[4]);
  m.cg = KSX_Math_General::cosd_dp(c[5]);
  return m;
}

double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A signed operator code: s R with R entry |code| of the cubic and hexagonal rotation table.
struct Sym_Op {
  bool valid = false;
  int s = 1;
  const std::array<std::array<int, 3>, 3>* R = nullptr;
  V3 apply(const V3& x, const V3& t) const {
    V3 y{};
    for (int i = 0; i < 3; ++i)
      y[static_cast<std::size_t>(i)] = s * dot_row(i, x) + t[static_cast<std::size_t>(i)];
    return y;
  }
  double dot_row(int i, const V3& x) const {
    const auto& r = (*R)[static_cast<std::size_t>(i)];
    return r[0] * x[0] + r[1] * x[1] + r[2] * x[2];
  }
  // s R^T v: carries a derivative with respect to the image back to the original coordinates.
  V3 back(const V3& v) const {
    V3 y{};
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int i = 0; i < 3; ++i)
        sum += (*R)[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * v[static_cast<std::size_t>(i)];
      y[static_cast<std::size_t>(j)] = s * sum;
    }
    return y;
  }
};

Sym_Op sym_op(int code) {
  Sym_Op op;
  const int k = std::abs(code);
  const auto& table = KSX_Crystallographic_Symmetry::Rotation_Tables;
  if (k < 1 || k > static_cast<int>(table.size())) return op;
  op.valid = true;
  op.s = code < 0 ? -1 : 1;
  op.R = &table[static_cast<std::size_t>(k - 1)];
  return op;
}

V3 position(job::Refinement_Job& J, int atom) {
  return {J.Control.Atom_Params.Value(atom, Slot_X), J.Control.Atom_Params.Value(atom, Slot_Y), J.Control.Atom_Params.Value(atom, Slot_Z)};
}

// Adds one restraint's terms for the quantities of one atom (slots first..first+2): w r dV/dp to
// VX and w dV/dp dV/dq to the upper triangle of RJAC, each derivative times its multiplier.
// Values whose parameter is 0 or above P take no part.
void add_atom_terms(job::Refinement_Job& J, int atom, int first, const V3& dv, double w, double r, int P) {
  std::array<int, 3> num{};
  std::array<double, 3> der{};
  for (int i = 0; i < 3; ++i) {
    const int n = J.Control.Atom_Params.Num(atom, first + i);
    num[static_cast<std::size_t>(i)] = (n >= 1 && n <= P) ? n : 0;
    der[static_cast<std::size_t>(i)] =
        dv[static_cast<std::size_t>(i)] * Code_Multiplier(J.Control.Atom_Params.Code(atom, first + i), n);
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const int h = num[i];
    if (h == 0) continue;
    J.Arrays.VX(h) += w * r * der[i];
    for (std::size_t j = 0; j < 3; ++j) {
      const int v = num[j];
      if (v >= h) J.Arrays.RJAC(h, v) += w * der[i] * der[j];
    }
  }
}

// Running sums of one kind of restraint in a phase.
struct Kind_Sums {
  int n = 0;
  double wr2 = 0.0, r2 = 0.0;
  void add(double w, double r) {
    ++n;
    wr2 += w * r * r;
    r2 += r * r;
  }
  Restraint_Stats stats() const {
    if (n == 0) return {};
    return {n, wr2 / n, std::sqrt(r2 / n)};
  }
};

std::string pad2(const std::string& s) { return fixfmt::pad(fixfmt::trimmed(s), 2).substr(0, 2); }

int phase_atom_offset(job::Refinement_Job& J, int ph) {
  int off = 0;
  for (int q = 1; q < ph; ++q) off += J.Control.Phase_Flags(q).Nat;
  return off;
}

// The first problem of a restraint's atoms and operators, blank when there is none. An operator
// code outside the table would read past it, and a sigma of 0 would give an infinite weight:
// such a restraint is not applied, with the warning of an unmatched atom.
std::string unknown_atom(const std::string& label, int atom) {
  if (atom != 0) return std::string();
  const std::string l = fixfmt::trimmed(label);
  return l.empty() ? "no atom" : "no atom " + l;
}
std::string unknown_operator(int code) {
  return sym_op(code).valid ? std::string() : "no operator " + std::to_string(code);
}

void not_applied(job::Refinement_Job& J, const char* kind, int k) {
  Write_Message(J, std::string(" => Warning ") + kind + " constraint: " + fixfmt::I(k, 3) + " not applied!");
}

void apply_distances(job::Refinement_Job& J, int ph, double chi2, int P) {
  auto& list = J.Reader.Distance_Restraints(ph);
  const int n = std::min(J.Control.Phase_Flags(ph).Dis, static_cast<int>(list.size()));
  Kind_Sums sums;
  for (int k = 1; k <= n; ++k) {
    Distance_Restraint& rs = list[static_cast<std::size_t>(k - 1)];
    if (!Restraint_Not_Applied(rs).empty()) {
      not_applied(J, "distance", k);
      continue;
    }
    double d = 0.0;
    V3 g1{}, g2{};
    Calc_Distance_Restraint(J, position(J, rs.Atom1), position(J, rs.Atom2), d, g1, g2, ph, k);
    // An atom on its own image has no direction: the distance enters without derivatives (a
    // division by d = 0 would put NaN into the normal equations).
    const double inv = d > 1.0e-10 ? 1.0 / d : 0.0;
    for (int i = 0; i < 3; ++i) {
      g1[static_cast<std::size_t>(i)] *= inv;
      g2[static_cast<std::size_t>(i)] *= inv;
    }
    const double r = rs.Dist - d, w = chi2 / (rs.Sigma * rs.Sigma);
    sums.add(w, r);
    rs.Calc = d;
    add_atom_terms(J, rs.Atom1, Slot_X, g1, w, r, P);
    add_atom_terms(J, rs.Atom2, Slot_X, g2, w, r, P);
  }
  J.Cycle.Restraint_Sums(Restraint_Distance, ph) = sums.stats();
}

void apply_angles(job::Refinement_Job& J, int ph, double chi2, int P) {
  auto& list = J.Reader.Angle_Restraints(ph);
  const int n = std::min(J.Control.Phase_Flags(ph).Ang, static_cast<int>(list.size()));
  Kind_Sums sums;
  for (int k = 1; k <= n; ++k) {
    Angle_Restraint& rs = list[static_cast<std::size_t>(k - 1)];
    if (!Restraint_Not_Applied(rs).empty()) {
      not_applied(J, "angle", k);
      continue;
    }
    double th = 0.0;
    V3 d1{}, d2{}, d3{};
    Calc_Angle_Restraint(J, position(J, rs.Atom1), position(J, rs.Atom2), position(J, rs.Atom3), th, d1, d2, d3, ph, k);
    const double r = rs.Angle - th, w = chi2 / (rs.Sigma * rs.Sigma);
    sums.add(w, r);
    rs.Calc = th;
    add_atom_terms(J, rs.Atom1, Slot_X, d1, w, r, P);
    add_atom_terms(J, rs.Atom2, Slot_X, d2, w, r, P);
    add_atom_terms(J, rs.Atom3, Slot_X, d3, w, r, P);
  }
  J.Cycle.Restraint_Sums(Restraint_Angle, ph) = sums.stats();
}

void apply_moments(job::Refinement_Job& J, int ph, double chi2, int P) {
  const auto& list = J.Reader.Moment_Restraints(ph);
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(ph);
  const int n = std::min(fl.Mom, static_cast<int>(list.size()));
  Kind_Sums sums;
  if (n > 0) {
    const Cell_Metric m = phase_metric(J, ph);
    const bool components = fl.Jbt == Jbt_Magnetic || fl.Jbt == Jbt_Crystal_Magnetic || fl.Jbt == Jbt_Modulated;
    const int off = phase_atom_offset(J, ph);
    for (int a = off + 1; a <= off + fl.Nat && a <= NATS; ++a) {
      if (J.Control.Atom_N_t(a) == 0 || J.Control.Atom_N_t(a) == 2) continue;
      for (int k = 1; k <= n; ++k) {
        const Moment_Restraint& rs = list[static_cast<std::size_t>(k - 1)];
        if (pad2(rs.Species) != pad2(J.Control.Atom_Label(a))) continue;
        if (rs.Sigma == 0.0) {
          not_applied(J, "moment", k);
          continue;
        }
        const double w = chi2 / (rs.Sigma * rs.Sigma);
        if (components) {
          const V3 M{J.Control.Atom_Params.Value(a, Slot_Moment), J.Control.Atom_Params.Value(a, Slot_Moment + 1),
                     J.Control.Atom_Params.Value(a, Slot_Moment + 2)};
          const V3 gm = m.g(M);
          const double mod = std::sqrt(std::max(dot(M, gm), 0.0));
          const double inv = mod > 1.0e-10 ? 1.0 / mod : 0.0;
          const double r = rs.Moment - mod;
          sums.add(w, r);
          add_atom_terms(J, a, Slot_Moment, {gm[0] * inv, gm[1] * inv, gm[2] * inv}, w, r, P);
        } else {
          const double r = rs.Moment - J.Control.Atom_Params.Value(a, Slot_Moment);
          sums.add(w, r);
          const int p = J.Control.Atom_Params.Num(a, Slot_Moment);
          if (p >= 1 && p <= P) {
            const double mu = Code_Multiplier(J.Control.Atom_Params.Code(a, Slot_Moment), p);
            J.Arrays.VX(p) += w * r * mu;
            J.Arrays.RJAC(p, p) += w * mu * mu;
          }
        }
      }
    }
  }
  J.Cycle.Restraint_Sums(Restraint_Moment, ph) = sums.stats();
}

}  // namespace

std::string Restraint_Not_Applied(const Distance_Restraint& r) {
  for (const std::string& why : {unknown_atom(r.Label1, r.Atom1), unknown_atom(r.Label2, r.Atom2), unknown_operator(r.Rot)})
    if (!why.empty()) return why;
  return r.Sigma == 0.0 ? "zero sigma" : std::string();
}

std::string Restraint_Not_Applied(const Angle_Restraint& r) {
  for (const std::string& why : {unknown_atom(r.Label1, r.Atom1), unknown_atom(r.Label2, r.Atom2),
                                 unknown_atom(r.Label3, r.Atom3), unknown_operator(r.Rot2), unknown_operator(r.Rot3)})
    if (!why.empty()) return why;
  return r.Sigma == 0.0 ? "zero sigma" : std::string();
}

void Calc_Distance_Restraint(job::Refinement_Job& J, const Restraint_Vec& x1, const Restraint_Vec& x2, double& d, Restraint_Vec& g1,
                             Restraint_Vec& g2, int ph, int k) {
  d = 0.0;
  g1 = g2 = {};
  const Distance_Restraint& rs = J.Reader.Distance_Restraints(ph)[static_cast<std::size_t>(k - 1)];
  const Sym_Op op = sym_op(rs.Rot);
  if (!op.valid) return;
  const Cell_Metric m = phase_metric(J, ph);
  const V3 x2t = op.apply(x2, rs.Trans);
  V3 u{};
  for (std::size_t i = 0; i < 3; ++i) u[i] = m.e[i] * (x1[i] - x2t[i]);
  const V3 g = m.g(u);
  d = std::sqrt(std::max(dot(u, g), 0.0));
  V3 eg{};
  for (std::size_t i = 0; i < 3; ++i) eg[i] = m.e[i] * g[i];
  g1 = eg;
  g2 = op.back(eg);
  for (double& v : g2) v = -v;
}

void Calc_Angle_Restraint(job::Refinement_Job& J, const Restraint_Vec& x1, const Restraint_Vec& x2, const Restraint_Vec& x3,
                          double& angle, Restraint_Vec& d1, Restraint_Vec& d2, Restraint_Vec& d3, int ph, int k) {
  angle = 0.0;
  d1 = d2 = d3 = {};
  const Angle_Restraint& rs = J.Reader.Angle_Restraints(ph)[static_cast<std::size_t>(k - 1)];
  const Sym_Op op2 = sym_op(rs.Rot2), op3 = sym_op(rs.Rot3);
  if (!op2.valid || !op3.valid) return;
  const Cell_Metric m = phase_metric(J, ph);
  const V3 x2t = op2.apply(x2, rs.Trans2), x3t = op3.apply(x3, rs.Trans3);
  V3 u{}, v{};
  for (std::size_t i = 0; i < 3; ++i) {
    u[i] = m.e[i] * (x1[i] - x2t[i]);
    v[i] = m.e[i] * (x3t[i] - x2t[i]);
  }
  const V3 gu = m.g(u), gv = m.g(v);
  const double nu = std::sqrt(std::max(dot(u, gu), 0.0)), nv = std::sqrt(std::max(dot(v, gv), 0.0));
  if (nu <= 1.0e-10 || nv <= 1.0e-10) return;  // two atoms on one site: no angle
  const double c = std::clamp(dot(u, gv) / (nu * nv), -1.0, 1.0);
  angle = KSX_Math_General::acosd_dp(c);
  const double s = std::sqrt(std::abs(1.0 - c * c));
  if (s < 1.0e-10) return;  // 0 or 180 degrees: the angle has no gradient
  // d(theta, degrees) / d(cos theta): the residual is in degrees, so the derivative is too; one
  // per radian would weight the restraint 57.3^2 times too little and overshoot its shift (a
  // plainly wrong result: the derivative of the quantity the residual measures).
  const double f = -Rad_To_Deg / s;
  V3 du{}, dv{}, duv{};
  for (std::size_t i = 0; i < 3; ++i) {
    du[i] = f * m.e[i] * (gv[i] / (nu * nv) - c * gu[i] / (nu * nu));
    dv[i] = f * m.e[i] * (gu[i] / (nu * nv) - c * gv[i] / (nv * nv));
    duv[i] = du[i] + dv[i];
  }
  d1 = du;
  d3 = op3.back(dv);
  d2 = op2.back(duv);
  for (double& x : d2) x = -x;
}

void Apply_Linear_Restraints(job::Refinement_Job& J, double chi2) {
  const int P = J.Control.Nref_Par;
  J.Cycle.Linear_Restraint_Sum = 0.0;
  const int nl = std::min(J.Control.NLI, static_cast<int>(J.Reader.Linear_Constraints.size()));
  const auto value = [&J](int k) { return k >= J.Arrays.VALX.lbound(1) && k <= J.Arrays.VALX.ubound(1) ? J.Arrays.VALX(k) : 0.0; };
  for (int i = 1; i <= nl; ++i) {
    Linear_Constraint& c = J.Reader.Linear_Constraints[static_cast<std::size_t>(i - 1)];
    const int terms = std::clamp(c.N, 0, static_cast<int>(c.Coeff.size()));
    double v = 0.0;
    for (int j = 0; j < terms; ++j)
      v += c.Coeff[static_cast<std::size_t>(j)] * value(c.Param[static_cast<std::size_t>(j)]);
    c.Current = v;
    if (c.Sigma == 0.0) continue;  // no weight can be formed
    const double r = c.Value - v, w = chi2 / (c.Sigma * c.Sigma);
    for (int j = 0; j < terms; ++j) {
      const int h = c.Param[static_cast<std::size_t>(j)];
      if (h < 1 || h > P) continue;
      const double cj = c.Coeff[static_cast<std::size_t>(j)];
      J.Arrays.VX(h) += cj * w * r;
      for (int q = 0; q < terms; ++q) {
        const int u = c.Param[static_cast<std::size_t>(q)];
        if (u >= h && u <= P) J.Arrays.RJAC(h, u) += w * cj * c.Coeff[static_cast<std::size_t>(q)];
      }
    }
    J.Cycle.Linear_Restraint_Sum += w * r * r;
  }
}

void Apply_Distance_Restraints(job::Refinement_Job& J, double chi2) {
  const int P = J.Control.Nref_Par;
  for (int ph = 1; ph <= J.Control.Nph && ph <= NPHT; ++ph) {
    for (int kind = 1; kind <= 3; ++kind) J.Cycle.Restraint_Sums(kind, ph) = {};
    apply_distances(J, ph, chi2, P);
    apply_angles(J, ph, chi2, P);
    apply_moments(J, ph, chi2, P);
  }
}

}  // namespace tavrel
