// KSX_Crystallographic_Symmetry: group completion from generators. The generators are reduced
// to a lattice (pure translations), a centre of symmetry and the remaining operators, which are
// completed by powers and products in exact integer arithmetic: translations are carried in
// twelfths of the cell edges. The same completion serves the Hall-symbol interpreter. A full
// operator list given by the user is only classified.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"

namespace KSX_Crystallographic_Symmetry {

using namespace detail;

namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Vec3 = std::array<double, 3>;
using Vec3i = std::array<int, 3>;

constexpr int max_table = 24;
constexpr int max_centrings = 11;  // non-null centring translations of the generator list
constexpr int max_fix_centrings = 12;  // those of a full operator list

constexpr Mat3i identity_rot{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i inversion_rot{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
constexpr Mat3i zero_rot{};

int mod12(int v) {
  const int r = v % 12;
  return r < 0 ? r + 12 : r;
}

Vec3i mod12(const Vec3i& v) { return {mod12(v[0]), mod12(v[1]), mod12(v[2])}; }

// Nearest twelfths of a real translation, halves away from zero, not reduced.
Vec3i twelfths(const Vec3& t) {
  return {static_cast<int>(std::lround(12.0 * t[0])), static_cast<int>(std::lround(12.0 * t[1])),
          static_cast<int>(std::lround(12.0 * t[2]))};
}

bool is_zero(const Vec3i& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; }

Mat3i negated(const Mat3i& r) {
  Mat3i m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = -r[i][j];
  return m;
}

// a * b (b acts first), translation reduced modulo 12.
twelfths_op multiply(const twelfths_op& a, const twelfths_op& b) {
  twelfths_op p;
  for (int i = 0; i < 3; ++i) {
    int t = a.tr[i];
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += a.rot[i][k] * b.rot[k][j];
      p.rot[i][j] = s;
      t += a.rot[i][j] * b.tr[j];
    }
    p.tr[i] = mod12(t);
  }
  return p;
}

bool same(const twelfths_op& a, const twelfths_op& b) { return a.rot == b.rot && a.tr == b.tr; }

// The rotations of a finite group of crystallographic operations have small entries; a product
// beyond this bound shows rotations that generate no finite group (and stops the growth of the
// integers before it overflows).
constexpr int max_rotation_entry = 1000;

bool out_of_bounds(const twelfths_op& p) {
  for (const auto& row : p.rot)
    for (const int v : row)
      if (std::abs(v) > max_rotation_entry) return true;
  return false;
}

// Subtracts one centring vector from t when every component it touches is large enough.
bool reduce_centring(char lat, Vec3i& t) {
  auto sub = [&t](int a, int b, int c) {
    t[0] -= a;
    t[1] -= b;
    t[2] -= c;
    return true;
  };
  switch (lat) {
    case 'A':
      if (t[1] >= 6 && t[2] >= 6) return sub(0, 6, 6);
      return false;
    case 'B':
      if (t[0] >= 6 && t[2] >= 6) return sub(6, 0, 6);
      return false;
    case 'C':
      if (t[0] >= 6 && t[1] >= 6) return sub(6, 6, 0);
      return false;
    case 'I':
      if (t[0] >= 6 && t[1] >= 6 && t[2] >= 6) return sub(6, 6, 6);
      return false;
    case 'R':
      if (t[0] >= 8 && t[1] >= 4 && t[2] >= 4) return sub(8, 4, 4);
      if (t[0] >= 4 && t[0] < 8 && t[1] >= 8 && t[2] >= 8) return sub(4, 8, 8);
      return false;
    case 'F':
      if (t[1] >= 6 && t[2] >= 6) return sub(0, 6, 6);
      if (t[1] >= 6 && t[0] >= 6) return sub(6, 6, 0);
      if (t[1] < 6 && t[0] >= 6 && t[2] >= 6) return sub(6, 0, 6);
      return false;
    default:
      return false;
  }
}

// Whether the components that decide the omission of a reduced power are all zero.
bool omission_components_zero(char lat, const Vec3i& t) {
  switch (lat) {
    case 'A':
      return t[1] == 0 && t[2] == 0;
    case 'B':
      return t[0] == 0 && t[2] == 0;
    case 'C':
      return t[0] == 0 && t[1] == 0;
    default:
      return is_zero(t);
  }
}

bool in_vectors(const Vec3i& w, std::span<const Vec3i> vectors) {
  if (is_zero(w)) return true;
  return std::find(vectors.begin(), vectors.end(), w) != vectors.end();
}

// Whether w (twelfths 0 to 11) is a translation of the lattice: the null vector or one of its
// centring vectors (those of the conventional letters, or the given ones of a Z lattice).
bool lattice_vector(char lat, const Vec3i& w, std::span<const Vec3i> z_vectors) {
  static constexpr Vec3i a{0, 6, 6}, b{6, 0, 6}, c{6, 6, 0}, i{6, 6, 6}, r1{8, 4, 4}, r2{4, 8, 8};
  if (is_zero(w)) return true;
  switch (lat) {
    case 'A':
      return w == a;
    case 'B':
      return w == b;
    case 'C':
      return w == c;
    case 'I':
      return w == i;
    case 'R':
      return w == r1 || w == r2;
    case 'F':
      return w == a || w == b || w == c;
    case 'Z':
      return in_vectors(w, z_vectors);
    default:
      return false;
  }
}

// Whether P is already represented in the table: an entry with the same rotation whose
// translation differs from P's by a lattice translation (or not at all). The sum of the two
// translations says nothing of that and would take new operators as known, and a Z lattice
// compared by equality alone would store every centring copy again: either way the reduced set
// would be no group of the generators (a plainly wrong result).
bool known_in_table(const std::vector<twelfths_op>& table, const twelfths_op& P, char lat,
                    std::span<const Vec3i> z_vectors) {
  for (const auto& e : table) {
    if (e.rot != P.rot) continue;
    const Vec3i d{mod12(P.tr[0] - e.tr[0]), mod12(P.tr[1] - e.tr[1]), mod12(P.tr[2] - e.tr[2])};
    if (lattice_vector(lat, d, z_vectors)) return true;
  }
  return false;
}

// Order of the powers of a rotation (an improper -3 has order 6, the inversion 2); 0 when the
// rotation is not crystallographic.
int power_order(const Mat3i& r) {
  const int t = axes_rotation(r);
  if (t == -3) return 6;
  if (t == -1) return 2;
  return std::abs(t);
}

enum class rot_kind { zero, identity, inversion, other };

rot_kind kind_of(const Mat3i& r) {
  if (r == zero_rot) return rot_kind::zero;
  if (r == identity_rot) return rot_kind::identity;
  if (r == inversion_rot) return rot_kind::inversion;
  return rot_kind::other;
}

// The lattice of the centring vectors among generators (twelfths 0-11, null vector excluded):
// the list is closed under sums modulo the cell, and a closed set that is one of the
// conventional centrings (A, B, C, I, R obverse, F) gives its letter, any other set gives Z
// with the closed set in vectors. Classified one by one with the last flag winning, the vectors
// (1/2, 1/2, 0) and (1/2, 1/2, 1/2) would name the lattice I, though together they generate
// (0, 0, 1/2) as well, a lattice of four points that no conventional letter names, and the
// group would be completed without it (a plainly wrong result); C with R and A with I likewise.
// False when the closed set would hold more than max_centrings vectors.
bool lattice_of_centrings(std::vector<Vec3i>& vectors, char& letter) {
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      const Vec3i s = mod12(Vec3i{vectors[i][0] + vectors[j][0], vectors[i][1] + vectors[j][1],
                                  vectors[i][2] + vectors[j][2]});
      if (is_zero(s) || std::find(vectors.begin(), vectors.end(), s) != vectors.end()) continue;
      if (static_cast<int>(vectors.size()) >= max_centrings) return false;
      vectors.push_back(s);
    }
  }
  auto set_is = [&vectors](std::initializer_list<Vec3i> want) {
    if (vectors.size() != want.size()) return false;
    for (const auto& w : want)
      if (std::find(vectors.begin(), vectors.end(), w) == vectors.end()) return false;
    return true;
  };
  if (vectors.empty()) {
    letter = 'P';
  } else if (set_is({{0, 6, 6}})) {
    letter = 'A';
  } else if (set_is({{6, 0, 6}})) {
    letter = 'B';
  } else if (set_is({{6, 6, 0}})) {
    letter = 'C';
  } else if (set_is({{6, 6, 6}})) {
    letter = 'I';
  } else if (set_is({{8, 4, 4}, {4, 8, 8}})) {
    letter = 'R';
  } else if (set_is({{0, 6, 6}, {6, 0, 6}, {6, 6, 0}})) {
    letter = 'F';
  } else {
    letter = 'Z';
  }
  return true;
}

