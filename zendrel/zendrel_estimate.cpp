// The state reset, the estimated reflections of a plane and of the resolution sphere, the layer
// limits of the input reflections and the reciprocal vectors of measured diffractometer angles.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

#include "formats/ksx_structure_geometry.h"
#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "text/window/ksx_message_window.h"
#include "zendrel/zendrel_matrix.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

namespace zendrel {

namespace {

using Vec3 = std::array<double, 3>;
using mat3::product;
namespace RU = KSX_Reflections_Utilities;

// Packs a colour with red in the lowest byte: rgb(255, 128, 0) is 255 + 128 * 256 = 33023. The
// parts must lie in 0 to 255, since a larger one would spill into the next colour.
constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Multiplies by the transpose, which for a rotation matrix is its inverse. REFLEC_ANG_3D uses it
// to undo the sample rotation without inverting a matrix.
Vec3 apply_transposed(const Mat3& m, const Vec3& v) {
  Vec3 out{};
  for (int i = 0; i < 3; ++i) out[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  return out;
}

// The "D" tells the library that the angle is in degrees, as the angle records hold it.
Mat3 rz(double degrees) {
  Mat3 m{};
  KSX_Structure_Geometry::Set_Matrix_Rz(m, degrees, std::string("D"));
  return m;
}

Mat3 ry(double degrees) {
  Mat3 m{};
  KSX_Structure_Geometry::Set_Matrix_Ry(m, degrees, std::string("D"));
  return m;
}

// Length of a vector given in reciprocal-cell coordinates, measured with the metric GR of the
// current cell. It is the inverse of the d-spacing, so the cell has to be set before an estimate
// is made.
double recip_norm(Zendrel_State& S, const Vec3& x) { return KSX_Math_General::norm_r(x, S.Job.Current_Cell.GR); }

// Empties the estimated list and its positions for n candidates.
void start_estimate(Zendrel_State& S, int n) {
  RU::init_reflist(S.Points.Plane_Refl_List, n);
  S.Points.Plane_Refl_XY.assign(static_cast<std::size_t>(n), Vec3{});
}

// Writes entry n and moves n on. The list must have been sized by start_estimate, and n must still
// be below that size, as no bound is tested here.
void add_estimate(Zendrel_State& S, int& n, const Vec3& x, double d, const Mat3& m) {
  RU::Refl_Type& r = (*S.Points.Plane_Refl_List.refl)[static_cast<std::size_t>(n)];
  r = RU::Refl_Type{};
  r.hkl = {static_cast<int>(std::lround(x[0])), static_cast<int>(std::lround(x[1])),
           static_cast<int>(std::lround(x[2]))};
  // In this list the field stl carries the d-spacing, unlike the input reflections, where
  // LIST_REFLEC_3D reads it as sin(theta)/lambda.
  r.stl = d;
  S.Points.Plane_Refl_XY[static_cast<std::size_t>(n)] = mat3::apply(m, x);
  ++n;
}

// More candidates than this would not fit in memory: the list is refused.
constexpr long long Max_Candidates = 20000000;

// Returns true when the estimate must stop, after showing a message and setting the error flag.
// The upper bound also guarantees that the count fits the int used to size the lists.
bool no_estimate(Zendrel_State& S, long long n) {
  if (n >= 1 && n <= Max_Candidates) return false;
  KSX_Message_Window::Show_Error_Box(n < 1 ? "Number of estimated reflections was zero!"
                                           : "Too many reflections to estimate: the resolution d_min is too small!");
  S.Run.Error_Flag = true;
  return true;
}

// Number of multiples of a vector of length len that reach 1/d_min, plus one; 0 when the length
// gives none (a zero or infinite quotient).
long long multiples(double q, double len) {
  // With q = 1 and len = 0.3 the quotient 3.33 rounds to 3 and the result is 4. A quotient that is
  // not finite or exceeds 100000 gives -1, which the callers turn into a candidate count of 0.
  const double m = q / len;
  if (!std::isfinite(m) || m > 1.0e5) return -1;
  return std::lround(m) + 1;
}

}  // namespace

void INIT_GLOBAL_PARAMETERS(Zendrel_State& S) {
  S.Job.Title.clear();
  S.Job.Laue_Class.clear();
  S.Job.Radiation.clear();
  // The cells and the group start empty, unlike the rest of what a job file gives (the detector,
  // the file names and the electron-diffraction planes stay): the structure reader leaves a cell
  // or group that a file does not give as it was, and the next file would be shown and computed
  // with the closed file's crystal.
  S.Job.Current_Cell = {};
  S.Job.Extra_Cells = {};
  S.Job.Space_Group = {};
  S.Job.Atom_List = {};
  S.Points.Plane_Refl_List = {};
  S.Job.Reflections = {};
  S.Points.Reflec_Capacity = 0;
  // With no cells counted, the loops over Num_Cells in the dialogs do nothing until a cell is
  // given.
  S.Job.Num_Cells = 0;
  S.View_3D.Cell_Axes = Cell_Axes_Type{};
  S.View_3D.Cell_Axes_View = Cell_Axes_Type{};
  // Matches no case in REFLEC_ANG_3D, so no vectors are computed from angles before a geometry is
  // known.
  S.Job.Geometry = -1;
  S.Job.Wavelength = 0.0;
  S.Job.Det_Sample_Dist = 0.0;
  S.Job.Dmin = 1.0;
  S.Job.Dmax = 50.0;
  S.View_3D.Zoom_3D = 1.0;
  S.Points.Plane_Refl_XY.clear();
  S.Points.Reflec_Cart.clear();
  S.Points.Reflec_Hkl.clear();
  S.Points.Reflec_Inside.clear();
  S.Job.Xyz_Limits = {};
  S.Job.Num_Reffil = 0;
  S.Points.Num_Reflec = 0;
  S.Job.Reffil_Records.clear();
  S.Job.Angfil_Records.clear();
  S.View_2D.Plane_Basis = {};
  S.View_2D.View_2D_On = false;
  S.View_3D.View_3D_On = false;
  S.Job.ED_Mode = false;
  S.Dialogs.ED_Angles_Open = false;
  S.Dialogs.Cells_Dialog_Open = false;
  S.Job.Angles_Mode = false;
  S.View_2D.Show_Absences = false;
  S.View_2D.Show_Points_3D = false;
  S.View_3D.Cell_Shown = {false, false, false};
  S.View_3D.Cell_Moves = {true, true, true};
  S.View_3D.Dragging = false;
  S.View_3D.Mouse_Mode = {};
  S.View_2D.Show_Cell = false;
  S.View_2D.Colour_Grid = rgb(255, 0, 0);
  S.View_2D.Colour_Allowed = rgb(255, 255, 255);
  S.View_2D.Colour_Absent = rgb(255, 0, 255);
  S.View_2D.View_Axis = 0;
  S.View_2D.Layer = {};
  S.View_2D.Layer_Limits = {};
  S.View_3D.Shift_X = S.View_3D.Shift_Y = 0.0;
  S.View_2D.Plot_Scale = 1.0;
  S.View_2D.Symbol_Size = 0.0;
  // The rotations start as the identity, so the first drawing shows the unturned orientation.
  const Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  S.View_3D.Cell_Rotation = identity;
  S.View_3D.Cell1_Cart_Inverse = identity;
  S.View_3D.View_Rotation = identity;
  S.View_2D.Show_Res_Circles = false;
  S.View_2D.Num_Circles = 0;
  const std::array<int, 10> circle_colours{rgb(0, 0, 255),     rgb(0, 128, 255), rgb(0, 255, 255),
                                           rgb(128, 255, 128), rgb(0, 255, 64),  rgb(255, 128, 0),
                                           rgb(255, 0, 0),     rgb(255, 255, 0), rgb(0, 0, 0),
                                           rgb(255, 255, 255)};
  // The ten entries get a colour even though Num_Circles is 0, because DIALOG_RESOLUTION_CIRCLES
  // reads the colours of them all, used or not.
  for (std::size_t i = 0; i < S.View_2D.Circles.size(); ++i) S.View_2D.Circles[i] = {circle_colours[i], -1.0};
  S.View_3D.Point_Colours = {rgb(0, 255, 0),     rgb(0, 0, 251),     rgb(23, 23, 255),   rgb(62, 62, 255),
                   rgb(31, 131, 184),  rgb(78, 176, 214),  rgb(128, 128, 255), rgb(3, 222, 222),
                   rgb(103, 254, 213), rgb(10, 245, 169),  rgb(10, 245, 128),  rgb(16, 248, 33),
                   rgb(135, 222, 18),  rgb(199, 247, 53),  rgb(234, 234, 0),   rgb(255, 255, 0),
                   rgb(255, 62, 62),   rgb(255, 60, 60),   rgb(255, 0, 0),     rgb(223, 0, 0)};
  S.View_2D.Intensity_Kind = 0;
  S.View_2D.Hkl_View_Angle1 = 22.5;
  S.View_2D.Hkl_View_Angle2 = 0.0;
  S.View_3D.Bitmap_3D = 0;
  S.View_3D.Cell_Axis_Colours = {{{rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 255, 0)},
                        {rgb(255, 255, 0), rgb(0, 255, 255), rgb(255, 0, 255)},
                        {rgb(0, 0, 191), rgb(0, 0, 251), rgb(3, 222, 222)}}};
}

// Lists the nodes i*u1 + j*u2 of a plane whose d-spacing is at least d_min. It sizes the lists for
// the full grid of multiples, then keeps the nodes that pass and sets nref to their number.
void LIST_REFLEC_PLANE(Zendrel_State& S, const std::array<double, 3>& u1, const std::array<double, 3>& u2, double d_min) {
  Mat3 m{};
  GET_RECIP_TO_CART(S, u1, u2, d_min, S.Job.Current_Cell, m);
  const double q = 1.0 / d_min;
  const long long m1 = multiples(q, recip_norm(S, u1)), m2 = multiples(q, recip_norm(S, u2));
  // Multiples run from -m to m, hence 2m + 1 values per direction: m1 = m2 = 4 gives 81
  // candidates. The origin is counted although it is skipped later, so the lists have room to
  // spare.
  const long long n_cand = (m1 < 0 || m2 < 0) ? 0 : (2 * m2 + 1) * (2 * m1 + 1);
  if (no_estimate(S, n_cand)) return;
  start_estimate(S, static_cast<int>(n_cand));
  int n = 0;
  for (long long i = -m1; i <= m1; ++i)
    for (long long j = -m2; j <= m2; ++j) {
      // The origin has length 0 and would give an infinite d-spacing that passes the test below.
      if (i == 0 && j == 0) continue;
      const Vec3 x{i * u1[0] + j * u2[0], i * u1[1] + j * u2[1], i * u1[2] + j * u2[2]};
      const double d = 1.0 / recip_norm(S, x);
      if (d < d_min) continue;
      add_estimate(S, n, x, d, m);
    }
  // The list was sized for the candidates; nref marks how many entries at its start are filled.
  S.Points.Plane_Refl_List.nref = n;
}

// Lists the nodes inside the resolution sphere, then places the input reflections in Cartesian
// space. The rotation turns the input points alone; the estimated positions stay unrotated.
void LIST_REFLEC_3D(Zendrel_State& S, const std::optional<Mat3>& rotation) {
  Mat3 m{};
  GET_RECIP_TO_CART(S, {1, 0, 0}, {0, 1, 0}, S.Job.Dmin, S.Job.Current_Cell, m);
  const double q = 1.0 / S.Job.Dmin;
  const long long ma = multiples(q, recip_norm(S, {1, 0, 0})), mb = multiples(q, recip_norm(S, {0, 1, 0})),
                  mc = multiples(q, recip_norm(S, {0, 0, 1}));
  // The counts are multiplied as 64-bit numbers: the largest factor is 200003, and its cube, about
  // 8e15, still fits, so the size test sees the true product.
  const long long n_cand =
      (ma < 0 || mb < 0 || mc < 0) ? 0 : (2 * mb + 1) * (2 * ma + 1) * (2 * mc + 1);
  if (no_estimate(S, n_cand)) return;
  start_estimate(S, static_cast<int>(n_cand));
  int n = 0;
  for (long long h = -ma; h <= ma; ++h)
    for (long long k = -mb; k <= mb; ++k)
      for (long long l = -mc; l <= mc; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Vec3 x{double(h), double(k), double(l)};
        const double d = 1.0 / recip_norm(S, x);
        if (d < S.Job.Dmin) continue;
        add_estimate(S, n, x, d, m);
      }
  S.Points.Plane_Refl_List.nref = n;

  // refl can be null when no list was read, and nref may differ from the length of the array, so
  // the smaller of the two is used.
  const int rows = S.Job.Reflections.refl ? std::min<int>(S.Job.Reflections.nref, static_cast<int>(S.Job.Reflections.refl->size())) : 0;
  if (rows <= 0) return;
  S.Points.Reflec_Cart.assign(static_cast<std::size_t>(rows), {});
  S.Points.Reflec_Hkl.assign(static_cast<std::size_t>(rows), {});
  S.Points.Reflec_Inside.assign(static_cast<std::size_t>(rows), true);
  for (int r = 0; r < rows; ++r) {
    const RU::Refl_Type& rec = (*S.Job.Reflections.refl)[static_cast<std::size_t>(r)];
    const Vec3 c = mat3::apply(m, {double(rec.hkl[0]), double(rec.hkl[1]), double(rec.hkl[2])});
    auto& row = S.Points.Reflec_Cart[static_cast<std::size_t>(r)];
    row[0] = c[0];
    row[1] = c[1];
    row[2] = c[2];
    // 1/s as the reader stores s = sin(theta)/lambda: twice the d-spacing.
    row[4] = rec.stl != 0.0 ? 1.0 / rec.stl : HUGE_VAL;
    S.Points.Reflec_Hkl[static_cast<std::size_t>(r)] = rec.hkl;
    // The view option picks the value plotted as intensity. Any other kind leaves the 0 that
    // assign put in the row.
    switch (S.View_2D.Intensity_Kind) {
      case 0: row[3] = rec.fobs; break;
      case 1: row[3] = rec.fcalc; break;
      case 2: row[3] = rec.aux2; break;
      default: break;
    }
    if (rotation) {
      const Vec3 t = mat3::apply(*rotation, c);
      row[0] = t[0];
      row[1] = t[1];
      row[2] = t[2];
    }
  }
  S.Points.Num_Reflec = rows;
  S.Points.Reflec_Capacity = rows;
}

// Finds the lowest and highest index of the input reflections along h, k and l. Without
// reflections the limits and layers stay at their cleared values.
void REFLEC_OBS_LIMITS(Zendrel_State& S) {
  S.View_2D.Layer_Limits = {};
  S.View_2D.Layer = {};
  const int rows = S.Job.Reflections.refl ? std::min<int>(S.Job.Reflections.nref, static_cast<int>(S.Job.Reflections.refl->size())) : 0;
  if (rows <= 0) return;
  // The starting values are replaced by the first reflection; the return above ensures there is
  // one, so they cannot reach the limits.
  std::array<int, 3> lo{INT_MAX, INT_MAX, INT_MAX}, hi{INT_MIN, INT_MIN, INT_MIN};
  for (int r = 0; r < rows; ++r)
    for (int j = 0; j < 3; ++j) {
      const int v = (*S.Job.Reflections.refl)[static_cast<std::size_t>(r)].hkl[static_cast<std::size_t>(j)];
      lo[j] = std::min(lo[j], v);
      hi[j] = std::max(hi[j], v);
    }
  for (int j = 0; j < 3; ++j) {
    S.View_2D.Layer_Limits[0][j] = lo[j];
    S.View_2D.Layer_Limits[1][j] = hi[j];
    // The first layer shown is 0 when the indices start below it, and the lowest one otherwise: a
    // minimum of -5 gives 0, a minimum of 2 gives 2.
    S.View_2D.Layer[j] = std::max(lo[j], 0);
  }
}

// Works in two passes: the first turns angles into reciprocal vectors, kept in elements 7 to 9 of
// the record, and the second builds the plotted points from them. Geometry decides which angles
// are used.
void REFLEC_ANG_3D(Zendrel_State& S, const std::optional<Mat3>& rotation) {
  // Unit vector of the incident beam along y. The diffracted directions are made by rotating this
  // vector or the direction to the spot.
  const Vec3 k0{0, 1, 0};
  // Only the records that were read exist, whatever Num_Reffil counts.
  const int rows = std::min<int>(S.Job.Num_Reffil, static_cast<int>(S.Job.Angfil_Records.size()));
  const int n = std::max(rows, 0);
  for (int p = 0; p < n; ++p) {
    auto& w = S.Job.Angfil_Records[static_cast<std::size_t>(p)];
    Vec3 kf{};
    Mat3 r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    bool sample = true;
    // Direction from the sample to a spot on a flat detector at distance D on the arm.
    auto spot = [&]() -> Vec3 {
      const double len = std::sqrt(w[5] * w[5] + S.Job.Det_Sample_Dist * S.Job.Det_Sample_Dist + w[6] * w[6]);
      // Without a distance or spot offsets there is no direction to normalise, so the beam
      // direction is returned instead of dividing by zero.
      if (len == 0.0) return k0;
      return {w[5] / len, S.Job.Det_Sample_Dist / len, w[6] / len};
    };
    switch (S.Job.Geometry) {
      case 0: kf = mat3::apply(rz(2.0 * w[2]), k0); break;
      case 1: kf = mat3::apply(rz(w[0]), k0); break;
      case 2: kf = mat3::apply(rz(w[0]), spot()); break;
      case 3: kf = mat3::apply(product(rz(w[0]), rz(w[1])), k0); sample = false; break;
      case 4:
      case 5: kf = mat3::apply(product(rz(w[0]), rz(w[1])), spot()); sample = false; break;
      // An unknown geometry goes to the next record and leaves elements 7 to 9 untouched.
      default: continue;
    }
    // In geometries 3 to 5 sample is false and r stays the identity, so the vector is kept in the
    // laboratory frame.
    if (sample) r = product(product(rz(w[2]), ry(w[3])), rz(w[4]));
    // The scattering vector has length 2 sin(theta) / wavelength. In geometry 0 with w[2] = 30 the
    // beam turns by 60 degrees, the difference has length 1, and a wavelength of 1.5 gives 0.667,
    // a d-spacing of 1.5.
    const Vec3 s{(kf[0] - k0[0]) / S.Job.Wavelength, (kf[1] - k0[1]) / S.Job.Wavelength, (kf[2] - k0[2]) / S.Job.Wavelength};
    const Vec3 h = apply_transposed(r, s);
    w[7] = h[0];
    w[8] = h[1];
    w[9] = h[2];
  }
  S.Points.Reflec_Cart.assign(static_cast<std::size_t>(n), {});
  S.Points.Reflec_Hkl.assign(static_cast<std::size_t>(n), {});
  S.Points.Reflec_Inside.assign(static_cast<std::size_t>(n), true);
  for (int p = 0; p < n; ++p) {
    const auto& w = S.Job.Angfil_Records[static_cast<std::size_t>(p)];
    auto& row = S.Points.Reflec_Cart[static_cast<std::size_t>(p)];
    bool inside = true;
    for (int c = 0; c < 3; ++c) {
      row[static_cast<std::size_t>(c)] = w[7 + c];
      // The limits are inclusive and are tested on the vector before rotation, so turning the view
      // does not change which points count as inside.
      if (w[7 + c] < S.Job.Xyz_Limits[c][0] || w[7 + c] > S.Job.Xyz_Limits[c][1]) inside = false;
    }
    // Angle records are plotted with one fixed intensity, so the points share the same strength.
    row[3] = 100.0;
    row[4] = 1.0 / std::sqrt(w[7] * w[7] + w[8] * w[8] + w[9] * w[9]);
    S.Points.Reflec_Inside[static_cast<std::size_t>(p)] = inside;
    // Applied last and to the plotted row alone; the record keeps the unrotated vector, so a later
    // call with another rotation does not add to this one.
    if (rotation) {
      const Vec3 t = mat3::apply(*rotation, {row[0], row[1], row[2]});
      row[0] = t[0];
      row[1] = t[1];
      row[2] = t[2];
    }
  }
  S.Points.Num_Reflec = n;
  S.Points.Reflec_Capacity = n;
}

}  // namespace zendrel
