// CIF item readers: one data item (or the operator loop) of a CIF held as lines, returned in a
// plain form. Absent or unreadable items leave their defaults; nothing sets an error state.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats/structure_input_cif_detail.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace su = KSX_String_Utilities;

namespace cif_detail {

std::string_view left_view(std::string_view s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string_view() : s.substr(p);
}

std::string_view stripped_view(std::string_view s) {
  s = left_view(s);
  return s.substr(0, s.find_last_not_of(' ') + 1);  // npos + 1 is 0 for a blank text
}

std::string left_adjusted(const std::string& s) { return std::string(left_view(s)); }

std::string trimmed(const std::string& s) {
  const auto p = s.find_last_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(0, p + 1);
}

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Position of the first occurrence of key in text without regard to case; npos when none.
std::size_t find_nocase(std::string_view text, std::string_view key) {
  if (key.empty()) return 0;
  const char lo = lower(key[0]), up = upper(key[0]);
  for (std::size_t p = 0; p + key.size() <= text.size(); ++p)
    if ((text[p] == lo || text[p] == up) && starts_with_nocase(text.substr(p), key)) return p;
  return std::string_view::npos;
}

}  // namespace

bool starts_with_nocase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (lower(text[i]) != lower(head[i])) return false;
  return true;
}

bool find_item(const std::vector<std::string>& lines, int first, int last, std::string_view item,
               int& hit, std::string& value) {
  value.clear();
  const int end = std::min(last, static_cast<int>(lines.size()));
  for (int i = std::max(first, 1); i <= end; ++i) {
    const std::string_view line = left_view(lines[i - 1]);
    if (line.empty() || line[0] == '!') continue;
    const auto pos = find_nocase(line, item);
    if (pos == std::string_view::npos) continue;
    const auto blank = line.find(' ', pos);
    if (blank != std::string_view::npos) value.assign(stripped_view(line.substr(blank)));
    hit = i;
    return true;
  }
  return false;
}

bool quote_pair(const std::string& value, std::string& inner, bool singles_only) {
  for (char q : {'\'', '"'}) {
    const auto p = value.find(q);
    const auto r = value.rfind(q);
    if (p != std::string::npos && r != std::string::npos && r > p) {
      inner = value.substr(p + 1, r - p - 1);
      return true;
    }
    if (singles_only) break;
  }
  return false;
}

std::string next_line_value(const std::vector<std::string>& lines, int hit) {
  if (hit < 1 || hit >= static_cast<int>(lines.size())) return {};
  return trimmed(left_adjusted(lines[hit]));
}

// Symbol of a Hermann-Mauguin or Hall item: quoted text, or (CIF allows it) the unquoted value
// up to a comment. Placeholders and values that are no value (the next item, a loop) give blank.
std::string symbol_value(std::string value) {
  value = trimmed(left_adjusted(value));
  if (value == "?" || value == "#") return {};
  std::string inner;
  if (quote_pair(value, inner, false)) return inner;
  if (value.empty() || value[0] == '_' || value[0] == '#' || value[0] == ';' || value == "." ||
      starts_with_nocase(value, "loop_") || starts_with_nocase(value, "data_"))
    return {};
  const auto comment = value.find(" #");
  if (comment != std::string::npos) value = trimmed(value.substr(0, comment));
  return value;
}

// Symbol item read with the next-line rule; start moves to the item's line when it is found.
bool read_symbol_item(const std::vector<std::string>& lines, int& start, int last,
                      std::string_view item, std::string& symbol) {
  int hit = start;
  std::string value;
  symbol.clear();
  if (!find_item(lines, start, last, item, hit, value)) return false;
  start = hit;
  if (value.empty()) value = next_line_value(lines, hit);
  symbol = symbol_value(value);
  return true;
}

// Operators of one loop row: the quoted text, else every word with a comma in it (unquoted
// operators, several of them on a line in a one-column loop).
std::vector<std::string> operators_of_row(const std::string& row) {
  std::string op;
  if (quote_pair(row, op, false)) return {op};
  std::vector<std::string> ops;
  std::size_t p = 0;
  while (p < row.size()) {
    const auto b = row.find_first_not_of(' ', p);
    if (b == std::string::npos) break;
    auto e = row.find(' ', b);
    if (e == std::string::npos) e = row.size();
    const std::string word = row.substr(b, e - b);
    if (word.find(',') != std::string::npos) ops.push_back(word);
    p = e;
  }
  return ops;
}

