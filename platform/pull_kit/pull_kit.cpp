/*
 * Carries out a program's window, dialog, drawing, plot and hardcopy calls on the platform's
 * model, and tells the backend what changed. Most calls act on a selection left by an earlier one:
 * the current window, the selected dialog or the graphics target, each looked up again when it is
 * needed. Plot calls share one state: IPgNewPlot clears the settings of a plot, the style and
 * range calls fill them, and the drawing calls leave behind what the scales and keys read. A
 * hardcopy spans two IGrHardCopy calls, with the drawing between them. Calls on a missing field
 * generally do nothing, while grid cell calls leave an error for InfoError.
 */
#include "platform/pull_kit/pull_kit.h"

#include "platform/core/hardcopy.h"
#include "platform/core/hardcopy_3d.h"
#include "platform/core/menu_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

// Bitmaps and images.
#include <array>

#include "platform/core/bitmaps.h"
#include "platform/core/charts.h"
#include "platform/core/field_length.h"
#include "platform/core/gl_view.h"

namespace pull_kit {

using namespace platform;

namespace {

// The selections and the answers of the last boxes. WMessageBox and a modal WDialogShow both write
// exit_button; the file, folder, colour and text print choices all write confirmed, so a program
// must read an answer before it opens the next box.
struct Kit_State {
  int current_window = 0;
  int exit_button = 0;
  int confirmed = 0;
  int selected_dialog = 0;
};

Kit_State kit;
// Cell writes, option lists and IGrLoadImage set it too. A later success does not clear it: it
// stays until InfoError(1) or Reset_Kit.
int kit_error = 0;  // the last error of a grid read (InfoError)

// Because a missing window is opened here, even a call that just sets a colour can bring up the
// main window as a side effect.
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

// Null when the selected dialog is not loaded or has no such field. The callers then return
// quietly, so an output argument of a get call keeps the value the program gave it.
Field* field_of(int id) {
  Dialog_Store* d = Current_Dialog();
  return d ? d->field(id) : nullptr;
}

// Current_Dialog() is dereferenced unchecked: f must come from field_of with the same dialog still
// selected.
void field_put(Field& f) {
  if (backend().field_changed) backend().field_changed(*Current_Dialog(), f);
}

}  // namespace

// Bitmaps and images: the graphics target of the drawing calls (IGrSelect) and the palette.
namespace {

// The target is kept by number rather than by pointer, so a bitmap destroyed after its selection
// is noticed at the next lookup. For a window the id is not used; kit.current_window tells which
// one.
struct Graphics_Target {
  int kind = Target_Window;
  int id = 0;
  int dialog = 0;  // a dialog field: the dialog it belongs to
};

Graphics_Target graphics;

// Entries 0..255 start as grey levels from black to white.
std::array<int, 256> grey_palette() {
  std::array<int, 256> p{};
  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = rgb(i, i, i);
  return p;
}

// Entry 0 doubles as the background: IGrAreaClear fills with it and opaque text stands on it.
std::array<int, 256> palette = grey_palette();

// The drawing of the graphics target: a bitmap, a dialog field's picture, else the current
// window (also when the bitmap selected has been destroyed).
Drawing& target() {
  if (graphics.kind == Target_Bitmap)
    if (Bitmap* b = find_bitmap(graphics.id)) return b->drawing;
  if (graphics.kind == Target_Dialog_Field) return Field_Drawings[{graphics.dialog, graphics.id}];
  return current().drawing;
}

// Must agree with target(): a destroyed bitmap counts as the window here as well, or drawing that
// lands in the window would go unreported.
bool target_is_window() {
  return !(graphics.kind == Target_Bitmap && find_bitmap(graphics.id)) && graphics.kind != Target_Dialog_Field;
}

// A bitmap is off-screen: it shows when it is put into a window.
void target_changed() {
  // Fields and windows have separate notices, and a live bitmap has none. The window's notice is
  // also held back while a 3-D hardcopy is capturing that window.
  if (graphics.kind == Target_Dialog_Field) {
    field_drawing_changed(graphics.dialog, graphics.id);
  } else if (target_is_window() && !hardcopy_3d_capturing(current().handle)) {
    changed(current().handle, Change::Drawing);
  }
}

}  // namespace

void WMessageBox(int buttons, int icon, int default_button, const std::string& message, const std::string& title) {
  Box_Request r{buttons, icon, default_button, message, title};
  // With no message box in the backend the answer is Answer_Yes. The program fetches it afterwards
  // with WInfoDialog(Exit_Button).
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

// The main window has handle 0, so the selection is set to 0 without looking at what open_window
// returns. The overloads below do the same.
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

void WindowOpen(const std::string& title, int width, int height, int menu, int flags) {
  Window w;
  w.kind = Window_Kind::Main;
  w.title = title;
  w.width = width;
  w.height = height;
  w.menu = menu;
  w.on_top = (flags & Stays_On_Top) != 0;
  open_window(w);
  kit.current_window = 0;
}

void WindowOpenAt(const std::string& title, int x, int y, int width, int height, int menu) {
  Window w;
  w.kind = Window_Kind::Main;
  w.title = title;
  w.x = x, w.y = y, w.width = width, w.height = height;
  w.menu = menu;
  open_window(w);
  kit.current_window = 0;
}

// The new child becomes current at once, so the calls that follow draw into it. WindowSplit, in
// contrast, leaves the selection where it was.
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
  // Closing the current child hands the selection back to the main window; closing another one
  // leaves it alone.
  if (kit.current_window == handle) kit.current_window = 0;
}

// The handle is not checked here but when current() looks it up. The graphics target stays as it
// is: with a bitmap or a dialog field selected, drawing goes on there.
void WindowSelect(int handle) { kit.current_window = handle; }

int Current_Window() { return kit.current_window; }

void WindowSplit(int& upper, int& lower) {
  Window a;
  a.kind = Window_Kind::Pane;
  a.parent = 0;
  a.title = "upper";
  upper = open_window(a);
  // Copied from the first pane, so the kind and the parent carry over and just the title differs.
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
    // Binary reading keeps the line ends as they are in the file, so lengths and positions count
    // the file's bytes. A file that cannot be opened leaves the editor empty, the same as an empty
    // name.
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
  // Positions count from 1. In a text of 5 bytes, position 3 inserts after the second byte, 0 or
  // less inserts at the start, and 9 is cut back to the end and appends.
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

// The two types read value in opposite senses: for type 2 a nonzero value sets the check mark, for
// type 1 a nonzero value removes the grey. Other types are ignored.
void WMenuSetState(int item, int type, int value) {
  if (type == 2) set_menu_state(item, Menu_State::Checked, value != 0);
  if (type == 1) set_menu_state(item, Menu_State::Greyed, value == 0);
}

namespace {
void take_message(const Event& e, int& type, Win_Message& message) {
  type = e.type;
  // Filled by position, so this order must follow the order of the fields in Win_Message.
  message = Win_Message{e.value,  e.window,   e.x,           e.y,      e.value2,      e.dialog,
                        e.field,  e.column_left, e.row_left, e.column_entered, e.row_entered};
}
}  // namespace

void WMessage(int& type, Win_Message& message) {
  // Messages of a type switched off (a mouse move reported by the toolkit, say) are not the
  // program's: the wait goes on.
  Event e;
  // With no wait function in the backend a close request is delivered, which gives a program's
  // message loop a reason to end.
  do e = backend().wait_event ? backend().wait_event() : Event{Event_Close_Request};
  while (!message_enabled(e.type));
  take_message(e, type, message);
}

void WMessagePeek(int& type, Win_Message& message) {
  // A backend that cannot look without waiting waits.
  if (!backend().poll_event) return WMessage(type, message);
  std::optional<Event> e;
  // Messages switched off are taken from the queue and dropped until a wanted one comes or the
  // queue is empty; an empty queue is reported as Event_None.
  do e = backend().poll_event();
  while (e && !message_enabled(e->type));
  take_message(e ? *e : Event{Event_None}, type, message);
}

// The name goes in as the proposal and comes back changed only if the user chose something.
// Cancelling, or a backend without a file box, leaves it alone and sets confirmed to 0.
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
  // Folders go through the same backend call as files; this flag is what tells them apart.
  r.folder = true;
  std::optional<std::string> chosen = backend().select_file ? backend().select_file(r) : std::nullopt;
  kit.confirmed = chosen ? 1 : 0;
  if (chosen) name = *chosen;
}

bool WDialogLoad(int id) {
  // A failed load keeps the earlier selection, so the calls that follow still reach the dialog
  // selected before.
  if (!load_dialog(id)) return false;
  kit.selected_dialog = id;
  return true;
}

void WDialogSelect(int id) { kit.selected_dialog = id; }

// Looked up each time, so it turns null once the dialog is unloaded; callers have to test it.
Dialog_Store* Current_Dialog() { return loaded_dialog(kit.selected_dialog); }

// Modeless and semi-modeless dialogs are shown and the call returns at once. Any other type runs
// the dialog to its end and keeps the exit button for WInfoDialog. The third argument is ignored.
void WDialogShow(int x, int y, int, int type) {
  Dialog_Store* d = Current_Dialog();
  if (!d) return;
  if (type == Modeless || type == Semi_Modeless) {
    // Shown again while open: it stays as it is.
    if (Open_Dialogs.count(d->id)) return;
    // A position counts only when both coordinates are zero or more: x = 100 with y = -1 stores -1
    // for both.
    d->screen_x = x >= 0 && y >= 0 ? x : -1;
    d->screen_y = x >= 0 && y >= 0 ? y : -1;
    d->main_bar = false;
    // Entered as open before the backend is called, so a second WDialogShow made during
    // show_dialog already finds it open and returns.
    Open_Dialogs[d->id] = type;
    if (backend().show_dialog) backend().show_dialog(*d, type);
    return;
  }
  kit.exit_button = backend().run_dialog ? backend().run_dialog(*d) : 0;
}

void WDialogUnload(int id) {
  // Id 0 stands for the selected dialog. It is resolved before unloading, since the selection may
  // be cleared afterwards.
  const int which = id == 0 ? kit.selected_dialog : id;
  unload_dialog(which);
  if (!loaded_dialog(kit.selected_dialog)) kit.selected_dialog = 0;
}

void WDialogPutString(int field, const std::string& value) {
  if (Field* f = field_of(field)) {
    // What is kept is the result of field_text, so WDialogGetString can return something other
    // than the value put.
    f->text = field_text(*f, value);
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
    // A value from the program replaces an entry that could not be read, so the mark has to go
    // with it.
    f->real_unreadable = false;
    field_put(*f);
  }
}

void WDialogGetReal(int field, double& value) {
  // Gives the stored number even while the field is marked unreadable; a program that cares asks
  // WDialogRealUnreadable as well.
  if (Field* f = field_of(field)) value = f->real_value;
}

bool WDialogRealUnreadable(int field) {
  const Field* f = field_of(field);
  return f && f->real_unreadable;
}

void WDialogPutCheckBox(int field, int value) { WDialogPutInteger(field, value != 0 ? 1 : 0); }

void WDialogGetCheckBox(int field, int& value) { WDialogGetInteger(field, value); }

void WDialogFieldState(int field, int state) {
  if (Field* f = field_of(field)) {
    f->state = state;
    field_put(*f);
  }
}

// Units, colour, mode and fonts live in the drawing, so each window, bitmap and field picture
// keeps its own. Setting them reports no change; the calls that add primitives do.
void IGrUnits(double x0, double y0, double x1, double y1) { target().set_units(x0, y0, x1, y1); }
void IGrColour(int rgb) { target().colour = rgb; }
// Mode 3 is exclusive-or drawing, and any other mode is plain. The vector writers' on_paper leaves
// out what is drawn in mode 3.
void IGrPlotMode(int mode) { target().xor_mode = mode == 3; }
void IGrFillPattern(int style) { target().filled = style != 0; }
void IGrMoveTo(double x, double y) { target().move_to(x, y); }

void IGrLineTo(double x, double y) {
  target().line_to(x, y);
  target_changed();
}

void IGrRectangle(double xa, double ya, double xb, double yb) {
  target().rectangle(xa, ya, xb, yb);
  target_changed();
}

void IGrCircle(double x, double y, double r) {
  target().circle(x, y, r);
  target_changed();
}

void IGrCharOut(double x, double y, const std::string& text) {
  target().text(x, y, text);
  target_changed();
}

// Zero, negative widths and NaN all fail the comparison and become 1.
void IGrLineWidth(double width) { target().line_width = width > 0 ? width : 1; }

void IGrCharJustify(const std::string& justify) {
  // The first letter alone decides, in either case; anything but C or R aligns left. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  const char c = justify.empty() ? 'L' : static_cast<char>(std::toupper(static_cast<unsigned char>(justify[0])));
  target().justify = c == 'C' ? 1 : c == 'R' ? 2 : 0;
}

void IGrCharRotate(double degrees) { target().text_angle = std::isfinite(degrees) ? degrees : 0; }

void IGrClear() {
  target().clear();
  // The plot belongs to the window and not to its drawing, so it is dropped separately, and stays
  // when a bitmap or a field picture is cleared.
  if (target_is_window()) current().plot.reset();
  target_changed();
}

void IPgPlot(const Plot& plot) {
  // Goes to the current window even while a bitmap or a dialog field is the graphics target.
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

// Tool bars, grids, colour selector, help pages and timers.

void WMenuToolbar(int toolbar_id, int position) { show_toolbar(current().handle, position, toolbar_id); }

namespace {

// Null for a field of another kind too, so a grid call on a text field behaves as if the field did
// not exist.
Field* grid_of(int id) {
  Field* f = field_of(id);
  return f && f->kind == Field_Kind::Grid ? f : nullptr;
}

// Row 0 stands for a column as a whole, column 0 for a row, and 0, 0 for the grid. As with
// field_put, the grid's dialog must still be selected.
void cell_put(const Field& f, int column, int row) {
  if (backend().cell_changed) backend().cell_changed(*Current_Dialog(), f, column, row);
}

// Puts text into a cell; the kit's error when there is no such cell.
void put_cell(int field, int column, int row, const std::string& text) {
  Field* f = grid_of(field);
  // A cell that was found implies that its column exists, which is why the result of grid_column
  // is dereferenced below without a test.
  std::string* c = f ? grid_cell(*f, column, row) : nullptr;
  if (!c) {
    kit_error = Error_No_Such_Cell;
    return;
  }
  *c = column_put_text(*grid_column(*f, column), text);
  cell_put(*f, column, row);
}

// The pointer leads into the grid's own cells: use it before anything changes the rows or columns.
const std::string* get_cell(int field, int column, int row) {
  Field* f = grid_of(field);
  const std::string* c = f ? grid_cell(*f, column, row) : nullptr;
  if (!c) kit_error = Error_No_Such_Cell;
  return c;
}

// Reads a number cell through read (cell_integer or cell_real); the kit's error when it holds none.
template <class T>
void get_number(int field, int column, int row, T& value, std::optional<T> (*read)(const std::string&)) {
  // The value is assigned only from a readable cell. A missing cell and a cell that is no number
  // leave it alone, with different errors.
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

// The backend is told only when the helper reports success. Unlike the cell writes, a refused row,
// label, state or colour sets no error.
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
  // Cells hold text: 42 is stored as "42" and has to be parsed again by cell_integer when it is
  // read.
  put_cell(field, column, row, std::to_string(value));
}

void WGridGetCellInteger(int field, int column, int row, int& value) {
  get_number(field, column, row, value, cell_integer);
}

void WGridPutCellReal(int field, int column, int row, double value, const std::string& format) {
  // Clamped before it is written, so that the cell keeps the program's format.
  const Field* f = grid_of(field);
  // With no such column the value is formatted unclamped, and put_cell then finds no cell and
  // records the error.
  const Grid_Column* c = f ? grid_column(*f, column) : nullptr;
  put_cell(field, column, row, real_cell_text(c ? column_clamp(*c, value) : value, format));
}

void WGridGetCellReal(int field, int column, int row, double& value) { get_number(field, column, row, value, cell_real); }

void WGridPutCellCheckBox(int field, int column, int row, int value) {
  put_cell(field, column, row, value != 0 ? "1" : "0");
}

void WGridGetCellCheckBox(int field, int column, int row, int& value) {
  // A cell that exists but holds no number counts as unchecked and sets no error, unlike
  // WGridGetCellInteger. The option read below treats such a cell as choice 0 in the same way.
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
  // Columns count from 1 and the vectors from 0, so the range is tested before column - 1 is used
  // as an index.
  if (!f || column < 1 || column > grid_columns(*f)) {
    kit_error = Error_No_Such_Cell;
    return;
  }
  Grid_Column& c = f->grid.columns[column - 1];
  c.kind = Cell_Kind::Option;
  c.items = items;
  // Selections fill the rows from the top. With 3 rows and the selections 2 and 1, the first two
  // cells become "2" and "1" and the third keeps its text; selections beyond the last row are
  // dropped.
  for (std::size_t r = 0; r < selections.size() && r < f->cells.size(); ++r)
    f->cells[r][column - 1] = std::to_string(selections[r]);
  grid_put(*f);
}

// A missing cell and an unknown item both give -1, without setting the kit's error. A cell holding
// nothing but spaces counts as unoccupied.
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
  // Copied first, because item 1 clears the error as it reads it. Other items read it and leave it
  // standing.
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

namespace {
std::string help_browser;
}  // namespace

void WHelpBrowser(const std::string& browser) { help_browser = browser; }

const std::string& WInfoHelpBrowser() { return help_browser; }

void WMessageTimer(int msecs, int id, int repeat) { start_timer(id, msecs, repeat != 0); }

// Presentation graphics of maps and hardcopy.

namespace {

// The given flag is needed because colour 0 is a valid colour (black) and cannot mark a set
// without a style.
struct Set_Style {
  bool given = false;
  int line_type = 0;
  int colour = 0;
};

// The settings of the plot calls and the memory of what was drawn last. IPgNewPlot clears the
// per-plot part; the ranges, the view, the plot area and the last map live on into the next plot
// until they are set again.
struct Map_State {
  int sets = 0;
  std::vector<Set_Style> styles;
  double x_min = 0, y_min = 0, x_max = 1, y_max = 1;
  double z_min = 0, z_max = 0;
  Surface_View view;
  double area_x0 = 0, area_y0 = 0, area_x1 = 1, area_y1 = 1;  // plot area, fractions of the units
  std::optional<Map_Plot> last;  // the last map drawn, for its key
  // Graduations given for the next scale of x and y (empty: round graduations).
  std::vector<double> x_values, y_values;
  // A surface was drawn and no new plot, data range or plot area has been set since: the scales
  // and titles go along its cube.
  bool surface_scales = false;
  // Further plot kinds: what was drawn last (0 a map or lines), the polar and 3-D ranges.
  int chart = 0;
  int slots = 0;  // values per set of the new plot
  double r_max = 1;
  Range_3D range;
  // Surfaces: how the facets are filled (IPgSurfaceFill); the 3-D frame's wall colours.
  int surface_fill = 0;
  bool surface_lit = false;
  std::optional<std::array<int, 3>> walls;
  // The angles of the numbers of the x, y and z scales of the 3-D frame (IPgScaleAngle3D).
  std::array<double, 3> scale_angles{};
  // Texts written on the lines of the next contour-line plots, one per level as given
  // (IPgContourLabels); a new plot clears them.
  std::vector<std::string> labels;
  Contour_Label_Style label_style;
  // Factors of the x, y and z axis texts (IPgAxisTextSize; 0 the backend's default size).
  std::array<double, 3> axis_text{};
  // The box of the keys of the legend call (IPgLegendBox), fractions of the drawable; none: all of it.
  std::optional<std::array<double, 4>> legend_box;
};

// The window and the path are noted when the hardcopy starts, so selecting another window before
// it ends does not change which one is printed.
struct Hardcopy_State {
  int driver = 2;
  int width = 0, height = 0;
  bool started = false;
  int window = 0;
  std::string path;
  bool written = false;
  int metafile = 0;  // option 27: 2 the enhanced metafile of driver 11
  platform::Text_Print_Options text;  // of IGrHardCopyTextFile, set by WHardCopyOptionsText
};

Map_State maps;
Hardcopy_State hard;

// The kit's colours of sets that were given no style.
int default_colour(int set) {
  static const int set_colours[] = {rgb(0, 0, 255),   rgb(255, 0, 0),   rgb(0, 160, 0),   rgb(255, 0, 255),
                                    rgb(0, 160, 160), rgb(160, 100, 0), rgb(0, 0, 128),  rgb(128, 0, 0),
                                    rgb(0, 96, 0),    rgb(96, 0, 128)};
  // Here sets count from 0 and the ten colours repeat: index 10 is blue again, like index 0.
  return set_colours[set % 10];
}

int line_style_of(int line_type) {
  switch (line_type) {
    case 2: return Line_Dotted;
    case 3: return Line_Dashed;
    case 4: return Line_Dash_Dot;
    default: return Line_Solid;
  }
}

// The plot area in the drawing units of d.
Map_Box plot_box(const Drawing& d) {
  double x0, y0, x1, y1;
  d.area_in_pane(x0, y0, x1, y1);  // the graphics area
  // The differences keep their sign, so the fractions also work on axes that run backwards. In an
  // area from 0 to 200, the fractions 0.1 and 0.9 give 20 and 180.
  const double w = x1 - x0, h = y1 - y0;
  return {x0 + maps.area_x0 * w, y0 + maps.area_y0 * h, x0 + maps.area_x1 * w, y0 + maps.area_y1 * h};
}

// Adds primitives to the current window in its current colour.
void add_in_colour(std::vector<Primitive> prims) {
  // Goes to the graphics target, which may be a bitmap or a field picture, and replaces any colour
  // the primitives came with.
  Drawing& d = target();
  for (Primitive& p : prims) p.colour = d.colour;
  d.primitives.insert(d.primitives.end(), prims.begin(), prims.end());
  target_changed();
}

Primitive text_at(double x, double y, const std::string& s) {
  Primitive t;
  t.kind = Primitive_Kind::Text;
  t.points = {{x, y}};
  t.text = s;
  return t;
}

// Gathers the grid, levels, styles, labels and view into one Map_Plot, draws it, and keeps it as
// maps.last, from which the key and the cube's scales are made later. Settings have to be in place
// before the call.
void draw_map(Map_Kind kind, const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels) {
  Map_Plot m;
  m.kind = kind;
  m.grid.nx = nx, m.grid.ny = ny;
  // A map needs at least 2 by 2 points and enough values; otherwise nothing is drawn and the last
  // map stays. The cast comes before the multiplication so that a large grid does not overflow
  // int. Surplus values are ignored.
  if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * ny) return;
  m.grid.z.assign(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(nx) * ny);
  m.grid.x_min = maps.x_min, m.grid.x_max = maps.x_max, m.grid.y_min = maps.y_min, m.grid.y_max = maps.y_max;
  std::vector<double> sorted = levels;
  // The labels follow their levels into ascending order.
  std::vector<std::pair<double, std::string>> labelled;
  if (kind == Map_Kind::Lines)
    for (std::size_t k = 0; k < levels.size() && k < maps.labels.size(); ++k) labelled.emplace_back(levels[k], maps.labels[k]);
  if (sorted.empty()) {
    const auto [lo, hi] = std::minmax_element(m.grid.z.begin(), m.grid.z.end());
    if (kind == Map_Kind::Filled) {
      // Sixteen bands, each given by its lower bound: values from 0 to 160 give the levels 0, 10
      // and so on up to 150. The highest value itself is not a level.
      for (int k = 0; k < 16; ++k) sorted.push_back(*lo + (*hi - *lo) * k / 16);
    } else if (kind == Map_Kind::Lines) {
      sorted = even_levels(*lo, *hi, std::max(1, maps.sets));
    }
  }
  // Styles go by position after this sort, so the first style belongs to the lowest level whatever
  // order the program gave. Labels are matched by value instead.
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> styled;
  for (std::size_t s = 0; s < maps.styles.size(); ++s)
    if (maps.styles[s].given) styled.push_back(static_cast<int>(s));
  // With at least two styles but fewer than levels, a filled map or a surface runs from the first
  // given colour to the last. Five levels with two styles put the even mixture on the third level.
  // Styles between those two do not add their colours.
  const bool blend = kind != Map_Kind::Lines && styled.size() < sorted.size() && styled.size() >= 2;
  for (std::size_t l = 0; l < sorted.size(); ++l) {
    Level_Style st;
    st.value = sorted[l];
    const bool own = l < maps.styles.size() && maps.styles[l].given;
    if (blend) {
      const int a = maps.styles[styled.front()].colour, b = maps.styles[styled.back()].colour;
      st.colour = blend_colour(a, b, sorted.size() > 1 ? static_cast<double>(l) / (sorted.size() - 1) : 0);
    } else {
      st.colour = own ? maps.styles[l].colour : default_colour(static_cast<int>(l));
    }
    if (own) st.line_style = line_style_of(maps.styles[l].line_type);
    // An unlabelled level gets an empty text so that the later ones keep their place. Levels 30,
    // 10, 20 with the texts a and b sort to 10 with b, 20 with none and 30 with a. A used text is
    // erased, so equal levels take their texts in turn.
    if (!labelled.empty()) {
      m.labels.emplace_back();
      for (auto it = labelled.begin(); it != labelled.end(); ++it)
        if (it->first == st.value) {
          m.labels.back() = it->second;
          labelled.erase(it);
          break;
        }
    }
    m.levels.push_back(st);
  }
  Drawing& d = target();
  m.box = plot_box(d);
  m.label_style = maps.label_style;
  if (m.label_style.boxes) {
    // The current text font: its width a fraction of the graphics area's, its height of the pane's.
    double ax0, ay0, ax1, ay1;
    d.area_in_pane(ax0, ay0, ax1, ay1);
    // Changes the copy inside m, so maps.label_style keeps its zero sizes and the next plot takes
    // them from the font in use by then.
    Contour_Label_Style& ls = m.label_style;
    ls.font_family = d.font_family;
    ls.text_height = d.char_height;
    if (ls.char_width <= 0) ls.char_width = d.char_width * (ax1 - ax0);
    if (ls.char_height <= 0) ls.char_height = d.char_height * (d.y1 - d.y0);
  }
  m.z_min = maps.z_min, m.z_max = maps.z_max;
  m.view = maps.view;
  if (kind == Map_Kind::Surface) {
    m.lattice_colour = d.colour;
    m.filled = maps.surface_fill != Surface_Fill_Mesh;
    m.fill = maps.surface_fill == Surface_Fill_Uniform  ? Surface_Fill::Uniform
             : maps.surface_fill == Surface_Fill_Banded ? Surface_Fill::Banded
                                                        : Surface_Fill::Graduated;
    m.lit = maps.surface_lit;
    // For a surface, the first two styles are not levels but the two ends of the colour range: set
    // 1 the low colour, set 2 the high one.
    if (!maps.styles.empty() && maps.styles[0].given) m.low_colour = maps.styles[0].colour;
    if (maps.styles.size() > 1 && maps.styles[1].given) m.high_colour = maps.styles[1].colour;
  }
  std::vector<Primitive> added = map_primitives(m);
  d.primitives.insert(d.primitives.end(), added.begin(), added.end());
  // Must come before m is moved into maps.last below. Maps drawn into a bitmap or a dialog field
  // are not announced this way.
  if (target_is_window() && backend().map_drawn) backend().map_drawn(current(), m);
  target_changed();
  // These three belong together: chart 0 says that maps.last describes the newest drawing, and
  // surface_scales sends the axis calls that follow along its cube.
  maps.surface_scales = kind == Map_Kind::Surface;
  maps.last = std::move(m);
  maps.chart = 0;
}

// Further plot kinds.
enum Chart_Kind { Chart_Map = 0, Chart_Bars = 1, Chart_Polar = 2, Chart_Pie = 3, Chart_Lines = 4 };

// Sets count from 1 here but from 0 in the styles and in default_colour: set 1 without a style is
// blue.
int set_colour(int set) {
  const std::size_t s = static_cast<std::size_t>(set - 1);
  return set >= 1 && s < maps.styles.size() && maps.styles[s].given ? maps.styles[s].colour : default_colour(set - 1);
}

// Keeps the colours the primitives bring, unlike add_in_colour. Recording the chart also stops
// after_surface and key_in from using an older map still held in maps.last.
void add_chart(std::vector<Primitive> prims, int chart) {
  Drawing& d = target();
  d.primitives.insert(d.primitives.end(), prims.begin(), prims.end());
  maps.chart = chart;
  target_changed();
}

// Label k, counted from 0, describes set k + 1, with the colour its bars, lines or slices were
// drawn in. The chart drawn last decides whether the sample is a swatch, a marker or a line, so
// the key must follow its plot.
void key_sets(const std::vector<std::string>& labels, const Map_Box& box) {
  Drawing& d = target();
  std::vector<Key_Entry> entries;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    Key_Entry e;
    e.label = labels[k];
    const int set = static_cast<int>(k) + 1;
    e.colour = set_colour(set);
    e.sample = maps.chart == Chart_Bars || maps.chart == Chart_Pie ? Key_Sample::Swatch
               : maps.chart == Chart_Polar                         ? Key_Sample::Marker
                                                                   : Key_Sample::Line;
    if (static_cast<std::size_t>(k) < maps.styles.size() && maps.styles[k].given) e.line_style = line_style_of(maps.styles[k].line_type);
    entries.push_back(e);
  }
  std::vector<Primitive> key = legend_primitives(box, entries, maps.chart != Chart_Pie, d.colour);
  d.primitives.insert(d.primitives.end(), key.begin(), key.end());
  target_changed();
}

}  // namespace

// More sets than this are taken as a fault of the caller and not kept.
constexpr int Max_Sets = 10000;

// Has to come before the style, label, fill, wall and legend calls of a plot, since it clears what
// they set. Negative counts become 0, and the number of values is held to 1048576.
void IPgNewPlot(int /*kind*/, int sets, int nx, int /*ny*/) {
  maps.sets = std::clamp(sets, 0, Max_Sets);
  maps.slots = std::clamp(nx, 0, 1 << 20);
  maps.styles.assign(static_cast<std::size_t>(maps.sets), Set_Style{});
  maps.surface_fill = Surface_Fill_Graduated, maps.surface_lit = false, maps.walls.reset();
  maps.legend_box.reset();
  maps.scale_angles = {};
  maps.x_values.clear();
  maps.y_values.clear();
  maps.surface_scales = false;
  maps.labels.clear();
  maps.label_style = Contour_Label_Style{};
  maps.axis_text = {};
}

void IPgAxisTextSize(double x, double y, double z) {
  // Factors that are zero, negative, infinite or NaN turn into 0, which stands for the backend's
  // default size.
  auto factor = [](double f) { return std::isfinite(f) && f > 0 ? f : 0.0; };
  maps.axis_text = {factor(x), factor(y), factor(z)};
}

void IPgContourLabels(const std::vector<std::string>& labels, const platform::Contour_Label_Style& style) {
  // Text k goes with level k in the order the program passes the levels, not in ascending order.
  // Filled maps and surfaces do not use these texts.
  maps.labels = labels;
  maps.label_style = style;
}

void IPgStyle(int set, int line_type, int /*second*/, int /*third*/, int colour, int /*colour2*/) {
  // The check bounds both the index and the growth below. Styling set 5 of a plot with 2 sets
  // extends the list to 5 entries, where sets 3 and 4 stay without a style and keep their default
  // colours.
  if (set < 1 || set > Max_Sets) return;
  if (maps.styles.size() < static_cast<std::size_t>(set)) maps.styles.resize(static_cast<std::size_t>(set));
  maps.styles[static_cast<std::size_t>(set - 1)] = Set_Style{true, line_type, colour};
}

void IPgArea(double xmin, double ymin, double xmax, double ymax) {
  maps.x_min = xmin, maps.y_min = ymin, maps.x_max = xmax, maps.y_max = ymax;
  // A range set after a surface sends the next scales back to the flat plot box, so a program that
  // wants them along the cube sets range and plot area before IPgSurfacePlot.
  maps.surface_scales = false;
}

void IPgUnitsZ(double zmin, double zmax) { maps.z_min = zmin, maps.z_max = zmax; }
void IPgElevation(double degrees) { maps.view.elevation = degrees; }
void IPgAzimuth(double degrees) { maps.view.azimuth = degrees; }

void IPgContourPlot(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels) {
  draw_map(Map_Kind::Lines, z, nx, ny, levels);
}

void IPgContourPlotF(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels) {
  draw_map(Map_Kind::Filled, z, nx, ny, levels);
}

void IPgSurfacePlot(const std::vector<double>& z, int nx, int ny, const std::vector<double>& levels) {
  draw_map(Map_Kind::Surface, z, nx, ny, levels);
}

void IPgPlotArea(double x0, double y0, double x1, double y1) {
  maps.area_x0 = x0, maps.area_y0 = y0, maps.area_x1 = x1, maps.area_y1 = y1;
  maps.surface_scales = false;
}

void IPgBorder() {
  const Map_Box b = plot_box(target());
  Primitive frame;
  frame.kind = Primitive_Kind::Rectangle;
  frame.points = {{b.x0, b.y0}, {b.x1, b.y1}};
  add_in_colour({frame});
}

namespace {
// The last thing drawn was a surface map: the scales and titles go along its cube.
bool after_surface() {
  // The callers dereference maps.last once this holds. The chart is tested as well because a bar
  // or polar chart drawn after a surface leaves the surface in maps.last.
  return maps.surface_scales && maps.last && maps.chart == 0 && maps.last->kind == Map_Kind::Surface;
}
bool has(const std::string& options, const char* letters) { return options.find_first_of(letters) != std::string::npos; }
// The height of the texts of an axis as IPgAxisTextSize asks it, a fraction of the pane's height
// (0: the backend's default size), and the same in the pane's units.
double axis_text_fraction(const Drawing& d, int axis) {
  const double f = maps.axis_text[static_cast<std::size_t>(axis)];
  // The factor refers to the graphics area, so an area half as high as the pane halves the texts.
  return f > 0 ? f * Axis_Text_Height * std::abs(d.area_high.y - d.area_low.y) : 0.0;
}
double axis_text_units(const Drawing& d, int axis) { return axis_text_fraction(d, axis) * std::abs(d.y1 - d.y0); }
// Adds an axis's primitives in the current colour, its texts at the axis's size.
void add_axis_texts(int axis, std::vector<Primitive> prims) {
  // The height is written into each text, also when it is 0, so a size set for another axis cannot
  // linger.
  const double fraction = axis_text_fraction(target(), axis);
  for (Primitive& p : prims)
    if (p.kind == Primitive_Kind::Text) p.char_height = fraction;
  add_in_colour(std::move(prims));
}
// The scale and the title of an axis along the last surface's cube, with its edge (a surface
// has no frame of its own), by the 3-D frame's primitives.
void surface_scale(int axis, bool ticks, bool numbers, const std::vector<double>& values) {
  // Box and view come from the map as it was drawn, so angles or a plot area changed since then do
  // not shift the scale off the surface. Call it only after after_surface() has returned true.
  const Map_Plot& m = *maps.last;
  add_axis_texts(axis, scale3d_primitives(m.box, surface_range(m), m.view, axis, ticks, numbers, values, true,
                                          maps.scale_angles[static_cast<std::size_t>(axis)], axis_text_units(target(), axis)));
}
void surface_title(int axis, const std::string& text, const std::vector<double>& values) {
  const Map_Plot& m = *maps.last;
  add_axis_texts(axis, label3d_primitives(m.box, surface_range(m), m.view, axis, text, false, axis_text_units(target(), axis), values));
}
}  // namespace

void IPgXUserScale(const std::vector<double>& values) { maps.x_values = values; }
void IPgYUserScale(const std::vector<double>& values) { maps.y_values = values; }

void IPgXScale(const std::string& options) {
  // The letters T and N may stand anywhere in the options and in either case: "TN" asks for ticks
  // and numbers.
  const bool ticks = has(options, "Tt"), numbers = has(options, "Nn");
  if (after_surface()) surface_scale(0, ticks, numbers, maps.x_values);
  else add_axis_texts(0, scale_primitives(plot_box(target()), maps.x_min, maps.x_max, true, ticks, numbers, maps.x_values,
                                          axis_text_units(target(), 0)));
}

void IPgYScale(const std::string& options) {
  const bool ticks = has(options, "Tt"), numbers = has(options, "Nn");
  if (after_surface()) surface_scale(1, ticks, numbers, maps.y_values);
  else add_axis_texts(1, scale_primitives(plot_box(target()), maps.y_min, maps.y_max, false, ticks, numbers, maps.y_values,
                                          axis_text_units(target(), 1)));
}

void IPgZScale(const std::string& options) {
  // A flat plot has no z axis, so nothing is drawn unless a surface came last. The title below
  // follows the same rule.
  if (after_surface()) surface_scale(2, has(options, "Tt"), has(options, "Nn"), {});
}

void IPgZLabel(const std::string& text) {
  if (after_surface()) surface_title(2, text, {});
}

void IPgXLabel(const std::string& text) {
  if (after_surface()) {
    surface_title(0, text, maps.x_values);
    return;
  }
  const Map_Box b = plot_box(target());
  const double w = b.x1 - b.x0, h = b.y1 - b.y0;
  // The sign follows h so that the text stays below the box when y runs downwards. With a height
  // of 10, a lower edge at 100 and the upper at 500 the anchor is 71; with the edges exchanged it
  // is 529.
  if (const double c = axis_text_units(target(), 0); c > 0) {
    // Centred under the numbers of its size.
    Primitive t = text_at(b.x0 + 0.5 * w, b.y0 - (h < 0 ? -2.9 : 2.9) * c, text);
    t.justify = 1;
    add_axis_texts(0, {t});
    return;
  }
  // With no known text size, centring is estimated from the length: each byte moves the start left
  // by 0.004 of the width, so 25 of them start at 0.4 of it.
  add_in_colour({text_at(b.x0 + 0.5 * w - 0.004 * w * static_cast<double>(text.size()), b.y0 - 0.14 * h, text)});
}

void IPgYLabel(const std::string& text, const std::string& options) {
  if (after_surface()) {
    surface_title(1, text, maps.y_values);
    return;
  }
  const Map_Box b = plot_box(target());
  // A 9 in the options turns the label by 90 degrees. Without it the label lies level, above the
  // upper left corner of the box.
  if (options.find('9') != std::string::npos) {
    // Turned to read upwards, centred along the left edge, beyond the numbers.
    const double c = axis_text_units(target(), 1), w = b.x1 - b.x0;
    const double gap = c > 0 ? (w < 0 ? -4.5 : 4.5) * c : 0.12 * w;
    Primitive t = text_at(b.x0 - gap, b.y0 + 0.5 * (b.y1 - b.y0), text);
    t.justify = 1;
    t.angle = 90;
    if (c > 0) add_axis_texts(1, {t});
    else add_in_colour({t});
    return;
  }
  if (const double c = axis_text_units(target(), 1); c > 0) {
    // Above the top number of its size.
    add_axis_texts(1, {text_at(b.x0 - 0.05 * (b.x1 - b.x0), b.y1 + (b.y1 < b.y0 ? -1.2 : 1.2) * c, text)});
    return;
  }
  add_in_colour({text_at(b.x0 - 0.05 * (b.x1 - b.x0), b.y1 + 0.03 * (b.y1 - b.y0), text)});
}

void IPgTitle(const std::string& text, const std::string& position) {
  const Drawing& d = target();
  const Map_Box b = plot_box(d);
  // Only the first letter counts. An empty position, or any letter but L and R, centres the title.
  const char p = position.empty() ? 'C' : position[0];
  const int justify = p == 'L' || p == 'l' ? 0 : p == 'R' || p == 'r' ? 2 : 1;
  // In the current text font; aligned on its anchor, so that it stays centred or flush right
  // at whatever size the font gives it.
  Primitive t = text_at(justify == 0 ? b.x0 : justify == 2 ? b.x1 : b.x0 + 0.5 * (b.x1 - b.x0),
                        b.y1 + 0.08 * (b.y1 - b.y0), text);
  t.justify = justify;
  d.text_font_to(t);
  add_in_colour({t});
}

namespace {

// The key of what was drawn last, in box (the pane's units).
void key_in(const std::vector<std::string>& labels, const Map_Box& box) {
  // Charts, and the case where no map was ever drawn, get a key of sets; otherwise the key shows
  // the levels of the last map.
  if (!maps.last || maps.chart != 0) {
    key_sets(labels, box);
    return;
  }
  Drawing& d = target();
  // Filled rectangles keep the colours they come with, since recolouring them would lose the link
  // to the map's levels.
  std::vector<Primitive> key = map_key_primitives(*maps.last, labels, box);
  // The frame and the labels in the current colour.
  for (Primitive& p : key)
    if (p.kind == Primitive_Kind::Text || (p.kind == Primitive_Kind::Rectangle && !p.filled)) p.colour = d.colour;
  d.primitives.insert(d.primitives.end(), key.begin(), key.end());
  target_changed();
}

}  // namespace

void IPgKeyAll(const std::vector<std::string>& labels, double x0, double y0, double x1, double y1) {
  const Drawing& d = target();
  // These corners are in the program's units and go through to_pane, whereas the overload below
  // takes fractions of the drawable.
  const Point low = d.to_pane({x0, y0}), high = d.to_pane({x1, y1});
  key_in(labels, Map_Box{low.x, low.y, high.x, high.y});
}

void IPgLegendBox(double x0, double y0, double x1, double y1) { maps.legend_box = std::array<double, 4>{x0, y0, x1, y1}; }

void IPgKeyAll(const std::vector<std::string>& labels, const std::string& /*position*/, int /*first*/, int label_length,
               int /*second*/, int /*third*/) {
  const Drawing& d = target();
  const std::array<double, 4> f = maps.legend_box.value_or(std::array<double, 4>{0, 0, 1, 1});
  // A legend box from 0.7 to 0.95 in a pane running from 0 to 1000 lies between 700 and 950. The
  // graphics area plays no part in this.
  const auto at = [&d](double fx, double fy) { return Point{d.x0 + fx * (d.x1 - d.x0), d.y0 + fy * (d.y1 - d.y0)}; };
  const Point low = at(f[0], f[1]), high = at(f[2], f[3]);
  // Labels are cut on a copy and by bytes. A negative length leaves them whole, and 0 empties
  // them.
  std::vector<std::string> cut = labels;
  for (std::string& l : cut)
    if (label_length >= 0 && l.size() > static_cast<std::size_t>(label_length)) l.resize(static_cast<std::size_t>(label_length));
  key_in(cut, Map_Box{low.x, low.y, high.x, high.y});
}

void IGrHardCopySelect(int option, int driver) {
  if (option == 1) hard.driver = driver;
}

void IGrHardCopyOptions(int option, int value) {
  if (option == 1) hard.width = value;
  if (option == 2) hard.height = value;
  if (option == 27) hard.metafile = value;
}

namespace {

// The request of the hardcopy in progress; false when its driver has no writer here.
bool hardcopy_request(Hardcopy_Request& r) {
  // Path, size and title are filled in before the driver is judged, because the start of a
  // hardcopy uses the request for its page size and ignores the result.
  r.path = hard.path;
  r.width = hard.width, r.height = hard.height;
  r.print.title = current().title;
  switch (hard.driver) {
    case 1: r.format = Hardcopy_Format::HPGL; break;
    case 2: r.format = Hardcopy_Format::PostScript; break;
    case 3: r.format = Hardcopy_Format::SVG; break;
    case 6: r.format = Hardcopy_Format::PNG; break;
    case 8: r.format = Hardcopy_Format::DXF; break;
    case 9: r.format = Hardcopy_Format::CGM; break;
    case 10: r.format = Hardcopy_Format::Printer; break;
    case 11: r.format = hard.metafile == 2 ? Hardcopy_Format::EMF : Hardcopy_Format::WMF; break;
    default: return false;
  }
  // A printer needs no file name; the other formats are refused without one.
  return r.format == Hardcopy_Format::Printer || !r.path.empty();
}

}  // namespace

void IGrHardCopy(const std::string& option) {
  // The file name loses its trailing blanks only: a leading blank is part of the name.
  std::string o = option;
  // For a string of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole string is
  // erased. "  plot.ps  " becomes "  plot.ps".
  o.erase(o.find_last_not_of(' ') + 1);
  // Without a nonblank character the search gives npos; min turns it into the length, and substr
  // returns an empty word instead of throwing.
  const std::string word = o.substr(std::min(o.size(), o.find_first_not_of(' ')));
  // S ends a hardcopy that is under way. With none started it is taken as a file name like any
  // other.
  if (hard.started && (word == "S" || word == "s")) {
    hard.started = false;
    Hardcopy_Request r;
    const bool known = hardcopy_request(r);
    // A model rendered into the hardcopy, or the window's OpenGL view, makes a 3-D page.
    r.picture = end_hardcopy_3d();
    hard.written = known && hardcopy(hard.window, r);
    return;
  }
  hard.started = true;
  hard.written = false;
  hard.window = current().handle;
  // Set before the request below is built, since hardcopy_request copies it. Starting again
  // without an S simply replaces the window and path noted before.
  hard.path = o;
  // A 3-D view is projected onto a page of the proportions of the driver's page.
  Hardcopy_Request r;
  hardcopy_request(r);
  const auto [width, height] = hardcopy_page_size(r);
  start_hardcopy_3d(hard.window, width, height);
}

bool Hardcopy_Written() { return hard.written; }

void IGrHardCopyTextFile(const std::string& file) {
  platform::Print_Request r;
  r.title = file;
  r.landscape = hard.text.landscape;
  // Shares its result with IGrHardCopy, so Hardcopy_Written tells about whichever of the two ran
  // last.
  hard.written = platform::print_text_file(file, r);
}

void WHardCopyOptionsText() {
  const std::optional<platform::Text_Print_Options> chosen = platform::text_print_options(hard.text);
  kit.confirmed = chosen ? 1 : 0;
  if (chosen) hard.text = *chosen;
}

void WHardCopyOptions(std::string& name) {
  const char* filter = nullptr;
  switch (hard.driver) {
    case 1: filter = "HPGL file|*.hgl;*.hpg|"; break;
    case 2: filter = "PostScript file|*.ps;*.eps|"; break;
    case 3: filter = "SVG file|*.svg|"; break;
    case 6: filter = "Bitmap file|*.bmp;*.pcx;*.png|"; break;
    case 8: filter = "DXF file|*.dxf|"; break;
    case 9: filter = "CGM file|*.cgm|"; break;
    case 11: filter = hard.metafile == 2 ? "Enhanced metafile|*.emf|" : "Windows metafile|*.wmf|"; break;
    default: return;
  }
  std::string chosen = name;
  // WSelectFile sets kit.confirmed, which the next line reads. A cancelled choice gives a single
  // blank, which IGrHardCopy trims to an empty name. Drivers without a filter, such as the
  // printer, have returned above with the name unchanged.
  WSelectFile(filter, 0, chosen, "Hardcopy Options", true);
  name = kit.confirmed ? chosen : " ";
}

// Further plot kinds.

void IPgHistogram(int set, const std::vector<double>& values) {
  // A set beyond the number announced to IPgNewPlot raises the count: set 3 of 2 is laid out as
  // the last of 3. At least one slot is assumed.
  add_chart(histogram_primitives(plot_box(target()), values, set - 1, std::max(maps.sets, set), std::max(1, maps.slots),
                                 maps.y_min, maps.y_max, set_colour(set)),
            Chart_Bars);
}

void IPgUnitsPolar(double r_max) { maps.r_max = r_max > 0 ? r_max : 1; }

void IPgPolarFrame() {
  std::vector<Primitive> frame = polar_frame_primitives(plot_box(target()), maps.r_max, false);
  for (Primitive& p : frame) p.colour = target().colour;
  add_chart(std::move(frame), Chart_Polar);
}

void IPgPolarScale(const std::string& options) {
  // Without an N nothing is drawn, and the chart recorded last stays as it was.
  if (options.find_first_of("Nn") == std::string::npos) return;
  std::vector<Primitive> numbers;
  // The frame is generated again with its numbers and just the texts are kept, as the lines are
  // the work of IPgPolarFrame.
  for (Primitive& p : polar_frame_primitives(plot_box(target()), maps.r_max, true))
    if (p.kind == Primitive_Kind::Text) p.colour = target().colour, numbers.push_back(p);
  add_chart(std::move(numbers), Chart_Polar);
}

void IPgPolarPlot(int set, const std::vector<double>& radius, const std::vector<double>& degrees) {
  add_chart(polar_marker_primitives(plot_box(target()), maps.r_max, radius, degrees, set_colour(set), 0.006), Chart_Polar);
}

void IPgPieChart(const std::vector<double>& values, double start_degrees) {
  std::vector<int> colours;
  // Slices take the colours of sets 1, 2, 3 in turn, which is what key_sets looks up for its
  // labels.
  for (std::size_t k = 0; k < values.size(); ++k) colours.push_back(set_colour(static_cast<int>(k) + 1));
  add_chart(pie_primitives(plot_box(target()), values, colours, start_degrees), Chart_Pie);
}

void IPgArea3D(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax) {
  // The arguments list the three lows and then the three highs, while Range_3D pairs them by axis,
  // hence the changed order.
  maps.range = Range_3D{xmin, xmax, ymin, ymax, zmin, zmax};
}

namespace {
// Works on a copy: an azimuth of -45 becomes 315 and an elevation of 60 becomes 45 for the 3-D
// frame and lines, while surface maps use maps.view as it was set.
Surface_View view_3d() {
  Surface_View v = maps.view;
  if (v.azimuth < 0) v.azimuth += 360;
  v.elevation = std::clamp(v.elevation, 0.0, 45.0);
  return v;
}
}  // namespace

void IPgLine3D(int set, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z) {
  add_chart(line3d_primitives(plot_box(target()), maps.range, view_3d(), x, y, z, set_colour(set)), Chart_Lines);
}

void IPgFrame3D() {
  std::vector<Primitive> frame = axes3d_primitives(plot_box(target()), maps.range, view_3d());
  for (Primitive& p : frame) p.colour = target().colour;
  if (maps.walls) {
    const auto& w = *maps.walls;
    std::vector<Primitive> walls = walls3d_primitives(plot_box(target()), maps.range, view_3d(), w[0], w[1], w[2]);
    // Put in front so that the walls are drawn first and the axes stay visible on them. They are
    // made after the loop above, which would otherwise paint them in the current colour.
    frame.insert(frame.begin(), walls.begin(), walls.end());
  }
  add_chart(std::move(frame), Chart_Lines);
}

// Bitmaps and images.

void IGrSelect(int target_kind, int id) {
  // Starts from the window, so selecting a bitmap or a field that cannot be found sends drawing to
  // the current window.
  graphics = Graphics_Target{};
  if (target_kind == Target_Bitmap && find_bitmap(id)) {
    graphics.kind = Target_Bitmap, graphics.id = id;
  } else if (target_kind == Target_Dialog_Field && Current_Dialog()) {
    // The dialog is remembered with the field, so selecting another dialog later does not redirect
    // the drawing.
    graphics.kind = Target_Dialog_Field, graphics.id = id, graphics.dialog = Current_Dialog()->id;
  } else if (target_kind == Target_Window && id != 0 && window(id)) {
    kit.current_window = id;
  }
}

int Graphics_Bitmap() { return graphics.kind == Target_Bitmap && find_bitmap(graphics.id) ? graphics.id : 0; }

void WBitmapPut(int handle, int /*placement*/, int /*stretch*/) { put_bitmap(handle, current().handle); }

void WBitmapGet(int& handle, int /*option*/) {
  const Window& w = current();
  const auto [width, height] = gl_view_size(w.handle);
  handle = create_bitmap(width, height);
  // The bitmap receives a copy of the window's drawing; what is drawn into either one afterwards
  // does not show in the other.
  Bitmaps[handle].drawing = w.drawing;
}

void IGrLoadImage(const std::string& path) {
  // The size serves as the test of the file: without one the error is set and nothing is added to
  // the drawing.
  if (!image_size(path)) {
    kit_error = Error_Image_File;
    return;
  }
  target().image(path);
  target_changed();
}

int WInfoDrawable(int item) {
  std::pair<int, int> size{0, 0};
  if (const Bitmap* b = find_bitmap(Graphics_Bitmap())) size = {b->width, b->height};
  else size = gl_view_size(current().handle);
  // A4 (210 x 297 mm) at 300 dots an inch.
  constexpr int A4_Short = 2480, A4_Long = 3508;
  // Items 91 and 92 give the short side first, 101 and 102 the long side first.
  switch (item) {
    case 1: return size.first;
    case 2: return size.second;
    case 91: return A4_Short;
    case 92: return A4_Long;
    case 101: return A4_Long;
    case 102: return A4_Short;
    default: return 0;
  }
}

void IGrArea(double x0, double y0, double x1, double y1) {
  target().set_area(std::clamp(x0, 0.0, 1.0), std::clamp(y0, 0.0, 1.0), std::clamp(x1, 0.0, 1.0), std::clamp(y1, 0.0, 1.0));
}

void IGrAreaClear() {
  Drawing& d = target();
  const bool whole = d.area_low.x <= 0 && d.area_low.y <= 0 && d.area_high.x >= 1 && d.area_high.y >= 1;
  // The whole pane is cleared through clear_to and loses the window's plot too. A smaller area is
  // covered with a filled rectangle, so earlier primitives stay in the list beneath it.
  if (whole) {
    d.clear_to(palette[0]);
    if (target_is_window()) current().plot.reset();
  } else {
    Primitive fill;
    fill.kind = Primitive_Kind::Rectangle;
    double x0, y0, x1, y1;
    d.area_in_pane(x0, y0, x1, y1);
    fill.points = {{x0, y0}, {x1, y1}};
    fill.colour = palette[0];
    fill.filled = true;
    d.primitives.push_back(fill);
  }
  target_changed();
}

void IGrPaletteRGB(int index, int red, int green, int blue) {
  // An index outside 0 to 255 is ignored here, while IGrColourN clamps it. Colours are copied into
  // the drawing when chosen, so a changed entry does not recolour what is already there.
  if (index < 0 || index > 255) return;
  palette[static_cast<std::size_t>(index)] = rgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

void IGrColourN(int index) { target().colour = palette[static_cast<std::size_t>(std::clamp(index, 0, 255))]; }

int WRGB(int red, int green, int blue) { return rgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)); }

