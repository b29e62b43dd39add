// Laue classes, point groups and crystal systems: the symbol tables, the order of a rotation,
// the lookup of a rotation among the holohedry rotations, the Laue class and point group of a
// group and its crystal system from its rotations.

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"

namespace KSX_Crystallographic_Symmetry {

using namespace detail;

using Rot3 = std::array<std::array<int, 3>, 3>;

const std::array<Rot3, 36> Rotation_Tables = {{
    // m-3m, cubic axes
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},     // x,y,z
    {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},   // -x,-y,z
    {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},   // -x,y,-z
    {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},   // x,-y,-z
    {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},     // z,x,y
    {{{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},   // z,-x,-y
    {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}},   // -z,-x,y
    {{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},   // -z,x,-y
    {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},     // y,z,x
    {{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}},   // -y,z,-x
    {{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}},   // y,-z,-x
    {{{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}},   // -y,-z,x
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},    // y,x,-z
    {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},  // -y,-x,-z
    {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},    // y,-x,z
    {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},    // -y,x,z
    {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},    // x,z,-y
    {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},    // -x,z,y
    {{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}},  // -x,-z,-y
    {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},    // x,-z,y
    {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},    // z,y,-x
    {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},    // z,-y,x
    {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},    // -z,y,x
    {{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},  // -z,-y,-x
    // 6/mmm, hexagonal axes
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},     // x,y,z
    {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}},   // -y,x-y,z
    {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},   // -x+y,-x,z
    {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},   // -x,-y,z
    {{{0, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},    // y,-x+y,z
    {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}},    // x-y,x,z
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},    // y,x,-z
    {{{1, -1, 0}, {0, -1, 0}, {0, 0, -1}}},  // x-y,-y,-z
    {{{-1, 0, 0}, {-1, 1, 0}, {0, 0, -1}}},  // -x,-x+y,-z
    {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},  // -y,-x,-z
    {{{-1, 1, 0}, {0, 1, 0}, {0, 0, -1}}},   // -x+y,y,-z
    {{{1, 0, 0}, {1, -1, 0}, {0, 0, -1}}},   // x,x-y,-z
}};

namespace {

constexpr std::array<const char*, 16> laue_symbols = {
    "-1",  "2/m",  "mmm",  "4/m", "4/mmm", "-3 R", "-3m R", "-3",
    "-3m1", "-31m", "6/m", "6/mmm", "m-3", "m-3m", "m3", "m3m"};

constexpr std::array<const char*, 39> point_group_symbols = {
    "1",    "-1",   "2",    "m",    "2/m",  "222",  "mm2",   "m2m",  "2mm",  "mmm",
    "4",    "-4",   "4/m",  "422",  "4mm",  "-42m", "-4m2",  "4/mmm", "3",   "-3",
    "32",   "3m",   "-3m",  "312",  "31m",  "-31m", "6",     "-6",   "6/m",  "622",
    "6mm",  "-62m", "-6m2", "6/mmm", "23",  "m-3",  "432",   "-43m", "m-3m"};

Rot3 negated(const Rot3& r) {
  Rot3 n{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) n[i][j] = -r[i][j];
  }
  return n;
}

Rot3 times(const Rot3& a, const Rot3& b) {
  Rot3 p{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
    }
  }
  return p;
}

constexpr Rot3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Axis of a proper rotation of order n > 1, as a primitive integer vector with its first
// non-zero component positive: the columns of I + W + ... + W^(n-1) all lie along it.
std::array<int, 3> rotation_axis(const Rot3& w, int order) {
  Rot3 sum{};
  Rot3 power = identity;
  for (int k = 0; k < order; ++k) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) sum[i][j] += power[i][j];
    }
    power = times(power, w);
  }
  std::array<int, 3> u{};
  for (int j = 0; j < 3; ++j) {
    if (sum[0][j] != 0 || sum[1][j] != 0 || sum[2][j] != 0) {
      u = {sum[0][j], sum[1][j], sum[2][j]};
      break;
    }
  }
  const int g = std::gcd(std::gcd(std::abs(u[0]), std::abs(u[1])), std::abs(u[2]));
  if (g > 1) {
    for (int& c : u) c /= g;
  }
  for (int c : u) {
    if (c != 0) {
      if (c < 0) {
        for (int& d : u) d = -d;
      }
      break;
    }
  }
  return u;
}

// Index (0-2) of the cell edge that u lies along, or -1.
int edge_index(const std::array<int, 3>& u) {
  int index = -1;
  for (int i = 0; i < 3; ++i) {
    if (u[i] != 0) {
      if (index >= 0) return -1;
      index = i;
    }
  }
  return index;
}

