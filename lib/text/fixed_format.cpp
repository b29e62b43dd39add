/*
 * Turns numbers, texts and logicals into fixed-width fields and reads them back, steered by format
 * texts such as (I5,F8.2). A format is parsed into a tree of items in which a group holds its own
 * list; a writer or a reader then walks that tree, moving one cursor over the values or targets
 * and another over the columns of the current record. When values remain at the end of the format,
 * the walk goes on in a new record from the last top-level group. Writing reports faults through
 * Format_Error and Format_Error_Text, which the next write_values() resets, while reading returns
 * a status.
 */
#include "text/fixed_format.h"

#include "text/decimal_text.h"
#include "text/number_words.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace fixfmt {
namespace {

// A negative width counts as zero, since the cast to size_t would otherwise ask for a huge string.
std::string stars(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

// A text wider than its field gives asterisks instead of a cut number, which could pass for a
// valid one: "1234" in 3 columns becomes "***".
std::string right(std::string_view s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}

// Infinity and NaN as the classic run time writes them; empty when v is finite.
std::string non_finite(double v, int w) {
  // The callers refuse w <= 0 before they come here, so stars(w) has at least one character and an
  // empty result can only mean a finite value.
  if (std::isnan(v)) return w >= 3 ? right("NaN", w) : stars(w);
  if (!std::isinf(v)) return {};
  if (v > 0) return w >= 8 ? right("Infinity", w) : w >= 3 ? right("Inf", w) : stars(w);
  return w >= 9 ? right("-Infinity", w) : w >= 4 ? right("-Inf", w) : stars(w);
}

}  // namespace

// The stack buffer holds the common cases; only a result that does not fit goes to the heap. 1e300
// with 200 decimals takes 301 digits, the point and 200 more, 502 characters, and so needs the
// second try. prec must not be negative, as it enters the size of that buffer.
std::string detail::decimal_text(bool exponent_form, int prec, double v) {
  // std::to_chars prints what printf prints, without printf's cost.
  const std::chars_format form = exponent_form ? std::chars_format::scientific : std::chars_format::fixed;
  char buf[400];
  if (auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, form, prec); ec == std::errc())
    return std::string(buf, end);
  // Room for 309 digits before the point, the point, the decimals and the sign or exponent.
  std::string big(static_cast<std::size_t>(prec) + 320, '\0');
  auto [end, ec] = std::to_chars(big.data(), big.data() + big.size(), v, form, prec);
  // Cuts the string to what was printed; a second failure gives an empty text.
  big.resize(ec == std::errc() ? static_cast<std::size_t>(end - big.data()) : 0);
  return big;
}

namespace {

// Decimal digits of |v| rounded to nd significant digits, and the exponent x such that
// |v| is about 0.d1d2... x 10^x. Zero gives nd zeros and x = 0.
void significant(double v, int nd, std::string& digits, int& x) {
  if (v == 0) {
    digits.assign(static_cast<std::size_t>(nd), '0');
    x = 0;
    return;
  }
  // Scientific form has one digit before the point, so nd digits need nd - 1 decimals. 1234.5 with
  // nd = 3 prints as 1.23e+03, which gives the digits 123.
  std::string s = detail::decimal_text(true, nd - 1, std::fabs(v));
  std::size_t epos = s.find('e');
  digits.clear();
  for (std::size_t k = 0; k < epos; ++k)
    if (s[k] != '.') digits += s[k];
  // The point moves from behind the first digit to before it, so the exponent grows by one:
  // 1.23e+03 is 0.123 x 10^4 and x is 4. It is taken after rounding, so 9.996 to 3 digits gives
  // 100 and x = 2.
  x = std::atoi(s.c_str() + epos + 1) + 1;
}

// Exponent part: E+dd, +ddd, or E followed by e digits; empty when it does not fit.
std::string exponent_text(int x, int e) {
  const char sign = x < 0 ? '-' : '+';
  const int ax = std::abs(x);
  std::string digits = std::to_string(ax);
  if (e > 0) {
    // A width given in the format is binding: E+100 cannot be written with e = 2, and the caller
    // turns the empty text into asterisks.
    if (static_cast<int>(digits.size()) > e) return {};
    return std::string("E") + sign + std::string(static_cast<std::size_t>(e) - digits.size(), '0') + digits;
  }
  if (ax <= 99) return std::string("E") + sign + (ax < 10 ? "0" : "") + digits;
  // Dropping the letter for three digits keeps the part four columns wide, as in E+05 and +100.
  if (ax <= 999) return std::string(1, sign) + digits;
  return {};
}

// Sign, optional leading "0", the rest: the longest that fits in w, or asterisks.
std::string fit(bool neg, std::string_view zero, std::string_view rest, int w) {
  std::string full = std::string(neg ? "-" : "") + std::string(zero) + std::string(rest);
  if (static_cast<int>(full.size()) <= w) return right(full, w);
  std::string shorter = std::string(neg ? "-" : "") + std::string(rest);
  // The leading zero is the first thing given up: -0.25 is "-0.25" in 5 columns, "-.25" in 4 and
  // "***" in 3. No padding is needed here, because dropping one character from a text that was too
  // long can only fit when it fills w exactly.
  if (!zero.empty() && static_cast<int>(shorter.size()) <= w) return shorter;
  return stars(w);
}

}  // namespace

