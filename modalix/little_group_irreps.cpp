// Irreps of the little group G_k from the space group: the operators of G_k modulo lattice
// translations, their factor system exp(2 pi i k.L) (L the lattice vector left over when a
// product is brought back to its representative), and the irreps carrying that factor system,
// split numerically from the projective regular representation by a generic element of its
// commutant. The matrices are unitary; D({R|t + L}) = exp(2 pi i k.L) D({R|t}).
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "math/ksx_math_general.h"
#include "modalix/modalix_data.h"
#include "text/fixed_format.h"

namespace Modalix {
namespace {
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
std::vector<Irrep> split_regular(const std::vector<std::vector<int>>& prod,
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

// A readable basis for an irrep of dimension above 1: the eigenvectors of the first operator
// whose matrix has distinct eigenvalues (so that its matrix is diagonal), then the phases of
// the basis vectors chosen so that the first non-zero element of row 1 in each column, over
// the operators in order, is real and positive.
void readable_basis(Irrep& ir) {
  const int d = ir.dim;
  const int n = static_cast<int>(ir.D.size());
  if (d < 2) return;
  CMat U;
  for (int g = 1; g < n && U.empty(); ++g) {
    // Hermitian H = (D + D+) + c i (D - D+) shares the eigenvectors of the unitary D.
    const double c = 0.37;
    ksx::Matrix<double> S(2 * d, 2 * d), V(2 * d, 2 * d);
    for (int r = 0; r < d; ++r)
      for (int q = 0; q < d; ++q) {
        const cplx a = ir.D[g][r * d + q], b = std::conj(ir.D[g][q * d + r]);
        const cplx h = (a + b) + cplx(0, c) * (a - b);
        S(r + 1, q + 1) = h.real();
        S(d + r + 1, d + q + 1) = h.real();
        S(r + 1, d + q + 1) = -h.imag();
        S(d + r + 1, q + 1) = h.imag();
      }
    std::vector<double> ev;
    mg::init_err_mathgen();
    mg::Diagonalize_SYMM(S, 2 * d, ev, V);
    if (mg::MathGen_Error) continue;
    // Eigenvalues come in pairs; d distinct pairs are needed.
    bool distinct = true;
    for (int a = 0; a + 2 < 2 * d; a += 2) distinct = distinct && std::fabs(ev[a] - ev[a + 2]) > 1e-6;
    if (!distinct) continue;
    CMat W(d * d);
    for (int col = 0; col < d; ++col) {
      std::vector<cplx> v(d);
      double norm = 0;
      for (int r = 0; r < d; ++r) {
        v[r] = cplx(V(r + 1, 2 * col + 1), V(d + r + 1, 2 * col + 1));
        norm += std::norm(v[r]);
      }
      norm = std::sqrt(norm);
      for (int r = 0; r < d; ++r) W[r * d + col] = v[r] / norm;
    }
    U = W;
  }
  if (U.empty()) return;
  auto transform = [&](const CMat& X) {
    CMat T(d * d, 0.0), Y(d * d, 0.0);
    for (int r = 0; r < d; ++r)
      for (int q = 0; q < d; ++q)
        for (int m = 0; m < d; ++m) T[r * d + q] += X[r * d + m] * U[m * d + q];
    for (int r = 0; r < d; ++r)
      for (int q = 0; q < d; ++q)
        for (int m = 0; m < d; ++m) Y[r * d + q] += std::conj(U[m * d + r]) * T[m * d + q];
    return Y;
  };
  for (auto& X : ir.D) X = transform(X);
  // Phases of the basis vectors 2..d.
  std::vector<cplx> ph(d, 1.0);
  for (int q = 1; q < d; ++q)
    for (int g = 0; g < n; ++g) {
      const cplx z = ir.D[g][q];
      if (std::abs(z) > 1e-6) {
        ph[q] = std::conj(z / std::abs(z));
        break;
      }
    }
  for (auto& X : ir.D)
    for (int r = 0; r < d; ++r)
      for (int q = 0; q < d; ++q) X[r * d + q] *= std::conj(ph[r]) * ph[q];
}

}  // namespace

void Calc_Little_Group_Irreps() {
  auto& lg = Little_Group_Irreps;
  lg = Little_Group_Irreps_Type{};
  KSX_Propagation_Vectors::Little_Group_K gk;
  KSX_Propagation_Vectors::Build_Little_Group_K(Kvec, Spg, gk);
  // Representatives modulo lattice translations: one operator per rotation.
  std::vector<sym::SymOp_Type> ops;
  for (int i = 0; i < gk.Num_Gk_Ops; ++i) {
    const auto& op = Spg.Ops[gk.Op_List[i] - 1];
    bool seen = false;
    for (const auto& o : ops) seen = seen || o.Rotation == op.Rotation;
    if (!seen && static_cast<int>(ops.size()) < Max_Ops) ops.push_back(op);
  }
  // The identity first.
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
      if (c == n) c = 0;  // not reached: G_k is closed
      prod[a][b] = c;
      double kl = 0;
      for (int i = 0; i < 3; ++i) kl += Kvec[i] * (p.Translation[i] - ops[c].Translation[i]);
      omega[a][b] = std::polar(1.0, two_pi * kl);
    }
  Lcg rng;
  std::vector<Irrep> irreps;
  for (int attempt = 0; attempt < 8 && irreps.empty(); ++attempt) irreps = split_regular(prod, omega, rng);
  for (auto& ir : irreps) readable_basis(ir);
  // A stable order: by dimension, then by the phases of the characters.
  auto key = [&](const Irrep& r) {
    std::vector<long> k{r.dim};
    for (const auto& c : r.chi) {
      double ph = std::abs(c) < 1e-6 ? 2.0 : std::arg(c) / two_pi;
      if (ph < -1e-9) ph += 1.0;
      k.push_back(std::lround(ph * 1e6));
    }
    return k;
  };
  std::stable_sort(irreps.begin(), irreps.end(), [&](const Irrep& x, const Irrep& y) { return key(x) < key(y); });