void WRGBsplit(int value, int& red, int& green, int& blue) {
  // Red is the lowest byte: 33023, which is 255 + 128 * 256, splits into red 255, green 128 and
  // blue 0.
  red = value & 255, green = (value >> 8) & 255, blue = (value >> 16) & 255;
}

void IGrTriangle(double xa, double ya, double xb, double yb, double xc, double yc) {
  target().polygon({{xa, ya}, {xb, yb}, {xc, yc}});
  target_changed();
}

void IGrPolygonComplex(const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<Point> points;
  // The shorter list sets the number of points; fewer than three make no polygon and nothing is
  // drawn.
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) points.push_back({x[i], y[i]});
  if (points.size() < 3) return;
  target().polygon(points);
  target_changed();
}

void IGrFillPattern(int style, int /*density*/, int /*hatch*/) { IGrFillPattern(style); }

void WGrTextFont(int family, std::optional<int> style, std::optional<double> width, std::optional<double> height) {
  Drawing& d = target();
  d.font_family = family;
  // The style's bits: 1 bold, 2 italic, 4 underlined, 8 opaque (on a box of the background,
  // palette entry 0).
  if (style) {
    d.bold = (*style & 1) != 0;
    d.italic = (*style & 2) != 0;
    d.underline = (*style & 4) != 0;
    d.text_background = (*style & 8) != 0 ? palette[0] : -1;
  }
  if (width) d.char_width = *width;
  // The height comes as a fraction of the graphics area and is stored as one of the pane: 0.05 in
  // an area half as high becomes 0.025. IGrArea therefore has to come before the font call.
  if (height) d.char_height = *height * (d.area_high.y - d.area_low.y);
}

