// The transforms of KSX_Math_FFT. The engine: self-sorting (Stockham) mixed-radix passes over a
// block of independent lines stored side by side ([n][width], the lines fastest), and Bluestein's
// algorithm for lengths with a prime factor above 13; plans are built once per length and sign.
// The butterflies of the radices up to 5 hold one complex value per SSE2 register.
// The real transform keeps its own unpacking, positions counted from 1 as in its formulas: d[i]
// is position i, its twiddle factors following a recurrence in double precision.
#include "math/ksx_math_fft.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace KSX_Math_FFT {

using Complex = std::complex<double>;


namespace {

constexpr double Pi = 3.14159265358979323846264338327950288;

// Complex products written out, so that no library call for infinite operands is made.
inline Complex mul(const Complex& a, const Complex& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// exp(i * 2 pi * k / n) for the integer k, reduced first so that large k lose no accuracy.
Complex unit_root(long long k, long long n, int sign) {
  k %= n;
  if (k < 0) k += n;
  const double a = 2.0 * Pi * static_cast<double>(k) / static_cast<double>(n);
  return {std::cos(a), sign * std::sin(a)};
}

// One complex value in an SSE2 register (real part low). Every operation below rounds exactly as
// the scalar complex arithmetic written out part by part: the same products and sums, in the same
// order, the negations and sign factors exact.
using V = __m128d;
inline V ld(const Complex* p) { return _mm_loadu_pd(reinterpret_cast<const double*>(p)); }
inline void st(Complex* p, V v) { _mm_storeu_pd(reinterpret_cast<double*>(p), v); }
inline V add(V a, V b) { return _mm_add_pd(a, b); }
inline V sub(V a, V b) { return _mm_sub_pd(a, b); }
inline V scale(V a, V f) { return _mm_mul_pd(a, f); }
// i f a = (-f Im a, f Re a) for the real f, given as the register (-f, f).
inline V rot(V a, V f) { return _mm_mul_pd(_mm_shuffle_pd(a, a, 1), f); }
// A twiddle factor w held as (Re w, Re w) and (-Im w, Im w), so that a product takes two
// multiplications, a shuffle and an addition. The factors are finite: flipping the sign bit is
// the exact negation.
struct Twiddle {
  V re, im;
};
inline Twiddle split_twiddle(const Complex& t) {
  const V w = ld(&t);
  return {_mm_unpacklo_pd(w, w), _mm_xor_pd(_mm_unpackhi_pd(w, w), _mm_set_pd(0.0, -0.0))};
}
// a w: (Re a Re w + Im a (-Im w), Im a Re w + Re a Im w).
inline V twiddle(V a, Twiddle w) { return _mm_add_pd(_mm_mul_pd(a, w.re), _mm_mul_pd(_mm_shuffle_pd(a, a, 1), w.im)); }

struct Pass {
  int radix = 0;
  int m = 0;                // length of the sub-transforms that follow
  std::vector<Complex> tw;  // tw[p * (radix - 1) + u - 1] = w^(p u), w = exp(sign 2 pi i / (radix m))
  std::vector<Twiddle> split;  // the same factors split, for radices up to 5 and short tables
  std::vector<Complex> roots;  // exp(sign 2 pi i k / radix) for the direct sums
};

// The split factors take twice the memory: a long table (the first passes of a long line, where
// every butterfly has its own factors) is split as it is read, which costs less than reading
// the larger table from memory.
constexpr std::size_t Max_Split_Table = 2048;

// The tables are taken into locals once per pass: the stores of the results may alias anything,
// and would otherwise force the vectors' pointers to be reloaded for every group.
struct Twiddle_Table {
  const Twiddle* split;
  const Complex* tw;
  Twiddle operator[](std::size_t i) const { return split ? split[i] : split_twiddle(tw[i]); }
};
inline Twiddle_Table twiddle_table(const Pass& ps) {
  return {ps.split.empty() ? nullptr : ps.split.data(), ps.tw.data()};
}

struct Line_Plan {
  int n = 1;
  int sign = 1;
  bool chirp_method = false;
  std::vector<Pass> passes;
  // Bluestein: chirp c_j = exp(sign pi i j^2 / n), the transform of the conjugate chirp on M
  // points, and the plans of the convolution.
  int M = 0;
  std::vector<Complex> chirp;
  std::vector<Complex> kernel;
  std::unique_ptr<Line_Plan> forward, backward;
};

std::unique_ptr<Line_Plan> make_plan(int n, int sign);
void run_passes(const Line_Plan& plan, Complex* x, Complex* y, int width, double scale = 1.0);

void factor_passes(Line_Plan& plan) {
  std::vector<int> radices;
  int rest = plan.n;
  while (rest % 4 == 0) radices.push_back(4), rest /= 4;
  while (rest % 2 == 0) radices.push_back(2), rest /= 2;
  for (int r : {3, 5, 7, 11, 13})
    while (rest % r == 0) radices.push_back(r), rest /= r;
  if (rest != 1) {
    plan.chirp_method = true;
    return;
  }
  int len = plan.n;
  for (int r : radices) {
    Pass p;
    p.radix = r;
    p.m = len / r;
    p.tw.resize(static_cast<std::size_t>(p.m) * (r - 1));
    for (int q = 0; q < p.m; ++q)
      for (int u = 1; u < r; ++u)
        p.tw[static_cast<std::size_t>(q) * (r - 1) + u - 1] = unit_root(static_cast<long long>(q) * u, len, plan.sign);
    if (r <= 5 && p.tw.size() <= Max_Split_Table) {
      p.split.reserve(p.tw.size());
      for (const Complex& t : p.tw) p.split.push_back(split_twiddle(t));
    }
    if (r > 5) {
      p.roots.resize(r);
      for (int k = 0; k < r; ++k) p.roots[k] = unit_root(k, r, plan.sign);
    }
    plan.passes.push_back(std::move(p));
    len /= r;
  }
}

std::unique_ptr<Line_Plan> make_plan(int n, int sign) {
  auto plan = std::make_unique<Line_Plan>();
  plan->n = n;
  plan->sign = sign;
  factor_passes(*plan);
  if (plan->chirp_method) {
    int M = 1;
    while (M < 2 * n - 1) M *= 2;
    plan->M = M;
    plan->chirp.resize(n);
    const long long two_n = 2LL * n;
    for (int j = 0; j < n; ++j) {
      const long long q = (static_cast<long long>(j) * j) % two_n;
      const double a = Pi * static_cast<double>(q) / static_cast<double>(n);
      plan->chirp[j] = {std::cos(a), sign * std::sin(a)};
    }
    plan->forward = make_plan(M, -1);
    plan->backward = make_plan(M, +1);
    std::vector<Complex> b(M, Complex{});
    for (int j = 0; j < n; ++j) {
      b[j] = std::conj(plan->chirp[j]);
      if (j > 0) b[M - j] = b[j];
    }
    std::vector<Complex> scratch(static_cast<std::size_t>(M));
    // The kernel is stored already divided by M, the normalisation of the convolution.
    run_passes(*plan->forward, b.data(), scratch.data(), 1);
    for (Complex& v : b) v /= static_cast<double>(M);
    plan->kernel = std::move(b);
  }
  return plan;
}

// The plan of a length and sign, built once and then shared read-only by every caller.
// A long series of different lengths drops the plans kept so far; callers still holding one keep
// it alive.
std::shared_ptr<const Line_Plan> cached_plan(int n, int sign) {
  static std::map<std::pair<int, int>, std::shared_ptr<const Line_Plan>> plans;
  auto found = plans.find({n, sign});
  if (found != plans.end()) return found->second;
  if (plans.size() >= 64) plans.clear();
  std::shared_ptr<const Line_Plan> plan = make_plan(n, sign);
  plans.emplace(std::make_pair(n, sign), plan);
  return plan;
}

// Work space kept between calls so that a transform allocates nothing once
// the largest size has been met.
Complex* work_space(int which, std::size_t size) {
  static std::vector<Complex> spaces[3];
  std::vector<Complex>& v = spaces[which];
  if (v.size() < size) {
    v.clear();
    v.shrink_to_fit();
    v.resize(size);
  }
  return v.data();
}

// How a pass writes its results: as they are, or both parts multiplied by a real factor (the
// normalisation of an inverse transform, made as the last pass writes instead of in a sweep of
// its own over the whole array).
struct Store_As_Is {
  void operator()(Complex* p, V v) const { st(p, v); }
};
struct Store_Scaled {
  V f;
  void operator()(Complex* p, V v) const { st(p, _mm_mul_pd(v, f)); }
};

// One radix pass from x to y over `s` interleaved values per element (s = lines times the
// radices already applied); the elements of x are xs apart and those of y ys apart (both s
// within a buffer, the row length of an array read or written in place). With m = 1 (the last
// pass) x and y may be the same buffer: each butterfly reads all its values before it writes.
template <class Store>
void radix_pass(const Pass& ps, int sign, const Complex* x, std::size_t xs, Complex* y, std::size_t ys,
                std::size_t s, Store put) {
  const int r = ps.radix;
  const std::size_t m = static_cast<std::size_t>(ps.m);
  const double sg = static_cast<double>(sign);
  const V i_sign = _mm_set_pd(sg, -sg);
  const Twiddle_Table tws = twiddle_table(ps);
  switch (r) {
    case 2:
      for (std::size_t p = 0; p < m; ++p) {
        const Twiddle w1 = tws[p];
        const Complex* x0 = x + xs * p;
        const Complex* x1 = x + xs * (p + m);
        Complex* y0 = y + ys * (2 * p);
        Complex* y1 = y0 + ys;
        for (std::size_t q = 0; q < s; ++q) {
          const V a = ld(x0 + q), b = ld(x1 + q);
          put(y0 + q, add(a, b));
          put(y1 + q, twiddle(sub(a, b), w1));
        }
      }
      break;
    case 4:
      for (std::size_t p = 0; p < m; ++p) {
        // Copied once per group of butterflies that share them: stores through the outputs could
        // otherwise alias the table and force a reload for every butterfly.
        const Twiddle w1 = tws[3 * p], w2 = tws[3 * p + 1], w3 = tws[3 * p + 2];
        const Complex* x0 = x + xs * p;
        const Complex* x1 = x + xs * (p + m);
        const Complex* x2 = x + xs * (p + 2 * m);
        const Complex* x3 = x + xs * (p + 3 * m);
        Complex* y0 = y + ys * (4 * p);
        Complex* y1 = y0 + ys;
        Complex* y2 = y1 + ys;
        Complex* y3 = y2 + ys;
        if (p == 0) {
          for (std::size_t q = 0; q < s; ++q) {
            const V a0 = ld(x0 + q), a1 = ld(x1 + q), a2 = ld(x2 + q), a3 = ld(x3 + q);
            const V s02 = add(a0, a2), d02 = sub(a0, a2), s13 = add(a1, a3), d13 = rot(sub(a1, a3), i_sign);
            put(y0 + q, add(s02, s13));
            put(y1 + q, add(d02, d13));
            put(y2 + q, sub(s02, s13));
            put(y3 + q, sub(d02, d13));
          }
          continue;
        }
        for (std::size_t q = 0; q < s; ++q) {
          const V a0 = ld(x0 + q), a1 = ld(x1 + q), a2 = ld(x2 + q), a3 = ld(x3 + q);
          const V s02 = add(a0, a2), d02 = sub(a0, a2), s13 = add(a1, a3), d13 = rot(sub(a1, a3), i_sign);
          put(y0 + q, add(s02, s13));
          put(y1 + q, twiddle(add(d02, d13), w1));
          put(y2 + q, twiddle(sub(s02, s13), w2));
          put(y3 + q, twiddle(sub(d02, d13), w3));
        }
      }
      break;
    case 3: {
      const double h = sg * 0.86602540378443864676372317075294;  // sin 120 degrees
      const V i_h = _mm_set_pd(h, -h), half = _mm_set1_pd(0.5);
      for (std::size_t p = 0; p < m; ++p) {
        const Twiddle w1 = tws[2 * p], w2 = tws[2 * p + 1];
        const Complex* x0 = x + xs * p;
        const Complex* x1 = x + xs * (p + m);
        const Complex* x2 = x + xs * (p + 2 * m);
        Complex* y0 = y + ys * (3 * p);
        Complex* y1 = y0 + ys;
        Complex* y2 = y1 + ys;
        for (std::size_t q = 0; q < s; ++q) {
          const V a0 = ld(x0 + q), a1 = ld(x1 + q), a2 = ld(x2 + q);
          const V t1 = add(a1, a2);
          const V t2 = sub(a0, scale(t1, half));
          const V t3 = rot(sub(a1, a2), i_h);
          put(y0 + q, add(a0, t1));
          put(y1 + q, twiddle(add(t2, t3), w1));
          put(y2 + q, twiddle(sub(t2, t3), w2));
        }
      }
      break;
    }
    case 5: {
      const V c1 = _mm_set1_pd(0.30901699437494742410229341718282);   // cos 72
      const V c2 = _mm_set1_pd(-0.80901699437494742410229341718282);  // cos 144
      const V s1 = _mm_set1_pd(sg * 0.95105651629515357211643933337938);
      const V s2 = _mm_set1_pd(sg * 0.58778525229247312916870595463907);
      const V i_one = _mm_set_pd(1.0, -1.0);
      for (std::size_t p = 0; p < m; ++p) {
        const Twiddle w1 = tws[4 * p], w2 = tws[4 * p + 1], w3 = tws[4 * p + 2], w4 = tws[4 * p + 3];
        const Complex* x0 = x + xs * p;
        Complex* y0 = y + ys * (5 * p);
        for (std::size_t q = 0; q < s; ++q) {
          const V a0 = ld(x0 + q), a1 = ld(x0 + q + xs * m), a2 = ld(x0 + q + 2 * xs * m), a3 = ld(x0 + q + 3 * xs * m),
                  a4 = ld(x0 + q + 4 * xs * m);
          const V t1 = add(a1, a4), t2 = add(a2, a3), t3 = sub(a1, a4), t4 = sub(a2, a3);
          const V m1 = add(add(a0, scale(t1, c1)), scale(t2, c2)), m2 = add(add(a0, scale(t1, c2)), scale(t2, c1));
          const V n1 = add(scale(t3, s1), scale(t4, s2)), n2 = sub(scale(t3, s2), scale(t4, s1));
          const V r1 = rot(n1, i_one), r2 = rot(n2, i_one);
          put(y0 + q, add(add(a0, t1), t2));
          put(y0 + q + ys, twiddle(add(m1, r1), w1));
          put(y0 + q + 2 * ys, twiddle(add(m2, r2), w2));
          put(y0 + q + 3 * ys, twiddle(sub(m2, r2), w3));
          put(y0 + q + 4 * ys, twiddle(sub(m1, r1), w4));
        }
      }
      break;
    }
    default: {
      std::vector<Complex> a(r);
      for (std::size_t p = 0; p < m; ++p) {
        const Complex* tw = &ps.tw[(r - 1) * p];
        for (std::size_t q = 0; q < s; ++q) {
          for (int t = 0; t < r; ++t) a[t] = x[q + xs * (p + t * m)];
          for (int u = 0; u < r; ++u) {
            Complex b{};
            for (int t = 0; t < r; ++t) b += mul(a[t], ps.roots[(t * u) % r]);
            const Complex out = u == 0 ? b : mul(b, tw[u - 1]);
            put(y + q + ys * (r * p + u), ld(&out));
          }
        }
      }
    }
  }
}

// A pass that writes its results multiplied by `scale` (as they are when it is 1).
void radix_pass_scaled(const Pass& ps, int sign, const Complex* x, std::size_t xs, Complex* y, std::size_t ys,
                       std::size_t s, double scale) {
  if (scale == 1.0)
    radix_pass(ps, sign, x, xs, y, ys, s, Store_As_Is{});
  else
    radix_pass(ps, sign, x, xs, y, ys, s, Store_Scaled{_mm_set1_pd(scale)});
}

// Transforms the `width` lines of x ([n][width], lines fastest) through the passes, the results
// multiplied by `scale`; y is scratch of the same size. The result ends in x.
void run_passes(const Line_Plan& plan, Complex* x, Complex* y, int width, double scale) {
  const std::size_t count = plan.passes.size();
  std::size_t s = static_cast<std::size_t>(width);
  Complex* from = x;
  Complex* to = y;
  for (std::size_t k = 0; k < count; ++k) {
    const Pass& ps = plan.passes[k];
    // After an even number of passes the values are back in x: an odd count runs its last pass
    // in place there.
    if (k + 1 == count && count % 2 == 1) to = from;
    if (k + 1 == count)
      radix_pass_scaled(ps, plan.sign, from, s, to, s, s, scale);
    else
      radix_pass(ps, plan.sign, from, s, to, s, s, Store_As_Is{});
    s *= static_cast<std::size_t>(ps.radix);
    std::swap(from, to);
  }
}

// Transforms the w columns c0 .. c0 + w - 1 of the n rows of `rows` (row length `inner`) where
// they are, the results multiplied by `scale`: the first pass reads the rows, the last writes
// them, the passes between run over the buffers a and b (n w values each).
void run_passes_in_rows(const Line_Plan& plan, Complex* rows, std::size_t inner, std::size_t w, Complex* a,
                        Complex* b, double scale) {
  const std::size_t count = plan.passes.size();
  const std::size_t n = static_cast<std::size_t>(plan.n);
  const Complex* from = rows;
  std::size_t from_stride = inner;
  std::size_t s = w;
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const Pass& ps = plan.passes[k];
    radix_pass(ps, plan.sign, from, from_stride, a, s, s, Store_As_Is{});
    s *= static_cast<std::size_t>(ps.radix);
    from = a;
    from_stride = s;
    std::swap(a, b);
  }
  // The last pass (m = 1): the values q = l + w k of its input are row k, column l of the result
  // before its own factor, so it runs once per k over the w columns.
  const Pass& last = plan.passes[count - 1];
  const std::size_t rows_per_u = n / static_cast<std::size_t>(last.radix);
  for (std::size_t k = 0; k < s / w; ++k)
    radix_pass_scaled(last, plan.sign, from + k * w, from_stride, rows + k * inner, rows_per_u * inner, w, scale);
}

// v times the real factor, v itself when it is 1.
inline Complex scaled(const Complex& v, double scale) { return scale == 1.0 ? v : v * scale; }

// Bluestein: X_k = c_k sum_j (x_j c_j) conj(c_{k-j}), the sum a cyclic convolution on M points;
// a and scratch hold M values each. The results are multiplied by `scale`.
void chirp_line(const Line_Plan& plan, Complex* line, std::size_t stride, Complex* a, Complex* scratch,
                double scale) {
  const int n = plan.n;
  for (int j = 0; j < n; ++j) a[j] = mul(line[j * stride], plan.chirp[j]);
  std::fill(a + n, a + plan.M, Complex{});
  run_passes(*plan.forward, a, scratch, 1);
  for (int j = 0; j < plan.M; ++j) a[j] = mul(a[j], plan.kernel[j]);
  run_passes(*plan.backward, a, scratch, 1);
  for (int k = 0; k < n; ++k) line[k * stride] = scaled(mul(a[k], plan.chirp[k]), scale);
}

// Copies w contiguous lines of n values into buf side by side ([n][w]) and back. Four lines at a
// time, so that every write to buf fills a whole cache line.
void gather_lines(const Complex* lines, Complex* buf, std::size_t n, std::size_t w) {
  std::size_t l = 0;
  for (; l + 4 <= w; l += 4) {
    const Complex *a = lines + l * n, *b = a + n, *c = b + n, *d = c + n;
    Complex* out = buf + l;
    for (std::size_t i = 0; i < n; ++i, out += w) {
      out[0] = a[i];
      out[1] = b[i];
      out[2] = c[i];
      out[3] = d[i];
    }
  }
  for (; l < w; ++l)
    for (std::size_t i = 0; i < n; ++i) buf[i * w + l] = lines[l * n + i];
}

void scatter_lines(const Complex* buf, Complex* lines, std::size_t n, std::size_t w) {
  std::size_t l = 0;
  for (; l + 4 <= w; l += 4) {
    Complex *a = lines + l * n, *b = a + n, *c = b + n, *d = c + n;
    const Complex* in = buf + l;
    for (std::size_t i = 0; i < n; ++i, in += w) {
      a[i] = in[0];
      b[i] = in[1];
      c[i] = in[2];
      d[i] = in[3];
    }
  }
  for (; l < w; ++l)
    for (std::size_t i = 0; i < n; ++i) lines[l * n + i] = buf[i * w + l];
}

}  // namespace