std::string I(long long v, int w, int m) {
  if (w <= 0) return {};
  // Iw.0 writes a zero as blanks.
  if (m == 0 && v == 0) return std::string(static_cast<std::size_t>(w), ' ');
  // Negating in unsigned arithmetic also works for the smallest long long, whose positive value
  // does not exist in the signed type.
  unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(a);
  // m is the least number of digits, without the sign: I(-7, 5, 3) gives " -007". The default of
  // an item without m is -1 and adds nothing.
  if (m > static_cast<int>(digits.size())) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  return right((v < 0 ? "-" : "") + digits, w);
}

std::string F(double v, int w, int d) {
  if (w <= 0 || d < 0) return stars(w);
  if (std::string nf = non_finite(v, w); !nf.empty()) return nf;
  // Formats the magnitude and leaves the sign to fit(), which takes it from signbit. A negative
  // value that rounds to zero therefore keeps its sign: -0.001 as F6.2 is " -0.00".
  std::string s = detail::decimal_text(false, d, std::fabs(v));
  // With no decimals the point is still written, as in "3.", and the zero of "0." is no optional
  // one, since without it no digit would be left.
  if (d == 0) return fit(std::signbit(v), "", s + ".", w);
  // Splits off the zero before the point, so that fit() may drop it in a narrow field.
  if (s.size() > 1 && s[0] == '0' && s[1] == '.') return fit(std::signbit(v), "0", std::string_view(s).substr(1), w);
  return fit(std::signbit(v), "", s, w);
}

std::string E(double v, int w, int d, int e) {
  if (w <= 0 || d <= 0) return stars(w);
  if (std::string nf = non_finite(v, w); !nf.empty()) return nf;
  std::string digits;
  int x = 0;
  // The mantissa is 0.d1d2..., so d decimals are d significant digits: 1234.5 as E10.3 gives the
  // digits 123 and x = 4, written " 0.123E+04".
  significant(v, d, digits, x);
  std::string ex = exponent_text(x, e);
  if (ex.empty()) return stars(w);
  return fit(std::signbit(v), "0", "." + digits + ex, w);
}

std::string ES(double v, int w, int d, int e) {
  if (w <= 0 || d < 0) return stars(w);
  if (std::string nf = non_finite(v, w); !nf.empty()) return nf;
  std::string digits;
  int x = 0;
  // One digit stands before the point, so d decimals need d + 1 digits.
  significant(v, d + 1, digits, x);
  // significant() counts the exponent for 0.d1d2..., one more than this form needs: 1234.5 with d
  // = 2 has x = 4 and is written 1.23E+03. Zero has x = 0 and must skip the subtraction, or it
  // would show E-01.
  std::string ex = exponent_text(v == 0 ? 0 : x - 1, e);
  if (ex.empty()) return stars(w);
  return fit(std::signbit(v), "", digits.substr(0, 1) + "." + digits.substr(1) + ex, w);
}

// Chooses between the F and the E form by the size of the value, with d significant digits either
// way. 12.5 as G10.4 has x = 2, so it is written by F in 6 columns with 2 decimals and followed by
// 4 blanks: " 12.50    ".
std::string G(double v, int w, int d, int e) {
  if (w <= 0 || d <= 0) return stars(w);
  if (std::string nf = non_finite(v, w); !nf.empty()) return nf;
  // The columns that an exponent part would take, left blank after the F form so that the
  // mantissas of both forms line up in a table.
  const int n = e > 0 ? e + 2 : 4;
  int x = 0;
  if (v != 0) {
    std::string digits;
    significant(v, d, digits, x);
    // x belongs to the rounded value: 9999.6 with d = 4 rounds to 0.1000 x 10^5, so x = 5 exceeds
    // d and the E form is used.
    if (x < 0 || x > d) return E(v, w, d, e);
  } else {
    // Zero counts as having one digit before the point, which leaves d - 1 decimals.
    x = 1;
  }
  std::string f = F(v, w - n, d - x);
  // F() had only w - n columns, so its asterisks, or its empty text when nothing was left for it,
  // are widened to the whole field.
  if (f.empty() || f[0] == '*') return stars(w);
  return f + std::string(static_cast<std::size_t>(n), ' ');
}

