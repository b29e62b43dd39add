// The line sources and scanners shared by the layout parsers.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "patterns/ksx_pattern_layouts.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Pattern_Layouts {

// ---------------------------------------------------------------------------------------------
// Line_Source

Line_Source::Line_Source(std::string text, std::string file, int lines_before)
    : file_(std::move(file)), buffer_(std::move(text)), lines_before_(lines_before), line_(lines_before) {
  // A text from the start of its file loses a UTF-8 byte-order mark there.
  if (lines_before == 0 && buffer_.starts_with("\xEF\xBB\xBF")) buffer_.erase(0, 3);
}

Line_Source::Line_Source(int unit, std::size_t width)
    : unit_(unit), width_(width), file_(file_units::name_of(unit)), at_end_(false),
      by_line_(unit == file_units::Stdin_Unit) {}

Line_Source::Line_Source(const Counted_Unit& unit)
    : unit_(unit.unit), file_(file_units::name_of(unit.unit)),
      read_failed_(unit.read_failed), at_end_(false), by_line_(true) {}

void Line_Source::step_back_unit() {
  if (unit_ >= 0 && !by_line_) file_units::back(unit_, buffer_.size() - read_end_);
}

Line_Source::~Line_Source() { step_back_unit(); }

Line_Source::Line_Source(Line_Source&& other) noexcept
    : unit_(other.unit_), width_(other.width_), file_(std::move(other.file_)), buffer_(std::move(other.buffer_)),
      base_(other.base_), pos_(other.pos_), last_pos_(other.last_pos_), last_len_(other.last_len_),
      read_end_(other.read_end_), scan_(other.scan_), keep_(other.keep_), lines_before_(other.lines_before_),
      line_(other.line_), read_failed_(other.read_failed_), at_end_(other.at_end_), by_line_(other.by_line_),
      can_back_(other.can_back_), have_last_(other.have_last_) {
  other.unit_ = -1;
}

Line_Source& Line_Source::operator=(Line_Source&& other) noexcept {
  if (this == &other) return *this;
  step_back_unit();
  unit_ = other.unit_;
  width_ = other.width_;
  file_ = std::move(other.file_);
  buffer_ = std::move(other.buffer_);
  base_ = other.base_;
  pos_ = other.pos_;
  last_pos_ = other.last_pos_;
  last_len_ = other.last_len_;
  read_end_ = other.read_end_;
  scan_ = other.scan_;
  keep_ = other.keep_;
  lines_before_ = other.lines_before_;
  line_ = other.line_;
  read_failed_ = other.read_failed_;
  at_end_ = other.at_end_;
  by_line_ = other.by_line_;
  can_back_ = other.can_back_;
  have_last_ = other.have_last_;
  other.unit_ = -1;
  return *this;
}

// A line ends at LF, CR LF or a lone CR. The next line feed is searched once and remembered
// (scan_), so that a file whose lines end in lone CRs is not searched to its end for every line.
bool Line_Source::next(std::string_view& line) {
  for (;;) {
    const char* const b = buffer_.data();
    const std::size_t size = buffer_.size();
    std::size_t lf = std::max(scan_, base_ + pos_) - base_;
    if (lf < size && b[lf] != '\n') {
      const void* p = std::memchr(b + lf, '\n', size - lf);
      lf = p != nullptr ? static_cast<std::size_t>(static_cast<const char*>(p) - b) : size;
    }
    scan_ = base_ + lf;
    std::size_t stop = 0, after = 0;
    if (const void* r = std::memchr(b + pos_, '\r', lf - pos_)) {
      stop = static_cast<std::size_t>(static_cast<const char*>(r) - b);
      // A carriage return that ends the bytes read may be followed by a line feed not yet read.
      if (stop + 1 == size && !at_end_ && refill()) continue;
      after = stop + 1 < size && b[stop + 1] == '\n' ? stop + 2 : stop + 1;
    } else if (lf < size) {
      stop = lf;
      after = lf + 1;
    } else if (at_end_ && pos_ < size) {
      stop = after = size;
    } else {
      if (at_end_ || !refill()) {
        can_back_ = false;
        return false;
      }
      continue;
    }
    last_len_ = std::min(stop - pos_, width_);
    line = std::string_view(buffer_).substr(pos_, last_len_);
    last_pos_ = pos_;
    pos_ = after;
    read_end_ = std::max(read_end_, pos_);
    ++count();
    can_back_ = true;
    have_last_ = true;
    return true;
  }
}