// The standard centring vector that the reduced twelfths w match, as a flag: 0 A, 1 B, 2 C, 3 I,
// 4 R (either obverse vector), 5 none (the Z flag).
int standard_centring_flag(const Vec3i& w) {
  static constexpr Vec3i rows[6] = {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}};
  for (int r = 0; r < 6; ++r)
    if (w == rows[r]) return r < 4 ? r : 4;
  return 5;
}

// The lattice letter of the centring flags A B C I R Z: two face flags make F (and clear A, B,
// C and I); otherwise P, replaced in turn by A, B, C, I, R and F for each flag set, the Z flag
// applied last.
char letter_of_flags(const bool (&flags)[6]) {
  bool f[6] = {flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]};
  bool face_centred = false;
  if (int(f[0]) + int(f[1]) + int(f[2]) >= 2) {
    face_centred = true;
    f[0] = f[1] = f[2] = f[3] = false;
  }
  char letter = 'P';
  static constexpr char names[5] = {'A', 'B', 'C', 'I', 'R'};
  for (int k = 0; k < 5; ++k)
    if (f[k]) letter = names[k];
  if (face_centred) letter = 'F';
  if (f[5]) letter = 'Z';
  return letter;
}

int lattice_index_of(char letter) {
  static constexpr std::string_view letters = "PABCIRFZ";
  const std::size_t k = letters.find(letter);
  return k == std::string_view::npos ? 0 : static_cast<int>(k) + 1;
}

