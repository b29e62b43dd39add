// The redraw of the contour kinds: section geometry, level limits and levels, the presentation-
// graphics contour, filled-contour and 3-D contour calls, axes, legend and the atom overlay; the
// status text of the section and the geometry routines of the plot.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_section.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "formats/ksx_atoms.h"
#include "platform/core/backend.h"
#include "platform/core/bitmaps.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"

namespace ombrel {

namespace pk = pull_kit;

namespace {

// One tolerance serves fractional coordinates, Cartesian lengths and grid steps alike, so changing
// it shifts the cell search, the test for straight edges and the atom selection together.
constexpr double Eps = 1e-4;
constexpr double Pi = 3.14159265358979323846;

// Removes the rounding residue of a matrix product: -0.00003 becomes 0, while 0.0002 stays as it
// is.
double clean(double v) { return std::fabs(v) <= Eps ? 0.0 : v; }

// Width of one of n intervals, such as 0.02 for 0 to 1 in 50. A count of zero or limits that
// nearly coincide give 1, so the result can be used as a divisor.
double limit_step(double lo, double hi, int n) {
  const double s = n > 0 ? std::fabs(hi - lo) / n : 1.0;
  return s <= Eps ? 1.0 : s;
}

// Fills the atom cache of the overlay from the map's atom list. The flag set at the end stops
// Draw_Atom_Overlay from repeating this on each redraw, so it must be cleared whenever the atoms
// or the group change.
void expand_atoms(Ombrel_Job& O) {
  O.Plot.expanded_atoms.clear();
  KSX_Atoms::Xtal_Atom_List_Type cell_atoms;
  KSX_Atoms::Expand_Atom_List(O.Map.group_record, O.Map.atom_list, cell_atoms, false);
  // Bounded by the count and by the vector's size, so a count larger than the stored atoms can't
  // read past the end.
  for (int k = 0; k < cell_atoms.N_Atoms && k < static_cast<int>(cell_atoms.Atom.size()); ++k) {
    const auto& a = cell_atoms.Atom[static_cast<std::size_t>(k)];
    O.Plot.expanded_atoms.push_back({a.Label, {a.X[0], a.X[1], a.X[2]}});
  }
  O.Plot.atoms_expanded = true;
}

}  // namespace

// Puts the view back to contour lines, 20 levels and limits taken from the data. The expanded
// atoms are left alone here, with their flag.
void Reset_Plot_Parameters_Start(Ombrel_Job& O) {
  O.Plot.Plot_Kind = 1;
  O.Plot.overlay = O.Plot.overlay_peaks = O.Plot.plane_mode = O.Plot.pointer_mode = false;
  O.Plot.azimuth = -90;
  O.Plot.elevation = 22.5;
  O.Levels.legends = O.Levels.use_sigma = O.Levels.user_limits = false;
  O.Levels.n_levels = 20;
  O.View = Map_View{};
  O.Iso.iso_level = 1.5;
  O.Iso.iso_box_set = false;
  O.Iso.Iso_Mesh.clear();
  O.Companion.present = false;
  Reset_Drawing_Area();
}

// Derives the drawing axes and steps afresh from the map and the view at each call, so nothing has
// to be kept in step with them. The axis numbers h, v and d run from 0 to 2 and index coordinate
// triples directly.
Section_Geometry Current_Geometry(Ombrel_Job& O) {
  const Fourier_Map& m = O.Map;
  const std::array<double, 3> lo = {m.x_min, m.y_min, m.z_min}, hi = {m.x_max, m.y_max, m.z_max};
  const std::array<int, 3> n = {m.n1, m.n2, m.n3};
  Section_Geometry g;
  // The three views are cyclic permutations of the axes: direction 3 draws z across and x upwards
  // with y as depth. Any other value than 2 or 3 falls to the view along z.
  if (O.View.view_dir == 2) g.h = 1, g.v = 2, g.d = 0, g.layer = O.View.layer_x;
  else if (O.View.view_dir == 3) g.h = 2, g.v = 0, g.d = 1, g.layer = O.View.layer_y;
  else g.h = 0, g.v = 1, g.d = 2, g.layer = O.View.layer_z;
  const auto H = static_cast<std::size_t>(g.h), V = static_cast<std::size_t>(g.v), D = static_cast<std::size_t>(g.d);
  g.hmin = lo[H], g.hmax = hi[H], g.vmin = lo[V], g.vmax = hi[V], g.dmin = lo[D], g.dmax = hi[D];
  g.Nh = n[H], g.Nv = n[V], g.Nd = n[D];
  // N counts intervals, so the section has N + 1 points along an axis, both ends included.
  g.dh = limit_step(g.hmin, g.hmax, g.Nh);
  g.dv = limit_step(g.vmin, g.vmax, g.Nv);
  g.dd = limit_step(g.dmin, g.dmax, g.Nd);
  // Plane mode has its own window and Cartesian frame, so it switches the oblique treatment off
  // whatever the cell is.
  g.oblique = !O.Plot.plane_mode && O.Map.oblique[static_cast<std::size_t>(std::clamp(O.View.view_dir, 1, 3) - 1)];
  if (g.oblique) {
    // Layers count from 1, so layer 1 lies exactly at dmin. The corner order below, c1 (hmin,
    // vmin), c2 (hmin, vmax), c3 (hmax, vmax), c4 (hmax, vmin), is relied on by the mask and the
    // frame.
    const double depth = g.dmin + (g.layer - 1) * g.dd;
    const std::array<std::array<double, 2>, 4> hv = {{{g.hmin, g.vmin}, {g.hmin, g.vmax}, {g.hmax, g.vmax}, {g.hmax, g.vmin}}};
    for (std::size_t c = 0; c < 4; ++c) {
      std::array<double, 3> f{};
      f[H] = hv[c][0], f[V] = hv[c][1], f[D] = depth;
      const auto x = Frac_To_Cart(O, f);
      g.corners[c] = {x[H], x[V]};
    }
    // 2 means that the edge c1-c4 is horizontal, 1 that c1-c2 is vertical, 0 neither. The
    // horizontal test comes first and wins when both hold; Mask_Oblique_Corners picks its
    // triangles by this value.
    g.orientation = std::fabs(g.corners[0][1] - g.corners[3][1]) <= Eps   ? 2
                    : std::fabs(g.corners[0][0] - g.corners[1][0]) <= Eps ? 1
                                                                          : 0;
    g.umin = g.umax = g.corners[0][0];
    g.wmin = g.wmax = g.corners[0][1];
    for (const auto& c : g.corners) {
      g.umin = std::min(g.umin, c[0]), g.umax = std::max(g.umax, c[0]);
      g.wmin = std::min(g.wmin, c[1]), g.wmax = std::max(g.wmax, c[1]);
    }
    // The Cartesian box is sampled about twice as finely as the map: 50 intervals give 51 map
    // points, 101 samples and so 100 steps. Draw_Map_Contours and Resample_Oblique_Section use the
    // same 2n - 1, and the counts must stay equal.
    const int nh = g.Nh + 1, nv = g.Nv + 1;
    g.du = (g.umax - g.umin) / std::max(2 * nh - 2, 1);
    g.dw = (g.wmax - g.wmin) / std::max(2 * nv - 2, 1);
  }
  return g;
}

// Adds layer m to Current_Section on the Cartesian grid of g. It only accumulates, so the caller
// must have set nh and nv and filled the values with zeros before the first layer.
void Resample_Oblique_Section(Ombrel_Job& O, const Section_Geometry& g, int m) {
  const Fourier_Map& map = O.Map;
  const std::array<int, 3> n = {map.n1, map.n2, map.n3};
  const auto H = static_cast<std::size_t>(g.h), V = static_cast<std::size_t>(g.v), D = static_cast<std::size_t>(g.d);
  const int N = n[D];
  // The far end of the cell repeats its start: with 40 intervals layer 41 gives remainder 0 and
  // reads plane 1.
  int L = m % (N + 1);
  if (L == 0) L = 1;
  std::array<double, 3> corner{};
  corner[H] = g.hmin, corner[V] = g.vmin, corner[D] = g.dmin + (m - 1) * g.dd;
  // The Cartesian depth of the layer is taken at one corner and used for all samples, which are
  // then turned back into fractions one by one.
  const double fixed = Frac_To_Cart(O, corner)[D];
  const int nu = 2 * (g.Nh + 1) - 1, nw = 2 * (g.Nv + 1) - 1;
  Section& s = O.Current_Section;
  auto cell_of = [](double t, int count, int& c, int& next, double& w) {
    // Brings the fraction into one cell period, so -0.2 becomes 0.8. Samples of the box that lie
    // outside the parallelogram therefore still find density.
    t = t + 10;
    t -= std::floor(t);
    // The last interval is the fallback if rounding lets t match none. With 4 intervals t = 0.3
    // falls in the second, 0.25 to 0.5, and gets the weight 0.2.
    c = count;
    for (int k = 1; k <= count; ++k) {
      const double lo = double(k - 1) / count, hi = double(k) / count;
      if (std::fabs(t - lo) <= Eps || (lo < t && t <= hi)) {
        c = k;
        break;
      }
    }
    // The neighbour of the last grid point is the first one, since the density repeats: t = 0.9
    // with 4 intervals mixes points 4 and 1 with the weight 0.6.
    next = c + 1 > count ? 1 : c + 1;
    w = (t - double(c - 1) / count) * count;
  };
  Fourier_Map& mm = O.Map;
  for (int i = 1; i <= nu; ++i)
    for (int j = 1; j <= nw; ++j) {
      std::array<double, 3> p{};
      p[H] = g.umin + (i - 1) * g.du, p[V] = g.wmin + (j - 1) * g.dw, p[D] = fixed;
      const auto f = Cart_To_Frac(O, p);
      int a, a2, b, b2;
      double wa, wb;
      cell_of(f[H], n[H], a, a2, wa);
      cell_of(f[V], n[V], b, b2, wb);
      auto at = [&](int ih, int iv) {
        std::array<int, 3> idx{};
        idx[H] = ih, idx[V] = iv, idx[D] = L;
        return mm.cell_at(idx[0], idx[1], idx[2]);
      };
      // Bilinear mean of the four surrounding grid points; the weights add up to 1, so a constant
      // density is reproduced.
      const double value = (1 - wa) * (1 - wb) * at(a, b) + wa * (1 - wb) * at(a2, b) + (1 - wa) * wb * at(a, b2) + wa * wb * at(a2, b2);
      // The sign is tested layer by layer, before summing. Values 3 and -2 in two layers give 3 in
      // a positive sum, not 1; zero counts as positive.
      if (O.View.sum_all || (O.View.sum_positive && value >= 0) || (O.View.sum_negative && value < 0))
        s.values[static_cast<std::size_t>((i - 1) + s.nh * (j - 1))] += value;
    }
}

namespace {

// Paints over the parts of the plot box outside the parallelogram of an oblique section.
void Mask_Oblique_Corners(const Section_Geometry& g) {
  const auto& c = g.corners;
  pk::IGrColourN(0);
  pk::IGrFillPattern(4, 0, 0);
  // Each triangle has a slanted edge as its long side and the box corner beyond it as third point.
  // For c1 = (0, 0) and c4 = (10, 3) that is (10, 0); at the top, c2 = (0, 10) and c3 = (10, 13)
  // give (0, 13).
  if (g.orientation == 1) {
    // Slanted bottom (c1-c4) and top (c2-c3) edges.
    pk::IGrTriangle(c[0][0], c[0][1], c[3][0], c[3][1], c[0][1] < c[3][1] ? c[3][0] : c[0][0], std::min(c[0][1], c[3][1]));
    pk::IGrTriangle(c[1][0], c[1][1], c[2][0], c[2][1], c[1][1] > c[2][1] ? c[2][0] : c[1][0], std::max(c[1][1], c[2][1]));
  } else {
    // Slanted left (c1-c2) and right (c4-c3) edges.
    pk::IGrTriangle(c[0][0], c[0][1], c[1][0], c[1][1], std::min(c[0][0], c[1][0]), c[0][0] < c[1][0] ? c[1][1] : c[0][1]);
    // On this side the third point takes the larger x: c4 = (10, 0) and c3 = (13, 10) give (13,
    // 0).
    pk::IGrTriangle(c[3][0], c[3][1], c[2][0], c[2][1], std::max(c[3][0], c[2][0]), c[3][0] > c[2][0] ? c[2][1] : c[3][1]);
  }
  // The fill and colour are set back because the frame and texts that follow draw with the current
  // ones.
  pk::IGrFillPattern(0, 0, 0);
  pk::IGrColourN(120);
}

// The parallelogram's outline with 11 ticks along c1-c4 and c1-c2 and, outside plane mode, the
// end values. A tick and a value go towards the smaller pixel row (up) from the c1-c4 edge and
// towards the smaller pixel column (left) from the c1-c2 edge.
void Draw_Oblique_Frame(const std::array<std::array<double, 2>, 4>& c, const Section_Geometry* g, double units_per_pixel_x,
                        double units_per_pixel_y) {
  pk::IGrMoveTo(c[0][0], c[0][1]);
  // The path ends at corner 0 again, which closes the outline.
  for (int k : {1, 2, 3, 0}) pk::IGrLineTo(c[static_cast<std::size_t>(k)][0], c[static_cast<std::size_t>(k)][1]);
  for (int t = 0; t <= 10; ++t) {
    const double f = t / 10.0;
    const double x1 = c[0][0] + f * (c[3][0] - c[0][0]), y1 = c[0][1] + f * (c[3][1] - c[0][1]);
    pk::IGrMoveTo(x1, y1);
    pk::IGrLineTo(x1, y1 + 4 * units_per_pixel_y);
    const double x2 = c[0][0] + f * (c[1][0] - c[0][0]), y2 = c[0][1] + f * (c[1][1] - c[0][1]);
    pk::IGrMoveTo(x2, y2);
    pk::IGrLineTo(x2 - 4 * units_per_pixel_x, y2);
  }
  // Without a geometry, as in plane mode, the frame has no end values and is complete here.
  if (!g) return;
  pk::IGrCharOut(c[0][0], c[0][1] + 15 * units_per_pixel_y, fixfmt::F(g->hmin, 4, 1));
  pk::IGrCharOut(c[3][0], c[3][1] + 15 * units_per_pixel_y, fixfmt::F(g->hmax, 4, 1));
  // The values of the vertical edge go right-justified (the kit's second alignment; the first,
  // to which it returns, is the left one every other text of the plot starts from): they end
  // 15 pixels left of their corners and so lie wholly on the left of the edge, like its ticks,
  // where a centred value would run back over the frame.
  pk::IGrCharJustify("R");
  pk::IGrCharOut(c[0][0] - 15 * units_per_pixel_x, c[0][1], fixfmt::F(g->vmin, 4, 1));
  pk::IGrCharOut(c[1][0] - 15 * units_per_pixel_x, c[1][1], fixfmt::F(g->vmax, 4, 1));
  pk::IGrCharJustify("L");
}

}  // namespace

// Chooses the density range and spreads the levels over it; lo and hi also go back to the caller
// for the height range of the surface. With added layers the range is that of Current_Section, so
// the section must be built first.
void Compute_Levels(Ombrel_Job& O, double& lo, double& hi) {
  const std::vector<double>& s = O.Current_Section.values;
  if (O.View.add_layers) {
    if (s.empty()) {
      lo = std::numeric_limits<double>::max(), hi = -lo;
    } else {
      const auto [a, b] = std::minmax_element(s.begin(), s.end());
      lo = *a, hi = *b;
    }
  } else if (O.Levels.user_limits && !O.Levels.use_sigma) {
    lo = O.Levels.density_min, hi = O.Levels.density_max;
  } else if (O.Levels.user_limits) {
    lo = O.Levels.sigma_min, hi = O.Levels.sigma_max;
  } else if (O.Map.cell_map.empty()) {
    lo = std::numeric_limits<double>::max(), hi = -lo;
  } else {
    // The range of the whole cell, not of the section, keeps levels and colours the same while the
    // user steps through the layers.
    const auto [a, b] = std::minmax_element(O.Map.cell_map.begin(), O.Map.cell_map.end());
    lo = *a, hi = *b;
  }
  const int n = std::clamp(O.Levels.n_levels, 1, 20);
  for (int i = 1; i <= n; ++i) {
    // The levels lie strictly between the limits: 0 to 10 with 4 levels gives 2, 4, 6 and 8. A
    // level on a limit would touch the data at its extreme only.
    const double level = lo + (hi - lo) * i / (n + 1);
    O.Levels.levels[static_cast<std::size_t>(i - 1)] = level;
    O.Levels.labels[static_cast<std::size_t>(i - 1)] = fixfmt::F(level, 10, 3) + "     ";
  }
}

// The atom overlay: the atoms (and, when asked, the peaks) of the cell near the current layer,
// as filled circles coloured by their depth against the layer, with their labels.
void Draw_Atom_Overlay(Ombrel_Job& O, const Section_Geometry& g) {
  if (!O.Plot.atoms_expanded) expand_atoms(O);
  int w = pk::WInfoDrawable(1);
  if (w < 1) w = 1;
  double ax0, ay0, ax1, ay1;
  const platform::Drawing* d = nullptr;
  if (platform::Bitmap* b = platform::find_bitmap(O.Plot.bitmap)) d = &b->drawing;
  // The comma operator matters: area_in_pane fills the four edges before the division reads them.
  // The result is the share of the drawing's width that the plot covers, or 1 when the bitmap
  // isn't found.
  const double area = d ? (d->area_in_pane(ax0, ay0, ax1, ay1), (ax1 - ax0) / (d->x1 - d->x0)) : 1.0;
  auto atom = [](double x, double y, double diff, double r, const std::string& label) {
    // Colour 16 marks an atom in the layer itself, 128 one on its lower side and 192 one on its
    // upper side; only the sign of the difference counts, not its size.
    pk::IGrColourN(std::fabs(diff) <= Eps ? 16 : diff < 0 ? 128 : 192);
    pk::IGrFillPattern(4, 0, 0);
    pk::IGrCircle(x, y, r);
    pk::IGrFillPattern(0, 0, 0);
    pk::IGrColourN(120);
    pk::IGrCharOut(x, y, fixfmt::trimmed(label));
  };
  if (O.Plot.plane_mode) {
    // Turns 15 pixels into plot units: with 600 pixels, a share of 0.5 and a window 10 wide, 15 /
    // 300 * 10 gives 0.5.
    const double r = 15.0 / (w * (area > 0 ? area : 1.0)) * (O.Plane.u_max - O.Plane.u_min);
    for (const Overlay_Atom& a : O.Plot.expanded_atoms) {
      // Peaks are recognised by the first two letters of the label alone, in either case, so an
      // atom whose label starts with PK is hidden along with them.
      std::string up = a.label.substr(0, 2);
      for (char& c : up) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      if (!O.Plot.overlay_peaks && up == "PK") continue;
      // The plane can cut through neighbouring cells, so each atom is tried in its own cell and
      // the 26 around it.
      for (int tx = -1; tx <= 1; ++tx)
        for (int ty = -1; ty <= 1; ++ty)
          for (int tz = -1; tz <= 1; ++tz) {
            const auto q = Rotate_Plane_Frame(O, Frac_To_Cart(O, {a.x[0] + tx, a.x[1] + ty, a.x[2] + tz}));
            // Keeps the atoms inside the window and within 0.1 of the plane on either side; the
            // small allowance is on the upper bounds only.
            if (q[0] < O.Plane.u_min || q[0] > O.Plane.u_max + Eps || q[1] < O.Plane.v_min || q[1] > O.Plane.v_max + Eps ||
                q[2] < O.Plane.w0 - 0.1 || q[2] > O.Plane.w0 + 0.1 + Eps)
              continue;
            atom(q[0], q[1], q[2] - O.Plane.w0, r, a.label);
          }
    }
    return;
  }
  std::array<double, 3> lo{}, hi{};
  lo[static_cast<std::size_t>(g.h)] = g.hmin, hi[static_cast<std::size_t>(g.h)] = g.hmax;
  lo[static_cast<std::size_t>(g.v)] = g.vmin, hi[static_cast<std::size_t>(g.v)] = g.vmax;
  if (O.View.add_layers) {
    lo[static_cast<std::size_t>(g.d)] = O.View.layer_values[0], hi[static_cast<std::size_t>(g.d)] = O.View.layer_values[1];
  } else {
    // One grid step to each side of the layer: layer 5 with steps of 0.02 from 0 lies at 0.08 and
    // takes atoms from 0.06 to 0.10.
    lo[static_cast<std::size_t>(g.d)] = g.dmin + (g.layer - 2) * g.dd;
    hi[static_cast<std::size_t>(g.d)] = g.dmin + g.layer * g.dd;
  }
  for (double& v : hi) v += Eps;
  const double depth = g.dmin + (g.layer - 1) * g.dd;
  // Radius: 15 pixels in plot units along x (Angstrom for an oblique section).
  const double r = 15.0 / (w * (area > 0 ? area : 1.0)) * (g.oblique ? g.umax - g.umin : g.hmax - g.hmin);
  for (const Overlay_Atom& a : O.Plot.expanded_atoms) {
    std::string up = a.label.substr(0, 2);
    for (char& c : up) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (!O.Plot.overlay_peaks && up == "PK") continue;
    // Translations start one cell below the map's lower limit, so a map from 0 to 1 tries -1, 0
    // and 1. Atoms on a cell face thus appear on both opposite edges.
    for (int tx = static_cast<int>(std::lround(O.Map.x_min)) - 1; tx <= std::lround(O.Map.x_max); ++tx)
      for (int ty = static_cast<int>(std::lround(O.Map.y_min)) - 1; ty <= std::lround(O.Map.y_max); ++ty)
        for (int tz = static_cast<int>(std::lround(O.Map.z_min)) - 1; tz <= std::lround(O.Map.z_max); ++tz) {
          const std::array<double, 3> p = {a.x[0] + tx, a.x[1] + ty, a.x[2] + tz};
          bool inside = true;
          for (int k = 0; k < 3; ++k)
            if (p[static_cast<std::size_t>(k)] < lo[static_cast<std::size_t>(k)] || p[static_cast<std::size_t>(k)] > hi[static_cast<std::size_t>(k)]) inside = false;
          if (!inside) continue;
          // An oblique section is drawn in Cartesian coordinates.
          const std::array<double, 3> at = g.oblique ? Frac_To_Cart(O, p) : p;
          // The position may be Cartesian, but the depth difference stays fractional, as the
          // layer's depth is.
          atom(at[static_cast<std::size_t>(g.h)], at[static_cast<std::size_t>(g.v)], p[static_cast<std::size_t>(g.d)] - depth, r,
               a.label);
        }
  }
}

// Needs the labels written by Compute_Levels for the current picture. The count is clamped as it
// is there, so labels left from a longer list aren't shown.
void Draw_Contour_Legend(Ombrel_Job& O) {
  const int n = std::clamp(O.Levels.n_levels, 1, 20);
  pk::IPgTitle(fixfmt::trimmed(O.Job.title), "L");
  pk::IPgLegendBox(0.85, 0.1, 0.98, 0.9);
  pk::IPgKeyAll(std::vector<std::string>(O.Levels.labels.begin(), O.Levels.labels.begin() + n), "R", 0, 15, 1, 0);
}

// Draws the whole picture into the bitmap and puts it in the window at the end. The order is fixed
// by what each step needs: geometry, scale, section, levels, styles, plot, then axes and legend on
// top.
void Draw_Map_Contours(Ombrel_Job& O) {
  // Off-screen picture, cleared.
  pk::IGrSelect(pk::Target_Bitmap, O.Plot.bitmap);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 1, 1);
  pk::IGrAreaClear();
  const Section_Geometry g = Current_Geometry(O);
  const bool plane = O.Plot.plane_mode, oblique = g.oblique;
  // These counts must equal the size of the section that is built below, as they are handed to the
  // plot calls with its values. The plane window has 50 points each way.
  const int nh = plane ? 50 : oblique ? 2 * (g.Nh + 1) - 1 : g.Nh + 1;
  const int nv = plane ? 50 : oblique ? 2 * (g.Nv + 1) - 1 : g.Nv + 1;
  // The data range of the picture: the section's limits, the plane's window or the oblique
  // section's Cartesian box (Angstrom).
  const double x0 = plane ? O.Plane.u_min : oblique ? g.umin : g.hmin, x1 = plane ? O.Plane.u_max : oblique ? g.umax : g.hmax;
  const double y0 = plane ? O.Plane.v_min : oblique ? g.wmin : g.vmin, y1 = plane ? O.Plane.v_max : oblique ? g.wmax : g.vmax;
  int W = pk::WInfoDrawable(1), H = pk::WInfoDrawable(2);
  if (W < 1) W = 1;
  if (H < 1) H = 1;
  // With a legend the plot is narrower and centred further left: its right edge reaches at most
  // 0.45 + 0.34 = 0.79, clear of the legend box that starts at 0.85.
  const double fw = (O.Levels.legends ? 0.68 : 0.75) * W, fh = 0.68 * H, xc = O.Levels.legends ? 0.45 : 0.5;
  // One Angstrom has the same length along both axes.
  const std::array<double, 3> len = {O.Map.cell[0] > 0 ? O.Map.cell[0] : 1, O.Map.cell[1] > 0 ? O.Map.cell[1] : 1,
                                     O.Map.cell[2] > 0 ? O.Map.cell[2] : 1};
  // Fractions are multiplied by the cell edge to get lengths; plane and oblique ranges are lengths
  // already. Eps keeps the divisions below from meeting zero.
  const double lh = plane || oblique ? std::max(std::fabs(x1 - x0), Eps) : len[static_cast<std::size_t>(g.h)] * std::max(std::fabs(g.hmax - g.hmin), Eps);
  const double lv = plane || oblique ? std::max(std::fabs(y1 - y0), Eps) : len[static_cast<std::size_t>(g.v)] * std::max(std::fabs(g.vmax - g.vmin), Eps);
  // Pixels per Angstrom, the smaller of the two fits. For 800 by 600 pixels without legend, a 10
  // by 10 section gives min(60, 40.8), so hw is 0.255 and hh 0.34.
  const double s = std::min(fw / lh, fh / lv);
  const double hw = 0.5 * lh * s / W, hh = 0.5 * lv * s / H;
  pk::IGrArea(xc - hw, 0.5 - hh, xc + hw, 0.5 + hh);
  pk::IGrUnits(x0, y0, x1, y1);
  pk::IPgPlotArea(0, 0, 1, 1);