void IGrCharSize(double width, double height) {
  Drawing& d = target();
  d.char_width = width;
  d.char_height = height * (d.area_high.y - d.area_low.y);
}

void Reset_Kit() {
  graphics = Graphics_Target{};
  palette = grey_palette();
  Field_Drawings.clear();
  Bitmaps.clear();
  kit = Kit_State{};
  kit_error = 0;
  maps = Map_State{};
  hard = Hardcopy_State{};
  Hardcopy_3D = Hardcopy_3D_State{};
  while (!Loaded_Dialogs.empty()) unload_dialog(top_dialog(Loaded_Dialogs.begin()->first));
  // The list is emptied directly, without the backend's dialog_closed that WDialogHide would send.
  Open_Dialogs.clear();
  // Field and tab changes start switched off; a program that wants these messages asks for them
  // with WMessageEnable.
  Disabled_Messages = {Event_Field_Changed, Event_Tab_Changed};
}

// Dialog messages, dialog operations, tab pages and tree views.

void WMessageEnable(int type, int on) { enable_message(type, on != 0); }

void WDialogHide() {
  // The erase tells whether the dialog was open, so the backend hears of it only then. The dialog
  // stays loaded with its values and can be shown again.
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
  // The pointers lead into d.fields and hold until that list changes. The order found here is the
  // numbering that WDialogGetRadioButton reports.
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
    // The limits are stored as given, but clamp is undefined for a low above its high, so they are
    // ordered for that step. Limits 10 and 1 turn a value of 15 into 10.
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
  // The other buttons of the group are cleared and reported too, so that one at most stays set.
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
  // Numbers count from 1 within the group, and 0 means that no button is set. For a field that is
  // no radio button the argument is left alone.
  which = 0;
  for (std::size_t i = 0; i < g.size(); ++i)
    if (g[i]->int_value != 0) which = static_cast<int>(i) + 1;
}