// One rotation of each pair R, -R, in list order, for the crystal-system and Laue tests.
std::vector<Mat3i> one_of_each_pair(int n, std::span<const Mat3i> Rot) {
  std::vector<Mat3i> out;
  for (int k = 0; k < n; ++k) {
    const Mat3i& r = Rot[k];
    const Mat3i m = negated(r);
    if (std::find(out.begin(), out.end(), r) != out.end()) continue;
    if (std::find(out.begin(), out.end(), m) != out.end()) continue;
    out.push_back(r);
  }
  return out;
}

}  // namespace

bool complete_twelfths_table(std::vector<twelfths_op>& table, int ngen, char Lat,
                             std::span<const Vec3i> z_vectors, std::optional<Vec3i>* implied) {
  // An operator about to be stored whose rotation is already in the table differs from that
  // entry by a pure translation outside the lattice; the caller may want it reported.
  auto implies_translation = [&](const twelfths_op& P) {
    if (implied == nullptr) return false;
    for (const auto& e : table) {
      if (e.rot != P.rot) continue;
      *implied = mod12(Vec3i{P.tr[0] - e.tr[0], P.tr[1] - e.tr[1], P.tr[2] - e.tr[2]});
      return true;
    }
    return false;
  };
  // Powers of each generator.
  for (int g = 1; g <= ngen; ++g) {
    const twelfths_op G = table[g];
    const int m = power_order(G.rot);
    twelfths_op prev{identity_rot, {0, 0, 0}};
    for (int k = 1; k < m; ++k) {
      twelfths_op P = multiply(G, prev);
      if (out_of_bounds(P)) {
        set_error(" The rotations do not generate a finite point group");
        return false;
      }
      if (std::any_of(table.begin(), table.end(),
                      [&](const twelfths_op& e) { return same(e, P); })) {
        prev = P;
        continue;
      }
      // A power that repeats an operator of the table up to a centring translation is not
      // stored again: stored, it would stand twice in the reduced set (a plainly wrong result).
      if (known_in_table(table, P, Lat, z_vectors)) {
        prev = P;
        continue;
      }
      if (Lat != 'Z') {
        twelfths_op Q = P;
        if (reduce_centring(Lat, Q.tr) && omission_components_zero(Lat, Q.tr)) {
          // Not stored: the products give it again. A power whose rotation is in the table
          // already, and which is not known, differs from that entry by a translation that is
          // no lattice vector.
          if (implies_translation(P)) return false;
          prev = P;
          continue;
        }
        P = Q;
      }
      if (implies_translation(P)) return false;
      if (static_cast<int>(table.size()) >= max_table) {
        set_error(" Dimension of Table exceeded (I)");
        return false;
      }
      table.push_back(P);
      prev = P;
    }
  }

  // Products until no new operator turns up.
  for (;;) {
    const std::size_t m = table.size();
    if (m == 1) break;
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = i; j < m; ++j) {
        twelfths_op P = multiply(table[i], table[j]);
        if (out_of_bounds(P)) {
          set_error(" The rotations do not generate a finite point group");
          return false;
        }
        if (Lat != 'Z') reduce_centring(Lat, P.tr);
        if (known_in_table(table, P, Lat, z_vectors)) continue;
        if (implies_translation(P)) return false;
        if (static_cast<int>(table.size()) >= max_table) {
          set_error(" Dimension of Table exceeded (II)");
          return false;
        }
        table.push_back(P);
      }
    }
    if (table.size() == m) break;
  }
  return true;
}

