// CIF item readers: one data item (or the operator loop) of a CIF held as lines, found where its
// name opens a line and returned in a plain form; and the block helpers of the CIF
// structure reader, which reads the same items as CIF tokens. Absent or unreadable items leave
// their defaults; nothing sets an error state.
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

}  // namespace

bool starts_with_nocase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (lower(text[i]) != lower(head[i])) return false;
  return true;
}

void read_range(const std::vector<std::string>& lines, int first, int last, Cif_Text& text) {
  tokenize(lines, first, last, text.tok);
  build_block(text.tok, 0, text.tok.tokens.size(), text.block);
}

std::string value_text(const Cif_Token* t) {
  if (!t || is_null(*t)) return {};
  return std::string(stripped_view(t->text));
}

const Cif_Token* first_value(const Cif_Block& b, std::string_view name, int* tag_line) {
  if (const Cif_Token* v = b.value_of(name, tag_line)) return v;
  std::size_t column = 0;
  const Cif_Loop* loop = b.loop_of(name, column);
  if (!loop) return nullptr;
  if (tag_line) *tag_line = b.token(loop->first_tag + column).line;
  return loop->rows() > 0 ? &b.token(loop->first_value + column) : nullptr;
}

int line_after(const Cif_Block& b, std::size_t i) { return i + 1 < b.end ? b.token(i + 1).line : 0; }

bool find_item(const std::vector<std::string>& lines, int first, int last, std::string_view item,
               int& hit, std::string& value) {
  value.clear();
  Cif_Text text;
  read_range(lines, first, last, text);
  int line = 0;
  const Cif_Token* v = first_value(text.block, item, &line);
  if (line == 0) return false;
  hit = line;
  if (v) value.assign(v->text);
  return true;
}

namespace {

// The text of a symbol value: its first line, without surrounding blanks; blank for "?" or ".".
// An unquoted item value takes the words after it on its line (P n m a without quotes).
std::string symbol_text(const Cif_Block& b, std::string_view name, int* line) {
  const Cif_Token* t = b.value_of(name, line);
  std::string s;
  if (t) s = is_null(*t) ? std::string() : b.words_text(t);
  else s = value_text(first_value(b, name, line));
  const auto nl = s.find('\n');
  if (nl != std::string::npos) s = trimmed(s.substr(0, nl));
  for (char& c : s)
    if (c == '\t') c = ' ';
  return trimmed(left_adjusted(s));
}

// A cell number: the value with its standard deviation, when the value is one number.
bool cell_number(std::string_view text, double& v, double& s) {
  std::vector<double> vv, ss;
  int n = 0;
  KSX_String_Utilities::getnum_std(text, vv, ss, n);
  if (n != 1) return false;
  v = vv[0];
  s = ss[0];
  return true;
}

}  // namespace

const std::array<const char*, 6> Cell_Items = {"_cell_length_a",    "_cell_length_b",
                                               "_cell_length_c",    "_cell_angle_alpha",
                                               "_cell_angle_beta",  "_cell_angle_gamma"};

void block_cell(const Cif_Block& b, std::array<double, 6>& cell, std::array<double, 6>* std,
                std::array<int, 6>* status, std::array<int, 6>* lines) {
  cell = {1.0, 1.0, 1.0, 90.0, 90.0, 90.0};
  if (std) std->fill(0.0);
  for (int k = 0; k < 6; ++k) {
    int at = 0;
    const Cif_Token* t = first_value(b, Cell_Items[k], &at);
    double v = 0.0, s = 0.0;
    int st = at == 0 ? 1 : 2;
    // One number only: an item followed by further numbers on its line is no cell constant.
    const bool one = t && (b.value_of(Cell_Items[k]) != t ||
                           b.words_of(static_cast<std::size_t>(t - b.tok->tokens.data())) == 1);
    if (t && one && !is_null(*t) && cell_number(t->text, v, s)) {
      cell[k] = v;
      if (std) (*std)[k] = s;
      st = 0;
    }
    if (status) (*status)[k] = st;
    if (lines) (*lines)[k] = at;
  }
}

// The symbols and operators are read under the item names of the item readers only.
std::string block_hm(const Cif_Block& b, int* line) {
  std::string s = symbol_text(b, "_symmetry_space_group_name_H-M", line);
  return s.empty() ? s : hm_suffix(s);
}

