// Observed data of a pattern as the set-up reads them, and its starting background.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/setup_listings/setup_listings.h"
#include "text/fixed_format.h"

namespace tavrel::setup {

using fixfmt::F;
using fixfmt::I;
using fixfmt::trimmed;

void Read_Observed_Pattern(job::Refinement_Job& J, int p) {
  std::string msg = " => Reading intensity file of pattern " + I(p, 2);
  msg = trimmed(msg) + "  " + trimmed(J.Status.File_Names(p));
  if (!trimmed(J.Status.Data_Ext(p)).empty()) msg += trimmed(J.Status.Data_Ext(p));
  Write_Message(J, msg);
  Read_Pattern_Data(J, p);
  if (J.Control.Cor(p) == 2 && J.Setup.Cor_Kind(p) == 2 && (J.Setup.Cor_Mode(p) == 1 || J.Setup.Cor_Mode(p) == 2))
    Normalize_By_Spectrum(J, p);
  if (J.Control.Constant_Step(p) == 0 && J.Control.Prf(p) == 1) J.Control.Prf(p) = -3;
  if (J.Control.Iwg(p) == 2)
    for (int i = 1; i <= J.Control.NPTS(p); ++i) J.Arrays.VAR(i, p) = 1.0;
  else if (J.Control.Iwg(p) == 3)
    Read_Var_Correction(J, p, J.Control.NPTS(p));
  if (J.Control.Ste(p) > 1) out(" => The number of data points has been reduced by a factor of " + I(J.Control.Ste(p), 2));
  if (J.Control.Uni(p) == 1 || J.Control.Uni(p) == 2) {
    const bool tof = J.Control.Uni(p) == 1;
    both(tof ? " ==> T.O.F. range, and number of points:" : " ==> Energy range, and number of points:");
    const std::string range = tof ? "    TOFmin: " + F(J.Control.Thmin(p), 14, 6) + "  TOFmax: " + F(J.Control.Thmax(p), 14, 6)
                                  : "   Emin: " + F(J.Control.Thmin(p), 14, 6) + "  Emax: " + F(J.Control.Thmax(p), 14, 6);
    sum(range);
    sum("    No. of points: " + I(J.Control.NPTS(p), 6));
    out(range);
    out("    No. of points: " + I(J.Control.NPTS(p), 6));
  } else {
    both(" ==> Angular range, step and number of points:");
    both("     2Thmin: " + F(J.Control.Thmin(p), 14, 6) + "  2Thmax: " + F(J.Control.Thmax(p), 14, 6) + "  Step: " +
         F(J.Control.Step(p), 14, 6) + "  No. of points: " + I(J.Control.NPTS(p), 6));
  }
}

void Check_Fourier_Grid(job::Refinement_Job& J, int p) {
  const long long w = std::llround(J.Reader.Fourier_Window(p));
  const long long M = 2 * (static_cast<long long>(J.Control.NPTS(p)) + w);
  long long K = 2;
  while (K < M) K *= 2;
  if (K > J.Run_Dimensions.MaxPOINT) {
    Write_Message_Num(J, " Too many data points for Fourier filtering, NPTS= ", J.Control.NPTS(p), 0.0, 1);
    Write_Message_Num(J, "                                          FWINDOW= ", 0, J.Reader.Fourier_Window(p), 2);
    Write_Message_Num(J, " Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", static_cast<int>(K), 0.0, 1);
    Write_Message_Num(J, " M(2^k) should be less than ", J.Run_Dimensions.MaxPOINT, 0.0, 1);
    Write_Message_Stop(J, " You should diminish your maximum 2Theta/TOF/En ! ", true);
  }
}

namespace {

double slot(job::Refinement_Job& J, int k, int p) { return J.Control.Pattern_Params.Value(k, p); }

void polynomial_background(job::Refinement_Job& J, int p) {
  const double origin = J.Control.Bkpos(p);
  for (int j = 1; j <= J.Control.NPTS(p); ++j) {
    const double x = J.Arrays.TXV(j, p);
    const double t = origin != 0.0 ? x / origin - 1.0 : x;
    double b = 0.0, tp = 1.0;
    for (int k = 14; k <= 22; ++k) {
      b += slot(J, k, p) * tp;
      tp *= t;
    }
    if (x != 0.0) b += slot(J, 23, p) / x + slot(J, 24, p) / (x * x) + slot(J, 25, p) / (x * x * x);
    J.Arrays.BK(j, p) = b;
  }
}

void debye_terms(job::Refinement_Job& J, int p) {
  constexpr double four_pi = 12.566371;
  constexpr double deg = 3.14159265358979323846 / 180.0;
  // A zero wavelength (a pattern without one) takes Q = 0, each term then adds its amplitude:
  // the quotient would make the background infinite or not a number.
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    const double q = J.Control.Lambda1(p) != 0.0 ? four_pi * std::sin(J.Arrays.TXV(i, p) * deg / 2.0) / J.Control.Lambda1(p) : 0.0;
    for (int k = 1; k <= 6; ++k) {
      const double a = slot(J, 25 + k, p), u = q * slot(J, 31 + k, p);
      J.Arrays.BK(i, p) += std::fabs(u) < 1.0e-4 ? a : a * std::sin(u) / u;
    }
  }
}

void cosine_series(job::Refinement_Job& J, int p) {
  constexpr double deg = 3.14159265358979323846 / 180.0;
  // Thmax = 0 leaves the factor at 1: 180/0 would make every cosine not a number.
  const double f = (J.Control.Uni(p) == 1 && J.Control.Thmax(p) != 0.0) ? 180.0 / J.Control.Thmax(p) : 1.0;
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    double b = slot(J, 14, p);
    for (int n = 1; n <= 17; ++n) b += slot(J, 14 + n, p) * std::cos(n * f * J.Arrays.TXV(i, p) * deg);
    J.Arrays.BK(i, p) = b;
  }
}

