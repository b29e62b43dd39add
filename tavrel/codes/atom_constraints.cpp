#include "tavrel/codes/atom_constraints.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using Mat3i = std::array<std::array<int, 3>, 3>;

// The stabilizer given by the caller, or the one of the position.
Site_Stabilizer stabilizer_of(const std::array<double, 3>& position,
                              const SpaceGroup_Type& space_group,
                              const Site_Stabilizer* stabilizer) {
  if (stabilizer != nullptr) return *stabilizer;
  Site_Stabilizer s;
  KSX_Crystallographic_Symmetry::get_stabilizer(position, space_group, s.order, s.operators,
                                                s.translations);
  return s;
}

// Splits code word c into number and multiplier; a code marked without a number (|m| above
// threshold) gets the next number.
void split_code(double c, double threshold, int& highest, int& n, double& m) {
  n = Code_Number(c);
  m = (std::fabs(c) - 10.0 * n) * (c < 0.0 ? -1.0 : 1.0);
  if (n < 1 && std::fabs(m) > threshold) n = ++highest;
}

double code_of(int n, double m) {
  const double w = 10.0 * std::abs(n) + std::fabs(m);
  return m < 0.0 ? -w : w;
}

void debug_line(std::optional<int> unit, std::string_view text) {
  if (unit) file_units::write_line(*unit, text);
}

// ---- Coordinates ----

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

std::string left_adjusted(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : fixfmt::trimmed(s.substr(first));
}

// Drops character c when its first occurrence is the last non-blank character of s.
void drop_if_last(std::string& s, char c) {
  const auto first = s.find(c);
  const auto last = s.find_last_not_of(' ');
  if (first != std::string::npos && first == last) s[first] = ' ';
}

// The three coordinate expressions of the element's location: after the first blank that
// follows the first ")" (or the start), split at the commas; each cut to 10 characters.
std::array<std::string, 3> location_texts(const std::string& element) {
  std::array<std::string, 3> l;
  const auto paren = element.find(')');
  const std::size_t r = paren == std::string::npos ? 0 : paren + 1;
  const auto blank = element.find(' ', r);
  if (blank == std::string::npos) return l;
  std::string rest = element.substr(blank + 1);
  for (int i = 0; i < 3; ++i) {
    const auto comma = i < 2 ? rest.find(',') : std::string::npos;
    l[i] = rest.substr(0, comma);
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    if (l[i].size() > 10) l[i].resize(10);
  }
  return l;
}

// Names the variable of a code string by the coordinate it moves with.
void name_variable(std::string& code) {
  char& c = code[2];
  if (c == 'x') c = 'a';
  else if (c == 'y') c = 'b';
  else if (c == 'z') c = 'c';
}

// How strongly a code string of coordinate i binds it: 3 fixed; 2 tied to x (y or z); 1 x tied
// to y (" 2a"), or z tied to y; 0 free; -1 not yet looked at ("  x", "  y", "  z").
int strength(int i, const std::string& code) {
  if (code == "  0") return 3;
  if (code.find_first_of("xyz") != std::string::npos) return -1;
  if (i == 0) return code == " 2a" ? 1 : 0;
  if (contains(code, "a")) return 2;
  return i == 2 && contains(code, "b") ? 1 : 0;
}

// Applies one location expression to the code string of its coordinate. A constant fixes the
// coordinate; otherwise the expression replaces the code string only when it binds the
// coordinate more strongly, so that no operator loosens what an earlier one found, whatever
// the order of the operators: replacing an x code " 2a" by a later "  a" (on a site such as
// 2x,x,0) would tie y = x where the site demands y = x/2, and keeping a y code "  b" against a
// later "  a" would leave y free on a site x,x,z (a plainly wrong result).
void update_code_string(int i, std::string li, std::string& code) {
  for (char& ch : li)
    if (ch != ' ' && ch != '-' && ch != '2' && ch != 'x' && ch != 'y' && ch != 'z') ch = ' ';
  if (li.find_first_of("xyz") == std::string::npos) {
    code = "  0";
    return;
  }
  drop_if_last(li, '2');
  drop_if_last(li, '-');
  li = left_adjusted(li);
  std::string candidate = fixfmt::A(li.substr(0, 3), 3);
  name_variable(candidate);
  if (strength(i, candidate) > strength(i, code)) code = candidate;
}

