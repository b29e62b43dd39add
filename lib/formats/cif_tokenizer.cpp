// CIF 1.1 tokenizer and the items and loops of a data block.
#include "formats/cif_tokenizer.h"

#include <algorithm>

namespace KSX_Structure_Input::cif_detail {

namespace {

// Tests literal ASCII characters, so the result does not depend on the locale, and bytes above 127
// count as part of a word.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_nocase(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && equal_nocase(s.substr(0, head.size()), head);
}

// Reads w[0] unchecked, so w must not be empty; tokenize calls it with words that begin at a
// non-blank character. Quoted strings do not come here, which is why '_x' or 'loop_' in quotes
// stays a value.
Cif_Kind kind_of_word(std::string_view w) {
  if (w[0] == '_') return Cif_Kind::Tag;
  // The reserved words begin with d, s, l or g: a number is told at its first character.
  const char first = lower(w[0]);
  if (first != 'd' && first != 's' && first != 'l' && first != 'g') return Cif_Kind::Value;
  // For data_ and save_ only the head is compared, because a name may follow: data_abc is Data.
  // The other words must match whole, so loop_x is a plain value.
  if (w.size() >= 5) {
    if (starts_nocase(w, "data_")) return Cif_Kind::Data;
    if (starts_nocase(w, "save_")) return Cif_Kind::Save;
    if (w.size() == 5 && equal_nocase(w, "loop_")) return Cif_Kind::Loop;
    if (w.size() == 5 && equal_nocase(w, "stop_")) return Cif_Kind::Stop;
    if (w.size() == 7 && equal_nocase(w, "global_")) return Cif_Kind::Global;
  }
  return Cif_Kind::Value;
}

void fault(Cif_Tokens& out, int line, const char* what) {
  if (out.fault_line != 0) return;
  out.fault_line = line;
  out.fault = what;
}

}  // namespace

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool is_null(const Cif_Token& t) {
  return t.kind == Cif_Kind::Value && !t.quoted && (t.text == "?" || t.text == ".");
}

void tokenize(const std::vector<std::string>& lines, int first, int last, Cif_Tokens& out) {
  out.tokens.clear();
  out.fields.clear();
  out.fault_line = 0;
  out.fault.clear();
  // Lines count from 1 while the vector counts from 0. A range that is empty after the cut leaves
  // out without tokens and without a fault.
  const int end = std::min(last, static_cast<int>(lines.size()));
  for (int i = std::max(first, 1); i <= end; ++i) {
    const std::string_view line = lines[i - 1];
    // A text field: ";" in the first column up to the next line with ";" in the first column.
    if (!line.empty() && line[0] == ';') {
      // The content is copied because it joins several lines, which no single view could cover. It
      // starts right after the semicolon: ";abc", "def", ";" gives "abc\ndef".
      std::string text(line.substr(1));
      const int opened = i;
      bool closed = false;
      // Moves the outer index on purpose: after the break i stands on the closing line, and the
      // outer loop goes on with the line after it.
      for (++i; i <= end; ++i) {
        const std::string_view l = lines[i - 1];
        if (!l.empty() && l[0] == ';') {
          closed = true;
          break;
        }
        text += '\n';
        text += l;
      }
      if (!closed) fault(out, opened, "text field not closed");
      // The string must be in the deque before the token takes its view. push_back on a deque
      // leaves earlier elements where they are; a vector could move them and leave the views
      // dangling.
      out.fields.push_back(std::move(text));
      out.tokens.push_back({Cif_Kind::Value, out.fields.back(), opened, true});
      // Here i is end + 1, which may lie past the last line held, so the closing line must not be
      // looked up.
      if (!closed) break;
      // Whatever follows the closing ";" on its line is read as tokens.
      const std::string_view rest = std::string_view(lines[i - 1]).substr(1);
      std::size_t p = 0;
      while (p < rest.size() && blank(rest[p])) ++p;
      if (p < rest.size() && rest[p] != '#') fault(out, i, "text after the end of a text field");
      continue;
    }
    std::size_t p = 0;
    const std::size_t n = line.size();
    while (p < n) {
      while (p < n && blank(line[p])) ++p;
      if (p >= n || line[p] == '#') break;  // a comment runs to the end of the line
      const char c = line[p];
      if (c == '\'' || c == '"') {
        // A quoted string ends at the same quote followed by a blank or the end of the line.
        std::size_t q = p + 1;
        while (q < n && !(line[q] == c && (q + 1 == n || blank(line[q + 1])))) ++q;
        if (q >= n) {
          // The rest of the line still becomes a value, so the data name before it keeps one
          // despite the fault.
          fault(out, i, "quoted string not closed on its line");
          out.tokens.push_back({Cif_Kind::Value, line.substr(p + 1), i, true});
          break;
        }
        // 'a dog's life' gives a dog's life, since the inner quote is followed by s and not by a
        // blank.
        out.tokens.push_back({Cif_Kind::Value, line.substr(p + 1, q - p - 1), i, true});
        p = q + 1;
        continue;
      }
      std::size_t q = p;
      while (q < n && !blank(line[q])) ++q;
      // Only a blank ends a word: a # or a quote inside it, as in a#b, belongs to the text.
      const std::string_view word = line.substr(p, q - p);
      out.tokens.push_back({kind_of_word(word), word, i, false});
      p = q;
    }
  }
}