// Reads on from the unit: a block, or one line where the unit is read line by line. False when a
// unit read by lines has no more (its end holds only for this call, as for a unit read by lines).
bool Line_Source::refill() {
  // The line read last stays (for back() and last_line()), and every line after a mark held.
  std::size_t cut = have_last_ ? std::min(last_pos_, pos_) : pos_;
  if (keep_ != std::string::npos) cut = std::min(cut, keep_ - base_);
  buffer_.erase(0, cut);
  base_ += cut;
  pos_ -= cut;
  last_pos_ -= std::min(last_pos_, cut);
  read_end_ -= cut;
  if (by_line_) {
    std::string l;
    const int status = file_units::read_line(unit_, l);
    if (status == file_units::IO_OK) {
      buffer_.append(l).push_back('\n');
      read_end_ = buffer_.size();
      return true;
    }
    if (status != file_units::IO_EOF && read_failed_) {
      ++count();
      read_failed_();
      --count();
    }
    return false;
  }
  constexpr std::size_t Block = 1 << 16;
  const std::size_t had = buffer_.size();
  buffer_.resize(had + Block);
  std::size_t got = 0;
  const int status = file_units::read_block(unit_, buffer_.data() + had, Block, got);
  buffer_.resize(had + got);
  if (status != file_units::IO_OK) at_end_ = true;
  return true;
}

void Line_Source::back() {
  if (!can_back_) return;
  pos_ = last_pos_;
  --count();
  can_back_ = false;
}

std::string_view Line_Source::last_line() const {
  if (!have_last_) return {};
  return std::string_view(buffer_).substr(last_pos_, last_len_);
}

Line_Source::Mark Line_Source::mark() {
  keep_ = base_ + pos_;
  return Mark{keep_, line_number()};
}

void Line_Source::rewind(const Mark& mark) {
  pos_ = mark.offset - base_;
  scan_ = 0;
  count() = mark.line;
  can_back_ = false;
  keep_ = std::string::npos;
}

void Line_Source::rewind() {
  pos_ = last_pos_ = 0;
  scan_ = 0;
  line_ = lines_before_;
  can_back_ = false;
  have_last_ = false;
}

int Line_Source::line_at(std::size_t offset) const {
  offset = std::min(offset, buffer_.size());
  int ends = 0;  // LF, CR LF and lone CR, as next() ends lines
  for (std::size_t k = 0; k < offset; ++k)
    if (buffer_[k] == '\n' || (buffer_[k] == '\r' && (k + 1 == buffer_.size() || buffer_[k + 1] != '\n'))) ++ends;
  return lines_before_ + 1 + ends;
}

bool load_file(const std::string& path, Line_Source& source, std::string& reason) {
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
  // Read once into the text, at its size (bytes beyond it, of a file that grows meanwhile, after).
  std::string text;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0) {
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  char block[4096];
  while (in && (in.read(block, sizeof block) || in.gcount() > 0))
    text.append(block, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    reason = "read failure";
    return false;
  }
  source = Line_Source(std::move(text), path);
  return true;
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

// Blank, tab, comma, carriage return and line feed separate items. Free format is written with
// blanks or commas; a tab is taken as a blank too, since read as part of an item it makes the
// numbers of a tab-separated line no numbers, and the readers that take such a line for text
// would then read the numbers after it for it: the grid line of a free-format file passed over
// as a title makes the first line of intensities the grid (a plainly wrong result). A carriage
// return or line feed ends the line that a file written on another system still holds.
constexpr auto Separators = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {' ', '\t', ',', '\r', '\n'}) t[c] = true;
  return t;
}();

bool separator(char c) { return Separators[static_cast<unsigned char>(c)]; }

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

// A plain decimal of at most 15 digits is converted at once (the quotient of two exact doubles is
// the correctly rounded value, as from_chars gives it); anything else goes through scan_real.
bool next_real(std::string_view& rest, std::string_view& item, double& v, Scan& status) {
  static constexpr double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = rest.data();
  const char* const end = p + rest.size();
  while (p < end && separator(*p)) ++p;
  if (p == end) {
    rest = {};
    return false;
  }
  const char* const b = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  unsigned long long m = 0;
  int digits = 0, fraction = 0;
  while (p < end && *p >= '0' && *p <= '9') m = m * 10 + static_cast<unsigned>(*p++ - '0'), ++digits;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && *p >= '0' && *p <= '9') m = m * 10 + static_cast<unsigned>(*p++ - '0'), ++digits, ++fraction;
  }
  if (digits > 0 && digits <= 15 && (p == end || separator(*p))) {
    const double r = static_cast<double>(m) / tens[fraction];
    v = negative ? -r : r;
    status = Scan::OK;
  } else {
    while (p < end && !separator(*p)) ++p;
    status = scan_real(std::string_view(b, static_cast<std::size_t>(p - b)), v);
  }
  item = std::string_view(b, static_cast<std::size_t>(p - b));
  rest = std::string_view(p, static_cast<std::size_t>(end - p));
  return true;
}

Items_Read scan_reals(std::string_view line, std::span<double> values) {
  return scan_reals(line, values, ~std::uint64_t{0});
}

Items_Read scan_reals(std::string_view line, std::span<double> values, std::uint64_t finite) {
  Items_Read r;
  std::string_view item;
  Scan s = Scan::OK;
  while (r.count < values.size() && next_real(line, item, values[r.count], s)) {
    if (s == Scan::Not_Number || (s == Scan::Not_Finite && (r.count >= 64 || (finite >> r.count & 1u) != 0))) {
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

bool next_filled_line(Line_Source& source, std::string_view& line) {
  do {
    if (!source.next(line)) return false;
  } while (trimmed(line).empty());
  return true;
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