// ---- Betas ----

struct Tie_Pattern {
  std::string letters = "abcdef";
  std::array<double, 6> t{1, 1, 1, 1, 1, 1};
};

// The tie pattern of the six integers b11 b22 b33 b12 b13 b23 of the summed test tensor.
Tie_Pattern tie_pattern(const std::array<long long, 6>& b) {
  const long long b11 = b[0], b22 = b[1], b33 = b[2], b12 = b[3], b13 = b[4], b23 = b[5];
  // v = h(w) for integers: twice v equals w.
  auto half = [](long long v, long long w) { return 2 * v == w; };
  Tie_Pattern p;
  auto set = [&p](const char* letters) { p.letters = letters; };
  if (b11 == b22 && b22 == b33) {
    if (b12 == 0 && b13 == 0 && b23 == 0) {
      set("aaa000");
    } else if (b12 != 0 && (b13 == b12 || b13 == -b12) && (b23 == b12 || b23 == -b12)) {
      set("aaaddd");
      p.t[4] = b13 == b12 ? 1.0 : -1.0;
      p.t[5] = b23 == b12 ? 1.0 : -1.0;
    }
  } else if (b11 == b22) {
    if (b12 == 0 && b13 == 0 && b23 == 0) {
      set("aac000");
    } else if (b13 == b23 && b13 != 0) {
      set("aacdee");
    } else if (b13 == -b23 && b13 != 0) {
      set("aacdee");
      p.t[5] = -1.0;
    } else if (b13 == 0 && b23 == 0 && half(b12, b11)) {
      set("aaca00");
      p.t[3] = 0.5;
    } else if (b13 == 0 && b23 == 0) {
      set("aacd00");
    }
  } else if (b11 == b33) {
    if (b12 == 0 && b23 == 0 && b13 == 0) {
      set("aba000");
    } else if (b12 == 0 && b23 == 0) {
      set("aba0e0");
    } else if (b12 == b23 && b12 != 0) {
      set("abaded");
    } else if (b23 == -b12 && b12 != 0) {
      set("abaded");
      p.t[5] = -1.0;
    }
  } else if (b22 == b33) {
    if (b12 == 0 && b13 == 0 && b23 == 0) {
      set("abb000");
    } else if (b12 == 0 && b13 == 0) {
      set("abb00f");
    } else if (b12 == b13 && b12 != 0) {
      set("abbddf");
    } else if (b13 == -b12 && b12 != 0) {
      set("abbddf");
      p.t[4] = -1.0;
    }
  } else {
    if (b12 == 0 && b13 == 0 && b23 == 0) {
      set("abc000");
    } else if (b12 == 0 && b13 == 0) {
      set("abc00f");
    } else if (b12 == 0 && b23 == 0) {
      set("abc0e0");
    } else if (b13 == 0 && b23 == 0) {
      if (half(b12, b11)) {
        set("abca00");
        p.t[3] = 0.5;
      } else if (half(b12, b22)) {
        set("abcb00");
        p.t[3] = 0.5;
      } else {
        set("abcd00");
      }
    } else if (half(b12, b11) && b13 == 0) {
      set("abca0f");
      p.t[3] = 0.5;
    } else if (half(b12, b11) && half(b23, b13)) {
      set("abcaee");
      p.t[3] = 0.5;
      p.t[5] = 0.5;
    } else if (half(b12, b22) && b23 == 0) {
      set("abcbe0");
      p.t[3] = 0.5;
    } else if (half(b12, b22) && half(b13, b23)) {
      set("abcbff");
      p.t[3] = 0.5;
      p.t[4] = 0.5;
    }
  }
  for (int k = 0; k < 6; ++k)
    if (p.letters[k] == '0') p.t[k] = 0.0;
  return p;
}

}  // namespace

