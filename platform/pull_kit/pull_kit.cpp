#include "platform/pull_kit/pull_kit.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace pull_kit {

using namespace platform;

namespace {

struct Kit_State {
  int current_window = 0;
  int exit_button = 0;
  int confirmed = 0;
  int selected_dialog = 0;
};

Kit_State kit;
int kit_error = 0;  // the last error of a grid read (InfoError)

Window& current() {
  Window* w = window(kit.current_window);
  if (!w) {
    // Drawing or text before the window exists goes to a main window of default size.
    Window m;
    m.kind = Window_Kind::Main;
    open_window(m);
    kit.current_window = 0;
    w = window(0);
  }
  return *w;
}

Field* field_of(int id) {
  Dialog_Store* d = Current_Dialog();
  return d ? d->field(id) : nullptr;
}

void field_put(Field& f) {
  if (backend().field_changed) backend().field_changed(*Current_Dialog(), f);
}

}  // namespace

void WMessageBox(int buttons, int icon, int default_button, const std::string& message, const std::string& title) {
  Box_Request r{buttons, icon, default_button, message, title};
  kit.exit_button = backend().message_box ? backend().message_box(r) : Answer_Yes;
}

int WInfoDialog(int item) {
  if (item == Exit_Button) return kit.exit_button;
  if (item == Exit_Confirmed) return kit.confirmed;
  return 0;
}

int WInfoScreen(int item) {
  const auto [w, h] = backend().screen_size ? backend().screen_size() : std::pair<int, int>{1024, 768};
  return item == 1 ? w : item == 2 ? h : 0;
}

void WindowOpen(const std::string& title, int width, int height, int menu) {
  Window w;
  w.kind = Window_Kind::Main;
  w.title = title;
  w.width = width;
  w.height = height;
  w.menu = menu;
  open_window(w);
  kit.current_window = 0;
}

void WindowOpenChild(int& handle, const Child_Window& spec) {
  Window w;
  w.kind = Window_Kind::Child;
  w.title = spec.title;
  w.x = spec.x, w.y = spec.y, w.width = spec.width, w.height = spec.height;
  handle = open_window(w);
  kit.current_window = handle;
}

void WindowCloseChild(int handle) {
  close_window(handle);
  if (kit.current_window == handle) kit.current_window = 0;
}

void WindowSelect(int handle) { kit.current_window = handle; }

int Current_Window() { return kit.current_window; }

void WindowSplit(int& upper, int& lower) {
  Window a;
  a.kind = Window_Kind::Pane;
  a.parent = 0;
  a.title = "upper";
  upper = open_window(a);
  Window b = a;
  b.title = "lower";
  lower = open_window(b);
}

void WEditFile(const std::string& file, int flags, int font, int option) {
  Window& w = current();
  w.editor = true;
  w.editor_flags = flags;
  w.editor_font = font;
  w.editor_option = option;
  w.text.clear();
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    w.text = s.str();
  }
  changed(w.handle, Change::Text);
}

int WInfoEditor(int handle, int item) {
  Window* w = window(handle);
  if (!w || item != Editor_Text_Length) return 0;
  return static_cast<int>(w->text.size());
}

void WEditPutTextPart(const std::string& text, int position) {
  Window& w = current();
  std::size_t at = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
  if (at > w.text.size()) at = w.text.size();
  w.text.insert(at, text);
  changed(w.handle, Change::Text);
}

void WMenu(int menu_id) {
  Window& w = current();
  w.menu = menu_id;
  changed(w.handle, Change::Menu);
}

void WMenuSetState(int item, int type, int value) {
  for (auto& [id, menu] : Resources.menus) {
    if (Menu_Item* m = menu.item(item)) {
      if (type == 2) m->checked = value != 0;
      if (type == 1) m->greyed = value == 0;
    }
  }
  if (type == 2) set_toolbar_button(item, Button_State::Checked, value != 0);
  if (type == 1) set_toolbar_button(item, Button_State::Greyed, value == 0);
  changed(0, Change::Menu);
}

void WMessage(int& type, Win_Message& message) {
  // Messages of a type switched off (a mouse move reported by the toolkit, say) are not the
  // program's: the wait goes on.
  Event e;
  do e = backend().wait_event ? backend().wait_event() : Event{Event_Close_Request};
  while (!message_enabled(e.type));
  type = e.type;
  message = Win_Message{e.value,  e.window,   e.x,           e.y,      e.value2,      e.dialog,
                        e.field,  e.column_left, e.row_left, e.column_entered, e.row_entered};
}

