#include "platform/pull_kit/pull_kit.h"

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
  std::map<int, Dialog_Store> loaded;
};

Kit_State kit;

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
  changed(0, Change::Menu);
}

void WMessage(int& type, Win_Message& message) {
  Event e = backend().wait_event ? backend().wait_event() : Event{Event_Close_Request};
  type = e.type;
  message = Win_Message{e.value, e.window, e.x, e.y};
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
  auto it = Resources.dialogs.find(id);
  if (it == Resources.dialogs.end()) return false;
  kit.loaded[id] = it->second;
  kit.selected_dialog = id;
  return true;
}

void WDialogSelect(int id) { kit.selected_dialog = id; }

Dialog_Store* Current_Dialog() {
  auto it = kit.loaded.find(kit.selected_dialog);
  return it == kit.loaded.end() ? nullptr : &it->second;
}

void WDialogShow() {
  Dialog_Store* d = Current_Dialog();
  if (!d) return;
  kit.exit_button = backend().run_dialog ? backend().run_dialog(*d) : 0;
}

void WDialogUnload(int id) {
  const int which = id == 0 ? kit.selected_dialog : id;
  kit.loaded.erase(which);
  if (which == kit.selected_dialog) kit.selected_dialog = 0;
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

void Reset_Kit() { kit = Kit_State{}; }

}  // namespace pull_kit
