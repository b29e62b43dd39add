/*
 * Converts a profile in place between 2theta, time of flight, d, s and Q, and decides whether a
 * newly loaded profile fits the x-space of the plot. Convert_Xspace is the entry for a new
 * profile: the first one sets the plot's x-space through Set_Xspace_Labels, and later ones are
 * accepted, refused or converted. Conversions go through d, so a 2theta or TOF profile in a Q or s
 * plot takes two steps. Points, limits, reflection positions and excluded regions are converted
 * together, and a map that reverses the order of x also reverses the points and swaps the region
 * bounds.
 */
#include "graviel2006/io/xspace_conversion.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

constexpr double Deg = 57.29577951308232;

std::size_t u(int i) { return static_cast<std::size_t>(i); }

// Arc sine in degrees with the argument held to -1..1, where std::asin would give NaN. A d below
// lambda/2 thus ends at 2theta = 180: lambda 1.54 and d 0.5 give 1.54, hence 90, doubled by the
// caller.
double asind_limited(double v) {
  if (v > 1.0) return 90.0;
  if (v < -1.0) return -90.0;
  return std::asin(v) * Deg;
}

// Both the point count and the vector sizes bound the loop. With no points the limits stay
// inverted, the minimum at the largest real and the maximum at its negative.
void recompute_limits(Diffraction_Pattern& p) {
  double xmin = Largest_Real, xmax = -Largest_Real, ymin = Largest_Real, ymax = -Largest_Real;
  for (int i = 0; i < p.npts && u(i) < p.x.size(); ++i) {
    xmin = std::min(xmin, p.x[u(i)]), xmax = std::max(xmax, p.x[u(i)]);
    if (u(i) < p.y.size()) ymin = std::min(ymin, p.y[u(i)]), ymax = std::max(ymax, p.y[u(i)]);
  }
  p.xmin = xmin, p.xmax = xmax, p.ymin = ymin, p.ymax = ymax;
}

enum class Regions { Increasing, Decreasing };

// The common steps: map the points, reverse them for a decreasing map, limits, reflection
// positions, and the excluded regions (swapped bounds for a decreasing map).
void convert(Diffraction_Pattern& p, Profile_Display_Record& r, const std::function<double(double)>& f, Regions order) {
  // The points are mapped first and then turned round, so that x still ascends: d = 1, 2, 4
  // becomes s = 1, 0.5, 0.25 and is stored as 0.25, 0.5, 1, with the intensities turned along with
  // it.
  for (int i = 0; i < p.npts && u(i) < p.x.size(); ++i) p.x[u(i)] = f(p.x[u(i)]);
  if (order == Regions::Decreasing) Reverse_Pattern_Points(p);
  recompute_limits(p);
  // Reflection positions are mapped where they stand and not reversed, so each index still means
  // the same reflection.
  for (int i = 0; i < r.nrefl && u(i) < r.refl_pos.size(); ++i) r.refl_pos[u(i)] = f(r.refl_pos[u(i)]);
  for (int k = 0; k < r.nexcl; ++k) {
    // Both bounds are computed before either is stored, since the swap needs the two old values. A
    // region 2..4 in d becomes 0.25..0.5 in s.
    const double lo = f(r.excl_min[u(k)]), hi = f(r.excl_max[u(k)]);
    if (order == Regions::Decreasing) r.excl_min[u(k)] = hi, r.excl_max[u(k)] = lo;
    else r.excl_min[u(k)] = lo, r.excl_max[u(k)] = hi;
  }
}

