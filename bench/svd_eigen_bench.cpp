// Singular value decomposition and symmetric diagonalisation of random dense matrices.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "math/ksx_math_general.h"

namespace {

using namespace KSX_Math_General;

ksx::Matrix<double> random_general(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  ksx::Matrix<double> a(n, n);
  for (double& x : a) x = u(gen);
  return a;
}

ksx::Matrix<double> random_symmetric(int n, unsigned seed) {
  ksx::Matrix<double> a = random_general(n, seed);
  for (int j = 1; j <= n; ++j)
    for (int i = j + 1; i <= n; ++i) a(j, i) = a(i, j);
  return a;
}

// SVDcmp_dp of a random general n x n matrix (the copy of the input is part of each run).
void BM_SVDcmp_dp_general(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const ksx::Matrix<double> a0 = random_general(n, 1);
  std::vector<double> w(n);
  ksx::Matrix<double> v(n, n);
  for (auto _ : state) {
    ksx::Matrix<double> a = a0;
    SVDcmp_dp(a, w, v);
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(w.data());
  }
  if (MathGen_Error) state.SkipWithError(MathGen_Error_Text.c_str());
}

// Diagonalize_SYMM of a random symmetric n x n matrix, eigenvalues and eigenvectors.
void BM_Diagonalize_SYMM_vectors(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const ksx::Matrix<double> a = random_symmetric(n, 2);
  std::vector<double> values(n);
  ksx::Matrix<double> vectors(n, n);
  for (auto _ : state) {
    Diagonalize_SYMM(a, n, values, vectors);
    benchmark::DoNotOptimize(vectors.data());
  }
  if (MathGen_Error) state.SkipWithError(MathGen_Error_Text.c_str());
}

// Diagonalize_SYMM of a random symmetric n x n matrix, eigenvalues only.
void BM_Diagonalize_SYMM_values(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const ksx::Matrix<double> a = random_symmetric(n, 2);
  std::vector<double> values(n);
  for (auto _ : state) {
    Diagonalize_SYMM(a, n, values);
    benchmark::DoNotOptimize(values.data());
  }
  if (MathGen_Error) state.SkipWithError(MathGen_Error_Text.c_str());
}

BENCHMARK(BM_SVDcmp_dp_general)
    ->ArgName("order")
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Diagonalize_SYMM_vectors)
    ->ArgName("order")
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Diagonalize_SYMM_values)
    ->ArgName("order")
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond);

}  // namespace
