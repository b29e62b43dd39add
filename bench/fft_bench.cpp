// The 3-D transform of the Fourier program beside FFTW's plan of the same transform (complex,
// double precision, in place), and a whole synthesis of a 128^3 map.
#include <complex>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "fourier/ksx_fft.h"
#include "fourier/run_driver.h"
#include "fourier/run_state.h"

namespace {

using KSX_FFT::Complex;

void fill(Complex* v, std::size_t n) {
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t i = 0; i < n; ++i) v[i] = {u(gen), u(gen)};
}

void BM_Fft3D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ksx::Array<Complex, 3> a(n, n, n);
  fill(a.data(), static_cast<std::size_t>(n) * n * n);
  int err = 0;
  for (auto _ : state) {
    KSX_FFT::Calc_FFT_3D(a, -1, err);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetLabel(std::to_string(n) + "^3");
}

void BM_Fftw3D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::size_t total = static_cast<std::size_t>(n) * n * n;
  fftw_complex* a = fftw_alloc_complex(total);
  fftw_plan plan = fftw_plan_dft_3d(n, n, n, a, a, FFTW_BACKWARD, FFTW_ESTIMATE);
  fill(reinterpret_cast<Complex*>(a), total);
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(a);
  }
  fftw_destroy_plan(plan);
  fftw_free(a);
  state.SetLabel(std::to_string(n) + "^3");
}

// A synthesis of 4000 reflections of P n m a on a 128^3 grid: placing the coefficients with
// their symmetry images, the inverse transform and the density.
void BM_Synthesis128(benchmark::State& state) {
  fourier::Init_Fourier_Defaults();
  fourier::Fourier_Run_Type& R = fourier::Fourier_Run;
  KSX_Crystal_Metrics::set_crystal_cell({32.0, 32.0, 32.0}, {90.0, 90.0, 90.0}, R.cell);
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", R.spg);
  std::mt19937 gen(2);
  std::uniform_real_distribution<double> u(0.0, 360.0);
  for (int h = 0; h < 20; ++h)
    for (int k = 0; k < 20; ++k)
      for (int l = 1; l <= 10; ++l) {
        fourier::Refl_Type r;
        r.hkl = {h, k, l};
        r.fobs = r.fcalc = 10.0;
        r.aux1 = 1.0;
        r.phase = u(gen);
        R.refl.push_back(r);
      }
  R.s_min = 0.0;
  R.s_max = 10.0;
  R.grid = {128, 128, 128};
  for (auto _ : state) {
    fourier::Calc_Density_FFT();
    benchmark::DoNotOptimize(R.rho.data());
  }
  state.SetLabel("128^3, " + std::to_string(R.refl.size()) + " reflections");
}

}  // namespace

BENCHMARK(BM_Fft3D)->Arg(96)->Arg(120)->Arg(128)->Arg(135)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fftw3D)->Arg(96)->Arg(120)->Arg(128)->Arg(135)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Synthesis128)->Unit(benchmark::kMillisecond);