// Regions with a bound <= 0 are deleted (one box each, visited downwards); the others mapped.
void convert_regions_checked(Profile_Display_Record& r, const std::function<double(double)>& f, Regions order) {
  // Going downwards, a deletion moves only regions already visited, so none is skipped or mapped
  // twice and the number in the box is the region's number before any deletion.
  for (int k = r.nexcl; k >= 1; --k) {
    const std::size_t j = u(k - 1);
    if (r.excl_min[j] <= 0.0 || r.excl_max[j] <= 0.0) {
      Show_Error_Box("The excluded region No. " + fixfmt::I(k, 3) + " of\r" + trim_right(r.file_name) +
                     " contains an invalid value.\rThis excluded region will be deleted");
      // Closes the gap by moving each later region down one place; m counts from 1, so u(m) is the
      // entry after u(m - 1).
      for (int m = k; m < r.nexcl; ++m) r.excl_min[u(m - 1)] = r.excl_min[u(m)], r.excl_max[u(m - 1)] = r.excl_max[u(m)];
      --r.nexcl;
      continue;
    }
    const double lo = f(r.excl_min[j]), hi = f(r.excl_max[j]);
    if (order == Regions::Decreasing) r.excl_min[j] = hi, r.excl_max[j] = lo;
    else r.excl_min[j] = lo, r.excl_max[j] = hi;
  }
}

bool is_general(const std::string& v) {
  static const std::array<const char*, 6> g = {"Lambda", "Energy", "Temperature", "Frequency", "Time", "Distance"};
  return std::any_of(g.begin(), g.end(), [&](const char* n) { return v == n; });
}

// The variables a file may carry. The d, Q and s spaces belong to the plot only, so a profile that
// names one of them as its own variable is refused as unknown.
bool is_known(const std::string& v) { return v == "2theta" || v == "TOF" || v == "mono" || is_general(v); }

}  // namespace

// Turns the first npts entries of x, y and, when present, the calculated curve, so that the values
// of one point stay at one index. A vector shorter than npts is left as it is.
void Reverse_Pattern_Points(Diffraction_Pattern& p) {
  const int n = p.npts;
  if (n < 1) return;
  auto rev = [n](std::vector<double>& v) {
    if (v.size() >= u(n)) std::reverse(v.begin(), v.begin() + n);
  };
  rev(p.x);
  rev(p.y);
  if (p.ycalc_present) rev(p.ycalc);
}

void Conv_D_To_S(Diffraction_Pattern& p, Profile_Display_Record& r) {
  convert(p, r, [](double x) { return 1.0 / x; }, Regions::Decreasing);
}
// The map 1/x is its own inverse, so the same routine serves both ways; Conv_Q_To_D relies on the
// same property of 2 pi / x.
void Conv_S_To_D(Diffraction_Pattern& p, Profile_Display_Record& r) { Conv_D_To_S(p, r); }
void Conv_D_To_Q(Diffraction_Pattern& p, Profile_Display_Record& r) {
  convert(p, r, [](double x) { return Two_Pi / x; }, Regions::Decreasing);
}
void Conv_Q_To_D(Diffraction_Pattern& p, Profile_Display_Record& r) { Conv_D_To_Q(p, r); }
void Conv_S_To_Q(Diffraction_Pattern& p, Profile_Display_Record& r) {
  convert(p, r, [](double x) { return Two_Pi * x; }, Regions::Increasing);
}
void Conv_Q_To_S(Diffraction_Pattern& p, Profile_Display_Record& r) {
  convert(p, r, [](double x) { return x / Two_Pi; }, Regions::Increasing);
}

// Solves tof = dtt1 d + dtt2 d^2 for d. With D = dtt1 d and a = dtt2 / dtt1^2 this reads a D^2 + D
// - tof = 0, whose roots are r1 and r2. For dtt1 = 5000, dtt2 = 3 and tof = 30000, D is about
// 29892.8 and d about 5.9786, against 6 without the quadratic term.
double Tof_To_D(double tof, double dtt1, double dtt2) {
  // With dtt2 at or near zero the quadratic form would divide by a value of a that is zero or
  // tiny.
  if (std::fabs(dtt2) <= 1e-6) return tof / dtt1;
  // No shortcut for a small dtt2 / dtt1^2: with dtt1 = 5000 and dtt2 = 3 it is 1.2e-7, yet the
  // quadratic term moves d at 30000 microseconds by 0.4 %, and the way back (d -> TOF keeps the
  // quadratic term) would leave every point of the profile shifted (a plainly wrong result). The
  // form below stays exact.
  const double a = dtt2 / (dtt1 * dtt1);
  const double w = std::sqrt(1.0 + 4.0 * a * tof);
  double r1 = (w - 1.0) / (2.0 * a), r2 = (-1.0 - w) / (2.0 * a);
  // The larger root as computed, the other from the product of the roots (no cancellation).
  if (std::fabs(r1) >= std::fabs(r2)) r2 = -tof / (a * r1);
  else r1 = -tof / (a * r2);
  // For positive a and tof only r1 is positive. For negative a both roots can be, and r1 is the
  // one that tends to tof as a goes to 0, so it is tested first.
  const double root = r1 > 0.0 ? r1 : r2;
  return root / dtt1;
}

