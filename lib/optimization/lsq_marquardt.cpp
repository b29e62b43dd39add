// Marquardt fitting of weighted observations: the damped curvature-matrix cycle, the box
// constraints, and the two drivers with their running listing.
#include <algorithm>
#include <cmath>

#include "optimization/lsq_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Optimization_LSQ {

namespace {

using detail::write;

constexpr double Start_Lambda = 0.001;
// Large enough that the first cycle, compared with it, does not pass for converged at an ordinary
// chi-square.
constexpr double Previous_Chi2 = 1.0e30;

// Each trial runs the model over all observations, so long data sets get fewer trials: 2000 points
// still allow 40, 2001 allow 20.
int trial_limit(int nobs) { return nobs > 2000 ? 20 : 40; }

// j is a free index, not a position in the full list, and the name is the one pack_free stored for
// it.
std::string singular_message(int j) {
  return " => Singular matrix!!, problem with parameter no.:" + fixfmt::I(j, 5) + " -> " +
         fixfmt::trimmed(Lsq_Free_Names[j - 1]);
}

// The first free parameter whose curvature is below 1e-30, or 0.
int zero_curvature(int n) {
  // invert_scaled, shift_of and the deviations divide by these diagonal elements or their roots,
  // so this test has to come before all of them.
  for (int j = 1; j <= n; ++j)
    if (Lsq_Curvature(j, j) < 1.0e-30) return j;
  return 0;
}

// After a failed inversion: the first diagonal element below 1e-20 of the matrix it left, or,
// when there is none, the smallest one.
int failed_pivot(int n) {
  int best = 1;
  for (int j = 1; j <= n; ++j) {
    if (Lsq_Correlation(j, j) < 1.0e-20) return j;
    if (Lsq_Correlation(j, j) < Lsq_Correlation(best, best)) best = j;
  }
  return best;
}

// Clears the whole matrix, not just the block of the current fit, because accumulate adds to what
// is there.
void clear_curvature() {
  std::fill(Lsq_Curvature.begin(), Lsq_Curvature.end(), 0.0);
}

// Scaled curvature matrix with 1 + lambda on its diagonal, inverted in place; true on success.
bool invert_scaled(int n, double lambda) {
  // Rebuilt from Lsq_Curvature for every trial, since the inversion overwrites Lsq_Correlation
  // while the curvature stays intact. Curvatures 4 and 9 with 2 between them give an off-diagonal
  // element of 2 / 6 = 0.333.
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      Lsq_Correlation(j, k) =
          Lsq_Curvature(j, k) / std::sqrt(Lsq_Curvature(j, j) * Lsq_Curvature(k, k));
  for (int j = 1; j <= n; ++j) Lsq_Correlation(j, j) = 1.0 + lambda;
  return !detail::invert_correlation_block(n);
}

// Shift of free parameter j from the gradient and the inverse of the scaled matrix.
double shift_of(int j, int n, const std::vector<double>& beta) {
  // The division by the roots of both curvatures undoes the scaling of the inverse. With one
  // parameter, curvature 4, beta 2 and lambda 0 the inverse is 1 and the shift is 2 / 4 = 0.5;
  // lambda 1 halves the inverse and the shift to 0.25.
  double s = 0.0;
  for (int k = 1; k <= n; ++k)
    s += beta[k - 1] * Lsq_Correlation(j, k) / std::sqrt(Lsq_Curvature(j, j) * Lsq_Curvature(k, k));
  return s;
}

double reduced_chi2(int nobs, int n, const std::vector<double>& y, const std::vector<double>& w,
                    const std::vector<double>& yc) {
  return fchisq(nobs - n, nobs, y, w, yc);
}

// Adds observation i (0-based) to the gradient and the lower triangle of the curvature matrix.
void accumulate(int n, double r, double w, const std::vector<double>& D,
                std::vector<double>& beta) {
  // r is the residual already multiplied by its weight, so the gradient takes it as it is, while
  // the curvature needs w separately.
  for (int j = 1; j <= n; ++j) {
    beta[j - 1] += r * D[j - 1];
    const double wd = w * D[j - 1];
    for (int k = 1; k <= j; ++k) Lsq_Curvature(j, k) += wd * D[k - 1];
  }
}

// To be called once the last observation is in: accumulate leaves the upper triangle at zero, and
// the scaling reads both halves.
void mirror_lower(int n) {
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k < j; ++k) Lsq_Curvature(k, j) = Lsq_Curvature(j, k);
}

