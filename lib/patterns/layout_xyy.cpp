#include "patterns/ksx_layout_xyy.h"

namespace KSX_Pattern_Layouts {
namespace {

// A field as its first 16 characters, without the blanks around them.
std::string_view field16(std::string_view f) {
  f = left_adjusted(f.substr(0, 16));
  const std::size_t e = f.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : f.substr(0, e + 1);
}

// The line cut into fields at its first fields - 1 tabs (the last field keeps any further tab);
// fields past the end of the line are empty.
void split_tabs(std::string_view line, std::size_t fields, std::vector<std::string_view>& out) {
  out.clear();
  bool ended = false;
  for (std::size_t k = 0; k < fields; ++k) {
    if (ended) {
      out.emplace_back();
      continue;
    }
    const std::size_t tab = k + 1 < fields ? line.find('\t') : std::string_view::npos;
    if (tab == std::string_view::npos) {
      out.push_back(line);
      ended = true;
    } else {
      out.push_back(line.substr(0, tab));
      line.remove_prefix(tab + 1);
    }
  }
}

// A field is read as one free-format number: its first item (up to a blank, comma or tab);
// what follows that item in the field is not read.
bool value(std::string_view field, double& v, int line, Layout_Failure& failure) {
  std::string_view rest = field, item;
  const Scan s = next_item(rest, item) ? scan_real(item, v) : Scan::Not_Number;
  if (s == Scan::OK) return true;
  return fail(failure, s == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value, line, "value",
              std::string(field));
}

}  // namespace

bool read_xyy(Line_Source& source, Xyy_Table& table, const Xyy_Options& options) {
  table = Xyy_Table();
  Layout_Failure& failure = table.failure;
  std::string_view line;
  auto next = [&]() {
    if (!source.next(line)) return false;
    if (line.size() > options.line_width) line = line.substr(0, options.line_width);
    return true;
  };

  // The title line, after the comments.
  for (;;) {
    if (!next()) return fail(failure, Failure_Code::End_Of_File, source.line_number() + 1, "titles");
    line = left_adjusted(line);
    if (!line.empty() && line[0] == '!' && line.find('\t') == std::string_view::npos) continue;
    break;
  }
  if (!line.empty() && line[0] == '!') line.remove_prefix(1);
  std::size_t columns = 1;
  for (char c : line) columns += c == '\t';
  std::vector<std::string_view> f;
  split_tabs(line, columns, f);
  std::vector<bool> sigma_column;
  for (std::string_view t : f) {
    table.titles.emplace_back(field16(t));
    sigma_column.push_back(starts_with_nocase(table.titles.back(), "sig("));
    table.any_sigma = table.any_sigma || sigma_column.back();
  }

  // The data lines.
  std::size_t previous = 0;
  while (next()) {
    // Every line after the titles is a data line: a blank one is a line without intensity.
    const int at = source.line_number();
    split_tabs(line, columns, f);
    std::size_t col = 0;  // counted from 1
    for (std::size_t c = 2; c <= columns && !col; ++c)
      if (!field16(f[c - 1]).empty()) col = c;
    if (!col) return fail(failure, Failure_Code::Bad_Layout, at, "intensity");
    double x = 0.0, y = 0.0, s = 0.0;
    if (!value(field16(f[0]), x, at, failure) || !value(field16(f[col - 1]), y, at, failure)) return false;
    const bool with_sigma = col < columns && sigma_column[col];
    if (with_sigma) {
      const std::string_view t = field16(f[col]);
      if (!t.empty() && !value(t, s, at, failure)) return false;
    }
    if (col != previous) {
      previous = col;
      Xyy_Pattern p;
      p.label = table.titles[col - 1];
      p.column = static_cast<int>(col);
      p.has_sigma = with_sigma;
      table.patterns.push_back(std::move(p));
    }
    Xyy_Pattern& p = table.patterns.back();
    p.x.push_back(x);
    p.y.push_back(y);
    p.esd.push_back(s);
    p.lines.push_back(at);
  }
  if (table.patterns.empty()) return fail(failure, Failure_Code::Too_Few_Points, 0, "data");
  return true;
}

}  // namespace KSX_Pattern_Layouts
