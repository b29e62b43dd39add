// Line input, free-format and fixed-column values, and the small helpers of the pattern readers.
#include <cmath>
#include <filesystem>
#include <system_error>
#include <cstdlib>
#include <limits>

#include "patterns/patterns_detail.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns::detail {

namespace {

// The start of the error of a refused value.
constexpr std::string_view Refused_Text = " A value is not a finite number";

// The error in force is the refusal of a value.
bool refusal_stands() { return Pattern_Error && Pattern_Error_Text.starts_with(Refused_Text); }

}  // namespace

// Once a refused value is in force, later calls change nothing, not even for a second refused
// value, until Pattern_Error is cleared. The check goes by the start of the error text, so that
// start has to survive the cut to 150 characters.
void set_error(std::string_view text, std::string_view file, int line) {
  if (refusal_stands()) return;  // the refused value is the cause
  Pattern_Error = true;
  Pattern_Error_Text = cut(text, 150);
  Pattern_Error_File = std::string(file);
  Pattern_Error_Line = line;
}

std::string left_adjust(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

namespace {

// The limits are tested before the cast because converting a double outside the int range is
// undefined behaviour.
int clamp_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Rounding comes before the limiting: -2.5 gives -3 here, while int_part turns -2.7 into -2.
int nint(double v) { return clamp_int(std::round(v)); }
int int_part(double v) { return clamp_int(std::trunc(v)); }

void refuse_non_finite(std::string_view item, std::string_view file, int line) {
  // Both forms begin with Refused_Text, which is how set_error recognises a refusal; the item is
  // cut to 40 characters.
  set_error(item.empty() ? std::string(Refused_Text) + " (an infinity or NaN)"
                         : std::string(Refused_Text) + ": " + std::string(item.substr(0, 40)),
            file, line);
}

void refuse_non_finite(std::string_view item, const Line_Input& in) {
  refuse_non_finite(item, in.file(), in.line_number());
}

bool finite_items(const Line_Input& in, std::string_view line) {
  for (const auto& item : free_items(line))
    if (fixfmt::is_non_finite_real(item)) {
      refuse_non_finite(item, in);
      return false;
    }
  return true;
}

int read_data_values(const Line_Input& in, std::string_view text, std::string_view format,
                     std::span<const fixfmt::Target> targets) {
  const int status = fixfmt::read_finite_values(text, format, targets);
  if (status == fixfmt::Read_Not_Finite) refuse_non_finite({}, in);
  return status;
}

bool parse_real(const Line_Input& in, std::string_view t, double& v) {
  // A failed parse sets an error only when the item is a non-finite number; for ordinary text the
  // result is false and the caller decides what that means.
  if (fixfmt::parse_free_real(t, v)) return true;
  if (fixfmt::is_non_finite_real(t)) refuse_non_finite(t, in);
  return false;
}

bool parse_int(std::string_view t, int& v) {
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  // An empty item or a lone sign is no number; v is written only on success.
  if (i == t.size()) return false;
  long long r = 0;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return false;
    r = r * 10 + (t[i] - '0');
    // Testing after each digit keeps r within the int range before the next multiplication, so a
    // long run of digits cannot overflow it. The test is on the magnitude, so -2147483648 is
    // refused as well.
    if (r > std::numeric_limits<int>::max()) return false;
  }
  v = static_cast<int>(neg ? -r : r);
  return true;
}

// Tabs separate items as blanks do, for the reason the layouts' scanner gives (a tab-separated
// line read as text would have the numbers after it read in its place).
std::vector<std::string> free_items(std::string_view line) {
  // A run of separators counts as one, so "1,,2" gives two items and no empty one between them.
  std::vector<std::string> items;
  std::size_t i = 0;
  auto sep = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; };
  while (i < line.size()) {
    while (i < line.size() && sep(line[i])) ++i;
    const std::size_t b = i;
    while (i < line.size() && !sep(line[i])) ++i;
    if (i > b) items.emplace_back(line.substr(b, i - b));
  }
  return items;
}

bool read_reals(const Line_Input& in, std::string_view line, std::span<double> values) {
  const auto items = free_items(line);
  if (items.size() < values.size()) return false;
  // Text that is no line of numbers (a title, say) is refused by no word of it.
  for (std::size_t k = 0; k < values.size(); ++k)
    if (double v = 0.0; !fixfmt::parse_free_real(items[k], v) && !fixfmt::is_non_finite_real(items[k])) return false;
  // Values are stored only once the first n items have all proved to be numbers, finite or not.
  // With n = 3, "Run inf 3" returns false without an error, while "1 inf 3" stores the 1 and then
  // sets the refusal.
  for (std::size_t k = 0; k < values.size(); ++k)
    if (!parse_real(in, items[k], values[k])) return false;
  return true;
}

Line_Input::Line_Input(int unit, std::size_t width)
    : unit_(unit), width_(width), file_(file_units::name_of(unit)) {}