std::string block_hall(const Cif_Block& b, int* line) {
  return symbol_text(b, "_symmetry_space_group_name_Hall", line);
}

std::vector<std::string> block_symm(const Cif_Block& b, int* line, int* after) {
  std::vector<std::string> ops;
  if (line) *line = 0;
  if (after) *after = 0;
  const std::string_view name = "_symmetry_equiv_pos_as_xyz";
  std::size_t column = 0;
  if (const Cif_Loop* loop = b.loop_of(name, column)) {
    if (line) *line = b.token(loop->first_tag + column).line;
    for (std::size_t r = 0; r < loop->rows(); ++r) {
      const std::string op = value_text(&b.token(loop->first_value + r * loop->n_tags + column));
      if (!op.empty()) ops.push_back(op);
    }
    const std::size_t last = loop->n_values > 0 ? loop->first_value + loop->n_values - 1
                                                : loop->first_tag + loop->n_tags - 1;
    if (after) *after = line_after(b, last);
    return ops;
  }
  int at = 0;
  if (const Cif_Token* v = b.value_of(name, &at)) {
    if (line) *line = at;
    const std::string op = value_text(v);
    if (!op.empty()) ops.push_back(op);
    if (after) *after = line_after(b, static_cast<std::size_t>(v - b.tok->tokens.data()));
  }
  return ops;
}

