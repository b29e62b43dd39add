// Listings of the least-squares fits: correlations, the final parameter list, the cycle table
// and the final listing of a Marquardt fit with the file of its calculated curve.
#include <cmath>

#include "math/ksx_math_general.h"
#include "optimization/lsq_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Optimization_LSQ {

namespace detail {

// The count is the smallest of np, the lengths of pv, spv, code and nampar, and Lsq_Max_Par, so a
// loop over 1..count may index each of them at i - 1. An np of 12 with an spv of 10 elements gives
// 10; a negative np gives 0.
int param_count(const Lsq_State& vs) {
  std::size_t n = static_cast<std::size_t>(std::max(vs.np, 0));
  for (std::size_t s : {vs.pv.size(), vs.spv.size(), vs.code.size(), vs.nampar.size(),
                        static_cast<std::size_t>(Lsq_Max_Par)})
    n = std::min(n, s);
  return static_cast<int>(n);
}

// The result holds 1-based positions in the full parameter list, in ascending order. Codes 0, 3,
// 0, 5 give {2, 4}: the place in this vector is the free index used by the matrices and
// Lsq_Free_Names, the content leads back to pv, spv and nampar.
std::vector<int> free_indices(const Lsq_State& vs) {
  std::vector<int> idx;
  const int np = param_count(vs);
  for (int i = 1; i <= np; ++i)
    if (vs.code[i - 1] != 0) idx.push_back(i);
  return idx;
}

// Names are cut to 25 characters before trimming. Entries are written afresh, so a mark added by
// box_constraints disappears; those past the number of free parameters keep their old text.
std::vector<int> pack_free(const Lsq_State& vs) {
  std::vector<int> idx = free_indices(vs);
  for (std::size_t j = 0; j < idx.size(); ++j)
    Lsq_Free_Names[j] = fixfmt::trimmed(vs.nampar[idx[j] - 1].substr(0, 25));
  return idx;
}

// The shared matrix is dimensioned for Lsq_Max_Par, so its leading n x n block is copied out,
// inverted and copied back. The copy back also happens after a singular result, because deviations
// and failed_pivot then search the diagonal left there.
bool invert_correlation_block(int n) {
  ksx::Matrix<double> a(n, n), b(n, n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) a(i, j) = Lsq_Correlation(i, j);
  bool singular = false;
  KSX_Math_General::invert_matrix(a, b, singular);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) Lsq_Correlation(i, j) = b(i, j);
  return singular;
}

void write(int lun, const std::string& line) { file_units::write_line(lun, line); }

// Expects the inverse of the scaled matrix in Lsq_Correlation and the curvature of the same fit in
// Lsq_Curvature. The inverse is replaced by correlations in percent, so deviations must be taken
// from it before this call.
void write_correlations_and_parameters(int lun, const Lsq_Conditions& c, const Lsq_State& vs) {
  const int n = std::min(std::max(c.npvar, 0), Lsq_Max_Par);
  write(lun, "");
  write(lun, " => Correlation Matrix: ");
  write(lun, "");
  if (n > 0) {
    Allocate_Lsq_Matrices();
  auto& L = Lsq_Correlation;
  const auto& K = Lsq_Curvature;
    // A parameter whose curvature is not positive is scaled by 1, as in the fit itself.
    auto d = [&](int i) { return K(i, i) > 0.0 ? K(i, i) : 1.0; };
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= n; ++j) {
        L(i, j) = L(i, j) / std::sqrt(d(i) * d(j));
        L(j, i) = L(i, j);
      }
    for (int i = 1; i <= n; ++i) {
      // The root is saved before the inner loop, whose first step turns L(i, i) into 100. The
      // later diagonals are still unnormalised here, as their own rows follow. Diagonals 4 and 9
      // with 3 between them give 100 * 3 / (2 * 3) = 50%.
      const double s = std::sqrt(L(i, i));
      for (int j = i; j <= n; ++j) {
        L(i, j) = 100.0 * L(i, j) / (s * std::sqrt(L(j, j)));
        L(j, i) = L(i, j);
      }
    }
  }
  int listed = 0;
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double v = Lsq_Correlation(i, j);
      // The negated comparison also skips a NaN, which a plain v <= corrmax test would let through
      // to the listing.
      if (!(v > static_cast<double>(c.corrmax))) continue;
      write(lun, "    Correlation:" + fixfmt::I(std::lround(v), 4) + " > " +
                     fixfmt::I(c.corrmax, 2) + "% for parameters:   " +
                     fixfmt::A(fixfmt::trim_right(Lsq_Free_Names[i - 1]), 25) + " & " +
                     fixfmt::pad(Lsq_Free_Names[j - 1], 25));
      ++listed;
    }
  write(lun, "");
  if (listed == 0)
    write(lun, " => There is no correlations greater than " + fixfmt::I(c.corrmax, 2) + "% ");
  else
    write(lun, " => There are " + fixfmt::I(listed, 3) + " values of Correlation > " +
                   fixfmt::I(c.corrmax, 2) + "%");
  write(lun, "");
  write(lun, "");
  write(lun, "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS");
  write(lun, "      --------------------------------------------------------");
  write(lun, "");
  write(lun, "");
  write(lun,
        "    #   Parameter name                       No.(Model)         Final-Value   Standard "
        "Deviation");
  write(lun, "");
  int k = 0;
  for (int i : free_indices(vs))
    write(lun, fixfmt::I(++k, 5) + "    " + fixfmt::pad(vs.nampar[i - 1], 40) + fixfmt::I(i, 6) +
                   fixfmt::F(vs.pv[i - 1], 20, 5) + fixfmt::F(vs.spv[i - 1], 20, 5));
}

}  // namespace detail