void Get_atompos_ctr(const std::array<double, 3>& position, const SpaceGroup_Type& space_group,
                     int& highest, std::array<double, 3>& codes,
                     const Site_Stabilizer* stabilizer, std::optional<int> debug_unit) {
  const Site_Stabilizer site = stabilizer_of(position, space_group, stabilizer);
  std::array<int, 3> n{};
  std::array<double, 3> m{};
  for (int i = 0; i < 3; ++i) split_code(codes[i], 0.001, highest, n[i], m[i]);

  std::array<std::string, 3> cs{"  x", "  y", "  z"};
  debug_line(debug_unit, "");
  debug_line(debug_unit, fixfmt::write("(a,3f10.5)", " => Atom Position:", position));
  if (site.order < 2) {
    cs = {"  a", "  b", "  c"};
  } else {
    debug_line(debug_unit, " => List of symmetry element of the stabilizer without identity:");
    for (int k = 2; k <= site.order; ++k) {
      const auto& op = space_group.Ops[site.operators[k - 1] - 1];
      std::array<double, 3> tr = op.Translation;
      for (int i = 0; i < 3; ++i) tr[i] += site.translations[k - 1][i];
      std::string text, symbol;
      KSX_Crystallographic_Symmetry::get_symsymbi(op.Rotation, tr, text, 40);
      KSX_Crystallographic_Symmetry::symmetry_symbol_xyz(text, symbol, 40);
      std::string element = symbol;
      bool on_inversion_point = false;
      if (const auto semi = symbol.find(';'); semi != std::string::npos) {
        element = symbol.substr(0, semi);
        Mat3i rot{};
        std::array<double, 3> point{};
        KSX_Crystallographic_Symmetry::read_xsym(symbol.substr(semi + 1), 1, rot, point, false);
        on_inversion_point = std::fabs(position[0] - point[0]) +
                                 std::fabs(position[1] - point[1]) +
                                 std::fabs(position[2] - point[2]) <
                             0.001;
      }
      if (on_inversion_point) {
        cs = {"  0", "  0", "  0"};
      } else {
        const std::array<std::string, 3> l = location_texts(element);
        for (int i = 0; i < 3; ++i) update_code_string(i, l[i], cs[i]);
      }
      if (debug_unit)
        debug_line(debug_unit,
                   fixfmt::write("(a,i2,a,t20,a,t55,a,t90,a,3(2x,a))", "     Operator ", k, ": ",
                                 fixfmt::trimmed(text), fixfmt::trimmed(symbol), "  ssymb:",
                                 cs[0], cs[1], cs[2]));
    }
  }

  // Ties: the multiplier of a tied coordinate comes from the coordinate it moves with.
  for (int i = 0; i < 3; ++i)
    if (cs[i] == "  0") n[i] = 0, m[i] = 0.0;
  auto tie_to_x = [&](int i) {
    if (contains(cs[i], "-a")) {
      n[i] = n[0], m[i] = -m[0];
    } else {
      n[i] = n[0], m[i] = m[0];
      if (contains(cs[i], "2")) m[i] = 2.0 * m[0];
      else if (contains(cs[0], "2")) m[i] = 0.5 * m[0];
    }
  };
  const bool x_moves = contains(cs[0], "a");
  if (x_moves && contains(cs[1], "a")) tie_to_x(1);
  if (x_moves && contains(cs[2], "a")) {
    tie_to_x(2);
  } else if (contains(cs[1], "b") && contains(cs[2], "b")) {
    n[2] = n[1];
    if (cs[2] == cs[1]) m[2] = m[1];
    else if ((cs[1] == "  b" && cs[2] == " -b") || (cs[1] == " -b" && cs[2] == "  b"))
      m[2] = -m[1];
  }
  for (int i = 0; i < 3; ++i) codes[i] = std::fabs(m[i]) < 0.001 ? 0.0 : code_of(n[i], m[i]);

  if (debug_unit) {
    debug_line(debug_unit, fixfmt::write("(a,3f10.4)", "     Codes positions: ", codes));
    debug_line(debug_unit, "     Codes   string : ( " + cs[0] + cs[1] + cs[2] + " )");
  }
}

