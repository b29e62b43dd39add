// Generation of reflection lists between two limits of sin(theta)/lambda.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/ksx_math_general.h"
#include "reflections/reflections_detail.h"

namespace KSX_Reflections_Utilities {

namespace {

using V3 = std::array<int, 3>;

int box_max(double len, double s_max) { return static_cast<int>(std::lround(2.0 * len * s_max + 1.0)); }

struct box_type {
  V3 lo{}, hi{};
};

// Index box of the unique generators: lower bounds that contain the group's asymmetric unit.
box_type unique_box(const Cell_Type& Cell, const SpaceGroup_Type& g, double s_max) {
  box_type b;
  for (int i = 0; i < 3; ++i) b.hi[i] = box_max(Cell.cell_len[i], s_max);
  const int n = g.Number;
  const V3 full{-b.hi[0], -b.hi[1], 0};
  if (n < 1 || n > 230 || n <= 2) {
    b.lo = full;
  } else if (n <= 15) {
    b.lo = detail::mono_axis(g.Info) == 'a' ? V3{0, -b.hi[1], 0} : V3{-b.hi[0], 0, 0};
  } else if (detail::rhombohedral_axes(g)) {
    // The rhombohedral units keep h >= 0 only.
    b.lo = {0, -b.hi[1], -b.hi[2]};
  } else if (n >= 143 && n <= 148) {
    b.lo = {0, -b.hi[1], 0};
  } else if (n == 149 || n == 151 || n == 153 || n == 157 || n == 159 || n == 162 || n == 163) {
    b.lo = {0, 0, -b.hi[2]};
  } else {
    b.lo = {0, 0, 0};
  }
  return b;
}

void s_limits(double limit1, double limit2, std::string_view kind, double& s_min, double& s_max) {
  if (!kind.empty() && (kind[0] == 'r' || kind[0] == 'R')) {
    s_min = 1.0 / (2.0 * std::max(limit1, limit2));
    s_max = 1.0 / (2.0 * std::min(limit1, limit2));
  } else {
    s_min = std::min(limit1, limit2);
    s_max = std::max(limit1, limit2);
  }
}

// The scan of the unique generators. keep(h, mult, s) stores one record and returns false when
// the capacity is reached (the scan then stops). With friedel false in a group without the
// inversion, -h is a reflection of its own when no operator relates it to h; it follows h.
// The unit of the Laue class holds only one of h and -h: without its mate the list would lose
// the Bijvoet partner, whose intensity differs, and a powder peak would get half its intensity.
template <class Keep>
void unique_scan(const Cell_Type& Cell, const SpaceGroup_Type& g, bool friedel, double s_min,
                 double s_max, Keep keep) {
  if (!std::isfinite(s_max)) return;
  const box_type b = unique_box(Cell, g, s_max);
  const bool mates = !friedel && !detail::centrosymmetric(g);
  for (int h = b.lo[0]; h <= b.hi[0]; ++h)
    for (int k = b.lo[1]; k <= b.hi[1]; ++k)
      for (int l = b.lo[2]; l <= b.hi[2]; ++l) {
        const V3 hkl{h, k, l};
        if (h == 0 && k == 0 && l == 0) continue;
        const double s = hs_i(hkl, Cell);
        if (s > s_max || s < s_min) continue;
        if (detail::absent_i(hkl, g)) continue;
        if (asu_hkl(hkl, g) != hkl) continue;
        const int m = hkl_multi(hkl, g, friedel);
        if (!keep(hkl, m, s)) return;
        if (mates) {
          const V3 neg{-h, -k, -l};
          if (!hkl_equivi(hkl, neg, g) && !keep(neg, m, s)) return;
        }
      }
}

struct work_record {
  V3 hkl{};
  int mult = 0;
  double stl = 0.0;
};

// Unique reflections in scan order (capacity records at most), then ordered by s unless
// unsorted is true.
std::vector<work_record> unique_sorted(const Cell_Type& Cell, const SpaceGroup_Type& g, bool friedel,
                                       double limit1, double limit2, std::string_view kind,
                                       std::size_t capacity, std::optional<bool> unsorted) {
  double s_min = 0.0, s_max = 0.0;
  s_limits(limit1, limit2, kind, s_min, s_max);
  std::vector<work_record> work;
  unique_scan(Cell, g, friedel, s_min, s_max, [&](const V3& h, int m, double s) {
    if (work.size() >= capacity) return false;
    work.push_back({h, m, s});
    return true;
  });
  if (unsorted.value_or(false) || work.size() < 2) return work;
  std::vector<double> s(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) s[i] = work[i].stl;
  std::vector<int> indx;
  KSX_Math_General::sort_r(s, static_cast<int>(s.size()), indx);
  std::vector<work_record> out;
  out.reserve(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) out.push_back(work[indx[i] - 1]);
  return out;
}

// The single-crystal scan; keep as for unique_scan. False when order is no permutation of 1-3.
template <class Keep>
bool sxtal_scan(const Cell_Type& Cell, const SpaceGroup_Type& g, double s_min, double s_max,
                std::optional<std::array<int, 3>> order,
                std::optional<std::array<std::array<int, 2>, 3>> limits, Keep keep) {
  const std::array<int, 3> o = order.value_or(std::array<int, 3>{3, 2, 1});
  {
    std::array<int, 3> sorted = o;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != std::array<int, 3>{1, 2, 3}) return false;
  }
  V3 lo{}, hi{};
  if (limits) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = (*limits)[i][0];
      hi[i] = (*limits)[i][1];
    }
  } else {
    if (!std::isfinite(s_max)) return true;
    for (int i = 0; i < 3; ++i) {
      hi[i] = box_max(Cell.cell_len[i], s_max);
      lo[i] = -hi[i];
    }
  }
  const int i1 = o[0] - 1, i2 = o[1] - 1, i3 = o[2] - 1;
  V3 hkl{};
  for (long long a = lo[i3]; a <= hi[i3]; ++a) {
    hkl[i3] = static_cast<int>(a);
    for (long long b = lo[i2]; b <= hi[i2]; ++b) {
      hkl[i2] = static_cast<int>(b);
      for (long long c = lo[i1]; c <= hi[i1]; ++c) {
        hkl[i1] = static_cast<int>(c);
        if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) continue;
        const double s = hs_i(hkl, Cell);
        if (s > s_max || s < s_min) continue;
        if (detail::absent_i(hkl, g)) continue;
        if (!keep(hkl, hkl_multi(hkl, g, false), s)) return true;
      }
    }
  }
  return true;
}

