// Free-format field reader: FindFMT checks the blank-separated fields of a data line against a
// field descriptor and builds the fixed-column read format of that line.

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_String_Utilities {
namespace {

constexpr std::size_t message_length = 132;
constexpr int max_messages = 5;
constexpr char tab = '\t';

// Field codes of the descriptor characters.
constexpr int integer_field = -1;
constexpr int real_field = -2;

// Character at 1-based position p of a text; a blank beyond its end.
char at(std::string_view s, int p) {
  return (p >= 1 && static_cast<std::size_t>(p) <= s.size()) ? s[static_cast<std::size_t>(p) - 1]
                                                              : ' ';
}

int trimmed_length(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
bool is_separator(char c) { return c == ' ' || c == tab; }

// Stores a message line as line k (1 to 5) of the list, cut to the line length.
void set_message(int k, std::string text) {
  if (text.size() > message_length) text.resize(message_length);
  text.resize(static_cast<std::size_t>(trimmed_length(text)));
  FindFMT_Messages.txt[static_cast<std::size_t>(k) - 1] = std::move(text);
  FindFMT_Messages.nlines = k;
}

// Appends a line after those the list holds. A full list keeps its 5 lines: the new line then
// takes the place of the last one.
void append_message(std::string text) {
  int k = std::clamp(FindFMT_Messages.nlines, 0, max_messages);
  if (k < max_messages) ++k;
  set_message(k, std::move(text));
}

void set_error(int number) { FindFMT_Error_Number = number; }

}  // namespace

void init_findfmt(std::optional<int> nline) {
  FindFMT_Line_Number = nline.value_or(0);
  FindFMT_Messages = Err_Text_Type{};
}

void inc_linenum(int n) { FindFMT_Line_Number += n; }

void findfmt_err(std::string_view aLine, int ic) {
  const int number = FindFMT_Error_Number;
  if (number == 0 || number == -1) return;

  if (number < -1) {
    set_message(1,
                " " + fixfmt::pad(FindFMT_Error_Texts(-2), 48) + fixfmt::I(-100LL - number, 4));
  } else if (number <= 12) {
    set_message(1, " " + FindFMT_Error_Texts(number));
  } else {
    set_message(1, " FMT decode error number:" + fixfmt::I(number, 2));
  }

  // The line, and a caret under column ic. No marker is longer than a message line.
  const int k = std::max(1, trimmed_length(aLine));
  const std::string shown = fixfmt::pad(aLine, static_cast<std::size_t>(k));
  const int hyphens_max = static_cast<int>(message_length);
  if (k <= 129) {
    set_message(2, " '" + shown + "'");
    if (ic == 1) {
      set_message(3, std::string(" ") + "  ^----");
    } else if (ic >= 2) {
      set_message(3,
                  " " + std::string(static_cast<std::size_t>(std::min(ic, hyphens_max)), '-') +
                      "^");
    }
  } else {
    set_message(2, " " + shown);
    if (ic >= 1) {
      set_message(3,
                  " " + std::string(static_cast<std::size_t>(std::min(ic - 1, hyphens_max)), '-') +
                      "^");
    }
  }
}

void buildfmt(int iFld, int nCar, int& iPos, std::string& FMTstring,
              std::size_t format_length) {
  // Writes one character after position iPos; error 9 when the format text is full.
  auto put = [&](std::string_view text) {
    for (char c : text) {
      if (iPos < 0 || static_cast<std::size_t>(iPos) + 1 > format_length) {
        set_error(9);
        return false;
      }
      ++iPos;
      if (FMTstring.size() < static_cast<std::size_t>(iPos)) {
        FMTstring.resize(static_cast<std::size_t>(iPos), ' ');
      }
      FMTstring[static_cast<std::size_t>(iPos) - 1] = c;
    }
    return true;
  };

  const std::string count = std::to_string(nCar);
  if (iFld == integer_field) {
    if (!put("i") || !put(count)) return;
  } else if (iFld == real_field) {
    if (!put("f") || !put(count) || !put(".0")) return;
  } else if (iFld > 48) {
    if (nCar > 0) {
      if (!put("tr") || !put(count) || !put(",a")) return;
    } else {
      if (!put("a")) return;
    }
    if (!put(std::to_string(iFld - 48))) return;
  } else {
    return;  // not a field code: nothing to append
  }
  put(",");
}

void sgetftmfield(int& iFld, std::string_view FMTfields,
                  int& nField, int nFields) {
  ++nField;
  iFld = 0;
  if (nField < 1 || nField > nFields) return;
  const char c = u_case(std::string(1, at(FMTfields, nField)))[0];
  if (c == 'I') {
    iFld = integer_field;
  } else if (c == 'F') {
    iFld = real_field;
  } else if (c >= '1' && c <= '9') {
    iFld = 48 + (c - '0');
  } else if (c >= 'A' && c <= 'E') {
    iFld = 58 + (c - 'A');
  } else {
    set_error(6);
  }
}

void treatmcharfield(int& iFld, std::string_view aLine,
                     int L_Line, int& nC_L, int& nC_X) {
  nC_X = 0;
  if (nC_L >= L_Line) return;  // line used up: the item keeps its maximum width
  const int width = iFld - 48;
  int p = nC_L + 1;
  if (nC_L >= 2) {
    if (!is_separator(at(aLine, p))) {
      set_error(10);
      nC_L = p;
      return;
    }
    nC_X = 1;
    ++p;
  }
  while (p <= L_Line && at(aLine, p) == ' ') {
    ++nC_X;
    ++p;
  }
  int taken = 0;
  while (taken < width && p <= L_Line && !is_separator(at(aLine, p))) {
    ++taken;
    ++p;
  }
  if (taken == 0) {
    set_error(8);
    nC_L = p;
    return;
  }
  iFld = 48 + taken;
  nC_L = p - 1;
}

void treatnumerfield(int iFld, std::string& aLine, int L_Line,
                     int& nC_L, int& nC_F) {
  nC_F = 0;
  const int start = nC_L;
  if (start >= L_Line) {
    set_error(8);
    return;
  }
  const bool integer = iFld == integer_field;
  bool sign_seen = false;    // a sign before the first significant character
  bool significant = false;  // the first significant character was met
  bool dot = false;
  char prev = ' ';  // the character consumed last
  int p = start + 1;
  auto fail = [&](int number) {
    set_error(number);
    nC_F = p - 1 - start;
    nC_L = p;
  };

  for (; p <= L_Line; ++p) {
    const char c = at(aLine, p);
    if (!significant) {
      if (!sign_seen) {
        if (c == ' ') {
          prev = c;
          continue;
        }
        if (c == tab) {
          // A tab among the leading blanks (not in column 1) counts as one of them, also after
          // blanks: ending the field there would make it a field of blanks read as 0, and the
          // number after the tab would be lost without an error.
          if (p == 1) break;
          aLine[static_cast<std::size_t>(p) - 1] = ' ';
          prev = ' ';
          continue;
        }
        if (is_sign(c)) {
          sign_seen = true;
          prev = c;
          continue;
        }
      } else if (is_sign(prev)) {
        if (is_separator(c)) return fail(12);
        if (is_sign(c)) return fail(4);
      }
      // The first significant character.
      if (start >= 2 && p == start + 1) return fail(10);
      if (c == '.') {
        if (integer) return fail(3);
        dot = true;
      } else if (is_exponent_letter(c)) {
        return fail(integer ? 5 : 11);
      } else if (!is_digit(c)) {
        return fail(7);
      }
      significant = true;
      prev = c;
      continue;
    }

    // The following characters.
    if (is_digit(c)) {
      prev = c;
    } else if (c == '.') {
      if (integer) return fail(3);
      if (dot) return fail(4);
      dot = true;
      prev = c;
    } else if (is_separator(c)) {
      if (is_sign(prev)) return fail(12);
      break;
    } else if (is_sign(c)) {
      if (is_sign(prev)) return fail(4);
      if (!integer && is_exponent_letter(prev)) {
        prev = c;
      } else {
        break;  // the sign starts the next field
      }
    } else if (is_exponent_letter(c)) {
      if (is_sign(prev)) return fail(11);
      if (prev == c) return fail(4);
      prev = c;
    } else {
      return fail(7);
    }
  }

  nC_F = p - 1 - start;
  if (nC_F == 0) {
    // Only a tab in column 1 ends a field before its first character.
    set_error(8);
    nC_L = p;
    return;
  }
  nC_L = start + nC_F;
}

void FindFMT(int Lun, std::string& aLine,
             std::string_view FMTfields, std::string& FMTstring, std::optional<int> idebug,
             std::size_t format_length) {
  FMTstring = "()";
  if (FMTstring.size() > format_length) FMTstring.resize(format_length);
  int iPos = 1;
  FindFMT_Error_Number = 0;
  ++FindFMT_Line_Number;
  int col = 0;

  auto report = [&] {
    findfmt_err(aLine, col);
    append_message(" => Please check your input file at line: " +
                               fixfmt::I(FindFMT_Line_Number, 6) + " !");
  };

  if (trimmed_length(FMTfields) == 0) {
    set_error(1);
    report();
    return;
  }
  const std::string fields = u_case(FMTfields);
  const int nfields = trimmed_length(fields);

  int n = 0;
  if (Lun < 1) {
    n = trimmed_length(aLine);
  } else {
    for (;;) {
      const int status = file_units::read_line(Lun, aLine);
      if (status == file_units::IO_EOF) {
        set_error(-1);
        append_message(" => Non FATAL End of file !,  logical unit: " + fixfmt::I(Lun, 4));
        return;
      }
      if (status != file_units::IO_OK) {
        set_error(-100 - status);
        report();
        return;
      }
      n = trimmed_length(aLine);
      if (idebug && *idebug >= 1) {
        file_units::write_line(*idebug,
                               std::string_view(aLine).substr(0, static_cast<std::size_t>(n)));
      }
      if (n == 0 || aLine[0] == '!' || aLine[0] == '#') {
        ++FindFMT_Line_Number;
        continue;
      }
      break;
    }
  }

  int k = 0;  // position in the descriptor
  while (k < nfields) {
    int code = 0;
    sgetftmfield(code, fields, k, nfields);
    if (FindFMT_Error_Number != 0) return report();

    if (code > 0) {
      int skip = 0;
      treatmcharfield(code, aLine, n, col, skip);
      if (FindFMT_Error_Number != 0) return report();
      buildfmt(code, skip, iPos, FMTstring, format_length);
    } else {
      if (col >= n) {
        set_error(8);  // a numeric field on a blank line: no messages
        return;
      }
      int width = 0;
      treatnumerfield(code, aLine, n, col, width);
      if (FindFMT_Error_Number != 0) return report();
      buildfmt(code, width, iPos, FMTstring, format_length);
    }
    if (FindFMT_Error_Number != 0) return report();

    if (col >= n) {
      // The line is used up: the remaining fields read one blank column each.
      while (k < nfields) {
        sgetftmfield(code, fields, k, nfields);
        if (FindFMT_Error_Number != 0) return report();
        buildfmt(code, 1, iPos, FMTstring, format_length);
        if (FindFMT_Error_Number != 0) return report();
      }
      break;
    }
  }

  if (iPos >= 2 && static_cast<std::size_t>(iPos) <= FMTstring.size() &&
      FMTstring[static_cast<std::size_t>(iPos) - 1] == ',') {
    FMTstring[static_cast<std::size_t>(iPos) - 1] = ')';
  }
}

// Sets the error state on a failure but does not reset it.
void NumCol_from_NumFmt(std::string_view Str, int& n_col) {
  auto illegal = [&] {
    n_col = 0;
    String_Error = true;
    String_Error_Text = "Illegal format string passed to subroutine:  NumCol_from_NumFmt";
  };

  // Upper case without blanks, parentheses dropped.
  std::string text = pack_string(u_case(Str));
  text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();

  // A whole number, or -1 when the text is not one (or does not fit an int).
  auto number = [](std::string_view s) -> long long {
    if (s.empty() || s.size() > 9) return -1;
    long long v = 0;
    for (char c : s) {
      if (!is_digit(c)) return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  };

  long long total = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    std::string item = text.substr(from, comma == std::string::npos ? std::string::npos
                                                                    : comma - from);
    if (item.size() > 10) item.resize(10);
    if (const auto dot = item.find('.'); dot != std::string::npos) item.resize(dot);

    const std::size_t letter = item.find_first_of("FIGEX");
    if (letter == std::string::npos) return illegal();
    const std::string_view before = std::string_view(item).substr(0, letter);
    const std::string_view after = std::string_view(item).substr(letter + 1);
    long long columns = 0;
    if (letter == 0) {
      columns = number(after);
    } else if (item[letter] == 'X') {
      columns = number(before);
    } else {
      const long long r = number(before);
      const long long w = number(after);
      columns = (r < 0 || w < 0) ? 0 : r * w;
    }
    if (columns > 0) total += columns;
    if (total > INT_MAX) return illegal();

    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (total == 0) return illegal();
  n_col = static_cast<int>(total);
}

}  // namespace KSX_String_Utilities
