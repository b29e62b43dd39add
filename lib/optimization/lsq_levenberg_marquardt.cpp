// The Levenberg-Marquardt minimisers in Moré's trust-region form: QR factorisation with column
// pivoting, the damped least-squares solve, the Levenberg-Marquardt parameter, the difference
// Jacobian and the two drivers with analytic and difference Jacobians.
#include <algorithm>
#include <cmath>

#include "math/ksx_math_general.h"
#include "optimization/ksx_optimization_lsq.h"

namespace KSX_Optimization_LSQ {

namespace {

// Euclidean norm of n elements from p.
double enorm(int n, const double* p) {
  // An empty range gives 0 before p is read. qrfac_kernel relies on this at j = m - 1, where no
  // elements remain below the pivot row.
  if (n <= 0) return 0.0;
  return KSX_Math_General::euclidean_norm(n, std::vector<double>(p, p + n));
}

bool all_finite(std::size_t n, const double* p) {
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(p[i])) return false;
  return true;
}

// Arrays handed smaller than the sizes m and n are given those sizes, and routines handed arrays
// that cannot hold them return untouched: the published steps would read and write beyond them.
void fit_size(std::vector<double>& v, int n) {
  // Vectors only grow here, so one that is already longer keeps its size. The loops therefore run
  // to m or n, not to size().
  if (static_cast<int>(v.size()) < n) v.resize(n);
}

void fit_matrix(ksx::Matrix<double>& a, int m, int n) {
  // The row count must equal m exactly, because lm_iterate addresses the storage with leading
  // dimension m; extra columns do no harm. Lower bounds of 1 are needed by the 1-based writes in
  // fdjac2_kernel. A matrix that does not fit is replaced and its contents are lost.
  if (a.extent(1) != m || a.extent(2) < n || a.lbound(1) != 1 || a.lbound(2) != 1)
    a = ksx::Matrix<double>(m, n);
}

// a(i, j), 0-based, leading dimension lda.
struct Cols {
  double* p;
  int ld;
  // Storage is by columns: with ld = 5, element (2, 3) is p[2 + 3 * 5] = p[17]. The cast makes the
  // product a std::size_t, so a large matrix does not overflow int.
  double& operator()(int i, int j) const { return p[i + static_cast<std::size_t>(j) * ld]; }
};

// Householder QR with optional column pivoting. On return the strict upper triangle of a holds R,
// rdiag holds the diagonal of R, and the lower trapezoid including the diagonal holds the
// Householder vectors. acnorm keeps the norms of the input columns in their input order, while
// ipvt[j] names the input column now at position j.
void qrfac_kernel(int m, int n, Cols a, bool pivot, std::vector<int>& ipvt,
                  std::vector<double>& rdiag, std::vector<double>& acnorm) {
  std::vector<double> wa(n);
  for (int j = 0; j < n; ++j) {
    acnorm[j] = enorm(m, &a(0, j));
    rdiag[j] = acnorm[j];
    wa[j] = rdiag[j];
    if (pivot) ipvt[j] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    if (pivot) {
      int kmax = j;
      // The remaining column with the largest norm goes first, so negligible columns collect at
      // the end. On a tie the strict comparison keeps the lower index.
      for (int k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        for (int i = 0; i < m; ++i) std::swap(a(i, j), a(i, kmax));
        // A one-way copy is enough: rdiag[j] is overwritten at the end of this step and wa[j] is
        // not read again.
        rdiag[kmax] = rdiag[j];
        wa[kmax] = wa[j];
        std::swap(ipvt[j], ipvt[kmax]);
      }
    }
    double ajnorm = enorm(m - j, &a(j, j));
    if (ajnorm != 0.0) {
      // Giving ajnorm the sign of the pivot makes the scaled pivot non-negative, so adding 1
      // cannot cancel. For a column (3, 4), ajnorm is 5, the vector becomes (1.6, 0.8) and rdiag
      // is -5.
      if (a(j, j) < 0.0) ajnorm = -ajnorm;
      for (int i = j; i < m; ++i) a(i, j) /= ajnorm;
      a(j, j) += 1.0;
      for (int k = j + 1; k < n; ++k) {
        // Applies the reflection to column k. With the vector (1.6, 0.8) and a column (3, 4), sum
        // is 8 and temp is 5, which leaves (-5, 0).
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += a(i, j) * a(i, k);
        const double temp = sum / a(j, j);
        for (int i = j; i < m; ++i) a(i, k) -= temp * a(i, j);
        if (pivot && rdiag[k] != 0.0) {
          // Takes the component in row j out of the column norm without summing again: a norm of 5
          // with a(j, k) = 3 becomes 4. The max keeps rounding from producing the root of a
          // negative number.
          const double t = a(j, k) / rdiag[k];
          rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - t * t));
          const double q = rdiag[k] / wa[k];
          // wa[k] is the norm as last summed directly. Once the updated norm falls to about 0.0015
          // of it, cancellation has used up too many digits and the norm is computed afresh.
          if (0.05 * q * q <= Lsq_Epsmch) {
            rdiag[k] = enorm(m - j - 1, &a(j + 1, k));
            wa[k] = rdiag[k];
          }
        }
      }
    }
    // For a zero column no reflection was formed, and a(j, j) stays 0. lm_iterate tests for that
    // before applying the reflection to the residuals.
    rdiag[j] = -ajnorm;
  }
}