void WDialogPutOption(int field, int choice) {
  // Choices count from 1; one outside the list becomes 0, no choice. The items must therefore be
  // in place first.
  change_field(field, [&](Field& f) { f.int_value = choice >= 1 && choice <= int(f.items.size()) ? choice : 0; });
}

void WDialogGetOption(int field, int& choice) {
  if (Field* f = field_of(field)) choice = f->int_value;
}

void WDialogPutMenu(int field, const std::vector<std::string>& items, int count, int choice) {
  change_field(field, [&](Field& f) {
    // A negative count takes the whole list, and one too large is cut to it. With 3 items, a count
    // of 2 and a choice of 3, two items are kept and the choice becomes 0.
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
      // A grid keeps its rows and columns; just the texts of the cells are emptied.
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

void WDialogSpinnerStep(int field, double small_step, double large_step) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(small_step > 0) || !(large_step > 0)) return;
  change_field(field, [&](Field& f) {
    if (f.kind != Field_Kind::Real) return;
    f.real_step = small_step;
    f.parts.real_large_step = large_step;
  });
}

void WDialogPutImage(int field, int image) {
  // The bitmap takes the place of what was drawn into the field.
  if (Dialog_Store* d = Current_Dialog(); d && d->field(field)) Field_Drawings.erase({d->id, field});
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
  // The new state is recorded before another page is looked for, since the search below depends on
  // it.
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
  // The number returned identifies the node in later calls; 0 means that none was added.
  const int node = tree_add(*f, parent, label, data);
  if (node) field_put(*f);
  return node;
}

void WDialogGetTreeNode(int field, int& node, int& data) {
  Field* f = tree_of(field);
  if (!f) return;
  const Tree_Node* n = tree_node(*f, f->parts.selected_node);
  // With nothing selected both become 0, but when the field is no tree they keep their values.
  // WDialogGetTreeNodeExpanded differs: it gives 0 in that case as well.
  node = n ? n->id : 0;
  data = n ? n->data : 0;
}

void WDialogPutTreeNodeText(int field, int node, const std::string& label) {
  if (Field* f = tree_of(field); f && tree_set_label(*f, node, label)) field_put(*f);
}

void WDialogGetTreeNodeExpanded(int field, int node, int& expanded) {
  const Field* f = tree_of(field);
  const Tree_Node* n = f ? tree_node(*f, node) : nullptr;
  expanded = n && n->expanded ? 1 : 0;
}

void WDialogPutTreeNodeExpanded(int field, int node, int expanded) {
  if (Field* f = tree_of(field); f && tree_set_expanded(*f, node, expanded != 0)) field_put(*f);
}

// Status-bar parts, cursor shapes, pop-up menus.

void WindowStatusBarParts(int count, const std::vector<int>& widths, const std::vector<int>& styles) {
  // The count sets the number of parts, and the lists may be shorter or longer: a count of 3 with
  // the widths 100 and 50 gives 100, 50 and -1. A negative count gives no parts.
  std::vector<int> w(static_cast<std::size_t>(std::max(count, 0)), -1);
  std::vector<int> st(w.size(), 0);
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (i < widths.size()) w[i] = widths[i];
    if (i < styles.size()) st[i] = styles[i];
  }
  set_status_parts(current().handle, w, st);
}

