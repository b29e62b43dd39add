/*
 * Draws the reciprocal-lattice plane, the 3-D lattice view and the window of measured points
 * around one reflection, all from the shared state. SET_SCALE_LIMITS turns the extent of the
 * points into Plot_Scale and the plot units, and has to run before the drawing routines, which
 * multiply their 1/Angstrom coordinates by that scale. DRAW_PLOT paints the plane in layers
 * straight to the window, while DRAW_PLOT_3D paints into a bitmap and then puts it on the window.
 * Target, colour, fill and font persist between drawing calls, so the order of calls matters. Text
 * and axis symbols switch to unit-square units for a moment and restore the plot units from
 * Units_Now.
 */
#include "zendrel/zendrel_plot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "reflections/ksx_reflections_utilities.h"
#include "text/fixed_format.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

namespace zendrel {

namespace {

namespace PK = pull_kit;
using Vec3 = std::array<double, 3>;

// Red sits in the lowest byte and blue in the third, so Yellow is 255 + 255 * 256 = 65535.
constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr int Blue = rgb(0, 0, 255), White = rgb(255, 255, 255), Yellow = rgb(255, 255, 0);

std::string trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void line(double xa, double ya, double xb, double yb) {
  PK::IGrMoveTo(xa, ya);
  PK::IGrLineTo(xb, yb);
}

// An arrow with a head of size head (units of the unit square).
void arrow(double xa, double ya, double xb, double yb, double head) {
  line(xa, ya, xb, yb);
  const double len = std::hypot(xb - xa, yb - ya);
  // A zero-length arrow has no direction, and the division below would fail on it.
  if (len <= 0.0) return;
  const double ux = (xb - xa) / len, uy = (yb - ya) / len;
  const double c = std::cos(0.4), s = std::sin(0.4);
  // The two head strokes run back from the tip, turned 0.4 radian to either side of the shaft. For
  // a horizontal arrow with head 0.015 they end 0.0138 behind the tip and 0.0058 below and above
  // it.
  line(xb, yb, xb - head * (ux * c - uy * s), yb - head * (uy * c + ux * s));
  line(xb, yb, xb - head * (ux * c + uy * s), yb - head * (uy * c - ux * s));
}

// A plus sign of half-size r at (x, y).
void plus_marker(double x, double y, double r) {
  line(x - r, y, x + r, y);
  line(x, y - r, x, y + r);
}

int window_width() {
  PK::IGrSelect(PK::Target_Window, 0);
  return PK::WInfoDrawable(1);
}
// Selects nothing itself: it reports on the current target, so window_width has to be called
// first.
int window_height() { return PK::WInfoDrawable(2); }

// h, k, l of entry i with the index along the view replaced by the shown layer.
std::array<int, 3> shown_hkl(Zendrel_State& S, int i) {
  std::array<int, 3> h = (*S.Points.Plane_Refl_List.refl)[static_cast<std::size_t>(i)].hkl;
  // With View_Axis 3 and Layer[2] = 2, the entry (1, 0, 0) becomes (1, 0, 2). In a zone view,
  // View_Axis 4, the indices stay as stored.
  if (S.View_2D.View_Axis >= 1 && S.View_2D.View_Axis <= 3) h[static_cast<std::size_t>(S.View_2D.View_Axis - 1)] = S.View_2D.Layer[static_cast<std::size_t>(S.View_2D.View_Axis - 1)];
  return h;
}

// Number of entries that can be indexed in both the reflection list and the position list. It
// takes the smallest of the stated count and the two sizes, and 0 without a list, so loops up to
// it stay in range.
int plane_count(Zendrel_State& S) {
  if (!S.Points.Plane_Refl_List.refl) return 0;
  return std::min<int>(S.Points.Plane_Refl_List.nref, static_cast<int>(std::min(S.Points.Plane_Refl_List.refl->size(), S.Points.Plane_Refl_XY.size())));
}

int reflection_count(Zendrel_State& S) {
  if (!S.Job.Reflections.refl) return 0;
  return std::min<int>(S.Job.Reflections.nref, static_cast<int>(S.Job.Reflections.refl->size()));
}

std::string i4_vector(const std::array<int, 3>& v) {
  return fixfmt::I(v[0], 4) + fixfmt::I(v[1], 4) + fixfmt::I(v[2], 4);
}

// Units set right after a clear of the whole area become the pane's own units, so that the
// pointer positions the window reports are plot units.
void clear_in_units(Zendrel_State& S) {
  PK::IGrAreaClear();
  PK::IGrUnits(S.Window.Units_Now[0], S.Window.Units_Now[1], S.Window.Units_Now[2], S.Window.Units_Now[3]);
}

}  // namespace

// Unit changes of the main views go through here, because clear_in_units and the text routines
// restore the units from this copy.
void set_units(Zendrel_State& S, double x0, double y0, double x1, double y1) {
  S.Window.Units_Now = {x0, y0, x1, y1};
  PK::IGrUnits(x0, y0, x1, y1);
}

// Maps v to the nearest of n classes counted from 1. With vmin 0, step 10 and n 18, a value of 26
// gives 3, 180 gives 18, and 0 is raised from 0 to 1. A step of 0 means equal values, which share
// class 1.
int colour_class(double v, double vmin, double step, int n) {
  if (step == 0.0) return 1;
  const long k = std::lround((v - vmin) / step);
  return static_cast<int>(std::clamp<long>(k, 1, n));
}

void INIT_DISPLAY(Zendrel_State& S) {
  PK::IGrSelect(PK::Target_Window, 0);
  PK::IGrPaletteRGB(0, 0, 0, 0);
  PK::IGrArea(0, 0, 1, 1);
  set_units(S, 0, 0, 1, 1);
  PK::IGrAreaClear();
}

// The text positions are fractions of the pane, which holds while the units are the 0 to 1 set by
// INIT_DISPLAY; the routine keeps the units it finds.
void WRITE_LOGO_ZENDREL(Zendrel_State& S) {
  PK::IGrSelect(PK::Target_Window, 0);
  PK::IGrPaletteRGB(0, 0, 0, 0);
  clear_in_units(S);
  PK::IGrColour(Yellow);
  PK::IGrCharJustify("C");
  PK::WGrTextFont(103, 1, 0.04, 0.06);
  PK::IGrCharOut(0.5, 0.65, "Zendrel");
  PK::WGrTextFont(101, 1, 0.015, 0.03);
  PK::IGrCharOut(0.5, 0.35, trim(Zendrel_Version) + "  " + trim(Zendrel_Date));
  PK::WGrTextFont(101, 0);
}

// Fits the current extent into 90 percent of the window and sets units in which one unit is one
// pixel. A window of 800 by 600 with an extent of -1 to 1 both ways gives scales 360 and 270; the
// smaller wins, and the units run from -400 to 400 and -300 to 300.
void SET_SCALE_LIMITS(Zendrel_State& S) {
  S.View_2D.Plot_Scale = 1.0;
  const double w = window_width(), h = window_height();
  auto range = [](auto column, int n, std::array<double, 2>& r) {
    // An empty list leaves the previous range standing instead of storing the inverted start
    // values.
    if (n <= 0) return;
    r = {DBL_MAX, -DBL_MAX};
    for (int i = 0; i < n; ++i) {
      const double v = column(i);
      r[0] = std::min(r[0], v);
      r[1] = std::max(r[1], v);
    }
  };
  if (S.View_2D.View_2D_On) {
    const int n = plane_count(S);
    range([&S](int i) { return S.Points.Plane_Refl_XY[static_cast<std::size_t>(i)][0]; }, n, S.View_2D.Plot_X_Range);
    range([&S](int i) { return S.Points.Plane_Refl_XY[static_cast<std::size_t>(i)][1]; }, n, S.View_2D.Plot_Y_Range);
  }
  if (S.View_3D.View_3D_On) {
    if (S.Job.ED_Mode) {
      // The extent comes from the resolution limit and not from the points, so turning them does
      // not change the scale. Dmin 0.5 gives -2 to 2.
      const double r = 1.0 / S.Job.Dmin;
      S.View_2D.Plot_X_Range = {-r, r};
      S.View_2D.Plot_Y_Range = {-r, r};
    } else {
      const int n = std::min<int>(S.Points.Num_Reflec, static_cast<int>(S.Points.Reflec_Cart.size()));
      range([&S](int i) { return S.Points.Reflec_Cart[static_cast<std::size_t>(i)][0]; }, n, S.View_2D.Plot_X_Range);
      range([&S](int i) { return S.Points.Reflec_Cart[static_cast<std::size_t>(i)][1]; }, n, S.View_2D.Plot_Y_Range);
      for (std::array<double, 2>* r : {&S.View_2D.Plot_X_Range, &S.View_2D.Plot_Y_Range}) {
        // Makes the range symmetric about the origin using the end of larger magnitude: -1 to 3
        // becomes -3 to 3, and -4 to 2 becomes -4 to 4.
        if (std::fabs((*r)[1]) <= std::fabs((*r)[0])) (*r)[1] = -(*r)[0];
        else (*r)[0] = -(*r)[1];
      }
    }
  }
  const double dx = S.View_2D.Plot_X_Range[1] - S.View_2D.Plot_X_Range[0], dy = S.View_2D.Plot_Y_Range[1] - S.View_2D.Plot_Y_Range[0];
  // An empty or flat extent keeps the scale 1.
  if (dx > 0.0 && dy > 0.0 && w > 0.0 && h > 0.0) {
    S.View_2D.Plot_Scale = 0.9 * w / dx;
    if (0.9 * h / dy <= S.View_2D.Plot_Scale) S.View_2D.Plot_Scale = 0.9 * h / dy;
  } else if (dx > 0.0 && w > 0.0) {
    S.View_2D.Plot_Scale = 0.9 * w / dx;
  } else if (dy > 0.0 && h > 0.0) {
    S.View_2D.Plot_Scale = 0.9 * h / dy;
  }
  const double gx = (w - dx * S.View_2D.Plot_Scale) / 2.0, gy = (h - dy * S.View_2D.Plot_Scale) / 2.0;
  double left = S.View_2D.Plot_X_Range[0] * S.View_2D.Plot_Scale - gx, right = S.View_2D.Plot_X_Range[1] * S.View_2D.Plot_Scale + gx;
  double bottom = S.View_2D.Plot_Y_Range[0] * S.View_2D.Plot_Scale - gy, top = S.View_2D.Plot_Y_Range[1] * S.View_2D.Plot_Scale + gy;
  // Units need a positive width, which a window of size zero would not give.
  if (!(right > left)) right = left + 1.0;
  if (!(top > bottom)) top = bottom + 1.0;
  set_units(S, left, bottom, right, top);
}

// ---- The plane plot ----

void DRAW_PLOT(Zendrel_State& S) {
  // Layers are painted from back to front: grid, allowed nodes, intensities, absences, resolution
  // circles, then axes and text. Changing the order would hide the small symbols under the larger
  // ones.
  PK::IGrSelect(PK::Target_Window, 0);
  clear_in_units(S);
  if (S.View_2D.Show_Cell) PLOT_RECCELL_GRID(S, S.View_2D.Plane_Basis[0], S.View_2D.Plane_Basis[1], S.Job.Dmin);
  PLOT_RECHKL_PLANE(S);
  if (S.View_2D.Show_Points_3D) PLOT_INTENSITY_CIRCLES(S, S.View_2D.Intensity_Kind);
  if (S.View_2D.Show_Absences) PLOT_RECHKLABS_PLANE(S);
  if (S.View_2D.Show_Res_Circles) PLOT_RESOLUTION_CIRCLES(S);
  PLOT_SYSTEM(S);
  if (S.View_2D.View_Axis >= 1 && S.View_2D.View_Axis <= 3) {
    static const char* const names[] = {"H= ", "K= ", "L= "};
    S.View_2D.Info_Text = std::string(names[S.View_2D.View_Axis - 1]) + trim(fixfmt::I(S.View_2D.Layer[static_cast<std::size_t>(S.View_2D.View_Axis - 1)], 4));
  } else if (S.View_2D.View_Axis == 4) {
    S.View_2D.Info_Text = "View [uvw]= " + trim(i4_vector(S.View_2D.Zone_Axis.zone_uvw));
  }
  const std::string t = S.View_2D.Info_Text;
  // For a blank text find_last_not_of returns npos, and adding 1 wraps it to 0, the length wanted.
  WRITE_INFO_INPLOT(S, t, static_cast<int>(t.find_last_not_of(' ') + 1));
}

void PLOT_RECCELL_GRID(Zendrel_State& S, const std::array<double, 3>& u1, const std::array<double, 3>& u2, double dmin) {
  using KSX_Math_General::norm_r;
  using KSX_Math_General::scalar_r;
  const double l1 = norm_r(u1, S.Job.Current_Cell.GR), l2 = norm_r(u2, S.Job.Current_Cell.GR);
  // A basis vector of length 0 (or a metric that gives none) has no grid: the line counts below
  // divide by the lengths, and a division by zero would feed an infinite count to the loops.
  if (!(l1 > 0.0) || !(l2 > 0.0)) return;
  // Cells needed to reach 1/dmin along each vector, plus one as margin. With dmin 1 and l1 0.2 the
  // index runs from -6 to 6.
  const long n1 = std::lround(1.0 / (dmin * l1)) + 1, n2 = std::lround(1.0 / (dmin * l2)) + 1;
  double cg = scalar_r(u1, u2, S.Job.Current_Cell.GR) / (l1 * l2);
  // Rounding can push the cosine slightly past 1 for parallel vectors; the limit keeps the root
  // from turning into NaN.
  const double sg = std::sqrt(1.0 - std::min(cg * cg, 1.0));
  const double e1x = l1 * S.View_2D.Plot_Scale, e1y = 0.0;
  const double e2x = l2 * cg * S.View_2D.Plot_Scale, e2y = l2 * sg * S.View_2D.Plot_Scale;
  PK::IGrLineType(0);
  PK::IGrLineWidth(1);
  for (long i = -n1; i <= n1; ++i)
    for (long j = -n2; j <= n2; ++j) {
      const double px = i * e1x + j * e2x, py = i * e1y + j * e2y;
      // A node draws the segments leading to its next neighbours, so no segment is drawn twice and
      // the outermost nodes draw none outwards. The two starting at the origin are blue and mark
      // the basis vectors.
      PK::IGrColour(i == 0 && j == 0 ? Blue : S.View_2D.Colour_Grid);
      if (i < n1) line(px, py, px + e1x, py + e1y);
      if (j < n2) line(px, py, px + e2x, py + e2y);
    }
}

void PLOT_RECHKL_PLANE(Zendrel_State& S) {
  PK::IGrColour(S.View_2D.Colour_Allowed);
  PK::IGrFillPattern(1);
  const int n = plane_count(S);
  for (int i = 0; i < n; ++i) {
    // The absence test uses the indices of the shown layer, because the list entry may carry
    // another value along the view axis.
    if (KSX_Reflections_Utilities::hkl_absenti(shown_hkl(S, i), S.Job.Space_Group)) continue;
    const auto& p = S.Points.Plane_Refl_XY[static_cast<std::size_t>(i)];
    PK::IGrCircle(p[0] * S.View_2D.Plot_Scale, p[1] * S.View_2D.Plot_Scale, 0.1);
  }
  PK::IGrFillPattern(0);
  PK::IGrColour(Blue);
  plus_marker(0.0, 0.0, 4.0);
}

void PLOT_RECHKLABS_PLANE(Zendrel_State& S) {
  PK::IGrColour(S.View_2D.Colour_Absent);
  const int n = plane_count(S);
  for (int i = 0; i < n; ++i) {
    // In this list the stl field holds the d-spacing, so the test drops nodes beyond the
    // resolution limit.
    if ((*S.Points.Plane_Refl_List.refl)[static_cast<std::size_t>(i)].stl < S.Job.Dmin) continue;
    if (!KSX_Reflections_Utilities::hkl_absenti(shown_hkl(S, i), S.Job.Space_Group)) continue;
    const auto& p = S.Points.Plane_Refl_XY[static_cast<std::size_t>(i)];
    PK::IGrCircle(p[0] * S.View_2D.Plot_Scale, p[1] * S.View_2D.Plot_Scale, 0.5 * 0.3 * S.View_2D.Symbol_Size * S.View_2D.Plot_Scale);
  }
}

// The radius is taken from a plotted node and not computed as 1/d: each circle passes through the
// node whose d-spacing is closest to the one asked for. The first node within 0.001 ends the
// search.
void PLOT_RESOLUTION_CIRCLES(Zendrel_State& S) {
  const int n = plane_count(S);
  if (n == 0) return;  // no node to take a radius from
  for (int k = 0; k < std::min(S.View_2D.Num_Circles, 10); ++k) {
    const Circle_Type& c = S.View_2D.Circles[static_cast<std::size_t>(k)];
    // Also passes over a circle that was not set, whose d is -1.
    if (c.d < S.Job.Dmin) continue;
    PK::IGrColour(c.colour);
    double best = 10000.0;
    int chosen = -1;
    for (int i = 0; i < n; ++i) {
      const double delta = std::fabs((*S.Points.Plane_Refl_List.refl)[static_cast<std::size_t>(i)].stl - c.d);
      if (delta <= 0.001) {
        chosen = i;
        break;
      }
      if (delta < best) {
        best = delta;
        chosen = i;
      }
    }
    if (chosen < 0) continue;
    const auto& p = S.Points.Plane_Refl_XY[static_cast<std::size_t>(chosen)];
    PK::IGrCircle(0.0, 0.0, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) * S.View_2D.Plot_Scale);
  }
}

