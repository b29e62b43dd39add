/*
 * Finds a unit cell for measured reflection points and builds the Cartesian frames in which
 * reciprocal lattices are drawn. The cell search runs as a chain: spot and difference vectors are
 * collected, sorted by length, merged into parallel groups and averaged, and triples of the
 * averages become trial reciprocal bases. Trial cells that index the averages well are reduced to
 * Niggli and then conventional cells, ranked, and the best one indexes the points. The order
 * matters, since grouping takes the first vector of each direction as its head and so relies on
 * the sort. A separate route builds a cell from three reflections with known indices, lengths and
 * angles.
 */
#include "zendrel/zendrel_proc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <sstream>
#include <limits>
#include <string>
#include <vector>

#include "formats/ksx_diffractometer_geometry.h"
#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/fixed_format.h"
#include "zendrel/zendrel_matrix.h"
#include "zendrel/zendrel_param.h"

namespace zendrel {

namespace {

using Vec3 = std::array<double, 3>;
using mat3::product;
using Mat3f = std::array<std::array<float, 3>, 3>;

// Serves twice: as the shortest vector accepted, and as the largest length difference from the
// group head at which a member still enters the average.
constexpr double min_vector_length = 0.008;
constexpr double parallel_angle = 5.0;
constexpr double antiparallel_angle = 175.0;
// Volume limits of the direct cell. As the search works with reciprocal bases, they admit
// determinants from 1/8000 = 0.000125 to 1/40 = 0.025.
constexpr double min_volume = 40.0;
constexpr double max_volume = 8000.0;
constexpr double same_volume_percent = 5.0;
constexpr double max_rfactor = 0.2;
constexpr int max_candidates = 50;

double norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Matrix whose columns are the three vectors.
Mat3 columns(const Vec3& a, const Vec3& b, const Vec3& c) {
  Mat3 m{};
  for (int r = 0; r < 3; ++r) {
    m[r][0] = a[r];
    m[r][1] = b[r];
    m[r][2] = c[r];
  }
  return m;
}

Mat3 inverse(const Mat3& m) {
  // The library routine works in single precision, so the result carries about seven significant
  // digits even though it is returned as double. Callers that may meet a singular matrix test the
  // determinant first.
  Mat3f f{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) f[r][c] = static_cast<float>(m[r][c]);
  const Mat3f fi = KSX_Math_3D::invert_sp(f);
  Mat3 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r][c] = fi[r][c];
  return out;
}

// Direct cell constants of the lattice whose reciprocal basis are the columns of m.
std::array<double, 6> direct_cell(const Mat3& m) {
  KSX_Diffractometer_Geometry::Mat3f ub{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) ub[r][c] = static_cast<float>(m[r][c]);
  std::array<float, 6> cell{};
  KSX_Diffractometer_Geometry::Write_UB_Info(ub, std::nullopt, &cell);
  return {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]};
}

// Mean distance of the indices of the group vectors from integers.
double rfactor(const Mat3& a, const std::vector<Vec3>& groups) {
  // The three deviations of a vector are added and the total is divided by the number of vectors,
  // not of indices. Indices (1.02, -0.03, 2.00) contribute 0.05. The list must not be empty,
  // because its size is the divisor.
  double sum = 0.0;
  for (const Vec3& v : groups) {
    const Vec3 h = mat3::apply(a, v);
    for (double x : h) sum += std::fabs(x - static_cast<double>(std::lround(x)));
  }
  return sum / static_cast<double>(groups.size());
}

// A trial basis that passed the volume and indexing tests. The triple holds positions in the
// averaged group list, so it has a meaning only together with that same list.
struct Candidate {
  double volume = 0.0;
  std::array<double, 6> cell{};
  std::array<int, 3> triple{};  // 0-based group numbers
};

struct Kept {
  std::array<double, 6> cell{};
  // Takes a Cartesian reciprocal vector straight to its indices in this cell; rounding the product
  // gives hkl.
  Mat3 index{};
  double r = 0.0;
  std::string text;
};

Mat3 transpose(const Mat3& m) {
  Mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// Trial third directions of the Cartesian frame, in this order.
constexpr std::array<std::array<double, 3>, 16> trial_directions{{
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {-1, 1, 0}, {-1, 0, 1},
    {0, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, -1, 1}, {-1, 1, -1},
    {1, -1, -1}}};

}  // namespace