void WindowOutStatusBar(int part, const std::string& text) {
  Window& w = current();
  // An undivided status bar acts as part 1, and text for any other part is dropped.
  if (w.status_parts.empty()) {
    if (part != 1) return;
    w.status = text;
    changed(w.handle, Change::Status);
    return;
  }
  set_status_text(w.handle, part, text);
}

// The kit's line types as the presentation-graphics styles number them.
void IGrLineType(int style) { target().line_style = line_style_of(style); }

void WCursorShape(int shape) { set_cursor_shape(shape); }

void WMenuFloating(int menu, double x, double y) { show_popup_menu(current().handle, menu, Point{x, y}); }

// 3-D scales, axis titles, surface fills and frame walls.

namespace {
// Texts of the 3-D frame in the target's colour and text font.
void add_texts_in_font(std::vector<Primitive> prims) {
  // Takes the full text font of the target, where add_axis_texts sets just the height.
  Drawing& d = target();
  for (Primitive& p : prims) {
    p.colour = d.colour;
    if (p.kind == Primitive_Kind::Text) d.text_font_to(p);
  }
  d.primitives.insert(d.primitives.end(), prims.begin(), prims.end());
  target_changed();
}
int axis_of(char axis) { return axis == 'X' || axis == 'x' ? 0 : axis == 'Y' || axis == 'y' ? 1 : axis == 'Z' || axis == 'z' ? 2 : -1; }
}  // namespace