void WSelectFile(const std::string& filter, int flags, std::string& name, const std::string& title, bool save) {
  File_Request r;
  r.filter = filter;
  r.flags = flags;
  r.name = name;
  r.title = title;
  r.save = save;
  std::optional<std::string> chosen = backend().select_file ? backend().select_file(r) : std::nullopt;
  kit.confirmed = chosen ? 1 : 0;
  if (chosen) name = *chosen;
}

void WSelectDir(int flags, std::string& name, const std::string& title) {
  File_Request r;
  r.flags = flags;
  r.name = name;
  r.title = title;
  r.folder = true;
  std::optional<std::string> chosen = backend().select_file ? backend().select_file(r) : std::nullopt;
  kit.confirmed = chosen ? 1 : 0;
  if (chosen) name = *chosen;
}

bool WDialogLoad(int id) {
  if (!load_dialog(id)) return false;
  kit.selected_dialog = id;
  return true;
}

void WDialogSelect(int id) { kit.selected_dialog = id; }

Dialog_Store* Current_Dialog() { return loaded_dialog(kit.selected_dialog); }

void WDialogShow(int, int, int, int type) {
  Dialog_Store* d = Current_Dialog();
  if (!d) return;
  if (type == Modeless || type == Semi_Modeless) {
    // Shown again while open: it stays as it is.
    if (Open_Dialogs.count(d->id)) return;
    Open_Dialogs[d->id] = type;
    if (backend().show_dialog) backend().show_dialog(*d, type);
    return;
  }
  kit.exit_button = backend().run_dialog ? backend().run_dialog(*d) : 0;
}

void WDialogUnload(int id) {
  const int which = id == 0 ? kit.selected_dialog : id;
  unload_dialog(which);
  if (!loaded_dialog(kit.selected_dialog)) kit.selected_dialog = 0;
}

void WDialogPutString(int field, const std::string& value) {
  if (Field* f = field_of(field)) {
    f->text = value;
    field_put(*f);
  }
}

void WDialogGetString(int field, std::string& value) {
  if (Field* f = field_of(field)) value = f->text;
}

void WDialogPutInteger(int field, int value) {
  if (Field* f = field_of(field)) {
    f->int_value = value;
    field_put(*f);
  }
}

void WDialogGetInteger(int field, int& value) {
  if (Field* f = field_of(field)) value = f->int_value;
}

void WDialogPutReal(int field, double value) {
  if (Field* f = field_of(field)) {
    f->real_value = value;
    field_put(*f);
  }
}

void WDialogGetReal(int field, double& value) {
  if (Field* f = field_of(field)) value = f->real_value;
}

void WDialogPutCheckBox(int field, int value) { WDialogPutInteger(field, value != 0 ? 1 : 0); }

void WDialogGetCheckBox(int field, int& value) { WDialogGetInteger(field, value); }

void WDialogFieldState(int field, int state) {
  if (Field* f = field_of(field)) {
    f->state = state;
    field_put(*f);
  }
}

void IGrUnits(double x0, double y0, double x1, double y1) { current().drawing.set_units(x0, y0, x1, y1); }
void IGrColour(int rgb) { current().drawing.colour = rgb; }
void IGrPlotMode(int mode) { current().drawing.xor_mode = mode == 3; }
void IGrFillPattern(int style) { current().drawing.filled = style != 0; }
void IGrMoveTo(double x, double y) { current().drawing.move_to(x, y); }

void IGrLineTo(double x, double y) {
  current().drawing.line_to(x, y);
  changed(current().handle, Change::Drawing);
}

void IGrRectangle(double xa, double ya, double xb, double yb) {
  current().drawing.rectangle(xa, ya, xb, yb);
  changed(current().handle, Change::Drawing);
}

void IGrCircle(double x, double y, double r) {
  current().drawing.circle(x, y, r);
  changed(current().handle, Change::Drawing);
}

void IGrCharOut(double x, double y, const std::string& text) {
  current().drawing.text(x, y, text);
  changed(current().handle, Change::Drawing);
}

void IGrClear() {
  current().drawing.clear();
  current().plot.reset();
  changed(current().handle, Change::Drawing);
}

void IPgPlot(const Plot& plot) {
  current().plot = plot;
  changed(current().handle, Change::Plot);
}

Process_Result IOsCommand(const std::vector<std::string>& argv, bool hidden, bool wait,
                          std::optional<double> timeout_seconds) {
  Process_Request r;
  r.argv = argv;
  r.hidden = hidden;
  r.wait = wait;
  r.timeout_seconds = timeout_seconds;
  return run_process(r);
}