// The cycle and fit lines go to the caller's text lines, or to the standard output.
struct Cycle_Lines {
  // Not owned; a null pointer sends the lines to the standard output.
  std::vector<std::string>* text;
  // Index of the text line written next.
  int m = 0;
  // Without advance the index stays, so the next put replaces this line. The vector grows on
  // demand, and to_stdout matters only when there is no text vector.
  void put(const std::string& line, bool advance, bool to_stdout = true) {
    if (text) {
      if (static_cast<int>(text->size()) < m + 1) text->resize(m + 1);
      (*text)[m] = line;
      if (advance) ++m;
    } else if (to_stdout) {
      write(file_units::Stdout_Unit, fixfmt::trimmed(line));
    }
  }
  // A convergence line: in the cycle texts, and between empty lines in the listing.
  void convergence(int lun, const std::string& line) {
    put(line, false);
    write(lun, "");
    write(lun, line);
    write(lun, "");
  }
};

void header(int lun, const Lsq_Conditions& c, int nobs) {
  const std::string rule = " -------------------------------------------------";
  write(lun, "");
  write(lun, rule);
  write(lun, " => Marquardt Least Squares Fitting for " + fixfmt::I(c.icyc, 3) + " cycles");
  write(lun, rule);
  write(lun, "");
  write(lun, " => Number of observations   : " + fixfmt::I(nobs, 6));
}

// Needs c.npvar as set from pack_free, hence its separation from header. The range is simply the
// first and last of the nobs values, so it is the true range only for sorted x; too short a vector
// shows 0.
void header_tail(int lun, const Lsq_Conditions& c, int nobs, const std::vector<double>& x) {
  write(lun, " => Number of free parameters: " + fixfmt::I(c.npvar, 6));
  const double x1 = nobs >= 1 && !x.empty() ? x[0] : 0.0;
  const double x2 = nobs >= 1 && static_cast<int>(x.size()) >= nobs ? x[nobs - 1] : 0.0;
  write(lun, " => Range of variable X      : (" + fixfmt::F(x1, 12, 4) + "," + fixfmt::F(x2, 12, 4) + ")");
}

void set_back_message(int lun, const Lsq_Conditions& c) {
  write(lun, "");
  write(lun, " => Some parameters have been restored to their initial value ");
  write(lun, "    because of local divergence (change > " + fixfmt::I(std::lround(c.percent), 2) + "%)");
  write(lun, "    Look at the above list for parameters having a '*'");
  write(lun, "");
}

// Lsq_Curvature is not touched by the inversion, so after a failed cycle it still holds the
// elements that cycle started from.
void advice_and_diagonal(int lun, int n) {
  write(lun, "    If Chi2 is reasonably low, you may have reached the minimum");
  write(lun, fixfmt::pad("    within the precision of the machine.", 63));
  write(lun, "    Otherwise, look at the output file to search for the reason ");
  write(lun, "    of anomalous behaviour and try to start from new parameters");
  write(lun, "");
  write(lun, "");
  write(lun, " =>  Diagonal elements of LSQ-matrix before inversion");
  write(lun, "");
  for (int j = 1; j <= n; ++j)
    write(lun, "    " + fixfmt::pad(Lsq_Free_Names[j - 1], 25) + "  (" + fixfmt::I(j, 3) + "," +
                   fixfmt::I(j, 3) + ")" + fixfmt::F(Lsq_Curvature(j, j), 16, 6));
}

std::string cycle_line(int k, double chi2, double lambda, int ntrials) {
  return " => Cycle No.:" + fixfmt::I(k, 5) + "  Chi2 =" + fixfmt::F(chi2, 14, 6) +
         "  Marquardt-Lambda: " + fixfmt::F(lambda, 14, 6) + "  Ntrials: " + fixfmt::I(ntrials, 3);
}