std::string hm_suffix(const std::string& symbol) {
  const std::string s = trimmed(symbol);
  const std::size_t n = s.size();
  if (n < 2) return s;
  const char c1 = su::u_case(std::string_view(&s[n - 1], 1))[0];
  const char c2 = su::u_case(std::string_view(&s[n - 2], 1))[0];
  // A symbol that already ends in a setting suffix such as ":R" or ":S" is kept: the table
  // would turn "R -3 :R" into "R -3 ::R", which names no group.
  if (c2 == ':') return s;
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

namespace {

using cif_detail::left_adjusted;
using cif_detail::trimmed;

// The line of the item and the text after its name on that line (without surrounding blanks),
// the first hit from n_ini on. The item counts only where its name is the first CIF token of a
// line: the keyword search would take the name anywhere in a line, so that a comment ("# ...
// _cell_length_a 1.0000"), a line of a text field or another item's value would be read as the
// item, and the result would change without a word.
bool item_line(const std::vector<std::string>& lines, int n_ini, int n_end, std::string_view item,
               int& hit, std::string& rest) {
  cif_detail::Cif_Tokens tok;
  cif_detail::tokenize(lines, n_ini, n_end, tok);
  for (const cif_detail::Cif_Token& t : tok.tokens) {
    if (t.kind != cif_detail::Cif_Kind::Tag || !cif_detail::equal_nocase(t.text, item)) continue;
    const std::string& line = lines[static_cast<std::size_t>(t.line) - 1];
    const auto p = line.find_first_not_of(" \t");
    if (p == std::string::npos || t.text.data() != line.data() + p) continue;
    hit = t.line;
    const std::string after = line.substr(p + t.text.size());
    const auto b = after.find_first_not_of(" \t");
    rest = b == std::string::npos ? std::string() : after.substr(b, after.find_last_not_of(" \t") - b + 1);
    return true;
  }
  return false;
}

// The text of the item (the rest of its line after the name); the start line moves to the
// item's line. found tells whether a line held the item.
std::string item_text(const std::vector<std::string>& lines, int& n_ini, int n_end,
                      std::string_view item, bool* found = nullptr) {
  std::string text;
  int hit = 0;
  const bool at = item_line(lines, n_ini, n_end, item, hit, text);
  if (at) n_ini = hit;
  if (found) *found = at;
  return text;
}

// The numbers of a number item (GETNUM), as the keyword reader gives them: the start line moves
// to the item's line when they read without error.
void item_values(const std::vector<std::string>& lines, int& n_ini, int n_end,
                 std::string_view item, std::vector<double>& v, std::vector<int>& iv, int& n) {
  n = 0;
  std::fill(v.begin(), v.end(), 0.0);
  std::fill(iv.begin(), iv.end(), 0);
  int hit = 0;
  std::string rest;
  if (!item_line(lines, n_ini, n_end, item, hit, rest)) return;
  su::GETNUM(su::l_case(rest), v, iv, n);
  if (!su::String_Error) n_ini = hit;
}

// The numbers of a number item with their standard deviations (getnum_std), the same way.
void item_values_std(const std::vector<std::string>& lines, int& n_ini, int n_end,
                     std::string_view item, std::vector<double>& v, std::vector<double>& sd,
                     int& n) {
  n = 0;
  std::fill(v.begin(), v.end(), 0.0);
  std::fill(sd.begin(), sd.end(), 0.0);
  int hit = 0;
  std::string rest;
  if (!item_line(lines, n_ini, n_end, item, hit, rest)) return;
  su::init_err_string();
  su::getnum_std(su::l_case(rest), v, sd, n);
  if (!su::String_Error) n_ini = hit;
}

// The unquoted CIF value at the head of a text: its words up to a comment, another data name or
// a reserved word; blank for "?" and "." and for a text that opens with a quote or a text field.
std::string unquoted_value(const std::string& text) {
  const std::vector<std::string> one = {text};
  cif_detail::Cif_Tokens tok;
  cif_detail::tokenize(one, 1, 1, tok);
  const char* b = nullptr;
  const char* e = nullptr;
  for (const cif_detail::Cif_Token& t : tok.tokens) {
    if (t.kind != cif_detail::Cif_Kind::Value || t.quoted) break;
    if (!b) b = t.text.data();
    e = t.text.data() + t.text.size();
  }
  if (!b) return {};
  const std::string v(b, e);
  return v == "?" || v == "." ? std::string() : v;
}

// The value taken from the line after the item's line, left-adjusted, when the item's own line
// gave none. Only for an item that was found: for an absent one the start line has not moved,
// and the line after it, whatever it holds, would be taken for a title, symbol or formula
// that the file does not give.
void value_on_next_line(const std::vector<std::string>& lines, int n_ini, bool found,
                        std::string& value) {
  if (!found || !trimmed(value).empty()) return;
  if (n_ini >= 0 && n_ini < static_cast<int>(lines.size())) value = left_adjusted(lines[n_ini]);
}

// The text strictly between the first and the last quote q of the value; false without such
// a pair.
bool between(const std::string& value, char q, std::string& inner) {
  const auto p = value.find(q);
  const auto r = value.rfind(q);
  if (p == std::string::npos || r == std::string::npos || r <= p) return false;
  inner = value.substr(p + 1, r - p - 1);
  return true;
}

// The quote pair rule: single quotes, else double quotes.
bool quote_pair(const std::string& value, std::string& inner) {
  return between(value, '\'', inner) || between(value, '"', inner);
}

bool is_one_of(const std::string& value, std::initializer_list<const char*> texts) {
  const std::string v = trimmed(value);
  for (const char* t : texts)
    if (v == t) return true;
  return false;
}

// A symbol item (Hall or Hermann-Mauguin): the next-line rule, "?" or "#" as absent, and the
// quote pair required.
std::string symbol_item(const std::vector<std::string>& lines, int& n_ini, int n_end,
                        std::string_view item) {
  bool found = false;
  std::string value = item_text(lines, n_ini, n_end, item, &found);
  value_on_next_line(lines, n_ini, found, value);
  if (is_one_of(value, {"?", "#"})) return {};
  std::string inner;
  // An unquoted value is the symbol: read as blank, a symbol written P21/c would leave the group
  // to other items (or to none), and the result would change without a word.
  if (!quote_pair(value, inner)) {
    // A text field on the line after the item: the symbol is the rest of its first line.
    const std::string v = left_adjusted(value);
    if (!v.empty() && v[0] == ';') return trimmed(left_adjusted(v.substr(1)));
    return unquoted_value(value);
  }
  return trimmed(left_adjusted(inner));
}

}  // namespace

void Get_Cif_Cell(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                  std::array<double, 6>& Cell, std::array<double, 6>* Std) {
  Cell = {1.0, 1.0, 1.0, 90.0, 90.0, 90.0};
  if (Std) Std->fill(0.0);
  const int start = N_Ini;
  for (int k = 0; k < 6; ++k) {
    N_Ini = start;
    std::vector<double> v, sd;
    int n = 0;
    item_values_std(Lines, N_Ini, N_End, cif_detail::Cell_Items[k], v, sd, n);
    if (n != 1) continue;
    Cell[k] = v[0];
    if (Std) (*Std)[k] = sd[0];
  }
}

void Get_Cif_Chem_Name(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                       std::string& ChemName) {
  ChemName = item_text(Lines, N_Ini, N_End, "_chemical_name_common");
  if (trimmed(ChemName).empty()) ChemName = item_text(Lines, N_Ini, N_End, "_chemical_name_systematic");
  if (trimmed(ChemName).empty()) {
    ChemName.clear();
    return;
  }
  if (is_one_of(ChemName, {"; ?", "#"})) {
    ChemName.clear();
    return;
  }
  std::string inner;
  if (quote_pair(ChemName, inner)) ChemName = inner;
  ChemName = trimmed(ChemName);
}

void Get_Cif_Formula(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                     int& N_Elem_Type, std::vector<std::string>& Elem_Type,
                     std::vector<double>* N_Elem) {
  N_Elem_Type = 0;
  for (auto& e : Elem_Type) e.clear();
  if (N_Elem) std::fill(N_Elem->begin(), N_Elem->end(), 0.0);
  bool found = false;
  std::string value = item_text(Lines, N_Ini, N_End, "_chemical_formula_sum", &found);
  value_on_next_line(Lines, N_Ini, found, value);
  value = left_adjusted(value);
  if (!value.empty() && value[0] == '?') return;
  // Only a single-quoted formula is read: an unquoted one yields nothing.
  std::string inner;
  if (!between(value, '\'', inner)) return;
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
  // Words beyond the caller's room are not stored.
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
  Spgr_Hall = symbol_item(Lines, N_Ini, N_End, "_symmetry_space_group_name_Hall");
}

void Get_Cif_HM(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                std::string& Spgr_Hm) {
  Spgr_Hm = symbol_item(Lines, N_Ini, N_End, "_symmetry_space_group_name_H-M");
  if (!Spgr_Hm.empty()) Spgr_Hm = cif_detail::hm_suffix(Spgr_Hm);
}

void Get_Cif_Wave(const std::vector<std::string>& Lines, int& N_Ini, int N_End, double& Wave) {
  Wave = 0.71073;
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  item_values(Lines, N_Ini, N_End, "_diffrn_radiation_wavelength", v, iv, n);
  if (n == 1) Wave = v[0];
}

void Get_Cif_Symm(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Oper,
                  std::vector<std::string>& Oper_Symm) {
  N_Oper = 0;
  for (auto& op : Oper_Symm) op.clear();
  // Operators beyond the caller's room are not stored.
  const auto store = [&](const std::string& op) {
    if (N_Oper < static_cast<int>(Oper_Symm.size())) Oper_Symm[N_Oper++] = op;
  };
  const std::string_view item = "_symmetry_equiv_pos_as_xyz";
  cif_detail::Cif_Tokens tok;
  cif_detail::tokenize(Lines, N_Ini, N_End, tok);
  cif_detail::Cif_Block block;
  cif_detail::build_block(tok, 0, tok.tokens.size(), block);
  // The item, as item_line finds it. Without it there is no operator: the walk over the lines
  // after the start line would take any quoted text of other items for operators.
  std::size_t at = tok.tokens.size();
  int hit = 0;
  std::string rest;
  if (item_line(Lines, N_Ini, N_End, item, hit, rest))
    for (std::size_t i = 0; i < tok.tokens.size(); ++i)
      if (tok.tokens[i].kind == cif_detail::Cif_Kind::Tag && tok.tokens[i].line == hit &&
          cif_detail::equal_nocase(tok.tokens[i].text, item)) {
        at = i;
        break;
      }
  if (at == tok.tokens.size()) return;
  N_Ini = hit;

  // The last line that holds a value of the item: the last row of its loop, or its own value.
  // Lines after it belong to other items and give no operator.
  int rows_end = hit;
  std::size_t n_columns = 1, column = 0;
  const cif_detail::Cif_Loop* loop = nullptr;
  for (const auto& l : block.loops)
    if (at >= l.first_tag && at < l.first_tag + l.n_tags) loop = &l;
  if (loop) {
    n_columns = loop->n_tags;
    column = at - loop->first_tag;
    if (loop->n_values > 0) rows_end = tok.tokens[loop->first_value + loop->n_values - 1].line;
  } else if (at + 1 < tok.tokens.size() && tok.tokens[at + 1].kind == cif_detail::Cif_Kind::Value) {
    rows_end = tok.tokens[at + block.words_of(at + 1)].line;
  }

  // An unquoted operator is read as one: skipped, the group would be built without it (from a
  // loop of unquoted rows, P -1 or P 1), and the result would change without a word. The
  // operators of an unquoted line: in a loop of one column each word that is a whole triplet
  // (two commas) when all of them are, as CIF separates values, else the line as one operator
  // ("x, y, z"); in a loop of several columns the word of the item's column.
  const auto unquoted_row = [&](const std::string& line) {
    std::vector<std::string> ops_of_line;
    const std::vector<std::string> one = {line};
    cif_detail::Cif_Tokens words;
    cif_detail::tokenize(one, 1, 1, words);
    for (const auto& w : words.tokens)
      if (w.kind != cif_detail::Cif_Kind::Value || w.quoted) return ops_of_line;
    if (n_columns > 1) {
      if (words.tokens.size() == n_columns && !cif_detail::is_null(words.tokens[column]))
        ops_of_line.emplace_back(words.tokens[column].text);
      return ops_of_line;
    }
    const bool triplets = std::all_of(words.tokens.begin(), words.tokens.end(), [](const auto& w) {
      return std::count(w.text.begin(), w.text.end(), ',') == 2;
    });
    if (triplets && words.tokens.size() > 1) {
      for (const auto& w : words.tokens) ops_of_line.emplace_back(w.text);
    } else if (std::string op = unquoted_value(line); !op.empty()) {
      ops_of_line.push_back(std::move(op));
    }
    return ops_of_line;
  };

  std::string inner;
  const std::string value = left_adjusted(rest);
  if (!value.empty() && value[0] != '#' && value[0] != '?') {
    if (quote_pair(value, inner)) store(inner);
    else if (const std::string op = unquoted_value(value); !op.empty()) store(op);
  }
  const int last = std::min(N_End, static_cast<int>(Lines.size()));
  for (int i = N_Ini + 1; i <= last; ++i) {
    if (i < 1) continue;
    const std::string line = left_adjusted(Lines[i - 1]);
    if (trimmed(line).empty()) {
      N_Ini = i + 1;
      return;
    }
    if (i > rows_end || line[0] == '#' || line[0] == '?') continue;
    if (quote_pair(line, inner)) {
      store(inner);
    } else {
      for (const std::string& op : unquoted_row(line)) store(op);
    }
  }
}

void Get_Cif_Title(const std::vector<std::string>& Lines, int& N_Ini, int N_End,
                   std::string& Title) {
  bool found = false;
  Title = item_text(Lines, N_Ini, N_End, "_publ_section_title", &found);
  // No title item: no title, rather than the line after the start line (or the one after
  // that) taken for a title the file does not give.
  if (!found) {
    Title.clear();
    return;
  }
  value_on_next_line(Lines, N_Ini, found, Title);
  if (is_one_of(Title, {"; ?", "#"})) {
    Title.clear();
    return;
  }
  // A text field opened by ";" on the line after the item: the title is the line after it.
  if (trimmed(Title).size() <= 3) {
    Title.clear();
    if (N_Ini + 1 >= 0 && N_Ini + 1 < static_cast<int>(Lines.size())) Title = left_adjusted(Lines[N_Ini + 1]);
  }
  std::string inner;
  if (quote_pair(Title, inner)) Title = inner;
  Title = trimmed(Title);
}

void Get_Cif_Z(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& Z) {
  Z = 0;
  std::vector<double> v;
  std::vector<int> iv;
  int n = 0;
  item_values(Lines, N_Ini, N_End, "_cell_formula_units_Z", v, iv, n);
  if (n == 1) Z = iv[0];
}

}  // namespace KSX_Structure_Input
