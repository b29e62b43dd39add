// The microstructure file layouts: WHP/ASS, TVMIC, IPC and the sequential .mic file.
#include <cmath>
#include <limits>

#include "patterns/ksx_layout_columns.h"
#include "patterns/ksx_layout_microstructure.h"

namespace KSX_Pattern_Layouts {

namespace {

// The line as a record of width characters.
std::string_view record(std::string_view line, std::size_t width) { return line.substr(0, width); }

// The columns of a first line as the program counts them: the fields separated by blanks (a comma
// does not separate), counted after the line's last double quote when it holds one.
std::size_t blank_fields(std::string_view line) {
  const std::size_t quote = line.rfind('"');
  if (quote != std::string_view::npos) line = line.substr(quote + 1);
  return count_blank_fields(line);
}

// A Miller index written as a real: the nearest integer, kept within the int range.
int index_of(double v) {
  constexpr double top = std::numeric_limits<int>::max();
  if (v >= top) return std::numeric_limits<int>::max();
  if (v <= -top) return -std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(v));
}

// The first n items of the line as finite reals. Every value of a WHP or ASS line is kept: an
// infinity or NaN there would be a point of no number in the plot (a plainly wrong result).
bool first_reals(std::string_view line, std::size_t n, double* v) {
  return scan_reals(line, std::span<double>(v, n)).count == n;
}

// The point of a line's values: x and y at their indices, h, k, l from index h on (with hkl).
void add_point(Mic_List& list, const double* v, std::size_t x, std::size_t y, std::size_t h) {
  Mic_Point p{v[x], v[y]};
  if (list.hkl) {
    p.h = index_of(v[h]);
    p.k = index_of(v[h + 1]);
    p.l = index_of(v[h + 2]);
  }
  list.points.push_back(p);
}

bool is_seq_heading(std::string_view line) {
  return left_adjusted(line).substr(0, Seq_Mic_Heading.size()) == Seq_Mic_Heading;
}

// The words of a line, separated by blanks and tabs only. A tab separates too: kept within a
// word, it would join two values and move every word after it, and the size or strain taken
// would be another column's (a plainly wrong result).
std::size_t words_of(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const std::size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back(line.substr(b, i - b));
  }
  return words.size();
}

}  // namespace

bool read_whp_ass(Line_Source& source, Mic_List& list, Layout_Failure& failure) {
  std::string_view raw;
  std::size_t cols = 0;
  if (source.next(raw)) {
    cols = blank_fields(record(raw, 132));
    source.back();
  }
  return read_whp_ass_points(source, cols, list, failure);
}

bool read_whp_ass_points(Line_Source& source, std::size_t cols, Mic_List& list, Layout_Failure& failure) {
  list = Mic_List{};
  if (cols != 2 && cols != 5) return fail(failure, Failure_Code::Bad_Layout, source.line_number() + 1, "columns");
  list.hkl = cols == 5;
  std::string_view raw;
  while (source.next(raw)) {
    const std::string_view line = left_adjusted(record(raw, 132));
    // The comment lines of a data file: blank, "!" or "#" first, or "REM" in any case.
    if (line.find_first_not_of(' ') == std::string_view::npos || line[0] == '!' || line[0] == '#' ||
        starts_with_nocase(line, "REM"))
      continue;
    double v[5] = {};
    // A line with fewer numbers than the first one is refused: read on into the next line, as a
    // free-format read does, its point would take its y from that line and drop the rest of it,
    // and the load would end as a success with a point that is not in the file.
    // The values are read from the whole line, as a free-format read takes them: only the first
    // line and the comment test see 132 characters.
    if (!first_reals(raw, cols, v)) return fail(failure, Failure_Code::Bad_Value, source.line_number(), "values");
    add_point(list, v, 0, 1, 2);
  }
  return true;
}

bool read_tvmic(Line_Source& source, Mic_List& list, Layout_Failure& failure) {
  list = Mic_List{};
  list.hkl = true;
  struct Field {
    const char* key;
    std::size_t column, width;
    int decimals;  // -1: an integer field
  };
  // Every field of the line is read, also those the plot does not use: a field that holds no
  // number makes the line unreadable. An infinity or NaN reads all the same (an apparent size
  // without size broadening), except in s and beta, the point's own values, where it would be a
  // point of no number in the plot (a plainly wrong result).
  static constexpr Field fields[] = {
      {"s", 1, 10, 4},          {"HGo", 11, 10, 4},     {"HGi", 21, 10, 4},      {"HLo", 31, 10, 4},
      {"HLi", 41, 10, 4},       {"betaG", 51, 10, 4},   {"betaL", 61, 10, 4},    {"beta", 71, 10, 4},
      {"betaVo", 81, 10, 4},    {"App-size", 91, 10, 2}, {"Max-strain", 101, 10, 4}, {"h", 111, 6, -1},
      {"k", 117, 6, -1},        {"l", 123, 6, -1},       {"twotheta", 131, 8, 4}, {"HpVo", 139, 8, 4},
      {"eta", 147, 8, 4},       {"Icalc", 155, 10, 2},  {"Iobs", 165, 10, 2},    {"Beta_TCH", 175, 10, 4}};
  constexpr std::size_t n_fields = sizeof fields / sizeof fields[0];
  std::string_view raw;
  while (source.next(raw)) {
    const std::string_view line = record(raw, 256);
    double v[n_fields] = {};
    for (std::size_t f = 0; f < n_fields; ++f) {
      // h, k and l are integer fields: a decimal point or an exponent in them does not read.
      if (fields[f].decimals < 0) {
        long long n = 0;
        if (!fixed_int(line, fields[f].column, fields[f].width, n) || n < std::numeric_limits<int>::min() ||
            n > std::numeric_limits<int>::max())
          return fail(failure, Failure_Code::Bad_Value, source.line_number(), fields[f].key);
        v[f] = static_cast<double>(n);
      } else if (const Scan s = fixed_real(line, fields[f].column, fields[f].width, fields[f].decimals, v[f]);
                 s == Scan::Not_Number || (s == Scan::Not_Finite && (f == 0 || f == 7))) {
        return fail(failure, Failure_Code::Bad_Value, source.line_number(), fields[f].key);
      }
    }
    if (v[0] < Mic_Store_Eps) break;
    const double point[5] = {v[0], v[7], v[11], v[12], v[13]};
    add_point(list, point, 0, 1, 2);
  }
  return true;
}

