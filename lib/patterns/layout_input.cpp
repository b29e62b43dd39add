// The line sources and scanners shared by the layout parsers.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "patterns/ksx_pattern_layouts.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Pattern_Layouts {

// ---------------------------------------------------------------------------------------------
// Buffer_Source

Buffer_Source::Buffer_Source(std::string text, std::string file, int lines_before)
    : text_(std::move(text)), file_(std::move(file)), lines_before_(lines_before), line_(lines_before) {}

bool Buffer_Source::next(std::string_view& line) {
  if (pos_ >= text_.size()) {
    can_back_ = false;
    return false;
  }
  const std::size_t end = text_.find('\n', pos_);
  const std::size_t stop = end == std::string::npos ? text_.size() : end;
  std::size_t len = stop - pos_;
  if (len > 0 && text_[pos_ + len - 1] == '\r') --len;
  line = std::string_view(text_).substr(pos_, len);
  last_pos_ = pos_;
  pos_ = end == std::string::npos ? text_.size() : end + 1;
  ++line_;
  can_back_ = true;
  return true;
}

void Buffer_Source::back() {
  if (!can_back_) return;
  pos_ = last_pos_;
  --line_;
  can_back_ = false;
}

void Buffer_Source::rewind() {
  pos_ = last_pos_ = 0;
  line_ = lines_before_;
  can_back_ = false;
}

int Buffer_Source::line_at(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  return lines_before_ + 1 +
         static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool load_file(const std::string& path, Buffer_Source& source, std::string& reason) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    reason = "no such file";
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    reason = "not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    reason = "read failure";
    return false;
  }
  source = Buffer_Source(std::move(text).str(), path);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Unit_Source

Unit_Source::Unit_Source(int unit, std::size_t width) : unit_(unit), width_(width), file_(file_units::name_of(unit)) {}

bool Unit_Source::next(std::string_view& line) {
  if (pushed_) {
    pushed_ = false;
    ++line_;
    line = last_;
    return true;
  }
  if (file_units::read_line(unit_, last_) != file_units::IO_OK) {
    have_last_ = false;
    return false;
  }
  if (!last_.empty() && last_.back() == '\r') last_.pop_back();
  if (last_.size() > width_) last_.resize(width_);
  ++line_;
  have_last_ = true;
  line = last_;
  return true;
}

void Unit_Source::back() {
  if (have_last_ && !pushed_) {
    pushed_ = true;
    --line_;
  }
}

// ---------------------------------------------------------------------------------------------
// Results

bool fail(Layout_Failure& failure, Failure_Code code, int line, std::string key, std::string detail) {
  failure.code = code;
  failure.line = line;
  failure.key = std::move(key);
  failure.detail = std::move(detail);
  return false;
}

bool fail(Layout_Result& result, Failure_Code code, int line, std::string key, std::string detail) {
  return fail(result.failure, code, line, std::move(key), std::move(detail));
}

// ---------------------------------------------------------------------------------------------
// Scanning

namespace {

bool separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

}  // namespace

Scan scan_real(std::string_view item, double& value) {
  if (fixfmt::parse_free_real(item, value)) return Scan::OK;
  return fixfmt::is_non_finite_real(item) ? Scan::Not_Finite : Scan::Not_Number;
}

bool scan_int(std::string_view item, int& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  if (i == item.size()) return false;
  long long r = 0;
  for (; i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') return false;
    r = r * 10 + (item[i] - '0');
    if (r > std::numeric_limits<int>::max()) return false;
  }
  value = static_cast<int>(negative ? -r : r);
  return true;
}

bool next_item(std::string_view& rest, std::string_view& item) {
  std::size_t i = 0;
  while (i < rest.size() && separator(rest[i])) ++i;
  if (i == rest.size()) {
    rest = {};
    return false;
  }
  const std::size_t b = i;
  while (i < rest.size() && !separator(rest[i])) ++i;
  item = rest.substr(b, i - b);
  rest.remove_prefix(i);
  return true;
}

Items_Read scan_reals(std::string_view line, std::span<double> values) {
  Items_Read r;
  std::string_view item;
  while (r.count < values.size() && next_item(line, item)) {
    const Scan s = scan_real(item, values[r.count]);
    if (s != Scan::OK) {
      r.status = s;
      r.bad = item;
      return r;
    }
    ++r.count;
  }
  return r;
}

bool starts_with_reals(std::string_view line, std::size_t n) {
  std::string_view item;
  for (std::size_t k = 0; k < n; ++k) {
    double v = 0.0;
    if (!next_item(line, item) || scan_real(item, v) != Scan::OK) return false;
  }
  return true;
}

namespace {

std::string_view field_of(std::string_view line, std::size_t column, std::size_t width) {
  if (column == 0 || column - 1 >= line.size()) return {};
  return line.substr(column - 1, width);
}

}  // namespace

Scan fixed_real(std::string_view line, std::size_t column, std::size_t width, int decimals, double& value) {
  const std::string_view f = field_of(line, column, width);
  double v = 0.0;
  if (!f.empty() && !fixfmt::read_real_field(f, decimals, v)) return Scan::Not_Number;
  if (!std::isfinite(v)) return Scan::Not_Finite;
  value = v;
  return Scan::OK;
}

bool fixed_int(std::string_view line, std::size_t column, std::size_t width, long long& value) {
  const std::string_view f = field_of(line, column, width);
  long long v = 0;
  if (!f.empty() && !fixfmt::read_integer_field(f, v)) return false;
  value = v;
  return true;
}

std::string_view left_adjusted(std::string_view s, std::string_view blanks) {
  const std::size_t b = s.find_first_not_of(blanks);
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view trimmed(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    const auto a = static_cast<unsigned char>(s[k]);
    const auto b = static_cast<unsigned char>(prefix[k]);
    if (std::toupper(a) != std::toupper(b)) return false;
  }
  return true;
}

}  // namespace KSX_Pattern_Layouts