void PLOT_INTENSITY_CIRCLES(Zendrel_State& S, int kind) {
  const int nr = reflection_count(S);
  if (nr <= 0) return;
  auto& refl = *S.Job.Reflections.refl;
  // The difference is written into aux2 of the shared reflection list, replacing what that field
  // held.
  if (kind == 2)
    for (int r = 0; r < nr; ++r) refl[static_cast<std::size_t>(r)].aux2 = refl[static_cast<std::size_t>(r)].fobs - refl[static_cast<std::size_t>(r)].fcalc;
  auto value = [&](int r) {
    const auto& x = refl[static_cast<std::size_t>(r)];
    return kind == 0 ? x.fobs : kind == 1 ? x.fcalc : x.aux2;
  };
  double vmin = DBL_MAX, vmax = -DBL_MAX;
  for (int r = 0; r < nr; ++r) {
    vmin = std::min(vmin, value(r));
    vmax = std::max(vmax, value(r));
  }
  // Classes span all reflections and not just the shown layer, so a colour means the same value
  // from layer to layer.
  const double step = std::fabs(vmax - vmin) / 18.0;
  PK::IGrFillPattern(1);
  const int np = plane_count(S);
  for (int r = 0; r < nr; ++r) {
    const std::array<int, 3>& h = refl[static_cast<std::size_t>(r)].hkl;
    if (S.View_2D.View_Axis >= 1 && S.View_2D.View_Axis <= 3 && h[static_cast<std::size_t>(S.View_2D.View_Axis - 1)] != S.View_2D.Layer[static_cast<std::size_t>(S.View_2D.View_Axis - 1)]) continue;
    for (int p = 0; p < np; ++p) {
      const std::array<int, 3>& q = (*S.Points.Plane_Refl_List.refl)[static_cast<std::size_t>(p)].hkl;
      bool same = false;
      // Along a cell axis only the two in-plane indices are compared, since the layer was checked
      // above and the entry's third index need not be the layer. A zone view needs all three to
      // agree.
      switch (S.View_2D.View_Axis) {
        case 1: same = h[1] == q[1] && h[2] == q[2]; break;
        case 2: same = h[0] == q[0] && h[2] == q[2]; break;
        case 3: same = h[0] == q[0] && h[1] == q[1]; break;
        case 4: same = h == q; break;
        default: break;
      }
      if (!same) continue;
      const int k = colour_class(value(r), vmin, step, 18);
      PK::IGrColour(S.View_3D.Point_Colours[static_cast<std::size_t>(k - 1)]);
      const auto& xy = S.Points.Plane_Refl_XY[static_cast<std::size_t>(p)];
      // The diameter grows with the class: class 18 gets the full Symbol_Size, class 9 half of it.
      PK::IGrCircle(xy[0] * S.View_2D.Plot_Scale, xy[1] * S.View_2D.Plot_Scale, S.View_2D.Symbol_Size * 0.5 * k / 18.0 * S.View_2D.Plot_Scale);
    }
  }
  PK::IGrFillPattern(0);
}