void Conv_TOF_To_D(Diffraction_Pattern& p, Profile_Display_Record& r) {
  // A TOF profile keeps dtt1 and dtt2 in the two wavelength fields.
  const double dtt1 = p.wavelength1, dtt2 = p.wavelength2;
  const auto f = [dtt1, dtt2](double t) { return Tof_To_D(t, dtt1, dtt2); };
  const int nexcl = r.nexcl;
  r.nexcl = 0;  // the regions are converted below, with the check of their bounds
  convert(p, r, f, Regions::Increasing);
  r.nexcl = nexcl;
  convert_regions_checked(r, f, Regions::Increasing);
}

// Bragg's law, d = lambda / (2 sin theta), with the angle halved and turned into radians: lambda
// 1.54 at 2theta = 60 gives d = 1.54. It does not use convert, because points and regions at or
// below zero degrees need their own treatment.
void Conv_2Theta_To_D(Diffraction_Pattern& p, Profile_Display_Record& r) {
  const double lambda = p.wavelength1;
  const auto f = [lambda](double t) { return lambda / (2.0 * std::sin(t / 2.0 / Deg)); };
  // Downwards: a point at or below 0 degrees takes the d of the point after it. The last point
  // has none after it; a non-positive angle there gets the largest real (d grows without bound
  // as 2theta goes to 0).
  double next = Largest_Real;
  for (int i = p.npts - 1; i >= 0; --i) {
    if (u(i) >= p.x.size()) continue;
    double& x = p.x[u(i)];
    x = x > 0.0 ? f(x) : next;
    next = x;
  }
  // The loop above needs the old order to find the following point, so the reversal comes after
  // it.
  Reverse_Pattern_Points(p);
  recompute_limits(p);
  for (int i = 0; i < r.nrefl && u(i) < r.refl_pos.size(); ++i) r.refl_pos[u(i)] = f(r.refl_pos[u(i)]);
  convert_regions_checked(r, f, Regions::Decreasing);
}

// The forward form of the equation solved by Tof_To_D: d = 2 with dtt1 = 5000 and dtt2 = 3 gives 2
// * 5006 = 10012.
void Conv_D_To_TOF(Diffraction_Pattern& p, Profile_Display_Record& r) {
  const double dtt1 = p.wavelength1, dtt2 = p.wavelength2;
  convert(p, r, [dtt1, dtt2](double d) { return d * (dtt2 * d + dtt1); }, Regions::Increasing);
}

void Conv_D_To_2Theta(Diffraction_Pattern& p, Profile_Display_Record& r) {
  const double lambda = p.wavelength1;
  convert(p, r, [lambda](double d) { return 2.0 * asind_limited(lambda / (2.0 * d)); }, Regions::Decreasing);
}

