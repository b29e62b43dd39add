// Calc_Profile_Function per profile point: the pseudo-Voigt (code 5) and the TCH pseudo-Voigt
// with axial-divergence asymmetry (code 7, with the correction on and off), over 10^5 points
// (100 reflections from 10 to 150 degrees, 1000 points each over +-1 degree around the peak);
// the exponential of the profile loops over one window's Gaussian exponents.
#include <benchmark/benchmark.h>

#include <vector>

#include "tavrel/cycle/profile_functions.h"

namespace {

using namespace tavrel;

constexpr int reflections = 100;
constexpr int points_per_reflection = 1000;
constexpr int pattern = 1;

void run_code(benchmark::State& state, int code, bool asym) {
  auto& J = tavrel::job::Current();
  Profile_Context_Type& c = J.Cycle.Profile_Context;
  c.Cur_Phase = 1;
  c.Asym_On = asym;
  c.Hps_On = false;
  c.Asym_SL = 0.02;
  c.Asym_DL = 0.03;
  J.Cycle.Peak_Eta(1, pattern) = 0.4;
  for (auto _ : state) {
    double sum = 0.0;
    for (int r = 0; r < reflections; ++r) {
      const double peak = 10.0 + 1.4 * r;
      c.Fwhm = 0.08 + 0.0005 * r;
      c.Two_Theta_Peak = peak;
      for (int i = 0; i < points_per_reflection; ++i) {
        const double x = peak - 1.0 + 0.002 * i;
        c.Two_Theta = x;
        c.Delta = x - peak;
        const double u = c.Delta / c.Fwhm;
        sum += Calc_Profile_Function(J, pattern, code, u * u, peak) + c.Dln_Dx2 + c.Dprof_D2theta;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * reflections * points_per_reflection);
}

void BM_Calc_Profile_Function_code5_1e5_points(benchmark::State& state) {
  run_code(state, 5, false);
}
BENCHMARK(BM_Calc_Profile_Function_code5_1e5_points)->Unit(benchmark::kMicrosecond);

void BM_Calc_Profile_Function_code7_axial_divergence_1e5_points(benchmark::State& state) {
  run_code(state, 7, true);
}
BENCHMARK(BM_Calc_Profile_Function_code7_axial_divergence_1e5_points)->Unit(benchmark::kMicrosecond);

void BM_Calc_Profile_Function_code7_no_asymmetry_1e5_points(benchmark::State& state) {
  run_code(state, 7, false);
}
BENCHMARK(BM_Calc_Profile_Function_code7_no_asymmetry_1e5_points)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The exponential of the profile loops over the Gaussian exponents of one reflection's window
// (-4 ln2 x^2 for x over +-3 half widths), of 20 and of 128 points.
void BM_fast_exp_n_window(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<double> x(n), y(n);
  for (std::size_t a = 0; a < n; ++a) {
    const double u = -3.0 + 6.0 * static_cast<double>(a) / static_cast<double>(n);
    x[a] = -2.772588722239781 * u * u;
  }
  for (auto _ : state) {
    tavrel::fast_exp_n(x.data(), y.data(), n);
    benchmark::DoNotOptimize(y.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}
BENCHMARK(BM_fast_exp_n_window)->Arg(20)->Arg(128);

}  // namespace