std::string IOsVariable(const std::string& name) { return environment_variable(name); }
std::string IOsDirName() { return current_folder(); }
bool IOsDirChange(const std::string& path) { return change_folder(path); }
bool IOsCopyFile(const std::string& from, const std::string& to) { return copy_file(from, to); }
bool IOsDeleteFile(const std::string& path) { return delete_file(path); }

void Reset_Kit() {
  kit = Kit_State{};
  kit_error = 0;
  while (!Loaded_Dialogs.empty()) unload_dialog(top_dialog(Loaded_Dialogs.begin()->first));
  Open_Dialogs.clear();
  Disabled_Messages = {Event_Field_Changed, Event_Tab_Changed};
}

// Tool bars, grids, colour selector, help pages and timers.

void WMenuToolbar(int toolbar_id, int position) { show_toolbar(current().handle, position, toolbar_id); }

namespace {

Field* grid_of(int id) {
  Field* f = field_of(id);
  return f && f->kind == Field_Kind::Grid ? f : nullptr;
}

void cell_put(const Field& f, int column, int row) {
  if (backend().cell_changed) backend().cell_changed(*Current_Dialog(), f, column, row);
}

// Puts text into a cell; the kit's error when there is no such cell.
void put_cell(int field, int column, int row, const std::string& text) {
  Field* f = grid_of(field);
  std::string* c = f ? grid_cell(*f, column, row) : nullptr;
  if (!c) {
    kit_error = Error_No_Such_Cell;
    return;
  }
  *c = text;
  cell_put(*f, column, row);
}

const std::string* get_cell(int field, int column, int row) {
  Field* f = grid_of(field);
  const std::string* c = f ? grid_cell(*f, column, row) : nullptr;
  if (!c) kit_error = Error_No_Such_Cell;
  return c;
}

// Reads a number cell through read (cell_integer or cell_real); the kit's error when it holds none.
template <class T>
void get_number(int field, int column, int row, T& value, std::optional<T> (*read)(const std::string&)) {
  if (const std::string* c = get_cell(field, column, row)) {
    if (std::optional<T> v = read(*c))
      value = *v;
    else
      kit_error = Error_Cell_Not_A_Number;
  }
}

// A change of the whole grid (rows, columns, labels, states) as one cell change at 0, 0.
void grid_put(const Field& f) { cell_put(f, 0, 0); }

}  // namespace

void WGridRows(int field, int rows) {
  if (Field* f = grid_of(field)) {
    grid_set_rows(*f, rows);
    grid_put(*f);
  }
}

void WGridColumns(int field, int columns, const std::vector<int>& list) {
  if (Field* f = grid_of(field)) {
    grid_set_columns(*f, columns, list);
    grid_put(*f);
  }
}

void WGridDeleteRows(int field, int row, int count) {
  if (Field* f = grid_of(field); f && grid_delete_rows(*f, row, count)) grid_put(*f);
}

void WGridLabelRow(int field, int row, const std::string& label) {
  if (Field* f = grid_of(field); f && grid_label_row(*f, row, label)) cell_put(*f, 0, row);
}

void WGridLabelColumn(int field, int column, const std::string& label) {
  if (Field* f = grid_of(field); f && grid_label_column(*f, column, label)) cell_put(*f, column, 0);
}

void WGridState(int field, int column, int state) {
  if (Field* f = grid_of(field); f && grid_column_state(*f, column, state)) cell_put(*f, column, 0);
}

void WGridStateCell(int field, int column, int row, int state) {
  if (Field* f = grid_of(field); f && grid_cell_state(*f, column, row, state)) cell_put(*f, column, row);
}

void WGridColourCell(int field, int column, int row, int fore, int back) {
  if (Field* f = grid_of(field); f && grid_colour_cell(*f, column, row, fore, back)) cell_put(*f, column, row);
}

void WGridClearCell(int field, int column, int row) { put_cell(field, column, row, ""); }

void WGridPutCellString(int field, int column, int row, const std::string& value) {
  put_cell(field, column, row, value);
}

void WGridGetCellString(int field, int column, int row, std::string& value) {
  if (const std::string* c = get_cell(field, column, row)) value = *c;
}

void WGridPutCellInteger(int field, int column, int row, int value) {
  put_cell(field, column, row, std::to_string(value));
}

void WGridGetCellInteger(int field, int column, int row, int& value) {
  get_number(field, column, row, value, cell_integer);
}

