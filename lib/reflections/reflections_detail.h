// Helpers shared by the source files of KSX_Reflections_Utilities.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "reflections/ksx_reflections_utilities.h"

namespace KSX_Reflections_Utilities::detail {

inline constexpr double eps_refl = 0.0002;

// Operator counts limited to the operator array, so a damaged record cannot index past it.
inline int num_reduced(const SpaceGroup_Type& g) {
  return std::clamp(g.Num_Ops, 0, static_cast<int>(g.Ops.size()));
}
inline int num_full(const SpaceGroup_Type& g) {
  return std::clamp(g.Multiplicity, 0, static_cast<int>(g.Ops.size()));
}
// The reduced set and the inverted copies of a centric group, with the centre at the origin
// or away from it.
inline int num_extended(const SpaceGroup_Type& g) {
  return KSX_Crystallographic_Symmetry::num_primitive_ops(g);
}
// Whether the group holds the inversion (centre code 0 or 2).
inline bool centrosymmetric(const SpaceGroup_Type& g) { return g.Centred == 0 || g.Centred == 2; }

// Absence test of one integer reflection over the full operator list.
inline bool absent_i(const std::array<int, 3>& h, const SpaceGroup_Type& g) {
  const int n = num_full(g);
  for (int i = 0; i < n; ++i) {
    const auto& R = g.Ops[i].Rotation;
    bool same = true;
    for (int j = 0; j < 3 && same; ++j)
      same = h[0] * R[0][j] + h[1] * R[1][j] + h[2] * R[2][j] == h[j];
    if (!same) continue;
    const auto& t = g.Ops[i].Translation;
    const double ht = h[0] * t[0] + h[1] * t[1] + h[2] * t[2];
    if (std::abs(ht - std::round(ht)) > eps_refl) return true;
  }
  return false;
}

// The text cut or padded with blanks to n characters.
inline std::string fixed(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(n, s.size())));
  r.resize(n, ' ');
  return r;
}

// Unique-axis letter of a monoclinic setting text: first character, or the second after "-";
// b when it names none of a, b, c.
inline char mono_axis(std::string_view info) {
  char c = info.empty() ? ' ' : info[0];
  if (c == '-') c = info.size() > 1 ? info[1] : ' ';
  return (c == 'a' || c == 'b' || c == 'c') ? c : 'b';
}

// Rhombohedral groups (146, 148, 155, 160, 161, 166, 167) described on rhombohedral axes: their
// Laue text ends in R ("-3 R", "-3m R").
inline bool rhombohedral_axes(const SpaceGroup_Type& g) {
  const int n = g.Number;
  if (n != 146 && n != 148 && n != 155 && n != 160 && n != 161 && n != 166 && n != 167) return false;
  std::string_view l = g.Laue;
  while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
  return !l.empty() && (l.back() == 'R' || l.back() == 'r');
}

}  // namespace KSX_Reflections_Utilities::detail