void PLOT_SYSTEM(Zendrel_State& S) {
  // The symbol is placed in unit-square units, so its corner position and size do not depend on
  // the plot scale. The saved units must come back at the end, as later drawing relies on them.
  const std::array<double, 4> saved = S.Window.Units_Now;
  set_units(S, 0, 0, 1, 1);
  PK::IGrColour(White);
  PK::IGrCharJustify("L");
  PK::WGrTextFont(101, 3, 0.008, 0.02);
  Vec3 u1{}, u2{};
  std::string l1, l2;
  bool draw = true;
  switch (S.View_2D.View_Axis) {
    // The pairs follow the cyclic order, so looking along b* puts c* to the right and a* upwards.
    case 1: u1 = {0, 1, 0}; u2 = {0, 0, 1}; l1 = "b*"; l2 = "c*"; break;
    case 2: u1 = {0, 0, 1}; u2 = {1, 0, 0}; l1 = "c*"; l2 = "a*"; break;
    case 3: u1 = {1, 0, 0}; u2 = {0, 1, 0}; l1 = "a*"; l2 = "b*"; break;
    case 4: {
      const auto& b1 = S.View_2D.Zone_Axis.basis_1;
      const auto& b2 = S.View_2D.Zone_Axis.basis_2;
      u1 = {double(b1[0]), double(b1[1]), double(b1[2])};
      u2 = {double(b2[0]), double(b2[1]), double(b2[2])};
      l1 = fixfmt::trimmed(i4_vector(b1));
      l2 = fixfmt::trimmed(i4_vector(b2));
      break;
    }
    default: draw = false; break;
  }
  if (draw) {
    using KSX_Math_General::norm_r;
    using KSX_Math_General::scalar_r;
    const double n1 = norm_r(u1, S.Job.Current_Cell.GR), n2 = norm_r(u2, S.Job.Current_Cell.GR);
    // A vector without length gives cosine 0, so the symbol is drawn with a right angle instead of
    // dividing by zero.
    double cphi = (n1 > 0 && n2 > 0) ? scalar_r(u1, u2, S.Job.Current_Cell.GR) / (n1 * n2) : 0.0;
    cphi = std::clamp(cphi, -1.0, 1.0);
    const double sphi = std::sqrt(1.0 - cphi * cphi);
    arrow(0.02, 0.02, 0.08, 0.02, 0.015);
    PK::IGrCharOut(0.09, 0.02, l1);
    // The first axis lies flat and the second is turned by the true angle between them. At 60
    // degrees its tip is at (0.06, 0.089).
    const double tx = 0.02 + 0.08 * cphi, ty = 0.02 + 0.08 * sphi;
    arrow(0.02, 0.02, tx, ty, 0.015);
    PK::IGrCharOut(S.View_2D.View_Axis == 4 ? tx : tx + 0.01, ty, l2);
  }
  PK::WGrTextFont(101, 0, 0.013333, 0.033333);
  set_units(S, saved[0], saved[1], saved[2], saved[3]);
}