std::string hm_suffix(const std::string& symbol) {
  const std::string s = trimmed(symbol);
  const std::size_t n = s.size();
  if (n < 2) return s;
  const char c1 = su::u_case(std::string_view(&s[n - 1], 1))[0];
  const char c2 = su::u_case(std::string_view(&s[n - 2], 1))[0];
  if (c2 == ':') return s;  // already a setting suffix such as ":R" or ":S"
  switch (c1) {
    case '1':
      if (c2 == 'Z' || c2 == 'S') return s.substr(0, n - 2) + ":1";
      return s;
    case 'S':
    case 'Z':
      if (c2 == 'H') return trimmed(s.substr(0, n - 2));
      if (c2 == 'R') return s.substr(0, n - 2) + ":R";
      return trimmed(s.substr(0, n - 1));
    case 'R':
      if (c2 == 'H') return trimmed(s.substr(0, n - 2));
      return s.substr(0, n - 1) + ":R";
    default:
      return s;
  }
}

}  // namespace cif_detail

using namespace cif_detail;

void Get_Cif_Cell(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                  std::array<double, 6>& Cell, std::array<double, 6>* Std) {
  static constexpr std::array<const char*, 6> items = {
      "_cell_length_a", "_cell_length_b", "_cell_length_c",
      "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  Cell = {1.0, 1.0, 1.0, 90.0, 90.0, 90.0};
  if (Std) Std->fill(0.0);
  const int start = N_Ini;
  for (int k = 0; k < 6; ++k) {
    N_Ini = start;
    std::vector<double> v, s;
    int n = 0;
    su::read_key_valuestd(Lines, N_Ini, N_End, items[k], v, s, n);
    if (n == 1) {
      Cell[k] = v[0];
      if (Std) (*Std)[k] = s[0];
    }
  }
}

void Get_Cif_Chem_Name(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                       std::string& ChemName) {
  ChemName.clear();
  int hit = N_Ini;
  std::string value;
  if (!find_item(Lines, N_Ini, N_End, "_chemical_name_common", hit, value) || value.empty()) {
    int hit2 = N_Ini;
    if (find_item(Lines, N_Ini, N_End, "_chemical_name_systematic", hit2, value)) hit = hit2;
  }
  if (value.empty()) return;
  N_Ini = hit;
  if (value == "; ?" || value == "#") return;
  std::string inner;
  ChemName = quote_pair(value, inner, false) ? inner : value;
}

void Get_Cif_Formula(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                     int& N_Elem_Type, std::vector<std::string>& Elem_Type,
                     std::vector<double>* N_Elem) {
  N_Elem_Type = 0;
  for (auto& e : Elem_Type) e.clear();
  if (N_Elem) std::fill(N_Elem->begin(), N_Elem->end(), 0.0);
  int hit = N_Ini;
  std::string value;
  if (!find_item(Lines, N_Ini, N_End, "_chemical_formula_sum", hit, value)) return;
  N_Ini = hit;
  if (value.empty()) value = next_line_value(Lines, hit);
  value = left_adjusted(value);
  if (value.empty() || value[0] == '?') return;
  std::string inner;
  if (!quote_pair(value, inner, true)) return;
  std::vector<std::string> words(15);
  int nw = 0;
  su::getword(inner, words, nw);
  nw = std::min(nw, 15);
  if (nw <= 0) return;

  // A remainder of a word reads as a count when it holds exactly one number and does not start
  // with e or E (so that Fe, Se or Ce keep both letters).
  auto count_of = [](const std::string& rest, double& c) {
    if (rest.empty() || rest[0] == 'e' || rest[0] == 'E') return false;
    std::vector<double> v;
    std::vector<int> iv;
    int n = 0;
    su::GETNUM(rest, v, iv, n);
    if (n != 1) return false;
    c = v[0];
    return true;
  };
  const int room = static_cast<int>(Elem_Type.size());
  for (int i = 0; i < nw && i < room; ++i) {
    const std::string w = trimmed(words[i].substr(0, std::min<std::size_t>(10, words[i].size())));
    const std::size_t n = w.size();
    std::string symbol;
    double c = 1.0;
    if (n <= 1) {
      symbol = w;
    } else if (n == 2) {
      symbol = count_of(w.substr(1), c) ? w.substr(0, 1) : w;
      if (symbol.size() == 2) c = 1.0;
    } else if (count_of(w.substr(1), c)) {
      symbol = w.substr(0, 1);
    } else if (count_of(w.substr(2), c)) {
      symbol = w.substr(0, 2);
    } else {
      symbol = w.substr(0, 2);
      c = 1.0;
    }
    Elem_Type[i] = symbol;
    if (N_Elem && i < static_cast<int>(N_Elem->size())) (*N_Elem)[i] = c;
    N_Elem_Type = i + 1;
  }
}

void Get_Cif_Hall(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                  std::string& Spgr_Hall) {
  const int start = N_Ini;
  read_symbol_item(Lines, N_Ini, N_End, "_symmetry_space_group_name_Hall", Spgr_Hall);
  if (Spgr_Hall.empty()) {
    int again = start;
    if (read_symbol_item(Lines, again, N_End, "_space_group_name_Hall", Spgr_Hall) &&
        !Spgr_Hall.empty())
      N_Ini = again;
  }
}

void Get_Cif_HM(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                std::string& Spgr_Hm) {
  const int start = N_Ini;
  read_symbol_item(Lines, N_Ini, N_End, "_symmetry_space_group_name_H-M", Spgr_Hm);
  if (Spgr_Hm.empty()) {
    int again = start;
    if (read_symbol_item(Lines, again, N_End, "_space_group_name_H-M_alt", Spgr_Hm) &&
        !Spgr_Hm.empty())
      N_Ini = again;
  }
  if (!Spgr_Hm.empty()) Spgr_Hm = hm_suffix(Spgr_Hm);
}

void Get_Cif_Wave(const std::vector<std::string>& Lines, int& N_Ini, int N_End, double& Wave) {
  Wave = 0.71073;
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::read_key_value(Lines, N_Ini, N_End, "_diffrn_radiation_wavelength", v, iv, n);
  if (n == 1) Wave = v[0];
}

void Get_Cif_Symm(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Oper,
                  std::vector<std::string>& Oper_Symm) {
  N_Oper = 0;
  for (auto& op : Oper_Symm) op.clear();
  int hit = N_Ini;
  std::string value;
  if (!find_item(Lines, N_Ini, N_End, "_symmetry_equiv_pos_as_xyz", hit, value)) {
    hit = N_Ini;
    if (!find_item(Lines, N_Ini, N_End, "_space_group_symop_operation_xyz", hit, value)) return;
  }
  N_Ini = hit;
  const int room = static_cast<int>(Oper_Symm.size());
  auto store = [&](const std::string& op) {
    if (N_Oper < room) Oper_Symm[N_Oper++] = trimmed(left_adjusted(op));
  };
  value = left_adjusted(value);
  if (!value.empty() && value[0] != '#' && value[0] != '?')
    for (const auto& op : operators_of_row(value)) store(op);

  // The loop rows: up to a blank line, or to the next item, loop or data block once rows began.
  const int end = std::min(N_End, static_cast<int>(Lines.size()));
  bool rows = false;
  for (int i = hit + 1; i <= end; ++i) {
    const std::string line = trimmed(left_adjusted(Lines[i - 1]));
    if (line.empty()) {
      N_Ini = i + 1;
      return;
    }
    if (line[0] == '#' || line[0] == '?') continue;
    if (starts_with_nocase(line, "loop_") || starts_with_nocase(line, "data_") ||
        (line[0] == '_' && rows)) {
      N_Ini = i;
      return;
    }
    if (line[0] == '_') continue;  // further column names of the same loop
    rows = true;
    for (const auto& op : operators_of_row(line)) store(op);
  }
}

void Get_Cif_Title(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                   std::string& Title) {
  Title.clear();
  int hit = N_Ini;
  std::string value;
  if (!find_item(Lines, N_Ini, N_End, "_publ_section_title", hit, value)) return;
  N_Ini = hit;
  if (value.empty()) value = next_line_value(Lines, hit);
  if (value == "; ?" || value == "#") return;
  if (value.size() <= 3 && hit + 1 < static_cast<int>(Lines.size()))
    value = trimmed(left_adjusted(Lines[hit + 1]));
  std::string inner;
  Title = quote_pair(value, inner, false) ? inner : value;
}

void Get_Cif_Z(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& Z) {
  Z = 0;
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  su::read_key_value(Lines, N_Ini, N_End, "_cell_formula_units_Z", v, iv, n);
  if (n == 1) Z = iv[0];
}

}  // namespace KSX_Structure_Input
