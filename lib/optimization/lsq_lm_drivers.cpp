// Levenberg-Marquardt drivers on the parameter records: packing of the free parameters, the
// minimisation, standard deviations from the final Jacobian, messages and the listing.
#include <algorithm>
#include <cmath>

#include "optimization/lsq_detail.h"
#include "text/fixed_format.h"

namespace KSX_Optimization_LSQ {

namespace {

// The chi-square a caller gets back when lm_driver rejects its input.
constexpr double Initial_Chi2 = 1.0e35;
constexpr double Norm_Limit = 1.0e5;
constexpr double Step_Factor = 100.0;
constexpr double Scaled_Diagonal = 1.0000100135803223;

// Below Norm_Limit this is the reduced chi-square: a norm of 10 with m = 52 and n = 2 gives 100 /
// 50 = 2. The divisor is at least 1, so m = n does not divide by zero. From the limit upwards the
// norm itself is returned, unsquared.
double chi2_of(double fnorm, int m, int n) {
  return fnorm < Norm_Limit ? fnorm * fnorm / std::max(1, m - n) : fnorm;
}

double norm_of(const std::vector<double>& v, int m) {
  double s = 0.0;
  for (int i = 0; i < m; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

// Curvature matrix J^T J from the R factor of the final Jacobian, the deviations from the
// inverse of its scaled form, and the message of a singular inverse.
void deviations(int n, const ksx::Matrix<double>& fjac, const std::vector<int>& ipvt,
                std::vector<double>& sigma, int& info, std::string& infout) {
  // Zeros are set first because the singular branch returns without filling in any deviation.
  sigma.assign(n, 0.0);
  Allocate_Lsq_Matrices();
  // R is upper triangular; whatever fjac holds below the diagonal is not part of it and counts as
  // 0.
  auto R = [&](int a, int b) { return a <= b ? fjac(a, b) : 0.0; };
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= n; ++b) {
      double s = 0.0;
      for (int k = 1; k <= std::min(a, b); ++k) s += R(k, a) * R(k, b);
      // Column a of R belongs to parameter ipvt[a - 1], because the factorisation exchanged
      // columns. Storing through ipvt restores the parameter order: with ipvt = {2, 1}, the
      // product for (1, 1) lands in (2, 2).
      Lsq_Curvature(ipvt[a - 1], ipvt[b - 1]) = s;
    }
  std::vector<double> d(n);
  // A curvature that is not positive is replaced by 1, which keeps the square roots and divisions
  // below finite.
  for (int j = 1; j <= n; ++j) d[j - 1] = Lsq_Curvature(j, j) > 0.0 ? Lsq_Curvature(j, j) : 1.0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      Lsq_Correlation(i, j) = Lsq_Curvature(i, j) / std::sqrt(d[i - 1] * d[j - 1]);
  // The diagonal is set to this constant rather than computed, so it is also nonzero for a
  // parameter without curvature.
  for (int j = 1; j <= n; ++j) Lsq_Correlation(j, j) = Scaled_Diagonal;
  if (!detail::invert_correlation_block(n)) {
    // Dividing by d undoes the scaling: a diagonal of 1 with a curvature of 4 gives a deviation of
    // 0.5. Chi-square does not enter here.
    for (int j = 1; j <= n; ++j)
      sigma[j - 1] = std::sqrt(std::abs(Lsq_Correlation(j, j) / d[j - 1]));
    return;
  }
  for (int j = 1; j <= n; ++j)
    if (Lsq_Correlation(j, j) <= 0.0) {
      // An info of 0 makes report keep this text; with info unchanged, report would put its own
      // message over it. Only the first parameter found is named.
      info = 0;
      infout = "Final Singular Matrix!, problem with parameter #" + fixfmt::I(j, 3);
      break;
    }
  Lsq_Error = true;
  Lsq_Error_Text = " Singular Matrix at the end of LM_Der for calculating std deviations ...";
}

// lm_driver passes the same object as c and out. That works because the tolerance is the one value
// read from c, and it is turned into text before out.reached is written. Only infos 1 to 4 and 8
// set reached.
void report(int info, bool dif, double chi2_init, const Lsq_Conditions& c, int maxfev,
            Lsq_Conditions& out, std::string& infout) {
  const std::string init = "Initial Chi2:" + fixfmt::F(chi2_init, 12, 5);
  const std::string tol = fixfmt::E(c.tol, 12, 5);
  const std::string lead = dif ? "    " : "     ";
  out.reached = false;
  switch (info) {
    case 1:
      out.reached = true;
      infout = init + "     Convergence reached: The relative error in the sum of squares is at most " + tol;
      break;
    case 2:
      out.reached = true;
      infout = init + "     Convergence reached: The relative error between x and the solution is at most " + tol;
      break;
    case 3:
      out.reached = true;
      infout = init + lead +
               "Convergence reached: The relative error in the sum of squares and the difference "
               "between x and the solution are both at most " + tol;
      break;
    case 4:
    case 8:
      out.reached = true;
      infout = init + lead +
               "Convergence reached: Residuals vector is orthogonal to the columns of the "
               "Jacobian to machine precision";
      break;
    case 5:
      infout = "Convergence NOT reached: Number of calls to model function with iflag=1 has reached " +
               fixfmt::I(maxfev, 6);
      break;
    case 6:
      infout = "Convergence NOT reached: Provided tolerance " + tol +
               " is too small! No further reduction in the sum of squares is possible";
      break;
    case 7:
      infout = "Convergence NOT reached: Provided tolerance " + tol +
               " is too small! No further improvement in the approximate solution x is possible";
      break;
    case Lsq_Info_Residuals_Not_Finite:
      infout = "Convergence NOT reached: The residuals at the starting point are not finite "
               "(NaN or infinite)";
      break;
    case Lsq_Info_Jacobian_Not_Finite:
      infout = "Convergence NOT reached: The Jacobian holds values that are not finite "
               "(NaN or infinite)";
      break;
    default:
      // An info of 0 keeps the text set by deviations; a negative info leaves the message empty.
      if (info < 0) infout.clear();
      break;
  }
}

// The common road of lm_der and lm_dif; minimise(x, fvec, fjac, ipvt, maxfev) returns info.
template <class Eval, class Minimise>
void lm_driver(const Eval& eval, const Minimise& minimise, bool dif, int m, Lsq_Conditions& c,
               Lsq_State& vs, double& chi2, std::string& infout,
               std::vector<double>* residuals) {
  // Nothing in vs is changed until both input checks have passed, so a rejected call returns the
  // parameters as they came, with reached false and the reason in infout.
  const int n = c.npvar;
  c.reached = false;
  chi2 = Initial_Chi2;
  infout.clear();
  const auto improper = [&] {
    infout = "Improper input parameters in LM-optimization (n,m,tol):" + fixfmt::I(n, 5) +
             fixfmt::I(m, 5) + fixfmt::F(c.tol, 10, 7);
  };
  if (n < 1 || n > m || c.tol < 0.0 || n > Lsq_Max_Par) {
    improper();
    return;
  }
  // A state with another number of free parameters than npvar would overrun the work arrays;
  // it is rejected as improper input, before the names of the last fit are replaced.
  if (static_cast<int>(detail::free_indices(vs).size()) != n) {
    improper();
    return;
  }
  // From here on idx translates between place j in x or sigma and the parameter's position in vs.
  const std::vector<int> idx = detail::pack_free(vs);
  std::vector<double> x(n), fvec(m);
  for (int j = 0; j < n; ++j) x[j] = vs.pv[idx[j] - 1];
  ksx::Matrix<double> fjac(m, n);
  // This extra evaluation yields the chi-square of the starting values for the message; it must
  // come before minimise, which changes x and fvec.
  eval(x, fvec, fjac);
  const double chi2_init = chi2_of(norm_of(fvec, m), m, n);
  // A limit below 5n is replaced, and the caller's icyc with it. For n = 4 an icyc of 10 is below
  // 20 and becomes 500 with analytical derivatives or 1000 with numerical ones; an icyc of 20
  // stays.
  if (c.icyc < 5 * n) c.icyc = (dif ? 200 : 100) * (n + 1);
  const int maxfev = c.icyc;
  std::vector<int> ipvt(n);
  int info = minimise(x, fvec, fjac, ipvt, maxfev);
  chi2 = chi2_of(norm_of(fvec, m), m, n);
  std::vector<double> sigma(n, 0.0);
  // Without a finite Jacobian there are no deviations: they stay 0.
  if (info != Lsq_Info_Residuals_Not_Finite && info != Lsq_Info_Jacobian_Not_Finite)
    deviations(n, fjac, ipvt, sigma, info, infout);
  // Fixed parameters lose any deviation left from an earlier fit in which they were free.
  for (int i = 1; i <= detail::param_count(vs); ++i)
    if (vs.code[i - 1] == 0) vs.spv[i - 1] = 0.0;
  // The values go back whatever info says, so after a fit that has not converged vs holds the last
  // x and not the starting values.
  for (int j = 0; j < n; ++j) {
    vs.pv[idx[j] - 1] = x[j];
    vs.spv[idx[j] - 1] = sigma[j];
  }
  // Comes after deviations, which may have set info to 0 for a singular matrix.
  report(info, dif, chi2_init, c, maxfev, c, infout);
  if (residuals) {
    // The caller's vector is enlarged when needed but not shortened; elements past m keep their
    // old content.
    if (static_cast<int>(residuals->size()) < m) residuals->resize(m);
    std::copy(fvec.begin(), fvec.begin() + m, residuals->begin());
  }
}

}  // namespace

// Allocates only when the size differs, so repeated calls keep the contents. The listing depends
// on this: it calls this function and then reads the matrices left by the fit.
void Allocate_Lsq_Matrices() {
  if (Lsq_Curvature.extent(1) != Lsq_Max_Par)
    Lsq_Curvature = ksx::Matrix<double>(Lsq_Max_Par, Lsq_Max_Par);
  if (Lsq_Correlation.extent(1) != Lsq_Max_Par)
    Lsq_Correlation = ksx::Matrix<double>(Lsq_Max_Par, Lsq_Max_Par);
}

void lm_der(const Lmder_Fcn& model, int m, Lsq_Conditions& c, Lsq_State& vs, double& chi2, bool,
            std::string& infout, std::vector<double>* residuals) {
  auto eval = [&](std::vector<double>& x, std::vector<double>& fvec, ksx::Matrix<double>& fjac) {
    int iflag = 1;
    model(m, c.npvar, x, fvec, fjac, iflag);
  };
  auto minimise = [&](std::vector<double>& x, std::vector<double>& fvec,
                      ksx::Matrix<double>& fjac, std::vector<int>& ipvt, int maxfev) {
    int info = 0, nfev = 0, njev = 0;
    // c.tol serves both as the tolerance on the sum of squares and as that on the solution, hence
    // the one value in the messages of report. The gradient tolerance is 0.
    lmder(model, m, c.npvar, x, fvec, fjac, c.tol, c.tol, 0.0, maxfev, 1, Step_Factor, c.nprint,
          info, nfev, njev, ipvt);
    return info;
  };
  lm_driver(eval, minimise, false, m, c, vs, chi2, infout, residuals);
}

// Differs from lm_der in that the model returns residuals alone: eval ignores the matrix, and fjac
// is first filled by lmdif from finite differences.
void lm_dif(const Lmdif_Fcn& model, int m, Lsq_Conditions& c, Lsq_State& vs, double& chi2,
            std::string& infout, std::vector<double>* residuals) {
  auto eval = [&](std::vector<double>& x, std::vector<double>& fvec, ksx::Matrix<double>&) {
    int iflag = 1;
    model(m, c.npvar, x, fvec, iflag);
  };
  auto minimise = [&](std::vector<double>& x, std::vector<double>& fvec,
                      ksx::Matrix<double>& fjac, std::vector<int>& ipvt, int maxfev) {
    int info = 0, nfev = 0;
    // The 0.0 after maxfev is the assumed relative error of the model; at 0 lmdif bases its
    // difference step on machine precision.
    lmdif(model, m, c.npvar, x, fvec, c.tol, c.tol, 0.0, maxfev, 0.0, 1, Step_Factor, c.nprint,
          info, nfev, fjac, ipvt);
    return info;
  };
  lm_driver(eval, minimise, true, m, c, vs, chi2, infout, residuals);
}

// Call it after lm_der or lm_dif with the same c and vs, since the correlations come from the
// shared matrices and the names from Lsq_Free_Names.
void info_lsq_lm(double chi2, int lun, const Lsq_Conditions& c, const Lsq_State& vs) {
  detail::write_correlations_and_parameters(lun, c, vs);
  detail::write(lun, "");
  detail::write(lun, " => Final value of Chi2: " + fixfmt::F(chi2, 10, 5));
}

// Works on plain vectors, without Lsq_State or a message. Improper input returns info = 0 with x
// untouched. The limit on model calls is 100 * (n + 1), so 400 for n = 3.
void lmder1(const Lmder_Fcn& fcn, int m, int n, std::vector<double>& x, std::vector<double>& fvec,
            ksx::Matrix<double>& fjac, double tol, int nprint, int& info, std::vector<int>& ipvt) {
  info = 0;
  if (n <= 0 || m < n || tol < 0.0) return;
  int nfev = 0, njev = 0;
  lmder(fcn, m, n, x, fvec, fjac, tol, tol, 0.0, 100 * (n + 1), 1, Step_Factor, nprint, info,
        nfev, njev, ipvt);
  // Infos 4 and 8 both mean orthogonal residuals, as in report; callers see 4 for either.
  if (info == 8) info = 4;
}

// The counterpart of lmder1 for numerical derivatives, with 200 * (n + 1) calls allowed, so 800
// for n = 3. The Jacobian is local and is lost on return; ipvt is handed back.
void lmdif1(const Lmdif_Fcn& fcn, int m, int n, std::vector<double>& x, std::vector<double>& fvec,
            double tol, int nprint, int& info, std::vector<int>& ipvt) {
  info = 0;
  if (n <= 0 || m < n || tol < 0.0) return;
  int nfev = 0;
  ksx::Matrix<double> fjac(m, n);
  lmdif(fcn, m, n, x, fvec, tol, tol, 0.0, 200 * (n + 1), 0.0, 1, Step_Factor, nprint, info, nfev,
        fjac, ipvt);
  if (info == 8) info = 4;
}

}  // namespace KSX_Optimization_LSQ
