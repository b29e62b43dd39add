// Symmetry operators: the error state, applying, multiplying and comparing operators, lattice
// translations, the operator-text parser and the text of an operator with a real rotation, the
// short symmetry codes and the texts of origin shifts and setting changes.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {

using namespace detail;
namespace {

constexpr double trans_tolerance = 0.0002;  // translations compared within this

std::string fraction(double v) { return remembered_fraction(v); }

bool is_axis_letter(char c) {
  return c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z';
}

int axis_of_letter(char c) {
  if (c == 'x' || c == 'X') return 0;
  if (c == 'y' || c == 'Y') return 1;
  return 2;
}

// Reads an integer (optional sign, digits, surrounding blanks) from s; false when it is none.
bool read_int(std::string_view s, int& value) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  s = trim_right(s.substr(first));
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > 2147483647LL) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

void init_err_symm() {
  Symm_Error = false;
  Symm_Error_Text.clear();
}

std::array<double, 3> applyso(const SymOp_Type& Op, const std::array<double, 3>& x) {
  std::array<double, 3> r{};
  for (int i = 0; i < 3; ++i) {
    r[i] = Op.Translation[i];
    for (int j = 0; j < 3; ++j) r[i] += Op.Rotation[i][j] * x[j];
  }
  return r;
}

bool equal_symop(const SymOp_Type& Op1, const SymOp_Type& Op2) {
  if (Op1.Rotation != Op2.Rotation) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(Op1.Translation[i] - Op2.Translation[i]) > trans_tolerance) return false;
  }
  return true;
}

bool equiv_symop(const SymOp_Type& Op1, const SymOp_Type& Op2, std::string_view Lat,
                 std::span<const std::array<double, 3>> Lattice_Trans) {
  if (Op1.Rotation != Op2.Rotation) return false;
  std::array<double, 3> d{};
  for (int i = 0; i < 3; ++i) d[i] = Op1.Translation[i] - Op2.Translation[i];
  return lattice_trans(d, Lat, Lattice_Trans);
}

SymOp_Type product_symop(const SymOp_Type& Op1, const SymOp_Type& Op2) {
  SymOp_Type p;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += Op1.Rotation[i][k] * Op2.Rotation[k][j];
      p.Rotation[i][j] = s;
    }
    double t = Op1.Translation[i];
    for (int k = 0; k < 3; ++k) t += Op1.Rotation[i][k] * Op2.Translation[k];
    p.Translation[i] = t;
  }
  return p;
}

SymOp_Type sym_prod(const SymOp_Type& Op1, const SymOp_Type& Op2, std::optional<bool> Modlat) {
  SymOp_Type p = product_symop(Op1, Op2);
  if (!Modlat.has_value() || *Modlat) p.Translation = KSX_Math_General::modulo_lat(p.Translation);
  return p;
}

void read_xsym(std::string_view Text, int Istart, std::array<std::array<int, 3>, 3>& Rot,
               std::array<double, 3>& Tr, bool Check) {
  read_xsym(Text, Istart, Rot, &Tr, Check);
}