// The limit is in percent of the new chi-square. With 0.0001, a change from 2.000001 to 2.0 is
// 0.00005% and counts as converged; a change from 2.00001 is 0.0005% and does not.
bool converged(double chi2, double previous, double limit) {
  return 100.0 * std::abs(chi2 - previous) / chi2 < limit;
}

// Vectors are enlarged with zeros and not shortened, so an observation without a given weight
// starts with weight 0.
void fit_vectors(int nobs, std::vector<double>& w, std::vector<double>& yc) {
  if (static_cast<int>(w.size()) < nobs) w.resize(nobs);
  if (static_cast<int>(yc.size()) < nobs) yc.resize(nobs);
}

}  // namespace

// The sum stops at the shortest vector, while dof is used as given and not adapted to it.
double fchisq(int dof, int nobs, const std::vector<double>& y, const std::vector<double>& w,
              const std::vector<double>& yc) {
  const int n = std::min({nobs, static_cast<int>(y.size()), static_cast<int>(w.size()),
                          static_cast<int>(yc.size())});
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += (y[i] - yc[i]) * (y[i] - yc[i]) * w[i];
  return s / dof;
}

void box_constraints(std::vector<double>& values, std::vector<double>& sigmas, bool& fixed,
                     const Lsq_Conditions& c, const Lsq_State& vs) {
  fixed = false;
  const double p = 0.01 * c.percent;
  const std::vector<int> idx = detail::free_indices(vs);
  for (std::size_t j = 0; j < idx.size() && j < values.size() && j < sigmas.size(); ++j) {
    const int i = idx[j];
    const double old = vs.pv[i - 1];
    // With percent = 10, a step from 2.0 to 2.3 changes by 0.3, more than the 0.2 allowed, and is
    // undone; 2.1 is kept. Old values of magnitude up to 1e-7 are exempt, as a relative change
    // says little so close to zero.
    if (!(std::abs(old) > 1.0e-7 && std::abs(values[j] - old) > p * std::abs(old))) continue;
    // The shared arrays are corrected along with the arguments because output_cyc prints from them
    // and the drivers copy Lsq_New_Values into vs.pv.
    Lsq_New_Values[i - 1] = old;
    Lsq_Shifts[i - 1] = 0.0;
    values[j] = old;
    sigmas[j] = 0.0;
    // The mark shows up in the cycle table and remains until pack_free fills in the names again.
    // At 25 characters the text is cut, so a name of 24 keeps only the dash.
    Lsq_Free_Names[j] = (fixfmt::trimmed(Lsq_Free_Names[j]) + "-*").substr(0, 25);
    fixed = true;
  }
}

