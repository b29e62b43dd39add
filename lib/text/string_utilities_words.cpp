// KSX_String_Utilities: error state, case conversion, blanks and words.
#include <algorithm>

#include "text/ksx_string_utilities.h"
#include "text/fixed_format.h"

namespace KSX_String_Utilities {
namespace {

// Content of the field without its trailing blanks.
using fixfmt::trim_right;

// Content without leading and trailing blanks (a left-adjusted field, trimmed).
std::string_view trim_both(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  // An empty or all-blank field must leave here, because substr with npos as its start would
  // throw.
  if (first == std::string_view::npos) return {};
  return trim_right(s.substr(first));
}

// Trailing blanks are insignificant when two fields are compared.
bool same_text(std::string_view a, std::string_view b) { return trim_right(a) == trim_right(b); }

}  // namespace

// Resets the error state shared by the whole namespace. GETNUM, getnum_std and getword call it on
// entry, so each of them discards an error left by an earlier call; cutst and get_separator_pos
// leave the state untouched.
void init_err_string() {
  String_Error = false;
  String_Error_Text.clear();
}

std::string u_case(std::string_view text) {
  std::string s(text);
  ucase(s);
  return s;
}

std::string l_case(std::string_view text) {
  std::string s(text);
  lcase(s);
  return s;
}

// Works in place and changes only the letters a to z, whatever the locale; all other bytes stay as
// they are. u_case runs it on a copy.
void ucase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void lcase(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Removes inner blanks too, not just those at the ends: "1 / 2 x" becomes "1/2x". Tabs are kept.
std::string pack_string(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text)
    if (c != ' ') s += c;
  return s;
}

std::string strip_string(std::string_view text, std::string_view substring) {
  const std::string_view t = trim_right(text);
  const std::string_view sub = trim_right(substring);
  // The search runs from the right, and everything from the last match on is dropped, including
  // text after it: "a.b.c" with "." gives "a.b".
  const auto pos = t.rfind(sub);
  if (sub.empty() || pos == std::string_view::npos) return std::string(t);
  return std::string(t.substr(0, pos));
}

bool equal_sets_text(const std::vector<std::string>& text1, int n1,
                     const std::vector<std::string>& text2, int n2) {
  if (n1 != n2) return false;
  // Must come before the cast below, which would turn a negative count into a huge one.
  if (n1 <= 0) return true;
  const auto n = static_cast<std::size_t>(n1);
  if (n > text1.size() || n > text2.size()) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const bool found = std::any_of(text2.begin(), text2.begin() + n1,
                                   [&](const std::string& t) { return same_text(text1[i], t); });
    if (!found) return false;
  }
  return true;
}

// Moves the first word out of line and leaves the remainder there, trimmed: "  ab  cd ef " gives
// word "ab" with length 2, line "cd ef" and rest length 5. Each output pointer may be null.
void cutst(std::string& line, int* rest_len, std::string* word, int* word_len) {
  if (rest_len != nullptr) *rest_len = 0;
  if (word_len != nullptr) *word_len = 0;
  if (word != nullptr) word->clear();

  const std::string_view content = trim_both(line);
  if (content.empty()) {
    line.clear();
    return;
  }
  std::string_view first = content;
  std::string_view rest;
  const auto blank = content.find(' ');
  if (blank != std::string_view::npos) {
    first = content.substr(0, blank);
    rest = trim_both(content.substr(blank));
  }
  if (word != nullptr) *word = std::string(first);
  if (word_len != nullptr) *word_len = static_cast<int>(first.size());
  line = std::string(rest);  // content and rest view the old line: copy before assigning
  if (rest_len != nullptr) *rest_len = static_cast<int>(line.size());
}

void getword(std::string_view line, std::vector<std::string>& words, int& count) {
  init_err_string();
  count = 0;
  std::string_view rest = line;
  while (true) {
    rest = trim_both(rest);
    std::string_view word;
    if (!rest.empty() && rest.front() == '"') {
      const auto close = rest.find('"', 1);
      if (close == std::string_view::npos) {
        String_Error = true;
        String_Error_Text = "Non balanced quotes!";
        return;
      }
      // Blanks after the opening quote are kept, those before the closing one are not.
      word = trim_right(rest.substr(1, close - 1));
      rest.remove_prefix(close + 1);
    } else {
      const auto blank = rest.find(' ');
      word = rest.substr(0, blank);
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
    }
    if (word.empty()) return;
    // The caller's vector size is the capacity, as words is never enlarged here. On overflow the
    // words already stored remain and count tells how many there are.
    if (static_cast<std::size_t>(count) >= words.size()) {
      String_Error = true;
      String_Error_Text = "Dimension of DIRE exceeded";
      return;
    }
    words[count].assign(word);
    ++count;
  }
}

// Positions are 1-based and separators between quotes are skipped: for a comma, a,"b,c",d gives 2
// and 8.
void get_separator_pos(std::string_view line, char separator, std::vector<int>& positions,
                       int& count) {
  positions.clear();
  const std::string_view t = trim_right(line);
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] == '"') {
      const auto close = t.find('"', i + 1);
      // Separators found before the unclosed quote are still reported.
      if (close == std::string_view::npos) break;  // an unclosed quote runs to the end
      i = close + 1;
      continue;
    }
    if (t[i] == separator) positions.push_back(static_cast<int>(i) + 1);
    ++i;
  }
  count = static_cast<int>(positions.size());
}

}  // namespace KSX_String_Utilities
