// Grouping and weighted averaging of symmetry-equivalent reflections, rejection of systematic
// absences, and the internal agreement factors.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/sorvik/sorvik_detail.h"

namespace sorvik {

namespace {

using detail::nint3;
using detail::put;
namespace RU = KSX_Reflections_Utilities;

Vec3 as_real(const std::array<int, 3>& h) { return {double(h[0]), double(h[1]), double(h[2])}; }

// The arm of the star of k that h belongs to (1-based, 0 none) and its integer part.
int star_arm(const Run_Data& run, const Vec3& h, std::array<int, 3>& ghkl) {
  for (int l = 1; l <= run.gk.Num_Star; ++l) {
    const auto& k = run.gk.Star_K[l - 1];
    const Vec3 d{h[0] - k[0], h[1] - k[1], h[2] - k[2]};
    if (KSX_Math_General::zbelongv(d)) {
      ghkl = nint3(d);
      return l;
    }
  }
  ghkl = nint3(h);
  return 0;
}

using Rotation = std::array<std::array<int, 3>, 3>;

// The reflections filed by their indices, each rounded to a tenth, so that an opener finds the
// candidates that can be equivalent to it by looking up the cells of its symmetry images instead
// of walking its whole 2theta window: a window that holds very many reflections (angles that are
// all alike) would otherwise make the grouping quadratic in their number.
class Candidate_Index {
 public:
  explicit Candidate_Index(const Reflection_Table& r) : r_(r) {
    cells_.reserve(static_cast<std::size_t>(r.n));
    for (int k = 0; k < r.n; ++k)
      cells_[key(cell(r.hkl[k][0]), cell(r.hkl[k][1]), cell(r.hkl[k][2]))].push_back(k);
  }

  // The positions after b, within 0.2 of its sort key, whose indices lie near h R or -h R for
  // one of the rotations, in ascending order. The equivalence tests allow 0.0002 (also when
  // taken in single precision); the margin is well beyond that, so no equivalent is missed.
  void near(const Vec3& h, const std::vector<const Rotation*>& rots, int b, std::vector<int>& out) {
    constexpr double margin = 0.002;
    keys_.clear();
    for (const Rotation* R : rots) {
      const Vec3 w = KSX_Reflections_Utilities::hr_r(h, *R);
      for (const double sign : {1.0, -1.0}) {
        std::array<long long, 3> lo{}, hi{};
        for (int j = 0; j < 3; ++j) {
          lo[j] = cell(sign * w[j] - margin);
          hi[j] = cell(sign * w[j] + margin);
        }
        for (long long a = lo[0]; a <= hi[0]; ++a)
          for (long long b2 = lo[1]; b2 <= hi[1]; ++b2)
            for (long long c = lo[2]; c <= hi[2]; ++c) keys_.push_back(key(a, b2, c));
      }
    }
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    out.clear();
    for (const std::uint64_t k : keys_) {
      const auto it = cells_.find(k);
      if (it == cells_.end()) continue;
      const std::vector<int>& list = it->second;
      for (auto p = std::upper_bound(list.begin(), list.end(), b);
           p != list.end() && std::fabs(r_.sort_key[b] - r_.sort_key[*p]) <= 0.2; ++p)
        out.push_back(*p);
    }
    std::sort(out.begin(), out.end());
  }

