// Sorting of reflection lists by position.
#include "tavrel/reflections/reflection_sort.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/intensity_corrections.h"
#include "tavrel/reflections/reflection_lists.h"

namespace tavrel {

namespace {

// Rewrites entries first..first+m-1 of column p of a (R, N) array in the order perm.
template <class T>
void reorder(ksx::Array<T, 2>& a, int p, int first, const std::vector<int>& perm) {
  if (a.size() == 0) return;
  std::vector<T> tmp(perm.size());
  for (std::size_t k = 0; k < perm.size(); ++k) tmp[k] = a(first + perm[k], p);
  for (std::size_t k = 0; k < perm.size(); ++k) a(first + static_cast<int>(k), p) = tmp[k];
}

}  // namespace

void Sort_Reflections(job::Refinement_Job& J, int pattern, int maxreflx, int mode) {
  const int p = pattern;
  int first = 1, m = 0;
  if (mode == 1000) {
    for (int j = 1; j <= J.Control.Nph; ++j) m += J.Control.Phase_Refl_Count(j, p);
  } else {
    for (int i = 1; i < mode; ++i) first += J.Control.Phase_Refl_Count(i, p);
    m = mode >= 1 && mode <= NPHT ? J.Control.Phase_Refl_Count(mode, p) : 0;
  }
  if (m < 1) return;
  std::vector<int> perm(static_cast<std::size_t>(m));
  std::iota(perm.begin(), perm.end(), 0);
  auto key = [&](int k) { return J.Arrays.REFS(first + k, 2, p); };
  bool undefined = false;
  for (int k = 0; k < m; ++k) undefined = undefined || std::isnan(key(k));
  if (!undefined) {
    // Odd-even transposition ends in the stable order of the keys.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return key(a) < key(b); });
  } else {
    // A pair is exchanged unless second - first >= 0 (an undefined key exchanges).
    for (int pass = 0; pass < std::max(maxreflx, 1); ++pass) {
      bool swapped = false;
      for (int start = 0; start < 2; ++start)
        for (int k = start; k + 1 < m; k += 2)
          if (!(key(perm[static_cast<std::size_t>(k + 1)]) - key(perm[static_cast<std::size_t>(k)]) >= 0.0)) {
            std::swap(perm[static_cast<std::size_t>(k)], perm[static_cast<std::size_t>(k + 1)]);
            swapped = true;
          }
      if (!swapped) break;
    }
  }
  // Every per-reflection array moves with its reflection, also those that the phase's profile
  // function or a missing resolution function leave unused: a value left in place would
  // belong to another reflection afterwards.
  for (auto* a : {&J.Arrays.IREFS, &J.Arrays.MLT, &J.Arrays.ICOD, &J.Arrays.IHKL, &J.Arrays.SPEC_REF}) reorder(*a, p, first, perm);
  for (auto* a : {&J.Arrays.FF, &J.Arrays.FHASEN, &J.Arrays.HALFL, &J.Arrays.HALFG, &J.Arrays.GAM, &J.Arrays.GGI, &J.Arrays.CCI, &J.Arrays.ALFI, &J.Arrays.BETI, &J.Arrays.SL_I, &J.Arrays.DL_I, &J.Arrays.ASFA,
                  &J.Arrays.BSFA, &J.Arrays.FOBS, &J.Arrays.SIGM, &J.Arrays.CORR})
    reorder(*a, p, first, perm);
  if (J.Reflections.LP_Held.extent(1) == J.Arrays.FF.extent(1) && J.Reflections.LP_Held.extent(2) == J.Arrays.FF.extent(2))
    for (auto* a : {&J.Reflections.LP_Held, &J.Reflections.LP_Held_V, &J.Reflections.LP_Held_R}) reorder(*a, p, first, perm);
  if (J.Arrays.REFS.size() != 0) {
    std::vector<double> tmp(static_cast<std::size_t>(m));
    for (int c = 1; c <= 6; ++c) {
      for (int k = 0; k < m; ++k) tmp[static_cast<std::size_t>(k)] = J.Arrays.REFS(first + perm[static_cast<std::size_t>(k)], c, p);
      for (int k = 0; k < m; ++k) J.Arrays.REFS(first + k, c, p) = tmp[static_cast<std::size_t>(k)];
    }
  }
}

}  // namespace tavrel