std::string A(std::string_view s) { return std::string(s); }

std::string A(std::string_view s, int w) {
  if (w <= 0) return {};
  // Unlike a number, a text that is too long is cut and keeps its left end: "abcdef" in 3 columns
  // is "abc", while "ab" in 4 is "  ab".
  if (static_cast<int>(s.size()) >= w) return std::string(s.substr(0, static_cast<std::size_t>(w)));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + std::string(s);
}

std::string L(bool v, int w) {
  if (w <= 0) return {};
  return std::string(static_cast<std::size_t>(w) - 1, ' ') + (v ? "T" : "F");
}

std::string X(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

// Always gives exactly n characters: a longer text is cut, a shorter one gets blanks on the right,
// where A() puts them on the left.
std::string pad(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(n, s.size())));
  out.resize(n, ' ');
  return out;
}

// ---------------------------------------------------------------------------------------------
// Format texts

namespace {

// One node of a parsed format. w is the field width of a data item, the number of columns for
// Skip, TabLeft and TabRight, and the column counted from 1 for Tab; -1 in w, d or e means that
// the format did not give it. text belongs to Literal and items to Group.
struct Item {
  enum Kind { Data, Literal, Skip, Tab, TabLeft, TabRight, Slash, Colon, Group } kind = Data;
  char code = ' ';  // I, F, E, S (ES), D, G, A, L for data items
  int repeat = 1;
  int w = -1, d = -1, e = -1;  // e holds m for Iw.m
  std::string text;
  std::vector<Item> items;
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Recursive descent over the format text, with p_ at the next unread character. Each step returns
// false at the first error, with the message in why, and the callers pass that straight up. It
// keeps only a view, so the format text must outlive it.
class Parser {
 public:
  explicit Parser(std::string_view f) : f_(f) {}

  bool parse(std::vector<Item>& top, std::string& why) {
    skip_blanks();
    if (!eat('(')) return fail(why, "a format must begin with '('");
    if (!parse_list(top, why)) return false;
    skip_blanks();
    if (p_ != f_.size()) return fail(why, "text after the closing ')'");
    return true;
  }

 private:
  bool fail(std::string& why, const std::string& what) {
    why = "Error in format \"" + std::string(f_) + "\": " + what;
    return false;
  }
  void skip_blanks() {
    while (p_ < f_.size() && (f_[p_] == ' ' || f_[p_] == '\t')) ++p_;
  }
  // Compares in upper case, so c must be given as a capital. p_ moves past c only on a match,
  // though the blanks before it are skipped in either case.
  bool eat(char c) {
    skip_blanks();
    if (p_ < f_.size() && upper(f_[p_]) == c) {
      ++p_;
      return true;
    }
    return false;
  }
  int number() {  // -1 when no digits
    skip_blanks();
    if (p_ >= f_.size() || f_[p_] < '0' || f_[p_] > '9') return -1;
    long n = 0;
    // Blanks within a number are ignored, so "I1 0" means I10.
    while (p_ < f_.size() && ((f_[p_] >= '0' && f_[p_] <= '9') || f_[p_] == ' ')) {
      // The cap at 100000 keeps a long run of digits from overflowing and lets the result fit an
      // int.
      if (f_[p_] != ' ') n = std::min(n * 10 + (f_[p_] - '0'), 100000L);
      ++p_;
    }
    return static_cast<int>(n);
  }

  bool parse_list(std::vector<Item>& list, std::string& why) {
    for (;;) {
      skip_blanks();
      if (p_ >= f_.size()) return fail(why, "missing ')'");
      if (f_[p_] == ')') {
        ++p_;
        return true;
      }
      // Commas are skipped wherever an item could start, so they are optional: (I5/I5) and
      // (I5,/,I5) give the same items.
      if (f_[p_] == ',') {
        ++p_;
        continue;
      }
      Item it;
      if (!parse_item(it, why)) return false;
      list.push_back(std::move(it));
    }
  }