// One cycle: builds gradient and curvature at values, then raises lambda until a trial does not
// increase chi-square. On ifail 0 values, sigmas and lambda are ready for the next cycle. ifail 1
// means the trials or lambda ran out, ifail 2 a singular matrix; both leave values as they were.
void curfit_v1(const Marquardt_Model_V1& model, const std::vector<double>& x,
               const std::vector<double>& y, std::vector<double>& w, int nobs,
               const Lsq_Conditions& c, std::vector<double>& values,
               std::vector<double>& sigmas, double& lambda, std::vector<double>& yc, double& chi2,
               int& ifail, int& ntrials) {
  const int n = c.npvar;
  ifail = 0;
  ntrials = 0;
  Allocate_Lsq_Matrices();
  fit_vectors(nobs, w, yc);
  const int limit = trial_limit(nobs);
  std::vector<double> beta(n, 0.0), D(n, 0.0), b(n, 0.0);
  clear_curvature();
  for (int i = 1; i <= nobs; ++i) {
    model(i, x[i - 1], yc[i - 1], values, &D);
    // With iw = 1 the weight follows the calculated value, and a calculated zero keeps the
    // previous weight. Weights change only in this pass, so all trials of the cycle are compared
    // with chi2_start under the same weights.
    if (c.iw == 1 && yc[i - 1] != 0.0) w[i - 1] = 1.0 / yc[i - 1];
    accumulate(n, (y[i - 1] - yc[i - 1]) * w[i - 1], w[i - 1], D, beta);
  }
  if (const int j = zero_curvature(n); j != 0) {
    Lsq_Error = true;
    Lsq_Error_Text = singular_message(j);
    ifail = 2;
    return;
  }
  mirror_lower(n);
  const double chi2_start = reduced_chi2(nobs, n, y, w, yc);
  int t = 1;
  bool taken = false;
  for (;;) {
    if (!invert_scaled(n, lambda)) {
      Lsq_Error = true;
      Lsq_Error_Text = singular_message(failed_pivot(n));
      ifail = 2;
      return;
    }
    // A lambda this small marks the final pass of the drivers: the inverse is wanted for
    // deviations and correlations, no step is tried, and yc still belongs to the incoming values.
    if (lambda < 1.0e-20) {
      chi2 = chi2_start;
      break;
    }
    for (int j = 1; j <= n; ++j) b[j - 1] = values[j - 1] + shift_of(j, n, beta);
    for (int i = 1; i <= nobs; ++i) model(i, x[i - 1], yc[i - 1], b, nullptr);
    const double chi2_trial = reduced_chi2(nobs, n, y, w, yc);
    chi2 = chi2_trial;
    // Tested before the comparison, so the trial that hits the limit is not accepted even if it
    // lowers chi-square. chi2 and yc then belong to that trial, while values keeps the starting
    // ones.
    if (t == limit || lambda > 1.0e20) {
      ifail = 1;
      break;
    }
    // An equal chi-square is accepted too.
    if (chi2_start - chi2_trial >= 0.0) {
      taken = true;
      break;
    }
    // More damping shortens the step and turns it towards the gradient; b is then recomputed from
    // the unchanged values.
    lambda *= 10.0;
    ++t;
  }
  ntrials = t;
  // The inverse still contains 1 + lambda, so deviations of an ordinary cycle include the damping;
  // a final pass with lambda 0 is free of it.
  for (int j = 1; j <= n; ++j)
    sigmas[j - 1] = std::sqrt(std::abs(Lsq_Correlation(j, j) / Lsq_Curvature(j, j)));
  if (taken)
    for (int j = 0; j < n; ++j) values[j] = b[j];
  // The next cycle starts less damped. Starting at 0.001, two rejected trials raise lambda to 0.1,
  // and this leaves 0.01.
  lambda /= 10.0;
}