void copy_to_list(const std::vector<work_record>& work, Refl_List_Type& Reflex) {
  Reflex.refl.emplace(work.size(), Refl_Type{});
  Reflex.nref = static_cast<int>(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) {
    auto& r = (*Reflex.refl)[i];
    r.hkl = work[i].hkl;
    r.mult = work[i].mult;
    r.stl = work[i].stl;
  }
}

// A loop order that is no permutation of 1, 2, 3 would run the scan over index positions that
// do not exist; the scan then yields nothing, and the refusal is reported, since an empty list
// alone would pass for a sphere without reflections. The state is not cleared here: only
// init_err_refl clears it.
void bad_order() {
  Refl_Error = true;
  Refl_Error_Text = " The loop order must be a permutation of 1, 2, 3";
}

}  // namespace

void hkl_gen(const Cell_Type& Cell, const SpaceGroup_Type& Grp, bool friedel, double limit1,
             double limit2, int& count, std::span<Refl_Short_Type> Reflex) {
  count = 0;
  const double s_min = std::min(limit1, limit2), s_max = std::max(limit1, limit2);
  unique_scan(Cell, Grp, friedel, s_min, s_max, [&](const V3& h, int m, double s) {
    if (static_cast<std::size_t>(count) >= Reflex.size()) return false;
    Reflex[count++] = {h, m, s};
    return true;
  });
}

void hkl_uni_reflect(const Cell_Type& Cell, const SpaceGroup_Type& Grp, bool friedel,
                     double limit1, double limit2, std::string_view kind, int& count,
                     std::span<Refl_Short_Type> Reflex, std::optional<bool> unsorted) {
  const auto work = unique_sorted(Cell, Grp, friedel, limit1, limit2, kind, Reflex.size(), unsorted);
  count = static_cast<int>(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) Reflex[i] = {work[i].hkl, work[i].mult, work[i].stl};
}

void hkl_uni_reflection(const Cell_Type& Cell, const SpaceGroup_Type& Grp, bool friedel,
                        double limit1, double limit2, std::string_view kind, int& count,
                        std::span<Refl_Type> Reflex, std::optional<bool> unsorted) {
  const auto work = unique_sorted(Cell, Grp, friedel, limit1, limit2, kind, Reflex.size(), unsorted);
  count = static_cast<int>(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) {
    Reflex[i].hkl = work[i].hkl;
    Reflex[i].mult = work[i].mult;
    Reflex[i].stl = work[i].stl;
  }
}

void hkl_uni_refllist(const Cell_Type& Cell, const SpaceGroup_Type& Grp, bool friedel,
                      double limit1, double limit2, std::string_view kind, int max_ref,
                      Refl_List_Type& Reflex, std::optional<bool> unsorted) {
  init_reflist(Reflex);
  const std::size_t capacity = static_cast<std::size_t>(std::max(0, max_ref));
  copy_to_list(unique_sorted(Cell, Grp, friedel, limit1, limit2, kind, capacity, unsorted), Reflex);
}

void hkl_gen_sxtal_reflection(const Cell_Type& Cell, const SpaceGroup_Type& Grp, double s_min,
                              double s_max, int& count, std::span<Refl_Short_Type> Reflex,
                              std::optional<std::array<int, 3>> order,
                              std::optional<std::array<std::array<int, 2>, 3>> limits) {
  count = 0;
  const bool ok = sxtal_scan(Cell, Grp, s_min, s_max, order, limits, [&](const V3& h, int m, double s) {
    if (static_cast<std::size_t>(count) >= Reflex.size()) return false;
    Reflex[count++] = {h, m, s};
    return true;
  });
  if (!ok) bad_order();
}

void hkl_gen_sxtal_list(const Cell_Type& Cell, const SpaceGroup_Type& Grp, double s_min,
                        double s_max, int& count, Refl_List_Type& Reflex,
                        std::optional<std::array<int, 3>> order,
                        std::optional<std::array<std::array<int, 2>, 3>> limits) {
  count = 0;
  init_reflist(Reflex);
  // Capacity: the default box around the sphere, which holds every reflection inside it.
  std::int64_t capacity = 0;
  if (std::isfinite(s_max)) {
    capacity = 1;
    for (int i = 0; i < 3; ++i) capacity *= 2 * static_cast<std::int64_t>(box_max(Cell.cell_len[i], s_max)) + 1;
  }
  std::vector<work_record> work;
  const bool ok = sxtal_scan(Cell, Grp, s_min, s_max, order, limits, [&](const V3& h, int m, double s) {
    if (static_cast<std::int64_t>(work.size()) >= capacity) return false;
    work.push_back({h, m, s});
    return true;
  });
  if (!ok) bad_order();
  count = static_cast<int>(work.size());
  copy_to_list(work, Reflex);
}

}  // namespace KSX_Reflections_Utilities