  bool parse_item(Item& it, std::string& why) {
    // The count comes before the descriptor is known, so it is read first and each kind then uses
    // or refuses it; -1 tells "no count" from a written 0.
    const int r = number();
    skip_blanks();
    if (p_ >= f_.size()) return fail(why, "missing ')'");
    const char c = upper(f_[p_]);
    if (c == '\'' || c == '"') {
      ++p_;
      it.kind = Item::Literal;
      for (;;) {
        if (p_ >= f_.size()) return fail(why, "unterminated text");
        if (f_[p_] == c) {
          // A doubled quote stands for one quote character: 'it''s' gives it's. The other kind of
          // quote needs no doubling.
          if (p_ + 1 < f_.size() && f_[p_ + 1] == c) {
            it.text += c;
            p_ += 2;
            continue;
          }
          ++p_;
          break;
        }
        it.text += f_[p_++];
      }
      return r < 0 ? true : fail(why, "a repeat count before a text");
    }
    ++p_;
    if (c == '(') {
      it.kind = Item::Group;
      it.repeat = r < 0 ? 1 : r;
      return parse_list(it.items, why);
    }
    if (c == 'X') {
      it.kind = Item::Skip;
      // The count becomes the distance and not a repeat: 3X is a single item with w = 3.
      it.w = r < 0 ? 1 : r;
      return true;
    }
    if (c == '/') {
      it.kind = Item::Slash;
      it.repeat = r < 0 ? 1 : r;
      return true;
    }
    if (c == ':') {
      it.kind = Item::Colon;
      return true;
    }
    if (c == 'T') {
      it.kind = eat('L') ? Item::TabLeft : eat('R') ? Item::TabRight : Item::Tab;
      it.w = number();
      // Columns count from 1, so T0 names none and would put the position at -1; TL0 and TR0 are
      // harmless moves by nothing.
      if (it.w < 0 || (it.kind == Item::Tab && it.w < 1)) return fail(why, "a tab without its position");
      return r < 0 ? true : fail(why, "a repeat count before a tab");
    }
    it.kind = Item::Data;
    it.repeat = r < 0 ? 1 : r;
    if (it.repeat == 0) return fail(why, "a repeat count of zero");
    it.code = c;
    // ES gets a one-letter code of its own, so that the switches here and in Writer::field() can
    // tell it from E.
    if (c == 'E' && eat('S')) it.code = 'S';
    switch (it.code) {
      case 'I':
        it.w = number();
        if (it.w <= 0) return fail(why, "I without its width");
        if (eat('.')) it.e = number();
        return true;
      case 'F':
      case 'E':
      case 'S':
      case 'D':
      case 'G':
        it.w = number();
        if (it.w <= 0 || !eat('.')) return fail(why, std::string(1, c) + " without width and decimals");
        it.d = number();
        if (it.d < 0) return fail(why, std::string(1, c) + " without its decimals");
        // The exponent width, as in G12.4E3, is taken after E, ES and G only. After F or D the
        // letter stays unread and starts the next item.
        if (it.code != 'F' && it.code != 'D' && eat('E')) {
          it.e = number();
          if (it.e <= 0) return fail(why, "an exponent width of zero");
        }
        return true;
      case 'A':
        // A may stand without a width; w = -1 then means the whole string when writing and the
        // rest of the record when reading.
        it.w = number();
        return true;
      case 'L':
        it.w = number();
        if (it.w <= 0) return fail(why, "L without its width");
        return true;
      default:
        // p_ already stands behind the letter, hence the step back to name it as it was typed.
        return fail(why, std::string("unknown descriptor '") + f_[p_ - 1] + "'");
    }
  }