void IPgScale3D(char axis, const std::string& options) {
  const bool ticks = options.find_first_of("Tt") != std::string::npos, numbers = options.find_first_of("Nn") != std::string::npos;
  // An unknown letter gives -1, which must not reach scale_angles as an index; the angle passed is
  // then 0.
  const int a = axis_of(axis);
  const Drawing& d = target();
  add_texts_in_font(scale3d_primitives(plot_box(d), maps.range, view_3d(), a, ticks, numbers, {}, false,
                                       a < 0 ? 0.0 : maps.scale_angles[static_cast<std::size_t>(a)],
                                       d.char_height * std::abs(d.y1 - d.y0)));
}

void IPgScaleAngle3D(char axis, double angle) {
  if (const int a = axis_of(axis); a >= 0) maps.scale_angles[static_cast<std::size_t>(a)] = std::isfinite(angle) ? angle : 0.0;
}

void IPgLabel3D(char axis, const std::string& text, const std::string& options, double along) {
  const bool vertical = options.find_first_of("Vv") != std::string::npos;
  // R is looked for before 9, so options holding both turn the text by -90 degrees.
  const double angle = options.find_first_of("Rr") != std::string::npos ? -90 : options.find('9') != std::string::npos ? 90 : 0;
  const Drawing& d = target();
  add_texts_in_font(label3d_primitives(plot_box(d), maps.range, view_3d(), axis_of(axis), text, vertical,
                                       d.char_height * std::abs(d.y1 - d.y0), {}, angle, along));
}