bool Line_Input::next(std::string& line) {
  // The stored line comes back as it was cut when first read, even if set_width was called in
  // between.
  if (pushed_) {
    pushed_ = false;
    ++line_no_;
    line = last_;
    return true;
  }
  std::string raw;
  if (file_units::read_line(unit_, raw) != file_units::IO_OK) {
    // After a failed read back() has no line to return and does nothing.
    have_last_ = false;
    return false;
  }
  // The carriage return goes before the cut, so it does not use up a column of the width.
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  if (raw.size() > width_) raw.resize(width_);
  ++line_no_;
  last_ = raw;
  have_last_ = true;
  line = std::move(raw);
  return true;
}

void Line_Input::back() {
  // Only one line is kept, so a second back() without a next() between them has no effect, and the
  // line count drops just once.
  if (have_last_ && !pushed_) {
    pushed_ = true;
    --line_no_;
  }
}

void Line_Input::rewind() {
  file_units::rewind(unit_);
  line_no_ = 0;
  // A line still pushed back would otherwise be returned ahead of the first line of the file.
  pushed_ = have_last_ = false;
}

bool allocate_at(Diffraction_Pattern& p, const Line_Input& in) {
  Allocate_Diffraction_Pattern(p);
  if (!Pattern_Error) return true;
  // Only the place is filled in; the error text set by the allocation stays.
  Pattern_Error_File = in.file();
  Pattern_Error_Line = in.line_number();
  return false;
}

Read_Status read_free(Line_Input& in, std::span<double> values) {
  std::size_t k = 0;
  std::string line;
  while (k < values.size()) {
    if (!in.next(line)) return Read_Status::End;
    for (const auto& item : free_items(line)) {
      // Five values over lines of three items take two from the second line and drop its third.
      // Unlike in read_fixed, a line with a bad item is not given back.
      if (k == values.size()) break;
      if (!parse_real(in, item, values[k])) return Read_Status::Bad;
      ++k;
    }
  }
  return Read_Status::OK;
}

Read_Status read_fixed(Line_Input& in, std::string_view line_format, int per_line,
                       std::span<const fixfmt::Target> values, int* got) {
  std::size_t k = 0;
  if (got) *got = 0;
  std::string line;
  while (k < values.size()) {
    if (!in.next(line)) return Read_Status::End;
    // With 25 values and per_line 10 the lines supply 10, 10 and 5. per_line must be at least 1,
    // or k would not advance.
    const std::size_t take = std::min(values.size() - k, static_cast<std::size_t>(per_line));
    if (read_data_values(in, line, line_format, values.subspan(k, take)) != fixfmt::Read_OK) {
      in.back();
      return Read_Status::Bad;
    }
    k += take;
    // The count grows by whole lines, so values from a line that failed part way are not included.
    if (got) *got = static_cast<int>(k);
  }
  return Read_Status::OK;
}

void set_y_extremes(Diffraction_Pattern& p) {
  p.ymin = std::numeric_limits<double>::max();
  p.ymax = -std::numeric_limits<double>::max();
  // The smaller of npts and the size of y bounds the loop, and a NaN among the points leaves both
  // extremes as they were.
  const int n = std::min<int>(p.npts, static_cast<int>(p.y.size()));
  for (int i = 0; i < n; ++i) {
    p.ymin = std::min(p.ymin, p.y[i]);
    p.ymax = std::max(p.ymax, p.y[i]);
  }
}

void fill_grid(Diffraction_Pattern& p, int n) {
  n = std::min<int>(n, static_cast<int>(p.x.size()));
  // Each point is computed from xmin instead of from its neighbour, so rounding errors do not add
  // up along the grid. xmin, step and the size of x must be set beforehand.
  for (int i = 0; i < n; ++i) p.x[i] = p.xmin + i * p.step;
}

bool open_existing(const std::string& name, int& unit, const std::string& open_message) {
  std::error_code ec;
  // The overload with an error code reports failure through the status instead of throwing.
  const auto status = std::filesystem::status(name, ec);
  if (!std::filesystem::exists(status)) {
    set_error(" The file " + name + " doesn't exist");
    return false;
  }
  KSX_String_Utilities::get_logunit(unit);
  // A folder exists but cannot be read as a file.
  if (std::filesystem::is_directory(status)) {
    set_error(open_message + name);
    return false;
  }
  // A unit number below 1 is not opened and ends in the same error as a failed open.
  if (unit >= 1 && file_units::open(unit, name, file_units::Mode::Read) == file_units::IO_OK) return true;
  set_error(open_message + name);
  return false;
}

int close_read(int unit) {
  file_units::rewind(unit);
  return file_units::close(unit);
}

void split_file_name(std::string_view filename, std::string& name, std::string& path) {
  // Trailing blanks are dropped first. "C:\data\run1.dat" gives the name "run1.dat" and the path
  // "C:\data\", which keeps its backslash; a forward slash does not split.
  const std::string_view f = fixfmt::trim_right(filename);
  const std::size_t p = f.rfind('\\');
  if (p == std::string_view::npos) {
    name = cut(f, 512);
    path = ".\\";
  } else {
    name = cut(f.substr(p + 1), 512);
    path = cut(f.substr(0, p + 1), 512);
  }
}

}  // namespace KSX_Diffraction_Patterns::detail