void WRITE_INFO_INPLOT(Zendrel_State& S, const std::string& text, int length) {
  const std::array<double, 4> saved = S.Window.Units_Now;
  set_units(S, 0, 0, 1, 1);
  PK::IGrCharJustify("R");
  PK::WGrTextFont(101, 1, 0.01, 0.03);
  PK::IGrColour(Yellow);
  // The length is limited to the text, so a caller may pass too large or negative a value; the
  // latter prints nothing.
  std::string t = text.substr(0, static_cast<std::size_t>(std::clamp<int>(length, 0, static_cast<int>(text.size()))));
  t = fixfmt::trimmed(t);
  PK::IGrCharOut(0.95, 0.95, t);
  PK::WGrTextFont(101, 0, 0.013333, 0.033333);
  set_units(S, saved[0], saved[1], saved[2], saved[3]);
}

// ---- The lattice view ----

void DRAW_PLOT_3D(Zendrel_State& S) {
  // The view is drawn only into its bitmap, which exists while the lattice view is shown.
  if (S.View_3D.Bitmap_3D <= 0) return;
  // All drawing up to the selection of the window below goes to the bitmap, so the finished
  // picture appears in one step.
  PK::IGrSelect(PK::Target_Bitmap, S.View_3D.Bitmap_3D);
  PK::IGrPaletteRGB(0, 0, 0, 0);
  PK::IGrArea(0, 0, 1, 1);
  clear_in_units(S);
  PK::IGrFillPattern(1);
  const int n = std::min<int>(S.Points.Num_Reflec, static_cast<int>(S.Points.Reflec_Cart.size()));
  if (S.View_2D.Show_Points_3D) {
    // The intensity range covers all points, including those skipped further down, so hiding
    // points does not shift the colours of the rest.
    double vmin = FLT_MAX, vmax = -FLT_MAX;
    for (int j = 0; j < n; ++j) {
      vmin = std::min(vmin, S.Points.Reflec_Cart[static_cast<std::size_t>(j)][3]);
      vmax = std::max(vmax, S.Points.Reflec_Cart[static_cast<std::size_t>(j)][3]);
    }
    const double step = std::fabs(vmax - vmin) / 20.0;
    std::vector<double> z(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) z[static_cast<std::size_t>(j)] = S.Points.Reflec_Cart[static_cast<std::size_t>(j)][2];
    std::vector<int> order;
    // Circles are painted in the order of their depth z, because later ones cover earlier ones.
    // The returned order counts from 1.
    if (n > 0) KSX_Math_General::sort_r(z, n, order);
    for (int o = 0; o < n; ++o) {
      const int j = order[static_cast<std::size_t>(o)] - 1;
      const auto& row = S.Points.Reflec_Cart[static_cast<std::size_t>(j)];
      // Written as a negated comparison so that a d-spacing that is NaN is skipped as well.
      if (!(row[4] >= S.Job.Dmin) || !S.Points.Reflec_Inside[static_cast<std::size_t>(j)]) continue;
      const int k = colour_class(row[3], vmin, step, 20);
      PK::IGrColour(S.View_3D.Point_Colours[static_cast<std::size_t>(k - 1)]);
      // The shift is added before scaling, so it is in 1/Angstrom like the coordinates, and the
      // circle radius grows with the zoom of the scale.
      PK::IGrCircle((S.View_3D.Shift_X + row[0]) * S.View_2D.Plot_Scale, (S.View_3D.Shift_Y + row[1]) * S.View_2D.Plot_Scale, 0.004 * S.View_2D.Plot_Scale);
    }
  }
  PK::IGrFillPattern(0);
  for (int c = 1; c <= S.Job.Num_Cells; ++c) {
    // The axes of cell 1 are drawn even when its lattice is hidden, and this call also refreshes
    // View_Rotation.
    if (c == 1) PLOT_SYSTEM_3D(S, 1);
    if (S.View_3D.Cell_Shown[static_cast<std::size_t>(c - 1)]) PLOT_RECCELL_3D(S, c);
  }
  PK::IGrSelect(PK::Target_Window, 0);
  PK::WBitmapPut(S.View_3D.Bitmap_3D);
}