void Transform_Axis(std::complex<double>* Values, const std::vector<int>& Shape, int Axis, int Sign, double Scale) {
  const int n = Shape[static_cast<std::size_t>(Axis)];
  std::size_t inner = 1, outer = 1;
  for (int d = 0; d < static_cast<int>(Shape.size()); ++d) {
    if (d < Axis) inner *= static_cast<std::size_t>(Shape[d]);
    if (d > Axis) outer *= static_cast<std::size_t>(Shape[d]);
  }
  if (n < 2) {
    if (Scale != 1.0)
      for (std::size_t i = 0; i < inner * outer * static_cast<std::size_t>(std::max(n, 0)); ++i) Values[i] *= Scale;
    return;
  }
  const std::shared_ptr<const Line_Plan> plan_ptr = cached_plan(n, Sign);
  const Line_Plan& plan = *plan_ptr;
  const std::size_t nn = static_cast<std::size_t>(n);
  if (plan.chirp_method) {
    const std::size_t M = static_cast<std::size_t>(plan.M);
    const std::size_t lines = outer * inner;
    if (lines == 1) {
      chirp_line(plan, Values, 1, work_space(0, M), work_space(1, M), Scale);
      return;
    }
    // Lines in groups of w side by side ([M][w]), each value computed as for a lone line.
    const std::size_t width = std::min(lines, std::max<std::size_t>(4, 16384 / M));
    Complex* a = work_space(0, M * width);
    Complex* scratch = work_space(1, M * width);
    std::vector<Complex*> starts(width);
    for (std::size_t l0 = 0; l0 < lines; l0 += width) {
      const std::size_t w = std::min(width, lines - l0);
      for (std::size_t l = 0; l < w; ++l) {
        const std::size_t line = l0 + l;
        starts[l] = Values + (line / inner) * nn * inner + line % inner;
      }
      for (std::size_t j = 0; j < nn; ++j)
        for (std::size_t l = 0; l < w; ++l) a[j * w + l] = mul(starts[l][j * inner], plan.chirp[j]);
      std::fill(a + nn * w, a + M * w, Complex{});
      run_passes(*plan.forward, a, scratch, static_cast<int>(w));
      for (std::size_t j = 0; j < M; ++j)
        for (std::size_t l = 0; l < w; ++l) a[j * w + l] = mul(a[j * w + l], plan.kernel[j]);
      run_passes(*plan.backward, a, scratch, static_cast<int>(w));
      for (std::size_t k = 0; k < nn; ++k)
        for (std::size_t l = 0; l < w; ++l) starts[l][k * inner] = scaled(mul(a[k * w + l], plan.chirp[k]), Scale);
    }
    return;
  }
  // Contiguous lines are transformed one by one where they are, the passes running in the first
  // level cache; only short lines, for which a pass over one line is mostly loop overhead, are
  // worth copying side by side.
  if (inner == 1 && (outer == 1 || nn >= 12)) {
    Complex* scratch = work_space(0, nn);
    for (std::size_t o = 0; o < outer; ++o) run_passes(plan, Values + o * nn, scratch, 1, Scale);
    return;
  }
  // Lines are handled in groups of `width`, copied side by side into a buffer that stays in
  // the cache while the passes run over it.
  const std::size_t target = std::max<std::size_t>(4, 16384 / nn);
  if (inner == 1) {
    const std::size_t width = std::min(target, outer);
    Complex* buf = work_space(0, nn * width);
    Complex* scratch = work_space(1, nn * width);
    for (std::size_t o0 = 0; o0 < outer; o0 += width) {
      const std::size_t w = std::min(width, outer - o0);
      Complex* base = Values + o0 * nn;
      gather_lines(base, buf, nn, w);
      run_passes(plan, buf, scratch, static_cast<int>(w), Scale);
      scatter_lines(buf, base, nn, w);
    }
    return;
  }
  const std::size_t width = std::min(std::max<std::size_t>(target, 16), inner);
  Complex* buf = work_space(0, nn * width);
  Complex* scratch = work_space(1, nn * width);
  for (std::size_t o = 0; o < outer; ++o) {
    Complex* block = Values + o * nn * inner;
    for (std::size_t c0 = 0; c0 < inner; c0 += width) {
      const std::size_t w = std::min(width, inner - c0);
      run_passes_in_rows(plan, block + c0, inner, w, buf, scratch, Scale);
    }
  }
}