// Makes name the plot's x-space. The menu marks and enabled items are cleared first, then the
// matching row switches its own on; state 1 is enabled, state 2 is checked. A name without a row
// keeps the earlier axis titles and leaves these items off.
void Set_Xspace_Labels(Graviel2006_Job& G, const std::string& name) {
  std::string n = trim_right(name);
  if (n.size() > 20) n = trim_right(n.substr(0, 20));
  G.Store.xspace = n;
  pk::WMenuSetState(40042, 2, 0);
  pk::WMenuSetState(40043, 2, 0);
  for (int item : {40017, 40089, 40081}) pk::WMenuSetState(item, 1, 0), pk::WMenuSetState(item, 2, 0);
  pk::WMenuSetState(40087, 1, 0);
  pk::WMenuSetState(40088, 1, 0);
  struct Row {
    const char *space, *xlabel, *ylabel;
    int check;               // check mark, 0 none
    std::array<int, 4> on;   // items enabled
  };
  static const std::array<Row, 12> rows = {{
      {"2theta", "2theta (deg)", "Intensity (arb. units)", 40042, {40087, 40017, 40089, 40081}},
      {"TOF", "TOF (\xB5sec)", "Intensity (arb. units)", 40043, {40088, 40017, 40089, 40081}},
      {"mono", "sin(theta)/lambda", "Fcalc. - Fobs.", 0, {}},
      {"d-space", "d-spacing (\xC5)", "Intensity (arb. units)", 40017, {40017, 40089, 40081, 0}},
      {"q-space", "Q (\xC5-1)", "Intensity (arb. units)", 40089, {40017, 40089, 40081, 0}},
      {"s-space", "s (\xC5-1)", "Intensity (arb. units)", 40081, {40017, 40089, 40081, 0}},
      {"Lambda", "Lambda", "F(Lambda)", 0, {}},
      {"Energy", "Energy", "F(Energy).", 0, {}},
      {"Frequency", "Frequency", "F(Frequency)", 0, {}},
      {"Temperature", "Temperature", "F(Temperature)", 0, {}},
      {"Time", "Time", "F(time)", 0, {}},
      {"Distance", "Distance(R) (Angstroms)", "G(R)", 0, {}},
  }};
  for (const Row& row : rows) {
    if (G.Store.xspace != row.space) continue;
    G.Store.xaxis_label = row.xlabel;
    G.Store.yaxis_label = row.ylabel;
    if (row.check != 0) pk::WMenuSetState(row.check, 2, 1);
    for (int item : row.on)
      if (item != 0) pk::WMenuSetState(item, 1, 1);
    return;
  }
}
void Check_Lambda(const Diffraction_Pattern& p, const Profile_Display_Record& r, bool& error, std::string& message) {
  // Written as a negation so that NaN, which fails every comparison, is refused as well.
  error = !(p.wavelength1 > 0.0);
  if (error) message = "lambda<=0 - Value incorrect for " + trim_right(r.file_name) + "\rOperation cancelled.";
}

void Check_Dtt(const Diffraction_Pattern& p, const Profile_Display_Record& r, bool& error, std::string& message) {
  error = !(p.wavelength1 >= 0.0);
  if (error) message = "vtt1 < 0 - Value incorrect for " + trim_right(r.file_name) + "\rOperation cancelled.";
}

