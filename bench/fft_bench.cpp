// The Fourier program's transforms beside FFTW's measured plans of the same transforms (complex,
// double precision, in place): 3-D maps, 1-D powers of two and a prime, and a whole synthesis of
// a 128^3 map. FFTW plans with FFTW_MEASURE (its estimated plan of a 256^3 map is several times
// slower than its best), before the timed loop; planning overwrites the array, which is filled
// afterwards.
#include <complex>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "fourier/ksx_fft.h"
#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "math/ksx_math_fft.h"

namespace {

using KSX_FFT::Complex;

void fill(Complex* v, std::size_t n) {
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::size_t i = 0; i < n; ++i) v[i] = {u(gen), u(gen)};
}

// Each 3-D iteration transforms the same random map, refilled outside the timing: transforming
// the result again would shrink (or, unnormalised, grow) the values by n^3 each time until they
// turned subnormal, and every operation on them became many times slower.
void BM_Fft3D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ksx::Array<Complex, 3> a(n, n, n);
  int err = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fill(a.data(), static_cast<std::size_t>(n) * n * n);
    state.ResumeTiming();
    KSX_FFT::Calc_FFT_3D(a, -1, err);
    benchmark::DoNotOptimize(a.data());
  }
  if (err != 0) state.SkipWithError("the 3-D transform refused the size");
  state.SetLabel(std::to_string(n) + "^3");
}

void BM_Fftw3D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::size_t total = static_cast<std::size_t>(n) * n * n;
  fftw_complex* a = fftw_alloc_complex(total);
  fftw_plan plan = fftw_plan_dft_3d(n, n, n, a, a, FFTW_BACKWARD, FFTW_MEASURE);
  for (auto _ : state) {
    state.PauseTiming();
    fill(reinterpret_cast<Complex*>(a), total);
    state.ResumeTiming();
    fftw_execute(plan);
    benchmark::DoNotOptimize(a);
  }
  fftw_destroy_plan(plan);
  fftw_free(a);
  state.SetLabel(std::to_string(n) + "^3");
}

// FFTW's forward and backward plans of n values in place, the pair divided by n as the inverse
// routines of this suite divide.
struct Fftw_Pair {
  explicit Fftw_Pair(std::size_t size) : n(size), a(fftw_alloc_complex(size)) {
    forward = fftw_plan_dft_1d(static_cast<int>(n), a, a, FFTW_FORWARD, FFTW_MEASURE);
    backward = fftw_plan_dft_1d(static_cast<int>(n), a, a, FFTW_BACKWARD, FFTW_MEASURE);
    fill(reinterpret_cast<Complex*>(a), n);
  }
  ~Fftw_Pair() {
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    fftw_free(a);
  }
  void round_trip() {
    fftw_execute(forward);
    fftw_execute(backward);
    const double inv = 1.0 / static_cast<double>(n);
    Complex* v = reinterpret_cast<Complex*>(a);
    for (std::size_t i = 0; i < n; ++i) v[i] *= inv;
  }
  std::size_t n;
  fftw_complex* a;
  fftw_plan forward, backward;
};

// A forward and an inverse transform of 2^k values (Split_Radix_FFT), and FFTW's; the pair keeps
// the values bounded from one iteration to the next.
void BM_Fft1D(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<Complex> a(n);
  fill(a.data(), n);
  for (auto _ : state) {
    KSX_FFT::Split_Radix_FFT(a);
    KSX_FFT::Split_Radix_FFT(a, "INV");
    benchmark::DoNotOptimize(a.data());
  }
  state.SetLabel(std::to_string(n));
}

void BM_Fftw1D(benchmark::State& state) {
  Fftw_Pair f(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    f.round_trip();
    benchmark::DoNotOptimize(f.a);
  }
  state.SetLabel(std::to_string(f.n));
}

// The same pair for a prime length (the chirp convolution), through the N-dimensional routine.
void BM_FftPrime1D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Complex> a(static_cast<std::size_t>(n));
  fill(a.data(), a.size());
  int status = 0;
  for (auto _ : state) {
    KSX_FFT::Mixed_Radix_FFT_ND(a, {n}, std::nullopt, false, &status);
    KSX_FFT::Mixed_Radix_FFT_ND(a, {n}, std::nullopt, true, &status);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetLabel(std::to_string(n));
}

void BM_FftwPrime1D(benchmark::State& state) {
  Fftw_Pair f(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    f.round_trip();
    benchmark::DoNotOptimize(f.a);
  }
  state.SetLabel(std::to_string(f.n));
}

// The library's radix-2 complex transform, both signs in turn and divided by n.
void BM_MathFft1D(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Complex> a(static_cast<std::size_t>(n));
  fill(a.data(), a.size());
  for (auto _ : state) {
    KSX_Math_FFT::fourier(reinterpret_cast<double*>(a.data()), n, -1);
    KSX_Math_FFT::fourier(reinterpret_cast<double*>(a.data()), n, 1);
    for (Complex& v : a) v *= 1.0 / n;
    benchmark::DoNotOptimize(a.data());
  }
  state.SetLabel(std::to_string(n));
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

// 3-D sizes of maps: the 3-D transform takes powers of two a side, as the program's grids are.
#define KSX_FFT_3D_SIZES ->Arg(32)->Arg(64)->Arg(128)->Arg(256)
BENCHMARK(BM_Fft3D) KSX_FFT_3D_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fftw3D) KSX_FFT_3D_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fft1D)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fftw1D)->RangeMultiplier(2)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MathFft1D)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftPrime1D)->Arg(1009)->Arg(65537)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwPrime1D)->Arg(1009)->Arg(65537)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Synthesis128)->Unit(benchmark::kMillisecond);