  if (plane) {
    Resample_Plane(O);
  } else if (oblique) {
    O.Current_Section.nh = nh, O.Current_Section.nv = nv;
    // The zeros are essential, because every layer of every range is added to what is already
    // there.
    O.Current_Section.values.assign(static_cast<std::size_t>(nh) * nv, 0.0);
    for (const auto& [first, last] : Section_Layer_Ranges(O))
      for (int k = first; k <= last; ++k) Resample_Oblique_Section(O, g, k);
  } else {
    Build_Section(O);
  }
  double lo = 0, hi = 0;
  Compute_Levels(O, lo, hi);
  const int n = std::clamp(O.Levels.n_levels, 1, 20);
  const std::vector<double> levels(O.Levels.levels.begin(), O.Levels.levels.begin() + n);
  auto colour_of = [&](int i) {
    const int index = O.Colours.level_style[static_cast<std::size_t>(i - 1)].palette_index;
    // The clamp keeps a stray style index inside the palette.
    return O.Colours.palette[static_cast<std::size_t>(std::clamp(index, 0, 216))];
  };
  const int kind = O.Plot.Plot_Kind;
  if (kind == 1) {
    pk::IPgNewPlot(8, n, nh, nv);
    for (int i = 1; i <= n; ++i)
      pk::IPgStyle(i, O.Colours.level_style[static_cast<std::size_t>(i - 1)].line_type, 0, 0, colour_of(i), 0);
  } else if (kind == 2) {
    pk::IPgNewPlot(8, n, nh, nv);
    for (int i = 1; i <= n; ++i) pk::IPgStyle(i, 4, 3, 3, colour_of(i), colour_of(i));
  } else {
    pk::IPgNewPlot(8, n, nv, nh);
    for (int i = 1; i <= n; ++i) pk::IPgStyle(i, 4, 0, 0, colour_of(i), colour_of(i));
  }
  pk::IPgArea(x0, y0, x1, y1);
  const std::vector<double>& z = O.Current_Section.values;
  if (kind == 1 || kind == 2) {
    if (kind == 1) pk::IPgContourPlot(z, nh, nv, levels);
    else pk::IPgContourPlotF(z, nh, nv, levels);
    // The overlay comes before the mask, so circles reaching outside the parallelogram are covered
    // together with the contours there.
    if (O.Plot.overlay) Draw_Atom_Overlay(O, g);
    if (oblique) Mask_Oblique_Corners(g);
  } else {
    // The surface over the section seen from the view angles, h and v swapped.
    std::vector<double> t(static_cast<std::size_t>(nh) * nv);
    // The section stores h fastest, the surface call gets v fastest. With nh = 3 and nv = 2 the
    // value at i = 1, j = 0 moves from z[1] to t[2].
    for (int i = 0; i < nh; ++i)
      for (int j = 0; j < nv; ++j) t[static_cast<std::size_t>(j + nv * i)] = z[static_cast<std::size_t>(i + nh * j)];
    pk::IPgArea(y0, x0, y1, x1);
    pk::IPgUnitsZ(lo, hi);
    pk::IPgElevation(O.Plot.elevation);
    pk::IPgAzimuth(O.Plot.azimuth);
    pk::IPgSurfaceFill();
    pk::IPgSurfacePlot(t, nv, nh, levels);
  }
  pk::IGrColourN(120);
  pk::WGrTextFont(103, 1);
  static const char* const Titles[3][2] = {{"x/a", "y/b"}, {"y/b", "z/c"}, {"z/c", "x/a"}};
  const int dir = std::clamp(O.View.view_dir, 1, 3) - 1;
  // Plot units per pixel, from the data range over the plot's size in pixels; they keep ticks and
  // text offsets constant on the screen at any scale.
  const double upp_x = (x1 - x0) / (2 * hw * W), upp_y = (y1 - y0) / (2 * hh * H);
  if ((kind == 1 || kind == 2) && plane) {
    // The plane's window rectangle as the corner record: its frame with ticks only.
    const std::array<std::array<double, 2>, 4> window = {
        {{O.Plane.u_min, O.Plane.v_min}, {O.Plane.u_min, O.Plane.v_max}, {O.Plane.u_max, O.Plane.v_max}, {O.Plane.u_max, O.Plane.v_min}}};
    Draw_Oblique_Frame(window, nullptr, upp_x, upp_y);
  } else if ((kind == 1 || kind == 2) && oblique) {
    Draw_Oblique_Frame(g.corners, &g, upp_x, upp_y);
    pk::IPgAxisTextSize(0.65, 0.45);
    // The titles of a rectangular section, the y title turned upwards beside the frame as there
    // (option "9"); only the 3-D surface's titles go without an option.
    pk::IPgXLabel(Titles[dir][0]);
    pk::IPgYLabel(Titles[dir][1], "9");
  } else if (kind == 1 || kind == 2) {
    pk::IPgBorder();
    // The sizes of the axis texts follow the scales: they take the titles.
    pk::IPgXScale("TN");
    pk::IPgYScale("TN");
    pk::IPgAxisTextSize(0.65, 0.45);
    pk::IPgXLabel(Titles[dir][0]);
    pk::IPgYLabel(Titles[dir][1], "9");
  } else {
    // The surface's axes along its cube: eleven graduations from the top of each floor range
    // (h and v swapped, as the surface is), the vertical axis in colour 60, then the titles.
    auto graduations = [](double a0, double a1) {
      std::vector<double> out;
      // Runs downwards from the upper limit, so 0 to 1 gives 1.0, 0.9 and so on to 0.0.
      for (int k = 0; k <= 10; ++k) out.push_back(a1 - k * std::fabs(a1 - a0) / 10);
      return out;
    };
    // In plane mode the axes keep the kit's own graduations and get no titles, since the window
    // isn't bound to cell axes.
    if (!plane) {
      pk::IPgXUserScale(graduations(y0, y1));
      pk::IPgYUserScale(graduations(x0, x1));
    }
    pk::IPgXScale("TN");
    pk::IPgYScale("TN");
    if (!plane) pk::IGrColourN(60);
    pk::IPgZScale("TN");
    if (!plane) {
      pk::IGrColourN(120);
      pk::IPgAxisTextSize(0.3, 0.3, 0.7);
      static const char* const Titles_3D[3][2] = {{"y/b", "x/a"}, {"z/c", "y/b"}, {"x/a", "z/c"}};
      pk::IPgXLabel(Titles_3D[dir][0]);
      pk::IPgYLabel(Titles_3D[dir][1]);
      pk::IPgZLabel("Density");
    }
  }
  pk::IGrFillPattern(0, 2, 3);
  if (O.Levels.legends) Draw_Contour_Legend(O);
  pk::WGrTextFont(101, 0);
  // The window becomes the target again before the bitmap is put, so the finished picture appears
  // at once and later drawing doesn't go to the bitmap.
  pk::IGrSelect(pk::Target_Window, 0);
  pk::WBitmapPut(O.Plot.bitmap);
  Show_Section_Status(O);
}