// Builds M so that M times an index vector gives its Cartesian position, with u along x and v in
// the xy plane with y not negative. A third vector w completes the basis; its position follows
// from lengths and angles under the reciprocal metric. u and v must be non-zero and not parallel,
// as their lengths and the sine between them are divisors. The call also sets the symbol size of
// the plane view.
void GET_RECIP_TO_CART(Zendrel_State& S, const Vec3& u, const Vec3& v, double /*d_min*/,
                       const KSX_Crystal_Metrics::Cell_Type& cell, Mat3& M) {
  using KSX_Math_General::norm_r;
  using KSX_Math_General::scalar_r;
  M = Mat3{};
  const double lu = norm_r(u, cell.GR), lv = norm_r(v, cell.GR);
  double cg = scalar_r(u, v, cell.GR) / (lu * lv);
  // Rounding can lift the squared cosine slightly above 1, which would make the root below NaN.
  const double cg2 = std::min(cg * cg, 1.0);
  const double sg = std::sqrt(1.0 - cg2);
  const Vec3 a1{lu, 0, 0}, a2{lv * cg, lv * sg, 0};
  S.View_2D.Symbol_Size = 0.7 * lu;
  // Kept only if no direction passes the test. For u = (1,0,0) and v = (0,1,0) the first two
  // directions give determinant 0 and the third, (0,0,1), gives 1 and is taken.
  Vec3 w = trial_directions[15];
  double t = 0.0;
  bool taken = false;
  for (const Vec3& d : trial_directions) {
    t = KSX_Math_3D::determ_v_r(u, v, d);
    if (t > 0.1) {
      w = d;
      taken = true;
    } else if (-t > 0.1) {
      // Reversing w makes the triple u, v, w right-handed, so w ends up on the positive z side of
      // the plane.
      w = {-d[0], -d[1], -d[2]};
      t = -t;
      taken = true;
    }
    if (taken) break;
  }
  t = std::fabs(t);
  const double lw = norm_r(w, cell.GR);
  const double cb = scalar_r(u, w, cell.GR) / (lu * lw);
  const double vr = std::sqrt(KSX_Math_3D::determ_a_r(cell.GR));
  // t times the root of the metric determinant is the volume spanned by u, v and w. Divided by the
  // base area lu * lv * sg it gives the height of w above the plane, and divided by lw the cosine
  // to the plane normal.
  const double cz = t * vr / (lu * lv * lw * sg);
  // The y component takes the sign of the angle between v and w, so that the frame keeps the
  // metric of oblique cells; its size is the root of 1 - cz^2 - cb^2.
  const double y2 = std::max(0.0, 1.0 - cz * cz - cb * cb);
  // The x parts are subtracted from the scalar product of v and w, leaving the y parts. A2y is not
  // negative, so the sign left over is that of A3y.
  const double vw_y = scalar_r(v, w, cell.GR) - lv * cg * lw * cb;  // A2y times A3y
  const Vec3 a3{lw * cb, std::copysign(lw * std::sqrt(y2), vw_y), lw * cz};
  Mat3 h{}, e{};
  h[0] = u;
  h[1] = v;
  h[2] = w;
  e[0] = a1;
  e[1] = a2;
  e[2] = a3;
  // The rows of h and e are the same three vectors in indices and in Cartesian form. M has to
  // satisfy M * h^T = e^T, hence the transposes on both sides.
  M = product(transpose(e), transpose(inverse(h)));
}

// Each cell gets its own frame, with a* on x and b* in the xy plane, so the cells are drawn with
// these directions in common. Slot 0 is the current cell and the extra cells follow, up to three
// in all.
void RECIP_CELL_3D(Zendrel_State& S) {
  for (int i = 0; i < std::min(S.Job.Num_Cells, 3); ++i) {
    const KSX_Crystal_Metrics::Cell_Type& cell = i == 0 ? S.Job.Current_Cell : S.Job.Extra_Cells[i - 1];
    Mat3 m{};
    GET_RECIP_TO_CART(S, {1, 0, 0}, {0, 1, 0}, S.Job.Dmin, cell, m);
    S.View_3D.Cell_Axes[i][0] = {0, 0, 0};
    S.View_3D.Cell_Axes[i][1] = mat3::apply(m, {1, 0, 0});
    S.View_3D.Cell_Axes[i][2] = mat3::apply(m, {0, 1, 0});
    S.View_3D.Cell_Axes[i][3] = mat3::apply(m, {0, 0, 1});
    // Holds the forward matrix of the first cell for now; it is inverted in place after the loop.
    if (i == 0) S.View_3D.Cell1_Cart_Inverse = m;
  }
  S.View_3D.Cell1_Cart_Inverse = inverse(S.View_3D.Cell1_Cart_Inverse);
  // Replaces whatever the view copy held, so any orientation stored there before is lost.
  S.View_3D.Cell_Axes_View = S.View_3D.Cell_Axes;
}

