// Fixed-column formatting with the classic edit descriptors.
//
// Every listing and file writer of the suite formats its columns here, so that they line up the
// same everywhere: I, F, E, ES, G, A, L and X fields, right-justified, filled with asterisks when
// the value does not fit, exactly as a classic formatted WRITE prints them (correct rounding with
// ties to even, a leading zero only where the width leaves room for it, a minus sign on negative
// zero, three-digit exponents written without the letter).
//
// write() and read() apply a whole format text such as "(a,i5,3f10.4,2x,'!',a)" or
// "(i4,f5.0,tr1,a3)": repeat counts, nested groups, quoted literals, nX, Tn, TLn, TRn, '/'
// (a new record, written as a line end) and format reversion when values remain.
// read() follows the classic input rules: blanks inside numeric fields are ignored, an all-blank
// field reads as zero, a real without a decimal point has d implied decimals, a short record is
// padded with blanks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace fixfmt {

// Error state of write(): a format text that cannot be interpreted, or values that do not match
// its descriptors. Cleared by each call of write().
inline bool Format_Error = false;
inline std::string Format_Error_Text;

// Single fields. Negative or impossible widths give an empty text.
std::string I(long long v, int w, int m = -1);      // Iw, or Iw.m with at least m digits
std::string F(double v, int w, int d);              // Fw.d
std::string E(double v, int w, int d, int e = 0);   // Ew.d, or Ew.dEe when e > 0
std::string ES(double v, int w, int d, int e = 0);  // ESw.d, or ESw.dEe when e > 0
std::string G(double v, int w, int d, int e = 0);   // Gw.d, or Gw.dEe when e > 0
std::string A(std::string_view s);                  // A: the text as it is
std::string A(std::string_view s, int w);           // Aw: right-justified, or its first w characters
std::string L(bool v, int w);                       // Lw
std::string X(int n);                               // nX: n blanks

// The fixed-length field of a text: cut to n characters or padded with blanks to n.
std::string pad(std::string_view s, std::size_t n);