// The same cycle as curfit_v1 on a full parameter record. vs.pv is read but not changed: trial
// values live in Lsq_Work_State, and the outcome is left in Lsq_New_Values and Lsq_Shifts for the
// caller to copy.
void curfit_v2(const Marquardt_Model_V2& model, Lsq_Data& d, const Lsq_Conditions& c,
               Lsq_State& vs, double& lambda, double& chi2, int& ifail,
               int& ntrials) {
  const int n = c.npvar;
  const int nobs = d.nobs;
  ifail = 0;
  ntrials = 0;
  Allocate_Lsq_Matrices();
  fit_vectors(nobs, d.sw, d.yc);
  const int limit = trial_limit(nobs);
  const std::vector<int> idx = detail::free_indices(vs);
  Lsq_Work_State = vs;  // the values tried, handed to the model
  std::vector<double> beta(n, 0.0), D(n, 0.0), b(n, 0.0);
  for (int j = 0; j < n; ++j) b[j] = vs.pv[idx[j] - 1];
  clear_curvature();
  for (int i = 1; i <= nobs; ++i) {
    model(i, d.x[i - 1], d.yc[i - 1], Lsq_Work_State, true);
    // The model delivers derivatives for the full list; idx picks those of the free parameters in
    // matrix order.
    for (int j = 0; j < n; ++j) D[j] = Lsq_Work_State.dpv[idx[j] - 1];
    if (c.iw == 1 && d.yc[i - 1] != 0.0) d.sw[i - 1] = 1.0 / d.yc[i - 1];
    accumulate(n, (d.y[i - 1] - d.yc[i - 1]) * d.sw[i - 1], d.sw[i - 1], D, beta);
  }
  if (const int j = zero_curvature(n); j != 0) {
    Lsq_Error = true;
    Lsq_Error_Text = singular_message(j);
    ifail = 2;
    return;
  }
  mirror_lower(n);
  const double chi2_start = reduced_chi2(nobs, n, d.y, d.sw, d.yc);
  bool taken = false;
  for (;;) {
    ++ntrials;
    if (!invert_scaled(n, lambda)) {
      Lsq_Error = true;
      Lsq_Error_Text = singular_message(failed_pivot(n));
      ifail = 2;
      return;
    }
    if (lambda < 1.0e-20) {
      chi2 = chi2_start;
      break;
    }
    // The shift is added to the working record, which must therefore hold the starting values at
    // this point.
    for (int j = 1; j <= n; ++j)
      b[j - 1] = Lsq_Work_State.pv[idx[j - 1] - 1] + shift_of(j, n, beta);
    for (int j = 0; j < n; ++j) Lsq_Work_State.pv[idx[j] - 1] = b[j];
    for (int i = 1; i <= nobs; ++i) model(i, d.x[i - 1], d.yc[i - 1], Lsq_Work_State, std::nullopt);
    const double chi2_trial = reduced_chi2(nobs, n, d.y, d.sw, d.yc);
    chi2 = chi2_trial;
    if (ntrials == limit || lambda > 1.0e20) {
      ifail = 1;
      break;
    }
    if (chi2_start - chi2_trial >= 0.0) {
      taken = true;
      break;
    }
    lambda *= 10.0;
    // Takes back the rejected step; without it the next shift would be added to the rejected
    // values.
    Lsq_Work_State = vs;
  }
  std::vector<double> sigma(n);
  for (int j = 1; j <= n; ++j)
    sigma[j - 1] = std::sqrt(std::abs(Lsq_Correlation(j, j) / Lsq_Curvature(j, j)));
  lambda /= 10.0;
  const int np = detail::param_count(vs);
  // i runs over the full list and j over the free parameters, so j moves on only in the else
  // branch. A rejected trial is stored here as well, which is why a caller must check ifail before
  // using Lsq_New_Values; deviations are replaced only for an accepted one.
  for (int i = 1, j = 0; i <= np; ++i) {
    if (vs.code[i - 1] == 0) {
      vs.spv[i - 1] = 0.0;
      Lsq_New_Values[i - 1] = Lsq_Work_State.pv[i - 1];
      Lsq_Shifts[i - 1] = 0.0;
    } else {
      Lsq_New_Values[i - 1] = b[j];
      Lsq_Shifts[i - 1] = b[j] - vs.pv[i - 1];
      if (taken) vs.spv[i - 1] = sigma[j];
      ++j;
    }
  }
}