void GET_CELL_FROM_3REFLECTIONS(double /*r0*/, double r12, double r3, double ang13, double ang23,
                                double ang12, const std::array<int, 3>& hkl1,
                                const std::array<int, 3>& hkl2, const std::array<int, 3>& hkl3,
                                KSX_Crystal_Metrics::Cell_Type& cell, Mat3& trans, bool& ok,
                                std::string& text) {
  using KSX_Math_General::cosd_sp;
  using KSX_Math_General::sind_sp;
  // Stays false on the two early error returns, which set only the text and leave cell and trans
  // as the caller passed them.
  ok = false;
  const double c13 = cosd_sp(static_cast<float>(ang13)), c23 = cosd_sp(static_cast<float>(ang23));
  // Square of the z direction cosine left over by the other two. Angles of 30 and 30 degrees give
  // 1 - 0.75 - 0.75 = -0.5, which has no real root, so the routine stops.
  const double z2 = 1.0 - c13 * c13 - c23 * c23;
  if (z2 < 0.0) {
    text = "The angles give no third reciprocal vector";
    return;
  }
  const Vec3 e1{r12, 0, 0};
  const Vec3 e2{r12 * cosd_sp(static_cast<float>(ang12)), r12 * sind_sp(static_cast<float>(ang12)),
                0};
  const Vec3 e3{r3 * c13, r3 * c23, r3 * std::sqrt(z2)};
  const Mat3 h = columns({double(hkl1[0]), double(hkl1[1]), double(hkl1[2])},
                         {double(hkl2[0]), double(hkl2[1]), double(hkl2[2])},
                         {double(hkl3[0]), double(hkl3[1]), double(hkl3[2])});
  // Dependent index triples have no inverse: a zero matrix in its place would give a cell of
  // infinite edges, so no cell is made and the reason is given.
  if (KSX_Math_3D::determ_a_r(h) == 0.0) {
    text = "The indices of the three reflections are linearly dependent";
    return;
  }
  // Each measured vector is the basis times its indices, so the matrix of vectors equals b times
  // h. Multiplying by the inverse of h leaves the reciprocal basis vectors as the columns of b,
  // the form direct_cell expects.
  const Mat3 b = product(columns(e1, e2, e3), inverse(h));
  std::array<double, 6> p = direct_cell(b);
  KSX_Crystal_Metrics::Cell_Type niggli;
  Mat3 tn{};
  KSX_Crystal_Metrics::niggli_cell_abc(p, nullptr, &niggli, &tn);
  KSX_Crystal_Metrics::Twofold_List_Type axes;
  KSX_Crystal_Metrics::get_twofold_axes(niggli, 3.0, axes);
  // With no twofold axis there is no higher symmetry to look for, and the Niggli cell itself is
  // the answer.
  if (axes.n_axes < 1) {
    ok = true;
    text = "Triclinic cell (Niggli Cell)";
    trans = tn;
    cell = niggli;
    return;
  }
  std::array<std::array<int, 3>, 3> tc{};
  KSX_Crystal_Metrics::get_conventional_cell(axes, cell, tc, text, ok, 0.3);
  Mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = tc[i][j];
  // The Niggli step acts first and the conventional step second, so tn stands on the right. This
  // is assigned whatever ok says, so callers must check ok before using trans.
  trans = product(t, tn);
}

