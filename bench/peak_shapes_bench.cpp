// Peak shapes over 10^6 profile points: the pseudo-Voigt with axial-divergence asymmetry and the
// back-to-back exponential and Ikeda-Carpenter time-of-flight shapes, each with its derivative
// vector.
#include <benchmark/benchmark.h>

#include <array>

#include "refine_support/ksx_powderprofiles_finger.h"
#include "refine_support/tof_profiles.h"

namespace {

constexpr int reflections = 1000;
constexpr int points_per_reflection = 1000;  // 10^6 points in all

// prof_val with asymmetry for 1000 reflections from 5 to 155 degrees, 1000 points each over
// +-1 degree around the peak: the geometry is recomputed once per reflection.
void BM_prof_val_axial_divergence_1e6_points(benchmark::State& state) {
  using namespace KSX_PowderProfiles_Finger;
  if (!tables_ready) init_prof_val();
  for (auto _ : state) {
    double sum = 0.0;
    for (int r = 0; r < reflections; ++r) {
      const double tt0 = 5.0 + 0.15 * r;
      for (int i = 0; i < points_per_reflection; ++i) {
        const double tt = tt0 - 1.0 + 0.002 * i;
        double dt = 0.0, dg = 0.0, de = 0.0, ds = 0.0, dd = 0.0, p = 0.0;
        prof_val(0.4, 0.08, 0.02, 0.03, tt, tt0, dt, dg, de, ds, dd, p, true, false);
        sum += p + dt + dg + de + ds + dd;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * reflections * points_per_reflection);
}
BENCHMARK(BM_prof_val_axial_divergence_1e6_points)->Unit(benchmark::kMillisecond);

// tof_jorgensen_vondreele at 10^6 points (1000 reflections of 1000 points over -60..+240 us),
// with derivatives; range(0) = 1 adds the Lorentzian part.
void BM_tof_jorgensen_vondreele_1e6_points(benchmark::State& state) {
  using namespace tof_profiles;
  with_lorentzian = state.range(0) != 0;
  for (auto _ : state) {
    double sum = 0.0;
    for (int r = 0; r < reflections; ++r) {
      const double alpha = 0.2 + 0.0005 * r;
      const double beta = 0.03 + 0.00002 * r;
      const double fwhm = 8.0 + 0.02 * r;
      for (int i = 0; i < points_per_reflection; ++i) {
        const double dt = -60.0 + 0.3 * i;
        double p = 0.0;
        std::array<double, 6> d{};
        tof_jorgensen_vondreele(dt, alpha, beta, fwhm, 0.3, p, &d);
        sum += p + d[0] + d[2] + d[4];
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * reflections * points_per_reflection);
}
BENCHMARK(BM_tof_jorgensen_vondreele_1e6_points)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// tof_ikeda_carpenter at 10^6 points (1000 reflections of 1000 points over -60..+240 us, the
// switch fraction R about 0.4), with derivatives; range(0) = 1 adds the Lorentzian part.
void BM_tof_ikeda_carpenter_1e6_points(benchmark::State& state) {
  using namespace tof_profiles;
  with_lorentzian = state.range(0) != 0;
  for (auto _ : state) {
    double sum = 0.0;
    for (int r = 0; r < reflections; ++r) {
      const double alpha = 0.2 + 0.0005 * r;
      const double beta = 0.03 + 0.00002 * r;
      const double fwhm = 8.0 + 0.02 * r;
      const double lambda = 1.0 + 0.002 * r;
      for (int i = 0; i < points_per_reflection; ++i) {
        const double dt = -60.0 + 0.3 * i;
        double p = 0.0;
        std::array<double, 7> d{};
        tof_ikeda_carpenter(dt, lambda, alpha, beta, fwhm, 0.3, 40.0, 1.0, p, &d);
        sum += p + d[0] + d[1] + d[2] + d[4] + d[6];
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * reflections * points_per_reflection);
}
BENCHMARK(BM_tof_ikeda_carpenter_1e6_points)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