// Whether a twofold axis (or mirror normal) u is a secondary symmetry direction of a group whose
// principal axis is p: a cell edge other than p, or on hexagonal axes also the sum of the two
// edges normal to p (a + b for an axis along c).
bool is_secondary(const std::array<int, 3>& u, const std::array<int, 3>& p, bool hexagonal) {
  const int ip = edge_index(p);
  const int iu = edge_index(u);
  if (iu >= 0) return iu != ip;
  if (!hexagonal || ip < 0 || u[ip] != 0) return false;
  const int i = (ip + 1) % 3;
  const int j = (ip + 2) % 3;
  return std::abs(u[i]) == 1 && u[j] == u[i];
}

// The distinct rotations of a list; when the inversion is among them (a full centrosymmetric
// list), each pair g, -g is kept once by its proper member, as a reduced set holds it.
std::vector<Rot3> reduced_rotations(std::span<const Rot3> list, bool& has_inversion) {
  const Rot3 minus_one = negated(identity);
  has_inversion = std::find(list.begin(), list.end(), minus_one) != list.end();
  std::vector<Rot3> out;
  for (const Rot3& r : list) {
    Rot3 q = r;
    if (has_inversion && KSX_Math_3D::determ_a_i(r) < 0) q = negated(r);
    if (std::find(out.begin(), out.end(), q) == out.end()) out.push_back(q);
  }
  return out;
}

}  // namespace

int get_laue_num(std::string_view Symbol) {
  const std::string_view s = trim_right(Symbol);
  for (int i = 0; i < 16; ++i) {
    if (s == laue_symbols[i]) return i == 14 ? 13 : i == 15 ? 14 : i + 1;
  }
  return 0;
}

void get_laue_str(int N, std::string& Symbol) {
  init_err_symm();
  if (N < 1 || N > 16) {
    set_error(" Laue Number Incorrect");
    return;
  }
  Symbol = laue_symbols[N - 1];
}

int get_pointgroup_num(std::string_view Symbol) {
  const std::string_view s = trim_right(Symbol);
  for (int i = 0; i < 39; ++i) {
    if (s == point_group_symbols[i]) return i + 1;
  }
  return 0;
}

void get_pointgroup_str(int N, std::string& Symbol) {
  init_err_symm();
  if (N < 1 || N > 39) {
    set_error(" Point Group Number Incorrect");
    return;
  }
  Symbol = point_group_symbols[N - 1];
}

int axes_rotation(const Rot3& R) {
  const int d = KSX_Math_3D::determ_a_i(R);
  const int t = KSX_Math_General::trace_i(R);
  if (d == 1) {
    switch (t) {
      case 3: return 1;
      case 2: return 6;
      case 1: return 4;
      case 0: return 3;
      case -1: return 2;
      default: return 0;
    }
  }
  if (d == -1) {
    switch (t) {
      case 1: return -2;
      case 0: return -3;
      case -1: return -4;
      case -2: return -6;
      case -3: return -1;
      default: return 0;
    }
  }
  return 0;
}

void searchop(const Rot3& R, int I1, int I2, int& Isym) {
  init_err_symm();
  const int lo = std::max(I1, 1);
  const int hi = std::min(I2, 36);
  if (I2 < I1 && Isym != 0) return;
  if (lo <= hi) {
    for (int k = lo; k <= hi; ++k) {
      if (Rotation_Tables[k - 1] == R) {
        Isym = k;
        return;
      }
    }
    const Rot3 minus = negated(R);
    for (int k = lo; k <= hi; ++k) {
      if (Rotation_Tables[k - 1] == minus) {
        Isym = -k;
        return;
      }
    }
  }
  Isym = 0;
  std::string text = " Try to re-write your S.O. using a rotational part";
  if (I1 == 1 && I2 == 24) {
    text += " identical to a S.O. of the space group P m -3 m";
  } else if (I1 == 25 && I2 == 36) {
    text += " identical to a S.O. of the space group P 6/m m m";
  } else {
    text += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  }
  set_error(text);
}

