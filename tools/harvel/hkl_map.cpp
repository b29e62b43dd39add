// The reciprocal-space intensity map.
#include "hkl_map.h"

#include <cmath>

#include "fixed_helpers.h"
#include "formats/ksx_diffractometer_geometry.h"
#include "harvel.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace harvel {

namespace {

namespace ID = KSX_Instrm_Data;
namespace DG = KSX_Diffractometer_Geometry;
using detail::screen;

std::string f_free(double v) { return fixfmt::trimmed(fixfmt::G(v, 15, 7)); }

// Reads three numbers (blanks or commas between them) after the prompt; false at the end of input.
bool ask3(const Harvel_State& H, const std::string& prompt, std::array<double, 3>& v, int& status) {
  for (;;) {
    file_units::write_text(H.Screen_Unit, prompt);
    // Flushed so that the prompt is visible before the program waits for the answer.
    file_units::flush(H.Screen_Unit);
    std::string line;
    status = file_units::read_line(H.Keyboard_Unit, line);
    if (status != file_units::IO_OK) return false;
    // detail::numbers separates words at blanks, so "1,0,2.5" has to become "1 0 2.5" first.
    for (char& c : line)
      if (c == ',') c = ' ';
    std::vector<double> x;
    // Numbers after the third are ignored; "1 2 x" yields two and the prompt is repeated.
    if (detail::numbers(line, x) >= 3) {
      v = {x[0], x[1], x[2]};
      return true;
    }
    screen(H, " => Warning! Three numbers are expected");
  }
}

// Turns pixel (r, c) of frame f, all counted from 1, into h, k, l by multiplying the vector from
// the geometry module with the inverse UB matrix. Current_Orientation and the detector description
// are module state and must be set before.
std::array<double, 3> hkl_of(const ID::SXTAL_Numor_Type& num, int r, int c, int f) {
  DG::Vec3f z{};
  DG::Get_Scan_Frame_Angles(r, c, f, num, z);
  const auto& ubi = ID::Current_Orientation.ubinv;
  std::array<double, 3> h{};
  for (int i = 0; i < 3; ++i) h[i] = ubi[i][0] * z[0] + ubi[i][1] * z[1] + ubi[i][2] * z[2];
  return h;
}

}  // namespace