bool read_ipc(Line_Source& source, Mic_List& list, Layout_Failure& failure) {
  list = Mic_List{};
  std::string_view raw;
  if (!source.next(raw)) return true;  // nothing after the comments: no point
  list.hkl = blank_fields(record(raw, 256)) == 22;
  source.back();
  const std::size_t want = list.hkl ? 22 : 19;
  while (source.next(raw)) {
    const std::string_view line = record(raw, 256);
    if (trimmed(line).empty()) break;
    // The numbers are read in their order: an item that is no number fails the line before a
    // line of too few numbers ends the data. An infinity or NaN reads all the same, except in d*,
    // Beta* and h, k, l, the point's own values, where it would be a point of no number in the
    // plot (a plainly wrong result).
    constexpr std::uint64_t kept = 1u << 1 | 1u << 14 | 0b111u << 19;
    double v[22] = {};
    const Items_Read got = scan_reals(line, std::span<double>(v, want), kept);
    if (got.count < want && got.status == Scan::OK) break;
    if (got.count < want) return fail(failure, Failure_Code::Bad_Value, source.line_number(), "values");
    if (v[1] < Mic_Store_Eps) break;
    add_point(list, v, 1, 14, 19);
  }
  return true;
}

bool read_seq_mic_reflections(Line_Source& source, std::vector<std::array<int, 3>>& hkl, Layout_Failure& failure) {
  hkl.clear();
  std::string_view raw;
  bool found = false;
  while (!found && source.next(raw)) found = is_seq_heading(record(raw, 256));
  if (!found) return fail(failure, Failure_Code::Missing_Key, source.line_number() + 1, "heading");
  while (source.next(raw)) {
    const std::string_view line = record(raw, 256);
    if (line.find_first_not_of(' ') == std::string_view::npos) break;
    std::array<int, 3> r{};
    for (std::size_t c = 0; c < 3; ++c) {
      long long v = 0;
      if (fixed_int(line, 111 + 6 * c, 6, v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        r[c] = static_cast<int>(v);
    }
    hkl.push_back(r);
  }
  return true;
}

bool read_seq_mic_values(Line_Source& source, int reflections, int reflection, Mic_Quantity quantity,
                         std::vector<double>& values, Layout_Failure& failure) {
  values.clear();
  const std::string_view key = "Number of data files:";
  std::string_view raw;
  if (!source.next(raw) || !source.next(raw)) return fail(failure, Failure_Code::End_Of_File, source.line_number() + 1, std::string(key));
  const std::string_view line2 = record(raw, 256);
  if (line2.find(key) == std::string_view::npos) return fail(failure, Failure_Code::Missing_Key, source.line_number(), std::string(key));
  std::string_view rest = line2.substr(line2.find(':') + 1), item;
  int n = 0;
  if (!next_item(rest, item) || !scan_int(item, n) || n < 0)
    return fail(failure, Failure_Code::Bad_Value, source.line_number(), std::string(key));
  if (n > 0 && (reflection < 1 || reflection > reflections)) return fail(failure, Failure_Code::Bad_Value, 0, "reflection");
  const std::size_t word = quantity == Mic_Quantity::Max_Strain ? 10 : 9;
  std::vector<std::string_view> words;
  for (int j = 1; j <= n; ++j) {
    bool found = false;
    while (!found && source.next(raw)) found = is_seq_heading(record(raw, 256));
    if (!found) return fail(failure, Failure_Code::End_Of_File, source.line_number() + 1, "heading");
    double value = 0.0;
    for (int r = 1; r <= reflections; ++r) {
      if (!source.next(raw)) return fail(failure, Failure_Code::End_Of_File, source.line_number() + 1, "reflection");
      if (r != reflection) continue;
      if (words_of(record(raw, 256), words) <= word || scan_real(words[word], value) != Scan::OK)
        return fail(failure, Failure_Code::Bad_Value, source.line_number(), "word");
    }
    values.push_back(value);
  }
  return true;
}

}  // namespace KSX_Pattern_Layouts
