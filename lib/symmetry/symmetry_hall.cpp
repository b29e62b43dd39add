// KSX_Crystallographic_Symmetry: the Hall-symbol interpreter. A symbol in Hall's explicit-origin
// notation ("-P 2ybc", "P 31 2c (0 0 1)", "-F 4vw 2vw 3") is read term by term into integer
// Seitz operators (translations in twelfths), shifted to the origin it names, and completed to
// the reduced set of the group with the integer completion of the generator interpreter.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {

namespace {

using Mat3i = std::array<std::array<int, 3>, 3>;
using Vec3 = std::array<double, 3>;
using Vec3i = std::array<int, 3>;

constexpr int max_terms = 4;

constexpr Mat3i identity_rot{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

int mod12(int v) {
  const int r = v % 12;
  return r < 0 ? r + 12 : r;
}

// Rotation of a term of the given order about the given axis; first_axis decides the face
// diagonals (prime ' and double prime "). False for a combination that does not exist.
bool term_rotation(int order, char axis, char first_axis, Mat3i& r) {
  if (order == 1) {
    if (axis != 'X' && axis != 'Y' && axis != 'Z') return false;
    r = identity_rot;
    return true;
  }
  if (axis == '\'' || axis == '"') {
    if (order != 2) return false;
    const bool prime = axis == '\'';
    switch (first_axis) {
      case 'X':
        r = prime ? Mat3i{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}
                  : Mat3i{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}};
        return true;
      case 'Y':
        r = prime ? Mat3i{{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}}
                  : Mat3i{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}};
        return true;
      case 'Z':
        r = prime ? Mat3i{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}
                  : Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
        return true;
      case '*':
        if (!prime) return false;
        r = Mat3i{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
        return true;
      default:
        return false;
    }
  }
  if (axis == '*') {
    if (order != 3) return false;
    r = Mat3i{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    return true;
  }
  const int a = axis == 'X' ? 0 : (axis == 'Y' ? 1 : (axis == 'Z' ? 2 : -1));
  if (a < 0) return false;
  static const Mat3i two[3] = {{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
                               {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                               {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
  static const Mat3i three[3] = {{{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}},
                                 {{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
                                 {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}};
  static const Mat3i four[3] = {{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
                                {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
                                {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
  static const Mat3i six[3] = {{{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}},
                               {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}},
                               {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
  switch (order) {
    case 2:
      r = two[a];
      return true;
    case 3:
      r = three[a];
      return true;
    case 4:
      r = four[a];
      return true;
    case 6:
      r = six[a];
      return true;
    default:
      return false;
  }
}

// Translation vector of a Hall translation symbol, in twelfths.
std::optional<Vec3i> translation_symbol(char c) {
  switch (c) {
    case 'A':
      return Vec3i{6, 0, 0};
    case 'B':
      return Vec3i{0, 6, 0};
    case 'C':
      return Vec3i{0, 0, 6};
    case 'N':
      return Vec3i{6, 6, 6};
    case 'U':
      return Vec3i{3, 0, 0};
    case 'V':
      return Vec3i{0, 3, 0};
    case 'W':
      return Vec3i{0, 0, 3};
    case 'D':
      return Vec3i{3, 3, 3};
    default:
      return std::nullopt;
  }
}

// Whether t (twelfths 0 to 11) is a non-null centring vector of the lattice letter.
bool is_centring_vector(char letter, const Vec3i& t) {
  switch (letter) {
    case 'A':
      return t == Vec3i{0, 6, 6};
    case 'B':
      return t == Vec3i{6, 0, 6};
    case 'C':
      return t == Vec3i{6, 6, 0};
    case 'I':
      return t == Vec3i{6, 6, 6};
    case 'R':
      return t == Vec3i{8, 4, 4} || t == Vec3i{4, 8, 8};
    case 'F':
      return t == Vec3i{0, 6, 6} || t == Vec3i{6, 0, 6} || t == Vec3i{6, 6, 0};
    default:
      return false;
  }
}

void fail(std::string text) {
  Symm_Error = true;
  Symm_Error_Text = std::move(text);
}

// Working data of one call: the symbol and what its reading has found so far.
struct hall_work {
  std::string s;  // the symbol: its first 16 characters, upper case, left-adjusted
  int L = 0;      // last position the rotation terms read
  // Which characters the reading gives a meaning to (1-based, blanks need none). The steps
  // skip or ignore characters they do not expect ("B 2/m" would read as "B 2", "P 2 -1n 3"
  // would lose its 3-fold): a symbol left partly unread is refused once it has been read, so
  // that it never gives a smaller group than the one written.
  std::vector<bool> taken;
  int lattice_pos = 1;
  char letter = ' ';
  bool inversion_term_kept = false;       // a "-1" without translation, read as a term
  std::optional<Vec3i> inversion_offset;  // translation of the inversion that is not a term
  bool have_shift = false;
  Vec3i V{0, 0, 0};  // origin shift, twelfths
  char first_axis = 'Z';
  int first_order = 0;
  std::vector<twelfths_op> terms;
  std::vector<int> orders;
  std::vector<twelfths_op> table;
  int ngen = 0;

  char c(int i) const { return (i >= 1 && i <= static_cast<int>(s.size())) ? s[i - 1] : ' '; }
  void take(int i) {
    if (i >= 1 && i < static_cast<int>(taken.size())) taken[i] = true;
  }
};

// 1. Start values of every output.
void clear_hall_results(int& System_Num, int& Centred, int& IBRAVL, int& Num_Ops,
                        std::span<Mat3i> Rotations, std::span<Vec3> Translations,
                        std::string& Lattice_Symbol, Vec3& Centre_Coord, int& Num_Gen) {
  init_err_symm();
  for (auto& r : Rotations) r = Mat3i{};
  for (auto& t : Translations) t = {0.0, 0.0, 0.0};
  Lattice_Symbol = "  ";
  Centre_Coord = {0.0, 0.0, 0.0};
  Centred = 1;
  Num_Gen = 1;
  System_Num = 0;
  IBRAVL = 0;
  Num_Ops = 0;
}

// 2. The symbol: its first 16 characters, upper case, left-adjusted.
void read_hall_symbol(hall_work& w, std::string_view Hall) {
  std::string s(Hall.substr(0, std::min<std::size_t>(16, Hall.size())));
  KSX_String_Utilities::ucase(s);
  const std::size_t first = s.find_first_not_of(' ');
  w.s = first == std::string::npos ? std::string{} : s.substr(first);
  const std::size_t last = w.s.find_last_not_of(' ');
  w.s.resize(last == std::string::npos ? 0 : last + 1);
  w.L = static_cast<int>(w.s.size());
  w.taken.assign(w.s.size() + 2, false);
}

// 3-4. Centre of symmetry: a leading "-", or the last "-1" term with its translation.
void read_centre_of_symmetry(hall_work& w, int& Centred, Vec3& Centre_Coord) {
  if (w.c(1) == '-') {
    Centred = 2;
    w.lattice_pos = 2;
    w.inversion_offset = Vec3i{0, 0, 0};
    w.take(1);
    return;
  }
  const std::string_view s(w.s);
  const std::size_t paren = s.find('(');
  const std::string_view area = paren == std::string::npos ? s : s.substr(0, paren + 1);
  const std::size_t found = area.rfind("-1");
  if (found == std::string_view::npos) return;
  const int j = static_cast<int>(found) + 1;
  Vec3i t{0, 0, 0};
  for (int k = j + 2; k <= w.L; ++k) {
    if (const auto v = translation_symbol(w.c(k)))
      for (int i = 0; i < 3; ++i) t[i] += (*v)[i];
  }
  for (auto& x : t) x = mod12(x);
  Centre_Coord = {t[0] / 24.0, t[1] / 24.0, t[2] / 24.0};
  if (t == Vec3i{0, 0, 0}) {
    Centred = 2;
    w.inversion_term_kept = true;
    // "P-1": the "-" stands where the terms skip a separator; the "1" is read as a term.
    if (j == 2) w.take(j);
  } else {
    Centred = 0;
    w.inversion_offset = t;
    // The "-1" term with its translation symbols; what follows it, but the origin shift,
    // is not read.
    w.take(j);
    w.take(j + 1);
    for (int k = j + 2; k <= w.L && w.c(k) != ' ' && translation_symbol(w.c(k)); ++k) w.take(k);
    w.L = j - 2;
  }
}

// 7, reading: the origin shift, from its parenthesis wherever the terms end. False with the
// error state set for more than three components.
bool read_origin_shift(hall_work& w) {
  const std::size_t paren = w.s.find('(');
  w.have_shift = paren != std::string::npos;
  if (!w.have_shift) return true;
  const int size = static_cast<int>(w.s.size());
  const int open = static_cast<int>(paren) + 1;
  w.take(open);
  if (w.c(size) == ')') w.take(size);
  int n = 0;
  int negative = 0;  // position of a "-" whose sign is still to be given
  for (int k = open + 1; k < size; ++k) {
    const char ch = w.c(k);
    if (ch == ' ') continue;
    if (ch == '-') {
      negative = k;
      continue;
    }
    if (n >= 3) {
      fail(" The origin shift of the Hall symbol has more than three components");
      return false;
    }
    // Only 1 to 5 carry a value; a "-" before any other component passes to the next one.
    // A component of any other character would be taken as 0: it is left unread.
    int value = 0;
    if (ch >= '1' && ch <= '5') {
      value = ch - '0';
      if (negative) value = -value;
      w.take(negative);
      negative = 0;
    }
    if (ch >= '0' && ch <= '5') w.take(k);
    w.V[n++] = value;
  }
  return true;
}

// The shift moves the inversion as well: (-1, t) becomes (-1, t + 2V). An inversion through
// a centring vector of the lattice lies at the origin too. Keeping the inversion at the old
// origin while the other generators move would expand to a set that is not the group.
void shift_inversion(const hall_work& w, int& Centred, Vec3& Centre_Coord) {
  if (!w.inversion_offset) return;
  Vec3i t;
  for (int i = 0; i < 3; ++i) t[i] = mod12((*w.inversion_offset)[i] + 2 * w.V[i]);
  if (t == Vec3i{0, 0, 0} || is_centring_vector(w.c(w.lattice_pos), t)) {
    Centred = 2;
    Centre_Coord = {0.0, 0.0, 0.0};
  } else {
    Centred = 0;
    Centre_Coord = {t[0] / 24.0, t[1] / 24.0, t[2] / 24.0};
  }
}

// 5. Lattice: the letter's place in "PABCIRF". False with the error state set for any other.
bool read_lattice(hall_work& w, int& IBRAVL) {
  static constexpr std::string_view lattices = "PABCIRF";
  w.letter = w.c(w.lattice_pos);
  const std::size_t li = w.letter == ' ' ? std::string_view::npos : lattices.find(w.letter);
  if (li == std::string_view::npos) {
    IBRAVL = 0;
    fail(" IBRAVL is Equal Zero");
    return false;
  }
  IBRAVL = static_cast<int>(li) + 1;
  w.take(w.lattice_pos);
  return true;
}

// 6d. Default axis of term nterm (2 to 4) of the given order.
char default_axis(int nterm, int order, int first_order) {
  if (nterm == 2) return (order == 2 && (first_order == 3 || first_order == 6)) ? '\'' : 'X';
  if (nterm == 3) return order == 3 ? '*' : 'X';
  return 'X';
}

// 6c-e. One rotation term, characters p0 to end, appended to the term matrices. False with the
// error state set when it cannot be read.
bool read_rotation_term(hall_work& w, int p0, int end) {
  const int nterm = static_cast<int>(w.terms.size()) + 1;
  if (nterm > max_terms) {
    fail(" The Hall symbol has more than four rotation terms");
    return false;
  }
  const bool improper = w.c(p0) == '-';
  const int q = p0 + (improper ? 1 : 0);
  const char oc = q <= end ? w.c(q) : ' ';
  if (oc != '1' && oc != '2' && oc != '3' && oc != '4' && oc != '6') {
    fail("");
    return false;
  }
  const int order = oc - '0';
  w.take(p0);
  w.take(q);
  char axis = nterm == 1 ? 'Z' : ' ';
  auto take_default = [&]() {
    if (axis == ' ') axis = default_axis(nterm, order, w.first_order);
  };
  Vec3i t{0, 0, 0};
  // Subscript digit; its translation goes along the final axis of the term: put along the
  // axis current at the digit ("41x": z), it would make a plain rotation about a shifted axis
  // of the screw, a wrong group.
  int screw = 0;
  for (int k = q + 1; k <= end; ++k) {
    const char ch = w.c(k);
    if (ch == 'X' || ch == 'Y' || ch == 'Z' || ch == '\'' || ch == '"' || ch == '*') {
      axis = ch;
      w.take(k);
      continue;
    }
    take_default();
    if (const auto v = translation_symbol(ch)) {
      for (int i = 0; i < 3; ++i) t[i] += (*v)[i];
      w.take(k);
    } else if (ch >= '1' && ch <= '5') {
      if (order == 1 || order == 2) {
        fail("");
        return false;
      }
      t = {0, 0, 0};
      screw = ch - '0';
      w.take(k);
    }
  }
  take_default();
  if (screw > 0) {
    const int a = axis == 'X' ? 0 : (axis == 'Y' ? 1 : (axis == 'Z' ? 2 : -1));
    if (a < 0) {
      fail(" A screw subscript of the Hall symbol stands on a diagonal axis");
      return false;
    }
    t[a] += 12 * screw / order;
  }
  Mat3i r;
  // A face diagonal takes its reference from the first term's axis, which for the first term
  // is the diagonal itself: no table holds it.
  if (!term_rotation(order, axis, nterm == 1 ? axis : w.first_axis, r)) {
    fail("");
    return false;
  }
  if (nterm == 1) {
    w.first_axis = axis;
    w.first_order = order;
  }
  if (improper)
    for (auto& row : r)
      for (auto& x : row) x = -x;
  w.terms.push_back(twelfths_op{r, t});
  w.orders.push_back(order);
  return true;
}

// 6. Rotation terms, separated by single blanks, up to L or the origin shift.
bool read_rotation_terms(hall_work& w) {
  int p0 = w.lattice_pos + 2;
  while (p0 <= w.L) {
    int end = p0;
    if (w.c(p0) != ' ') {
      while (end < w.L && w.c(end + 1) != ' ') ++end;
    }
    if (w.c(p0) == '(') break;  // 7. the origin shift, read before
    if (!read_rotation_term(w, p0, end)) return false;
    p0 = end + 2;
  }
  return true;
}

// 7. Every term matrix (R, t) becomes (R, t + V - R V).
void shift_origin_of_terms(hall_work& w) {
  if (!w.have_shift) return;
  for (auto& term : w.terms) {
    for (int i = 0; i < 3; ++i) {
      int v = term.tr[i] + w.V[i];
      for (int j = 0; j < 3; ++j) v -= term.rot[i][j] * w.V[j];
      term.tr[i] = v;
    }
  }
}

// 8. Operator table: the identity and the terms; a repeated operator (such as a later term
// of order 1) is stored once, since a repeated operator would be expanded twice and double
// the group's order and every multiplicity.
void store_generators(hall_work& w, int& Num_Gen) {
  Num_Gen = static_cast<int>(w.terms.size());
  w.table.assign(1, twelfths_op{identity_rot, {0, 0, 0}});
  w.ngen = 0;
  const bool single_identity_term = w.terms.size() == 1 && w.orders[0] == 1;
  if (single_identity_term) return;
  for (auto term : w.terms) {
    for (auto& x : term.tr) x = mod12(x);
    const bool repeated =
        std::any_of(w.table.begin(), w.table.end(),
                    [&](const twelfths_op& e) { return e.rot == term.rot && e.tr == term.tr; });
    if (repeated) continue;
    w.table.push_back(term);
    ++w.ngen;
  }
}

// The symbol read, a character left unread refuses it (see hall_work::taken). False with the
// error state set.
bool refuse_unread_characters(const hall_work& w) {
  for (int k = 1; k <= static_cast<int>(w.s.size()); ++k) {
    if (w.c(k) == ' ' || w.taken[k]) continue;
    fail(" Character \"" + std::string(1, w.c(k)) + "\" cannot be read in the Hall symbol \"" +
         w.s + "\"");
    return false;
  }
  return true;
}

// A table that came to hold the inversion keeps one operator of each pair g, -1 * g: the
// caller expands a centrosymmetric list with the inversion again, which would repeat every
// operator, and an acentric code would misreport a group that holds the inversion.
void split_inversion(hall_work& w, int& Centred, Vec3& Centre_Coord) {
  const auto tau = split_inversion_cosets(w.table);
  if (!tau || (Centred != 1 && !w.inversion_term_kept)) return;
  if (*tau == Vec3i{0, 0, 0} || is_centring_vector(w.letter, *tau)) {
    Centred = 2;
    Centre_Coord = {0.0, 0.0, 0.0};
  } else {
    Centred = 0;
    Centre_Coord = {(*tau)[0] / 24.0, (*tau)[1] / 24.0, (*tau)[2] / 24.0};
  }
}

// 12-14. Results, crystal system and the lattice.
Work_Lattice_Type write_hall_results(const hall_work& w, int& System_Num, int& Num_Ops,
                                     std::span<Mat3i> Rotations, std::span<Vec3> Translations,
                                     std::string& Lattice_Symbol) {
  const int n = std::min<int>(static_cast<int>(w.table.size()),
                              static_cast<int>(std::min(Rotations.size(), Translations.size())));
  Num_Ops = n;
  for (int k = 0; k < n; ++k) {
    Rotations[k] = w.table[k].rot;
    Translations[k] = {w.table[k].tr[0] / 12.0, w.table[k].tr[1] / 12.0, w.table[k].tr[2] / 12.0};
  }
  std::string family = " ";
  detail::crystal_system_of(n, std::span<const Mat3i>(Rotations.data(), n), System_Num, family);
  Lattice_Symbol = family.substr(0, 1) + std::string(1, w.letter);
  latsym(std::string(1, w.letter));
  return work_lattice();
}

}  // namespace

Work_Lattice_Type get_so_from_hall(int& System_Num, int& Centred, int& IBRAVL, int& Num_Ops,
                                   std::span<Mat3i> Rotations, std::span<Vec3> Translations,
                                   std::string& Lattice_Symbol, Vec3& Centre_Coord, int& Num_Gen,
                                   std::string_view Hall) {
  clear_hall_results(System_Num, Centred, IBRAVL, Num_Ops, Rotations, Translations,
                     Lattice_Symbol, Centre_Coord, Num_Gen);
  hall_work w;
  read_hall_symbol(w, Hall);
  read_centre_of_symmetry(w, Centred, Centre_Coord);
  if (!read_origin_shift(w)) return {};
  shift_inversion(w, Centred, Centre_Coord);
  if (!read_lattice(w, IBRAVL)) return {};
  if (!read_rotation_terms(w)) return {};
  shift_origin_of_terms(w);
  store_generators(w, Num_Gen);
  // 9-11. Powers and products.
  if (!complete_twelfths_table(w.table, w.ngen, w.letter, {})) return {};
  if (!refuse_unread_characters(w)) return {};
  split_inversion(w, Centred, Centre_Coord);
  return write_hall_results(w, System_Num, Num_Ops, Rotations, Translations, Lattice_Symbol);
}

}  // namespace KSX_Crystallographic_Symmetry