// error is true from the start and cleared only on acceptance or after a finished conversion, so
// each refusal needs to set no more than the message.
void Convert_Xspace(Graviel2006_Job& G, Diffraction_Pattern& p, Profile_Display_Record& r, bool& error, std::string& message) {
  error = true;
  const std::string v = trim_right(p.scat_var);
  const std::string cur = trim_right(G.Store.xspace);
  if (!is_known(v)) {
    message = "Unknown scattering variable: " + v;
    return;
  }
  auto accept = [&] {
    error = false;
    message = "noerror";
  };
  auto refuse = [&](const std::string& first, const std::string& reason) { message = first + "\r" + reason; };
  const std::string merge_x = "It is not possible to merge different x-spaces";
  const std::string not_permitted = "conversion of xspace is not permitted";
  // The mark of a plot without an x-space yet: the profile is taken unchanged and its variable
  // becomes the plot's.
  if (cur == "----") {
    Set_Xspace_Labels(G, v);
    accept();
    return;
  }
  // These two spaces take only profiles of their own variable; nothing is converted between 2theta
  // and TOF here.
  if (cur == "2theta" || cur == "TOF") {
    const std::string other = cur == "2theta" ? "TOF" : "2theta";
    if (v == cur) accept();
    else if (v == other)
      refuse("Present space: " + cur + ", file in " + other + ",",
             cur == "2theta" ? "It is not possible to merge different scattering variables "
                             : "It is not possible to merge different scattering variables");
    else if (v == "mono") refuse("Present " + std::string(cur == "2theta" ? "Space" : "space") + ": " + cur +
                                     ", file type Integrated Intensity,", not_permitted);
    else refuse("Present Space: " + cur + ", file type: General Abcisa,", merge_x);
    return;
  }
  if (cur == "mono") {
    if (v == "mono")
      refuse("Present space: Integrated Intensity, file type Integrated Intensity,",
             "only one profile of type Integrated Intensity can be plotted at same time");
    else if (is_general(v)) refuse("Present Space: Integrated Intensity, file type: General Abcisa,", merge_x);
    else refuse("Present space: Integrated Intensity, file in " + v + ",", not_permitted);
    return;
  }
  if (cur == "d-space" || cur == "q-space" || cur == "s-space") {
    const std::string shown = cur == "d-space" ? "d-spacing" : cur;
    if (v == "mono") {
      if (cur == "d-space")
        refuse("Present space: d-spacing, file type Integrated Intensity,",
               "only a single Integrated Intensity type is allowed at the same time");
      else if (cur == "q-space")
        refuse("Present Space: q-space, file type Integrated Intensity ,",
               "only one profile of type Integrated Intensity is allowed at same time");
      else
        refuse("Present Space: s-space, file type Integrated Intensity,",
               "only one Integrated Intensity pattern is allowed at the same time");
      return;
    }
    if (is_general(v)) {
      refuse("Present Space: " + shown + ", file type: General Abcisa,", merge_x);
      return;
    }
    const bool tof = v == "TOF";
    bool bad = false;
    (tof ? Check_Dtt : Check_Lambda)(p, r, bad, message);
    if (bad) {
      // The constant asked for in a small dialog, then checked once more.
      const int dialog = tof ? 134 : 124;
      pk::WDialogLoad(dialog);
      pk::WDialogSelect(dialog);
      pk::WDialogPutString(1315, trim_right(r.file_name));
      if (tof) pk::WDialogPutReal(1316, p.wavelength1), pk::WDialogPutReal(1317, p.wavelength2);
      else pk::WDialogPutReal(1314, p.wavelength1);
      pk::WDialogShow(-1, -1, 0, pk::Modal);
      // The values go into the profile itself, since the check and the conversion below read them
      // from there. They are fetched before the dialog is unloaded.
      if (tof) pk::WDialogGetReal(1316, p.wavelength1), pk::WDialogGetReal(1317, p.wavelength2);
      else pk::WDialogGetReal(1314, p.wavelength1);
      const bool cancelled = pk::WInfoDialog(pk::Exit_Button) == 2;
      pk::WDialogUnload(dialog);
      if (cancelled) {
        message = "Load profile cancelled";
        return;
      }
      (tof ? Check_Dtt : Check_Lambda)(p, r, bad, message);
      if (bad) return;
    }
    // First to d, then on to Q or s if the plot needs it. At 2theta = 60 and lambda = 1.54, d is
    // 1.54 and Q about 4.08. The second step reverses the points again, so x ascends at the end.
    if (tof) Conv_TOF_To_D(p, r);
    else Conv_2Theta_To_D(p, r);
    if (cur == "q-space") Conv_D_To_Q(p, r);
    if (cur == "s-space") Conv_D_To_S(p, r);
    error = false;
    return;
  }
  if (is_general(cur)) {
    if (v == cur) {
      accept();
      return;
    }
    std::string first;
    if (v == "2theta") first = "Present space: " + cur + ", file in 2Theta,";
    else if (v == "TOF") first = "Present space: " + cur + ", file in TOF,";
    else if (v == "mono") first = "Present Space: " + cur + ", file type Integrated Intensity ";
    else first = "Present Space: " + cur + ", file type General Abcisa ";
    refuse(first, merge_x);
    return;
  }
  // Reached when the plot's own x-space is none of those handled above; error is still true, so
  // the profile is refused.
  message = "Graviel in unknown X-space ";
}

}  // namespace graviel2006