void get_atombet_ctr(const std::array<double, 3>& position, std::array<double, 6>& betas,
                     const SpaceGroup_Type& space_group, int& highest,
                     std::array<double, 6>& codes, const Site_Stabilizer* stabilizer,
                     std::optional<int> debug_unit) {
  std::array<int, 6> n{};
  std::array<double, 6> m{};
  double sum = 0.0;
  for (int k = 0; k < 6; ++k) {
    sum += std::fabs(codes[k]);
    split_code(codes[k], 0.01, highest, n[k], m[k]);
  }
  if (sum < 0.01) return;
  const Site_Stabilizer site = stabilizer_of(position, space_group, stabilizer);

  // A test tensor of six different primes summed over the stabilizer: its elements are equal,
  // opposite or in ratio 2 exactly where the site ties the betas.
  const std::array<std::array<double, 3>, 3> t{{{17, 7, 3}, {7, 13, 5}, {3, 5, 11}}};
  std::array<std::array<double, 3>, 3> s = t;
  for (int k = 2; k <= site.order; ++k) {
    const Mat3i& r = space_group.Ops[site.operators[k - 1] - 1].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0.0;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) v += r[i][p] * t[p][q] * r[j][q];
        s[i][j] += v;
      }
  }
  static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  std::array<long long, 6> b{};
  for (int k = 0; k < 6; ++k) b[k] = std::llround(1000.0 * s[pairs[k][0]][pairs[k][1]]);
  const Tie_Pattern p = tie_pattern(b);

  for (int k = 0; k < 6; ++k) {
    const char letter = p.letters[k];
    if (letter == '0') {
      betas[k] = 0.0;
    } else if (letter - 'a' != k) {
      const int owner = letter - 'a';
      betas[k] = p.t[k] * betas[owner];
      n[k] = n[owner];
      // A component tied to a fixed one stays fixed with it: with its own code it would refine
      // (under the owner's number or a new one) while the owner stays fixed, breaking the tie
      // the site demands (a plainly wrong result).
      if (std::fabs(m[owner]) < 0.01) m[k] = 0.0;
    }
  }
  for (int k = 0; k < 6; ++k)
    codes[k] = std::fabs(m[k]) < 0.01 || p.letters[k] == '0'
                   ? 0.0
                   : (p.t[k] < 0.0 ? -1.0 : 1.0) * (10.0 * std::abs(n[k]) + std::fabs(p.t[k]));

  if (debug_unit) {
    debug_line(debug_unit, fixfmt::write("(a,6f10.4)", "     Codes on Betas       : ", codes));
    std::string letters;
    for (char c : p.letters) letters += std::string(1, c) + " ";
    debug_line(debug_unit,
               fixfmt::write("(a,a,6f7.3)", "     Codes and multipliers:  ", letters, p.t));
    debug_line(debug_unit, "     Beta_TOT matrix:  ");
    for (const auto& row : s) debug_line(debug_unit, fixfmt::write("(22x,3f12.4)", row));
  }
}