namespace {

// The listing of one cell search: kept for the window and written to standard output, flushed,
// when the search returns, whichever way it ends.
struct Search_Listing {
  // A reference, so the destructor writes into the caller's state; that state must outlive this
  // object.
  Zendrel_State& S;
  std::ostringstream out;
  ~Search_Listing() {
    S.Points.Cell_Search_Listing = out.str();
    std::cout << S.Points.Cell_Search_Listing << std::flush;
  }
};

// The spot and inter-spot vectors of a search with their lengths, in the same order.
struct Search_Vectors {
  std::vector<Vec3> vec;
  std::vector<double> len;
};

// The number of points that can be read: no more than either table holds.
int readable_points(const Zendrel_State& S) {
  return std::clamp(S.Points.Num_Reflec, 0, static_cast<int>(std::min(S.Points.Reflec_Cart.size(),
                                                              S.Points.Reflec_Inside.size())));
}

Vec3 reflection_point(const Zendrel_State& S, int p) {
  return Vec3{S.Points.Reflec_Cart[p][0], S.Points.Reflec_Cart[p][1], S.Points.Reflec_Cart[p][2]};
}

// Length bound; in electron-diffraction mode with no plane no vector is taken.
double vector_length_bound(const Zendrel_State& S) {
  // Converts the resolution limit to a reciprocal length: 0.8 gives 1.25. A limit of zero or less
  // gives bound 0, below the minimum vector length, so the search collects nothing.
  double s_max = S.Job.Dmin > 0.0 ? 1.0 / S.Job.Dmin : 0.0;
  if (S.Job.ED_Mode) {
    // In this mode the bound comes from the last plane and replaces the one from the resolution
    // limit.
    const int d = std::min(S.Job.Num_ED_Planes, 10);
    s_max = d >= 1 ? S.Job.ED_Planes[d - 1].u2_modulus : 0.0;
  }
  return s_max;
}

// The points inside and the differences of every pair of them, within the length bounds.
Search_Vectors collect_vectors(const Zendrel_State& S, int np, double s_max) {
  Search_Vectors v;
  // Upper bound of spots plus pairs: 100 points give 100 + 4950 = 5050. The product is formed in
  // 64 bits because it passes the 32-bit range at some 46,000 points or more.
  const long long capacity = static_cast<long long>(np) + static_cast<long long>(np) * (np - 1) / 2;
  v.vec.reserve(static_cast<std::size_t>(capacity));
  v.len.reserve(static_cast<std::size_t>(capacity));
  auto enter = [&](const Vec3& x) {
    const double l = norm(x);
    // The lower limit drops the near-zero differences of coinciding points. It also guarantees
    // non-zero lengths, by which the grouping divides.
    if (l >= min_vector_length && l <= s_max) {
      v.vec.push_back(x);
      v.len.push_back(l);
    }
  };
  for (int p = 0; p < np; ++p)
    if (S.Points.Reflec_Inside[p]) enter(reflection_point(S, p));
  for (int p = 0; p < np; ++p) {
    if (!S.Points.Reflec_Inside[p]) continue;
    for (int q = p + 1; q < np; ++q) {
      if (!S.Points.Reflec_Inside[q]) continue;
      const Vec3 a = reflection_point(S, p), b = reflection_point(S, q);
      enter({a[0] - b[0], a[1] - b[1], a[2] - b[2]});
    }
  }
  return v;
}

// Ascending length.
void sort_by_length(Search_Vectors& v) {
  const int n = static_cast<int>(v.vec.size());
  std::vector<int> order;
  // The returned order is 1-based, hence the - 1 below. Vectors and lengths are moved with the
  // same order so that they stay paired.
  if (n > 0) KSX_Math_General::sort_r(v.len, n, order);
  std::vector<Vec3> sv(n);
  std::vector<double> sl(n);
  for (int i = 0; i < n; ++i) {
    sv[i] = v.vec[order[i] - 1];
    sl[i] = v.len[order[i] - 1];
  }
  v.vec.swap(sv);
  v.len.swap(sl);
}

// Parallel groups: each vector is marked with the 1-based position of the head of its group,
// signed for the sense; returns the heads in order.
std::vector<int> mark_parallel_groups(const Search_Vectors& v, std::vector<int>& mark) {
  const int n = static_cast<int>(v.vec.size());
  const auto& vec = v.vec;
  const auto& len = v.len;
  // 0 means not yet assigned. A mark of 3 at position 7 says that vector 7 runs along vector 3,
  // and -3 that it runs against it. Since the input is sorted, a head is the shortest vector of
  // its group.
  mark.assign(n, 0);
  std::vector<int> heads;
  for (int i = 1; i <= n - 1; ++i) {
    if (mark[i - 1] == 0) mark[i - 1] = i;
    // A mark smaller in size than the position means an earlier head has claimed this vector, so
    // it opens no group of its own.
    if (std::abs(mark[i - 1]) < i) continue;
    heads.push_back(i);
    for (int j = i + 1; j <= n; ++j) {
      if (mark[j - 1] != 0) continue;
      double c = (vec[i - 1][0] * vec[j - 1][0] + vec[i - 1][1] * vec[j - 1][1] +
                  vec[i - 1][2] * vec[j - 1][2]) / len[i - 1] / len[j - 1];
      // Rounding may push the cosine just past 1 or -1. acos would then give NaN, both angle tests
      // would fail, and an exactly parallel vector would be left out of its group.
      c = std::clamp(c, -1.0, 1.0);
      const double theta = std::acos(c) * 180.0 / M_PI;
      // Angles are measured against the head only, so two members of one group can lie nearly 10
      // degrees apart.
      if (theta < parallel_angle)
        mark[j - 1] = i;
      else if (theta > antiparallel_angle)
        mark[j - 1] = -i;
    }
  }
  return heads;
}

// The mean vector of each group over its members of the head's length, listed.
std::vector<Vec3> average_groups(const Search_Vectors& v, const std::vector<int>& mark,
                                 const std::vector<int>& heads, std::ostream& out) {
  using fixfmt::F;
  using fixfmt::I;
  const int n = static_cast<int>(v.vec.size());
  const int G = static_cast<int>(heads.size());
  std::vector<Vec3> gvec(G);
  for (int g = 0; g < G; ++g) {
    const int h = heads[g];
    Vec3 sum{};
    double sum_len = 0.0;
    int count = 0;
    for (int j = 1; j <= n; ++j) {
      if (std::abs(mark[j - 1]) != h) continue;
      // Longer multiples along the same direction stay in the group but out of the mean: with a
      // head of 0.100, a member of 0.105 counts and one of 0.200 does not. The head always passes,
      // so count is at least 1.
      if (!(std::fabs(v.len[j - 1] - v.len[h - 1]) < min_vector_length)) continue;
      // Opposite members are turned to the sense of the head; otherwise they would cancel it in
      // the sum.
      const double s = mark[j - 1] < 0 ? -1.0 : 1.0;
      for (int k = 0; k < 3; ++k) sum[k] += s * v.vec[j - 1][k];
      sum_len += v.len[j - 1];
      ++count;
    }
    for (int k = 0; k < 3; ++k) gvec[g][k] = sum[k] / count;
    out << I(g + 1, 6) << I(count, 6) << F(sum_len / count, 10, 4) << ": [" << F(gvec[g][0], 10, 4)
        << F(gvec[g][1], 10, 4) << F(gvec[g][2], 10, 4) << "]" << '\n';
  }
  return gvec;
}

// Triples of the shortest independent group vectors as trial reciprocal bases.
std::vector<Candidate> find_trial_cells(const std::vector<Vec3>& gvec) {
  const int G = static_cast<int>(gvec.size());
  std::vector<Candidate> cand;
  bool full = false;
  // Groups come in order of head length, so short vectors are tried first: i among the first four,
  // j among the five after i, k among all the rest. Fewer than three groups give no triple and an
  // empty result.
  for (int i = 0; i < 4 && i < G && !full; ++i) {
    for (int j = i + 1; j <= i + 5 && j < G && !full; ++j) {
      for (int k = j + 1; k < G && !full; ++k) {
        const Mat3 m = columns(gvec[i], gvec[j], gvec[k]);
        const double det = std::fabs(KSX_Math_3D::determ_a_r(m));
        // The determinant of a reciprocal basis is the inverse of the direct volume: 0.001 gives
        // 1000. Coplanar vectors get an infinite volume, which the next test rejects before the
        // matrix is inverted.
        const double volume = det > 0.0 ? 1.0 / det : std::numeric_limits<double>::infinity();
        if (volume > max_volume || volume < min_volume) continue;
        bool seen = false;
        for (const Candidate& c : cand)
          if (100.0 * std::fabs(volume - c.volume) / c.volume < same_volume_percent) seen = true;
        if (seen) continue;
        const std::array<double, 6> cell = direct_cell(m);
        if (rfactor(inverse(m), gvec) > max_rfactor) continue;
        cand.push_back({volume, cell, {i, j, k}});
        // The flag is in the condition of all three loops, so reaching the limit ends the whole
        // search.
        if (static_cast<int>(cand.size()) == max_candidates) full = true;
      }
    }
  }
  return cand;
}

// Niggli and conventional cells of the candidates; those that index the groups well are kept.
std::vector<Kept> conventional_cells(const std::vector<Candidate>& cand, const std::vector<Vec3>& gvec,
                                     std::ostream& out) {
  using fixfmt::F;
  std::vector<Kept> kept;
  for (const Candidate& c : cand) {
    const Mat3 m = columns(gvec[c.triple[0]], gvec[c.triple[1]], gvec[c.triple[2]]);
    std::array<double, 6> p = c.cell;
    KSX_Crystal_Metrics::Cell_Type niggli;
    Mat3 tn{};
    KSX_Crystal_Metrics::niggli_cell_abc(p, nullptr, &niggli, &tn);
    out << "Niggli Cell: ";
    for (int q = 0; q < 3; ++q) out << F(niggli.cell_len[q], 10, 4);
    for (int q = 0; q < 3; ++q) out << F(niggli.cell_ang[q], 10, 4);
    out << '\n';
    KSX_Crystal_Metrics::Twofold_List_Type axes;
    KSX_Crystal_Metrics::get_twofold_axes(niggli, 5.0, axes);
    // Starting values for the triclinic case, where the Niggli cell and its matrix are kept
    // unchanged.
    KSX_Crystal_Metrics::Cell_Type conv = niggli;
    Mat3 b = tn;
    std::string text;
    bool success = true;
    if (axes.n_axes >= 1) {
      std::array<std::array<int, 3>, 3> t{};
      KSX_Crystal_Metrics::get_conventional_cell(axes, conv, t, text, success, 0.4);
      Mat3 tr{};
      for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) tr[r][q] = t[r][q];
      b = product(tr, tn);
    } else {
      text = "Triclinic cell (Niggli Cell)";
    }
    if (!success) continue;
    // inverse(m) gives indices on the trial basis and b carries them over to the final cell, since
    // indices transform like the direct axes.
    const Mat3 a = product(b, inverse(m));
    const double r = rfactor(a, gvec);
    // Tested again because b combines indices and can add up their deviations: two errors of 0.05
    // under a row (1, 1, 0) may become 0.1.
    if (r > max_rfactor) continue;
    kept.push_back({{conv.cell_len[0], conv.cell_len[1], conv.cell_len[2], conv.cell_ang[0],
                     conv.cell_ang[1], conv.cell_ang[2]},
                    a,
                    r,
                    fixfmt::trimmed(text)});
  }
  return kept;
}

