// Test-side check of the little-group irreps: the irreps of G_k found numerically, by splitting
// the projective regular representation (factor system exp(2 pi i k.L), L the lattice vector left
// over when a product is brought back to its representative) by a generic element of its
// commutant. Independent of the chain construction of the program; the tests compare characters.
#pragma once
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "math/ksx_math_general.h"
#include "modalix/modalix_data.h"

namespace Modalix {
namespace numerical {
namespace sym = KSX_Crystallographic_Symmetry;
namespace mg = KSX_Math_General;
using cplx = std::complex<double>;
using CMat = std::vector<cplx>;  // n x n, row-major
constexpr double two_pi = 2.0 * std::numbers::pi;

struct Irrep {
  int dim = 0;
  std::vector<CMat> D;  // per operator, dim x dim
  std::vector<cplx> chi;
};

// Deterministic pseudo-random numbers in [-1, 1), so that runs give the same bases.
struct Lcg {
  unsigned long long s = 0x2545F4914F6CDD1DULL;
  double next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / static_cast<double>(1ULL << 52) - 1.0;
  }
};

// The irreps from one commutant element; empty when its eigenspaces were not all irreducible.
inline std::vector<Irrep> split_regular(const std::vector<std::vector<int>>& prod,
                                 const std::vector<std::vector<cplx>>& omega, Lcg& rng) {
  const int n = static_cast<int>(prod.size());
  // R(g) e_h = omega(g, h) e_{gh}: entry (gh, h).
  CMat A(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      const cplx z(rng.next(), i == j ? 0.0 : rng.next());
      A[i * n + j] = z;
      A[j * n + i] = std::conj(z);
    }
  CMat M(n * n, 0.0);
  for (int g = 0; g < n; ++g)
    for (int h1 = 0; h1 < n; ++h1)
      for (int h2 = 0; h2 < n; ++h2)
        M[prod[g][h1] * n + prod[g][h2]] += omega[g][h1] * A[h1 * n + h2] * std::conj(omega[g][h2]);
  ksx::Matrix<double> S(2 * n, 2 * n), V(2 * n, 2 * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const cplx z = M[i * n + j];
      S(i + 1, j + 1) = z.real();
      S(n + i + 1, n + j + 1) = z.real();
      S(i + 1, n + j + 1) = -z.imag();
      S(n + i + 1, j + 1) = z.imag();
    }
  std::vector<double> ev;
  mg::init_err_mathgen();
  mg::Diagonalize_SYMM(S, 2 * n, ev, V);
  if (mg::MathGen_Error) return {};
  double scale = 0;
  for (double e : ev) scale = std::max(scale, std::fabs(e));
  const double tol = 1e-7 * std::max(1.0, scale);
  std::vector<Irrep> found;
  int total = 0;
  for (int a = 0; a < 2 * n;) {
    int b = a + 1;
    while (b < 2 * n && std::fabs(ev[b] - ev[a]) < tol) ++b;
    // Complex orthonormal basis of the eigenspace.
    std::vector<std::vector<cplx>> basis;
    for (int c = a; c < b; ++c) {
      std::vector<cplx> v(n);
      for (int i = 0; i < n; ++i) v[i] = cplx(V(i + 1, c + 1), V(n + i + 1, c + 1));
      for (const auto& u : basis) {
        cplx p = 0;
        for (int i = 0; i < n; ++i) p += std::conj(u[i]) * v[i];
        for (int i = 0; i < n; ++i) v[i] -= p * u[i];
      }
      double norm = 0;
      for (const auto& z : v) norm += std::norm(z);
      if (norm < 1e-12) continue;
      norm = std::sqrt(norm);
      for (auto& z : v) z /= norm;
      basis.push_back(v);
    }
    a = b;
    const int m = static_cast<int>(basis.size());
    if (m == 0) continue;
    Irrep ir;
    ir.dim = m;
    for (int g = 0; g < n; ++g) {
      CMat D(m * m, 0.0);
      for (int p = 0; p < m; ++p)
        for (int q = 0; q < m; ++q) {
          cplx s = 0;
          for (int h = 0; h < n; ++h) s += std::conj(basis[p][prod[g][h]]) * omega[g][h] * basis[q][h];
          D[p * m + q] = s;
        }
      cplx tr = 0;
      for (int p = 0; p < m; ++p) tr += D[p * m + p];
      ir.D.push_back(D);
      ir.chi.push_back(tr);
    }
    // Irreducible when sum |chi|^2 = n; equivalent copies share their characters.
    double s2 = 0;
    for (const auto& c : ir.chi) s2 += std::norm(c);
    if (std::fabs(s2 - n) > 1e-6 * n) return {};
    bool known = false;
    for (const auto& f : found) {
      if (f.dim != m) continue;
      double d = 0;
      for (int g = 0; g < n; ++g) d += std::abs(f.chi[g] - ir.chi[g]);
      known = known || d < 1e-6 * n;
    }
    if (!known) {
      total += m * m;
      found.push_back(std::move(ir));
    }
  }
  if (total != n) return {};
  return found;
}

// The operators of G_k modulo lattice translations (identity first) and the characters of its
// irreps, chi[j][s] for operator s; empty when the split failed.
struct Numerical_Irreps_Result {
  std::vector<KSX_Crystallographic_Symmetry::SymOp_Type> ops;
  std::vector<std::vector<std::complex<double>>> chi;
  std::vector<int> dims;
};
inline Numerical_Irreps_Result Numerical_Irreps(const Vec3& kv, const KSX_Crystallographic_Symmetry::SpaceGroup_Type& spg) {
  KSX_Propagation_Vectors::Little_Group_K gk;
  KSX_Propagation_Vectors::Build_Little_Group_K(kv, spg, gk);
  std::vector<sym::SymOp_Type> ops;
  for (int i = 0; i < gk.Num_Gk_Ops; ++i) {
    const auto& op = spg.Ops[gk.Op_List[i] - 1];
    bool seen = false;
    for (const auto& o : ops) seen = seen || o.Rotation == op.Rotation;
    if (!seen && static_cast<int>(ops.size()) < Max_Ops) ops.push_back(op);
  }
  const Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (std::size_t i = 0; i < ops.size(); ++i)
    if (ops[i].Rotation == one) std::swap(ops[0], ops[i]);
  const int n = static_cast<int>(ops.size());
  std::vector<std::vector<int>> prod(n, std::vector<int>(n, 0));
  std::vector<std::vector<cplx>> omega(n, std::vector<cplx>(n, 1.0));
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const auto p = sym::product_symop(ops[a], ops[b]);
      int c = 0;
      while (c < n && ops[c].Rotation != p.Rotation) ++c;
      if (c == n) c = 0;
      prod[a][b] = c;
      double kl = 0;
      for (int i = 0; i < 3; ++i) kl += kv[i] * (p.Translation[i] - ops[c].Translation[i]);
      omega[a][b] = std::polar(1.0, two_pi * kl);
    }
  Lcg rng;
  std::vector<Irrep> irreps;
  for (int attempt = 0; attempt < 8 && irreps.empty(); ++attempt) irreps = split_regular(prod, omega, rng);
  Numerical_Irreps_Result r;
  r.ops = ops;
  for (const auto& ir : irreps) {
    r.chi.push_back(ir.chi);
    r.dims.push_back(ir.dim);
  }
  return r;
}

}  // namespace numerical
}  // namespace Modalix
