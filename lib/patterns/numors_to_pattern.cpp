// Powder numors into a diffraction pattern: the sum of the numors of one-frame instruments (QB3,
// QK5), the merging of the curves of the multi-detector instruments (QA7, QD2) on a common grid,
// and the dispatcher that chooses between them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "math/ksx_math_general.h"
#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Instrm_Data {

namespace {

using KSX_Diffraction_Patterns::Allocate_Diffraction_Pattern;
using KSX_Math_General::locate_r;
using KSX_Math_General::second_derivative;
using KSX_Math_General::splint;

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Title of a converted pattern: title, instrument and header of the numor.
std::string pattern_title(const Powder_Numor_Type& n) {
  // The header comes last, so it is the first part to be lost when the text exceeds 180
  // characters.
  return cut(fixfmt::trimmed(n.title) + ", Instr: " + fixfmt::trimmed(n.instrm) + ", Header:" + fixfmt::trimmed(n.header),
             180);
}

// Indices (0-based) of the active numors among the first n_numors.
std::vector<int> active_indices(const std::vector<Powder_Numor_Type>& numors, int n_numors,
                                const std::vector<bool>& active) {
  std::vector<int> idx;
  // The shortest of the three lengths counts: with n_numors 5, four numors and three flags, three
  // entries are looked at. The result is in ascending order, so its first element is the first
  // active numor, which the conversions use as their reference.
  const int n = std::min({n_numors, static_cast<int>(numors.size()), static_cast<int>(active.size())});
  for (int i = 0; i < n; ++i)
    if (active[i]) idx.push_back(i);
  return idx;
}

// The checks that open every list conversion; false with the error set.
bool check_list(int n_numors, const std::vector<bool>& active, const std::vector<int>& idx) {
  if (n_numors < 1) {
    detail::set_error(" Number of Numors in the List was zero!");
    return false;
  }
  // The test of idx matters when the flags contain a true beyond the first n_numors entries:
  // none_of is then false, yet there is nothing to convert. Callers may use idx[0] once this
  // function has returned true.
  if (active.empty() || std::none_of(active.begin(), active.end(), [](bool b) { return b; }) || idx.empty()) {
    detail::set_error(" Number of active Numors in the List was zero!");
    return false;
  }
  return true;
}

// The length of x stands for the other arrays too, which the callers fill up to npts after this
// test.
bool allocated(const Diffraction_Pattern& p) { return p.npts > 0 && static_cast<int>(p.x.size()) >= p.npts; }

void set_y_limits(Diffraction_Pattern& p) {
  // With an empty range minmax_element returns the end, which must not be dereferenced.
  if (p.npts < 1) return;
  const auto [lo, hi] = std::minmax_element(p.y.begin(), p.y.begin() + p.npts);
  p.ymin = *lo;
  p.ymax = *hi;
}

// One curve of intensity against 2theta, with its spline.
struct Curve {
  int numor = 0;      // position of its numor in the list of active numors
  int detector = 0;   // detector (QA7) or bank (QD2), 1-based
  // x and y run in parallel, with x ascending, because merge_curves takes front and back as the
  // limits of the curve. d2y stays empty until merge_curves fills it, and does so just for curves
  // of two or more points.
  std::vector<double> x, y, d2y;
  // Factor that turns a merged value into its contribution to the variance: 1/|efficiency| for
  // QA7, reference monitor over the numor's monitor for QD2.
  double weight = 1.0;
  std::vector<int> cells;  // QD2: the cells of the points
};

// Merges the curves on the grid of step s from the smallest to the largest angle. extra(curve, x)
// is the instrument's further test, weight(curve, x) its weight of a value.
template <class Extra, class Weight>
void merge_curves(std::vector<Curve>& curves, double s, Diffraction_Pattern& pattern, Extra extra, Weight weight) {
  // These start values are reversed, so without any points the span is negative and the grid gets
  // no points.
  double lo = 1.0e10, hi = -1.0e-10;
  for (const Curve& c : curves)
    for (double v : c.x) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  const double span = (hi - lo) / s;
  // Rounding absorbs the error of the division: angles from 10 to 12 with step 0.125 give 16 steps
  // and 17 points. The tests come before the conversion to int, which is undefined for a value out
  // of range, and also stop an infinite or NaN span.
  const int npts = std::isfinite(span) && span >= 0 && span < 1.0e8 ? static_cast<int>(std::lround(span)) + 1 : 0;
  Allocate_Diffraction_Pattern(pattern, npts);
  if (!allocated(pattern)) return;
  pattern.xmin = lo;
  pattern.xmax = hi;
  for (Curve& c : curves) {
    const int n = static_cast<int>(c.x.size());
    // The second derivatives are computed once per curve, ahead of the grid loop that evaluates
    // each spline many times.
    if (n >= 2) second_derivative(c.x, c.y, n, c.d2y);
  }
  for (int i = 0; i < pattern.npts; ++i) {
    // Multiplying by the index, rather than adding the step repeatedly, keeps rounding errors from
    // building up along the grid.
    const double xi = lo + i * s;
    pattern.x[i] = xi;
    double y = 0.0, sig = 0.0;
    int n = 0;
    for (const Curve& c : curves) {
      const int np = static_cast<int>(c.x.size());
      // A curve needs two points for its spline.
      if (np < 2) continue;
      // The grid's end points are the curves' own end angles up to rounding of the steps.
      const double tol = 1.0e-6 * s;
      if (xi < c.x.front() - tol || xi > c.x.back() + tol) continue;
      if (!extra(c, xi)) continue;
      double v = 0.0;
      // A grid point within the tolerance but outside the curve is evaluated at the curve's end,
      // so the spline is not extrapolated.
      splint(c.x, c.y, c.d2y, np, std::clamp(xi, c.x.front(), c.x.back()), v);
      ++n;
      y += v;
      sig += weight(c, xi) * v;
    }
    if (n > 0) {
      pattern.y[i] = y / n;
      // sigma holds a variance, not a standard deviation. Two curves with values 100 and 120 and
      // weights 1 give y = 110 and sigma = 220 / 4 = 55, the variance of a mean of two counts.
      pattern.sigma[i] = std::fabs(sig) / (static_cast<double>(n) * n);
      pattern.n_contrib[i] = n;
    } else {
      // A grid point that no curve covers is told from a measured zero by n_contrib 0. Its sigma
      // of 1 avoids a division by zero where points are weighted by 1/sigma.
      pattern.y[i] = 0.0;
      pattern.sigma[i] = 1.0;
      pattern.n_contrib[i] = 0;
    }
  }
}

// Temperatures, wavelength and title come from one numor, the first active one in a merge; they
// are not averaged over the list.
void common_fields(const Powder_Numor_Type& first, Diffraction_Pattern& p) {
  p.title = pattern_title(first);
  p.pattern_kind = "neutrons_cw";
  p.scat_var = "2theta";
  p.t_setting = first.conditions[0];
  p.t_sample = first.conditions[2];
  p.wavelength1 = first.wave;
}

}  // namespace