// ipvt 0-based here.
void qrsolv_kernel(int n, Cols r, const std::vector<int>& ipvt, const std::vector<double>& diag,
                   const std::vector<double>& qtb, std::vector<double>& x,
                   std::vector<double>& sdiag) {
  // Solves the least-squares system made of R and the extra diagonal rows diag by rotating those
  // rows into R. The result is a triangular factor S, whose transpose is left in the strict lower
  // triangle of r and whose diagonal is left in sdiag.
  std::vector<double> wa(n);
  for (int j = 0; j < n; ++j) {
    // The work is done on a copy of R in the lower triangle, with the diagonal saved in x. The
    // upper triangle thus survives, and lmpar_kernel can call this again and again with other
    // values of par.
    for (int i = j; i < n; ++i) r(i, j) = r(j, i);
    x[j] = r(j, j);
    wa[j] = qtb[j];
  }
  for (int j = 0; j < n; ++j) {
    const int l = ipvt[j];
    if (diag[l] != 0.0) {
      // Only the elements from j on are cleared, since those before j already hold finished
      // diagonal elements of S.
      for (int k = j; k < n; ++k) sdiag[k] = 0.0;
      sdiag[j] = diag[l];
      // Right-hand side of the added row: it starts at 0 and takes part in each rotation.
      double qtbpj = 0.0;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0.0) continue;
        double sin, cos;
        // Dividing by the larger magnitude keeps the ratio at 1 or below. For r(k, k) = 3 and
        // sdiag[k] = 4, cotan is 0.75, sin 0.8 and cos 0.6, and the new diagonal element is 5.
        if (std::abs(r(k, k)) < std::abs(sdiag[k])) {
          const double cotan = r(k, k) / sdiag[k];
          sin = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
          cos = sin * cotan;
        } else {
          const double tan = sdiag[k] / r(k, k);
          cos = 0.5 / std::sqrt(0.25 + 0.25 * tan * tan);
          sin = cos * tan;
        }
        r(k, k) = cos * r(k, k) + sin * sdiag[k];
        const double temp = cos * wa[k] + sin * qtbpj;
        qtbpj = -sin * wa[k] + cos * qtbpj;
        wa[k] = temp;
        for (int i = k + 1; i < n; ++i) {
          const double t = cos * r(i, k) + sin * sdiag[i];
          sdiag[i] = -sin * r(i, k) + cos * sdiag[i];
          r(i, k) = t;
        }
      }
    }
    // The diagonal of S moves to sdiag, and the diagonal of R saved in x goes back into r.
    sdiag[j] = r(j, j);
    r(j, j) = x[j];
  }
  // From the first zero on the diagonal onwards the solution components are set to 0, so the back
  // substitution divides by non-zero elements only.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    if (sdiag[j] == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    double sum = 0.0;
    // S is stored transposed, so r(i, j) below the diagonal is the element of S in row j and
    // column i.
    for (int i = j + 1; i < nsing; ++i) sum += r(i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  // Undoes the pivoting: component j belongs to input column ipvt[j].
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

// Finds par such that the scaled step |diag * x| is within 10 per cent of delta. It brackets par
// between parl and paru and improves it by Newton corrections, each needing one qrsolv_kernel
// call. The incoming par is the starting guess.
void lmpar_kernel(int n, Cols r, const std::vector<int>& ipvt, const std::vector<double>& diag,
                  const std::vector<double>& qtb, double delta, double& par,
                  std::vector<double>& x, std::vector<double>& sdiag) {
  std::vector<double> wa1(n), wa2(n);
  // Gauss-Newton direction (least squares when R is singular).
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    wa1[j] = qtb[j];
    if (r(j, j) == 0.0 && nsing == n) nsing = j;
    if (nsing < n) wa1[j] = 0.0;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    wa1[j] /= r(j, j);
    const double temp = wa1[j];
    for (int i = 0; i < j; ++i) wa1[i] -= r(i, j) * temp;
  }
  for (int j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];
  int iter = 0;
  for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
  double dxnorm = enorm(n, wa2.data());
  double fp = dxnorm - delta;
  // The undamped step is taken if it exceeds the bound by no more than a tenth: with delta = 2,
  // lengths up to 2.2 pass.
  if (fp > 0.1 * delta) {
    double parl = 0.0;
    // A Newton step from par = 0 gives a lower bound, but it divides by the diagonal of R. For a
    // singular R the bound therefore stays 0.
    if (nsing >= n) {
      for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        wa1[j] = diag[l] * (wa2[l] / dxnorm);
      }
      for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int i = 0; i < j; ++i) sum += r(i, j) * wa1[i];
        wa1[j] = (wa1[j] - sum) / r(j, j);
      }
      const double temp = enorm(n, wa1.data());
      parl = ((fp / delta) / temp) / temp;
    }
    for (int j = 0; j < n; ++j) {
      // The norm of the scaled gradient divided by delta is an upper bound for par.
      double sum = 0.0;
      for (int i = 0; i <= j; ++i) sum += r(i, j) * qtb[i];
      wa1[j] = sum / diag[ipvt[j]];
    }
    const double gnorm = enorm(n, wa1.data());
    double paru = gnorm / delta;
    if (paru == 0.0) paru = Lsq_Dwarf / std::min(delta, 0.1);
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0.0) par = gnorm / dxnorm;
    for (;;) {
      ++iter;
      // With par = 0 the solve would repeat the undamped step already found too long, so a small
      // positive value is used instead.
      if (par == 0.0) par = std::max(Lsq_Dwarf, 0.001 * paru);
      const double temp = std::sqrt(par);
      // The rows carry the square root of par because their squares enter the normal equations,
      // which adds par * diag^2 there.
      for (int j = 0; j < n; ++j) wa1[j] = temp * diag[j];
      qrsolv_kernel(n, r, ipvt, wa1, qtb, x, sdiag);
      for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
      dxnorm = enorm(n, wa2.data());
      const double fp_old = fp;
      fp = dxnorm - delta;
      // Besides the 10 per cent test, the loop ends when there is no lower bound and the step,
      // already too short, has not become longer, or after ten rounds.
      if (std::abs(fp) <= 0.1 * delta || (parl == 0.0 && fp <= fp_old && fp_old < 0.0) ||
          iter == 10)
        break;
      for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        wa1[j] = diag[l] * (wa2[l] / dxnorm);
      }
      // Forward substitution with the transpose of S, which qrsolv_kernel has just left in the
      // lower triangle and sdiag.
      for (int j = 0; j < n; ++j) {
        wa1[j] /= sdiag[j];
        const double t = wa1[j];
        for (int i = j + 1; i < n; ++i) wa1[i] -= r(i, j) * t;
      }
      const double tn = enorm(n, wa1.data());
      const double parc = ((fp / delta) / tn) / tn;
      // A step that is too long means par is too small, so par becomes the lower bound; a step
      // that is too short makes it the upper bound.
      if (fp > 0.0) parl = std::max(parl, par);
      if (fp < 0.0) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
  }
  // No iteration means the undamped step was accepted, and the caller's guess must not survive as
  // a damping value.
  if (iter == 0) par = 0.0;
}