// The kept cells by ascending R factor, listed; returns their 1-based order.
std::vector<int> list_distinct_cells(const std::vector<Kept>& kept, std::ostream& out) {
  using fixfmt::F;
  using fixfmt::I;
  std::vector<double> keys;
  for (const Kept& k : kept) keys.push_back(k.r);
  // Positions in kept counted from 1, best first; kept itself is not rearranged.
  std::vector<int> order;
  KSX_Math_General::sort_r(keys, static_cast<int>(keys.size()), order);
  out << " => Printing the list of distinct cells" << '\n';
  for (std::size_t pos = 0; pos < kept.size(); ++pos) {
    const Kept& k = kept[order[pos] - 1];
    out << " -> Cell #" << I(static_cast<long long>(pos + 1), 4) << ": " << F(k.cell[0], 8, 3)
        << F(k.cell[1], 8, 3) << F(k.cell[2], 8, 3) << F(k.cell[3], 8, 2) << F(k.cell[4], 8, 2)
        << F(k.cell[5], 8, 2) << "  RFactor: " << F(k.r, 8, 4) << "  Cell-Type: " << k.text
        << '\n';
  }
  return order;
}

// The indices of every point in the best cell.
void index_points(Zendrel_State& S, const Kept& best, int np) {
  // The table only grows, so entries past np keep their earlier contents.
  if (static_cast<int>(S.Points.Reflec_Hkl.size()) < np) S.Points.Reflec_Hkl.resize(np);
  for (int p = 0; p < np; ++p) {
    const Vec3 h = mat3::apply(best.index, reflection_point(S, p));
    // Rounds to the nearest integer, so 1.96 becomes 2 and -1.04 becomes -1. Points outside the
    // selection are indexed too.
    for (int q = 0; q < 3; ++q) S.Points.Reflec_Hkl[p][q] = static_cast<int>(std::lround(h[q]));
  }
}