std::string Section_Status_Text(Ombrel_Job& O) {
  if (O.Plot.plane_mode) return O.View.add_layers ? std::string(" ") : Plane_Status_Text(O);
  const Section_Geometry g = Current_Geometry(O);
  const char axis = O.View.view_dir == 2 ? 'X' : O.View.view_dir == 3 ? 'Y' : 'Z';
  if (O.View.add_layers)
    return std::string(" Add Layers ") + axis + " " + std::string(10, ' ') + fixfmt::F(O.View.layer_values[0], 7, 4) + " <->" +
           fixfmt::F(O.View.layer_values[1], 7, 4);
  // The total is Nd + 1 because both end layers count: with 50 intervals from 0 to 1, layer 5
  // shows as 5/51 at 0.0800.
  return std::string(" Layer ") + axis + ": " + fixfmt::I(g.layer, 3) + "/" + fixfmt::I(g.Nd + 1, 3) +
         std::string(10, ' ') + " " + axis + ": " + fixfmt::F(g.dmin + (g.layer - 1) * g.dd, 7, 4);
}

void Show_Section_Status(Ombrel_Job& O) {
  O.Status_Parts[0] = Section_Status_Text(O);
  Show_Status(O);
}

// ---- Geometry routines ----

std::array<double, 3> Frac_To_Cart(Ombrel_Job& O, const std::array<double, 3>& f) {
  // Each matrix row times the fraction vector gives one Cartesian component. Cart_To_Frac does the
  // same with the matrix of the opposite direction.
  const auto& m = O.Map.cell_record.Cr_Orth_cel;
  std::array<double, 3> c{};
  for (std::size_t i = 0; i < 3; ++i) c[i] = clean(m[i][0] * f[0] + m[i][1] * f[1] + m[i][2] * f[2]);
  return c;
}