void get_laue_pg(const SpaceGroup_Type& SpG, std::string& Laue, std::string& PG) {
  Laue.clear();
  PG.clear();
  init_err_symm();
  const int n = std::min(SpG.Num_Ops, static_cast<int>(SpG.Ops.size()));
  if (n <= 0) {
    set_error(" No symmetry operators are given");
    return;
  }
  std::vector<Rot3> list;
  for (int i = 0; i < n; ++i) {
    if (axes_rotation(SpG.Ops[i].Rotation) == 0) {
      set_error(" Rotation Not Determined");
      return;
    }
    list.push_back(SpG.Ops[i].Rotation);
  }

  // Classify the distinct rotations, with the pairs g, -g of a full centrosymmetric list taken
  // once, so that a reduced set and a full list of the same group give the same answer: counted
  // as they stand, the full list of a user-given group ("FIX") matches no line and its Laue
  // class and point group would come out blank or wrong.
  bool has_inversion = false;
  const std::vector<Rot3> rots = reduced_rotations(list, has_inversion);
  const bool acentric = SpG.Centred == 1 && !has_inversion;

  int count[13] = {};  // count[type + 6]
  for (const Rot3& r : rots) ++count[axes_rotation(r) + 6];
  auto N = [&](int type) { return count[type + 6]; };
  const int T = static_cast<int>(rots.size());

  // First operator of a given type, the principal axis and the direction of twofold axes or
  // mirror normals, all read from the operators themselves in their own setting. A lookup in the
  // table of standard rotations fails in any other setting and would then give the last
  // alternative of a line, a wrong point group (312 reported as 32).
  auto first_of = [&](int type) -> const Rot3* {
    for (const Rot3& r : rots) {
      if (axes_rotation(r) == type) return &r;
    }
    return nullptr;
  };
  auto principal_axis = [&](int order) -> std::array<int, 3> {
    for (const Rot3& r : rots) {
      const int t = axes_rotation(r);
      if (t == order) return rotation_axis(r, order);
      if (t == -order) return rotation_axis(times(r, r), order % 2 == 0 ? order / 2 : order);
    }
    return {0, 0, 0};
  };
  // Direction of the first twofold axis (type 2) or mirror normal (type -2); zero when none.
  auto direction = [&](int type) -> std::array<int, 3> {
    const Rot3* r = first_of(type);
    if (!r) return {0, 0, 0};
    return rotation_axis(type == 2 ? *r : negated(*r), 2);
  };

  const int c3 = N(3) + N(-3);
  const int c4 = N(4) + N(-4);
  const int c6 = N(6) + N(-6);
  const int c2 = N(2) + N(-2);

  if (c3 == 8) {
    if (T == 12) {
      Laue = "m-3";
      PG = acentric ? "23" : "m-3";
    } else if (T == 24) {
      Laue = "m-3m";
      if (acentric) {
        if (N(4) == 6) PG = "432";
        if (N(-4) == 6) PG = "-43m";
      } else {
        PG = "m-3m";
      }
    }
    return;
  }
  if (c6 == 2) {
    if (T == 6) {
      Laue = "6/m";
      if (acentric) {
        if (N(6) == 2) PG = "6";
        if (N(-6) == 2) PG = "-6";
      } else {
        PG = "6/m";
      }
    } else if (T == 12) {
      Laue = "6/mmm";
      if (acentric) {
        if (N(-6) == 2) {
          const auto u = direction(2);
          PG = is_secondary(u, principal_axis(3), true) ? "-62m" : "-6m2";
        }
        if (N(6) == 2) {
          if (N(2) == 7) PG = "622";
          if (N(-2) == 6) PG = "6mm";
        }
      } else {
        PG = "6/mmm";
      }
    }
    return;
  }
  if (c3 == 2) {
    if (T == 3) {
      Laue = SpG.Hexagonal ? "-3" : "-3 R";
      PG = acentric ? "3" : "-3";
    } else if (T == 6) {
      if (!SpG.Hexagonal) {
        Laue = "-3m R";
        if (acentric) {
          if (N(2) == 3) PG = "32";
          if (N(-2) == 3) PG = "3m";
        } else {
          PG = "-3m";
        }
        return;
      }
      // Hexagonal axes: twofold axes (or mirror normals) along a, b and a+b give the classes
      // 321, 3m1 and -3m1; along the tertiary directions a-b, a+2b, 2a+b they give 312, 31m
      // and -31m. The Laue class is named as in the Laue table ("-3m1", and "-3 R", "-3m R" in
      // rhombohedral axes): a bare "-3m" is no entry of that table, and "-3" in rhombohedral
      // axes would select the hexagonal-axes class for the reflection routines.
      const auto p = principal_axis(3);
      if (acentric) {
        if (N(2) == 3) {
          const bool secondary = is_secondary(direction(2), p, true);
          PG = secondary ? "32" : "312";
          Laue = secondary ? "-3m1" : "-31m";
        }
        if (N(-2) == 3) {
          const bool secondary = is_secondary(direction(-2), p, true);
          PG = secondary ? "3m" : "31m";
          Laue = secondary ? "-3m1" : "-31m";
        }
      } else {
        std::array<int, 3> u = direction(2);
        if (u == std::array<int, 3>{0, 0, 0}) u = direction(-2);
        if (u != std::array<int, 3>{0, 0, 0}) {
          const bool secondary = is_secondary(u, p, true);
          PG = secondary ? "-3m" : "-31m";
          Laue = secondary ? "-3m1" : "-31m";
        }
      }
    }
    return;
  }
  if (c4 == 2) {
    if (T == 4) {
      Laue = "4/m";
      if (acentric) {
        if (N(4) == 2) PG = "4";
        if (N(-4) == 2) PG = "-4";
      } else {
        PG = "4/m";
      }
    } else if (T == 8) {
      Laue = "4/mmm";
      if (acentric) {
        if (N(-4) == 2) {
          // Mirrors normal to a cell edge give -4m2, mirrors normal to a face diagonal -42m.
          PG = is_secondary(direction(-2), principal_axis(4), false) ? "-4m2" : "-42m";
        }
        if (N(4) == 2) {
          if (N(2) == 5) PG = "422";
          if (N(-2) == 4) PG = "4mm";
        }
      } else {
        PG = "4/mmm";
      }
    }
    return;
  }
  if (c2 == 3) {
    Laue = "mmm";
    if (acentric) {
      if (N(2) == 3) PG = "222";
      if (N(-2) == 2) {
        const int edge = edge_index(direction(2));
        PG = edge == 0 ? "2mm" : edge == 1 ? "m2m" : "mm2";
      }
    } else {
      PG = "mmm";
    }
    return;
  }
  if (c2 == 1) {
    Laue = "2/m";
    if (acentric) {
      if (N(2) == 1) PG = "2";
      if (N(-2) == 1) PG = "m";
    } else {
      PG = "2/m";
    }
    return;
  }
  if (T == 1) {
    Laue = "-1";
    PG = acentric ? "1" : "-1";
  }
}

