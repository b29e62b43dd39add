/*
 * Prints the closing least-squares tables from the parameter arrays and the matrix RJAC, which
 * must still hold the final results. Both list routines take their number of parameters from
 * refined_count, so that their loops stay inside the arrays. List_Correlations uses
 * Correlation_Percent to reduce each matrix element to a percentage, and listing passes the
 * formatted text on to the listing unit.
 */
#include "tavrel/results/parameter_list.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/exports/final_output_data.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// NPAR as far as the parameter arrays hold it: beyond them the lists would read out of range.
int refined_count(job::Refinement_Job& J) {
  // The smallest bound wins: 12 refined parameters with only 10 names give 10. VALX and SVALX
  // count for one less than their size. An empty RJAC gives 0, so no correlations are listed and
  // the final list consists of its heading.
  long long n = J.Control.Refined_Count;
  for (long long size : {static_cast<long long>(J.Arrays.NAMPAR.size()), static_cast<long long>(J.Arrays.VX.size()),
                         static_cast<long long>(J.Arrays.VALX.size()) - 1, static_cast<long long>(J.Arrays.SVALX.size()) - 1})
    n = std::min(n, size);
  if (J.Arrays.RJAC.size() != 0) n = std::min<long long>(n, std::min(J.Arrays.RJAC.extent(1), J.Arrays.RJAC.extent(2)));
  else n = 0;
  return static_cast<int>(std::max(0LL, n));
}

std::string name_of(job::Refinement_Job& J, int k) { return fixfmt::pad(J.Arrays.NAMPAR(k), 20); }

void listing(const std::string& text) { Put_Lines(Unit::Listing, text); }

}  // namespace

int Correlation_Percent(job::Refinement_Job& J, int i, int j) {
  // The element is divided by the root of the product of its two diagonal elements: variances 4
  // and 9 with a covariance of 3 give 100 * 3 / 6 = 50. For a negative product the root is taken
  // of its magnitude and the sign of the result is reversed.
  const double p = J.Arrays.RJAC(i, i) * J.Arrays.RJAC(j, j);
  const double s = p < 0.0 ? -1.0 : 1.0;
  const double rho = 100.0 * J.Arrays.RJAC(i, j) * s / std::sqrt(std::fabs(p));
  // A vanishing or undefined variance gives no correlation to speak of: its infinite or NaN ratio
  // has no integer value (an undefined conversion), nor has one beyond the int range.
  if (!std::isfinite(rho)) return 0;
  // Truncated toward zero after adding half: 50.4 gives 50, 50.5 gives 51.
  return static_cast<int>(std::clamp(rho >= 0.0 ? rho + 0.5 : rho - 0.5, -1.0e6, 1.0e6));
}

void List_Correlations(job::Refinement_Job& J) {
  const int npar = refined_count(J);
  if (npar < 2 || J.Control.Mat == Mat_No_Output) return;
  if (J.Control.Mat == Mat_Full_Matrix) {
    // The repeat count is npar, so the whole matrix row and the shift after it fit on one line.
    const std::string row = "(i4," + std::to_string(npar) + "g11.3,g14.3)";
    listing(fixfmt::write("(/,a,/)", " ==> Inverse of the LSQ matrix and final list of shifts:"));
    std::vector<int> columns(static_cast<std::size_t>(npar));
    for (int k = 1; k <= npar; ++k) columns[static_cast<std::size_t>(k - 1)] = k;
    listing(fixfmt::write("(4x,50i11)", columns));
    for (int k = 1; k <= npar; ++k) {
      std::vector<double> values(static_cast<std::size_t>(npar));
      for (int j = 1; j <= npar; ++j) values[static_cast<std::size_t>(j - 1)] = J.Arrays.RJAC(k, j);
      listing(fixfmt::write(row, k, values, J.Arrays.VX(k)));
    }
  }
  listing(fixfmt::write("(/,/,a)", " => Parameters with Correlation greater that 50% ==>"));
  for (int i = 1; i < npar; ++i)
    for (int j = i + 1; j <= npar; ++j) {
      const int n = Correlation_Percent(J, i, j);
      // The comparison uses the rounded percentage, so 50.4 is left out and 50.5 is listed.
      if (n > 50)
        listing(fixfmt::write("(a,a,a,a,i4,a)", " -> Correlation of parameter: ", name_of(J, i), "      with: ",
                              name_of(J, j) + "  -> ", n, "%"));
    }
}

void List_Final_Parameters(job::Refinement_Job& J) {
  const int npar = refined_count(J);
  // Annealing changes only the heading and the length of its rule; the values come from the same
  // arrays.
  const bool annealing = J.Control.Cry == Cry_Simulated_Annealing;
  const std::string rule(annealing ? 87 : 65, '-');
  listing(fixfmt::write("(/,5x,a)", rule));
  listing(fixfmt::write("(5x,a)", annealing
                                      ? " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED "
                                        "ANNEALING:"
                                      : " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"));
  listing(fixfmt::write("(5x,a,/)", rule));
  for (int k = 1; k <= npar; ++k)
    listing(fixfmt::write("(5x,a,i4,a,a,g18.8,a,g18.8,a)", " ->  Parameter number ", k, " : ", name_of(J, k), J.Arrays.VALX(k),
                          "( +/-", J.Arrays.SVALX(k), " )"));
}

}  // namespace tavrel
