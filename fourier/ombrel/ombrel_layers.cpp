// Summed layer ranges and planes through three points: their dialogs, the plane frame and the
// sampling of the unit-cell map on the plane.
#include <algorithm>
#include <cmath>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_section.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace ombrel {

namespace pk = pull_kit;

namespace {

// One absolute tolerance serves for fractions of the cell, interpolation weights, sampling steps
// and components of the plane normal, so changing it moves all of these tests together.
constexpr double Eps = 1e-4;
constexpr double Pi = 3.14159265358979323846;

void error_box(const std::string& text) {
  pk::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, text, "Error Message");
}

// A coordinate brought into 0..1 (10 added, the floor taken off), its cell among n intervals
// (1-based), the next node (n + 1 is node 1) and the weight of the upper node, cleaned.
void cell_of(double t, int n, int& c, int& next, double& w) {
  // For example, -0.25 becomes 9.75 and then 0.75, so points outside the cell read the density of
  // their periodic image.
  t = t + 10;
  t -= std::floor(t);
  c = n;
  for (int k = 1; k <= n; ++k) {
    const double lo = double(k - 1) / n, hi = double(k) / n;
    // Cells are closed at their upper end and searched upwards, so a point on an inner node
    // belongs to the cell below it. With n = 4, t = 0.5 gives cell 2, next 3 and weight 1, which
    // puts all the weight on node 3. The tolerance is what lets t = 0 into cell 1.
    if (std::fabs(t - lo) <= Eps || (lo < t && t <= hi)) {
      c = k;
      break;
    }
  }
  next = c + 1 > n ? 1 : c + 1;
  w = (t - double(c - 1) / n) * n;
  // An exact zero lets the interpolation skip the upper corners altogether.
  if (std::fabs(w) <= Eps) w = 0;
}

}  // namespace

// In the turned frame the plane's normal lies along the third axis, so the points of the plane
// share one third coordinate, kept as w0. The angles come from O.Plane and must be set before the
// call.
std::array<double, 3> Rotate_Plane_Frame(Ombrel_Job& O, const std::array<double, 3>& p) {
  return Rotate_About_Y(Rotate_About_Z(p, O.Plane.plane_phi), O.Plane.plane_theta);
}

// The inverse turn undoes the Y rotation before the Z rotation; the other order would give
// different points. The frame's third axis (0, 0, 1) comes out as (sin t cos f, sin t sin f, cos
// t), the unit normal.
std::array<double, 3> Unrotate_Plane_Frame(Ombrel_Job& O, const std::array<double, 3>& p) {
  const double t = O.Plane.plane_theta * Pi / 180, f = O.Plane.plane_phi * Pi / 180;
  const double x1 = std::cos(t) * p[0] + std::sin(t) * p[2], y1 = p[1], z1 = -std::sin(t) * p[0] + std::cos(t) * p[2];
  return {std::cos(f) * x1 - std::sin(f) * y1, std::sin(f) * x1 + std::cos(f) * y1, z1};
}

// Each of the 50 x 50 nodes holds the interpolated density at its place on the plane, summed over
// the offsets along the normal. The first index runs along u and is the fastest in storage.
void Resample_Plane(Ombrel_Job& O) {
  Section& s = O.Current_Section;
  s.nh = s.nv = 50;
  // Clearing comes before the test for a map, so without one the section is all zeros and not the
  // previous picture.
  s.values.assign(50 * 50, 0.0);
  const Fourier_Map& m = O.Map;
  if (m.n1 < 1 || m.n2 < 1 || m.n3 < 1 || m.cell_map.empty()) return;
  std::vector<double> offsets;
  if (!O.View.add_layers) {
    offsets.push_back(O.Plane.w0);
  } else {
    // The signs of the two layer values do not count: the first reaches below the plane and the
    // second above it. With w0 = 3 and values 0.5 and 1 the offsets run from 2.5 to 4 in steps of
    // 0.15, eleven in all.
    const double e = O.Plane.w0 - std::fabs(O.View.layer_values[0]), f = O.Plane.w0 + std::fabs(O.View.layer_values[1]);
    double step = std::fabs(f - e) / 10;
    // A range of almost no width would add the same plane eleven times. With a step of 1 the
    // second offset already passes the end, so one plane remains.
    if (step <= Eps) step = 1;
    for (int i = 1; i <= 11; ++i) {
      const double w = e + (i - 1) * step;
      // The small slack keeps the last offset when rounding lifts it just above f.
      if (w > f + 1e-12) break;
      offsets.push_back(w);
    }
  }
  // Fifty nodes span 49 intervals, so the last node falls on the upper limit; a window 10 wide has
  // steps of about 0.204.
  double du = std::fabs(O.Plane.u_max - O.Plane.u_min) / 49, dv = std::fabs(O.Plane.v_max - O.Plane.v_min) / 49;
  if (du <= Eps) du = 1;
  if (dv <= Eps) dv = 1;
  const std::array<int, 3> n = {m.n1, m.n2, m.n3};
  // cell_at has no const form, so reading the nodes takes this non-const reference to the same
  // map.
  Fourier_Map& mm = O.Map;
  for (double w : offsets)
    for (int j = 1; j <= 50; ++j)
      for (int k = 1; k <= 50; ++k) {
        const auto f = Cart_To_Frac(O, Unrotate_Plane_Frame(O, {O.Plane.u_min + (j - 1) * du, O.Plane.v_min + (k - 1) * dv, w}));
        std::array<int, 3> c{}, c2{};
        std::array<double, 3> wt{};
        for (std::size_t a = 0; a < 3; ++a) cell_of(f[a], n[a], c[a], c2[a], wt[a]);
        double v = 0;
        // The bits of q pick the corner of the cell: a set bit takes the upper node and its weight
        // on that axis. q = 5 means upper on axes 1 and 3, lower on axis 2. The eight weights add
        // up to 1.
        for (int q = 0; q < 8; ++q) {
          const double weight = ((q & 1) ? wt[0] : 1 - wt[0]) * ((q & 2) ? wt[1] : 1 - wt[1]) * ((q & 4) ? wt[2] : 1 - wt[2]);
          if (weight != 0) v += weight * mm.cell_at((q & 1) ? c2[0] : c[0], (q & 2) ? c2[1] : c[1], (q & 4) ? c2[2] : c[2]);
        }
        // Adding, not assigning, is what sums the offsets; the result is a total and not a mean.
        s.values[static_cast<std::size_t>((j - 1) + 50 * (k - 1))] += v;
      }
}