void PLOT_SYSTEM_3D(Zendrel_State& S, int n) {
  const auto& axes = S.View_3D.Cell_Axes_View[static_cast<std::size_t>(n - 1)];
  for (int k = 0; k < 3; ++k) {
    PK::IGrColour(S.View_3D.Cell_Axis_Colours[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k)]);
    // Entry 0 of the axes is the origin, so axis k is found at k + 1.
    const Vec3& e = axes[static_cast<std::size_t>(k + 1)];
    line(S.View_3D.Shift_X * S.View_2D.Plot_Scale, S.View_3D.Shift_Y * S.View_2D.Plot_Scale, (S.View_3D.Shift_X + e[0]) * S.View_2D.Plot_Scale, (S.View_3D.Shift_Y + e[1]) * S.View_2D.Plot_Scale);
  }
  GET_ROTCELL(S);
}

void PLOT_RECCELL_3D(Zendrel_State& S, int n) {
  const auto& axes = S.View_3D.Cell_Axes_View[static_cast<std::size_t>(n - 1)];
  const Vec3 &a = axes[1], &b = axes[2], &c = axes[3];
  const auto& rg = S.View_3D.Cell_Ranges[static_cast<std::size_t>(n - 1)];
  const auto& col = S.View_3D.Cell_Axis_Colours[static_cast<std::size_t>(n - 1)];
  // Combines the axis multiples into a screen point. The depth is dropped, which makes this a
  // parallel projection along z.
  auto point = [&](double p, double q, double r) {
    return Vec3{p * a[0] + q * b[0] + r * c[0], p * a[1] + q * b[1] + r * c[1], 0.0};
  };
  auto seg = [&](const Vec3& s, const Vec3& e) {
    line((S.View_3D.Shift_X + s[0]) * S.View_2D.Plot_Scale, (S.View_3D.Shift_Y + s[1]) * S.View_2D.Plot_Scale, (S.View_3D.Shift_X + e[0]) * S.View_2D.Plot_Scale,
         (S.View_3D.Shift_Y + e[1]) * S.View_2D.Plot_Scale);
  };
  const int l1 = rg[0][0], h1 = rg[0][1], l2 = rg[1][0], h2 = rg[1][1], l3 = rg[2][0], h3 = rg[2][1];
  // One family of lines per axis, each line spanning its full range once. With the default ranges
  // of -3 to 3 that is 7 x 7 = 49 lines per axis, 147 in all.
  PK::IGrColour(col[0]);
  for (int r = l3; r <= h3; ++r)
    for (int q = l2; q <= h2; ++q) seg(point(l1, q, r), point(h1, q, r));
  PK::IGrColour(col[1]);
  for (int r = l3; r <= h3; ++r)
    for (int p = l1; p <= h1; ++p) seg(point(p, l2, r), point(p, h2, r));
  PK::IGrColour(col[2]);
  for (int p = l1; p <= h1; ++p)
    for (int q = l2; q <= h2; ++q) seg(point(p, q, l3), point(p, q, h3));
}