void WGridPutCellReal(int field, int column, int row, double value, const std::string& format) {
  put_cell(field, column, row, real_cell_text(value, format));
}

void WGridGetCellReal(int field, int column, int row, double& value) { get_number(field, column, row, value, cell_real); }

void WGridPutCellCheckBox(int field, int column, int row, int value) {
  put_cell(field, column, row, value != 0 ? "1" : "0");
}

void WGridGetCellCheckBox(int field, int column, int row, int& value) {
  if (const std::string* c = get_cell(field, column, row)) value = cell_integer(*c).value_or(0) != 0 ? 1 : 0;
}

void WGridPutCellOption(int field, int column, int row, int value) {
  put_cell(field, column, row, std::to_string(value));
}

void WGridGetCellOption(int field, int column, int row, int& value) {
  if (const std::string* c = get_cell(field, column, row)) value = cell_integer(*c).value_or(0);
}

void WGridPutOptionList(int field, int column, const std::vector<std::string>& items,
                        const std::vector<int>& selections) {
  Field* f = grid_of(field);
  if (!f || column < 1 || column > grid_columns(*f)) {
    kit_error = Error_No_Such_Cell;
    return;
  }
  Grid_Column& c = f->grid.columns[column - 1];
  c.kind = Cell_Kind::Option;
  c.items = items;
  for (std::size_t r = 0; r < selections.size() && r < f->cells.size(); ++r)
    f->cells[r][column - 1] = std::to_string(selections[r]);
  grid_put(*f);
}

int WInfoGridCell(int field, int column, int row, int item) {
  Field* f = grid_of(field);
  const std::string* c = f ? grid_cell(*f, column, row) : nullptr;
  if (!c) return -1;
  if (item == Grid_Cell_Occupied) return c->find_first_not_of(' ') != std::string::npos ? 1 : 0;
  if (item == Grid_Cell_State) return grid_state_of(*f, column, row);
  return -1;
}

int WInfoGrid(int field, int item) {
  Field* f = grid_of(field);
  if (!f) return 0;
  return item == Grid_Rows ? grid_rows(*f) : item == Grid_Columns ? grid_columns(*f) : 0;
}

int InfoError(int item) {
  const int e = kit_error;
  if (item == 1) kit_error = 0;
  return e;
}

void WSelectColour(int& rgb) {
  Colour_Request r;
  r.initial = rgb;
  std::optional<int> chosen = select_colour(r);
  kit.confirmed = chosen ? 1 : 0;
  if (chosen) rgb = *chosen;
}

void WHelpFile(const std::string& file, const std::string& topic) { show_help(Help_Request{file, topic}); }

void WMessageTimer(int msecs, int id, int repeat) { start_timer(id, msecs, repeat != 0); }

// Dialog messages, dialog operations, tab pages and tree views.

void WMessageEnable(int type, int on) { enable_message(type, on != 0); }

void WDialogHide() {
  if (Dialog_Store* d = Current_Dialog(); d && Open_Dialogs.erase(d->id) && backend().dialog_closed)
    backend().dialog_closed(d->id);
}

namespace {
void dialog_put(const Dialog_Store& d) {
  if (backend().dialog_changed) backend().dialog_changed(d);
}

// Applies change to field id of the selected dialog and shows it.
template <class F>
void change_field(int id, F change) {
  if (Field* f = field_of(id)) {
    change(*f);
    field_put(*f);
  }
}

// The radio buttons of the group of f in its dialog, in order.
std::vector<Field*> radio_group(Dialog_Store& d, const Field& f) {
  std::vector<Field*> g;
  for (Field& r : d.fields)
    if (r.kind == Field_Kind::Radio && r.group == f.group) g.push_back(&r);
  return g;
}
}  // namespace

void WDialogTitle(const std::string& title) {
  if (Dialog_Store* d = Current_Dialog()) {
    d->caption = title;
    dialog_put(*d);
  }
}

void WDialogSize(int width, int height) {
  if (Dialog_Store* d = Current_Dialog()) {
    if (width > 0) d->width = width;
    if (height > 0) d->height = height;
    dialog_put(*d);
  }
}

void WDialogRangeInteger(int field, int low, int high) {
  change_field(field, [&](Field& f) {
    f.low = low, f.high = high;
    f.int_value = std::clamp(f.int_value, std::min(low, high), std::max(low, high));
  });
}

void WDialogRangeReal(int field, double low, double high) {
  change_field(field, [&](Field& f) {
    f.low = low, f.high = high;
    f.real_value = std::clamp(f.real_value, std::min(low, high), std::max(low, high));
  });
}

