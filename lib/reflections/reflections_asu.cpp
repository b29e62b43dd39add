// Reciprocal asymmetric units of the Laue classes.
#include <algorithm>

#include "reflections/reflections_detail.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Reflections_Utilities {

namespace {

using V3 = std::array<int, 3>;
constexpr V3 zero{0, 0, 0};

// h or -h, whichever has its first non-zero component (in the order o) positive.
V3 normalise(const V3& h, int o1, int o2, int o3) {
  for (int i : {o1, o2, o3}) {
    if (h[i] > 0) return h;
    if (h[i] < 0) return {-h[0], -h[1], -h[2]};
  }
  return zero;
}

// Rhombohedral axes: the class of h is its cyclic permutations (all permutations with the
// mirrors of -3m) and their negatives; the unit holds the lexicographically largest member.
V3 asu_rhombohedral(const V3& h, bool mirrors) {
  const V3 neg{-h[0], -h[1], -h[2]};
  const V3 v = std::lexicographical_compare(h.begin(), h.end(), neg.begin(), neg.end()) ? neg : h;
  if (v == zero) return zero;
  std::array<V3, 12> members{};
  int n = 0;
  for (const V3& s : {h, neg}) {
    members[n++] = s;
    members[n++] = {s[2], s[0], s[1]};
    members[n++] = {s[1], s[2], s[0]};
    if (mirrors) {
      members[n++] = {s[1], s[0], s[2]};
      members[n++] = {s[0], s[2], s[1]};
      members[n++] = {s[2], s[1], s[0]};
    }
  }
  for (int i = 0; i < n; ++i)
    if (std::lexicographical_compare(v.begin(), v.end(), members[i].begin(), members[i].end()))
      return zero;
  return v;
}

// The rule text and the line of write_asu, kept from one call to the next.
std::string asu_rule_text;
std::string asu_line_buffer;

bool in_list(int n, std::initializer_list<int> l) { return std::find(l.begin(), l.end(), n) != l.end(); }

// Rule keys: 1 -1, 2 2/m (axis in *axis), 3 mmm, 4 4/m, 5 4/mmm, 6 -3, 7 -3m, 8 -31m, 9 6/m,
// 10 6/mmm, 11 m-3, 12 m-3m, 13 -3 on rhombohedral axes, 14 -3m on rhombohedral axes; 0 none.
// The trigonal units on hexagonal axes do not hold one member per class for indices on
// rhombohedral axes (and "-3 R", "-3m R" would hold none): the generators would then list
// equivalents twice or lose classes, so rhombohedral axes get units of their own.
int rule_key(const SpaceGroup_Type& g, char* axis) {
  *axis = 'b';
  const int n = g.Number;
  if (n >= 1 && n <= 230) {
    if (detail::rhombohedral_axes(g)) return (n == 146 || n == 148) ? 13 : 14;
    if (n <= 2) return 1;
    if (n <= 15) {
      *axis = detail::mono_axis(g.Info);
      return 2;
    }
    if (n <= 74) return 3;
    if (n <= 88) return 4;
    if (n <= 142) return 5;
    if (n <= 148) return 6;
    if (in_list(n, {149, 151, 153, 157, 159, 162, 163})) return 8;
    if (n <= 167) return 7;
    if (n <= 176) return 9;
    if (n <= 194) return 10;
    if (n <= 206) return 11;
    return 12;
  }
  const std::string l = detail::fixed(g.Laue, 5);
  // The library's own Laue text of the -3m1 class is "-3m1"; it names the same rule as "-3m".
  // Refused, a group of that class built in another way would have an empty unit: its lists
  // generated empty and its reflections merged nowhere, without a word.
  static const std::array<std::pair<const char*, int>, 13> texts = {{{"-1   ", 1},
                                                                     {"2/m  ", 2},
                                                                     {"mmm  ", 3},
                                                                     {"4/m  ", 4},
                                                                     {"4/mmm", 5},
                                                                     {"-3   ", 6},
                                                                     {"-3m  ", 7},
                                                                     {"-3m1 ", 7},
                                                                     {"-31m ", 8},
                                                                     {"6/m  ", 9},
                                                                     {"6/mmm", 10},
                                                                     {"m-3  ", 11},
                                                                     {"m-3m ", 12}}};
  for (const auto& [t, k] : texts)
    if (l == t) return k;
  return 0;
}

}  // namespace