std::vector<int> to_zero_based(const std::vector<int>& ipvt, int n) {
  std::vector<int> p(n);
  for (int j = 0; j < n; ++j) p[j] = ipvt[j] - 1;
  return p;
}

// The iterations shared by lmder and lmdif; jacobian(x, fvec, fjac, iflag) forms the Jacobian
// and counts its evaluations.
template <class Residuals, class Jacobian, class Print>
void lm_iterate(const Residuals& residuals, const Jacobian& jacobian, const Print& print, int m,
                int n, std::vector<double>& x, std::vector<double>& fvec,
                ksx::Matrix<double>& fjac, double ftol, double xtol, double gtol, int maxfev,
                double factor, int nprint, int& info, int& nfev, std::vector<int>& ipvt) {
  // A value of 0 also means "carry on" in the loops below, and it is what the caller gets back
  // when the arguments are refused.
  info = 0;
  int iflag = 0;
  nfev = 0;
  fit_size(x, std::max(n, 0));
  fit_size(fvec, std::max(m, 0));
  if (static_cast<int>(ipvt.size()) < n) ipvt.resize(std::max(n, 0));
  auto finish = [&] {
    // A stop requested by the model takes precedence over any other result. The closing print call
    // gets iflag 0, and what it sets there is ignored.
    if (iflag < 0) info = iflag;
    iflag = 0;
    if (nprint > 0) print(x, fvec, iflag);
  };
  if (n <= 0 || m < n || ftol < 0.0 || xtol < 0.0 || gtol < 0.0 || maxfev <= 0 ||
      factor <= 0.0) {
    finish();
    return;
  }
  fit_matrix(fjac, m, n);
  // The view shares the storage of fjac, which is overwritten by its own factors in each
  // iteration. It holds only as long as the model fills the matrix in place and does not replace
  // its storage.
  Cols a{fjac.data(), m};
  std::vector<double> diag(n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
  std::vector<int> piv(n);

  iflag = 1;
  residuals(x, fvec, iflag);
  nfev = 1;
  if (iflag < 0) return finish();
  // A NaN would pass every test below (max(0, NaN) is 0 in the gradient test) and be taken
  // for convergence (a failure reported as success).
  if (!all_finite(static_cast<std::size_t>(m), fvec.data())) {
    info = Lsq_Info_Residuals_Not_Finite;
    return finish();
  }
  double fnorm = enorm(m, fvec.data());
  double par = 0.0, delta = 0.0, xnorm = 0.0;
  int iter = 1;
  for (;;) {
    iflag = 2;
    jacobian(x, fvec, fjac, iflag);
    if (iflag < 0) return finish();
    if (!all_finite(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), &a(0, 0))) {
      info = Lsq_Info_Jacobian_Not_Finite;
      return finish();
    }
    if (nprint > 0) {
      iflag = 0;
      // With nprint = 5 the print call comes at iterations 1, 6, 11 and so on; iter advances only
      // on accepted steps.
      if ((iter - 1) % nprint == 0) print(x, fvec, iflag);
      if (iflag < 0) return finish();
    }
    qrfac_kernel(m, n, a, true, piv, wa1, wa2);
    if (iter == 1) {
      // The column norms serve as scale factors. A zero column gets 1, since lmpar_kernel divides
      // by these factors.
      for (int j = 0; j < n; ++j) diag[j] = wa2[j] == 0.0 ? 1.0 : wa2[j];
      for (int j = 0; j < n; ++j) wa3[j] = diag[j] * x[j];
      xnorm = enorm(n, wa3.data());
      delta = factor * xnorm;
      // When the scaled start is zero there is no length to take a fraction of, so factor itself
      // becomes the first step bound.
      if (delta == 0.0) delta = factor;
    }
    // Q^T fvec; its first n elements in qtf.
    for (int i = 0; i < m; ++i) wa4[i] = fvec[i];
    for (int j = 0; j < n; ++j) {
      if (a(j, j) != 0.0) {
        double sum = 0.0;
        for (int i = j; i < m; ++i) sum += a(i, j) * wa4[i];
        const double temp = -sum / a(j, j);
        for (int i = j; i < m; ++i) wa4[i] += a(i, j) * temp;
      }
      // The head of the Householder vector is no longer needed once it has been applied to wa4.
      // Putting the diagonal of R in its place completes the triangle that lmpar_kernel reads.
      a(j, j) = wa1[j];
      qtf[j] = wa4[j];
    }
    // Norm of the scaled gradient.
    double gnorm = 0.0;
    // Each term is the cosine of the angle between the residuals and a Jacobian column. With zero
    // residuals gnorm stays 0, which satisfies even gtol = 0, so the divisions by fnorm further
    // down are not reached.
    if (fnorm != 0.0) {
      for (int j = 0; j < n; ++j) {
        const int l = piv[j];
        if (wa2[l] != 0.0) {
          double sum = 0.0;
          for (int i = 0; i <= j; ++i) sum += a(i, j) * (qtf[i] / fnorm);
          gnorm = std::max(gnorm, std::abs(sum / wa2[l]));
        }
      }
    }
    for (int j = 0; j < n; ++j) ipvt[j] = piv[j] + 1;
    if (gnorm <= gtol) info = 4;
    if (info != 0) return finish();
    // The scale factors can grow but not shrink, so a column that becomes small for a while does
    // not loosen the bound on its parameter.
    for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

    double ratio = 0.0;
    do {
      // The call reuses wa2 as sdiag, so the column norms are gone afterwards; they must have been
      // merged into diag before.
      lmpar_kernel(n, a, piv, diag, qtf, delta, par, wa1, wa2);
      for (int j = 0; j < n; ++j) {
        // lmpar_kernel solves for +fvec, so the step that reduces the residuals is the negative of
        // its result.
        wa1[j] = -wa1[j];
        wa2[j] = x[j] + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      const double pnorm = enorm(n, wa3.data());
      if (iter == 1) delta = std::min(delta, pnorm);
      iflag = 1;
      residuals(wa2, wa4, iflag);
      ++nfev;
      if (iflag < 0) return finish();
      const double fnorm1 = enorm(m, wa4.data());
      // Residuals that are not finite at the trial point (fnorm1 NaN or infinite) leave
      // actred at -1: the step is refused and the bound shrinks.
      double actred = -1.0;
      // Relative reduction of the sum of squares: a norm going from 10 to 8 gives 1 - 0.64 = 0.36.
      // Growth by a factor of ten or more is not evaluated and keeps -1.
      if (0.1 * fnorm1 < fnorm) actred = 1.0 - (fnorm1 / fnorm) * (fnorm1 / fnorm);
      for (int j = 0; j < n; ++j) {
        wa3[j] = 0.0;
        const double temp = wa1[piv[j]];
        // Forms R times the permuted step, whose norm equals that of the Jacobian times the step.
        // The Jacobian itself has been overwritten by the factors.
        for (int i = 0; i <= j; ++i) wa3[i] += a(i, j) * temp;
      }
      const double temp1 = enorm(n, wa3.data()) / fnorm;
      const double temp2 = std::sqrt(par) * pnorm / fnorm;
      const double prered = temp1 * temp1 + temp2 * temp2 / 0.5;
      const double dirder = -(temp1 * temp1 + temp2 * temp2);
      ratio = prered != 0.0 ? actred / prered : 0.0;
      if (ratio <= 0.25) {
        // After a rise in the residuals the factor comes from a parabola along the step and is
        // kept at 0.1 or more. With dirder = -0.25 and actred = -0.5 it is 0.25, so delta is cut
        // to a quarter or less and par grows fourfold.
        double temp = actred >= 0.0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
        if (0.1 * fnorm1 >= fnorm || temp < 0.1) temp = 0.1;
        delta = temp * std::min(delta, pnorm / 0.1);
        par /= temp;
      } else if (par == 0.0 || ratio >= 0.75) {
        // The linear model predicted well or no damping was needed, so the bound becomes twice the
        // step length. For ratios between these cases, delta and par stay as they are.
        delta = pnorm / 0.5;
        par *= 0.5;
      }
      // x, fvec and fnorm change together and only here, so a refused trial leaves them
      // consistent.
      if (ratio >= 1.0e-4) {
        for (int j = 0; j < n; ++j) {
          x[j] = wa2[j];
          wa2[j] = diag[j] * x[j];
        }
        for (int i = 0; i < m; ++i) fvec[i] = wa4[i];
        xnorm = enorm(n, wa2.data());
        fnorm = fnorm1;
        ++iter;
      }
      const bool fconv = std::abs(actred) <= ftol && prered <= ftol && 0.5 * ratio <= 1.0;
      if (fconv) info = 1;
      if (delta <= xtol * xnorm) info = 2;
      // info is 2 here only if the step-bound test has just replaced the 1, so 3 reports that both
      // tests were met.
      if (fconv && info == 2) info = 3;
      if (info != 0) return finish();
      // The limit is checked after a trial, not during a Jacobian pass, so nfev can end above
      // maxfev. Codes 6 to 8 replace 5 when they apply as well.
      if (nfev >= maxfev) info = 5;
      if (std::abs(actred) <= Lsq_Epsmch && prered <= Lsq_Epsmch && 0.5 * ratio <= 1.0) info = 6;
      if (delta <= Lsq_Epsmch * xnorm) info = 7;
      if (gnorm <= Lsq_Epsmch) info = 8;
      if (info != 0) return finish();
    } while (ratio < 1.0e-4);
  }
}

void fdjac2_kernel(const Lmdif_Fcn& fcn, int m, int n, std::vector<double>& x,
                   const std::vector<double>& fvec, ksx::Matrix<double>& fjac, int& iflag,
                   double epsfcn) {
  // The relative step is at least the root of 2^-23, about 3.45e-4: x = 2 is moved by about
  // 6.9e-4, and x = 0 by eps itself.
  const double eps = std::sqrt(std::max(epsfcn, Lsq_Epsmch));
  std::vector<double> wa(m);
  for (int j = 0; j < n; ++j) {
    const double temp = x[j];
    double h = eps * std::abs(temp);
    if (h == 0.0) h = eps;
    x[j] = temp + h;
    fcn(m, n, x, wa, iflag);
    // The value is restored before iflag is tested, so x is intact even when the model stops the
    // fit.
    x[j] = temp;
    if (iflag < 0) return;
    for (int i = 0; i < m; ++i) fjac(i + 1, j + 1) = (wa[i] - fvec[i]) / h;
  }
}

}  // namespace