  std::string_view f_;
  std::size_t p_ = 0;
};

// Looks into nested groups too. The callers need it because a format without data items uses up no
// value, however often it is run.
bool has_data(const std::vector<Item>& list) {
  for (const Item& it : list)
    if (it.kind == Item::Data || (it.kind == Item::Group && has_data(it.items))) return true;
  return false;
}

// Where format control reverts to when values remain: the last group of the top level, or the
// whole format.
std::vector<Item> reversion_list(const std::vector<Item>& top) {
  // Searches from the back and keeps the group with its repeat count and all that follows:
  // (I5,2(F6.2),A) goes on with 2(F6.2),A.
  for (std::size_t k = top.size(); k-- > 0;)
    if (top[k].kind == Item::Group) return std::vector<Item>(top.begin() + static_cast<long>(k), top.end());
  return top;
}

// A record being built or read with its current position.
struct Record {
  std::string text;
  int pos = 0;
  void put(std::string_view s) {
    const std::size_t p = static_cast<std::size_t>(pos);
    // Skips and tabs only move pos; the blanks they pass over appear here, when something is put
    // behind them, so a skip at the end of a record leaves no trailing blanks.
    if (text.size() < p) text.resize(p, ' ');
    // After a tab to the left this overwrites what stands there and appends the rest: "XY" at
    // position 1 of "abcdef" gives "aXYdef", "XYZ" at position 2 of "abc" gives "abXYZ".
    text.replace(p, std::min(s.size(), text.size() - p), s);
    pos += static_cast<int>(s.size());
  }
};

void position(Record& rec, const Item& it) {
  switch (it.kind) {
    case Item::Skip:
    case Item::TabRight: rec.pos += it.w; break;
    // A tab to the left stops at the first column, so pos never becomes negative.
    case Item::TabLeft: rec.pos = std::max(0, rec.pos - it.w); break;
    case Item::Tab: rec.pos = it.w - 1; break;
    default: break;
  }
}

// Walks the item tree and builds the output. next_ runs on over groups and repeated passes, so
// each value is used once. The values are only viewed and must outlive the writer.
class Writer {
 public:
  explicit Writer(std::span<const Value> v) : v_(v) {}

  // Runs a list; false when the values ran out at a data item.
  bool run(const std::vector<Item>& list) {
    for (const Item& it : list) {
      switch (it.kind) {
        case Item::Data:
          for (int k = 0; k < it.repeat; ++k) {
            // The end of the values stops the whole format, through all groups, but only at the
            // next data item: (I3,' km',I3) with the single value 5 still writes "  5 km".
            if (next_ >= v_.size()) return false;
            rec_.put(field(it, v_[next_++]));
          }
          break;
        case Item::Literal: rec_.put(it.text); break;
        case Item::Slash:
          for (int k = 0; k < it.repeat; ++k) new_record();
          break;
        case Item::Colon:
          // A colon stops earlier than a data item would: (I3,:,' km') with the single value 5
          // writes "  5" without the unit.
          if (next_ >= v_.size()) return false;
          break;
        case Item::Group:
          for (int k = 0; k < it.repeat; ++k)
            if (!run(it.items)) return false;
          break;
        default: position(rec_, it); break;
      }
    }
    return true;
  }

  bool values_left() const { return next_ < v_.size(); }
  void new_record() {
    out_ += rec_.text;
    out_ += '\n';
    rec_ = Record{};
  }
  // The last record gets no line end; line ends stand only between records.
  std::string finish() { return out_ + rec_.text; }

 private:
  static void mismatch(const Item& it) {
    // Keeps the first mismatch, as the walk goes on after it and may meet more.
    if (Format_Error) return;
    Format_Error = true;
    Format_Error_Text = std::string("Value of the wrong type for the ") + (it.code == 'S' ? "ES" : std::string(1, it.code)) +
                        " descriptor";
  }

  static std::string field(const Item& it, const Value& v) {
    const long long* i = std::get_if<long long>(&v);
    const double* r = std::get_if<double>(&v);
    const std::string_view* s = std::get_if<std::string_view>(&v);
    const bool* b = std::get_if<bool>(&v);
    // Integers go to real descriptors as their real value.
    const double x = r ? *r : i ? static_cast<double>(*i) : 0.0;
    switch (it.code) {
      case 'I':
        // e carries the m of Iw.m here, -1 when the format has none.
        if (i) return I(*i, it.w, it.e);
        break;
      case 'F':
        if (r || i) return F(x, it.w, it.d);
        break;
      case 'E':
      case 'D':
        if (r || i) return E(x, it.w, it.d, it.e);
        break;
      case 'S':
        if (r || i) return ES(x, it.w, it.d, it.e);
        break;
      case 'G':
        // G takes its form from the type of the value, so an integer is written as by Iw and the
        // decimals are ignored.
        if (i) return I(*i, it.w);
        if (r) return G(x, it.w, it.d, it.e);
        if (s) return it.w > 0 ? A(*s, it.w) : A(*s);
        if (b) return L(*b, it.w);
        break;
      case 'A':
        if (s) return it.w > 0 ? A(*s, it.w) : A(*s);
        break;
      case 'L':
        if (b) return L(*b, it.w);
        break;
      default: break;
    }
    mismatch(it);
    // A value of the wrong type still fills its field with asterisks, so the columns after it stay
    // in place; A without a width gets one.
    return stars(it.w > 0 ? it.w : 1);
  }