// The content of a blank-padded field: the text without its trailing blanks.
inline std::string_view trim_right(std::string_view s) {
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

// The same, as a text of its own.
inline std::string trimmed(std::string_view s) { return std::string(trim_right(s)); }

// One value given to write().
using Value = std::variant<long long, double, std::string_view, bool>;

// Writes the values through the format; records are separated by '\n'.
std::string write_values(std::string_view format, std::span<const Value> values);

namespace detail {
inline void add(std::vector<Value>& out, bool v) { out.emplace_back(v); }
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
void add(std::vector<Value>& out, T v) {
  out.emplace_back(static_cast<long long>(v));
}
inline void add(std::vector<Value>& out, float v) { out.emplace_back(static_cast<double>(v)); }
inline void add(std::vector<Value>& out, double v) { out.emplace_back(v); }
inline void add(std::vector<Value>& out, std::string_view v) { out.emplace_back(v); }
inline void add(std::vector<Value>& out, const std::string& v) { out.emplace_back(std::string_view(v)); }
inline void add(std::vector<Value>& out, const char* v) { out.emplace_back(std::string_view(v)); }
template <class T>
void add(std::vector<Value>& out, const std::vector<T>& v) {
  for (const auto& x : v) add(out, x);
}
template <class T, std::size_t N>
void add(std::vector<Value>& out, const std::array<T, N>& v) {
  for (const auto& x : v) add(out, x);
}
template <class T>
void add(std::vector<Value>& out, std::span<const T> v) {
  for (const auto& x : v) add(out, x);
}
}  // namespace detail

// write("(a,i5,f10.4)", "x", 3, 1.5): the formatted text. Vectors and arrays give one value per
// element, as an implied loop over them would.
template <class... T>
std::string write(std::string_view format, const T&... args) {
  std::vector<Value> values;
  (detail::add(values, args), ...);
  return write_values(format, values);
}

// I/O status of read(): 0 success, -1 the format asked for more records than the text holds,
// a positive number for a failure.
inline constexpr int Read_OK = 0;
inline constexpr int Read_EOF = -1;
inline constexpr int Read_Bad_Format = 1;
inline constexpr int Read_Bad_Integer = 2;
inline constexpr int Read_Bad_Real = 3;
inline constexpr int Read_Bad_Logical = 4;
inline constexpr int Read_Type_Mismatch = 5;  // e.g. an I descriptor for a text target

// A whole token as a real in free format: an optional sign, digits with an optional decimal point
// (at least one digit), an optional exponent E, e, D or d with an optional sign and at least one
// digit. Anything else (blanks, hexadecimal, inf, nan) or a value out of range fails.
bool parse_free_real(std::string_view token, double& v);

// A token that parse_free_real refuses because it is a real that is not finite: an infinity or a
// NaN by name ("inf", "-Infinity", "NaN", any case) or a number beyond the range ("1e999").
// Readers of data tell such a value from text that is no number at all.
bool is_non_finite_real(std::string_view token);

// The words of a free-format text: runs of characters between blanks, commas and TABs.
std::vector<std::string> free_words(std::string_view text);

// True when a word of text after its first n words is a number (finite or not): a line that
// holds more numbers than its keyword takes is refused with it, so that a decimal comma cannot
// shift the values into the wrong fields. Other words after the values may be comments.
bool more_free_numbers(std::string_view text, std::size_t n);

// One field of a fixed-column record, read as read() reads an F (real, decimals implied decimal
// digits when the field has no point) or I field: blanks are ignored and a blank field is 0.
// False when the field holds no number of its kind.
bool read_real_field(std::string_view field, int decimals, double& v);
bool read_integer_field(std::string_view field, long long& v);

// One target of read().
using Target = std::variant<int*, long long*, double*, float*, std::string*, bool*>;

// Reads the records of text (separated by '\n') through the format into the targets, in order.
// Targets after a failing one keep their values.
int read_values(std::string_view text, std::string_view format, std::span<const Target> targets);

// Status of read_finite_values(): every field was read, but a real one holds an infinity or a
// NaN (written so, or beyond the range of its target).
inline constexpr int Read_Not_Finite = 6;

// read_values() for data, where a value that is not finite is an error: Read_Not_Finite when a
// real target holds one after an otherwise good read.
int read_finite_values(std::string_view text, std::string_view format, std::span<const Target> targets);

namespace detail {
inline void add_target(std::vector<Target>& out, int& v) { out.emplace_back(&v); }
inline void add_target(std::vector<Target>& out, long long& v) { out.emplace_back(&v); }
inline void add_target(std::vector<Target>& out, double& v) { out.emplace_back(&v); }
inline void add_target(std::vector<Target>& out, float& v) { out.emplace_back(&v); }
inline void add_target(std::vector<Target>& out, std::string& v) { out.emplace_back(&v); }
inline void add_target(std::vector<Target>& out, bool& v) { out.emplace_back(&v); }
template <class T>
void add_target(std::vector<Target>& out, std::vector<T>& v) {
  for (auto& x : v) add_target(out, x);
}
template <class T, std::size_t N>
void add_target(std::vector<Target>& out, std::array<T, N>& v) {
  for (auto& x : v) add_target(out, x);
}
}  // namespace detail

// read(line, "(i4,f5.0,tr1,a3)", n, x, s): reads the fields into the variables. Vectors and
// arrays take one field per element.
template <class... T>
int read(std::string_view text, std::string_view format, T&... targets) {
  std::vector<Target> list;
  (detail::add_target(list, targets), ...);
  return read_values(text, format, list);
}

// read() through read_finite_values().
template <class... T>
int read_finite(std::string_view text, std::string_view format, T&... targets) {
  std::vector<Target> list;
  (detail::add_target(list, targets), ...);
  return read_finite_values(text, format, list);
}

}  // namespace fixfmt