void chebyshev(job::Refinement_Job& J, int p) {
  const double x0 = (J.Control.Thmin(p) + J.Control.Thmax(p)) / 2.0, w = J.Control.Thmax(p) - J.Control.Thmin(p);
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    // A pattern of one abscissa (Thmax = Thmin) takes the middle of the range: 0/0 would make
    // the background not a number.
    double u = w != 0.0 ? 2.0 * (J.Arrays.TXV(i, p) - x0) / w : 0.0;
    u = std::clamp(u, -1.0, 1.0);
    const double t = std::acos(u);
    double b = slot(J, 14, p);
    for (int n = 1; n <= 23; ++n) b += slot(J, 14 + n, p) * std::cos(n * t);
    J.Arrays.BK(i, p) = b;
  }
}

// Index of the last point whose abscissa is not beyond x (at least 1, at most NPTS). The upper
// bound keeps a first background position beyond the data from filling the background array
// past its points (past MaxPOINT); a step that is not positive, which cannot be divided by, takes
// the search over the abscissae.
int start_point(job::Refinement_Job& J, int p, double x) {
  int j;
  if (J.Control.Constant_Step(p) == 1 && J.Control.Step(p) > 0.0) {
    j = static_cast<int>((x - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5);
  } else {
    j = 1;
    for (int i = 1; i <= J.Control.NPTS(p); ++i)
      if (J.Arrays.TXV(i, p) <= x) j = i;
  }
  return std::clamp(j, 1, std::max(J.Control.NPTS(p), 1));
}

// Positions and heights of the point background, with the end point added when the data reach
// beyond the last position (strictly for splines); the end point goes to the pattern's tables
// after the last given point, Nba unchanged.
void background_points(job::Refinement_Job& J, int p, bool strict_end, std::vector<double>& B, std::vector<double>& H) {
  const int n = std::min(J.Control.Nba(p), Max_Background_Points);
  B.clear();
  H.clear();
  for (int k = 1; k <= n; ++k) {
    B.push_back(J.Control.Bkg_Pos(k, p));
    H.push_back(slot(J, Slot_Background + k, p));
  }
  if (n < 1) return;
  if (strict_end ? J.Control.Thmax(p) > B.back() : B.back() <= J.Control.Thmax(p)) {
    B.push_back(J.Control.Thmax(p));
    H.push_back(H.back());
    // The tables take it only where it has room: after 278 points there is no row for its
    // position, and after 277 its height would replace the coefficient of the first additional
    // background profile (slot 291) of a pattern that has them. Such a list keeps its end
    // point for this interpolation only.
    const int h = Slot_Background + n + 1;
    const bool profiles = J.Reader.Pattern_More(p) == 2 || J.Reader.Pattern_More(p) == 3;
    if (n + 1 <= J.Control.Bkg_Pos.ubound(1) && !(profiles && h >= 291)) {
      J.Control.Bkg_Pos(n + 1, p) = B.back();
      J.Control.Pattern_Params.Value(h, p) = H.back();
    }
  }
}

void linear_background(job::Refinement_Job& J, int p) {
  std::vector<double> B, H;
  background_points(J, p, false, B, H);
  if (B.empty() || J.Control.NPTS(p) < 1) return;
  int j = 1;
  if (B[0] >= J.Control.Thmin(p)) {
    j = start_point(J, p, B[0]);
    for (int i = 1; i <= j; ++i) J.Arrays.BK(i, p) = H[0];
  }
  const int m = static_cast<int>(B.size());
  int k0 = 2;
  for (int i = j; i <= J.Control.NPTS(p); ++i) {
    const double x = J.Arrays.TXV(i, p);
    for (int k = k0; k <= m; ++k) {
      if (B[k - 1] > x) {
        const double d = B[k - 1] - B[k - 2];
        const double s = std::fabs(d) > 1.0e-4 ? (H[k - 1] - H[k - 2]) / d : 0.0;
        J.Arrays.BK(i, p) = H[k - 2] + (x - B[k - 2]) * s;
        k0 = std::max(k - 1, 2);  // never 1: a search from 1 would read a position before the first
        break;
      }
    }
  }
  if (J.Control.NPTS(p) >= 2) J.Arrays.BK(J.Control.NPTS(p), p) = J.Arrays.BK(J.Control.NPTS(p) - 1, p);
}

void spline_background(job::Refinement_Job& J, int p) {
  std::vector<double> B, H;
  background_points(J, p, true, B, H);
  if (B.size() < 2 || J.Control.NPTS(p) < 1) return;
  int j = 1;
  if (B[0] > J.Control.Thmin(p)) {
    j = start_point(J, p, B[0]);
    for (int i = 1; i <= j; ++i) J.Arrays.BK(i, p) = H[0];
  }
  const int m = static_cast<int>(B.size());
  std::vector<double> y2(B.size());
  KSX_Math_General::spline(B, H, m, 9.9e32, 9.9e32, y2);
  for (int i = j; i <= J.Control.NPTS(p); ++i) KSX_Math_General::splint(B, H, y2, m, J.Arrays.TXV(i, p), J.Arrays.BK(i, p));
}

}  // namespace