// Must run before the new values are copied into vs.pv, since the Old-Value column is read from
// there. Names are taken by free index, shifts and new values by full index.
void output_cyc(int k, int lun, double chi2, const Lsq_State& vs) {
  using detail::write;
  write(lun, "");
  write(lun, "");
  write(lun, " => Cycle No.:" + fixfmt::I(k, 5) + "  Chi2 =" + fixfmt::F(chi2, 14, 6));
  write(lun, "");
  write(lun, "");
  write(lun,
        "    Name-Par                 No.      Old-Value          Change        New-Value        "
        " Sigma        Change/Sigma");
  write(lun, "");
  const std::vector<int> idx = detail::free_indices(vs);
  for (std::size_t j = 0; j < idx.size(); ++j) {
    const int i = idx[j];
    const double s = vs.spv[i - 1];
    // A vanishing sigma gives a ratio of 0 instead of a division by zero.
    const double ratio = s <= 1.0e-36 ? 0.0 : Lsq_Shifts[i - 1] / s;
    write(lun, " " + fixfmt::pad(Lsq_Free_Names[j], 25) + fixfmt::I(i, 6) + " " +
                   fixfmt::F(vs.pv[i - 1], 16, 6) + fixfmt::F(Lsq_Shifts[i - 1], 16, 6) +
                   fixfmt::F(Lsq_New_Values[i - 1], 16, 6) + fixfmt::F(s, 16, 6) +
                   fixfmt::F(ratio, 16, 6));
  }
}

void info_lsq_output(double chi2, double lambda, int nobs, const std::vector<double>& x,
                     const std::vector<double>& y, const std::vector<double>& yc,
                     const std::vector<double>& w, int lun, const Lsq_Conditions& c,
                     const Lsq_State& vs, std::optional<bool> write_curve,
                     std::optional<bool>) {
  using detail::write;
  const std::size_t nv = std::min({x.size(), y.size(), yc.size(), w.size()});
  const int nuse = std::min(std::max(nobs, 0), static_cast<int>(nv));
  double sy = 0.0, sa = 0.0, sw = 0.0;
  for (int i = 0; i < nuse; ++i) {
    sy += y[i];
    sa += std::abs(y[i] - yc[i]);
    sw += w[i] * (y[i] - yc[i]) * (y[i] - yc[i]);
  }
  const int n = c.npvar;
  // Agreement factors need a positive sum of the observations; otherwise they are shown as 0.
  double rfact = 0.0, rwfact = 0.0, rex = 0.0;
  if (sy > 0.0) {
    // With sy = 200, sa = 10, sw = 2, 52 observations and 2 free parameters, Rfact is 5, Rwfact is
    // 100 * sqrt(0.01) = 10 and Rex is 100 * sqrt(50 / 200) = 50.
    rfact = 100.0 * sa / sy;
    rwfact = 100.0 * std::sqrt(sw / sy);
    rex = 100.0 * std::sqrt(std::max(0, nobs - n) / sy);
  }
  write(lun, "");
  write(lun, "  Rfact= " + fixfmt::F(rfact, 8, 3) + "   Rwfact= " + fixfmt::F(rwfact, 8, 3) +
                 "   Rex= " + fixfmt::F(rex, 8, 3));
  write(lun, "");
  write(lun, "  Final value of Marquardt F-Lambda = " + fixfmt::F(lambda, 16, 3));
  detail::write_correlations_and_parameters(lun, c, vs);
  write(lun, "");
  write(lun, " => Final value of Chi2: " + fixfmt::F(chi2, 12, 5));
  if (!write_curve) return;
  constexpr int curve_unit = 22;
  // A unit 22 that is already connected is left alone. Either failure costs just the curve file:
  // the listing is complete by now and gets a message.
  if (file_units::is_connected(curve_unit) ||
      file_units::open(curve_unit, "LM_fit.xy", file_units::Mode::Replace) != file_units::IO_OK) {
    write(lun, " => The file LM_fit.xy could not be created");
    return;
  }
  write(curve_unit, "!        X             Y-obs          Y-calc           Sigma");
  for (int i = 0; i < nuse; ++i) {
    // A point without weight has no finite sigma; the column says so instead of a zero.
    const double sigma = std::sqrt(1.0 / w[i]);
    write(curve_unit, fixfmt::F(x[i], 16, 4) + fixfmt::F(y[i], 16, 4) + fixfmt::F(yc[i], 16, 4) +
                          fixfmt::F(sigma, 16, 4));
  }
  file_units::close(curve_unit);
}

}  // namespace KSX_Optimization_LSQ