void read_xsym(std::string_view Text, int Istart, std::array<std::array<int, 3>, 3>& Rot,
               std::array<double, 3>* Tr, bool Check) {
  init_err_symm();
  Rot = {};
  if (Tr) *Tr = {};
  const int iend = static_cast<int>(trim_right(Text).size());  // last non-blank, 1-based
  int start = Istart < 1 ? 1 : Istart;

  for (int k = 0; k < 3; ++k) {
    const int field_start = start;
    int s = 1;             // sign of the next term
    int m = 1;             // multiplier of the next letter
    double value = 0.0;    // the constant of the field
    int number_sign = 1;   // sign in force at the digits of the constant
    bool fraction = false;
    bool decimal = false;
    int decimals = 0;
    double denominator = 0.0;  // digits of the denominator being read (no integer overflow)
    bool in_denominator = false;
    bool read = false;
    bool separator = false;

    // A denominator ends at the first character after its digits; several digits make one
    // denominator (1/12), and a further "/" divides again (1/2/2). Dividing by each digit on its
    // own would read 1/12 as 1/2, a wrong translation; a zero denominator would give an
    // infinite one, so both are refused with a message.
    auto close_denominator = [&]() -> bool {
      if (!in_denominator) return true;
      in_denominator = false;
      if (denominator == 0.0) {
        set_error(" Invalid character... / in operator string");
        return false;
      }
      if (!std::isfinite(denominator)) {
        set_error(" Number out of range in operator string");
        return false;
      }
      value /= denominator;
      denominator = 0.0;
      return true;
    };

    int i = start;
    for (; i <= iend; ++i) {
      const char c = Text[i - 1];
      if (c == ' ') continue;
      if (c == ',' || c == '*') {
        separator = true;
        ++i;
        break;
      }
      read = true;
      if (c >= '0' && c <= '9') {
        const int d = c - '0';
        // A one-digit factor of the letter that follows leaves the sign of the constant alone:
        // taking its sign would read 1/2-2x as the translation -1/2 (a plainly wrong result).
        if (i < static_cast<int>(Text.size()) && is_axis_letter(Text[i])) {
          m = d;
          continue;
        }
        number_sign = s;
        if (fraction) {
          denominator = denominator * 10 + d;
          in_denominator = true;
        } else if (decimal) {
          ++decimals;
          value += d / std::pow(10.0, decimals);
        } else {
          value = value * 10.0 + d;
        }
        continue;
      }
      if (!close_denominator()) return;
      if (is_axis_letter(c)) {
        Rot[k][axis_of_letter(c)] = s * m;
        s = 1;
        m = 1;
      } else if (c == '+') {
        s = 1;
      } else if (c == '-') {
        s = -1;
      } else if (c == '/') {
        fraction = true;
      } else if (c == '.') {
        decimal = true;
      } else {
        set_error(std::string(" Invalid character... ") + c + " in operator string");
        return;
      }
    }
    if (!close_denominator()) return;
    // Digits beyond the range of reals (or a denominator that swallowed them) give no constant.
    if (!std::isfinite(value)) {
      set_error(" Number out of range in operator string");
      return;
    }
    if (Tr) (*Tr)[k] = number_sign * value;
    if (!read) {
      set_error(" Blank operator field");
      return;
    }
    // A text that ends inside a field repeats that field for the remaining rows.
    start = separator ? i : field_start;
  }

  if (Check && KSX_Math_3D::determ_a_i(Rot) == 0) {
    set_error(" The above operator is wrong: " + std::string(Text));
  }
}

void get_symsymbr(const std::array<std::array<double, 3>, 3>& Rot, const std::array<double, 3>& Tr,
                  std::string& Text, std::size_t Text_Length) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  text_buffer text;
  for (int i = 0; i < 3; ++i) {
    bool has_term = false;
    double row_sum = 0.0;
    for (int j = 0; j < 3; ++j) {
      const double r = Rot[i][j];
      row_sum += std::fabs(r);
      if (!(std::fabs(r) > 0.0)) continue;
      std::string_view f = remembered_fraction(r);
      if (std::fabs(std::fabs(r) - 1.0) > trans_tolerance) {
        if (!has_term && !f.empty() && f[0] == '+') f.remove_prefix(1);
      } else if (!has_term) {
        f = (!f.empty() && f[0] == '-') ? "-" : "";
      } else {
        f = f.substr(0, 1);  // the sign alone
      }
      // The letter takes the place of a numerator 1, or stands before the slash, or ends.
      const auto slash = f.find('/');
      if (slash != std::string_view::npos) {
        const bool unit = slash > 0 && f[slash - 1] == '1';
        text.add(f.substr(0, unit ? slash - 1 : slash));
        text.add(letters[j]);
        text.add(f.substr(slash));
      } else {
        text.add(f);
        text.add(letters[j]);
      }
      has_term = true;
    }
    if (!(std::fabs(Tr[i]) <= trans_tolerance && has_term)) {
      std::string_view f = remembered_fraction(Tr[i]);
      if (row_sum <= 0.0006 && !f.empty() && f[0] == '+') f.remove_prefix(1);
      text.add(f);
    }
    if (i < 2) text.add(',');
  }
  text.packed_into(Text, Text_Length);
}

bool lattice_trans(const std::array<double, 3>& v, std::string_view Lat,
                   std::span<const std::array<double, 3>> Lattice_Trans) {
  if (KSX_Math_General::zbelongv(v)) return true;
  const std::string_view lat = trim_right(Lat);
  if (lat.empty()) return false;
  constexpr double h = 0.5;
  constexpr double t1 = 1.0 / 3.0;
  constexpr double t2 = 2.0 / 3.0;
  std::array<std::array<double, 3>, 12> table{};
  int n = 0;
  char c = lat[0];
  if (c >= 'a' && c <= 'z' && c != 'z') c = static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case 'A': table[n++] = {0.0, h, h}; break;
    case 'B': table[n++] = {h, 0.0, h}; break;
    case 'C': table[n++] = {h, h, 0.0}; break;
    case 'I': table[n++] = {h, h, h}; break;
    case 'R':
      table[n++] = {t2, t1, t1};
      table[n++] = {t1, t2, t2};
      break;
    case 'F':
      table[n++] = {0.0, h, h};
      table[n++] = {h, 0.0, h};
      table[n++] = {h, h, 0.0};
      break;
    case 'Z': {
      // Without a group's own translations, those of the lattice last decoded (the module's
      // working lattice). A caller that holds several groups at once passes the group's own: the
      // last one set up may be another's.
      const std::span<const std::array<double, 3>> given =
          Lattice_Trans.empty() ? std::span<const std::array<double, 3>>(
                                      Work_Lattice_Trans.data(),
                                      static_cast<std::size_t>(std::clamp(Work_Num_Lattice, 0, 12)))
                                : Lattice_Trans;
      for (std::size_t k = 1; k < given.size() && k < 12; ++k) table[n++] = given[k];
      break;
    }
    default: return false;
  }
  for (int k = 0; k < n; ++k) {
    std::array<double, 3> d{};
    for (int i = 0; i < 3; ++i) d[i] = v[i] - table[k][i];
    if (KSX_Math_General::zbelongv(d)) return true;
  }
  return false;
}