void Sum_Powder_Numors(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                       Powder_Numor_Type& sum, const Calibration_Type* calibration) {
  // The result is emptied before the checks, so after an error the caller holds an empty record
  // and not an old sum.
  Init_Powder_Numor(sum);
  Reset_Instrm_Data_Error();
  if (n_numors < 1) {
    detail::set_error(" Number of Numors in the List was zero!");
    return;
  }
  const std::vector<int> idx = active_indices(numors, n_numors, active);
  // No error is set here and sum stays empty; Add_Powder_Numors tests for this case before it
  // calls.
  if (idx.empty()) return;
  const Powder_Numor_Type& first = numors[idx[0]];
  // Each numor is compared with the first active one, not with its neighbours, so two later numors
  // can differ from each other by up to 0.2.
  for (int i : idx)
    if (std::fabs(numors[i].wave - first.wave) > 0.1) {
      detail::set_error("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
      return;
    }
  // Counts are added cell by cell without interpolation, so the same cell must stand at the same
  // angle in all numors.
  for (int i : idx)
    if (std::fabs(numors[i].scans[0] - first.scans[0]) > 0.1) {
      detail::set_error("Impossible to add the numors selected. Not all Numors have the same initial Angle!");
      return;
    }
  // Every numor adds the cells of the first one: a numor with fewer, or a calibration with fewer
  // cells, cannot be added.
  const int rows = first.counts.extent(1);
  for (int i : idx)
    if (numors[i].counts.extent(1) < rows || numors[i].counts.extent(2) < 1) {
      detail::set_error("Impossible to add the numors selected. Numor " + detail::numor_text(numors[i].numor) +
                        " has fewer detector cells than the first one!");
      return;
    }
  if (calibration && calibration->effic.extent(2) < rows) {
    detail::set_error("Impossible to add the numors selected. The calibration has fewer cells than the numors!");
    return;
  }
  double monitor = 0.0, time = 0.0;
  bool started = false;
  for (int i : idx) {
    const Powder_Numor_Type& n = numors[i];
    if (!started) {
      sum = n;
      // The copy supplies the header fields, but its counts are replaced by zeros: the loop below
      // adds the first numor like the others, and would otherwise count it twice and leave one
      // share without calibration.
      sum.counts = ksx::Array<double, 2>(std::max(n.n_pixels, 0), std::max(n.n_frames, 0));
      started = true;
    }
    monitor += n.monitor;
    time += n.time;
    // The totals are stored before the test for frames. The summed monitor is what
    // Numor_To_Pattern later normalises by: monitors of 1000 and 3000 give 4000.
    sum.monitor = monitor;
    sum.time = time;
    const int nr = sum.counts.extent(1);
    if (sum.counts.extent(2) < 1) continue;
    // Just the first frame is summed. A numor with more cells than the first one has its surplus
    // cells ignored.
    for (int j = 1; j <= nr && j <= rows; ++j)
      sum.counts(j, 1) += calibration ? n.counts(j, 1) / calibration->effic(1, j) : n.counts(j, 1);
  }
}

void Numor_To_Pattern(const Powder_Numor_Type& numor, Diffraction_Pattern& pattern, std::optional<double> monitor_norm) {
  pattern = Diffraction_Pattern{};
  // The counts of the first frame are the points; a numor without them gives no pattern.
  const int npts = numor.counts.extent(2) >= 1 ? std::min(numor.n_pixels, numor.counts.extent(1)) : 0;
  Allocate_Diffraction_Pattern(pattern, npts);
  if (!allocated(pattern)) {
    pattern.npts = 0;
    return;
  }
  for (int i = 1; i <= npts; ++i) {
    pattern.y[i - 1] = numor.counts(i, 1);
    // With a start of 5.0 and a step of 0.05 the third point lies at 5.1.
    pattern.x[i - 1] = numor.scans[0] + (i - 1) * numor.scans[1];
    // For counts the variance equals the count itself, which is why sigma starts as y.
    pattern.sigma[i - 1] = pattern.y[i - 1];
    pattern.n_contrib[i - 1] = 1;
  }
  common_fields(numor, pattern);
  pattern.source_label = fixfmt::trimmed(numor.instrm);
  pattern.monitor = numor.monitor;
  pattern.count_time = numor.time;
  pattern.xmin = numor.scans[0];
  pattern.xmax = pattern.x[npts - 1];
  pattern.step = numor.scans[1];
  if (monitor_norm) {
    pattern.norm_monitor = *monitor_norm;
    // A variance scales with the square of the factor: for a norm of 50000 and a monitor of
    // 100000, f is 0.5, and a count of 400 becomes y = 200 with sigma = 100.
    const double f = *monitor_norm / numor.monitor;
    for (int i = 0; i < npts; ++i) {
      pattern.y[i] *= f;
      pattern.sigma[i] *= f * f;
    }
  } else {
    pattern.norm_monitor = numor.monitor;
  }
  // The limits are taken after the normalisation, so they belong to the scaled values.
  set_y_limits(pattern);
}

void Numors_To_Pattern_QA7(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                           Diffraction_Pattern& pattern, std::optional<double> monitor_norm,
                           const Calibration_Type* calibration) {
  pattern = Diffraction_Pattern{};
  Instrm_Data_Error = false;
  const std::vector<int> idx = active_indices(numors, n_numors, active);
  if (!check_list(n_numors, active, idx)) return;
  const int ndet = numors[0].n_pixels;
  const Powder_Numor_Type& first = numors[idx[0]];
  // Each active numor needs ndet detectors and the four rows of its frames; the first one two
  // frames at different angles, which give the step.
  for (int i : idx) {
    const Powder_Numor_Type& n = numors[i];
    if (ndet < 1 || n.counts.extent(1) < ndet || n.counts.extent(2) < n.n_frames || n.frame_values.extent(1) < 4 ||
        n.frame_values.extent(2) < n.n_frames) {
      detail::set_error("Impossible to merge the numors selected. Numor " + detail::numor_text(n.numor) +
                        " has too few detectors, frames or angles!");
      return;
    }
  }
  // Efficiencies and active flags are read as (1, detector), so their second extent must reach
  // ndet.
  if (calibration && (static_cast<int>(calibration->positions.size()) < ndet || calibration->effic.extent(2) < ndet ||
                      calibration->active.extent(2) < ndet)) {
    detail::set_error("Impossible to merge the numors selected. The calibration has fewer detectors than the numors!");
    return;
  }
  const double s = first.n_frames >= 2 ? std::fabs(first.frame_values(4, 1) - first.frame_values(4, 2)) : 0.0;
  // Written as a negation so that a NaN step is refused as well. The step divides the angular span
  // in merge_curves.
  if (!(s > 0.0)) {
    detail::set_error("Impossible to merge the numors selected. The first numor has no angle step!");
    return;
  }
  // Row 2 of frame_values is the monitor of a frame and row 4 its angle; without a given norm, the
  // first frame of the first active numor is the reference.
  const double m_norm = monitor_norm ? *monitor_norm : first.frame_values(2, 1);
  std::vector<Curve> curves;
  double time = 0.0;
  for (std::size_t k = 0; k < idx.size(); ++k) {
    const Powder_Numor_Type& n = numors[idx[k]];
    time += n.time;
    for (int m = ndet; m >= 1; --m) {
      if (calibration && !calibration->active(1, m)) continue;
      Curve c;
      c.numor = static_cast<int>(k);
      c.detector = m;
      for (int j = 1; j <= n.n_frames; ++j) {
        if (calibration) {
          // The first position is a shift common to all detectors, the others are added to it.
          // With positions 0.1 and -6.02, a frame at 30 puts detector 1 at 30.1 and detector 2 at
          // 24.08.
          c.x.push_back(n.frame_values(4, j) + calibration->positions[0] + (m >= 2 ? calibration->positions[m - 1] : 0.0));
          // Each frame is scaled by its own monitor: norm 1000, count 50, efficiency 0.5 and
          // monitor 2000 give 50.
          c.y.push_back(m_norm * n.counts(m, j) / (calibration->effic(1, m) * n.frame_values(2, j)));
        } else {
          // Without calibration the detectors are taken as 6 degrees apart, so detector 3 of a
          // frame at 40 stands at 28, and the counts enter unscaled.
          c.x.push_back(n.frame_values(4, j) - 6.0 * (m - 1));
          c.y.push_back(n.counts(m, j));
        }
      }
      c.weight = calibration ? 1.0 / std::fabs(calibration->effic(1, m)) : 1.0;
      curves.push_back(std::move(c));
    }
  }
  std::printf(" Number of    numors: %d\n Number of detectors: %d\n", n_numors, ndet);
  // No further test is needed, since inactive detectors were left out when the curves were built.
  merge_curves(curves, s, pattern, [](const Curve&, double) { return true; },
               [](const Curve& c, double) { return c.weight; });
  if (!allocated(pattern)) return;
  common_fields(first, pattern);
  pattern.source_label = "QA7";
  pattern.monitor = m_norm;
  pattern.count_time = time;
  pattern.step = s;
  set_y_limits(pattern);
}

void Numors_To_Pattern_QD2(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                           Diffraction_Pattern& pattern, std::optional<double> monitor_norm, std::optional<int> bank,
                           const Calibration_Type* calibration) {
  pattern = Diffraction_Pattern{};
  Instrm_Data_Error = false;
  const std::vector<int> idx = active_indices(numors, n_numors, active);
  if (!check_list(n_numors, active, idx)) return;
  for (int i : idx) {
    const Powder_Numor_Type& n = numors[i];
    if (n.counts.extent(1) < 64 || n.counts.extent(2) < 9 || n.frame_values.extent(1) < 4 || n.frame_values.extent(2) < 1) {
      detail::set_error("Impossible to merge the numors selected. Numor " + detail::numor_text(n.numor) +
                        " has not the 9 banks of 64 cells!");
      return;
    }
  }
  if (calibration && (static_cast<int>(calibration->positions.size()) < 9 || calibration->effic.extent(1) < 64 ||
                      calibration->effic.extent(2) < 9 || calibration->active.extent(1) < 64 ||
                      calibration->active.extent(2) < 9)) {
    detail::set_error("Impossible to merge the numors selected. The calibration has not the 9 banks of 64 cells!");
    return;
  }
  const Powder_Numor_Type& first = numors[idx[0]];
  const double m_norm = monitor_norm ? *monitor_norm : first.monitor;
  std::vector<Curve> curves;
  // Angles of the 64 cells of each bank of each numor, for the cell of a grid point.
  std::vector<std::vector<double>> cell_angles;
  double time = 0.0;
  for (std::size_t k = 0; k < idx.size(); ++k) {
    const Powder_Numor_Type& n = numors[idx[k]];
    time += n.time;
    for (int b = 1; b <= 9; ++b) {
      Curve c;
      c.numor = static_cast<int>(k);
      c.detector = b;
      c.weight = m_norm / n.monitor;
      std::vector<double> angles(64);
      for (int p = 1; p <= 64; ++p) {
        // Banks start 15 degrees apart and cells are 0.125 apart: from a start of 10, cell 5 of
        // bank 2 lies at 10 + 15 + 0.5 = 25.5. The 64 cells of a bank span 7.875 degrees, so one
        // numor leaves gaps between its banks.
        double x = n.frame_values(4, 1) + 15.0 * (b - 1) + 0.125 * (p - 1);
        if (calibration) x += calibration->positions[b - 1];
        // Stored before inactive cells are skipped, because the search in cell_of expects all 64
        // angles.
        angles[p - 1] = x;
        if (calibration && !calibration->active(p, b)) continue;
        double y = m_norm / n.monitor * n.counts(p, b);
        if (calibration) y /= std::fabs(calibration->effic(p, b));
        c.x.push_back(x);
        c.y.push_back(y);
        c.cells.push_back(p);
      }
      // Added for every bank, even one whose curve is empty: cell_of finds its table by position,
      // so bank 4 of the third numor must be entry 2 * 9 + 3 = 21.
      cell_angles.push_back(std::move(angles));
      curves.push_back(std::move(c));
    }
  }
  auto cell_of = [&](const Curve& c, double x) {
    const std::vector<double>& a = cell_angles[c.numor * 9 + (c.detector - 1)];
    return locate_r(a, 64, x);
  };
  merge_curves(
      curves, 0.125, pattern,
      [&](const Curve& c, double x) {
        // Curves of the other banks are still in the list and set the ends of the grid, so a
        // chosen bank fills part of the pattern and the remaining points have n_contrib 0.
        if (bank && c.detector != *bank) return false;
        if (c.x.empty()) return false;
        if (calibration) {
          // The spline runs across inactive cells that were left out of the curve, so a grid point
          // falling in such a cell has to be refused here. The clamp keeps the index valid for
          // angles at the ends of the bank.
          const int cell = std::clamp(cell_of(c, x), 1, 64);
          if (!calibration->active(cell, c.detector)) return false;
        }
        return true;
      },
      [&](const Curve& c, double x) {
        if (!calibration) return c.weight;
        const int cell = std::clamp(cell_of(c, x), 1, 64);
        // The value already contains one monitor factor and one division by the efficiency; this
        // weight supplies the second of each, as a variance requires.
        return c.weight / std::fabs(calibration->effic(cell, c.detector));
      });
  if (!allocated(pattern)) return;
  common_fields(first, pattern);
  pattern.source_label = "QD2";
  pattern.monitor = m_norm;
  pattern.count_time = time;
  pattern.step = 0.125;
  set_y_limits(pattern);
}

void Add_Powder_Numors(const std::vector<Powder_Numor_Type>& numors, int n_numors, const std::vector<bool>& active,
                       Diffraction_Pattern& pattern, std::optional<double> monitor_norm, std::optional<int> bank,
                       const Calibration_Type* calibration) {
  pattern = Diffraction_Pattern{};
  Reset_Instrm_Data_Error();
  if (n_numors < 1) {
    detail::set_error(" Number of Numors in the List was zero!");
    return;
  }
  const std::vector<int> idx = active_indices(numors, n_numors, active);
  if (active.empty() || std::none_of(active.begin(), active.end(), [](bool b) { return b; }) || idx.empty()) {
    detail::set_error(" Number of active Numors in the List was zero!");
    return;
  }
  const Powder_Numor_Type& first = numors[idx.front()];
  const Powder_Numor_Type& last = numors[idx.back()];
  // The first active numor alone decides the conversion, so the list is expected to come from one
  // instrument.
  std::string code = KSX_String_Utilities::u_case(first.instrm.substr(0, std::min<std::size_t>(4, first.instrm.size())));
  const std::size_t lead = code.find_first_not_of(' ');
  code = lead == std::string::npos ? std::string() : fixfmt::trimmed(code.substr(lead));
  if (code.empty()) {
    detail::set_error(" The Instrument name for the first active numor was empty!");
    return;
  }
  if (code == "QB3" || code == "QK5") {
    Powder_Numor_Type sum;
    Sum_Powder_Numors(numors, n_numors, active, sum, calibration);
    // After a refused sum the pattern is left empty and the error stays set for the caller.
    if (Instrm_Data_Error) return;
    Numor_To_Pattern(sum, pattern, monitor_norm);
  } else if (code == "QA7") {
    Numors_To_Pattern_QA7(numors, n_numors, active, pattern, monitor_norm, calibration);
  } else if (code == "QD2") {
    Numors_To_Pattern_QD2(numors, n_numors, active, pattern, monitor_norm, bank, calibration);
  }
  const std::string range =
      fixfmt::trimmed(" Numors added from " + fixfmt::I(first.numor, 7) + " to " + fixfmt::I(last.numor, 7));
  // The range names the first and last active numor and stands at the end, so it is cut first when
  // the title exceeds 180 characters.
  pattern.title = cut(fixfmt::trimmed(pattern.title) + " " + cut(range, 50), 180);
}

}  // namespace KSX_Instrm_Data