namespace {

// One step of the twiddle recurrence: (wr, wi) times (1 + wpr, wpi).
void advance(double& wr, double& wi, double wpr, double wpi) {
  const double old = wr;
  wr = wr * wpr - wi * wpi + wr;
  wi = wi * wpr + old * wpi + wi;
}

}  // namespace

void fourier(double* data, int nn, int isign) {
  if (nn < 2) return;
  // Alternating real and imaginary parts are an array of complex values.
  Transform_Axis(reinterpret_cast<std::complex<double>*>(data), {nn}, 0, isign > 0 ? 1 : -1);
}

void realft(double* data, int n, int isign) {
  double* d = data - 1;
  double theta = std::numbers::pi / (n / 2.0);
  const double c1 = 0.5;
  double c2;
  if (isign == 1) {
    c2 = -0.5;
    fourier(data, n / 2, 1);
  } else {
    c2 = 0.5;
    theta = -theta;
  }
  const double s = std::sin(0.5 * theta);
  const double wpr = -2.0 * s * s, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
    const double h1r = c1 * (d[i1] + d[i3]), h1i = c1 * (d[i2] - d[i4]);
    const double h2r = -c2 * (d[i2] + d[i4]), h2i = c2 * (d[i1] - d[i3]);
    d[i1] = h1r + wr * h2r - wi * h2i;
    d[i2] = h1i + wr * h2i + wi * h2r;
    d[i3] = h1r - wr * h2r + wi * h2i;
    d[i4] = -h1i + wr * h2i + wi * h2r;
    advance(wr, wi, wpr, wpi);
  }
  const double a = d[1];
  if (isign == 1) {
    d[1] = a + d[2];
    d[2] = a - d[2];
  } else {
    d[1] = c1 * (a + d[2]);
    d[2] = c1 * (a - d[2]);
    fourier(data, n / 2, -1);
  }
}

}  // namespace KSX_Math_FFT