// Two depths in fractions of the cell become one or two ranges inside 0..1, because a span
// crossing a cell face has to be split there. Cancelling switches the summing off and does not
// redraw.
void Add_Layers_Dialog(Ombrel_Job& O) {
  O.View.range_from = O.View.range_to = {0, 0};
  if (!pk::WDialogLoad(108)) return;
  pk::WDialogPutReal(1115, 0.0);
  pk::WDialogPutReal(1173, 1.0);
  pk::WDialogRangeReal(1115, -1, 1.999);
  pk::WDialogRangeReal(1173, -1, 1.999);
  double a = 0, b = 1;
  int which = 1;
  // The reading function can run more than once, until the fields are read without an error, so it
  // only stores values and decides nothing.
  if (!Show_Dialog_Until_Read([&] {
        pk::WDialogGetReal(1115, a);
        pk::WDialogGetReal(1173, b);
        pk::WDialogGetRadioButton(1098, which);
      })) {
    O.View.add_layers = false;
    O.View.n_ranges = 1;
    pk::WDialogUnload(108);
    return;
  }
  O.View.sum_all = which <= 1, O.View.sum_positive = which == 2, O.View.sum_negative = which == 3;
  O.View.add_layers = true;
  pk::WDialogUnload(108);
  if (a >= 0 && b >= 0) {
    // Two depths above 1 move back together by a whole cell: 1.2 and 1.7 become 0.2 and 0.7.
    if (a > 1 && b > 1) a -= std::trunc(a), b -= std::trunc(b);
    const double lo = std::min(a, b), hi = std::max(a, b);
    O.View.layer_values = {lo, hi};
    // A span over the upper face is split: 0.7 to 1.3 gives the ranges 0.7..1 and 0..0.3.
    if (hi > 1) {
      O.View.n_ranges = 2;
      O.View.range_from = {lo, 0};
      O.View.range_to = {1, hi - std::trunc(hi)};
    } else {
      O.View.n_ranges = 1;
      O.View.range_from[0] = lo, O.View.range_to[0] = hi;
    }
  } else if (a < 0 && b < 0) {
    // Both depths lie below the cell and move up by one: -0.4 and -0.1 give the range 0.6..0.9.
    a += 1, b += 1;
    O.View.layer_values = {a, b};
    O.View.n_ranges = 1;
    O.View.range_from[0] = std::min(a, b), O.View.range_to[0] = std::max(a, b);
  } else {
    const double hi = std::max(a, b), lo = std::min(a, b);
    if (hi - lo > 2) return error_box("Interval exceedes 2 units");
    if (hi > 1) return error_box("Upper conditions exceedes the unit");
    O.View.layer_values = {a, b};
    O.View.n_ranges = 2;
    // A span over the lower face takes its negative part from the top of the cell: -0.2 to 0.3
    // gives the ranges 0..0.3 and 0.8..1.
    O.View.range_from = {0, lo + 1};
    O.View.range_to = {hi, 1};
  }
  Redraw_Plot(O);
}

