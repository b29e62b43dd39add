// The slots of the data model that the pattern and phase editing moves: every array of the
// control data, the reader's data and the run's per-pattern and per-phase tables, visited with
// the dimension that holds its pattern, phase or atom index.
//
// Move_Pattern_Slots, Move_Phase_Slots and Move_Atom_Slots move count slots from src to dst
// (move_slots below) in every array that has a pattern, phase or atom index. Aliases (the
// reader's names for arrays of the control data) are moved once. The dynamic per-pattern arrays
// of tavrel/global_arrays.h are not among them: Increase_Patterns and Decrease_Patterns handle
// them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel::editing {

// The rank of an array type.
template <class A>
inline constexpr int rank_of = 0;
template <class T, int R>
inline constexpr int rank_of<ksx::Array<T, R>> = R;

// Moves count slots of dimension dim of a, starting at index src, to start at index dst, every
// other index over its full range, as if the whole source were read before any slot is
// written. Slots outside the dimension's bounds are left out. copy(from, to) copies one element
// between storage offsets.
template <class A, class Copy>
void move_slot_elements(const A& a, int dim, int src, int dst, int count, Copy copy) {
  if (a.empty() || src == dst || count <= 0) return;
  const int lo = a.lbound(dim), hi = a.ubound(dim);
  // Clip both ranges to the bounds of the dimension.
  if (src < lo) { count -= lo - src; dst += lo - src; src = lo; }
  if (dst < lo) { count -= lo - dst; src += lo - dst; dst = lo; }
  count = std::min({count, hi - src + 1, hi - dst + 1});
  if (count <= 0) return;
  std::size_t inner = 1;
  for (int k = 1; k < dim; ++k) inner *= static_cast<std::size_t>(a.extent(k));
  const std::size_t ext = static_cast<std::size_t>(a.extent(dim));
  const std::size_t outer = a.size() / (inner * ext);
  auto slot = [&](std::size_t o, int s) { return inner * (static_cast<std::size_t>(s - lo) + ext * o); };
  auto move_one = [&](std::size_t o, int s) {
    const std::size_t from = slot(o, src + s), to = slot(o, dst + s);
    for (std::size_t i = 0; i < inner; ++i) copy(from + i, to + i);
  };
  for (std::size_t o = 0; o < outer; ++o) {
    if (dst < src) {
      for (int s = 0; s < count; ++s) move_one(o, s);
    } else {
      for (int s = count - 1; s >= 0; --s) move_one(o, s);
    }
  }
}

template <class T, int R>
void move_slots(ksx::Array<T, R>& a, int dim, int src, int dst, int count) {
  T* p = a.data();
  move_slot_elements(a, dim, src, dst, count, [p](std::size_t from, std::size_t to) { p[to] = p[from]; });
}

template <class T, int R>
void move_slots(ksx::On_Demand_Array<T, R>& a, int dim, int src, int dst, int count) {
  move_slot_elements(a, dim, src, dst, count, [&a](std::size_t from, std::size_t to) { a.copy_element(from, to); });
}

void Move_Pattern_Slots(job::Refinement_Job& J, int src, int dst, int count);
void Move_Phase_Slots(job::Refinement_Job& J, int src, int dst, int count);
void Move_Atom_Slots(job::Refinement_Job& J, int src, int dst, int count);
// The scattering tables' share of the two (they live apart from the cycle's state).
void Move_Scattering_Pattern_Slots(job::Refinement_Job& J, int src, int dst, int count);
void Move_Scattering_Atom_Slots(job::Refinement_Job& J, int src, int dst, int count);

}  // namespace tavrel::editing