// Each cycle loads the free values from vs, lets curfit_v1 improve them, stores the outcome by
// full position, applies the box constraints, prints, and finally updates vs.pv. A converged fit
// ends with one more curfit_v1 pass at nearly zero lambda for the deviations. c.npvar is
// overwritten with the number of free parameters found in vs.
void marquardt_fit_v1(const Marquardt_Model_V1& model, const std::vector<double>& x,
                      const std::vector<double>& y, std::vector<double>& w,
                      std::vector<double>& yc, int nobs, Lsq_Conditions& c, Lsq_State& vs,
                      int lun, double& chi2, std::vector<std::string>* text) {
  c.reached = false;
  Allocate_Lsq_Matrices();
  fit_vectors(nobs, w, yc);
  header(lun, c, nobs);
  const std::vector<int> idx = detail::pack_free(vs);
  c.npvar = static_cast<int>(idx.size());
  header_tail(lun, c, nobs, x);
  const int n = c.npvar;
  const int np = detail::param_count(vs);
  // The lines are emptied but the vector keeps its length, so lines beyond those of this fit read
  // as empty.
  if (text)
    for (auto& line : *text) line.clear();
  Cycle_Lines lines{text};
  double previous = Previous_Chi2, lambda = Start_Lambda;
  chi2 = 0.0;
  // Values, deviations and shifts of a completed cycle, by full index.
  auto store = [&] {
    for (int i = 1, j = 0; i <= np; ++i) {
      if (vs.code[i - 1] == 0) {
        Lsq_New_Values[i - 1] = vs.pv[i - 1];
        vs.spv[i - 1] = 0.0;
        Lsq_Shifts[i - 1] = 0.0;
      } else {
        Lsq_New_Values[i - 1] = Lsq_Free_Values[j];
        vs.spv[i - 1] = Lsq_Free_Sigmas[j];
        Lsq_Shifts[i - 1] = Lsq_Free_Values[j] - vs.pv[i - 1];
        ++j;
      }
    }
  };
  for (int k = 1; k <= c.icyc; ++k) {
    // Reloaded every cycle because the box constraints may have changed what went into vs.pv.
    for (int j = 0; j < n; ++j) Lsq_Free_Values[j] = vs.pv[idx[j] - 1];
    int ifail = 0, ntrials = 0;
    curfit_v1(model, x, y, w, nobs, c, Lsq_Free_Values, Lsq_Free_Sigmas, lambda, yc, chi2, ifail,
              ntrials);
    if (ifail != 0) {
      lines.put(" => IFAIL /= 0 : " + fixfmt::I(ifail, 3) + " " + fixfmt::trimmed(Lsq_Error_Text),
                true, ifail != 1);
      // Running out of trials can also mean that no lower point exists. If chi-square moved by at
      // most 0.001%, as from 2.0 to 2.00001 (0.0005%), the fit counts as converged.
      if (ifail == 1 && 100.0 * std::abs(chi2 - previous) / chi2 <= 0.001) {
        c.reached = true;
        lines.convergence(lun,
                          " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)");
      } else {
        lines.put(" => Marquardt convergence not reached (F-lambda increased too much, see output file).",
                  false);
        write(lun, "");
        write(lun, " => Marquardt convergence not reached (F-lambda increased too much).");
        advice_and_diagonal(lun, n);
      }
      break;
    }
    // Checked before store, so a converging cycle does not reach vs here; its values wait in
    // Lsq_Free_Values for the final pass.
    if (converged(chi2, previous, 0.0001)) {
      lines.convergence(lun, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
      c.reached = true;
      break;
    }
    previous = chi2;
    c.reached = false;
    // store must come before box_constraints, which then overwrites the entries of the parameters
    // it sets back.
    store();
    if (c.constr) {
      bool fixed = false;
      box_constraints(Lsq_Free_Values, Lsq_Free_Sigmas, fixed, c, vs);
      if (fixed) set_back_message(lun, c);
    }
    lines.put(cycle_line(k, chi2, lambda, ntrials), true);
    // Fits of more than 50 cycles are listed without the table of each cycle.
    if (c.icyc <= 50) output_cyc(k, lun, chi2, vs);
    // Last step of the cycle: the shifts, the box constraints and the Old-Value column all need
    // the previous values in vs.pv.
    for (int i = 1; i <= np; ++i) vs.pv[i - 1] = Lsq_New_Values[i - 1];
  }
  if (c.reached) {
    // The free values stand as the converging cycle left them: its accepted trial values, which
    // the final pass keeps and stores.
    lambda = lambda > 10.0 ? 5.0e-21 : 0.0;
    int ifail = 0, ntrials = 0;
    // Both possible lambdas are below 1e-20, so this pass inverts the matrix once and returns
    // without a step.
    curfit_v1(model, x, y, w, nobs, c, Lsq_Free_Values, Lsq_Free_Sigmas, lambda, yc, chi2, ifail,
              ntrials);
    // Removes the marks of parameters set back in earlier cycles, so the correlation list shows
    // plain names.
    detail::pack_free(vs);
    // Has to precede the loop below, since the shifts are differences from the old vs.pv.
    store();
    for (int j = 0; j < n; ++j) vs.pv[idx[j] - 1] = Lsq_Free_Values[j];
  }
  info_lsq_output(chi2, lambda, nobs, x, y, yc, w, lun, c, vs);
}

// Runs the same cycles with curfit_v2. The record vs carries the values from cycle to cycle, and
// observations, weights and calculated curve stay in d, whose sw and yc are modified.
void marquardt_fit_v2(const Marquardt_Model_V2& model, Lsq_Data& d, Lsq_Conditions& c,
                      Lsq_State& vs, int lun, double& chi2,
                      std::vector<std::string>* text) {
  c.reached = false;
  Allocate_Lsq_Matrices();
  const int nobs = d.nobs;
  fit_vectors(nobs, d.sw, d.yc);
  header(lun, c, nobs);
  const std::vector<int> idx = detail::pack_free(vs);
  c.npvar = static_cast<int>(idx.size());
  header_tail(lun, c, nobs, d.x);
  const int n = c.npvar;
  const int np = detail::param_count(vs);
  if (text)
    for (auto& line : *text) line.clear();
  Cycle_Lines lines{text};
  double previous = Previous_Chi2, lambda = Start_Lambda;
  chi2 = 0.0;
  for (int k = 1; k <= c.icyc; ++k) {
    int ifail = 0, ntrials = 0;
    curfit_v2(model, d, c, vs, lambda, chi2, ifail, ntrials);
    if (ifail != 0) {
      lines.put(" => IFAIL /= 0 : " + fixfmt::I(ifail, 3) + " " + fixfmt::trimmed(Lsq_Error_Text),
                true, ifail != 1);
      if (ifail == 1 && 100.0 * std::abs(chi2 - previous) / chi2 <= 0.001) {
        c.reached = true;
        lines.convergence(lun,
                          " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)");
      } else {
        // The calculated curve and chi-square of the last accepted values.
        Lsq_State work = vs;
        // After exhausted trials d.yc and chi2 belong to a rejected step, while vs.pv still holds
        // the last accepted values. The copy keeps vs out of reach of the model, which receives
        // the record as a modifiable argument in the cycle.
        for (int i = 1; i <= nobs; ++i) model(i, d.x[i - 1], d.yc[i - 1], work, std::nullopt);
        chi2 = reduced_chi2(nobs, n, d.y, d.sw, d.yc);
        const std::string s = " => Marquardt convergence not reached! Cycle No.:" + fixfmt::I(k, 5) +
                              "  Last Chi2 =" + fixfmt::F(chi2, 14, 6) + "  Marquardt-Lambda: " +
                              fixfmt::F(lambda, 14, 6) + "  Ntrials: " + fixfmt::I(ntrials, 3);
        lines.put(s, false);
        write(lun, "");
        write(lun, fixfmt::trimmed(s));
        advice_and_diagonal(lun, n);
      }
      break;
    }
    if (converged(chi2, previous, 0.0001)) {
      lines.convergence(lun, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
      c.reached = true;
      break;
    }
    previous = chi2;
    c.reached = false;
    if (c.constr) {
      // box_constraints expects vectors by free index, so they are gathered from the arrays by
      // full position. They are dropped afterwards: what counts is the correction it makes in
      // Lsq_New_Values and Lsq_Shifts.
      std::vector<double> values(n), sigmas(n);
      for (int j = 0; j < n; ++j) {
        values[j] = Lsq_New_Values[idx[j] - 1];
        sigmas[j] = vs.spv[idx[j] - 1];
      }
      bool fixed = false;
      box_constraints(values, sigmas, fixed, c, vs);
      if (fixed) set_back_message(lun, c);
    }
    lines.put(cycle_line(k, chi2, lambda, ntrials), true);
    if (c.icyc <= 50) output_cyc(k, lun, chi2, vs);
    // Reached only by cycles that neither failed nor converged, so vs.pv holds the values of the
    // last completed cycle when the loop ends.
    for (int i = 1; i <= np; ++i) vs.pv[i - 1] = Lsq_New_Values[i - 1];
  }
  if (c.reached) {
    lambda = lambda > 10.0 ? 5.0e-21 : 0.0;
    int ifail = 0, ntrials = 0;
    // Starts from vs.pv and takes no step, as lambda is below 1e-20. It leaves the curve, the
    // chi-square and the inverse matrix of those values for the listing that follows.
    curfit_v2(model, d, c, vs, lambda, chi2, ifail, ntrials);
  }
  info_lsq_output(chi2, lambda, nobs, d.x, d.y, d.yc, d.sw, lun, c, vs);
}

}  // namespace KSX_Optimization_LSQ