std::optional<Vec3i> split_inversion_cosets(std::vector<twelfths_op>& table) {
  auto inv = std::find_if(table.begin(), table.end(),
                          [](const twelfths_op& e) { return e.rot == inversion_rot; });
  if (inv == table.end()) return std::nullopt;
  const Vec3i tau = inv->tr;
  std::vector<twelfths_op> kept;
  for (const auto& e : table) {
    const Mat3i m = negated(e.rot);
    if (std::any_of(kept.begin(), kept.end(), [&](const twelfths_op& k) { return k.rot == m; }))
      continue;
    kept.push_back(e);
  }
  table = std::move(kept);
  return tau;
}

namespace {

// One pass of the generator interpreter over the generators rot/tr (changed in place): steps 2
// to 9. False with the error state set on a failure, or without it when the operators imply a
// pure translation outside the lattice found so far, which then is in implied.
bool gener_pass(std::vector<Mat3i>& rot, std::vector<Vec3>& tr, int& Centric, int& Lattice,
                int& count, Vec3& Centre, int& Num_Gen, char& letter,
                std::size_t Letter_Text_Length, std::optional<Vec3i>& implied,
                Work_Lattice_Type& lattice, std::vector<twelfths_op>& gener_table,
                std::vector<Vec3>& centring_list) {
  const int ngen = static_cast<int>(rot.size());
  auto remove = [&](int i) {
    rot[i] = zero_rot;
    tr[i] = {0.0, 0.0, 0.0};
  };

  // 2. Pairs of generators with equal or opposite rotations: the second of the pair becomes the
  // pure translation or the inversion that the two imply. For equal rotations that translation
  // is the difference of the two: their sum would add a centring (or drop one, when it is
  // zero) that the generators do not imply, and so build another group.
  for (int i = 0; i < ngen; ++i) {
    if (kind_of(rot[i]) != rot_kind::other) continue;
    const Vec3i a = twelfths(tr[i]);
    for (int j = i + 1; j < ngen; ++j) {
      if (kind_of(rot[j]) != rot_kind::other) continue;
      const Vec3i b = twelfths(tr[j]);
      if (rot[j] == rot[i]) {
        const Vec3i d = mod12(Vec3i{b[0] - a[0], b[1] - a[1], b[2] - a[2]});
        if (is_zero(d)) {
          remove(j);
        } else {
          rot[j] = identity_rot;
          tr[j] = {d[0] / 12.0, d[1] / 12.0, d[2] / 12.0};
        }
      } else if (rot[j] == negated(rot[i])) {
        // Translations equal modulo the cell give the inversion at the origin; the translation
        // that the pair then implies is found when the completed operators are checked below.
        Vec3i s = mod12(Vec3i{a[0] + b[0], a[1] + b[1], a[2] + b[2]});
        if (is_zero(mod12(Vec3i{a[0] - b[0], a[1] - b[1], a[2] - b[2]}))) s = {0, 0, 0};
        rot[j] = inversion_rot;
        tr[j] = {s[0] / 12.0, s[1] / 12.0, s[2] / 12.0};
      }
    }
  }
  // Two inversions imply the translation between their centres; with only the last one kept,
  // that translation would be lost and another group built (a plainly wrong result).
  for (int i = 0; i < ngen; ++i) {
    if (kind_of(rot[i]) != rot_kind::inversion) continue;
    const Vec3i a = twelfths(tr[i]);
    for (int j = i + 1; j < ngen; ++j) {
      if (kind_of(rot[j]) != rot_kind::inversion) continue;
      const Vec3i b = twelfths(tr[j]);
      const Vec3i d = mod12(Vec3i{b[0] - a[0], b[1] - a[1], b[2] - a[2]});
      if (is_zero(d)) {
        remove(j);
      } else {
        rot[j] = identity_rot;
        tr[j] = {d[0] / 12.0, d[1] / 12.0, d[2] / 12.0};
      }
    }
  }

  // 3. Lattice translations, their twelfths reduced into the cell: as written, x+1/2,y-1/2,z
  // would match no standard centring and name a C lattice Z, a letter that disagrees with the
  // International Tables (a plainly wrong result). The vector handed to the lattice is the one
  // on the grid on which the operators are completed, so that the two agree.
  std::vector<Vec3i> vectors;
  for (int i = 0; i < ngen; ++i) {
    if (kind_of(rot[i]) != rot_kind::identity) continue;
    const Vec3i t = mod12(twelfths(tr[i]));
    remove(i);
    if (is_zero(t) || std::find(vectors.begin(), vectors.end(), t) != vectors.end()) continue;
    if (static_cast<int>(vectors.size()) >= max_centrings) {
      set_error(" Too many centring translations among the generators");
      return false;
    }
    vectors.push_back(t);
  }
  if (!lattice_of_centrings(vectors, letter)) {
    set_error(" Too many centring translations among the generators");
    return false;
  }
  Lattice = lattice_index_of(letter);
  if (Letter_Text_Length == 0) {
    set_error(" Lattice Type couldn't be determined");
    return false;
  }
  centring_list.clear();
  for (const auto& v : vectors) centring_list.push_back({v[0] / 12.0, v[1] / 12.0, v[2] / 12.0});
  latsym(std::string(1, letter), static_cast<int>(centring_list.size()),
         std::span<const Vec3>(centring_list.data(), centring_list.size()));
  lattice = work_lattice();
  if (Symm_Error) return false;

  // 4. Inversions: the centre of symmetry. An inversion through a centring vector lies at the
  // origin as well: reported off the origin, a group that has the inversion at the origin (C 2/m
  // given with -x+1/2,-y+1/2,-z) would be described as one that has not (a plainly wrong
  // result).
  std::optional<Vec3i> inversion;
  for (int i = 0; i < ngen; ++i) {
    if (kind_of(rot[i]) != rot_kind::inversion) continue;
    const Vec3i t = mod12(twelfths(tr[i]));
    inversion = t;
    if (in_vectors(t, vectors)) {
      Centric = 2;
      Centre = {0.0, 0.0, 0.0};
    } else {
      Centric = 0;
      Centre = {0.5 * tr[i][0], 0.5 * tr[i][1], 0.5 * tr[i][2]};
    }
    remove(i);
  }
  // With the inversion taken out, an improper generator is replaced by its product with the
  // inversion, so that the remaining generators span the proper half of the group (the caller
  // adds the inversion copies) and not the whole group, which would overflow the table or be
  // halved without regard to the pairs (a plainly wrong result).
  if (inversion) {
    for (int i = 0; i < ngen; ++i) {
      if (kind_of(rot[i]) != rot_kind::other || KSX_Math_3D::determ_a_i(rot[i]) >= 0) continue;
      const Vec3i t = twelfths(tr[i]);
      rot[i] = negated(rot[i]);
      const Vec3i u =
          mod12(Vec3i{(*inversion)[0] - t[0], (*inversion)[1] - t[1], (*inversion)[2] - t[2]});
      tr[i] = {u[0] / 12.0, u[1] / 12.0, u[2] / 12.0};
    }
  }

  // 5. The generators left, in their order.
  int left = 0;
  for (int i = 0; i < ngen; ++i) {
    if (kind_of(rot[i]) == rot_kind::zero) continue;
    rot[left] = rot[i];
    tr[left] = tr[i];
    ++left;
  }
  rot.resize(left);
  tr.resize(left);
  Num_Gen = left;

  // 6-8. Operator table and its completion.
  gener_table.assign(1, twelfths_op{identity_rot, {0, 0, 0}});
  for (int i = 0; i < left; ++i) gener_table.push_back(twelfths_op{rot[i], mod12(twelfths(tr[i]))});
  if (!complete_twelfths_table(gener_table, left, letter, vectors, &implied)) return false;
  // The lattice must be mapped onto itself by every rotation: R v is a lattice translation for
  // each centring vector v, or else one more that the generators imply.
  for (const auto& e : gener_table) {
    for (const auto& v : vectors) {
      Vec3i w;
      for (int i = 0; i < 3; ++i) w[i] = mod12(e.rot[i][0] * v[0] + e.rot[i][1] * v[1] + e.rot[i][2] * v[2]);
      if (!lattice_vector(letter, w, vectors)) {
        implied = w;
        return false;
      }
    }
  }
  // The inversion taken out must map the completed operators onto themselves: for (R, t) the
  // conjugate (R, tau - R tau - t) differs from (R, t) by a lattice translation, or else by a
  // pure translation that the generators imply.
  if (inversion) {
    const Vec3i& tau = *inversion;
    for (const auto& e : gener_table) {
      Vec3i d;
      for (int i = 0; i < 3; ++i) {
        int v = tau[i] - 2 * e.tr[i];
        for (int j = 0; j < 3; ++j) v -= e.rot[i][j] * tau[j];
        d[i] = mod12(v);
      }
      if (!lattice_vector(letter, d, vectors)) {
        implied = d;
        return false;
      }
    }
  }

  // 9. The reduced set; a table that holds the inversion keeps one operator of each pair: its
  // first half as it stands may hold both g and -1 * g, and the caller's inversion copies would
  // then repeat some operators and miss others.
  if (const auto tau = split_inversion_cosets(gener_table)) {
    if (Centric == 1) {
      if (in_vectors(*tau, vectors)) {
        Centric = 2;
      } else {
        Centric = 0;
        Centre = {(*tau)[0] / 24.0, (*tau)[1] / 24.0, (*tau)[2] / 24.0};
      }
    }
  }
  count = static_cast<int>(gener_table.size());
  return true;
}

}  // namespace