void Set_Beta_Codes(const std::array<double, 3>& x, std::array<double, 6>& beta,
                    const SpaceGroup_Type& group, int& n_par, std::array<double, 6>& codes,
                    const Site_Stabilizer* stabilizer, std::optional<int> unit) {
  std::array<int, 6> n{};
  std::array<double, 6> m{};
  double sum = 0.0;
  for (int k = 0; k < 6; ++k) {
    sum += std::fabs(codes[k]);
    split_code(codes[k], 0.01, n_par, n[k], m[k]);
  }
  if (sum < 0.01) return;
  const Site_Stabilizer site = stabilizer_of(x, group, stabilizer);
  std::array<int, 6> P = n;
  std::string ref = "abcdef", cur = "abcdef";
  std::array<double, 6> M = m;
  // Per operator: the beta each one equals and ten times the multiplier, for the pair checks.
  std::vector<std::array<int, 6>> index(static_cast<std::size_t>(std::max(site.order, 1)) + 1);
  std::vector<std::array<long, 6>> mult10(index.size());
  for (int k = 2; k <= site.order; ++k) {
    const auto& op = group.Ops[static_cast<std::size_t>(site.operators[static_cast<std::size_t>(k - 1)] - 1)];
    std::array<double, 3> tr = op.Translation;
    for (int i = 0; i < 3; ++i) tr[i] += site.translations[static_cast<std::size_t>(k - 1)][i];
    std::string text;
    KSX_Crystallographic_Symmetry::get_symsymbi(op.Rotation, tr, text, 40);
    std::array<int, 6> ic{};
    std::array<double, 6> r{};
    KSX_Crystallographic_Symmetry::sym_b_relations_st(text, ic, r);
    for (int j = 0; j < 6; ++j) {
      index[static_cast<std::size_t>(k)][j] = ic[j];
      mult10[static_cast<std::size_t>(k)][j] = std::lround(10.0 * r[j]);
      if (std::fabs(r[j]) <= 0.01) {
        cur[j] = '0';
        M[j] = 0.0;
      } else if (cur[j] != '0' && ic[j] >= 1 && ic[j] <= 6) {
        // An index outside 1 to 6 (a relation the symmetry routine could not settle) leaves
        // the beta as the earlier operators left it.
        cur[j] = ref[static_cast<std::size_t>(ic[j] - 1)];
        M[j] = r[j];
      }
    }
    ref = cur;
  }
  // Mixed terms tied by letter must be tied with one multiplier pair by every operator.
  auto pair_check = [&](int a, int b) {
    if (cur[a] != cur[b]) return;
    std::vector<long> got;
    for (int k = 2; k <= site.order; ++k)
      if (index[static_cast<std::size_t>(k)][a] == index[static_cast<std::size_t>(k)][b])
        got.push_back(10 * mult10[static_cast<std::size_t>(k)][a] + mult10[static_cast<std::size_t>(k)][b]);
    bool same = true;
    for (long g : got) same = same && g == got.front();
    if (got.size() >= 2 && !same) M[a] = M[b] = 0.0;
  };
  pair_check(3, 4);
  pair_check(4, 5);
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b)
      if (cur[a] == cur[b] && (std::fabs(M[a]) < 0.01 || std::fabs(M[b]) < 0.01)) {
        cur[a] = cur[b] = '0';
        M[a] = M[b] = 0.0;
        P[a] = P[b] = 0;
      }
  // A site of the identity alone ties nothing and leaves every value as it is: the merged
  // multipliers are then the codes' own, and the multiplying of each beta by its own one would
  // zero an unrefined beta and rescale the others (a plainly wrong result).
  for (int j = 1; j < 6 && site.order > 1; ++j) {
    if (cur[j] == '0') {
      P[j] = 0;
      beta[j] = 0.0;
    }
    if (cur[j] == cur[0]) {
      P[j] = P[0];
      beta[j] = beta[0] * M[j];
    }
    if (cur[j] == 'a') {
      P[j] = P[0];
      beta[j] = beta[0] * M[j];
    } else if (cur[j] == static_cast<char>('a' + j)) {
      beta[j] *= M[j];
    } else if (cur[j] >= 'b' && cur[j] <= 'f') {
      const int o = cur[j] - 'a';
      P[j] = P[o];
      beta[j] = beta[o] * M[j];
    }
  }
  for (int j = 0; j < 6; ++j)
    codes[j] = std::fabs(m[j]) < 0.01 || cur[j] == '0' ? 0.0 : code_of(P[j], M[j]);
  if (unit) {
    debug_line(unit, fixfmt::write("(a,6f10.4)", "     Codes on Betas       : ", codes));
    std::string letters;
    for (char c : cur) letters += std::string(1, c) + " ";
    debug_line(unit, fixfmt::write("(a,a,6f7.3)", "     Codes and multipliers:  ", letters, M));
  }
}

void Convert_Biso_To_Betas(job::Refinement_Job& J, int phase, double b, double b_code, std::array<double, 6>& betas,
                           std::array<double, 6>& codes) {
  const auto& M = J.Control.Phase_Cells(phase).Orth_Cr_cel;
  static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int k = 0; k < 6; ++k) {
    const int i = pairs[k][0], j = pairs[k][1];
    double s = 0.0;
    for (int l = 0; l < 3; ++l) s += M[i][l] * M[j][l];
    betas[k] = 0.25 * b * s;
  }
  codes = {b_code, 1.0, 1.0, 1.0, 1.0, 1.0};
}

}  // namespace tavrel
