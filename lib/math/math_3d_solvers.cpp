// KSX_Math_3D: the symmetric 3 x 3 eigenproblem and the solvers of small integer systems
// W x = t that return the whole solution set.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/ksx_math_3d.h"

namespace KSX_Math_3D {

namespace {

// ---------------------------------------------------------------------------------------------
// Eigenproblem

// Symmetric matrix held in its upper triangle.
double& upper(std::array<std::array<double, 3>, 3>& a, int i, int j) {
  return i <= j ? a[i][j] : a[j][i];
}

double diag_square_sum(const std::array<std::array<double, 3>, 3>& a) {
  return a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
}

// ---------------------------------------------------------------------------------------------
// Small systems. The coefficients are taken in 64 bits so that products of two or three of them
// cannot overflow.

using row2 = std::array<long long, 2>;
using row3 = std::array<long long, 3>;

// A solution set of n variables; every solver starts from ts = 0, cf = 1, ix = 0.
template <std::size_t N>
struct solution {
  std::array<double, N> ts{};
  std::array<double, N> cf{};
  std::array<int, N> ix{};
  solution() { cf.fill(1.0); }
};

constexpr const char* msg_1x2 = "Inconsistent solution (1x2)";
constexpr const char* msg_1x3 = "Inconsistent solution (1 x 3)";
constexpr const char* msg_1x3_full = "Inconsistent case ax+by+cz=t (1x3)";
constexpr const char* msg_2x2 = "Inconsistent solution (2x2)";
constexpr const char* msg_2x3 = "Inconsistent solution in (2x3)";
constexpr const char* msg_3x3 = "Inconsistent system (3 x 3)";

void fail(const char* text) {
  Math3D_Error = true;
  Math3D_Error_Text = text;
}

// Copies the solution of a sub-system into the positions pos of the larger one, translating
// its free-variable numbers 1, 2 into those positions.
template <std::size_t M, std::size_t N>
void place(const solution<M>& sub, const std::array<int, M>& pos, solution<N>& s) {
  for (std::size_t k = 0; k < M; ++k) {
    const int p = pos[k];
    s.ts[p] = sub.ts[k];
    s.cf[p] = sub.cf[k];
    s.ix[p] = sub.ix[k] == 0 ? 0 : pos[sub.ix[k] - 1] + 1;
  }
}

// True when the equation row . x = t holds on the solution set, tested at its particular
// solution (the callers use it only where the equation depends on the ones that were solved,
// so that the residual does not vary along the free variables).
template <std::size_t N>
bool holds(const std::array<long long, N>& row, double t, const solution<N>& s) {
  double lhs = 0.0, mag = 0.0;
  for (std::size_t j = 0; j < N; ++j) {
    const double term = static_cast<double>(row[j]) * s.ts[j];
    lhs += term;
    mag += std::abs(term);
  }
  const double scale = std::max({1.0, std::abs(t), mag});
  return std::abs(lhs - t) <= Math3D_Eps * scale;
}

template <std::size_t N>
int zero_count(const std::array<long long, N>& row) {
  return static_cast<int>(std::count(row.begin(), row.end(), 0LL));
}

template <std::size_t N>
bool is_zero(const std::array<long long, N>& row) {
  return zero_count(row) == static_cast<int>(N);
}

// One equation a x1 + b x2 = t.
solution<2> rules_1x2(long long a, long long b, double t) {
  solution<2> s;
  const double da = static_cast<double>(a), db = static_cast<double>(b);
  if (a != 0 && b != 0) {
    s.ix[0] = 1;
    s.ts[1] = t / db;
    s.cf[1] = -da / db;
    s.ix[1] = 1;
  } else if (a == 0 && b != 0) {
    s.ix[0] = 1;
    s.ts[1] = t / db;
    s.cf[1] = 0.0;
  } else if (a != 0 && b == 0) {
    s.ts[0] = t / da;
    s.cf[0] = 0.0;
    s.ix[1] = 2;
  } else if (std::abs(t) < Math3D_Eps) {
    s.ix = {1, 2};
  } else {
    fail(msg_1x2);
  }
  return s;
}

// One equation w . x = t in three variables.
solution<3> rules_1x3(const row3& w, double t) {
  solution<3> s;
  switch (zero_count(w)) {
    case 3:
      if (std::abs(t) < Math3D_Eps)
        s.ix = {1, 2, 3};
      else
        fail(msg_1x3);
      break;
    case 2:
      for (int j = 0; j < 3; ++j) {
        if (w[j] != 0) {
          s.ts[j] = t / static_cast<double>(w[j]);
          s.cf[j] = 0.0;
        } else {
          s.ix[j] = j + 1;
        }
      }
      break;
    case 1: {
      const int m = static_cast<int>(std::find(w.begin(), w.end(), 0LL) - w.begin());
      const std::array<int, 2> pos = m == 0 ? std::array<int, 2>{1, 2}
                                     : m == 1 ? std::array<int, 2>{0, 2}
                                              : std::array<int, 2>{0, 1};
      const solution<2> sub = rules_1x2(w[pos[0]], w[pos[1]], t);
      place(sub, pos, s);
      s.ix[m] = m + 1;
      break;
    }
    default:
      fail(msg_1x3_full);  // three non-zero coefficients are not solved
      break;
  }
  return s;
}

// Two equations in two variables.
solution<2> rules_2x2(const std::array<row2, 2>& w, const std::array<double, 2>& t) {
  solution<2> s;
  const long long a = w[0][0], b = w[0][1], d = w[1][0], e = w[1][1];
  const long long det = a * e - b * d;
  if (det != 0) {
    const double dd = static_cast<double>(det);
    s.ts = {(static_cast<double>(e) * t[0] - static_cast<double>(b) * t[1]) / dd,
            (static_cast<double>(a) * t[1] - static_cast<double>(d) * t[0]) / dd};
    s.cf = {0.0, 0.0};
    return s;
  }
  const bool z0 = is_zero(w[0]), z1 = is_zero(w[1]);
  if (z0 && z1) {
    if (std::abs(t[0]) <= Math3D_Eps && std::abs(t[1]) <= Math3D_Eps)
      s.ix = {1, 2};
    else
      fail(msg_2x2);
    return s;
  }
  if (z0 || z1) {
    const int r = z0 ? 1 : 0;
    s = rules_1x2(w[r][0], w[r][1], t[r]);
  } else {
    const bool c0 = a == 0 && d == 0, c1 = b == 0 && e == 0;
    if (c0 || c1) {
      const int k = c0 ? 1 : 0, m = 1 - k;
      s.ts[k] = w[0][k] != 0 ? t[0] / static_cast<double>(w[0][k])
                             : t[1] / static_cast<double>(w[1][k]);
      s.cf[k] = 0.0;
      s.ix[m] = m + 1;
    } else {
      s = rules_1x2(a, b, t[0]);
    }
  }
  if (Math3D_Error) return s;
  // The rows are dependent: the equation that was not solved must agree with the other.
  // Unchecked, an inconsistent pair (x+y=1, 2x+2y=5) would come back as solved, without a
  // message: a failure reported as success.
  for (int r = 0; r < 2; ++r) {
    if (!holds<2>(w[r], t[r], s)) {
      fail(msg_2x2);
      break;
    }
  }
  return s;
}

// The solution line of two independent equations A x = sA, B x = sB, parametrised by x1 when
// it is free on the line, else by the first variable that is.
solution<3> line_of_two_rows(const row3& A, double sA, const row3& B, double sB) {
  solution<3> s;
  const row3 d{A[1] * B[2] - A[2] * B[1], A[2] * B[0] - A[0] * B[2], A[0] * B[1] - A[1] * B[0]};
  const int p = d[0] != 0 ? 0 : d[1] != 0 ? 1 : d[2] != 0 ? 2 : -1;
  if (p < 0) return rules_1x3(A, sA);  // dependent rows: not reached from the callers
  const int q = p == 0 ? 1 : 0, r = p == 2 ? 1 : 2;
  const double det = static_cast<double>(A[q] * B[r] - A[r] * B[q]);  // +-d(p), not zero
  s.ts[q] = (sA * static_cast<double>(B[r]) - static_cast<double>(A[r]) * sB) / det;
  s.ts[r] = (static_cast<double>(A[q]) * sB - static_cast<double>(B[q]) * sA) / det;
  for (int m : {q, r}) {
    if (p == 0 || d[m] != 0) {
      s.cf[m] = static_cast<double>(d[m]) / static_cast<double>(d[p]);
      s.ix[m] = p + 1;
    } else {
      s.cf[m] = 0.0;  // fixed on the line
    }
  }
  s.ix[p] = p + 1;
  return s;
}

// Two equations in three variables.
solution<3> rules_2x3(const std::array<row3, 2>& w, const std::array<double, 2>& t) {
  solution<3> s;
  std::array<bool, 3> zcol{};
  int nzc = 0;
  for (int j = 0; j < 3; ++j) {
    zcol[j] = w[0][j] == 0 && w[1][j] == 0;
    nzc += zcol[j] ? 1 : 0;
  }
  if (nzc == 3) {
    if (std::abs(t[0]) <= Math3D_Eps && std::abs(t[1]) <= Math3D_Eps)
      s.ix = {1, 2, 3};
    else
      fail(msg_2x3);
    return s;
  }
  if (nzc == 2) {
    for (int j = 0; j < 3; ++j) {
      if (!zcol[j]) {
        s.ts[j] = w[0][j] != 0 ? t[0] / static_cast<double>(w[0][j])
                               : t[1] / static_cast<double>(w[1][j]);
        s.cf[j] = 0.0;
      } else {
        s.ix[j] = j + 1;
      }
    }
  } else if (nzc == 1) {
    const int m = zcol[0] ? 0 : zcol[1] ? 1 : 2;
    const std::array<int, 2> pos = m == 0 ? std::array<int, 2>{1, 2}
                                   : m == 1 ? std::array<int, 2>{0, 2}
                                            : std::array<int, 2>{0, 1};
    const std::array<row2, 2> w2{row2{w[0][pos[0]], w[0][pos[1]]},
                                 row2{w[1][pos[0]], w[1][pos[1]]}};
    const solution<2> sub = rules_2x2(w2, t);
    place(sub, pos, s);
    s.ix[m] = m + 1;
  } else if (is_zero(w[0]) || is_zero(w[1])) {
    const int r = is_zero(w[0]) ? 1 : 0;
    s = rules_1x3(w[r], t[r]);
  } else {
    // Row A has the more zero coefficients (the first row on a tie).
    const int ra = zero_count(w[1]) > zero_count(w[0]) ? 1 : 0, rb = 1 - ra;
    const row3& A = w[ra];
    const row3& B = w[rb];
    const double sA = t[ra], sB = t[rb];
    switch (zero_count(A)) {
      case 0:
        s = rules_1x3(A, sA);  // fails: the general system is not solved
        break;
      case 2: {
        const int k = A[0] != 0 ? 0 : A[1] != 0 ? 1 : 2;
        const std::array<int, 2> pos = k == 0 ? std::array<int, 2>{1, 2}
                                       : k == 1 ? std::array<int, 2>{0, 2}
                                                : std::array<int, 2>{0, 1};
        const double xk = sA / static_cast<double>(A[k]);
        const solution<2> sub =
            rules_1x2(B[pos[0]], B[pos[1]], sB - static_cast<double>(B[k]) * xk);
        place(sub, pos, s);
        s.ts[k] = xk;
        s.cf[k] = 0.0;
        s.ix[k] = 0;
        break;
      }
      default:
        s = line_of_two_rows(A, sA, B, sB);
        break;
    }
  }
  if (Math3D_Error) return s;
  // An equation that was not used must agree with the solution found from the other;
  // otherwise an inconsistent system would come back as solved, without a message.
  for (int r = 0; r < 2; ++r) {
    if (!holds<3>(w[r], t[r], s)) {
      fail(msg_2x3);
      break;
    }
  }
  return s;
}

bool parallel(const row3& a, const row3& b) {
  return a[1] * b[2] - a[2] * b[1] == 0 && a[2] * b[0] - a[0] * b[2] == 0 &&
         a[0] * b[1] - a[1] * b[0] == 0;
}

// Makes two rows identical when one is an integer multiple of the other; the replaced row takes
// the right-hand side of the one it is replaced by.
void unify_multiples(row3& P, double& sP, row3& Q, double& sQ) {
  for (int j = 0; j < 3; ++j) {
    if (std::llabs(P[j]) > std::llabs(Q[j]) && Q[j] != 0) {
      const long long k = P[j] / Q[j];
      if (k != 0 && P[0] == k * Q[0] && P[1] == k * Q[1] && P[2] == k * Q[2]) {
        P = Q;
        sP = sQ;
        return;
      }
    } else if (std::llabs(P[j]) <= std::llabs(Q[j]) && P[j] != 0) {
      const long long k = Q[j] / P[j];
      if (k != 0 && Q[0] == k * P[0] && Q[1] == k * P[1] && Q[2] == k * P[2]) {
        Q = P;
        sQ = sP;
        return;
      }
    }
  }
}

// Three equations in three variables.
solution<3> rules_3x3(const std::array<row3, 3>& w, const std::array<double, 3>& t) {
  solution<3> s;
  const long long det = w[0][0] * (w[1][1] * w[2][2] - w[2][1] * w[1][2]) -
                        w[1][0] * (w[0][1] * w[2][2] - w[2][1] * w[0][2]) +
                        w[2][0] * (w[0][1] * w[1][2] - w[1][1] * w[0][2]);
  if (det != 0) {
    std::array<std::array<double, 3>, 3> m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<double>(w[i][j]);
    for (int k = 0; k < 3; ++k) {
      auto mk = m;
      for (int i = 0; i < 3; ++i) mk[i][k] = t[i];
      s.ts[k] = determ_a_r(mk) / static_cast<double>(det);
    }
    s.cf = {0.0, 0.0, 0.0};
    return s;
  }

  std::array<int, 3> nonzero{};
  int nnz = 0;
  for (int i = 0; i < 3; ++i)
    if (!is_zero(w[i])) nonzero[nnz++] = i;
  switch (nnz) {
    case 0:
      if (std::abs(t[0]) < Math3D_Eps && std::abs(t[1]) < Math3D_Eps &&
          std::abs(t[2]) < Math3D_Eps)
        s.ix = {1, 2, 3};
      else
        fail(msg_3x3);
      return s;
    case 1:
      s = rules_1x3(w[nonzero[0]], t[nonzero[0]]);
      break;
    case 2:
      s = rules_2x3({w[nonzero[0]], w[nonzero[1]]}, {t[nonzero[0]], t[nonzero[1]]});
      break;
    default: {
      std::array<row3, 3> R = w;
      std::array<double, 3> sr = t;
      unify_multiples(R[0], sr[0], R[1], sr[1]);
      unify_multiples(R[0], sr[0], R[2], sr[2]);
      unify_multiples(R[1], sr[1], R[2], sr[2]);
      if (R[0] == R[1] && R[1] == R[2]) {
        s = rules_1x3(R[0], sr[0]);
      } else if (R[0] == R[1]) {
        s = rules_2x3({R[1], R[2]}, {sr[1], sr[2]});
      } else if (parallel(R[0], R[1]) && !parallel(R[0], R[2])) {
        // The first two rows are multiples of each other (not by an integer) and carry only
        // one equation: the third row holds the other one. Solving the first two alone would
        // drop an independent equation and give a wrong solution set.
        s = rules_2x3({R[0], R[2]}, {sr[0], sr[2]});
      } else {
        s = rules_2x3({R[0], R[1]}, {sr[0], sr[1]});
      }
      break;
    }
  }
  if (Math3D_Error) return s;
  // W is singular: every equation, also those that were set aside, must hold; an equation
  // set aside unchecked would let an inconsistent system come back as solved.
  for (int r = 0; r < 3; ++r) {
    if (!holds<3>(w[r], t[r], s)) {
      fail(msg_3x3);
      break;
    }
  }
  return s;
}

template <std::size_t N>
void give(const solution<N>& s, std::array<double, N>& ts, std::array<double, N>& cf,
          std::array<int, N>& ix) {
  ts = s.ts;
  cf = s.cf;
  ix = s.ix;
}

row3 widen(const std::array<int, 3>& r) { return {r[0], r[1], r[2]}; }

}  // namespace

// ---- Eigenproblem ----

void matrix_diageigen(const std::array<std::array<double, 3>, 3>& a,
                      std::array<double, 3>& values, std::array<std::array<double, 3>, 3>& vectors) {
  init_err_math3d();
  std::array<std::array<double, 3>, 3> A{};  // upper triangle and diagonal of a
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j) A[i][j] = a[i][j];
  std::array<std::array<double, 3>, 3> V{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
  double b = diag_square_sum(A);
  constexpr double tiny = 1.0e-7;
  constexpr std::array<std::array<int, 2>, 3> pairs{{{0, 1}, {0, 2}, {1, 2}}};

  for (int sweep = 0; sweep < 50; ++sweep) {
    for (const auto& pq : pairs) {
      const int p = pq[0], q = pq[1], r = 3 - p - q;
      const double d = A[p][p] - A[q][q];
      double c = 0.0, s = 0.0;
      if (std::abs(d) <= tiny) {
        c = s = std::numbers::sqrt2 / 2.0;
      } else if (std::abs(A[p][q]) <= tiny) {
        A[p][q] = 0.0;
        continue;
      } else {
        const double w = 2.0 * A[p][q] * std::abs(d) / d;
        const double rr = std::sqrt(d * d + w * w);
        c = std::sqrt((std::abs(d) / rr + 1.0) / 2.0);
        s = w / (2.0 * rr * c);
      }
      // A <- J A J with the reflection J (c, s; s, -c) in the plane (p, q).
      const double app = A[p][p], aqq = A[q][q], apq = A[p][q];
      const double apr = upper(A, p, r), aqr = upper(A, q, r);
      A[p][p] = c * c * app + 2.0 * c * s * apq + s * s * aqq;
      A[q][q] = s * s * app - 2.0 * c * s * apq + c * c * aqq;
      upper(A, p, r) = c * apr + s * aqr;
      upper(A, q, r) = s * apr - c * aqr;
      A[p][q] = 0.0;
      // V <- V J.
      for (int i = 0; i < 3; ++i) {
        const double vp = V[i][p], vq = V[i][q];
        V[i][p] = c * vp + s * vq;
        V[i][q] = s * vp - c * vq;
      }
    }
    const double h = diag_square_sum(A);
    // A zero diagonal gives 0/0 here, which never passes: the zero matrix runs all 50 sweeps.
    if (1.0 - b / h <= tiny) {
      values = {A[0][0], A[1][1], A[2][2]};
      vectors = V;
      return;
    }
    b = h;
  }
  values = {A[0][0], A[1][1], A[2][2]};
  vectors = V;
  Math3D_Error = true;
  Math3D_Error_Text = " Convergence not reached in diagonalization";
}

// ---- Small systems ----

void resolv_sist_1x2(const std::array<int, 2>& w, double t, std::array<double, 2>& ts,
                     std::array<double, 2>& cf, std::array<int, 2>& ix) {
  init_err_math3d();
  give(rules_1x2(w[0], w[1], t), ts, cf, ix);
}

void resolv_sist_1x3(const std::array<int, 3>& w, double t, std::array<double, 3>& ts,
                     std::array<double, 3>& cf, std::array<int, 3>& ix) {
  init_err_math3d();
  give(rules_1x3(widen(w), t), ts, cf, ix);
}

void resolv_sist_2x2(const std::array<std::array<int, 2>, 2>& w, const std::array<double, 2>& t,
                     std::array<double, 2>& ts, std::array<double, 2>& cf,
                     std::array<int, 2>& ix) {
  init_err_math3d();
  const std::array<row2, 2> ww{row2{w[0][0], w[0][1]}, row2{w[1][0], w[1][1]}};
  give(rules_2x2(ww, t), ts, cf, ix);
}

void resolv_sist_2x3(const std::array<std::array<int, 3>, 2>& w, const std::array<double, 2>& t,
                     std::array<double, 3>& ts, std::array<double, 3>& cf,
                     std::array<int, 3>& ix) {
  init_err_math3d();
  give(rules_2x3({widen(w[0]), widen(w[1])}, t), ts, cf, ix);
}

void resolv_sist_3x3(const std::array<std::array<int, 3>, 3>& w, const std::array<double, 3>& t,
                     std::array<double, 3>& ts, std::array<double, 3>& cf,
                     std::array<int, 3>& ix) {
  init_err_math3d();
  give(rules_3x3({widen(w[0]), widen(w[1]), widen(w[2])}, t), ts, cf, ix);
}

}  // namespace KSX_Math_3D