V3 asu_hkl_triclinic(const V3& h) { return normalise(h, 2, 0, 1); }

V3 asu_hkl_monoclinic(const V3& h, std::optional<std::string_view> axis) {
  std::string a = axis ? KSX_String_Utilities::l_case(axis->substr(0, 1)) : std::string("b");
  if (a.empty() || a == " ") a = "b";
  if (a == "c") {
    const V3 v = normalise(h, 2, 1, 0);
    if (v[1] == 0) return v[0] >= 0 ? v : zero;
    if (v[1] < 0) return zero;
    return v[2] >= 0 ? v : zero;
  }
  if (a == "a") {
    // Twofold along a: the class is (h,k,l), (h,-k,-l) and their negatives; the unit keeps
    // h >= 0, l >= 0 with k >= 0 on the h00/hk0 rows (0kl: every normalised member).
    const V3 v = normalise(h, 0, 2, 1);
    if (v[0] == 0) return v;
    if (v[2] > 0) return v;
    if (v[2] == 0 && v[1] >= 0) return v;
    return zero;
  }
  const V3 v = normalise(h, 2, 1, 0);
  if (v[2] == 0) return v[0] >= 0 ? v : zero;
  return v[1] >= 0 ? v : zero;
}

V3 asu_hkl_orthorhombic(const V3& h) {
  const V3 v = normalise(h, 0, 1, 2);
  return (v[0] >= 0 && v[1] >= 0 && v[2] >= 0) ? v : zero;
}

V3 asu_hkl_tetragonal(const V3& h, std::string_view laue) {
  const std::string l = KSX_String_Utilities::l_case(detail::fixed(laue, 5));
  const V3 v = normalise(h, 0, 1, 2);
  if (l == "4/m  ") {
    if (v[0] == 0) return (v[1] >= 0 && v[2] >= 0) ? v : zero;
    return (v[0] > 0 && v[1] > 0 && v[2] >= 0) ? v : zero;
  }
  if (l == "4/mmm") return (v[0] >= 0 && v[1] >= 0 && v[2] >= 0 && v[0] >= v[1]) ? v : zero;
  return zero;
}

V3 asu_hkl_trigonal(const V3& h, std::string_view laue) {
  const std::string l = KSX_String_Utilities::l_case(detail::fixed(laue, 4));
  const V3 v = normalise(h, 0, 1, 2);
  const int a = v[0], b = v[1], c = v[2];
  if (l == "-3  ") {
    if ((a == 0 && b == 0 && c > 0) || (a + b > 0 && c > 0) || (a > 0 && b >= 0 && c == 0)) return v;
    return zero;
  }
  if (l == "-3m ") {
    // One member per class: h, k >= 0 above the hk0 plane, h >= k >= 0 in it. The wider
    // rule (h >= k >= 0, or k > 0 and l > 0, or h = k and l >= 0) also takes a second member
    // of some classes below that plane, (6,6,-6) beside (6,6,6), so that equivalents would be
    // merged on different representatives.
    if ((c > 0 && a >= 0 && b >= 0) || (c == 0 && a >= b && b >= 0)) return v;
    return zero;
  }
  if (l == "-31m") {
    if ((a >= b && b > 0) || (b == 0 && c >= 0)) return v;
    return zero;
  }
  return zero;
}

V3 asu_hkl_hexagonal(const V3& h, std::string_view laue) {
  const std::string l = KSX_String_Utilities::l_case(detail::fixed(laue, 5));
  const V3 v = normalise(h, 0, 1, 2);
  if (l == "6/m  ") {
    if (v[0] > 0) return (v[1] > 0 && v[2] >= 0) ? v : zero;
    if (v[0] == 0) return (v[1] >= 0 && v[2] >= 0) ? v : zero;
    return zero;
  }
  if (l == "6/mmm") return (v[1] >= 0 && v[0] >= v[1] && v[2] >= 0) ? v : zero;
  return zero;
}