void mod_trans(int n, int k, std::span<std::array<double, 3>> Vectors, int* m) {
  const int count = std::min<long long>(n, static_cast<long long>(Vectors.size()));
  for (int i = 0; i < count; ++i) Vectors[i] = KSX_Math_General::modulo_lat(Vectors[i]);
  if (m) *m = 2 - k;
}

void max_conv_lattice_type(int n, std::span<const std::array<double, 3>> Vectors,
                           std::string& Letter) {
  static constexpr int rows[6][3] = {{0, 6, 6}, {6, 0, 6}, {6, 6, 0},
                                     {6, 6, 6}, {8, 4, 4}, {4, 8, 8}};
  bool flag[5] = {false, false, false, false, false};  // A B C I R
  const int count = std::min<long long>(n, static_cast<long long>(Vectors.size()));
  for (int v = 0; v < count; ++v) {
    // Twelfths of the vector, compared as they are: the vectors are not reduced into the cell.
    long t[3];
    for (int i = 0; i < 3; ++i) t[i] = std::lround(Vectors[v][i] * 12.0);
    for (int r = 0; r < 6; ++r) {
      if (t[0] == rows[r][0] && t[1] == rows[r][1] && t[2] == rows[r][2]) {
        flag[r < 4 ? r : 4] = true;
        break;
      }
    }
  }
  if (int(flag[0]) + int(flag[1]) + int(flag[2]) >= 2) {
    Letter = "F";
    return;
  }
  Letter = "P";
  static constexpr const char* names[5] = {"A", "B", "C", "I", "R"};
  for (int f = 0; f < 5; ++f) {
    if (flag[f]) Letter = names[f];
  }
}

void read_symtrans_code(std::string_view Code, int& N, std::array<double, 3>& Tr) {
  N = 1;
  Tr = {0.0, 0.0, 0.0};
  const std::string_view code = trim_right(Code.substr(0, std::min<std::size_t>(8, Code.size())));
  if (code.empty()) return;
  const auto under = code.find('_');
  const std::size_t u = under == std::string_view::npos ? 0 : under + 1;  // 1-based, 0 absent
  const auto dot = code.find('.');
  const std::size_t d = dot == std::string_view::npos ? code.size() + 1 : dot + 1;
  if (d > u + 1) {
    int n = 0;
    if (read_int(code.substr(u, d - u - 1), n)) N = n;
  }
  if (dot != std::string_view::npos) {
    int t = 0;
    if (read_int(code.substr(dot + 1), t)) {
      Tr = {static_cast<double>(t / 100 - 5), static_cast<double>((t % 100) / 10 - 5),
            static_cast<double>(t % 10 - 5)};
    }
  }
}

void get_transl_symbol(const std::array<double, 3>& Tr, std::string& Text) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += std::string(trim_right(fraction(Tr[i]))) + ",";
  s.back() = ' ';
  for (char& c : s) {
    if (c == '+') c = ' ';
  }
  Text = "(" + std::string(trim_right(s)) + ")";
}

void get_trasfm_symbol(const std::array<std::array<int, 3>, 3>& Mat, const std::array<double, 3>& Tr,
                       std::string& Text) {
  std::string basis;
  get_symsymbi(Mat, {0.0, 0.0, 0.0}, basis, 25);
  for (char& c : basis) {
    if (c == 'x') c = 'a';
    else if (c == 'y') c = 'b';
    else if (c == 'z') c = 'c';
  }
  std::string origin;
  for (int i = 0; i < 3; ++i) origin += std::string(trim_right(fraction(Tr[i]))) + ",";
  origin.back() = ';';
  for (char& c : origin) {
    if (c == '+') c = ' ';
  }
  origin = KSX_String_Utilities::pack_string(origin);
  Text = "(" + origin + " " + basis + ")";
}

}  // namespace KSX_Crystallographic_Symmetry
