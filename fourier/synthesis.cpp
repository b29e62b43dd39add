// Density syntheses: the Fourier synthesis of the run's reflections by the inverse 3-D FFT, and
// a maximum-entropy density read from its file and completed by symmetry.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "fourier/ksx_fft.h"
#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "fourier/units.h"
#include "maps/ksx_density_maps.h"
#include "refine_support/ksx_console_messages.h"
#include "text/fixed_format.h"

namespace fourier {

namespace {

namespace fu = file_units;
namespace CS = KSX_Crystallographic_Symmetry;
constexpr double Pi = 3.14159265358979323846;

// The % of C++ keeps the sign of the dividend, so a negative remainder is moved up by n: -3 on 8
// points gives 5. n must be positive.
int modulo(int a, int n) {
  const int r = a % n;
  return r < 0 ? r + n : r;
}

void statistics() {
  Fourier_Run_Type& R = Fourier_Run;
  KSX_Density_Maps::Density_Map_Statistics(R.rho, R.rho_max, R.rho_min, R.rho_mean, R.rho_sigma);
}

}  // namespace

// Puts each accepted reflection, its symmetry equivalents and their conjugate mates on a complex
// grid and transforms it, giving scale * (f000 + sum F exp(-2 pi i h.x)) / V at each grid point.
// rho_done is set at the very end, after the statistics.
void Calc_Density_FFT() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  R.limits = {0.0, 1.0, 0.0, 1.0, 0.0, 1.0};
  const std::array<int, 3> n = R.grid;
  // Checked before the divisions for the steps, which a grid of 0 points would spoil.
  for (int k = 0; k < 3; ++k)
    if (n[k] < 1 || n[k] > (1 << 20)) {
      Step_Error("Grid dimensions out of range for the FFT");
      return;
    }
  R.steps = {1.0 / n[0], 1.0 / n[1], 1.0 / n[2]};
  R.refl_used = 0;
  // The loop below takes aux2 and aux3 as the coefficient, so this call has to come before it.
  Set_Synthesis_Coefficients();
  // The cast makes the whole product a double: 65536 x 65536 x 64 is 2^38, which would overflow an
  // int before the limit could refuse it.
  const double points = static_cast<double>(n[0]) * n[1] * n[2];
  if (points > 268435456.0) {  // more than 2^28 points (6 GB with the transform)
    Step_Error("Allocating memory for RHO array");
    return;
  }
  ksx::Array<KSX_FFT::Complex, 3> grid;
  try {
    R.rho = ksx::Array<double, 3>(n[0], n[1], n[2]);
  } catch (const std::bad_alloc&) {
    Step_Error("Allocating memory for RHO array");
    return;
  }
  try {
    // The cells no reflection reaches count as zero coefficients, so the transform relies on a new
    // array starting at zero.
    grid = ksx::Array<KSX_FFT::Complex, 3>(n[0], n[1], n[2]);
  } catch (const std::bad_alloc&) {
    R.rho = ksx::Array<double, 3>();
    Step_Error("Allocating memory for Re[RHO]");
    return;
  }
  const double V = R.cell.cell_volume;
  const bool patterson = R.kind == 4 || R.kind == 5;
  const int nops = R.spg.Multiplicity;
  for (const Refl_Type& r : R.refl) {
    // Both limits of stl are inclusive. With sigma_factor 0 the last test drops only negative
    // fobs.
    if (r.stl < R.s_min || r.stl > R.s_max || r.fobs < R.sigma_factor * r.sfobs) continue;
    // Counts reflections of the list, not the equivalents made from them below.
    ++R.refl_used;
    const KSX_FFT::Complex F(r.aux2 / V, r.aux3 / V);
    for (int op = 0; op < nops; ++op) {
      const CS::SymOp_Type& o = R.spg.Ops[static_cast<std::size_t>(op)];
      std::array<int, 3> hp{};
      // The index is a row vector multiplied from the left, h' = h R: (1,1,0) under the rotation
      // diag(-1,1,-1) becomes (-1,1,0).
      for (int q = 0; q < 3; ++q) hp[q] = r.hkl[0] * o.Rotation[0][q] + r.hkl[1] * o.Rotation[1][q] + r.hkl[2] * o.Rotation[2][q];
      KSX_FFT::Complex Fp = F;
      // An equivalent has the phase shifted by -2 pi h.t: (1,1,0) with t = (0,1/2,1/2) gives -pi,
      // so the coefficient changes sign. Patterson coefficients carry no phase, and the
      // translations drop out.
      if (!patterson) {
        const double ht = r.hkl[0] * o.Translation[0] + r.hkl[1] * o.Translation[1] + r.hkl[2] * o.Translation[2];
        const double a = -2.0 * Pi * ht;
        Fp = F * KSX_FFT::Complex(std::cos(a), std::sin(a));
      }
      // Assigned, not added, so an equivalent that several operators produce counts once. Negative
      // indices wrap to the end of the 1-based axis: -1 on 8 points goes to cell 8. Indices that
      // differ by a multiple of n share a cell, where the last write stays.
      grid(modulo(hp[0], n[0]) + 1, modulo(hp[1], n[1]) + 1, modulo(hp[2], n[2]) + 1) = Fp;
      // The conjugate at -h makes the transform real, which is why only the real part is read
      // afterwards.
      grid(modulo(-hp[0], n[0]) + 1, modulo(-hp[1], n[1]) + 1, modulo(-hp[2], n[2]) + 1) = std::conj(Fp);
    }
  }
  int err = 0;
  // Direction -1 uses exp(-) and divides by the number of points. It refuses an axis that is not a
  // power of two from 8, such as 12, which passed the range check above.
  KSX_FFT::Calc_FFT_3D(grid, -1, err);
  if (err != 0) {
    Step_Error("Grid dimensions out of range for the FFT");
    return;
  }
  const KSX_FFT::Complex* t = grid.data();
  double* rho = R.rho.data();
  const std::size_t total = static_cast<std::size_t>(n[0]) * n[1] * n[2];
  bool finite = true;
  for (std::size_t i = 0; i < total; ++i) {
    // Multiplying by points undoes the division of the inverse transform. f000 enters as a
    // constant: f000 = 40, V = 160 and scale = 2 raise each point by 0.5.
    rho[i] = (points * t[i].real() + R.f000 / V) * R.scale;
    // A NaN fails this comparison too, so it is refused along with the values that are too large.
    finite = finite && std::abs(rho[i]) <= std::numeric_limits<float>::max();
  }
  // The map and its files hold single-precision values: a map beyond them is no result.
  if (!finite) {
    R.rho = ksx::Array<double, 3>();
    Step_Error("Density values beyond the range of the map (single precision)");
    return;
  }
  statistics();
  R.rho_done = true;
}

