// Dialogs described in code (dialog_builder.h).
#include "graviel/base/dialog_builder.h"

#include <algorithm>

#include "graviel/base/macros.h"
#include "graviel/model/text_fonts_types.h"
#include "platform/core/dialogs.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {

// Builds dialogs in memory and reads values back from the ones on screen. Fields are appended to
// store through add, then finish, finish_at or show_modeless copies the whole store into
// platform::Resources.dialogs under its id, so a later change to store does not reach the
// registered copy. get_text and get_on read from the dialog selected at that moment, which is why
// radio_choice loads and selects its dialog before it asks for a radio.
Dialog_In_Code::Dialog_In_Code(int id, const std::string& caption, int width) {
  store.id = id;
  store.caption = caption;
  store.width = width;
}

void set_dialog_font(platform::Dialog_Store& store, const Text_Font& f) {
  store.font = f.face;
  store.font_size = f.size;
}

void set_dialog_font(Dialog_In_Code& d, const Text_Font& f) { set_dialog_font(d.store, f); }

void set_field_font(platform::Field& field, const Text_Font& f) {
  field.font_name = f.face;
  field.font_size = f.size;
  field.font_bold = f.bold;
}

platform::Field& Dialog_In_Code::add(int n, platform::Field_Kind kind, const std::string& text, int x, int y,
                                     int width, int group) {
  platform::Field f;
  f.id = item(n);
  f.kind = kind;
  f.text = text;
  f.x = x;
  f.y = y;
  f.width = width;
  f.height = kind == platform::Field_Kind::Group ? 12 : 11;
  f.group = group;
  store.fields.push_back(f);
  // next_y only moves down: a field at y 5 makes it 19, and a second field on that row or above
  // leaves it there.
  if (y + 14 > next_y) next_y = y + 14;
  // The reference points into store.fields, so the next add or finish may move the fields and
  // leave it dangling; use it before adding more.
  return store.fields.back();
}

void Dialog_In_Code::finish(int y, const std::string& second, const std::string& first) {
  // The two buttons, 40 wide and 40 apart around the middle, stand inside the box: in a box
  // narrower than 130 they draw closer together (10 apart at least), rather than stand outside it.
  store.width = std::max(store.width, 100);
  // At width 100 the gap is 10, OK stands at 5 and Cancel at 55, ending at 95; from 130 on the gap
  // stays 40.
  const int gap = std::min(40, store.width - 90);
  platform::Field ok;
  ok.id = 1;
  ok.kind = platform::Field_Kind::Button;
  ok.text = first;
  ok.x = store.width / 2 - gap / 2 - 40;
  ok.y = y;
  ok.width = 40;
  ok.height = 14;
  ok.default_button = true;
  platform::Field cancel = ok;
  cancel.id = 2;
  cancel.text = second;
  cancel.x = store.width / 2 + gap / 2;
  cancel.default_button = false;
  store.fields.push_back(ok);
  store.fields.push_back(cancel);
  store.height = y + 20;
  platform::unload_dialog(store.id);
  platform::Resources.dialogs[store.id] = store;
}

void Dialog_In_Code::finish_at(int y, int ok_x, int cancel_x) {
  finish(y);
  // The buttons are moved in the registered copy, the one finish has just made; store keeps the
  // centred places.
  for (platform::Field& f : platform::Resources.dialogs[store.id].fields)
    if (f.kind == platform::Field_Kind::Button && (f.id == 1 || f.id == 2)) f.x = f.id == 1 ? ok_x : cancel_x;
}

void Dialog_In_Code::show_modeless(int height) {
  store.height = height;
  platform::unload_dialog(store.id);
  platform::Resources.dialogs[store.id] = store;
  // A failed load leaves the dialog registered but not shown.
  if (!pull_kit::WDialogLoad(store.id)) return;
  pull_kit::WDialogSelect(store.id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
}

void close_if_loaded(int id) {
  if (platform::loaded_dialog(id)) pull_kit::WDialogUnload(id);
}

std::string number_text(double v) {
  std::string s;
  transf_variable_text_formate(v, s);
  return trim(adjustl(s));
}

std::string get_text(int n) {
  std::string s;
  pull_kit::WDialogGetString(item(n), s);
  return s;
}

int get_on(int n) {
  int v = 0;
  pull_kit::WDialogGetCheckBox(item(n), v);
  return v != 0 ? 1 : 0;
}

std::optional<double> first_real(const std::string& text) {
  const std::vector<std::string> w = free_items(text);
  return w.empty() ? std::nullopt : read_real(w[0]);
}

std::optional<int> first_int(const std::string& text) {
  const std::vector<std::string> w = free_items(text);
  return w.empty() ? std::nullopt : read_int(w[0]);
}

int radio_choice(int id, int first, int count, int* shown) {
  if (!pull_kit::WDialogLoad(id)) return 0;
  pull_kit::WDialogSelect(id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int on = 0;
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  // The radios are read before the unload, while the dialog still holds them. The first one on
  // ends the loop: with first 4, item 6 on gives 3.
  for (int k = 0; k < count && on == 0; ++k)
    if (get_on(first + k)) on = k + 1;
  pull_kit::WDialogUnload(id);
  if (shown) *shown = on;
  return ok ? on : 0;
}

}  // namespace graviel