void qrfac(int m, int n, ksx::Matrix<double>& a, bool pivot, std::vector<int>& ipvt,
           std::vector<double>& rdiag, std::vector<double>& acnorm) {
  if (m <= 0 || n <= 0 || a.extent(1) < m || a.extent(2) < n) return;
  fit_size(rdiag, n);
  fit_size(acnorm, n);
  std::vector<int> piv(n);
  for (int j = 0; j < n; ++j) piv[j] = j;
  // The leading dimension is the real row count of a, which may be larger than m.
  qrfac_kernel(m, n, Cols{a.data(), a.extent(1)}, pivot, piv, rdiag, acnorm);
  // Without pivoting the caller's ipvt is left as it was.
  if (pivot) {
    if (static_cast<int>(ipvt.size()) < n) ipvt.resize(n);
    for (int j = 0; j < n; ++j) ipvt[j] = piv[j] + 1;
  }
}

void qrsolv(int n, ksx::Matrix<double>& r, const std::vector<int>& ipvt,
            const std::vector<double>& diag, const std::vector<double>& qtb,
            std::vector<double>& x, std::vector<double>& sdiag) {
  if (n <= 0 || r.extent(1) < n || r.extent(2) < n || static_cast<int>(ipvt.size()) < n ||
      static_cast<int>(diag.size()) < n || static_cast<int>(qtb.size()) < n)
    return;
  fit_size(x, n);
  fit_size(sdiag, n);
  qrsolv_kernel(n, Cols{r.data(), r.extent(1)}, to_zero_based(ipvt, n), diag, qtb, x, sdiag);
}