  lg.N_Ops_Gk = n;
  lg.N_Irreps = std::min<int>(static_cast<int>(irreps.size()), Max_Irreps);
  for (int s = 0; s < n; ++s) {
    lg.Op_Label_Gk[s] = "SYMM_K(" + fixfmt::I(s + 1, 2) + ")";
    lg.Rot_Gk[s] = ops[s].Rotation;
    lg.Tr_Gk[s] = ops[s].Translation;
  }
  for (int j = 0; j < lg.N_Irreps; ++j) {
    const auto& ir = irreps[j];
    lg.Irrep_Dim[j] = std::min(ir.dim, Max_Dim);
    for (int s = 0; s < n; ++s)
      for (int r = 0; r < lg.Irrep_Dim[j]; ++r)
        for (int c = 0; c < lg.Irrep_Dim[j]; ++c) {
          const cplx z = ir.D[s][r * ir.dim + c];
          const double m = std::abs(z);
          lg.Irrep_Mod[s][j][r][c] = m < 1e-9 ? 0.0 : m;
          double ph = m < 1e-9 ? 0.0 : std::arg(z) / two_pi;
          if (ph < 0) ph += 1.0;
          if (ph >= 1.0) ph -= 1.0;
          lg.Irrep_Phase[s][j][r][c] = ph;
        }
  }
  sym::write_spacegroup(Spg, Bsr_Unit);
  out(Bsr_Unit, "");
  out(Bsr_Unit, " => Number of elements of G(k) modulo lattice translations:" + fixfmt::I(n, 4));
  std::string dims = " => Number of irreps of G(k):" + fixfmt::I(lg.N_Irreps, 4) + "   dimensions:";
  for (int j = 0; j < lg.N_Irreps; ++j) dims += fixfmt::I(lg.Irrep_Dim[j], 3);
  out(Bsr_Unit, dims);
  if (irreps.empty()) {
    console(" => Error: the irreps of G(k) could not be separated");
    out(Bsr_Unit, " => Error: the irreps of G(k) could not be separated");
    throw Run_Stop{1};
  }
}

}  // namespace Modalix