std::array<double, 3> Cart_To_Frac(Ombrel_Job& O, const std::array<double, 3>& c) {
  const auto& m = O.Map.cell_record.Orth_Cr_cel;
  std::array<double, 3> f{};
  for (std::size_t i = 0; i < 3; ++i) f[i] = clean(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2]);
  return f;
}

// Angles are in degrees. The three rotations turn the axes, not the point: 90 about x takes (0, 1,
// 0) to (0, 0, -1), and 90 about z takes (1, 0, 0) to (0, -1, 0).
std::array<double, 3> Rotate_About_X(const std::array<double, 3>& p, double a) {
  const double c = std::cos(a * Pi / 180), s = std::sin(a * Pi / 180);
  return {p[0], c * p[1] + s * p[2], -s * p[1] + c * p[2]};
}

std::array<double, 3> Rotate_About_Y(const std::array<double, 3>& p, double a) {
  const double c = std::cos(a * Pi / 180), s = std::sin(a * Pi / 180);
  return {c * p[0] - s * p[2], p[1], s * p[0] + c * p[2]};
}

std::array<double, 3> Rotate_About_Z(const std::array<double, 3>& p, double a) {
  const double c = std::cos(a * Pi / 180), s = std::sin(a * Pi / 180);
  return {c * p[0] + s * p[1], -s * p[0] + c * p[1], p[2]};
}