void lmpar(int n, ksx::Matrix<double>& r, const std::vector<int>& ipvt,
           const std::vector<double>& diag, const std::vector<double>& qtb, double delta,
           double& par, std::vector<double>& x, std::vector<double>& sdiag) {
  if (n <= 0 || r.extent(1) < n || r.extent(2) < n || static_cast<int>(ipvt.size()) < n ||
      static_cast<int>(diag.size()) < n || static_cast<int>(qtb.size()) < n)
    return;
  fit_size(x, n);
  fit_size(sdiag, n);
  lmpar_kernel(n, Cols{r.data(), r.extent(1)}, to_zero_based(ipvt, n), diag, qtb, delta, par, x,
               sdiag);
}

void fdjac2(const Lmdif_Fcn& fcn, int m, int n, std::vector<double>& x,
            const std::vector<double>& fvec, ksx::Matrix<double>& fjac, int& iflag,
            double epsfcn) {
  if (m <= 0 || n <= 0 || static_cast<int>(x.size()) < n || static_cast<int>(fvec.size()) < m)
    return;
  fit_matrix(fjac, m, n);
  // iflag reaches the model as the caller set it; it is not set to 2 here.
  fdjac2_kernel(fcn, m, n, x, fvec, fjac, iflag, epsfcn);
}

