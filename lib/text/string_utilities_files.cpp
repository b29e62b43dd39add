// KSX_String_Utilities: free file units, text files read into memory, file-name parts and the
// keyword readers that search a file image.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_String_Utilities {
namespace {

constexpr int max_unit = 499;
// number_lines looks at this many characters of each line.
constexpr std::size_t counted_line_length = 256;

using fixfmt::trim_right;

std::string_view left_adjust(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

void set_error(const char* text) {
  String_Error = true;
  String_Error_Text = text;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !ec;
}

// A file opened for reading: the unit the caller already holds, rewound, or a free unit.
struct Reading_Unit {
  int unit = -1;
  bool was_open = false;
};

// Connects path for reading; false with the error set when that is impossible.
bool open_for_reading(const std::string& path, Reading_Unit& r) {
  r.unit = file_units::unit_of(path);
  if (r.unit >= 0) {
    r.was_open = true;
    file_units::rewind(r.unit);
    return true;
  }
  get_logunit(r.unit);
  if (r.unit < 0) {
    set_error("No free file unit to open the file");
    return false;
  }
  // A file that exists but cannot be opened would otherwise give blank lines or a count of 0
  // without a word, as if it had been read: the call says so instead.
  if (file_units::open(r.unit, path, file_units::Mode::Read) != file_units::IO_OK) {
    r.unit = -1;
    set_error("Cannot open the file");
    return false;
  }
  return true;
}

// Leaves a file the caller held open rewound; closes the one opened here.
void release(const Reading_Unit& r) {
  if (r.was_open)
    file_units::rewind(r.unit);
  else
    file_units::close(r.unit);
}

// A line found by the keyword search: its number and the text after the word holding the
// keyword, as written in the file and lowered.
struct Key_Hit {
  int line = 0;
  std::string rest;
  std::string rest_lower;
};

bool find_key(const std::vector<std::string>& lines, int first_line, int last_line,
              std::string_view keyword, char comment, Key_Hit& hit) {
  // The keyword is searched in its full length, with any trailing blanks the caller gave it.
  const std::string key = l_case(left_adjust(keyword));
  const int last = std::min<long long>(last_line, static_cast<long long>(lines.size()));
  for (int i = std::max(first_line, 1); i <= last; ++i) {
    const std::string_view line = left_adjust(lines[static_cast<std::size_t>(i) - 1]);
    if (trim_right(line).empty() || line.front() == '!' || line.front() == comment) continue;
    // A line is a blank-padded field: a keyword ending in blanks also matches at its end.
    std::string lower = l_case(line);
    lower.append(key.size(), ' ');
    const auto pos = lower.find(key);
    if (pos == std::string::npos) continue;
    const std::size_t from = std::min(pos, line.size());
    hit.line = i;
    hit.rest = std::string(line.substr(from));
    hit.rest_lower = l_case(hit.rest);
    cutst(hit.rest);
    cutst(hit.rest_lower);
    return true;
  }
  return false;
}

void zero_all(std::vector<double>& a) { std::fill(a.begin(), a.end(), 0.0); }
void zero_all(std::vector<int>& a) { std::fill(a.begin(), a.end(), 0); }

}  // namespace

void get_logunit(int& lun) {
  lun = -1;
  for (int u = 1; u <= max_unit; ++u) {
    if (!file_units::is_connected(u)) {
      lun = u;
      return;
    }
  }
}

// The line counter sets the error state but does not reset it; the line reader resets it on
// entry.
void number_lines(std::string_view filename, int& n, std::optional<std::string_view> start_text) {
  n = 0;
  const std::string path(trim_right(filename));
  if (!file_exists(path)) return;
  Reading_Unit r;
  if (!open_for_reading(path, r)) return;

  std::string start;
  if (start_text) start = u_case(trim_right(*start_text));
  std::string line;
  while (file_units::read_line(r.unit, line) == file_units::IO_OK) {
    if (start_text) {
      std::string head(left_adjust(std::string_view(line).substr(
          0, std::min(line.size(), counted_line_length))));
      head.resize(start.size(), ' ');
      if (u_case(head) == start) break;
    }
    ++n;
  }
  release(r);
}

void reading_lines(std::string_view filename, int n, std::vector<std::string>& lines) {
  init_err_string();
  const std::string path(trim_right(filename));
  if (!file_exists(path)) {
    set_error("Not exist the file");
    return;
  }
  Reading_Unit r;
  if (!open_for_reading(path, r)) return;

  if (n > 0 && lines.size() < static_cast<std::size_t>(n)) lines.resize(static_cast<std::size_t>(n));
  bool more = true;
  std::string line;
  for (int i = 0; i < n; ++i) {
    // Lines past the end of the file (or after a failed read) are blank.
    more = more && file_units::read_line(r.unit, line) == file_units::IO_OK;
    lines[static_cast<std::size_t>(i)] = more ? std::string(trim_right(line)) : std::string();
  }
  release(r);
}

void reading_all_lines(std::string_view filename, std::vector<std::string>& lines) {
  lines.clear();
  const std::string path(trim_right(filename));
  if (!file_exists(path)) return;
  Reading_Unit r;
  if (!open_for_reading(path, r)) return;
  std::string line;
  while (file_units::read_line(r.unit, line) == file_units::IO_OK) lines.emplace_back(trim_right(line));
  release(r);
  if (!lines.empty()) init_err_string();
}

void get_basename(std::string_view filename, std::string_view separator, std::string& basename) {
  const std::string_view name = trim_right(filename);
  const std::string_view sep = trim_right(separator);
  const auto pos = sep.empty() ? std::string_view::npos : name.rfind(sep);
  basename = pos == std::string_view::npos ? std::string(name) : std::string(name.substr(pos + 1));
}

void get_dirname(std::string_view filename, std::string& directory) {
  const std::string_view name = trim_right(filename);
  const auto pos = name.rfind('\\');
  directory = pos == std::string_view::npos ? std::string(name) : std::string(name.substr(0, pos));
}

void get_extension(std::string_view filename, std::string& extension, bool with_dot) {
  const std::string_view name = trim_right(filename);
  const auto pos = name.rfind('.');
  if (pos == std::string_view::npos)
    extension.clear();
  else
    extension = std::string(name.substr(with_dot ? pos : pos + 1));
}

void read_key_str(const std::vector<std::string>& lines, int& first_line, int last_line,
                  std::string_view keyword, std::string& text, char comment) {
  text.clear();
  Key_Hit hit;
  if (!find_key(lines, first_line, last_line, keyword, comment, hit)) return;
  text = hit.rest;
  first_line = hit.line;
}

void read_key_strval(const std::vector<std::string>& lines, int& first_line, int last_line,
                     std::string_view keyword, std::string& text, char comment) {
  read_key_str(lines, first_line, last_line, keyword, text, comment);
}

void read_key_strval(const std::vector<std::string>& lines, int& first_line, int last_line,
                     std::string_view keyword, std::string& text, std::vector<double>& values,
                     std::vector<int>& integers, int& count, char comment) {
  text.clear();
  zero_all(values);
  zero_all(integers);
  count = 0;
  Key_Hit hit;
  if (!find_key(lines, first_line, last_line, keyword, comment, hit)) return;
  text = hit.rest;
  first_line = hit.line;
  if (hit.rest.empty()) return;
  std::string rest = hit.rest;
  cutst(rest, nullptr, &text);
  GETNUM(rest, values, integers, count);
  if (count == 0) {
    zero_all(values);
    zero_all(integers);
  }
}

void read_key_value(const std::vector<std::string>& lines, int& first_line, int last_line,
                    std::string_view keyword, std::vector<double>& values,
                    std::vector<int>& integers, int& count, char comment) {
  count = 0;
  zero_all(values);
  zero_all(integers);
  Key_Hit hit;
  if (!find_key(lines, first_line, last_line, keyword, comment, hit)) return;
  GETNUM(hit.rest_lower, values, integers, count);
  if (!String_Error) first_line = hit.line;
}

void read_key_valuestd(const std::vector<std::string>& lines, int& first_line, int last_line,
                       std::string_view keyword, std::vector<double>& values,
                       std::vector<double>& deviations, int& count, char comment) {
  count = 0;
  zero_all(values);
  zero_all(deviations);
  Key_Hit hit;
  if (!find_key(lines, first_line, last_line, keyword, comment, hit)) return;
  init_err_string();
  getnum_std(hit.rest_lower, values, deviations, count);
  if (!String_Error) first_line = hit.line;
}

}  // namespace KSX_String_Utilities