Work_Lattice_Type get_so_from_gener(int& System, int& Centric, int& Lattice, int& N,
                                    std::span<Mat3i> Rot, std::span<Vec3> Tr,
                                    std::string& Lattice_Symbol, Vec3& Centre, int& Num_Gen,
                                    std::string& Letter_Text, std::size_t Letter_Text_Length) {
  // Sets the error state on a failure but does not clear it on entry: the caller clears it.
  Work_Lattice_Type lattice;
  // 1. Start values.
  System = 0;
  Centric = 1;
  Lattice = 0;
  Centre = {0.0, 0.0, 0.0};
  Lattice_Symbol = "";
  Letter_Text = "";
  // Working data of the call: the operator table and the centring list of the last pass.
  std::vector<twelfths_op> gener_table;
  std::vector<Vec3> centring_list;
  if (Rot.size() < max_table || Tr.size() < max_table) {
    set_error(" The operator arrays given to get_so_from_gener hold fewer than 24 operators");
    return lattice;
  }
  const int ngen = std::clamp(N, 0, static_cast<int>(std::min(Rot.size(), Tr.size())));
  const std::vector<Mat3i> given_rot(Rot.begin(), Rot.begin() + ngen);
  const std::vector<Vec3> given_tr(Tr.begin(), Tr.begin() + ngen);

  // Generators that imply a lattice translation they do not state (such as a 4-fold axis and
  // a 2-fold one shifted by (1/2, 1/2, 0)) are read again with that translation added: without
  // it the completion stores operators of one rotation twice, or overflows the table, and the
  // set returned is no group (a plainly wrong result).
  std::vector<Vec3> implied_translations;
  char letter = 'P';
  int count = 0;
  for (;;) {
    std::vector<Mat3i> rot = given_rot;
    std::vector<Vec3> tr = given_tr;
    for (const auto& t : implied_translations) {
      rot.push_back(identity_rot);
      tr.push_back(t);
    }
    Centric = 1;
    Centre = {0.0, 0.0, 0.0};
    std::optional<Vec3i> implied;
    const bool ok = gener_pass(rot, tr, Centric, Lattice, count, Centre, Num_Gen, letter,
                               Letter_Text_Length, implied, lattice, gener_table,
                               centring_list);
    const std::size_t shown = std::min(rot.size(), static_cast<std::size_t>(ngen));
    std::copy(rot.begin(), rot.begin() + shown, Rot.begin());
    std::copy(tr.begin(), tr.begin() + shown, Tr.begin());
    if (ok) break;
    if (Symm_Error) {
      if (Letter_Text_Length > 0 && Lattice > 0) Letter_Text = std::string(1, letter);
      return lattice;
    }
    if (static_cast<int>(implied_translations.size()) >= max_centrings) {
      set_error(" Too many centring translations among the generators");
      return lattice;
    }
    implied_translations.push_back(
        {(*implied)[0] / 12.0, (*implied)[1] / 12.0, (*implied)[2] / 12.0});
  }
  Letter_Text = std::string(1, letter);

  N = count;
  for (int k = 0; k < N; ++k) {
    Rot[k] = gener_table[k].rot;
    Tr[k] = {gener_table[k].tr[0] / 12.0, gener_table[k].tr[1] / 12.0, gener_table[k].tr[2] / 12.0};
  }
  std::string family = " ";
  detail::crystal_system_of(N, std::span<const Mat3i>(Rot.data(), N), System, family);
  Lattice_Symbol = family.substr(0, 1) + std::string(1, letter);
  return lattice;
}