  std::span<const Value> v_;
  std::size_t next_ = 0;
  Record rec_;
  std::string out_;
};

}  // namespace

std::string write_values(std::string_view format, std::span<const Value> values) {
  // Cleared on every call, so an error must be looked at before the next write.
  Format_Error = false;
  Format_Error_Text.clear();
  std::vector<Item> top;
  std::string why;
  if (!Parser(format).parse(top, why)) {
    Format_Error = true;
    Format_Error_Text = why;
    return {};
  }
  Writer w(values);
  bool complete = w.run(top);
  if (complete && w.values_left()) {
    // Nothing here could use up a value, so the format is not repeated; what it wrote once is
    // still returned, with the error set.
    if (!has_data(top)) {
      Format_Error = true;
      Format_Error_Text = "Error in format \"" + std::string(format) + "\": values given to a format without data descriptors";
      return w.finish();
    }
    const std::vector<Item> again = reversion_list(top);
    while (complete && w.values_left()) {
      // Each further pass starts a record of its own: (I3,I3) with 1, 2 and 3 gives "  1  2", a
      // line end and "  3". With just 1 and 2 no value is left and no empty record follows.
      w.new_record();
      complete = w.run(again);
    }
  }
  return w.finish();
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Removes blanks inside a field as well as around it, so "1 2" in a numeric field reads as 12.
std::string without_blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

bool read_integer(std::string_view field, long long& v) {
  std::string s = without_blanks(field);
  // A blank field is zero and no error, which also covers fields beyond the end of a short record.
  if (s.empty()) {
    v = 0;
    return true;
  }
  std::size_t k = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') neg = s[k++] == '-';
  // A sign without digits is refused.
  if (k == s.size()) return false;
  unsigned long long a = 0;
  for (; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    a = a * 10 + static_cast<unsigned>(s[k] - '0');
    if (a > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
  }
  v = neg ? -static_cast<long long>(a) : static_cast<long long>(a);
  return true;
}

bool read_real(std::string_view field, int d, double& v) {
  std::string s = without_blanks(field);
  std::string u;
  for (char c : s) u += upper(c);
  std::size_t k = 0;
  bool neg = false;
  // The sign is kept apart and applied at the end, which also lets -INF and a negative zero
  // through.
  if (!u.empty() && (u[0] == '+' || u[0] == '-')) neg = u[k++] == '-';
  const std::string_view word = std::string_view(u).substr(k);
  if (word == "INF" || word == "INFINITY") {
    v = neg ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (word == "NAN") {
    v = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  std::string digits;
  // digits collects the mantissa without its point; for "1.5E3" it is 15 and point is 1.
  int point = -1;  // digits before the decimal point, when there is one
  for (; k < u.size(); ++k) {
    const char c = u[k];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == '.') {
      if (point >= 0) return false;
      point = static_cast<int>(digits.size());
    } else {
      break;
    }
  }
  long exp = 0;
  if (k < u.size()) {
    const char c = u[k];
    if (c == 'E' || c == 'D' || c == 'Q') ++k;
    else if (c != '+' && c != '-') return false;
    bool eneg = false;
    if (k < u.size() && (u[k] == '+' || u[k] == '-')) eneg = u[k++] == '-';
    if (k == u.size() && c != 'E' && c != 'D' && c != 'Q') return false;  // a lone sign after the mantissa
    for (; k < u.size(); ++k) {
      if (u[k] < '0' || u[k] > '9') return false;
      // The cap keeps exp from overflowing on a long run of digits.
      exp = std::min(exp * 10 + (u[k] - '0'), 100000L);
    }
    if (eneg) exp = -exp;
  }
  // This is where a blank field ends up, read as zero.
  if (digits.empty()) {
    v = neg ? -0.0 : 0.0;
    return true;
  }
  // Without a decimal point the last d digits are decimals.
  const long scale = point >= 0 ? static_cast<long>(digits.size()) - point : d;
  v = number_words::scaled_digits(digits, exp - scale);
  if (neg) v = -v;
  return true;
}

bool read_logical(std::string_view field, bool& v) {
  std::size_t k = 0;
  while (k < field.size() && (field[k] == ' ' || field[k] == '\t')) ++k;
  // Only an optional point and the first letter decide, so T, .TRUE. and true all read as true;
  // what follows is not looked at. A blank field is an error here, unlike in the numeric readers.
  if (k < field.size() && field[k] == '.') ++k;
  if (k >= field.size()) return false;
  const char c = upper(field[k]);
  if (c != 'T' && c != 'F') return false;
  v = c == 'T';
  return true;
}

std::string right_trimmed(std::string_view s) { return std::string(trim_right(s)); }

// Walks the same item tree as Writer, but over input records and targets. The records are views
// into the text, which must outlive the reader.
class Reader {
 public:
  Reader(std::string_view text, std::span<const Target> t) : t_(t) {
    std::size_t start = 0;
    for (;;) {
      std::size_t nl = text.find('\n', start);
      // Cuts at each LF. The piece after the last one counts as a record even when it is empty, so
      // there is always at least one, and a text ending in LF has a blank record at its end.
      records_.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
  }

  // Runs a list; returns a status, or 1000 when the targets ran out (normal end).
  int run(const std::vector<Item>& list) {
    for (const Item& it : list) {
      switch (it.kind) {
        case Item::Data:
          for (int k = 0; k < it.repeat; ++k) {
            // Checked before the records, so a format that goes on after the last target ends
            // normally even when the input has ended too.
            if (next_ >= t_.size()) return Done;
            if (rec_ >= records_.size()) return Read_EOF;
            if (int st = field(it, t_[next_]); st != Read_OK) return st;
            // Moves on only after success, so targets before a failing field are already filled.
            ++next_;
          }
          break;
        case Item::Slash: rec_ += static_cast<std::size_t>(it.repeat), pos_ = 0; break;
        case Item::Colon:
          if (next_ >= t_.size()) return Done;
          break;
        case Item::Group:
          for (int k = 0; k < it.repeat; ++k)
            if (int st = run(it.items); st != Read_OK) return st;
          break;
        // A literal only skips its width; the input there is not compared with it.
        case Item::Literal: pos_ += static_cast<int>(it.text.size()); break;
        case Item::Skip:
        case Item::TabRight: pos_ += it.w; break;
        case Item::TabLeft: pos_ = std::max(0, pos_ - it.w); break;
        case Item::Tab: pos_ = it.w - 1; break;
      }
    }
    return Read_OK;
  }

  bool targets_left() const { return next_ < t_.size(); }
  // Unlike the writer's, this does not check for an end; the next data item finds that no record
  // is left.
  void new_record() { ++rec_, pos_ = 0; }

  static constexpr int Done = 1000;

 private:
  std::string_view take(int w) {
    const std::string_view r = records_[rec_];
    const std::size_t p = static_cast<std::size_t>(pos_);
    // Moves by the full width even past the end of the record, as if it were padded with blanks:
    // in the record "12" a first I5 reads 12 and a second one an empty field, which is 0.
    pos_ += w;
    if (p >= r.size()) return {};
    return r.substr(p, std::min(static_cast<std::size_t>(w), r.size() - p));
  }

  int field(const Item& it, const Target& t) {
    if (std::string* const* s = std::get_if<std::string*>(&t)) {
      if (it.code != 'A' && it.code != 'G') return Read_Type_Mismatch;
      if (it.w > 0) {
        **s = right_trimmed(take(it.w));
      } else {
        const std::string_view r = records_[rec_];
        **s = static_cast<std::size_t>(pos_) < r.size() ? right_trimmed(r.substr(static_cast<std::size_t>(pos_))) : "";
        // Without a width the string takes the rest of the record, so a later item in the same
        // record finds nothing.
        pos_ = std::max(pos_, static_cast<int>(r.size()));
      }
      return Read_OK;
    }
    // Must stand before take(): A may have w = -1, which would move the position backwards.
    if (it.code == 'A') return Read_Type_Mismatch;
    const std::string_view f = take(it.w);
    if (bool* const* b = std::get_if<bool*>(&t)) {
      if (it.code != 'L' && it.code != 'G') return Read_Type_Mismatch;
      return read_logical(f, **b) ? Read_OK : Read_Bad_Logical;
    }
    if (it.code == 'L') return Read_Type_Mismatch;
    if (std::get_if<int*>(&t) || std::get_if<long long*>(&t)) {
      if (it.code != 'I' && it.code != 'G') return Read_Type_Mismatch;
      long long v = 0;
      if (!read_integer(f, v)) return Read_Bad_Integer;
      if (int* const* i = std::get_if<int*>(&t)) {
        // Read as long long first, so a number too large for an int is an error and leaves the
        // target as it was.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return Read_Bad_Integer;
        **i = static_cast<int>(v);
      } else {
        *std::get<long long*>(t) = v;
      }
      return Read_OK;
    }
    // Stricter than writing: an integer value may go to F or E, but a real target is not read by
    // I, nor an integer target by F or E.
    if (it.code == 'I') return Read_Type_Mismatch;
    double v = 0;
    if (!read_real(f, it.d, v)) return Read_Bad_Real;
    if (double* const* r = std::get_if<double*>(&t)) **r = v;
    else *std::get<float*>(t) = static_cast<float>(v);
    return Read_OK;
  }

  std::span<const Target> t_;
  std::size_t next_ = 0;
  std::vector<std::string_view> records_;
  std::size_t rec_ = 0;
  int pos_ = 0;
};

}  // namespace

int read_values(std::string_view text, std::string_view format, std::span<const Target> targets) {
  std::vector<Item> top;
  std::string why;
  // Only the status goes back; the parser's message is dropped and Format_Error is left alone.
  if (!Parser(format).parse(top, why)) return Read_Bad_Format;
  Reader r(text, targets);
  int st = r.run(top);
  if (st == Read_OK && r.targets_left()) {
    if (!has_data(top)) return Read_Bad_Format;
    const std::vector<Item> again = reversion_list(top);
    while (st == Read_OK && r.targets_left()) {
      r.new_record();
      st = r.run(again);
    }
  }
  // Done is an internal signal that all targets are filled, and must not reach the caller as a
  // status.
  return st == Reader::Done ? Read_OK : st;
}

namespace {

// The free-format reals of the readers: E, e, D or d exponents; an underflow reads as its
// nearest double; an infinity or a NaN, named or by overflow, is no number.
enum class Free_Real { OK, Not_Number, Not_Finite };
// v is set only when the result is OK, so a caller's default survives a bad word.
Free_Real free_real(std::string_view t, double& v) {
  double x = 0.0;
  switch (number_words::read_real_word(t, true, x)) {
    case number_words::Real_Word::Number:
    case number_words::Real_Word::Underflow:
      v = x;
      return Free_Real::OK;
    case number_words::Real_Word::No_Number:
      return Free_Real::Not_Number;
    case number_words::Real_Word::Named_Non_Finite:
    case number_words::Real_Word::Overflow:
      break;
  }
  return Free_Real::Not_Finite;
}

}  // namespace

bool parse_free_real(std::string_view t, double& v) { return free_real(t, v) == Free_Real::OK; }

// The fixed-column rules for callers that cut out their fields themselves: a blank field is zero
// and inner blanks vanish, unlike in parse_free_real().
bool read_real_field(std::string_view field, int decimals, double& v) { return read_real(field, decimals, v); }
bool read_integer_field(std::string_view field, long long& v) { return read_integer(field, v); }

bool is_non_finite_real(std::string_view token) {
  double v = 0.0;
  return free_real(token, v) == Free_Real::Not_Finite;
}

// Runs of separators count as one, so "1,,2" gives two words and no empty one between them. A line
// end is no separator and stays within its word.
std::vector<std::string> free_words(std::string_view text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!w.empty()) words.push_back(w), w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// Tells whether a number stands anywhere from word n on, counted from 0: "1 2 abc 3" with n = 2 is
// true because of the 3. Infinities and NaNs count as well, so that they are not passed over as
// mere text.
bool more_free_numbers(std::string_view text, std::size_t n) {
  const auto w = free_words(text);
  double x = 0.0;
  for (std::size_t i = n; i < w.size(); ++i)
    if (parse_free_real(w[i], x) || is_non_finite_real(w[i])) return true;
  return false;
}

// The fixed-format reader accepts INF and NAN, so they are refused here, after the reading: on
// Read_Not_Finite the targets already hold the new values. After Read_OK each target has been
// filled, so no stale value is tested.
int read_finite_values(std::string_view text, std::string_view format, std::span<const Target> targets) {
  const int st = read_values(text, format, targets);
  if (st != Read_OK) return st;
  for (const Target& t : targets) {
    if (double* const* d = std::get_if<double*>(&t); d && !std::isfinite(**d)) return Read_Not_Finite;
    if (float* const* f = std::get_if<float*>(&t); f && !std::isfinite(**f)) return Read_Not_Finite;
  }
  return Read_OK;
}

}  // namespace fixfmt