void IPgSurfaceFill(std::optional<int> fill, std::optional<bool> lit) {
  // A missing fill means graduated, and numbers outside the range of the constants are clamped.
  // IPgNewPlot resets both settings, so this belongs between it and IPgSurfacePlot.
  maps.surface_fill = std::clamp(fill.value_or(Surface_Fill_Graduated), Surface_Fill_Graduated, Surface_Fill_Mesh);
  maps.surface_lit = lit.value_or(false);
}

void IPgFrame3DWalls(int floor_colour, int wall_colour_x, int wall_colour_y) {
  // Has to be set before IPgFrame3D, which draws the walls, and holds until the next IPgNewPlot.
  maps.walls = std::array<int, 3>{floor_colour, wall_colour_x, wall_colour_y};
}

bool WDialogLoadOwner(int id, int owner) {
  if (!WDialogLoad(id)) return false;
  // An owner that is not an open window is recorded as 0.
  if (Dialog_Store* d = loaded_dialog(id)) d->owner = window(owner) ? owner : 0;
  return true;
}

void WDialogShowInPane(int window_handle) {
  Dialog_Store* d = Current_Dialog();
  if (!d || Open_Dialogs.count(d->id)) return;
  const Window* w = window(window_handle);
  // Only a child window can hold the dialog; any other handle gives pane 0. A dialog already open
  // has returned above and stays where it is.
  d->pane = w && w->kind == Window_Kind::Child ? window_handle : 0;
  d->main_bar = false;
  Open_Dialogs[d->id] = Modeless;
  if (backend().show_dialog) backend().show_dialog(*d, Modeless);
}

void WDialogShowInMainWindow() {
  Dialog_Store* d = Current_Dialog();
  if (!d || Open_Dialogs.count(d->id)) return;
  // Looked up with window(0) and not current(), so no main window is opened just to hold the
  // dialog.
  const Window* w = window(0);
  d->pane = 0;
  d->main_bar = w && w->kind == Window_Kind::Main;
  d->screen_x = d->screen_y = -1;
  Open_Dialogs[d->id] = Modeless;
  if (backend().show_dialog) backend().show_dialog(*d, Modeless);
}

void IOsWait(int hundredths) {
  // Returns at once for zero or negative times, and when the backend cannot wait.
  if (hundredths > 0 && backend().timed_wait) backend().timed_wait(hundredths);
}

}  // namespace pull_kit