// Stores token indices and a pointer to tok, no copies: tok must outlive the block, and tokenizing
// into it again makes the block stale.
void build_block(const Cif_Tokens& tok, std::size_t begin, std::size_t end, Cif_Block& block) {
  block.tok = &tok;
  block.begin = begin;
  block.end = std::min(end, tok.tokens.size());
  block.items.clear();
  block.loops.clear();
  block.fault_line = 0;
  block.fault.clear();
  auto fault = [&](int line, const char* what) {
    if (block.fault_line != 0) return;
    block.fault_line = line;
    block.fault = what;
  };
  const auto& t = tok.tokens;
  std::size_t i = block.begin;
  while (i < block.end) {
    switch (t[i].kind) {
      case Cif_Kind::Tag:
        block.items.push_back(i);
        if (i + 1 < block.end && t[i + 1].kind == Cif_Kind::Value) {
          // words_of reads block.tok and block.end, which is why both are set before this loop.
          // For _symbol P n m a on one line it returns 4 and i moves by 5, past the last word.
          i += 1 + block.words_of(i + 1);
        } else {
          fault(t[i].line, "data name without value");
          ++i;
        }
        break;
      case Cif_Kind::Loop: {
        Cif_Loop loop;
        const int at = t[i].line;
        loop.first_tag = ++i;
        while (i < block.end && t[i].kind == Cif_Kind::Tag) ++i;
        loop.n_tags = i - loop.first_tag;
        loop.first_value = i;
        while (i < block.end && t[i].kind == Cif_Kind::Value) ++i;
        loop.n_values = i - loop.first_value;
        // A faulty loop is stored all the same: 7 values under 3 names give rows() = 2 and the
        // seventh belongs to no full row. A loop with names but no values raises no fault.
        if (loop.n_tags == 0) fault(at, "loop_ without data names");
        else if (loop.n_values % loop.n_tags != 0)
          fault(at, "loop_ whose values do not fill its last row");
        block.loops.push_back(loop);
        break;
      }
      case Cif_Kind::Value:
        fault(t[i].line, "value without data name");
        ++i;
        break;
      default:  // data_, save_, global_ and stop_ words: frames are read as part of the block
        ++i;
        break;
    }
  }
}

// The first item of that name decides, even if it has no value; later duplicates are not tried.
// tag_line is set whenever the name is found, also when the result is null.
const Cif_Token* Cif_Block::value_of(std::string_view name, int* tag_line) const {
  for (const std::size_t i : items) {
    if (!equal_nocase(token(i).text, name)) continue;
    if (tag_line) *tag_line = token(i).line;
    if (i + 1 < end && token(i + 1).kind == Cif_Kind::Value) return &token(i + 1);
    return nullptr;
  }
  return nullptr;
}

std::size_t Cif_Block::words_of(std::size_t value) const {
  std::size_t j = value + 1;
  const auto& t = tok->tokens;
  while (j < end && t[j].kind == Cif_Kind::Value && !t[j].quoted && !t[value].quoted &&
         t[j].line == t[value].line)
    ++j;
  return j - value;
}

// value must point into tok->tokens itself, since its index comes from pointer subtraction; null
// or a copy of the token will not do.
std::string Cif_Block::words_text(const Cif_Token* value) const {
  const std::size_t i = static_cast<std::size_t>(value - tok->tokens.data());
  const std::size_t n = words_of(i);
  if (n == 1) return std::string(value->text);
  // The words stand on one line: the text from the first to the end of the last.
  const char* b = value->text.data();
  const Cif_Token& last = tok->tokens[i + n - 1];
  // These words are views into the same line string, so the pointers can be subtracted; the
  // spacing between words is kept as written.
  return std::string(b, static_cast<std::size_t>(last.text.data() + last.text.size() - b));
}

// The value in row r is token first_value + r * n_tags + column. column is left unchanged when no
// loop has the name.
const Cif_Loop* Cif_Block::loop_of(std::string_view name, std::size_t& column) const {
  for (const auto& loop : loops)
    for (std::size_t k = 0; k < loop.n_tags; ++k)
      if (equal_nocase(token(loop.first_tag + k).text, name)) {
        column = k;
        return &loop;
      }
  return nullptr;
}

bool Cif_Block::names_with_prefix(std::string_view head) const {
  // Goes through the tokens and not items, because items leaves out the names inside loops.
  for (std::size_t i = begin; i < end; ++i)
    if (token(i).kind == Cif_Kind::Tag && starts_nocase(token(i).text, head)) return true;
  return false;
}

}  // namespace KSX_Structure_Input::cif_detail
