// The reciprocal-space grid of a numor: every pixel of every frame mapped to h, k, l and its
// count averaged into the grid cell it falls into.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "formats/ksx_diffractometer_geometry.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace DG = KSX_Diffractometer_Geometry;
namespace ID = KSX_Instrm_Data;

using V3 = std::array<double, 3>;

// h, k, l of the pixel at column p1 and row p2 of a frame (the geometry routine takes the row
// first).
V3 hkl_of(const ID::SXTAL_Numor_Type& num, int p1, int p2, int frame) {
  DG::Vec3f z{};
  DG::Get_Scan_Frame_Angles(p2, p1, frame, num, z);
  const auto& u = ID::Current_Orientation.ubinv;
  V3 h{};
  for (int i = 0; i < 3; ++i) h[static_cast<std::size_t>(i)] = u[i][0] * z[0] + u[i][1] * z[1] + u[i][2] * z[2];
  return h;
}

std::string three(const char* label, const V3& v) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %14.6g %14.6g %14.6g", label, v[0], v[1], v[2]);
  return buf;
}

// The divisions are whole numbers and are written as such, every digit.
std::string three(const char* label, const std::array<long long, 3>& v) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %14lld %14lld %14lld", label, v[0], v[1], v[2]);
  return buf;
}

int nint(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void Build_HKL_Grid(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  // Without a current numor, with a detector of no pixel or a numor of no frame, there is
  // nothing to map: reading the numor list would read out of range, and the scale of the steps
  // would divide by the zero count of measurements (infinite steps, a garbage grid).
  if (s.Current_Numor < 1 || s.Current_Numor > static_cast<int>(s.Numors.size())) return;
  const ID::SXTAL_Numor_Type& num = s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)];
  // The first pixel coordinate runs across the detector's columns, fastest in a frame's counts
  // (pixel p = p1 + (p2 - 1) np1); the second down its rows.
  const int np1 = DG::Diff_Detector.N_Horizontal, np2 = DG::Diff_Detector.N_Vertical, nf = num.n_frames;
  if (np1 < 1 || np2 < 1 || nf < 1) return;
  s.HKL_Min = num.hmin, s.HKL_Max = num.hmax;
  for (int f : {1, nf})
    for (int p1 : {1, np1})
      for (int p2 : {1, np2}) {
        const V3 h = hkl_of(num, p1, p2, f);
        for (std::size_t i = 0; i < 3; ++i) s.HKL_Min[i] = std::min(s.HKL_Min[i], h[i]), s.HKL_Max[i] = std::max(s.HKL_Max[i], h[i]);
      }
  // Steps from the centre cell and its neighbours. A numor of one frame has no frame 0: the
  // scanned angle of a frame outside the table gives the null vector, so the centre would be the
  // origin and each step the whole h, k, l (a plainly wrong result). It takes frame 1 and no
  // frame neighbour.
  const int c1 = np1 / 2, c2 = np2 / 2, cf = std::max(1, nf / 2);
  const V3 z0 = hkl_of(num, c1, c2, cf);
  V3 step{};
  auto widen = [&](const V3& h) {
    for (std::size_t i = 0; i < 3; ++i) step[i] = std::max(step[i], std::fabs(h[i] - z0[i]));
  };
  widen(hkl_of(num, c1 + 1, c2, cf));
  widen(hkl_of(num, c1, c2 + 1, cf));
  if (cf + 1 <= nf) widen(hkl_of(num, c1, c2, cf + 1));
  // A component that does not move between neighbours takes the smallest step that does.
  double smallest = 0;
  for (double v : step)
    if (v > 0 && (smallest == 0 || v < smallest)) smallest = v;
  if (smallest == 0) smallest = 1e-3;
  for (double& v : step)
    if (!(v > 0)) v = smallest;
  V3 range{};
  std::array<long long, 3> divisions{};
  for (std::size_t i = 0; i < 3; ++i) range[i] = s.HKL_Max[i] - s.HKL_Min[i], divisions[i] = std::llround(range[i] / step[i]);
  // Steps in reciprocal angstroms: z = UB h, so a unit step along h moves z by column i of UB.
  V3 inverse_steps{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& ub = ID::Current_Orientation.ub;
    inverse_steps[i] = step[i] * std::sqrt(ub[0][i] * ub[0][i] + ub[1][i] * ub[1][i] + ub[2][i] * ub[2][i]);
  }
  std::cout << three("       h-min(r.l.u.) : ", s.HKL_Min) << '\n'
            << three("       h-max(r.l.u.) : ", s.HKL_Max) << '\n'
            << three("     h-range(r.l.u.) : ", range) << '\n'
            << three("   Initial divisions : ", divisions) << '\n'
            << three("     h-steps(r.l.u.) : ", step) << '\n'
            << three("   h-steps(1/angstr) : ", inverse_steps) << '\n';
  // About one cell per pixel measurement. A flat direction (no division) counts as one: a zero
  // product would make every step 0, the divisions 0 / 0 and the grid's allocation a crash.
  const double cells = std::max(1.0, static_cast<double>(divisions[0])) * std::max(1.0, static_cast<double>(divisions[1])) *
                       std::max(1.0, static_cast<double>(divisions[2]));
  const double f = std::cbrt(cells / (static_cast<double>(nf) * np2 * np1));
  // The axes hold h-min and h-max: a measurement at h-min is point 1, at h-max point N.
  for (std::size_t i = 0; i < 3; ++i) {
    s.HKL_Step[i] = step[i] * f;
    s.N_Div[i] = nint(range[i] / s.HKL_Step[i]) + 1;
  }
  auto axis = [&](std::vector<double>& a, std::size_t i) {
    a.assign(static_cast<std::size_t>(s.N_Div[i]), 0.0);
    for (int k = 0; k < s.N_Div[i]; ++k) a[static_cast<std::size_t>(k)] = s.HKL_Min[i] + k * s.HKL_Step[i];
  };
  axis(s.H_Axis, 0), axis(s.K_Axis, 1), axis(s.L_Axis, 2);
  const std::size_t total = static_cast<std::size_t>(s.N_Div[0]) * s.N_Div[1] * s.N_Div[2];
  s.HKL_Volume.assign(total, 0.0);
  std::vector<double> hits(total, 0.0);
  for (int fr = 1; fr <= nf; ++fr) {
    int p = 0;
    for (int p2 = 1; p2 <= np2; ++p2)
      for (int p1 = 1; p1 <= np1; ++p1) {
        ++p;
        // A numor whose counts hold fewer pixels or frames than the detector and its frame count
        // say has no count there: read, it would be read out of range. Such a pixel is dropped.
        if (p > num.counts.extent(1) || fr > num.counts.extent(2)) continue;
        const double cnt = std::trunc(num.counts(p, fr));
        const V3 h = hkl_of(num, p1, p2, fr);
        std::array<int, 3> j{};
        bool inside = true;
        for (std::size_t i = 0; i < 3; ++i) {
          j[i] = nint((h[i] - s.HKL_Min[i]) / s.HKL_Step[i]) + 1;
          inside = inside && j[i] >= 1 && j[i] <= s.N_Div[i];
        }
        if (!inside) continue;
        s.volume(j[0], j[1], j[2]) += cnt;
        hits[static_cast<std::size_t>((j[0] - 1) + s.N_Div[0] * ((j[1] - 1) + s.N_Div[1] * (j[2] - 1)))] += 1.0;
      }
  }
  for (std::size_t c = 0; c < total; ++c)
    if (hits[c] != 0) s.HKL_Volume[c] /= hits[c];
}

}  // namespace graviel2006