void lmder(const Lmder_Fcn& fcn, int m, int n, std::vector<double>& x, std::vector<double>& fvec,
           ksx::Matrix<double>& fjac, double ftol, double xtol, double gtol, int maxfev, int,
           double factor, int nprint, int& info, int& nfev, int& njev, std::vector<int>& ipvt) {
  njev = 0;
  // The function sees a Jacobian of m x n whatever it is handed otherwise.
  if (n > 0 && m >= n) fit_matrix(fjac, m, n);
  auto residuals = [&](const std::vector<double>& xv, std::vector<double>& f, int& iflag) {
    // During trial steps fjac holds the factors lm_iterate is working with, so a model must leave
    // it alone when iflag is 1.
    fcn(m, n, xv, f, fjac, iflag);
  };
  auto jacobian = [&](const std::vector<double>& xv, std::vector<double>& f,
                      ksx::Matrix<double>& jac, int& iflag) {
    fcn(m, n, xv, f, jac, iflag);
    ++njev;
  };
  auto print = [&](const std::vector<double>& xv, std::vector<double>& f, int& iflag) {
    fcn(m, n, xv, f, fjac, iflag);
  };
  lm_iterate(residuals, jacobian, print, m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, factor,
             nprint, info, nfev, ipvt);
}

void lmdif(const Lmdif_Fcn& fcn, int m, int n, std::vector<double>& x, std::vector<double>& fvec,
           double ftol, double xtol, double gtol, int maxfev, double epsfcn, int, double factor,
           int nprint, int& info, int& nfev, ksx::Matrix<double>& fjac, std::vector<int>& ipvt) {
  auto residuals = [&](const std::vector<double>& xv, std::vector<double>& f, int& iflag) {
    fcn(m, n, xv, f, iflag);
  };
  // xv is not const here because the difference step moves each element in place and puts it back.
  auto jacobian = [&](std::vector<double>& xv, std::vector<double>& f, ksx::Matrix<double>& jac,
                      int& iflag) {
    fdjac2_kernel(fcn, m, n, xv, f, jac, iflag, epsfcn);
    // This is the same nfev that lm_iterate sets to 1 before the first pass. With n = 4 that pass
    // raises it to 5, so difference evaluations count towards maxfev.
    nfev += n;
  };
  auto print = [&](const std::vector<double>& xv, std::vector<double>& f, int& iflag) {
    fcn(m, n, xv, f, iflag);
  };
  lm_iterate(residuals, jacobian, print, m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, factor,
             nprint, info, nfev, ipvt);
}

}  // namespace KSX_Optimization_LSQ