// The range is found and the grid agreed at the console first, since the arrays are sized from the
// answers; then counts are averaged per grid cell, gaps filled and the file written. A false
// return before the file is opened leaves no map file from this call.
bool Write_HKL_Binary_Map(Harvel_State& H, int& status, const std::vector<ID::SXTAL_Numor_Type>& numors, int n) {
  if (n < 1) return false;
  DG::Mat3f ubf{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ubf[i][j] = static_cast<float>(ID::Current_Orientation.ub[i][j]);
  std::array<float, 6> cell{}, rcell{};
  // rcell is needed again below, for the steps in 1/angstr and for the file header.
  DG::Write_UB_Info(ubf, std::nullopt, &cell, &rcell);
  screen(H, " => Cell parameters: " + fixfmt::write("(3f10.4,3f8.2)", cell));
  const int nr = DG::Diff_Detector.N_Vertical, nc = DG::Diff_Detector.N_Horizontal;
  // The search starts from the range stored with the first numor and can only widen it.
  std::array<double, 3> lo = numors[0].hmin, hi = numors[0].hmax;
  for (int k = 0; k < n; ++k) {
    const auto& num = numors[k];
    // A numor without frames has no pixels to bound the map; reading its frame 1 would go
    // past its data, so it is skipped.
    if (num.n_frames < 1) continue;
    // Eight points stand for a numor: the four corner pixels in its first and last frames. Pixels
    // and frames between them are not tried.
    for (int r : {1, nr})
      for (int c : {1, nc})
        for (int f : {1, num.n_frames}) {
          const auto h = hkl_of(num, r, c, f);
          for (int m = 0; m < 3; ++m) {
            lo[m] = std::min(lo[m], h[m]);
            hi[m] = std::max(hi[m], h[m]);
          }
        }
  }
  std::array<double, 3> hmin{}, hmax{};
  // Repeats both questions until the two corners lie within lo and hi and each minimum is below
  // its maximum.
  for (;;) {
    screen(H, "");
    screen(H, " => HKL range, hmin=(" + fixfmt::write("(3f8.3)", lo) + ")   hmax=(" + fixfmt::write("(3f8.3)", hi) + ")");
    if (!ask3(H, " => Enter (h,k,l)min: ", hmin, status) || !ask3(H, " => Enter (h,k,l)max: ", hmax, status)) {
      screen(H, " => The console input ended before the map was defined");
      return false;
    }
    bool in = true, ordered = true;
    for (int m = 0; m < 3; ++m) {
      in = in && lo[m] <= hmin[m] && hmin[m] <= hi[m] && lo[m] <= hmax[m] && hmax[m] <= hi[m];
      // Strictly lower, because an equal pair would give a step of 0 and a division by zero when
      // pixels are placed.
      ordered = ordered && hmin[m] < hmax[m];
    }
    if (!in) {
      screen(H, " => Warning! given hmin,hmax out of range!");
      continue;
    }
    if (!ordered) {
      screen(H, " => Warning! All hmin components have to be lower than hmax components!");
      continue;
    }
    break;
  }
  std::array<int, 3> nd{};
  for (;;) {
    std::array<double, 3> d{};
    int st = 0;
    if (!ask3(H, " => Enter the number of divisions for h,k and l: ", d, st)) {
      screen(H, " => The console input ended before the map was defined");
      return false;
    }
    // Fractions are cut off: 10.9 gives 10 divisions, and 0.5 gives 0, which is refused.
    nd = {static_cast<int>(d[0]), static_cast<int>(d[1]), static_cast<int>(d[2])};
    if (nd[0] < 1 || nd[1] < 1 || nd[2] < 1) {
      screen(H, " => Warning! The numbers of divisions have to be 1 or more");
      continue;
    }
    // Four bytes per grid value, multiplied as long double since the int product could overflow.
    // 500 x 500 x 500 comes to exactly 500000000 and is still accepted.
    if (4.0L * nd[0] * nd[1] * nd[2] > 500000000.0L) {
      screen(H, " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...");
      continue;
    }
    break;
  }
  std::array<double, 3> s{};
  for (int m = 0; m < 3; ++m) s[m] = (hmax[m] - hmin[m]) / nd[m];
  screen(H, "    Number of divisions : " + std::to_string(nd[0]) + " " + std::to_string(nd[1]) + " " + std::to_string(nd[2]));
  screen(H, "        h-steps(r.l.u.) : " + f_free(s[0]) + " " + f_free(s[1]) + " " + f_free(s[2]));
  screen(H, "      h-steps(1/angstr) : " + f_free(s[0] * rcell[0]) + " " + f_free(s[1] * rcell[1]) + " " + f_free(s[2] * rcell[2]));
  const std::size_t total = static_cast<std::size_t>(nd[0]) * nd[1] * nd[2];
  std::vector<float> S(total, 0.0f), C(total, 0.0f);
  // h runs fastest, then k, then l, with indices from 1. The file is written straight from S, so
  // this is its order too.
  auto idx = [&](int i, int j, int k) {
    return (static_cast<std::size_t>(k - 1) * nd[1] + (j - 1)) * nd[0] + (i - 1);
  };
  for (int q = 0; q < n; ++q) {
    const auto& num = numors[q];
    for (int f = 1; f <= num.n_frames; ++f) {
      int p = 0;
      for (int c = 1; c <= nc; ++c)
        for (int r = 1; r <= nr; ++r) {
          // Counted before the skip below, so p stays in step with the stored pixel order, in
          // which r runs fastest.
          ++p;
          // A pixel or frame beyond the stored counts (a cut numor) reads 0 instead of past the array.
          const double counts = p <= num.counts.extent(1) && f <= num.counts.extent(2) ? num.counts(p, f) : 0.0;
          const long ic = static_cast<long>(counts);  // fractional counts are dropped
          const auto h = hkl_of(num, r, c, f);
          std::array<long, 3> i{};
          bool inside = true;
          for (int m = 0; m < 3; ++m) {
            // Index i stands for the point hmin + i * s. With hmin = 0 and s = 0.1, h = 0.06 goes
            // to 1, while 0.04 rounds to 0 and is left out.
            i[m] = std::lround((h[m] - hmin[m]) / s[m]);
            inside = inside && i[m] >= 1 && i[m] <= nd[m];
          }
          if (!inside) continue;
          const std::size_t at = idx(static_cast<int>(i[0]), static_cast<int>(i[1]), static_cast<int>(i[2]));
          C[at] += 1.0f;
          S[at] += static_cast<float>(ic);
        }
    }
  }
  // Sums become means per contributing pixel; grid cells without one stay 0.
  for (std::size_t t = 0; t < total; ++t)
    if (C[t] != 0.0f) S[t] /= C[t];
  // C now keeps the unfilled means, so that a filled cell does not feed the filling of its
  // neighbour.
  C = S;
  // The outer layer lacks some of the six neighbours and is left alone. Cells measured with a mean
  // below 0.001 are filled as well as unvisited ones; a single neighbour of 6 among zeros gives 1.
  for (int k = 2; k <= nd[2] - 1; ++k)
    for (int j = 2; j <= nd[1] - 1; ++j)
      for (int i = 2; i <= nd[0] - 1; ++i)
        if (C[idx(i, j, k)] < 0.001f)
          S[idx(i, j, k)] = (C[idx(i - 1, j, k)] + C[idx(i + 1, j, k)] + C[idx(i, j - 1, k)] + C[idx(i, j + 1, k)] +
                             C[idx(i, j, k - 1)] + C[idx(i, j, k + 1)]) /
                            6.0f;
  const std::string name = "Z_hkl_" + fixfmt::I(numors[0].numor, 6, 6) + "_" + fixfmt::I(numors[n - 1].numor, 6, 6) + ".bin";
  const int unit = 56;
  if (Output_Is_An_Input(H, name)) return false;
  if (file_units::open_output(H.Command_Files, unit, name, file_units::Mode::Replace, file_units::Access::Stream) !=
      file_units::IO_OK) {
    screen(H, " => Error opening file: " + name + " (" + file_units::output_failure_reason(H.Command_Files, unit) + ")");
    return false;
  }
  // The grid starts at byte 112: 80 bytes of title, five 4-byte reals and three 4-byte integers
  // come before it.
  const std::string head = fixfmt::pad("Z_HKL Binary File", 80);
  file_units::write_bytes(unit, head.data(), head.size());
  for (int m = 0; m < 3; ++m) file_units::write_f32(unit, 100.0f * rcell[m]);
  file_units::write_f32(unit, rcell[3]);
  file_units::write_f32(unit, rcell[4]);
  for (int m = 0; m < 3; ++m) file_units::write_i32(unit, nd[m]);
  for (float v : S) file_units::write_f32(unit, v);
  // The writes above are not tested one by one; a failed map is reported from the result of the
  // close.
  if (file_units::close(unit) != file_units::IO_OK) {
    screen(H, " => Error writing file: " + name + " (" + file_units::failure_reason(unit) + ")");
    return false;
  }
  return true;
}

}  // namespace harvel