void Prepare_Background(job::Refinement_Job& J, int p) {
  if (J.Control.NPTS(p) < 1) return;
  const int n = J.Control.Nba(p);
  const bool minus = J.Control.Nba_Sign(p) < 0;
  if (n == 0 || (minus && (n == 1 || n == 3))) {
    polynomial_background(J, p);
    if (n == 1) debye_terms(J, p);
  } else if (minus && n == 4) {
    cosine_series(J, p);
  } else if (minus && n == 5) {
    chebyshev(J, p);
  } else if (J.Setup.Bgr_File_Flag(p) != 0) {
    Read_Background_File(J, p);
  } else if (minus && n > 2) {
    spline_background(J, p);
  } else {
    linear_background(J, p);
  }
  // The additional background profiles with their coefficients.
  if (J.Setup.Bgr_Profiles_Allocated && (J.Reader.Pattern_More(p) == 2 || J.Reader.Pattern_More(p) == 3) && p <= J.Setup.Bgr_Profiles.ubound(3)) {
    const int nprof = std::min(J.Reader.Num_Bkg_Profiles(p), J.Setup.Bgr_Profiles.ubound(2));
    const int m = std::min(J.Control.NPTS(p), J.Setup.Bgr_Profiles.ubound(1));
    for (int j = 1; j <= nprof; ++j)
      for (int i = 1; i <= m; ++i) J.Arrays.BK(i, p) += slot(J, 290 + j, p) * J.Setup.Bgr_Profiles(i, j, p);
  }
}

}  // namespace tavrel::setup