void Define_Plane_Dialog(Ombrel_Job& O) {
  O.Plane.plane_phi = O.Plane.plane_theta = 0;
  if (!pk::WDialogLoad(101)) return;
  const std::array<int, 3> fields = {1095, 1096, 1097};
  for (std::size_t k = 0; k < 3; ++k) pk::WDialogPutString(fields[k], fixfmt::trimmed(O.Plane.texts[k]));
  std::array<std::array<double, 3>, 3> pts{};
  double radius = 5.0;
  if (!Show_Dialog_Until_Read([&] {
        for (std::size_t k = 0; k < 3; ++k) {
          std::string text;
          pk::WDialogGetString(fields[k], text);
          std::vector<double> v;
          std::vector<int> iv;
          int count = 0;
          KSX_String_Utilities::GETNUM(text.substr(0, std::min<std::size_t>(80, text.size())), v, iv, count);
          if (count == 3 && !KSX_String_Utilities::String_Error) pts[k] = {v[0], v[1], v[2]};
        }
        pk::WDialogGetReal(1059, radius);
      })) {
    pk::WDialogUnload(101);
    return;
  }
  pk::WDialogUnload(101);
  const auto p1 = Frac_To_Cart(O, pts[0]), p2 = Frac_To_Cart(O, pts[1]), p3 = Frac_To_Cart(O, pts[2]);
  const std::array<double, 3> a{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]}, b{p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  // The cross product of the two edges is normal to the plane. Its length is twice the area of the
  // triangle, hence zero for points on one line or coinciding.
  const std::array<double, 3> n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A normal along Z means a plane of constant Cartesian z, which an ordinary layer already shows.
  // The lower bound on n[2] leaves a zero normal to the next test, which must precede the division
  // by len.
  if (std::fabs(n[0]) <= Eps && std::fabs(n[1]) <= Eps && std::fabs(n[2]) >= Eps) {
    pk::WMessageBox(platform::Buttons_OK, platform::Icon_Information, 1, "For these points you don't need define a plane",
                    "Info Message");
    return;
  }
  if (len <= Eps) {
    pk::WMessageBox(platform::Buttons_OK, platform::Icon_Information, 1, "The points aren't defining a plane", "Info Message");
    return;
  }
  O.Plane.points = pts;
  O.Plane.normal = n;
  // Adding 360 and taking the remainder turns the range of atan2 into 0..360, so -90 becomes 270.
  // A normal of (0, 1, 1) gives phi 90 and theta 45.
  O.Plane.plane_phi = std::fmod(std::atan2(n[1], n[0]) * 180 / Pi + 360, 360);
  O.Plane.plane_theta = std::fmod(std::acos(n[2] / len) * 180 / Pi + 360, 360);
  // The points can be turned only now, since Rotate_Plane_Frame reads the two angles just stored.
  std::array<std::array<double, 3>, 3> r = {Rotate_Plane_Frame(O, p1), Rotate_Plane_Frame(O, p2), Rotate_Plane_Frame(O, p3)};
  // The window is centred on the middle of the points' extent, not on their mean: u values 0, 2
  // and 6 give 3, and a radius of 5 then gives -2..8.
  const double uc = (std::min({r[0][0], r[1][0], r[2][0]}) + std::max({r[0][0], r[1][0], r[2][0]})) / 2;
  const double vc = (std::min({r[0][1], r[1][1], r[2][1]}) + std::max({r[0][1], r[1][1], r[2][1]})) / 2;
  O.Plane.u_min = uc - radius, O.Plane.u_max = uc + radius;
  O.Plane.v_min = vc - radius, O.Plane.v_max = vc + radius;
  // The three points have the same third coordinate here up to rounding, so one of them is enough.
  O.Plane.w0 = r[2][2];
  O.Plot.plane_mode = true;
  for (std::size_t k = 0; k < 3; ++k) {
    std::string t;
    for (std::size_t c = 0; c < 3; ++c) {
      std::string f = fixfmt::F(pts[k][c], 12, 4);
      f.erase(f.find_last_not_of(' ') + 1);
      t += (c ? "   " : "") + f;
    }
    const auto first = t.find_first_not_of(' ');
    t = first == std::string::npos ? std::string() : t.substr(first);
    O.Plane.texts[k] = fixfmt::pad(t, 40).substr(0, 40);
  }
  Redraw_Plot(O);
}

// The constant d is chosen so that the first point satisfies the equation: normal (1, 0, 1)
// through (2, 0, 3) gives d = -5. The normal is not scaled to unit length, so d is not the
// distance from the origin.
std::string Plane_Status_Text(Ombrel_Job& O) {
  const auto p1 = Frac_To_Cart(O, O.Plane.points[0]);
  const auto& n = O.Plane.normal;
  const double d = -(n[0] * p1[0] + n[1] * p1[1] + n[2] * p1[2]);
  std::string t = "Plane " + fixfmt::F(n[0], 10, 3) + " X";
  auto piece = [&](double v, int w, const char* axis) {
    t += " ";
    t += v >= 0 ? "+ " + fixfmt::F(v, w, 3) : fixfmt::F(v, w, 3);
    t += axis;
  };
  piece(n[1], 10, " Y");
  piece(n[2], 10, " Z");
  piece(d, 12, "");
  return t + " = 0";
}

}  // namespace ombrel