// Reads a skipped line, the grid, three lines of limits, another skipped line and the values. If
// an upper limit is below 1, the part read is extended to the whole cell by symmetry. R.grid,
// R.limits and rho_done change only once everything has been read.
void Load_MEM_Density() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  // A file that ends early or holds a bad field is said and ends the step with the error flag:
  // read on, it would leave a map of garbage or stop the program without a word (a crash); a
  // grid of no points or an upper limit of 0 would divide by zero.
  const auto fail = [&](const std::string& msg) {
    fu::close(Mem_Unit);
    Step_Error(msg);
  };
  if (fu::open(Mem_Unit, R.mem_file, fu::Mode::Read) != fu::IO_OK) {
    Step_Error("File with Maximum Entropy Density doesn't exist!");
    return;
  }
  std::string line;
  const auto next = [&]() {
    return fu::read_line(Mem_Unit, line) == fu::IO_OK;
  };
  std::array<int, 3> nd{};
  std::array<double, 6> lim{};
  if (!next() || !next() || fixfmt::read(line, "(3i4)", nd[0], nd[1], nd[2]) != 0) {
    fail("Reading the grid of the Maximum Entropy Density file");
    return;
  }
  for (int k = 0; k < 3; ++k) {
    if (!next() || fixfmt::read_finite(line, "(2f6.3)", lim[2 * k], lim[2 * k + 1]) != 0) {
      fail("Reading the limits of the Maximum Entropy Density file");
      return;
    }
  }
  bool complete = false;
  std::array<int, 3> f{1, 1, 1}, M = nd;
  // Settled over all axes first, because one short axis makes the next loop check and extend every
  // axis.
  for (int k = 0; k < 3; ++k)
    if (lim[2 * k + 1] < 1.0) complete = true;
  for (int k = 0; k < 3; ++k) {
    if (nd[k] < 1 || (complete && !(lim[2 * k + 1] > 0.0 && lim[2 * k + 1] <= 1.0))) {
      fail("Wrong grid or limits in the Maximum Entropy Density file");
      return;
    }
    if (complete) {
      // Rounding absorbs the three decimals of the limit: 0.333 gives 3.003 and so 3 parts, and
      // 0.5 with 32 points gives 2 parts and 64 points.
      f[k] = static_cast<int>(std::lround(1.0 / lim[2 * k + 1]));
      M[k] = f[k] * nd[k];
      lim[2 * k + 1] = 1.0;
    }
  }
  if (static_cast<double>(M[0]) * M[1] * M[2] > 268435456.0) {  // more than 2^28 points (6 GB with the transform)
    fail("Allocating memory for RHO array");
    return;
  }
  R.steps = {1.0 / M[0], 1.0 / M[1], 1.0 / M[2]};
  // Holds 1 where the density is already known, so that no symmetry image overwrites it.
  ksx::Array<std::uint8_t, 3> mark;
  try {
    R.rho = ksx::Array<double, 3>(M[0], M[1], M[2]);
    mark = ksx::Array<std::uint8_t, 3>(M[0], M[1], M[2]);
  } catch (const std::bad_alloc&) {
    R.rho = ksx::Array<double, 3>();
    fail("Allocating memory for RHO array");
    return;
  }
  if (!next()) {
    fail("Reading the Maximum Entropy Density file");
    return;
  }
  std::vector<double> values;
  const std::size_t count = static_cast<std::size_t>(nd[0]) * nd[1] * nd[2];
  values.reserve(count);
  while (values.size() < count) {
    if (!next()) {
      fail("The Maximum Entropy Density file ends before its values");
      return;
    }
    // The last line may be short: 20 values are read as 8, 8 and 4.
    const std::size_t take = std::min<std::size_t>(8, count - values.size());
    const std::string fmt = "(" + std::to_string(take) + "f10.3)";
    std::vector<double> part(take);
    if (fixfmt::read_finite(line, fmt, part) != 0) {
      fail("Reading the values of the Maximum Entropy Density file");
      return;
    }
    values.insert(values.end(), part.begin(), part.end());
  }
  fu::close(Mem_Unit);
  // The file runs with the first index fastest, so the loops must keep this nesting for p to
  // follow it.
  std::size_t p = 0;
  for (int k = 1; k <= nd[2]; ++k)
    for (int j = 1; j <= nd[1]; ++j)
      for (int i = 1; i <= nd[0]; ++i) {
        R.rho(i, j, k) = values[p++];
        mark(i, j, k) = 1;
      }
  if (complete) {
    std::vector<std::array<double, 3>> orb;
    for (int i = 1; i <= nd[0]; ++i)
      for (int j = 1; j <= nd[1]; ++j)
        for (int k = 1; k <= nd[2]; ++k) {
          const std::array<double, 3> x{(i - 1) * R.steps[0], (j - 1) * R.steps[1], (k - 1) * R.steps[2]};
          int mult = 0;
          CS::get_orbit(x, R.spg, mult, orb);
          for (int q = 1; q < mult; ++q) {
            std::array<int, 3> g{};
            bool inside = true;
            for (int a = 0; a < 3; ++a) {
              // The nearest grid point, 1-based: 0.75 on 64 points gives 49. A coordinate that
              // rounds up to 1 gives 65 and is skipped as outside.
              g[a] = static_cast<int>(std::lround(orb[q][a] / R.steps[a])) + 1;
              inside = inside && g[a] >= 1 && g[a] <= M[a];
            }
            if (!inside || mark(g[0], g[1], g[2])) continue;
            mark(g[0], g[1], g[2]) = 1;
            R.rho(g[0], g[1], g[2]) = R.rho(i, j, k);
          }
        }
  }
  R.grid = M;
  R.limits = lim;
  statistics();
  R.rho_done = true;
}

