/*
 * Keeps a grid field's cells, row labels, styles and columns in step, and converts between cell
 * text and numbers. Callers count rows and columns from 1, while the vectors count from 0, so the
 * accessors check the position and then subtract one. They index labels and styles by the size of
 * the cells, which holds only after grid_normalise has run; changing the rows or columns runs it
 * again. Text meant for a cell is either accepted or refused by cell_value_for, or pulled into the
 * column's limits by column_put_text.
 */
#include "platform/core/grid.h"

#include <charconv>
#include <cstdio>

#include "platform/core/resources.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace platform {

namespace {

std::string strip(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool in_grid(const Field& f, int column, int row) {
  return row >= 1 && row <= grid_rows(f) && column >= 1 && column <= grid_columns(f);
}

// Both limits are inclusive, and an unset one does not restrict.
bool in_range(const Grid_Column& c, double v) { return (!c.low || v >= *c.low) && (!c.high || v <= *c.high); }

}  // namespace

void grid_normalise(Field& f) {
  Grid_Layout& g = f.grid;
  // Columns only grow here: a smaller f.columns is raised to the number of columns present.
  if (g.columns.size() < static_cast<std::size_t>(std::max(0, f.columns))) g.columns.resize(f.columns);
  // Filled from the columns while still empty, so later column changes can pick from the first
  // layout.
  if (g.templates.empty()) g.templates = g.columns;
  f.columns = static_cast<int>(g.columns.size());
  g.row_labels.resize(f.cells.size());
  g.styles.resize(f.cells.size());
  for (std::size_t r = 0; r < f.cells.size(); ++r) {
    f.cells[r].resize(g.columns.size());
    g.styles[r].resize(g.columns.size());
  }
}

int grid_rows(const Field& f) { return static_cast<int>(f.cells.size()); }
int grid_columns(const Field& f) { return static_cast<int>(f.grid.columns.size()); }

void grid_set_rows(Field& f, int rows) {
  f.cells.resize(static_cast<std::size_t>(std::max(0, rows)));
  grid_normalise(f);
}

void grid_set_columns(Field& f, int count, const std::vector<int>& list) {
  Grid_Layout& g = f.grid;
  std::vector<Grid_Column> cols(static_cast<std::size_t>(std::max(0, count)));
  for (std::size_t j = 0; j < cols.size(); ++j) {
    // The list names a template for each position, and positions past its end take the template of
    // their own number. With count 3 and list {2}, the columns come from templates 2, 2 and 3; a
    // number outside the templates leaves a default column.
    const int t = j < list.size() ? list[j] : static_cast<int>(j) + 1;
    if (t >= 1 && t <= static_cast<int>(g.templates.size())) cols[j] = g.templates[t - 1];
  }
  g.columns = std::move(cols);
  f.columns = count;
  grid_normalise(f);
}

bool grid_delete_rows(Field& f, int row, int count) {
  if (row < 1 || row > grid_rows(f) || count < 1) return false;
  // The end is clipped to the last row: with 5 rows, row 4 and count 10 give a = 3 and b = 5,
  // which removes rows 4 and 5. The same range leaves all three vectors, so labels and styles stay
  // with their rows.
  const std::size_t a = row - 1, b = std::min<std::size_t>(f.cells.size(), a + count);
  f.cells.erase(f.cells.begin() + a, f.cells.begin() + b);
  f.grid.row_labels.erase(f.grid.row_labels.begin() + a, f.grid.row_labels.begin() + b);
  f.grid.styles.erase(f.grid.styles.begin() + a, f.grid.styles.begin() + b);
  return true;
}

bool grid_label_row(Field& f, int row, const std::string& label) {
  if (row < 1 || row > grid_rows(f)) return false;
  f.grid.row_labels[row - 1] = label;
  return true;
}

bool grid_label_column(Field& f, int column, const std::string& label) {
  if (column < 1 || column > grid_columns(f)) return false;
  f.grid.columns[column - 1].label = label;
  return true;
}

bool grid_column_state(Field& f, int column, int state) {
  if (column < 1 || column > grid_columns(f)) return false;
  f.grid.columns[column - 1].state = state;
  // Clears the cells' own states, which would otherwise override the new column state in
  // grid_state_of.
  for (auto& row : f.grid.styles) row[column - 1].state = -1;
  return true;
}

bool grid_cell_state(Field& f, int column, int row, int state) {
  if (!in_grid(f, column, row)) return false;
  f.grid.styles[row - 1][column - 1].state = state;
  return true;
}

int grid_state_of(const Field& f, int column, int row) {
  if (!in_grid(f, column, row)) return -1;
  // A field that is not enabled overrides its cells; after that a cell's own state wins, and a
  // negative one defers to the column.
  if (f.state != Field_Enabled) return f.state;
  const int own = f.grid.styles[row - 1][column - 1].state;
  return own >= 0 ? own : f.grid.columns[column - 1].state;
}

bool grid_colour_cell(Field& f, int column, int row, int fore, int back) {
  if (!in_grid(f, column, row)) return false;
  Cell_Style& s = f.grid.styles[row - 1][column - 1];
  s.fore = fore;
  s.back = back;
  return true;
}

// The pointer goes straight into the field's storage, so a change of rows or columns can
// invalidate it.
std::string* grid_cell(Field& f, int column, int row) {
  return in_grid(f, column, row) ? &f.cells[row - 1][column - 1] : nullptr;
}

const std::string* grid_cell(const Field& f, int column, int row) {
  return in_grid(f, column, row) ? &f.cells[row - 1][column - 1] : nullptr;
}

const Grid_Column* grid_column(const Field& f, int column) {
  return column >= 1 && column <= grid_columns(f) ? &f.grid.columns[column - 1] : nullptr;
}

// A real written in a format shows its digits alone: the format's leading blanks only pad the
// column, and the grids' real cells and the real fields shown in a format (the programs' tables
// and settings dialogs) show their numbers so. A program that wants the padded text puts it as a
// text, which every text field and text cell shows as set.
std::string real_cell_text(double value, const std::string& format) {
  if (!strip(format).empty()) {
    std::string s = fixfmt::write(format, value);
    // Read right after the write; a format that fails falls through to the plain form below, with
    // up to ten significant digits, where 2.0 becomes "2".
    if (!fixfmt::Format_Error) return strip(s);
  }
  char b[40];
  std::snprintf(b, sizeof b, "%.10g", value);
  return b;
}

std::string real_field_text(const Field& f) {
  // The resources give a field's format without its parentheses ("F12.4").
  const std::string format = strip(f.format);
  // The empty test must come first, as front() needs a character. "F12.4" is wrapped to "(F12.4)",
  // while a format already in parentheses passes unchanged.
  if (format.empty() || format.front() == '(') return real_cell_text(f.real_value, format);
  return real_cell_text(f.real_value, "(" + format + ")");
}

std::optional<double> cell_real(const std::string& text) {
  double v = 0;
  if (!fixfmt::parse_free_real(strip(text), v)) return std::nullopt;
  return v;
}

std::optional<int> cell_integer(const std::string& text) { return number_words::whole_int(strip(text)); }

// Returns the text to store, or nullopt to refuse the input. Blank input empties a real or integer
// cell whatever its limits. A real keeps its digits as typed, without outer blanks, whereas whole
// numbers are rewritten from the parsed value.
std::optional<std::string> cell_value_for(const Grid_Column& column, const std::string& text) {
  switch (column.kind) {
    case Cell_Kind::String: return text;
    case Cell_Kind::Real:
      if (strip(text).empty()) return std::string();
      if (auto v = cell_real(text); v && in_range(column, *v)) return strip(text);
      return std::nullopt;
    case Cell_Kind::Integer:
      if (strip(text).empty()) return std::string();
      if (auto v = cell_integer(text); v && in_range(column, *v)) return std::to_string(*v);
      return std::nullopt;
    case Cell_Kind::Check: {
      const std::optional<int> v = cell_integer(text);
      if (v && (*v == 0 || *v == 1)) return std::to_string(*v);
      return std::nullopt;
    }
    case Cell_Kind::Option: {
      const std::optional<int> v = cell_integer(text);
      // Zero is accepted besides the item numbers, so three items allow 0 to 3.
      if (v && *v >= 0 && *v <= static_cast<int>(column.items.size())) return std::to_string(*v);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

double column_clamp(const Grid_Column& column, double value) {
  if (column.low && value < *column.low) value = *column.low;
  if (column.high && value > *column.high) value = *column.high;
  return value;
}

// Only a number outside the limits is replaced: with limits 1 to 10, "12" becomes "10". Text that
// does not parse, or is already in range, comes back exactly as given, blanks included.
std::string column_put_text(const Grid_Column& column, const std::string& text) {
  if (column.kind == Cell_Kind::Integer) {
    if (auto v = cell_integer(text); v && !in_range(column, *v))
      return std::to_string(static_cast<int>(column_clamp(column, *v)));
  } else if (column.kind == Cell_Kind::Real) {
    if (auto v = cell_real(text); v && !in_range(column, *v)) return real_cell_text(column_clamp(column, *v));
  }
  return text;
}

}  // namespace platform
