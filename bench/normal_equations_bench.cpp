// The solution of the normal equations (Solve_Normal_Eqs: shifts, inverse, condition number)
// alone at 50, 100, 500, 1000 and 2000 refined parameters, beside LAPACK's of the same system
// (Debian liblapack-dev, single-threaded, for this comparison only): the LU factorisation with
// partial pivoting, its solution and inverse (dgetrf, dgetrs, dgetri), and the Cholesky
// factorisation, solution and inverse (dpotrf, dpotrs, dpotri) that a symmetric positive
// definite matrix allows. The same LU and Cholesky steps again in OpenBLAS's single-threaded build
// (Debian libopenblas0-serial), loaded apart from the reference library so that both run in one
// binary; its rows are skipped when that build is not installed. The reference library's rows stop
// at 1000 parameters (at 2000 one of its iterations takes seconds). Each iteration starts from the
// same normal matrix; the Cholesky and LU ones copy it as the solver copies it into its work
// storage.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "math/ksx_array.h"
#include "tavrel/cycle/normal_equations.h"
#include "tavrel/job/refinement_job.h"

extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t trans_len);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork,
             int* info);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_len);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info, std::size_t uplo_len);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_len);
}

namespace {

using getrf_fn = void (*)(const int*, const int*, double*, const int*, int*, int*);
using getrs_fn = void (*)(const char*, const int*, const int*, const double*, const int*, const int*,
                          double*, const int*, int*, std::size_t);
using getri_fn = void (*)(const int*, double*, const int*, const int*, double*, const int*, int*);
using potrf_fn = void (*)(const char*, const int*, double*, const int*, int*, std::size_t);
using potrs_fn = void (*)(const char*, const int*, const int*, const double*, const int*, double*,
                          const int*, int*, std::size_t);
using potri_fn = void (*)(const char*, const int*, double*, const int*, int*, std::size_t);

// The routines of one LAPACK.
struct Lapack {
  getrf_fn getrf = nullptr;
  getrs_fn getrs = nullptr;
  getri_fn getri = nullptr;
  potrf_fn potrf = nullptr;
  potrs_fn potrs = nullptr;
  potri_fn potri = nullptr;
};

const Lapack reference_lapack{dgetrf_, dgetrs_, dgetri_, dpotrf_, dpotrs_, dpotri_};

// OpenBLAS's serial build, its own symbols bound first (the reference BLAS is loaded too); null
// members when it is not there.
const Lapack& openblas_lapack() {
  static const Lapack l = [] {
    Lapack r;
#ifdef KSX_OPENBLAS_SERIAL
    void* h = dlopen(KSX_OPENBLAS_SERIAL, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (h == nullptr) return r;
    r.getrf = reinterpret_cast<getrf_fn>(dlsym(h, "dgetrf_"));
    r.getrs = reinterpret_cast<getrs_fn>(dlsym(h, "dgetrs_"));
    r.getri = reinterpret_cast<getri_fn>(dlsym(h, "dgetri_"));
    r.potrf = reinterpret_cast<potrf_fn>(dlsym(h, "dpotrf_"));
    r.potrs = reinterpret_cast<potrs_fn>(dlsym(h, "dpotrs_"));
    r.potri = reinterpret_cast<potri_fn>(dlsym(h, "dpotri_"));
    if (!r.getrf || !r.getrs || !r.getri || !r.potrf || !r.potrs || !r.potri) r = Lapack{};
#endif
    return r;
  }();
  return l;
}

// A normal matrix G'G of 2P rows of derivatives of P parameters of scales 1e-2 to 1e2, and a
// right-hand side, by columns. Built once for each size (the product is O(P^3): about 10 s at
// 1000 parameters if every trial of a benchmark built it again) and kept for the process; G is
// held by columns so that the product runs along contiguous storage.
struct System {
  std::vector<double> a, b;
};
System build_normal_system(int n) {
  const auto N = static_cast<std::size_t>(n);
  const std::size_t rows = 2 * N;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> scale(N), g(rows * N);  // g[j * rows + r]: row r, column j
  for (auto& s : scale) s = std::pow(10.0, 2.0 * u(gen));
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t j = 0; j < N; ++j) g[j * rows + r] = (u(gen) + (r % N == j ? 2.0 : 0.0)) * scale[j];
  System s;
  s.a.assign(N * N, 0.0);
  s.b.resize(N);
  for (std::size_t i = 0; i < N; ++i) {
    s.b[i] = u(gen) * scale[i];
    const double* gi = g.data() + i * rows;
    for (std::size_t j = 0; j <= i; ++j) {
      const double* gj = g.data() + j * rows;
      double e = 0.0;
      for (std::size_t r = 0; r < rows; ++r) e += gi[r] * gj[r];
      s.a[j * N + i] = s.a[i * N + j] = e;
    }
  }
  return s;
}
const System& normal_system(int n) {
  static std::map<int, System> built;
  auto it = built.find(n);
  if (it == built.end()) it = built.emplace(n, build_normal_system(n)).first;
  return it->second;
}

void set_counters(benchmark::State& state, int n) {
  // The flops of a Gauss-Jordan inverse with its solution (2 P^3).
  state.counters["gflops_gj"] = benchmark::Counter(2.0 * n * n * static_cast<double>(n) * 1e-9,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Solve_Normal_Eqs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const System& s = normal_system(n);
  ksx::Array<double, 2> A(n, n);
  ksx::Array<double, 1> b(n);
  auto& J = tavrel::job::Current();
  for (auto _ : state) {
    std::copy(s.a.begin(), s.a.end(), A.data());
    std::copy(s.b.begin(), s.b.end(), b.data());
    double cond = 0.0;
    int singular = 0;
    tavrel::Solve_Normal_Eqs(J, A, b, n, cond, singular);
    if (singular != 0) state.SkipWithError("singular");
    benchmark::DoNotOptimize(A.data());
    benchmark::DoNotOptimize(b.data());
  }
  set_counters(state, n);
}

void lu_solve_inverse(benchmark::State& state, const Lapack& l) {
  if (l.getrf == nullptr) return state.SkipWithError("OpenBLAS (libopenblas0-serial) is not installed");
  const int n = static_cast<int>(state.range(0));
  const System& s = normal_system(n);
  std::vector<double> a(s.a.size()), b(s.b.size()), work(static_cast<std::size_t>(64 * n));
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  const int one = 1, lwork = 64 * n;
  for (auto _ : state) {
    std::copy(s.a.begin(), s.a.end(), a.begin());
    std::copy(s.b.begin(), s.b.end(), b.begin());
    int info = 0;
    l.getrf(&n, &n, a.data(), &n, ipiv.data(), &info);
    l.getrs("N", &n, &one, a.data(), &n, ipiv.data(), b.data(), &n, &info, 1);
    l.getri(&n, a.data(), &n, ipiv.data(), work.data(), &lwork, &info);
    if (info != 0) state.SkipWithError("singular");
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
  }
  set_counters(state, n);
}

void cholesky_solve_inverse(benchmark::State& state, const Lapack& l) {
  if (l.potrf == nullptr) return state.SkipWithError("OpenBLAS (libopenblas0-serial) is not installed");
  const int n = static_cast<int>(state.range(0));
  const System& s = normal_system(n);
  std::vector<double> a(s.a.size()), b(s.b.size());
  const int one = 1;
  for (auto _ : state) {
    std::copy(s.a.begin(), s.a.end(), a.begin());
    std::copy(s.b.begin(), s.b.end(), b.begin());
    int info = 0;
    l.potrf("L", &n, a.data(), &n, &info, 1);
    l.potrs("L", &n, &one, a.data(), &n, b.data(), &n, &info, 1);
    l.potri("L", &n, a.data(), &n, &info, 1);
    if (info != 0) state.SkipWithError("not positive definite");
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
  }
  set_counters(state, n);
}

void BM_Lapack_LU_Solve_Inverse(benchmark::State& state) { lu_solve_inverse(state, reference_lapack); }
void BM_Lapack_Cholesky_Solve_Inverse(benchmark::State& state) { cholesky_solve_inverse(state, reference_lapack); }
void BM_OpenBLAS_LU_Solve_Inverse(benchmark::State& state) { lu_solve_inverse(state, openblas_lapack()); }
void BM_OpenBLAS_Cholesky_Solve_Inverse(benchmark::State& state) {
  cholesky_solve_inverse(state, openblas_lapack());
}

BENCHMARK(BM_Solve_Normal_Eqs)->ArgName("parameters")->Arg(50)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lapack_LU_Solve_Inverse)->ArgName("parameters")->Arg(50)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lapack_Cholesky_Solve_Inverse)->ArgName("parameters")->Arg(50)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBLAS_LU_Solve_Inverse)->ArgName("parameters")->Arg(50)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBLAS_Cholesky_Solve_Inverse)->ArgName("parameters")->Arg(50)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