V3 asu_hkl_cubic(const V3& h, std::string_view laue) {
  const std::string l = KSX_String_Utilities::l_case(detail::fixed(laue, 4));
  const V3 v = normalise(h, 0, 1, 2);
  if (l == "m-3 ") {
    if (v[2] >= 0 && ((v[0] >= v[2] && v[1] == v[2]) || (v[0] > v[2] && v[1] > v[2]))) return v;
    return zero;
  }
  if (l == "m-3m") return (v[2] >= 0 && v[1] >= v[2] && v[0] >= v[1]) ? v : zero;
  return zero;
}

V3 asu_hkl(const V3& h, const SpaceGroup_Type& Grp) {
  char axis = 'b';
  switch (rule_key(Grp, &axis)) {
    case 1: return asu_hkl_triclinic(h);
    case 2: return asu_hkl_monoclinic(h, std::string_view(&axis, 1));
    case 3: return asu_hkl_orthorhombic(h);
    case 4: return asu_hkl_tetragonal(h, "4/m");
    case 5: return asu_hkl_tetragonal(h, "4/mmm");
    case 6: return asu_hkl_trigonal(h, "-3");
    case 7: return asu_hkl_trigonal(h, "-3m");
    case 8: return asu_hkl_trigonal(h, "-31m");
    case 9: return asu_hkl_hexagonal(h, "6/m");
    case 10: return asu_hkl_hexagonal(h, "6/mmm");
    case 11: return asu_hkl_cubic(h, "m-3");
    case 12: return asu_hkl_cubic(h, "m-3m");
    case 13: return asu_rhombohedral(h, false);
    case 14: return asu_rhombohedral(h, true);
    default: return zero;
  }
}

V3 get_hequiv_asu(const V3& h, const SpaceGroup_Type& Grp) {
  V3 k = h;
  const int n = detail::num_reduced(Grp);
  for (int i = 0; i < n; ++i) {
    k = hr_i(h, Grp.Ops[i].Rotation);
    const V3 a = asu_hkl(k, Grp);
    if (a != zero) return a;
  }
  return k;
}

void write_asu(const SpaceGroup_Type& Grp, std::optional<int> Lun) {
  char axis = 'b';
  const int key = rule_key(Grp, &axis);
  const char* rule = nullptr;
  switch (key) {
    case 1: rule = "hkl: l >=0    hk0: h >=0    0k0: k >=0"; break;
    case 2:
      rule = axis == 'c'   ? "hkl: k >=0, l >=0   h0l: h >=0"
             : axis == 'a' ? "hkl: h >=0, l >=0   0kl: l >=0"
                           : "hkl: k >=0, l >=0   hk0: h >=0";
      break;
    case 3: rule = "hkl: h >=0, k >=0, l >=0"; break;
    case 4: rule = "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0"; break;
    case 5: rule = "hkl: h >=0, k >=0, l >=0 and h >=k"; break;
    case 6: rule = "hkl: h+k>0, l>0    hk0: h>0, k>=0"; break;
    case 7: rule = "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0"; break;
    case 8: rule = "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"; break;
    case 9: rule = "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0"; break;
    case 10: rule = "hkl: h >=0, k >=0, l >=0 with h >=k"; break;
    case 11: rule = "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k"; break;
    case 12: rule = "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l"; break;
    case 13: rule = "hkl: h >=|k|, h >=|l|, the largest of (hkl), (lhk), (klh) and their negatives"; break;
    case 14: rule = "hkl: h >=k >=l, h+l >=0 (k >=0 when h+l =0)"; break;
    default: break;
  }
  if (!rule) {
    Refl_Error = true;
    Refl_Error_Text = " SpaceGroup Laue Wrong";
    return;
  }
  asu_rule_text = detail::fixed(rule, 110);
  asu_line_buffer =
      detail::fixed(" [" + detail::fixed(Grp.Laue, 5) + "]  " + asu_rule_text, 120);
  const int unit = Lun.value_or(6);
  file_units::write_line(unit, " => Reciprocal Asymmetric Unit ");
  file_units::write_line(unit, "   " + asu_line_buffer);
}

}  // namespace KSX_Reflections_Utilities
