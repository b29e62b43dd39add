// Resources of a windowed program (menus, dialogs, string tables), read at start-up from a
// plain text file of ours (format in platform/DESIGN.md), and the field stores of dialogs.
//
// A dialog's Dialog_Store holds the values of its fields: the program reads and writes them,
// the backend shows them and writes back what the user changed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dialog_parts.h"
#include "platform/core/grid.h"
#include "platform/core/toolbar.h"

namespace platform {

enum class Field_Kind {
  Label, Group, Text, Integer, Real, Check, Radio, Option, List, Trackbar, Progress, Picture,
  Grid, Tab, Tree, Button
};

// Field states, as the kit numbers them: 0 disabled, 1 enabled, 2 read-only, 3 hidden.
inline constexpr int Field_Disabled = 0;
inline constexpr int Field_Enabled = 1;
inline constexpr int Field_Read_Only = 2;
inline constexpr int Field_Hidden = 3;

struct Field {
  int id = 0;
  Field_Kind kind = Field_Kind::Label;
  std::string text;        // caption, or the value of a text field
  int int_value = 0;       // integer, check (0/1), radio (1 = on), option/list/tab (1-based choice), trackbar, progress
  double real_value = 0;   // real field
  // A real field with a format whose typed text is not a number when the dialog closed: its value
  // stays the one it held before.
  bool real_unreadable = false;
  std::optional<double> low, high;  // range
  std::string format;      // real or integer display format
  bool spin = false;
  bool default_button = false;
  int state = Field_Enabled;
  int group = 0;           // radio group number
  std::vector<std::string> items;   // option and list boxes
  int page = 0;            // tab: the child dialog of the page
  int columns = 0;         // grid
  std::vector<std::vector<std::string>> cells;  // grid cells, [row][column]
  int x = 0, y = 0, width = 0, height = 0;      // dialog units
  Grid_Layout grid;        // grid: columns, row labels, cell states and colours
  Field_Parts parts;       // tab pages, tree nodes, colours, steps, picture
  std::string font_name;   // "font NAME SIZE [bold]": the field's own font (empty: the dialog's)
  int font_size = 0;
  bool font_bold = false;
  double real_step = 0;    // "step X" of a real spinner (0: the kit's default)
  int max_length = 0;      // "length N" of a text field: at most N characters (0: no limit)
  bool multi_line = false; // "multiline": a text field of several lines (ended by "\n")
};

struct Dialog_Store {
  int id = 0;
  std::string caption;
  int width = 0, height = 0;
  int font_size = 0;
  std::string font;
  std::vector<Field> fields;
  int owner = 0;  // the window it belongs to (WDialogLoadOwner; 0 the program's)
  int pane = 0;   // the window whose left pane it fills (WDialogShowInPane; 0 none)
  bool main_bar = false;  // a bar across the top of the main window (WDialogShowInMainWindow)
  // Where a modeless dialog was last asked to appear on the screen (pixels; -1 the toolkit's
  // own placement).
  int screen_x = -1, screen_y = -1;

  Field* field(int field_id);
  const Field* field(int field_id) const;
};

struct Menu_Item {
  int id = 0;               // 0 for a separator; a popup's own command number when it has one
  std::string text;         // blank for a separator
  std::string status;       // status-bar text
  bool checked = false;
  bool greyed = false;
  std::vector<Menu_Item> items;  // a popup's items
  bool popup = false;
  std::string key;          // accelerator, as "Ctrl+O"
};

struct Menu {
  int id = 0;
  std::vector<Menu_Item> items;
  Menu_Item* item(int item_id);
};

struct Resource_Set {
  std::map<int, Menu> menus;
  std::map<int, Dialog_Store> dialogs;
  std::map<int, std::string> strings;  // the plain "strings" block (table 0)
  std::map<int, std::map<int, std::string>> string_tables;  // "strings ID" blocks, ID > 0
  std::map<int, Toolbar> toolbars;
  std::map<int, Image_Source> bitmaps;         // "bitmaps" blocks, by resource number
  std::map<std::string, Image_Source> icons;   // "icons" blocks, by number or lower-case name
};

// Error state of the resource reader: the message names the file and the line.
inline bool Resource_Error = false;
inline std::string Resource_Error_Text;

// Parses text (named name in messages) into set, adding to what it holds. False on an error.
bool parse_resources(const std::string& text, const std::string& name, Resource_Set& set);
// Reads and parses the file at path.
bool load_resources(const std::string& path, Resource_Set& set);

// The program's resources, loaded at its start.
inline Resource_Set Resources;

// Finds the resource file name (find_resource_file) and loads it into Resources; false with
// the error state set when it is missing or wrong.
bool load_program_resources(const std::string& name);

}  // namespace platform