Work_Lattice_Type get_so_from_fix(int& System, int& Centric, int& Lattice, int N,
                                  std::span<const Mat3i> Rot, std::span<const Vec3> Tr,
                                  std::string& Lattice_Symbol, Vec3& Centre, std::string& Letter) {
  // 1. Start values.
  System = 0;
  Centric = 1;
  Lattice = 0;
  Centre = {0.0, 0.0, 0.0};
  Lattice_Symbol = "  ";
  if (Letter.empty()) Letter = " ";
  Letter[0] = ' ';
  const int n = std::clamp(N, 0, static_cast<int>(std::min(Rot.size(), Tr.size())));

  // 2. Centring translations: the identity operators whose translation has non-zero twelfths,
  // each classified against the standard centring vectors, a vector that matches none setting
  // the Z flag. The twelfths are reduced into the cell first and the vector kept is the one
  // reduced into the cell: as written, a centring given as x+1/2,y-1/2,z would match no row and
  // name a C lattice Z, and x+1,y,z would count as a centring, letters that disagree with the
  // International Tables (a plainly wrong result).
  std::vector<Vec3> centring_list;
  bool flags[6] = {false, false, false, false, false, false};  // A B C I R Z
  for (int i = 0; i < n; ++i) {
    if (Rot[i] != identity_rot) continue;
    const Vec3i w = mod12(twelfths(Tr[i]));
    if (is_zero(w)) continue;
    if (static_cast<int>(centring_list.size()) < max_fix_centrings)
      centring_list.push_back(KSX_Math_General::modulo_lat(Tr[i]));
    flags[standard_centring_flag(w)] = true;
  }
  // 3. The letter by the decision rule of the flags.
  const char letter = letter_of_flags(flags);
  Letter[0] = letter;
  Lattice = lattice_index_of(letter);
  latsym(std::string(1, letter), static_cast<int>(centring_list.size()),
         std::span<const Vec3>(centring_list.data(), centring_list.size()));
  const Work_Lattice_Type lattice = work_lattice();

  // 4. Centre of symmetry: the last inversion of the list decides. One at the origin also
  // clears a centre that an earlier one set, so that the centre is never reported beside code 2.
  // Its twelfths are reduced into the cell as the centrings' are: -x+1,-y,-z is the inversion at
  // the origin shifted by a whole cell, and a group that holds it would be reported as one with
  // no centre at the origin (a plainly wrong result).
  for (int i = 0; i < n; ++i) {
    if (Rot[i] != inversion_rot) continue;
    if (is_zero(mod12(twelfths(Tr[i])))) {
      Centric = 2;
      Centre = {0.0, 0.0, 0.0};
    } else {
      Centric = 0;
      Centre = {0.5 * Tr[i][0], 0.5 * Tr[i][1], 0.5 * Tr[i][2]};
    }
  }

  // 5. Crystal system, from one rotation of each pair R, -R of the list and one of each set of
  // rotations repeated by the centrings: the counts of the crystal-system rule hold for a reduced
  // set, and on the list as given every kind would count twice or more, so that P 2/m or C 2
  // would come out triclinic (a plainly wrong result).
  const std::vector<Mat3i> reduced = one_of_each_pair(n, Rot);
  std::string family = " ";
  detail::crystal_system_of(static_cast<int>(reduced.size()), reduced, System, family);
  Lattice_Symbol = family.substr(0, 1) + std::string(1, letter);
  return lattice;
}

}  // namespace KSX_Crystallographic_Symmetry