// The basis indices and zone axis of each electron-diffraction plane whose nodes are indexed.
void index_ed_planes(Zendrel_State& S, int np, std::ostream& out) {
  using fixfmt::I;
  // Reads the indices stored by index_points, which therefore has to run first with the same np.
  for (int d = 0; d < std::min(S.Job.Num_ED_Planes, Max_ED_Planes); ++d) {
    ED_Plane_Type& pl = S.Job.ED_Planes[d];
    // Node numbers count from 1; a plane with a number outside 1 to np keeps its previous indices
    // and axis.
    if (pl.node_u1 < 1 || pl.node_u2 < 1 || pl.node_u1 > np || pl.node_u2 > np) continue;
    if (!S.Points.Reflec_Inside[pl.node_u2 - 1]) continue;
    pl.hkl_u1 = S.Points.Reflec_Hkl[pl.node_u1 - 1];
    pl.hkl_u2 = S.Points.Reflec_Hkl[pl.node_u2 - 1];
    std::array<int, 3> uvw{};
    // The zone axis is perpendicular to both index triples, and common factors are removed:
    // (1,0,0) and (0,2,0) give (0,0,2), reduced to (0,0,1).
    KSX_Math_General::co_prime_vector(KSX_Math_3D::cross_product_in(pl.hkl_u1, pl.hkl_u2), uvw);
    S.Job.ED_Plane_Uvw[d] = uvw;
    out << "  Reciprocal plane #" << I(d + 1, 3) << "  basis indices: (" << I(pl.hkl_u1[0], 5)
        << I(pl.hkl_u1[1], 5) << I(pl.hkl_u1[2], 5) << ")  (" << I(pl.hkl_u2[0], 5)
        << I(pl.hkl_u2[1], 5) << I(pl.hkl_u2[2], 5) << ")    uvw =[" << I(uvw[0], 5)
        << I(uvw[1], 5) << I(uvw[2], 5) << "]" << '\n';
  }
}

}  // namespace