int Depth_Colour(double z, double zlo, double zhi) {
  // A flat mesh (zhi = zlo) takes the colour of the near end.
  if (std::fabs(zhi - zlo) <= 0.0) return 95;
  // Linear from 95 at zlo to 83 at zhi, then truncated: between 0 and 12 a z of 6.5 gives 88.5 and
  // so 88. Only the upper end is capped.
  const double r = (83 * (z - zlo) - 95 * (z - zhi)) / (zhi - zlo);
  return static_cast<int>(std::trunc(std::min(r, 95.0)));
}

// Reads the section of the last redraw with the geometry of the current view, so both must belong
// together. p and q are in the units of the picture: fractions for a rectangular section, lengths
// for an oblique one or a plane.
double Interpolate_Section(Ombrel_Job& O, double p, double q) {
  const Section_Geometry g = Current_Geometry(O);
  const Section& s = O.Current_Section;
  if (s.nh < 1 || s.nv < 1) return 0.0;
  auto cell = [](double t, double t0, double step, int n, int& i, double& f) {
    // n points bound n - 1 intervals, and a t beyond the last point stays in the last of them. The
    // offset f isn't clamped, so the value is then extrapolated.
    i = n - 1;
    for (int k = 1; k < n; ++k) {
      const double a = t0 + (k - 1) * step, b = t0 + k * step;
      if (std::fabs(t - a) <= Eps || (a <= t && t <= b)) {
        i = k;
        break;
      }
    }
    if (i < 1) i = 1;
    f = step != 0 ? (t - (t0 + (i - 1) * step)) / step : 0.0;
  };
  int i = 1, j = 1;
  double fp = 0, fq = 0;
  if (O.Plot.plane_mode) {
    // 49 is the number of intervals between the 50 points of the plane window and has to change
    // with that count in Draw_Map_Contours.
    cell(p, O.Plane.u_min, std::fabs(O.Plane.u_max - O.Plane.u_min) / 49, s.nh, i, fp);
    cell(q, O.Plane.v_min, std::fabs(O.Plane.v_max - O.Plane.v_min) / 49, s.nv, j, fq);
  } else if (g.oblique) {
    cell(p, g.umin, g.du, s.nh, i, fp);
    cell(q, g.wmin, g.dw, s.nv, j, fq);
  } else {
    cell(p, g.hmin, g.dh, s.nh, i, fp);
    cell(q, g.vmin, g.dv, s.nv, j, fq);
  }
  // A section of a single row or column has no further neighbour; the point is then its own.
  const int i2 = std::min(i + 1, s.nh), j2 = std::min(j + 1, s.nv);
  return (1 - fp) * (1 - fq) * s.at(i, j) + fp * (1 - fq) * s.at(i2, j) + (1 - fp) * fq * s.at(i, j2) + fp * fq * s.at(i2, j2);
}

}  // namespace ombrel
