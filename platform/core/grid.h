// Grids of dialogs: the layout that goes with the cell texts of a grid field (column kinds and
// headings, row labels, cell states and colours) and the cell operations on it. Columns and
// rows count from 1 here, as the programs number them; a cell's value is its text (a check
// cell "1" or "0", an option cell the 1-based choice).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Field;

enum class Cell_Kind { String, Integer, Real, Check, Option };

struct Grid_Column {
  Cell_Kind kind = Cell_Kind::String;
  std::string label;
  std::vector<std::string> items;  // an option column's choices
  int state = 1;                   // a field state (Field_Enabled ...)
  std::optional<double> low, high; // a number column's range
  double step = 0;                 // its spinner's step (0: the kit's default)
  bool spin = false;               // edited with spinner buttons
};

// What a single cell sets for itself; -1 leaves it to the column (state) or the kit (colours).
struct Cell_Style {
  int state = -1;
  int fore = -1;  // text colour, red in the lowest byte
  int back = -1;  // background colour
};

struct Grid_Layout {
  std::vector<Grid_Column> templates;  // the columns as the resource gives them
  std::vector<Grid_Column> columns;    // the columns shown now
  std::vector<std::string> row_labels;
  std::vector<std::vector<Cell_Style>> styles;  // [row][column]
};

// Brings cells, styles and row labels of a grid field in line with its row and column counts.
void grid_normalise(Field& f);
int grid_rows(const Field& f);
int grid_columns(const Field& f);
void grid_set_rows(Field& f, int rows);
// Sets the number of columns; column j takes the kind, heading and choices of template column
// list[j-1] (column j when the list is short; a string column beyond the templates).
void grid_set_columns(Field& f, int count, const std::vector<int>& list = {});
bool grid_delete_rows(Field& f, int row, int count);
bool grid_label_row(Field& f, int row, const std::string& label);
bool grid_label_column(Field& f, int column, const std::string& label);
// A column's state; it replaces what single cells of the column set before.
bool grid_column_state(Field& f, int column, int state);
bool grid_cell_state(Field& f, int column, int row, int state);
// The state a cell has: the grid's own state when that is not enabled, else the cell's, else
// its column's. -1 for a cell that does not exist.
int grid_state_of(const Field& f, int column, int row);
bool grid_colour_cell(Field& f, int column, int row, int fore, int back);
std::string* grid_cell(Field& f, int column, int row);
const std::string* grid_cell(const Field& f, int column, int row);
const Grid_Column* grid_column(const Field& f, int column);

// Cell values as texts and back. A real is written with a classic format such as "(f10.5)"
// (blanks around it removed), or shortest when format is blank or cannot be used.
std::string real_cell_text(double value, const std::string& format = "");
// The text a real field shows: its value in the field's format (as real_cell_text).
std::string real_field_text(const Field& f);
std::optional<double> cell_real(const std::string& text);
std::optional<int> cell_integer(const std::string& text);
// Whether text fits a cell of column (a number for number cells, 0/1 for check cells, a choice
// for option cells); the text as it is to be stored, or nullopt.
std::optional<std::string> cell_value_for(const Grid_Column& column, const std::string& text);
// A number of a number column brought into the column's range (unchanged without one).
double column_clamp(const Grid_Column& column, double value);
// What a program puts into a cell of column: a number outside the column's range is clamped
// into it, anything else is kept as it is.
std::string column_put_text(const Grid_Column& column, const std::string& text);

}  // namespace platform