void WDialogPutRadioButton(int field) {
  Dialog_Store* d = Current_Dialog();
  Field* f = field_of(field);
  if (!f || f->kind != Field_Kind::Radio) return;
  for (Field* r : radio_group(*d, *f)) {
    r->int_value = r == f ? 1 : 0;
    field_put(*r);
  }
}

void WDialogGetRadioButton(int field, int& which) {
  Dialog_Store* d = Current_Dialog();
  Field* f = field_of(field);
  if (!f || f->kind != Field_Kind::Radio) return;
  const std::vector<Field*> g = radio_group(*d, *f);
  which = 0;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i]->int_value != 0) which = static_cast<int>(i) + 1;
}

void WDialogPutOption(int field, int choice) {
  change_field(field, [&](Field& f) { f.int_value = choice >= 1 && choice <= int(f.items.size()) ? choice : 0; });
}

void WDialogGetOption(int field, int& choice) {
  if (Field* f = field_of(field)) choice = f->int_value;
}

void WDialogPutMenu(int field, const std::vector<std::string>& items, int count, int choice) {
  change_field(field, [&](Field& f) {
    const std::size_t n = count < 0 ? items.size() : std::min(items.size(), std::size_t(count));
    f.items.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n));
    f.int_value = choice >= 1 && choice <= int(n) ? choice : 0;
  });
}

void WDialogGetMenu(int field, int& choice, std::string& text) {
  if (Field* f = field_of(field)) {
    choice = f->int_value;
    text = choice >= 1 && choice <= int(f->items.size()) ? f->items[choice - 1] : "";
  }
}

void WDialogPutTrackBar(int field, int value) { WDialogPutInteger(field, value); }
void WDialogGetTrackBar(int field, int& value) { WDialogGetInteger(field, value); }

void WDialogClearField(int field) {
  change_field(field, [](Field& f) {
    switch (f.kind) {
      case Field_Kind::Option:
      case Field_Kind::List:
        f.items.clear();
        f.int_value = 0;
        break;
      case Field_Kind::Tree: tree_clear(f); break;
      case Field_Kind::Grid:
        for (auto& row : f.cells)
          for (std::string& c : row) c.clear();
        break;
      case Field_Kind::Text: f.text.clear(); break;
      default:
        f.int_value = 0;
        f.real_value = 0;
        break;
    }
  });
}

void WDialogColour(int field, int fore, int back) {
  change_field(field, [&](Field& f) { f.parts.fore = fore, f.parts.back = back; });
}

void WDialogSpinnerStep(int field, int small_step, int large_step) {
  change_field(field, [&](Field& f) { f.parts.small_step = small_step, f.parts.large_step = large_step; });
}

void WDialogPutImage(int field, int image) {
  change_field(field, [&](Field& f) { f.parts.image = image; });
}

int WInfoField(int field, int item) {
  const Field* f = field_of(field);
  if (!f) return -1;
  return item == Field_State ? f->state : -1;
}

namespace {
Field* tab_of(int id) {
  Field* f = field_of(id);
  return f && f->kind == Field_Kind::Tab ? f : nullptr;
}
Field* tree_of(int id) {
  Field* f = field_of(id);
  return f && f->kind == Field_Kind::Tree ? f : nullptr;
}
}  // namespace

void WDialogSetTab(int field, int page) {
  if (Field* f = tab_of(field); f && set_tab(*f, page)) field_put(*f);
}

void WDialogGetTab(int field, int& page) {
  if (Field* f = tab_of(field)) page = tab_page(*f);
}

void WDialogTabState(int field, int page, int state) {
  Field* f = tab_of(field);
  if (!f || !set_tab_state(*f, page, state)) return;
  // The page shown cannot stay disabled or hidden: the first enabled page is shown instead.
  if (tab_page(*f) == page && state != Field_Enabled)
    for (int p : f->parts.pages)
      if (set_tab(*f, p)) break;
  field_put(*f);
}

int WDialogPutTreeNode(int field, int parent, const std::string& label, int data) {
  Field* f = tree_of(field);
  if (!f) return 0;
  const int node = tree_add(*f, parent, label, data);
  if (node) field_put(*f);
  return node;
}

void WDialogGetTreeNode(int field, int& node, int& data) {
  Field* f = tree_of(field);
  if (!f) return;
  const Tree_Node* n = tree_node(*f, f->parts.selected_node);
  node = n ? n->id : 0;
  data = n ? n->data : 0;
}

}  // namespace pull_kit
