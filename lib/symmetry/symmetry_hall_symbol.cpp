// KSX_Crystallographic_Symmetry: the Hall symbol of a built group, derived from its reduced
// operator list, and the naming of the group from the table of settings.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_math_3d.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/number_words.h"

namespace KSX_Crystallographic_Symmetry {

namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Vec3i = std::array<int, 3>;

constexpr std::size_t hall_work_length = 20;
constexpr std::size_t hall_field_length = 16;
constexpr int max_work_ops = 24;
constexpr int max_terms = 4;

// Axis marks of the terms: the cell axes, the two kinds of face diagonal and the body diagonal.
constexpr char axis_prime = '\'';
constexpr char axis_dprime = '"';
constexpr char axis_star = '*';

// The rotations of Hall's tables that a term can encode (identity excluded).
constexpr Mat3i two_x{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
constexpr Mat3i two_y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
constexpr Mat3i two_z{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
// Face-diagonal two-folds: [axis of reference x, y, z][prime, double prime].
constexpr std::array<std::array<Mat3i, 2>, 3> two_diagonal{{
    {{Mat3i{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}, Mat3i{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}}},
    {{Mat3i{{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}, Mat3i{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}}},
    {{Mat3i{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}, Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}}},
}};
constexpr Mat3i three_x{{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}};
constexpr Mat3i three_y{{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
constexpr Mat3i three_z{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
constexpr Mat3i three_star{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
constexpr Mat3i four_x{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
constexpr Mat3i four_y{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
constexpr Mat3i four_z{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
constexpr Mat3i six_x{{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}};
constexpr Mat3i six_y{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}};
constexpr Mat3i six_z{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};

// Translation letters in the order they are tried, with their vectors in twelfths.
struct letter_vector {
  char letter;
  Vec3i v;
};
constexpr std::array<letter_vector, 8> translation_letters{{{'n', {6, 6, 6}},
                                                            {'a', {6, 0, 0}},
                                                            {'b', {0, 6, 0}},
                                                            {'c', {0, 0, 6}},
                                                            {'d', {3, 3, 3}},
                                                            {'u', {3, 0, 0}},
                                                            {'v', {0, 3, 0}},
                                                            {'w', {0, 0, 3}}}};

Mat3i negated(const Mat3i& r) {
  Mat3i m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = -r[i][j];
  return m;
}

// One rotation term of the symbol.
struct hall_term {
  int code = 1;      // signed order: 1, 2, 3, 4, 6 or their negatives
  char axis = 'z';   // x, y, z, prime, double prime or *
  char ref = ' ';    // reference axis (x, y, z) of a face-diagonal two-fold
  std::string tr;    // screw digit or translation letters
  int source = -1;   // index of the operator it encodes; -1 for the centre and the identity
};

// One operator of the working copy.
struct work_op {
  Mat3i rot{};
  std::array<double, 3> tr{};
};

// Axis of a recognised rotation of order o (compared with the negated matrices when improper).
// False when the rotation is none of Hall's.
bool identify_axis(const Mat3i& rot, int code, char& axis, char& ref) {
  const Mat3i r = code < 0 ? negated(rot) : rot;
  const int o = std::abs(code);
  ref = ' ';
  switch (o) {
    case 2: {
      if (r == two_x) return axis = 'x', true;
      if (r == two_y) return axis = 'y', true;
      if (r == two_z) return axis = 'z', true;
      const char refs[3] = {'x', 'y', 'z'};
      for (int k = 0; k < 3; ++k) {
        if (r == two_diagonal[k][0]) return axis = axis_prime, ref = refs[k], true;
        if (r == two_diagonal[k][1]) return axis = axis_dprime, ref = refs[k], true;
      }
      return false;
    }
    case 3:
      if (r == three_x) return axis = 'x', true;
      if (r == three_y) return axis = 'y', true;
      if (r == three_z) return axis = 'z', true;
      if (r == three_star) return axis = axis_star, true;
      return false;
    case 4:
      if (r == four_x) return axis = 'x', true;
      if (r == four_y) return axis = 'y', true;
      if (r == four_z) return axis = 'z', true;
      return false;
    case 6:
      if (r == six_x) return axis = 'x', true;
      if (r == six_y) return axis = 'y', true;
      if (r == six_z) return axis = 'z', true;
      return false;
    default:
      return false;
  }
}

// Signed order of a rotation that Hall's tables encode; 0 for any other rotation (the
// identity, the inversion and the inverse rotations among them).
int recognised_code(const Mat3i& rot) {
  const int code = axes_rotation(rot);
  if (code == 0 || std::abs(code) == 1) return 0;
  char axis = ' ', ref = ' ';
  return identify_axis(rot, code, axis, ref) ? code : 0;
}

Vec3i twelfths(const std::array<double, 3>& t) {
  Vec3i v{};
  for (int i = 0; i < 3; ++i)
    v[i] = static_cast<int>(((std::lround(12.0 * t[i]) + 48) % 12 + 12) % 12);
  return v;
}

// At most three translation letters for t (twelfths); what the letters cannot express is
// dropped.
std::string letters_of(Vec3i t) {
  std::string out;
  for (int n = 0; n < 3; ++n) {
    if (t == Vec3i{0, 0, 0}) break;
    bool found = false;
    for (const auto& lv : translation_letters) {
      if (t[0] >= lv.v[0] && t[1] >= lv.v[1] && t[2] >= lv.v[2]) {
        out += lv.letter;
        for (int i = 0; i < 3; ++i) t[i] -= lv.v[i];
        found = true;
        break;
      }
    }
    if (!found) break;
  }
  return out;
}

// Moves the term at position from to position to, the terms between moving up one place.
void move_term(std::vector<hall_term>& t, std::size_t from, std::size_t to) {
  const hall_term x = t[from];
  t.erase(t.begin() + static_cast<std::ptrdiff_t>(from));
  t.insert(t.begin() + static_cast<std::ptrdiff_t>(to), x);
}

void order_two(std::vector<hall_term>& t) {
  const int a = std::abs(t[0].code), b = std::abs(t[1].code);
  if (a < b || (a == b && t[1].axis == 'z')) std::swap(t[0], t[1]);
}

// The conventional order of the terms.
void order_terms(std::vector<hall_term>& t) {
  const auto absc = [&](std::size_t k) { return std::abs(t[k].code); };
  switch (t.size()) {
    case 2:
      order_two(t);
      break;
    case 3:
      if (absc(0) == 1 || absc(0) == 3) move_term(t, 0, 2);
      if (absc(1) == 1 || absc(1) == 3) std::swap(t[1], t[2]);
      order_two(t);
      break;
    case 4:
      if (absc(0) == 1) move_term(t, 0, 3);
      if (absc(1) == 1) move_term(t, 1, 3);
      if (absc(2) == 1) std::swap(t[2], t[3]);
      if (absc(0) == 3) move_term(t, 0, 2);
      if (absc(1) == 3) std::swap(t[1], t[2]);
      order_two(t);
      break;
    default:
      break;
  }
}

// The written symbol: lattice part and terms, the axis left out where its position implies it.
std::string write_symbol(const std::string& lattice_part, const std::vector<hall_term>& terms) {
  std::string s = lattice_part;
  for (std::size_t k = 0; k < terms.size(); ++k) {
    const hall_term& t = terms[k];
    const int a = std::abs(t.code);
    bool implicit = false;
    if (k == 0) {
      implicit = t.axis == 'z';
    } else if (k == 1) {
      const int a1 = std::abs(terms[0].code);
      if (a == 2) {
        implicit = ((a1 == 2 || a1 == 4) && t.axis == 'x') ||
                   ((a1 == 3 || a1 == 6) && t.axis == axis_prime) || a1 == 1;
      } else {
        implicit = a == 1;
      }
    } else if (k == 2) {
      implicit = a == 3 || a == 1;
    } else {
      implicit = true;
    }
    s += ' ';
    s += std::to_string(t.code);
    if (!implicit) s += t.axis;
    s += t.tr;
  }
  if (s.size() > hall_work_length) s.resize(hall_work_length);
  return s;
}

// Derives the symbol of the operators ops (reduced set), the lattice and the centre. False
// when a fifth term would be needed. sources (when given) receives the indices of the
// operators that became terms.
bool derive_symbol(std::vector<work_op> ops, int centred, const std::array<double, 3>& centre,
                   const std::string& lattice_letter, std::string& symbol,
                   std::vector<int>* sources = nullptr) {
  const int n = static_cast<int>(ops.size());

  // Lattice part.
  std::string lattice_part;
  if (centred == 2) lattice_part = "-" + lattice_letter;
  else if (centred == 0 || centred == 1) lattice_part = lattice_letter;

  std::vector<hall_term> terms;
  // Centre term: the inversion at c is (-1 | 2c), written with the letters of 2c.
  if (centred == 0) {
    Vec3i t{};
    for (int i = 0; i < 3; ++i)
      t[i] = static_cast<int>(((std::lround(24.0 * centre[i]) + 48) % 12 + 12) % 12);
    terms.push_back({-1, 'z', ' ', letters_of(t)});
  }

  // In a centrosymmetric group each improper operator is replaced by its partner under the
  // inversion, so that the terms are the proper rotations the symbol's "-" already implies.
  if (centred == 0 || centred == 2) {
    for (auto& op : ops) {
      if (KSX_Math_3D::determ_a_i(op.rot) < 0) {
        op.rot = negated(op.rot);
        for (int i = 0; i < 3; ++i) {
          const double c = centred == 0 ? 2.0 * centre[i] : 0.0;
          double v = c - op.tr[i];
          v = (v + 10.0) - std::trunc(v + 10.0);
          op.tr[i] = v;
        }
      }
    }
  }

  // Candidates: the recognised rotations, brought to the front by decreasing order. An
  // operator whose rotation an earlier one already has differs from it by a lattice
  // translation (a list that holds centring or inversion copies) and is no candidate: counted
  // again, the copies would double the counts of their order and give terms of their own, the
  // symbol of another group or a fifth term (a plainly wrong result).
  std::vector<int> code(n, 0), origin(n, 0);
  for (int j = 0; j < n; ++j) origin[j] = j;
  for (int j = 0; j < n; ++j) {
    code[j] = recognised_code(ops[j].rot);
    for (int k = 0; k < j && code[j] != 0; ++k)
      if (ops[k].rot == ops[j].rot) code[j] = 0;
  }
  for (int j = 0; j < n; ++j)
    if (code[j] == 0) ops[j].rot = Mat3i{};
  int front = 0;
  for (int ord = 6; ord >= 1; --ord) {
    for (int j = front; j < n; ++j) {
      if (code[j] != 0 && std::abs(code[j]) == ord) {
        std::swap(ops[j], ops[front]);
        std::swap(code[j], code[front]);
        std::swap(origin[j], origin[front]);
        ++front;
      }
    }
  }
  const int ncand = front;
  if (ncand == 0) terms.push_back({1, 'z', ' ', ""});

  int c6 = 0, c4 = 0, c3 = 0, c2 = 0;
  for (int j = 0; j < ncand; ++j) {
    switch (std::abs(code[j])) {
      case 6: ++c6; break;
      case 4: ++c4; break;
      case 3: ++c3; break;
      case 2: ++c2; break;
      default: break;
    }
  }
  if (c6 > 0) c3 = 0;

  // A 3-fold along the body diagonal without 4-folds: rhombohedral axes (or a cubic group
  // without face-diagonal two-folds); only the two-fold that Hall's table pairs with * may
  // then become a term.
  bool star_three = false;
  for (int j = 0; j < ncand; ++j) {
    if (std::abs(code[j]) == 3 && c3 > 0) {
      char axis = ' ', ref = ' ';
      identify_axis(ops[j].rot, code[j], axis, ref);
      if (axis == axis_star) star_three = true;
    }
  }
  const Mat3i star_two = two_diagonal[2][0];

  for (int j = 0; j < ncand; ++j) {
    const int v = code[j];
    const int o = std::abs(v);
    const int count = o == 6 ? c6 : o == 4 ? c4 : o == 3 ? c3 : c2;
    if (count == 0) continue;

    hall_term term;
    term.code = v;
    term.source = origin[j];
    identify_axis(ops[j].rot, v, term.axis, term.ref);
    Vec3i t = twelfths(ops[j].tr);
    std::string digit;
    if ((o == 3 || o == 6) && (term.axis == 'x' || term.axis == 'y' || term.axis == 'z')) {
      const int along = term.axis == 'x' ? 0 : term.axis == 'y' ? 1 : 2;
      const int a1 = (along + 1) % 3, a2 = (along + 2) % 3;
      if (t[a1] == 0 && t[a2] == 0) {
        int d = 0;
        if (o == 3) d = t[along] == 4 ? 1 : t[along] == 8 ? 2 : 0;
        else d = t[along] == 2 ? 1 : t[along] == 4 ? 2 : t[along] == 8 ? 4 : t[along] == 10 ? 5 : 0;
        if (d != 0) {
          digit = std::to_string(d);
          t[along] = 0;
        }
      }
    }
    term.tr = digit.empty() ? letters_of(t) : digit;

    bool add = false;
    if (ncand == 1) {
      terms.push_back(term);
      continue;
    }
    const bool diagonal = term.axis == axis_prime || term.axis == axis_dprime;
    enum class step { A, B, D, H, done };
    step s = c6 > 0 ? step::A : step::B;
    while (s != step::done) {
      switch (s) {
        case step::A:
          if (o == 6 && term.axis == 'z') add = true;
          if (o == 2 && diagonal && term.ref == 'z') add = true;
          s = (o == 2 && c4 == 0) ? step::D : step::B;
          break;
        case step::B:
          if (c4 == 0) {
            s = step::D;
            break;
          }
          if ((o == 4 && term.axis == 'z') || (o == 3 && term.axis == axis_star) ||
              (o == 2 && term.axis == 'x'))
            add = true;
          s = c3 > 0 ? step::done : step::H;
          break;
        case step::D:
          if (c3 == 0) {
            s = step::H;
            break;
          }
          if (c4 == 0) {
            if (o == 3 && (term.axis == 'z' || term.axis == axis_star)) add = true;
            if (o == 2 && (term.axis == 'z' || term.axis == 'x' || diagonal)) {
              const bool paired = !diagonal || !star_three || ops[j].rot == star_two ||
                                  ops[j].rot == negated(star_two);
              if (paired) add = true;
            }
          }
          s = step::done;
          break;
        case step::H:
          if (c2 > 0 && c3 == 0 && c4 == 0 && c6 == 0 && o == 2 &&
              (term.axis == 'z' || term.axis == 'x'))
            add = true;
          s = step::done;
          break;
        case step::done:
          break;
      }
    }
    if (add) {
      if (static_cast<int>(terms.size()) >= max_terms) return false;
      terms.push_back(term);
    }
  }

  // Prime and double-prime face diagonals together: one of them is dropped.
  int last_prime = -1, last_dprime = -1;
  for (int k = 0; k < static_cast<int>(terms.size()); ++k) {
    if (terms[k].axis == axis_prime) last_prime = k;
    if (terms[k].axis == axis_dprime) last_dprime = k;
  }
  if (last_prime >= 0 && last_dprime >= 0) {
    if (terms[last_prime].ref != 'z') terms.erase(terms.begin() + last_prime);
    else terms.erase(terms.begin() + last_dprime);
  }

  order_terms(terms);
  symbol = write_symbol(lattice_part, terms);
  if (sources) {
    sources->clear();
    for (const auto& t : terms)
      if (t.source >= 0) sources->push_back(t.source);
  }
  return true;
}

std::string trim_right(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string first_chars(const std::string& s, std::size_t n) {
  return trim_right(s.size() > n ? std::string_view(s).substr(0, n) : std::string_view(s));
}

// Orders of the 39 point groups, by point-group number.
constexpr std::array<int, 39> point_group_order{1,  2,  2,  2,  4,  4,  4,  4,  4,  8,
                                                4,  4,  8,  8,  8,  8,  8,  16, 3,  6,
                                                6,  6,  12, 6,  6,  12, 6,  6,  12, 12,
                                                12, 12, 12, 24, 12, 24, 24, 24, 48};

// Index (0-based) of the first setting whose Hall symbol equals the first 16 characters of s.
// A setting whose point group has another order than the group (operators per lattice point)
// is not the group's: the symbol then lacks terms of a group in an unusual setting.
int find_hall_row(const std::string& s, int group_order) {
  const auto& info = KSX_Symmetry_Tables::Spgr_Info;
  if (!info) return -1;
  const std::string key = first_chars(s, hall_field_length);
  for (std::size_t r = 0; r < info->size(); ++r) {
    if (trim_right((*info)[r].hall_symbol) != key) continue;
    const int pg = (*info)[r].pg_num;
    if (group_order > 0 && pg >= 1 && pg <= 39 && point_group_order[pg - 1] != group_order)
      return -1;
    return static_cast<int>(r);
  }
  return -1;
}

// The symbol without its translations: order digits and axes of the terms.
std::string skeleton(std::string_view s) {
  std::string out;
  bool order_seen = false;
  for (const char c : s) {
    if (c == ' ') {
      out += c;
      order_seen = false;
    } else if (c >= '0' && c <= '9') {
      if (!order_seen) out += c;
      order_seen = true;
    } else if (std::string_view("nabcduvw").find(c) == std::string_view::npos) {
      out += c;
    }
  }
  return out;
}

bool skeleton_tabulated(const std::string& s) {
  const auto& info = KSX_Symmetry_Tables::Spgr_Info;
  if (!info) return false;
  const std::string key = skeleton(first_chars(s, hall_field_length));
  for (const auto& row : *info)
    if (skeleton(trim_right(row.hall_symbol)) == key) return true;
  return false;
}

// The origin shift of a tabulated Hall symbol, in twelfths, and its written part "(0 0 1)".
bool origin_shift_of(const std::string& hall, Vec3i& v, std::string& part) {
  const auto open = hall.find('(');
  if (open == std::string::npos) return false;
  const auto close = hall.find(')', open);
  if (close == std::string::npos) return false;
  part = hall.substr(open, close - open + 1);
  const std::string inside = hall.substr(open + 1, close - open - 1);
  int k = 0;
  std::size_t i = 0;
  while (i < inside.size()) {
    if (inside[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t j = i;
    if (inside[j] == '-' || inside[j] == '+') ++j;
    const std::size_t digits = j;
    while (j < inside.size() && inside[j] >= '0' && inside[j] <= '9') ++j;
    if (j == digits || k >= 3) return false;
    const std::optional<int> n = number_words::whole_int(std::string_view(inside).substr(i, j - i));
    if (!n) return false;
    v[k++] = *n;
    i = j;
  }
  return k == 3;
}

}  // namespace

namespace {

void hallsymb_work(SpaceGroup_Type& SpG, std::string* Hall) {
  const int n = SpG.Num_Ops;
  if (n < 0 || n > max_work_ops) {
    Symm_Error = true;
    Symm_Error_Text = " Error in generators";
    return;
  }
  std::vector<work_op> ops(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    ops[j].rot = SpG.Ops[j].Rotation;
    ops[j].tr = SpG.Ops[j].Translation;
  }
  const std::string letter = trim_right(SpG.Lattice_Letter);

  std::string symbol;
  std::vector<int> sources;
  if (!derive_symbol(ops, SpG.Centred, SpG.Centre_Coord, letter, symbol, &sources)) {
    Symm_Error = true;
    Symm_Error_Text = " Error in generators";
    return;
  }
  const int order =
      SpG.Multiplicity > 0 && SpG.Num_Lattice > 0 ? SpG.Multiplicity / SpG.Num_Lattice : 0;
  int row = find_hall_row(symbol, order);

  // In a centred lattice each operator stands for all its centring translates, and the letters
  // depend on the translate at hand: the translates of the term operators (and of the centre)
  // are tried until the symbol is that of a tabulated setting. An inversion at the origin is
  // also an inversion at each half centring vector, which some settings write as a "-1" term.
  // Taken as they stand, the letters of some translates leave part of the translation
  // unwritten, and the symbol is that of another group (the operators of F d -3 m as its
  // Hermann-Mauguin symbol gives them would be written -F 4bcv 2vw 3, a plainly wrong result).
  // The search also runs when every translation is written: a group given by its operators
  // (a CIF file's I -4 2 d) would otherwise keep a symbol that is no tabulated setting and lose
  // the number and symbol the International Tables give it.
  const int nlat = SpG.Num_Lattice;
  if (row < 0 && nlat >= 2 && nlat <= 4 && letter != "Z") {
    struct centre_choice {
      int centred;
      std::array<double, 3> centre;
    };
    std::vector<centre_choice> choices{{SpG.Centred, SpG.Centre_Coord}};
    if (SpG.Centred == 2) {
      for (int k = 2; k <= nlat; ++k) {
        const auto& l = SpG.Lattice_Trans[static_cast<std::size_t>(k - 1)];
        choices.push_back({0, {0.5 * l[0], 0.5 * l[1], 0.5 * l[2]}});
      }
    }
    for (const centre_choice& choice : choices) {
      if (row >= 0) break;
      // Translates change only the letters: a symbol whose terms no setting has is passed by.
      std::string plain;
      if (!derive_symbol(ops, choice.centred, choice.centre, letter, plain) ||
          !skeleton_tabulated(plain))
        continue;
      std::vector<int> items = sources;
      if (choice.centred == 0) items.push_back(-1);
      int combinations = 1;
      for (std::size_t k = 0; k < items.size(); ++k) combinations *= nlat;
      const int first = choice.centred == SpG.Centred ? 1 : 0;
      for (int c = first; c < combinations && row < 0; ++c) {
        std::vector<work_op> shifted = ops;
        std::array<double, 3> centre = choice.centre;
        int rest = c;
        for (const int item : items) {
          const auto& l = SpG.Lattice_Trans[static_cast<std::size_t>(rest % nlat)];
          rest /= nlat;
          for (int i = 0; i < 3; ++i) {
            if (item >= 0) shifted[static_cast<std::size_t>(item)].tr[i] += l[i];
            else centre[i] += 0.5 * l[i];
          }
        }
        std::string candidate;
        if (!derive_symbol(shifted, choice.centred, centre, letter, candidate)) continue;
        const int r = find_hall_row(candidate, order);
        if (r >= 0) {
          symbol = candidate;
          row = r;
        }
      }
    }
  }

  // A group in one of the tabulated settings with a change of origin: the symbol of the
  // operators referred back to the unshifted origin, followed by the shift.
  const auto& info = KSX_Symmetry_Tables::Spgr_Info;
  if (row < 0 && info) {
    for (std::size_t r = 0; r < info->size() && row < 0; ++r) {
      Vec3i v{};
      std::string part;
      const std::string table_hall = trim_right((*info)[r].hall_symbol);
      if (!origin_shift_of(table_hall, v, part)) continue;
      std::vector<work_op> shifted = ops;
      for (auto& op : shifted) {
        for (int i = 0; i < 3; ++i) {
          double rv = 0.0;
          for (int k = 0; k < 3; ++k) rv += op.rot[i][k] * v[k] / 12.0;
          op.tr[i] = op.tr[i] - v[i] / 12.0 + rv;
        }
      }
      std::array<double, 3> centre = SpG.Centre_Coord;
      for (int i = 0; i < 3; ++i) centre[i] -= v[i] / 12.0;
      std::string base;
      if (!derive_symbol(shifted, SpG.Centred, centre, letter, base)) continue;
      const std::string candidate = trim_right(base) + " " + part;
      if (candidate == table_hall && find_hall_row(candidate, order) == static_cast<int>(r)) {
        symbol = candidate;
        row = static_cast<int>(r);
      }
    }
  }

  // A blank in front of a symbol without a centre at the origin, where the field has room: a
  // symbol of 16 characters would lose its last character to the blank when cut to the field.
  if (!symbol.empty() && symbol[0] != '-' && symbol.size() < hall_field_length)
    symbol = " " + symbol;
  if (symbol.size() > hall_work_length) symbol.resize(hall_work_length);

  SpG.Hall_Symbol = first_chars(symbol, hall_field_length);
  if (row >= 0) {
    const auto& e = (*info)[static_cast<std::size_t>(row)];
    SpG.Number = e.spg_number;
    SpG.HM_Symbol = trim_right(e.hm_symbol);
    get_laue_str(e.laue_num, SpG.Laue);
    get_pointgroup_str(e.pg_num, SpG.Point_Group);
    SpG.Info = trim_right(e.setting_info);
    for (int i = 0; i < 3; ++i) {
      SpG.Asym_Unit[i][0] = e.asu_24[i] / 24.0;
      SpG.Asym_Unit[i][1] = e.asu_24[i + 3] / 24.0;
    }
  }
  if (Hall) *Hall = trim_right(symbol);
}

}  // namespace

void detail::hallsymb_of(SpaceGroup_Type& SpG, std::string* Hall) { hallsymb_work(SpG, Hall); }

void get_hallsymb_from_gener(SpaceGroup_Type& SpG, std::string* Hall) {
  // The error state is not cleared on entry.
  hallsymb_work(SpG, Hall);
}

}  // namespace KSX_Crystallographic_Symmetry