void detail::crystal_system_of(int n, std::span<const Rot3> R, int& Index, std::string& Letter) {
  const int count_ops = std::min<long long>(n, static_cast<long long>(R.size()));
  for (int k = 0; k < count_ops; ++k) {
    const int type = axes_rotation(R[k]);
    // Only 1 and -1 among the trace-3 and trace-(-3) cases are rotations.
    if (type == 0) {
      set_error(" Axes rotation wrong");
      return;
    }
  }
  // The pairs g, -g of a full centrosymmetric list, and the rotations that centring copies
  // repeat, are counted once: counted as they stand, the 48 operators of P m -3 m would make it
  // triclinic and the four of C 2 too, a wrong crystal system for a group given by its full
  // list (a plainly wrong result).
  bool has_inversion = false;
  const std::vector<Rot3> rots =
      count_ops > 0 ? reduced_rotations(R.first(count_ops), has_inversion) : std::vector<Rot3>{};
  int n2 = 0, n3 = 0, n4 = 0, n6 = 0;
  for (const Rot3& r : rots) {
    switch (std::abs(axes_rotation(r))) {
      case 2: ++n2; break;
      case 3: ++n3; break;
      case 4: ++n4; break;
      case 6: ++n6; break;
      default: break;
    }
  }
  if (n3 == 8) {
    Index = 7;
    Letter = "c";
  } else if (n6 == 2) {
    Index = 6;
    Letter = "h";
  } else if (n3 == 2) {
    Index = 5;
    Letter = "h";
  } else if (n4 == 2) {
    Index = 4;
    Letter = "t";
  } else if (n2 == 3) {
    Index = 3;
    Letter = "o";
  } else if (n2 == 1) {
    Index = 2;
    Letter = "m";
  } else {
    Index = 1;
    Letter = "a";
  }
}

void get_crystal_system_r_op(int n, std::span<const Rot3> R, int& Index, std::string& Letter) {
  detail::crystal_system_of(n, R, Index, Letter);
}

void get_crystal_system_r_st(int n, std::span<const std::string> Texts, int& Index,
                             std::string& Letter) {
  const int count_ops = std::min<long long>(n, static_cast<long long>(Texts.size()));
  std::vector<Rot3> rots(std::max(count_ops, 0));
  for (int k = 0; k < count_ops; ++k) {
    read_xsym(Texts[k], 1, rots[k]);
    // The reader's message stands and the outputs are left unchanged: read on, the next text
    // would clear the error, and a list with an unreadable operator would be classified
    // without a word (a failure reported as success).
    if (Symm_Error) return;
  }
  get_crystal_system_r_op(count_ops, rots, Index, Letter);
}

void get_crystal_system(int n, std::span<const Rot3> R, int& Index, std::string& Letter) {
  get_crystal_system_r_op(n, R, Index, Letter);
}

void get_crystal_system(int n, std::span<const std::string> Texts, int& Index,
                        std::string& Letter) {
  get_crystal_system_r_st(n, Texts, Index, Letter);
}

}  // namespace KSX_Crystallographic_Symmetry