void Write_Synthesis_Summary(int unit) {
  const Fourier_Run_Type& R = Fourier_Run;
  using fixfmt::F;
  using fixfmt::I;
  const std::string t7(7, ' ');
  // The clamp keeps the lookup inside the six titles: a kind of 0 prints the first.
  fu::write_line(unit, t7 + "Type: " + Synthesis_Titles[static_cast<std::size_t>(std::clamp(R.kind, 1, 6) - 1)]);
  fu::write_line(unit, " ");
  const char* axes[3] = {"x", "y", "z"};
  for (int k = 0; k < 3; ++k) {
    const std::string head = k == 0 ? t7 + "Grid Dimensions:    N" : std::string(27, ' ') + "N";
    fu::write_line(unit, fixfmt::pad(head + axes[k] + " = " + I(R.grid[k], 4), 39) + "D" + axes[k] + " = " +
                             F(R.grid[k] > 0 ? 1.0 / R.grid[k] : 0.0, 6, 3));
  }
  fu::write_line(unit, " ");
  fu::write_line(unit, t7 + "Reflections used: " + I(R.refl_used, 8));
  fu::write_line(unit, " ");
  const char* names[3] = {"H", "K", "L"};
  for (int k = 0; k < 3; ++k) {
    // Without reflections the index limits are printed as 0 instead of what hmin and hmax hold.
    const bool any = !R.refl.empty();
    fu::write_line(unit, std::string(27, ' ') + names[k] + " max = " + I(any ? R.hmax[k] : 0, 4) + "     " + names[k] +
                             " min = " + I(any ? R.hmin[k] : 0, 4) + "     ");
  }
  fu::write_line(unit, " ");
  fu::write_line(unit, fixfmt::pad(t7 + "F000 = " + F(R.f000, 10, 3), 37) + "Scale = " + F(R.scale, 10, 3));
  fu::write_line(unit, " ");
  fu::write_line(unit, fixfmt::pad(t7 + "Density Max: " + F(R.rho_max, 12, 3), 37) + "Density Min: " + F(R.rho_min, 12, 3));
  fu::write_line(unit, fixfmt::pad(t7 + "Average Den: " + F(R.rho_mean, 12, 3), 37) + "  Sigma Den: " + F(R.rho_sigma, 12, 3));
  fu::write_line(unit, " ");
}

}  // namespace fourier
