// Frame integration of the QC5 area detector.
#include "detector_frames.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "math/ksx_math_general.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "fixed_helpers.h"
#include "harvel.h"

namespace harvel {

namespace {

namespace ID = KSX_Instrm_Data;
namespace DP = KSX_Diffraction_Patterns;

// The calibration tables, frame images and grid arrays below are sized from these two; 128 tubes
// of 128 cells give the pixel numbers 1 to 16384 of pixel_of.
constexpr int Nd = 128, Nc = 128;

// Efficiency and active flag of cell c (1..128) of tube d (1..128), kept between calls.
struct Held {
  // Efficiency 1 leaves the counts unchanged, so the first call works without a calibration.
  std::vector<double> effic = std::vector<double>(Nd * Nc, 1.0);
  std::vector<bool> active = std::vector<bool>(Nd * Nc, true);
  // Together with the length of offsets this chooses between calibrated tube angles and the even
  // 1.25 spacing.
  bool loaded = false;
  std::vector<double> offsets;
};
// One object lives for the whole run, so a call without a calibration still corrects with the last
// one given, until Reset_Held_Calibration.
Held& held() {
  static Held h;
  return h;
}
// The cells of a tube lie side by side: at(1, 1) is 0, at(128, 1) is 127 and at(1, 2) is 128.
std::size_t at(int c, int d) { return static_cast<std::size_t>(d - 1) * Nc + (c - 1); }

// Pixel (1-based) of cell c of tube d: the second tube of a pair runs in reverse cell order.
int pixel_of(int c, int d) {
  // Tubes 1 and 2 share p = 0: tube 1 takes pixels 1 to 128 upwards, while cell 1 of tube 2 is
  // pixel 256 and its cell 128 is pixel 129. Tube 3 starts again at 257.
  const int p = (d - 1) / 2;
  return (d % 2 == 1) ? 256 * p + c : 257 + 256 * p - c;
}

void fail(const std::string& text) {
  ID::Instrm_Data_Error = true;
  ID::Instrm_Data_Error_Text = text;
}

}  // namespace

void Reset_Held_Calibration() { held() = Held{}; }

// The steps depend on their order: the numors are checked, their frames normalised and given
// angles, the grid is laid out from the largest angle, the cells are summed on it and rescaled,
// and the image and then the pattern are made from that one sum.
void Calc_Detector_Frames(Harvel_State& H, const std::vector<ID::Powder_Numor_Type>& numors, int n,
                          const std::vector<bool>& active,
                          const std::array<bool, 128>& excluded, DP::Diffraction_Pattern& pattern,
                          std::optional<double> monitor, std::optional<double> percentage,
                          const ID::Calibration_Type* calibration, bool* image_written) {
  // Cleared before the checks, so a call that fails leaves an empty pattern and not the previous
  // result.
  pattern = DP::Diffraction_Pattern{};
  const std::clock_t t0 = std::clock();  // processor time of the operation
  ID::Instrm_Data_Error = false;
  ID::Instrm_Data_Error_Text.clear();
  if (n < 1) return fail(" Number of Numors in the List is zero!");
  std::vector<int> act;
  // act holds positions in numors, not numor numbers. A numor without an entry in active counts as
  // inactive.
  for (int i = 0; i < n && i < static_cast<int>(numors.size()); ++i)
    if (i < static_cast<int>(active.size()) && active[i]) act.push_back(i);
  if (act.empty()) return fail(" Number of active Numors in the List was zero!");
  Held& h = held();
  // A new calibration replaces the held one completely: cells beyond its arrays go back to
  // efficiency 1 and active instead of keeping older values.
  if (calibration) {
    for (int d = 1; d <= Nd; ++d)
      for (int c = 1; c <= Nc; ++c) {
        const bool inside = d <= calibration->effic.extent(2) && c <= calibration->effic.extent(1);
        h.effic[at(c, d)] = inside ? calibration->effic(c, d) : 1.0;
        h.active[at(c, d)] = inside ? calibration->active(c, d) != 0 : true;
      }
    h.loaded = true;
    h.offsets = calibration->positions;
  }
  auto frame_value = [](const ID::Powder_Numor_Type& num, int row, int f) {
    return row <= num.frame_values.extent(1) && f <= num.frame_values.extent(2) ? num.frame_values(row, f) : 0.0;
  };
  // The reference monitor defaults to frame 1 of the first active numor. With M0 = 10000, a pixel
  // of 200 counts in a frame of monitor 5000 becomes 400 before the efficiency.
  const double M0 = monitor ? *monitor : frame_value(numors[act[0]], Frame_Monitor_Row, 1);
  int F = 0;
  for (int i : act) {
    const auto& num = numors[i];
    // The summed steps of a numor may not exceed 1.25, the default distance between tubes; 1e-9
    // absorbs rounding. Steps of 0.05 pass with 25 frames (1.20) and fail with 27 (1.30).
    double travel = 0.0;
    for (int f = 1; f < num.n_frames; ++f)
      travel += std::fabs(frame_value(num, Frame_Angle_Row, f + 1) - frame_value(num, Frame_Angle_Row, f));
    if (travel > 1.25 + 1e-9) return fail(" The number of frames and step for each frame are incompatible with this routine!");
    F = std::max(F, num.n_frames);
  }
  if (F < 1) return fail(" The active Numors hold no frames!");
  const int na = static_cast<int>(act.size());
  // Frame images and tube angles, per active numor.
  std::vector<std::vector<double>> image(na), angle(na);
  for (int a = 0; a < na; ++a) {
    const auto& num = numors[act[a]];
    // Sized for the longest numor; a shorter one leaves zeros at the end, which the later loops
    // skip by stopping at its own n_frames.
    image[a].assign(static_cast<std::size_t>(F) * Nc * Nd, 0.0);
    angle[a].assign(static_cast<std::size_t>(F) * Nd, 0.0);
    for (int f = 1; f <= num.n_frames; ++f) {
      const double mon = frame_value(num, Frame_Monitor_Row, f);
      for (int d = 1; d <= Nd; ++d) {
        for (int c = 1; c <= Nc; ++c) {
          const int q = pixel_of(c, d);
          const double counts = q <= num.counts.extent(1) && f <= num.counts.extent(2) ? num.counts(q, f) : 0.0;
          image[a][(static_cast<std::size_t>(f - 1) * Nd + (d - 1)) * Nc + (c - 1)] =
              // A frame with a zero monitor cannot be normalised: its pixels are 0, not inf or NaN.
              mon != 0.0 ? counts * M0 / mon / h.effic[at(c, d)] : 0.0;
        }
        const double a1 = frame_value(num, Frame_Angle_Row, f);
        // The test is made per tube, so a short offset list falls back to the even spacing for the
        // tubes it lacks. A frame angle of 160 then puts tube 3 at 157.5.
        angle[a][static_cast<std::size_t>(f - 1) * Nd + (d - 1)] =
            h.loaded && static_cast<int>(h.offsets.size()) >= d ? a1 + h.offsets[d - 1] : a1 - 1.25 * (d - 1);
      }
    }
  }
  double tmax = -1e300;
  for (int a = 0; a < na; ++a)
    for (int f = 1; f <= numors[act[a]].n_frames; ++f)
      for (int d = 1; d <= Nd; ++d) tmax = std::max(tmax, angle[a][static_cast<std::size_t>(f - 1) * Nd + (d - 1)]);
  const int G = 128 * F;
  // The step is held as whole thousandths. With 25 frames and tmax = 160, G is 3200 and 160000 /
  // 3199 rounds to k = 50, so X runs from 0.05 to 160.0 in steps of 0.05.
  const long k = std::lround(1000.0 * tmax / (G - 1));
  const double s = k / 1000.0;
  std::vector<double> X(G);
  for (int i = 0; i < G; ++i) X[i] = (50.0 + static_cast<double>(i) * k) / 1000.0;
  std::vector<double> IM(static_cast<std::size_t>(G) * Nc, 0.0), V(static_cast<std::size_t>(G) * Nc, 0.0);
  std::vector<int> hits(G, 0);
  for (int a = 0; a < na; ++a) {
    const auto& num = numors[act[a]];
    for (int d = 1; d <= Nd; ++d) {
      if (excluded[d - 1]) continue;
      for (int c = 1; c <= Nc; ++c) {
        if (!h.active[at(c, d)]) continue;
        for (int f = 1; f <= num.n_frames; ++f) {
          auto img = [&](int ff) { return image[a][(static_cast<std::size_t>(ff - 1) * Nd + (d - 1)) * Nc + (c - 1)]; };
          auto ang = [&](int ff) { return angle[a][static_cast<std::size_t>(ff - 1) * Nd + (d - 1)]; };
          // i is used as a 1-based grid point, hence the i - 1 in the indices below.
          const int i = KSX_Math_General::locate_rb(X, ang(f));
          double v = img(f);
          const int fp = std::max(f - 1, 1);
          const double delta = ang(f) - ang(fp);
          // Only frames more than 0.1 apart are interpolated to the grid point. Between 100 at
          // 20.0 and 140 at 20.2, the point 20.15 gets 130. Frame 1 is its own predecessor, so
          // delta is 0 and its value is taken as it is.
          if (std::fabs(delta) > 0.1) v = img(fp) + (X[i - 1] - ang(fp)) / delta * (img(f) - img(fp));
          IM[static_cast<std::size_t>(i - 1) * Nc + (c - 1)] += v;
          ++hits[i - 1];
        }
      }
    }
  }
  int A = 0;
  for (bool b : h.active) A += b ? 1 : 0;
  for (int i = 0; i < G; ++i) {
    // Dividing by the hits brings grid points seen by different numbers of cells to one scale; a
    // point without hits stays 0.
    const double fac = static_cast<double>(A) / std::max(hits[i], 1);
    for (int c = 0; c < Nc; ++c) {
      double& v = IM[static_cast<std::size_t>(i) * Nc + c];
      v *= fac;
      // v is already scaled here, so V is the raw sum times fac squared, the variance of a scaled
      // count: a sum of 50 with fac 2 gives v = 100 and V = 200.
      V[static_cast<std::size_t>(i) * Nc + c] = v * fac;
    }
  }
  // The 2theta-height image.
  const int unit = 54;
  // image_written is only ever cleared in this function, so the caller has to set it to true
  // beforehand.
  if (Output_Is_An_Input(H, "qc5.bin")) {
    if (image_written) *image_written = false;
  } else if (file_units::open_output(H.Command_Files, unit, "qc5.bin", file_units::Mode::Replace, file_units::Access::Stream) ==
             file_units::IO_OK) {
    file_units::write_i32(unit, 128);
    file_units::write_i32(unit, G);
    for (int i = 0; i < G; ++i)
      for (int c = 0; c < Nc; ++c)
        file_units::write_i32(unit, static_cast<std::int32_t>(std::lround(IM[static_cast<std::size_t>(i) * Nc + c])));
    if (file_units::close(unit) != file_units::IO_OK) {
      detail::screen(H, " => Error writing file: qc5.bin (" + file_units::failure_reason(unit) + ")");
      if (image_written) *image_written = false;
    }
  } else {
    detail::screen(H, " => Error opening file: qc5.bin (" + file_units::output_failure_reason(H.Command_Files, unit) + ")");
    if (image_written) *image_written = false;
  }
  // The pattern.
  DP::Allocate_Diffraction_Pattern(pattern, G);
  const auto& first = numors[0];
  pattern.title = fixfmt::trimmed(first.title);
  pattern.pattern_kind = "neutron";
  pattern.scat_var = "2theta";
  pattern.source_label = "QC5";
  pattern.xmin = 0.05;
  pattern.xmax = tmax;
  pattern.step = s;
  pattern.monitor = frame_value(first, Frame_Monitor_Row, 1);
  pattern.t_sample = first.conditions[2];
  pattern.t_setting = first.conditions[0];
  pattern.wavelength1 = first.wave;
  pattern.npts = G - 1;
  for (int i = 0; i < G; ++i) pattern.x[i] = X[i];
  // nb is the half width of the band around the middle: 31.25 percent gives 20, hence cells 45 to
  // 84. The clamp keeps at least two cells and at most all 128.
  const long nb = std::clamp<long>(std::lround(0.64 * (percentage ? *percentage : 100.0)), 1, 64);
  detail::screen(H, " => Vertical Integration between cells: " + fixfmt::I(65 - nb, 4) + fixfmt::I(64 + nb, 4));
  std::vector<double> cospsi(Nc);
  // Cell heights run evenly from -150 to 150 at a distance of 1500, so the outermost cells have a
  // cosine of about 0.995.
  for (int c = 1; c <= Nc; ++c) cospsi[c - 1] = std::cos(std::atan2((c - 1) * 300.0 / 127.0 - 150.0, 1500.0));
  std::vector<int> count(G, 0);
  for (int i = 1; i <= G - 1; ++i)
    for (int c = static_cast<int>(65 - nb); c <= 64 + nb; ++c) {
      // A cell off the middle plane sees a larger scattering angle than its tube position: at 10
      // degrees an outermost cell belongs to about 11.5, and its intensity moves to that point.
      const double tt = KSX_Math_General::acosd_dp(cospsi[c - 1] * std::cos(X[i - 1] * M_PI / 180.0));
      const long j = std::lround((tt - 0.05) / s) + 1;
      if (j < 1 || j > G - 1) continue;
      pattern.y[j - 1] += IM[static_cast<std::size_t>(i - 1) * Nc + (c - 1)];
      pattern.sigma[j - 1] += V[static_cast<std::size_t>(i - 1) * Nc + (c - 1)];
      ++count[j - 1];
    }
  for (int j = 0; j < G; ++j) {
    // y becomes a mean, so the summed variance is divided by the count squared: four contributions
    // of variance 100 give 400 / 16 = 25. sigma holds this variance, not its root.
    const double hh = std::max(count[j], 1);
    pattern.y[j] /= hh;
    pattern.sigma[j] /= hh * hh;
  }
  pattern.n_contrib.assign(G, 0);
  detail::screen(H, " => CPU-time for calculating and writing image and diff-pat: " +
                 fixfmt::F(static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC, 8, 2) +
                 " seconds");
}

}  // namespace harvel
