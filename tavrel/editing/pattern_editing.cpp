// Copying, adding and deleting patterns of the data model.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/editing/model_editing.h"
#include "tavrel/editing/model_slots.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"

namespace tavrel {

namespace {

// New shape of one dynamic array: its leading extents and its number of pattern columns.
template <class T>
ksx::Array<T, 1> with_columns(const ksx::Array<T, 1>&, int, int, int cols) { return ksx::Array<T, 1>(cols); }
template <class T>
ksx::Array<T, 2> with_columns(const ksx::Array<T, 2>&, int rows, int, int cols) {
  return ksx::Array<T, 2>(rows, cols);
}
template <class T>
ksx::Array<T, 3> with_columns(const ksx::Array<T, 3>&, int rows, int mid, int cols) {
  return ksx::Array<T, 3>(rows, mid, cols);
}

// A reshaping of the dynamic arrays, staged before anything changes: every new array is made
// first, and only when all could be made are they filled and put in place.
struct Staging {
  std::int64_t old_bytes = 0, new_bytes = 0;
  std::vector<std::function<void()>> commits;
};

// Stages array a with cols pattern columns; column c of the new array takes column source(c) of
// the old one when that exists. rows and mid are the leading extents of an array that is not
// allocated; bytes the size of one element as the allocation counts it.
template <class T, int R, class Source>
void stage(Staging& s, ksx::Array<T, R>& a, int rows, int mid, int cols, int bytes, Source source) {
  const int old_cols = a.empty() ? 0 : a.extent(R);
  if (!a.empty()) {
    if constexpr (R >= 2) rows = a.extent(1);
    if constexpr (R == 3) mid = a.extent(2);
  }
  auto fresh = std::make_shared<ksx::Array<T, R>>(with_columns(a, rows, mid, cols));
  s.old_bytes += static_cast<std::int64_t>(a.size()) * bytes;
  s.new_bytes += static_cast<std::int64_t>(fresh->size()) * bytes;
  s.commits.push_back([&a, fresh, old_cols, cols, source] {
    if (old_cols > 0 && cols > 0) {
      const std::size_t column = fresh->size() / static_cast<std::size_t>(cols);
      for (int c = 1; c <= cols; ++c) {
        int from = source(c);
        if (from > old_cols) from = c;
        if (from > old_cols) continue;
        const T* src = a.data() + column * static_cast<std::size_t>(from - 1);
        std::copy(src, src + column, fresh->data() + column * static_cast<std::size_t>(c - 1));
      }
    }
    a = std::move(*fresh);
  });
}

// The thirty dynamic arrays with one column per pattern, in their order:
// f(array, leading extent, middle extent, least number of columns, bytes of an element as the
// allocation counts it).
template <class F>
void Per_Pattern_Arrays(job::Refinement_Job& J, F&& f) {
  const int R = J.Run_Dimensions.MaxREFLX, P = J.Run_Dimensions.MaxPOINT;
  f(J.Arrays.SPEC_REF, R, 0, 1, 4), f(J.Arrays.IREFS, R, 0, 1, 4), f(J.Arrays.extraSXinfo, R, 0, 1, 15 * 8);
  f(J.Arrays.MLT, R, 0, 1, 4), f(J.Arrays.ICOD, R, 0, 1, 4), f(J.Arrays.IHKL, R, 0, 1, 4);
  for (auto* a : {&J.Arrays.FF, &J.Arrays.FHASEN, &J.Arrays.HALFL, &J.Arrays.HALFG, &J.Arrays.GAM, &J.Arrays.GGI, &J.Arrays.CCI, &J.Arrays.ALFI, &J.Arrays.BETI, &J.Arrays.SL_I, &J.Arrays.DL_I, &J.Arrays.ASFA, &J.Arrays.BSFA, &J.Arrays.FOBS,
                  &J.Arrays.SIGM, &J.Arrays.CORR})
    f(*a, R, 0, 1, 8);
  f(J.Arrays.REFS, R, 6, 1, 8);
  f(J.Arrays.TXV, P, 0, 1, 8), f(J.Arrays.Y, P, 0, 1, 8), f(J.Arrays.VAR, P, 0, 2, 8), f(J.Arrays.YC, P, 0, 1, 8), f(J.Arrays.BK, P, 0, 1, 8);
  f(J.Arrays.KR, P, 0, 1, 4), f(J.Arrays.IWW, P, 0, 1, 4);
}

// Stages the thirty per-pattern arrays and WGHT for count patterns; source maps a new column to
// the old column it takes. WGHT goes with them: a pattern without its weighting record would be
// read out of bounds by the cycle and the writer, and a deleted pattern's record would pass to the
// next pattern and into the control file written from it (the loaded model changed).
template <class Source>
void stage_all(job::Refinement_Job& J, Staging& s, int count, bool keep_more, Source source) {
  // The number of columns of an array: count (VAR at least 2); an enlargement never drops a
  // column that an array already has (Y of the simulated annealing may have more).
  auto add = [&](auto& a, int rows, int mid, int least, int bytes) {
    constexpr int rank = editing::rank_of<std::remove_cvref_t<decltype(a)>>;
    // A shrinking keeps two columns of Y; VAR keeps the allocation's two in every reshaping (the
    // search holds its atom-reflection table in columns 1 and 2: one column would be read past).
    if (!keep_more && static_cast<const void*>(&a) == static_cast<const void*>(&J.Arrays.Y)) least = 2;
    int c = std::max(count, least);
    if (keep_more && !a.empty()) c = std::max(c, a.extent(rank));
    stage(s, a, rows, mid, c, bytes, source);
  };
  Per_Pattern_Arrays(J, add);
  add(J.Arrays.WGHT, 0, 0, 1, 4 + 6 * 8);
}

// Puts the staged arrays in place, or reports that they could not be made.
bool commit(job::Refinement_Job& J, Staging& s) {
  const std::int64_t total = J.Arrays.Allocated_Memory - s.old_bytes + s.new_bytes;
  if (J.Arrays.Memory_Limit > 0 && total > J.Arrays.Memory_Limit) {
    Write_Message(J, " => Error Allocating the incremented Pattern Arrays");
    return false;
  }
  for (auto& c : s.commits) c();
  J.Arrays.Allocated_Memory = total;
  return true;
}

}  // namespace

bool Increase_Patterns(job::Refinement_Job& J) {
  if (J.Control.Pattern_Count > 49) {
    Write_Message(J, " => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  Staging s;
  try {
    stage_all(J, s, J.Control.Pattern_Count + 1, true, [](int c) { return c; });
  } catch (const std::bad_alloc&) {
    Write_Message(J, " => Error Allocating the incremented Pattern Arrays");
    return false;
  }
  const std::int64_t before = J.Arrays.Allocated_Memory;
  if (!commit(J, s)) return false;
  // The count grows by 121 bytes per reflection row and 24 per point (28 when VAR really gained
  // a column, from two patterns on).
  const std::int64_t R = J.Run_Dimensions.MaxREFLX, P = J.Run_Dimensions.MaxPOINT;
  J.Arrays.Allocated_Memory = before + 121 * R + 24 * P + (J.Control.Pattern_Count >= 2 ? 4 * P : 0);
  return true;
}

bool Decrease_Patterns(job::Refinement_Job& J, int n) {
  if (J.Control.Pattern_Count <= 1) {
    Write_Message(J, " => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  Staging s;
  try {
    stage_all(J, s, J.Control.Pattern_Count - 1, false, [n](int c) { return c < n ? c : c + 1; });
  } catch (const std::bad_alloc&) {
    Write_Message(J, " => Error Allocating the incremented Pattern Arrays");
    return false;
  }
  const std::int64_t before = J.Arrays.Allocated_Memory;
  if (!commit(J, s)) return false;
  // The count falls by 121 bytes per reflection row and 24 per point (28 when Y really lost a
  // column, with three patterns or more).
  const std::int64_t R = J.Run_Dimensions.MaxREFLX, P = J.Run_Dimensions.MaxPOINT;
  J.Arrays.Allocated_Memory = before - (121 * R + 24 * P + (J.Control.Pattern_Count >= 3 ? 4 * P : 0));
  // The reflection phase codes keep their 50 columns; the later patterns' columns move down.
  editing::move_slots(J.Arrays.Code_ph, 2, n + 1, n, J.Control.Pattern_Count - n);
  return true;
}

bool Copy_Pattern_Slot(job::Refinement_Job& J, int n) {
  if (J.Control.Pattern_Count > 49) {
    Write_Message(J, " => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    return false;
  }
  const int slot = J.Control.Pattern_Count + 1;
  // The static items first. Ph_Shift and the multi-axial preferred-orientation counts are not
  // copied: the new slot keeps what it held.
  const ksx::Array<int, 2> ph_shift = J.Control.Ph_Shift, naxes = J.Reader.Naxes, steps = J.Reader.N_Int_steps;
  editing::Move_Pattern_Slots(J, n, slot, 1);
  J.Control.Ph_Shift = ph_shift, J.Reader.Naxes = naxes, J.Reader.N_Int_steps = steps;
  if (!Increase_Patterns(J)) return false;
  auto column = [&](auto& a, auto...) {
    constexpr int rank = editing::rank_of<std::remove_cvref_t<decltype(a)>>;
    editing::move_slots(a, rank, n, slot, 1);
  };
  Per_Pattern_Arrays(J, column);
  // The weighting record of the new slot, made by the enlargement, is not copied either; the
  // reflection phase codes keep their 50 columns as they are (the Laue reader sets them).
  return true;
}

bool Delete_Pattern(job::Refinement_Job& J, int n) {
  // The dynamic arrays first: when they cannot shrink, nothing has moved (moving the static data
  // first would leave them out of step with the arrays, each pattern holding part of another's).
  if (!Decrease_Patterns(J, n)) return false;
  editing::Move_Pattern_Slots(J, n + 1, n, J.Control.Pattern_Count - n);
  return true;
}

}  // namespace tavrel