// On failure ok is false and only the stored listing has changed; the current cell, the point
// indices and the planes are written after at least one cell has been kept.
void SEARCH_SHORTEST_VECTORS(Zendrel_State& S, bool& ok) {
  using fixfmt::I;
  ok = false;
  // Its destructor also covers the early returns below, so a failed search still shows how far it
  // came.
  Search_Listing listing{S, {}};
  std::ostream& out = listing.out;

  const int np = readable_points(S);
  Search_Vectors v = collect_vectors(S, np, vector_length_bound(S));
  sort_by_length(v);
  out << " => Number of spot + inter-spot vectors: " << I(static_cast<int>(v.vec.size()), 6) << '\n';

  std::vector<int> mark;
  const std::vector<int> heads = mark_parallel_groups(v, mark);
  out << " => There are " << I(static_cast<int>(heads.size()), 6) << " non-parallel vectors" << '\n';
  const std::vector<Vec3> gvec = average_groups(v, mark, heads, out);

  const std::vector<Candidate> cand = find_trial_cells(gvec);
  out << " => A total of " << I(static_cast<long long>(cand.size()), 4)
      << " different cells has been found" << '\n';
  if (cand.empty()) return;

  const std::vector<Kept> kept = conventional_cells(cand, gvec, out);
  if (kept.empty()) return;
  const std::vector<int> order = list_distinct_cells(kept, out);

  // The best cell becomes the current cell and indexes every point.
  const Kept& best = kept[order[0] - 1];
  // The constants of a conventional cell that the library built above: they make a cell.
  KSX_Crystal_Metrics::set_crystal_cell({best.cell[0], best.cell[1], best.cell[2]},
                                        {best.cell[3], best.cell[4], best.cell[5]}, S.Job.Current_Cell);
  index_points(S, best, np);
  if (S.Job.ED_Mode) index_ed_planes(S, np, out);
  ok = true;
}

}  // namespace zendrel