 private:
  // Indices are below 10000 in size, their images below 30000: a cell number fits 21 bits.
  static long long cell(double x) { return std::llround(x * 10.0); }
  static std::uint64_t key(long long a, long long b, long long c) {
    constexpr long long off = 1LL << 20;
    return (static_cast<std::uint64_t>(a + off) << 42) | (static_cast<std::uint64_t>(b + off) << 21) |
           static_cast<std::uint64_t>(c + off);
  }
  const Reflection_Table& r_;
  std::unordered_map<std::uint64_t, std::vector<int>> cells_;
  std::vector<std::uint64_t> keys_;
};

std::string detail_line(const Run_Data& run, int k, int arm, const std::array<int, 3>& ghkl) {
  const Reflection_Table& r = run.refl;
  if (run.opt.kvec_given)
    return fixfmt::write("(i8,3f8.4,18x,2f12.3,3x,3i4,i5,i12,f10.4)", k + 1, r.hkl[k],
                         r.intensity[k], r.sigma[k], ghkl, arm, r.numor[k], r.sort_key[k]);
  return fixfmt::write("(i8,3i4,18x,2f12.3,i12,f10.4)", k + 1, nint3(r.hkl[k]), r.intensity[k],
                       r.sigma[k], r.numor[k], r.sort_key[k]);
}

}  // namespace

std::string Dubious_Text(int dubious) {
  return dubious ? " <- Dubious reflection" : std::string(22, ' ');
}

void Average_Equivalents(Run_Data& run) {
  const Reduction_Options& o = run.opt;
  const Reflection_Table& r = run.refl;
  Group_Table& g = run.groups;
  const int n = r.n;
  g = Group_Table{};
  g.owner.assign(n, 0);
  const int every = std::max(100, n / 60);
  // The rotations of the equivalence tests: the group's own operators (hkl_equivr), and those of
  // the little group of k for a satellite (K_Is_In_Star).
  std::vector<const Rotation*> group_rots, gk_rots;
  for (int k = 0; k < KSX_Crystallographic_Symmetry::num_primitive_ops(run.spg); ++k)
    group_rots.push_back(&run.spg.Ops[k].Rotation);
  if (o.kvec_given)
    for (int p = 1; p <= run.gk.Num_Gk_Ops && p <= 192; ++p)
      if (const int op = run.gk.Op_List[p - 1]; op >= 1 && op <= 192) gk_rots.push_back(&run.gk.SpG.Ops[op - 1].Rotation);
  Candidate_Index index(r);
  std::vector<int> candidates;
  for (int i = 0; i < n; ++i) {
    if ((i + 1) % every == 0) Screen(run, fixfmt::write("(a,i10)", "=> Reflection:", i + 1));
    if (g.owner[i] != 0) continue;
    const int b = i;
    const std::array<int, 3> H = nint3(r.hkl[b]);
    std::array<int, 3> ghkl = H;
    int arm = 0;
    if (!o.kvec_given) {
      if (RU::hkl_absentr(as_real(H), run.spg)) {
        ++g.rejected;
        put(Rej_Unit, fixfmt::write("(3i4,2f12.3,4f8.2,i12)", H, r.intensity[b], r.sigma[b],
                                    r.sort_key[b], r.angle2[b], r.angle3[b], r.angle4[b], r.numor[b]));
        continue;
      }
    } else {
      arm = star_arm(run, r.hkl[b], ghkl);
    }
    std::vector<int> members{b};
    g.owner[b] = b + 1;
    put(Out_Unit, detail_line(run, b, arm, ghkl));
    int last = b;
    if (!o.kvec_given)
      index.near(as_real(H), group_rots, b, candidates);
    else
      index.near(r.hkl[b], arm >= 1 ? gk_rots : group_rots, b, candidates);
    for (const int c : candidates) {
      // Laue data: only reflections measured at nearly the same wavelength are compared.
      if (o.hkl_type == 7 && static_cast<int>(r.sxd_lambda.size()) == n &&
          std::fabs(r.sxd_lambda[b] - r.sxd_lambda[c]) > 0.1)
        continue;
      bool eq = false;
      if (!o.kvec_given) {
        eq = RU::hkl_equivr(as_real(H), r.hkl[c], run.spg, o.friedel);
      } else {
        std::array<int, 3> gc{};
        const int arm_c = star_arm(run, r.hkl[c], gc);
        if (arm_c == arm)
          eq = arm >= 1 ? KSX_Propagation_Vectors::K_Is_In_Star(r.hkl[b], r.hkl[c], run.gk, o.friedel)
                        : RU::hkl_equivr(r.hkl[b], r.hkl[c], run.spg, o.friedel);
        if (eq) put(Out_Unit, detail_line(run, c, arm_c, gc));
      }
      if (!eq) continue;
      if (!o.kvec_given) put(Out_Unit, detail_line(run, c, 0, H));
      members.push_back(c);
      g.owner[c] = b + 1;
      last = c;
    }
    // Weighted mean, dubious mark and the two sigma rules.
    double sw = 0.0;
    for (int k : members) sw += 1.0 / (r.sigma[k] * r.sigma[k]);
    double mean = 0.0;
    for (int k : members) mean += (1.0 / (r.sigma[k] * r.sigma[k])) / sw * r.intensity[k];
    int dub = 0;
    double var = 0.0, s2 = 0.0, s1 = 0.0;
    for (int k : members) {
      // Relative to the size of the mean, which may be negative or zero for weak reflections.
      if (std::fabs(mean - r.intensity[k]) > o.warn * std::fabs(mean)) dub = 1;
      var += (1.0 / (r.sigma[k] * r.sigma[k])) / sw * (r.intensity[k] - mean) * (r.intensity[k] - mean);
      s2 += r.sigma[k] * r.sigma[k];
      s1 += r.sigma[k];
    }
    const int cnt = static_cast<int>(members.size());
    const double sig = o.statistical_sigma ? std::sqrt(s2) / cnt : std::max(std::sqrt(var), s1 / cnt);
    g.first.push_back(b);
    g.last.push_back(last);
    g.count.push_back(cnt);
    g.mean.push_back(mean);
    g.sigma.push_back(sig);
    g.dubious.push_back(dub);
    g.group_hkl.push_back(ghkl);
    g.star_index.push_back(arm);
    g.members.push_back(members);
    g.sum_sigma += sig;
    ++g.m;
    if (o.kvec_given)
      put(Out_Unit, fixfmt::write("(a,3f8.4,3i7,2f12.3,a)", "   =>", r.hkl[b], cnt, b + 1, last + 1,
                                  mean, sig, Dubious_Text(dub)));
    else
      put(Out_Unit, fixfmt::write("(a,3i4,i4,2i7,2f12.3,a)", "   =>   ", H, cnt, b + 1, last + 1,
                                  mean, sig, Dubious_Text(dub)));
    put(Out_Unit, "");
  }
}

Agreement Agreement_Statistics(const Reflection_Table& r, const Group_Table& g) {
  Agreement a;
  double sum_d = 0.0, sum_i = 0.0, num_w = 0.0, den_w = 0.0;
  for (int j = 0; j < g.m; ++j) {
    if (g.count[j] < 2) continue;
    double inv = 0.0;
    for (int k : g.members[j]) inv += 1.0 / (r.sigma[k] * r.sigma[k]);
    const double W = 1.0 / inv;
    for (int k : g.members[j]) {
      const double d = g.mean[j] - r.intensity[k];
      const double s2 = r.sigma[k] * r.sigma[k];
      sum_d += std::fabs(d);
      sum_i += r.intensity[k];
      num_w += W * d * d / s2;
      den_w += W * r.intensity[k] * r.intensity[k] / s2;
      ++a.n_equiv;
    }
  }
  a.r_int = 100.0 * sum_d / std::max(1.0, sum_i);
  a.r_w = 100.0 * std::sqrt(num_w / std::max(1.0, den_w));
  a.avg_sigma = g.m > 0 ? g.sum_sigma / g.m : 0.0;
  return a;
}

}  // namespace sorvik