namespace {
// Takes the three axes of cell 1 as matrix columns and multiplies them by Cell1_Cart_Inverse. The
// result is the matrix that carries the axes behind that inverse onto the given ones.
Mat3 axes_times_inverse(Zendrel_State& S, const Cell_Axes_Type& axes) {
  Mat3 r{};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[k][i] += axes[0][static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(k)] * S.View_3D.Cell1_Cart_Inverse[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
  return r;
}
}  // namespace

void GET_ROTMAT(Zendrel_State& S) { S.View_3D.Cell_Rotation = axes_times_inverse(S, S.View_3D.Cell_Axes); }
void GET_ROTCELL(Zendrel_State& S) { S.View_3D.View_Rotation = axes_times_inverse(S, S.View_3D.Cell_Axes_View); }

// ---- The reflection window ----

void PLOT_CONTOUR(Zendrel_State& S, const std::array<int, 3>& hkl, std::optional<int> mode_in) {
  // Mode 0, also taken when none is given, draws contour lines; other modes draw a surface. Both
  // use the same grid made from the measured records.
  const int mode = mode_in.value_or(0);
  if (S.View_2D.Hkl_Window < 0) {
    int handle = -1;
    PK::WindowOpenChild(handle, PK::Child_Window{"", -1, -1, 400, 400});
    S.View_2D.Hkl_Window = handle;
  } else {
    PK::WindowSelect(S.View_2D.Hkl_Window);
  }
  // If the window could not be opened the handle stays -1, and the next call tries again.
  if (S.View_2D.Hkl_Window <= 0) return;
  PK::IGrSelect(PK::Target_Window, S.View_2D.Hkl_Window);
  PK::IGrArea(0, 0, 1, 1);
  // Set directly and not through set_units, so Units_Now keeps the units of the main view.
  PK::IGrUnits(0, 0, 1, 1);
  PK::IGrPaletteRGB(0, 0, 0, 0);
  PK::IGrAreaClear();
  auto number = [](int v) { return fixfmt::trimmed(std::string(fixfmt::I(v, 5)).erase(0, fixfmt::I(v, 5).find_first_not_of(' '))); };
  const std::string title = "HKL " + (number(hkl[0]) + "  " + number(hkl[1]) + "  " + number(hkl[2])).substr(0, 20);
  if (platform::Window* w = platform::window(S.View_2D.Hkl_Window)) {
    w->title = title;
    platform::changed(S.View_2D.Hkl_Window, platform::Change::Menu);
  }
  std::vector<double> xs, ys, zs;
  const int rows = std::min<int>(S.Job.Num_Reffil, static_cast<int>(S.Job.Reffil_Records.size()));
  // In a zone view the loop takes no record, and the message about missing points appears.
  for (int i = 0; i < rows && S.View_2D.View_Axis >= 1 && S.View_2D.View_Axis <= 3; ++i) {
    const auto& r = S.Job.Reffil_Records[static_cast<std::size_t>(i)];
    const double H = r[0], K = r[1], L = r[2];
    bool take = false;
    double x = 0, y = 0;
    auto within = [](double v, int c, double half) { return v >= c - half && v <= c + half; };
    switch (S.View_2D.View_Axis) {
      // The box is 0.5 wide to each side in the plane but only 0.05 across it. For (1, 2, 0) seen
      // along L, it takes H 0.5 to 1.5, K 1.5 to 2.5 and L -0.05 to 0.05.
      case 1: take = within(K, hkl[1], 0.5) && within(L, hkl[2], 0.5) && within(H, hkl[0], 0.05); x = K; y = L; break;
      case 2: take = within(H, hkl[0], 0.5) && within(L, hkl[2], 0.5) && within(K, hkl[1], 0.05); x = H; y = L; break;
      case 3: take = within(H, hkl[0], 0.5) && within(K, hkl[1], 0.5) && within(L, hkl[2], 0.05); x = H; y = K; break;
      default: break;
    }
    if (!take) continue;
    // Bounds the work of the grid below, which may compare each of its 2500 nodes with every
    // point. Records past the first 1000 hits are left out.
    if (xs.size() >= 1000) break;
    xs.push_back(x);
    ys.push_back(y);
    zs.push_back(r[6]);
  }
  S.View_2D.Contour_Points = static_cast<int>(xs.size());
  if (xs.empty()) {
    PK::IGrColour(Yellow);
    PK::IGrCharOut(0.1, 0.5, "No measured points around this reflection");
    return;
  }
  const auto [xlo, xhi] = std::minmax_element(xs.begin(), xs.end());
  const auto [ylo, yhi] = std::minmax_element(ys.begin(), ys.end());
  const auto [zlo, zhi] = std::minmax_element(zs.begin(), zs.end());
  const double x0 = *xlo, x1 = *xhi, y0 = *ylo, y1 = *yhi;
  // The search width has a floor of 0.2, so it cannot be zero when the points share a coordinate,
  // and the divisions by gx / 2 and gy / 2 hold.
  const double gx = std::max((x1 - x0) / 20.0, 0.2), gy = std::max((y1 - y0) / 20.0, 0.2);
  constexpr int N = 50;
  constexpr double missing = -100000.0;
  // Inverse-distance weights of the points within the search half-widths of each node.
  std::vector<double> grid(static_cast<std::size_t>(N * N), missing);
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double X = x0 + (x1 - x0) * i / (N - 1), Y = y0 + (y1 - y0) * j / (N - 1);
      double sw = 0, sz = 0;
      for (std::size_t p = 0; p < xs.size(); ++p) {
        const double dx = (xs[p] - X) / (gx / 2), dy = (ys[p] - Y) / (gy / 2);
        if (std::fabs(dx) > 1 || std::fabs(dy) > 1) continue;
        const double d2 = dx * dx + dy * dy;
        // A point on the node would get an unbounded weight, so its value is taken as it is and
        // replaces the sums so far.
        if (d2 < 1e-12) {
          sw = 1;
          sz = zs[p];
          break;
        }
        // The weight is 1 over the squared distance in half-widths. Values 10 and 20 at distances
        // 0.5 and 1 weigh 4 and 1 and give 60 / 5 = 12.
        sw += 1 / d2;
        sz += zs[p] / d2;
      }
      if (sw > 0) grid[static_cast<std::size_t>(j * N + i)] = sz / sw;
    }
  const double zmin = *zlo;
  // Nodes with no point nearby drop to the lowest measured value, or the marker would be plotted
  // as a deep pit.
  for (double& g : grid)
    if (g == missing) g = zmin;
  if (mode == 0) {
    PK::IPgNewPlot(8, 10, N, N);
    PK::IPgStyle(1, 0, 0, 0, Blue, Blue);
    PK::IPgStyle(2, 0, 0, 0, rgb(0, 255, 0), rgb(0, 255, 0));
  } else {
    PK::IPgNewPlot(8, 7, N, N);
    const int band[] = {rgb(255, 0, 0), rgb(255, 255, 0), rgb(0, 255, 0), rgb(0, 0, 255),
                        rgb(0, 255, 255), rgb(255, 0, 255), rgb(255, 255, 255)};
    for (int i = 0; i < 7; ++i) PK::IPgStyle(i + 1, 4, 0, 0, band[i], band[i]);
  }
  PK::IPgPlotArea(0.05, 0.05, 0.95, 0.95);
  // Points in a line or at one spot have no extent in some direction; the axis is then made 1
  // long.
  PK::IPgArea(x0, y0, x1 > x0 ? x1 : x0 + 1, y1 > y0 ? y1 : y0 + 1);
  PK::IPgUnitsZ(*zlo, *zhi > *zlo ? *zhi : *zlo + 1);
  if (mode == 0) {
    std::vector<double> levels;
    const double span = *zhi - *zlo;
    // Ten levels strictly between the extremes: for 0 to 110 they are 10, 20 up to 100. Equal
    // values give no levels.
    for (int i = 1; i <= 10 && span > 0; ++i) levels.push_back(*zlo + span * i / 11.0);
    PK::IPgContourPlot(grid, N, N, levels);
  } else {
    PK::IPgElevation(std::clamp(S.View_2D.Hkl_View_Angle1, 0.0, 45.0));
    double az = S.View_2D.Hkl_View_Angle2;
    // Brings the azimuth into 0 to 360, the end excluded: -30 becomes 330, and a full turn or more
    // in either direction becomes 0.
    if (std::fabs(az) >= 360.0) az = 0.0;
    if (az < 0.0) az += 360.0;
    PK::IPgAzimuth(az);
    std::vector<double> levels;
    const double span = *zhi - *zlo;
    // Seven levels from the minimum upwards, one for each of the seven colour styles set above: 0
    // to 70 gives 0, 10 up to 60.
    for (int i = 0; i < 7 && span > 0; ++i) levels.push_back(*zlo + span * i / 7.0);
    PK::IPgSurfacePlot(grid, N, N, levels);
  }
}

}  // namespace zendrel
