// Modal dialogs described in code (code_dialog.h).
#include "graviel/dialogs/code_dialog.h"

#include "graviel/base/dialog_builder.h"
#include "graviel/base/macros.h"
#include "graviel/job/graviel_job.h"
#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

// Builds a dialog row by row in a platform store, shows it, and reads the user's entries back out
// of that same store. The functions that add fields return the field's number, which the caller
// keeps to place, restyle or read the field later. show hands the whole store to the backend,
// while show_live loads the dialog itself and runs its own message loop, so that a callback can
// follow changes as they happen. Call ok_cancel after the last field, because it puts the buttons
// below the current row and fixes the height.
Code_Dialog::Code_Dialog(int id, const std::string& caption) {
  store_.id = id;
  store_.caption = caption;
  store_.width = 220;
}

platform::Field& Code_Dialog::add(platform::Field_Kind kind, const std::string& text, int width) {
  platform::Field f;
  // Numbers are given out in order of adding, without gaps. Callers build on this: a value display
  // is its bar's number + 1, a label its edit field's number - 1.
  f.id = next_id_++;
  f.kind = kind;
  f.text = text;
  f.x = 10;
  f.y = row_;
  f.width = width;
  f.height = 12;
  row_ += 14;
  store_.fields.push_back(f);
  // The 30 units leave room for the buttons; ok_cancel comes to the same height, 6 below the row
  // plus 24.
  store_.height = row_ + 30;
  // The reference points into the field list and holds good only until the next field is added, so
  // finish with it first.
  return store_.fields.back();
}

int Code_Dialog::label(const std::string& text, bool bold) {
  platform::Field& f = add(platform::Field_Kind::Label, text, 200);
  f.font_bold = bold;
  return f.id;
}

void Code_Dialog::use_font(const Text_Font& f) { set_dialog_font(store_, f); }

void Code_Dialog::use_field_font(int field, const Text_Font& f) {
  for (platform::Field& x : store_.fields)
    if (x.id == field) set_field_font(x, f);
}

int Code_Dialog::edit(const std::string& text, int length) {
  // length only sets the width, 8 units a character. A limit on the characters that count is
  // applied on reading, by the length given to read or fill_empty.
  platform::Field& f = add(platform::Field_Kind::Text, text, 8 * length);
  f.max_length = 0;
  return f.id;
}

int Code_Dialog::real_spin(const std::string& text, int length, double low, double high, double step) {
  platform::Field& f = add(platform::Field_Kind::Text, text, 8 * length);
  f.max_length = 0;
  f.spin = true, f.low = low, f.high = high, f.real_step = step;
  return f.id;
}

int Code_Dialog::display(const std::string& text, int length) {
  platform::Field& f = add(platform::Field_Kind::Text, text, 8 * length);
  f.state = platform::Field_Read_Only;
  return f.id;
}

int Code_Dialog::check(const std::string& caption, bool on) {
  platform::Field& f = add(platform::Field_Kind::Check, caption, 200);
  f.int_value = on ? 1 : 0;
  return f.id;
}

int Code_Dialog::radio(const std::string& caption, int group, bool on) {
  platform::Field& f = add(platform::Field_Kind::Radio, caption, 200);
  f.group = group;
  f.int_value = on ? 1 : 0;
  return f.id;
}

int Code_Dialog::trackbar(int low, int high, int value) {
  platform::Field& f = add(platform::Field_Kind::Trackbar, "", 120);
  f.low = low;
  f.high = high;
  // A start value outside the bar is moved to the nearer end: on a bar from 0 to 9, a 12 starts at
  // 9, and 9 is what value then gives.
  f.int_value = value < low ? low : (value > high ? high : value);
  return f.id;
}

void Code_Dialog::place(int field, int x, int y, int width) {
  for (platform::Field& f : store_.fields)
    if (f.id == field) f.x = x, f.y = y, f.width = width;
  // Fields added later continue below the one placed last, even if others lie lower.
  row_ = y + 14;
  store_.height = row_ + 30;
  // The width only grows. A field at x 265 with width 85 needs 360, so a dialog of 220 becomes 360
  // wide.
  if (x + width + 10 > store_.width) store_.width = x + width + 10;
}

int Code_Dialog::value(int field) const {
  const platform::Field* f = store_.field(field);
  return f ? f->int_value : 0;
}

void Code_Dialog::ok_cancel(bool cancel) {
  const int y = row_ + 6;
  const char* captions[2] = {"OK", "Cancel"};
  for (int k = 0; k < (cancel ? 2 : 1); ++k) {
    // The buttons bypass add: they carry the fixed numbers Dialog_OK and Dialog_Cancel and leave
    // the numbering of the other fields alone.
    platform::Field f;
    f.id = k == 0 ? Dialog_OK : Dialog_Cancel;
    f.kind = platform::Field_Kind::Button;
    f.text = captions[k];
    f.x = 40 + 90 * k;
    f.y = y;
    f.width = 60;
    f.height = 14;
    f.default_button = k == 0;
    store_.fields.push_back(f);
  }
  store_.height = y + 24;
}

int Code_Dialog::show() {
  platform::Backend& b = platform::backend();
  // Without a run_dialog in the backend nothing is shown and the result is 0.
  return b.run_dialog ? b.run_dialog(store_) : 0;
}

int Code_Dialog::show_live(const std::function<void(int field)>& on_change) {
  // A dialog still loaded under this number is dropped first, then the store is registered under
  // it for WDialogLoad to find.
  platform::unload_dialog(store_.id);
  platform::Resources.dialogs[store_.id] = store_;
  if (!pull_kit::WDialogLoad(store_.id)) return 0;
  pull_kit::WDialogSelect(store_.id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  // Field-changed messages are needed for on_change; the earlier setting is put back after the
  // loop.
  const bool was_enabled = platform::message_enabled(platform::Event_Field_Changed);
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
  // Closing the window leaves the loop without a button, and so counts as Cancel.
  int button = Dialog_Cancel;
  for (;;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Close_Request && m.win == store_.id) break;
    if (m.dialog != store_.id) continue;  // nothing else is handled while the dialog is up
    if (type == platform::Event_Push_Button && (m.value == Dialog_OK || m.value == Dialog_Cancel)) {
      button = m.value;
      break;
    }
    // Only a message that names the same field in both values is passed on.
    if (type == platform::Event_Field_Changed && m.value == m.value2 && on_change) {
      on_change(m.value);
      // The callback may have selected another dialog, so this one is selected again.
      pull_kit::WDialogSelect(store_.id);
    }
  }
  pull_kit::WMessageEnable(pull_kit::Field_Changed, was_enabled ? 1 : 0);
  // The entries live in the loaded dialog and must be copied back before it is unloaded; otherwise
  // text, value and checked would still give the starting values. This is done after Cancel too.
  if (const platform::Dialog_Store* shown = platform::loaded_dialog(store_.id)) store_.fields = shown->fields;
  pull_kit::WDialogUnload(store_.id);
  platform::Resources.dialogs.erase(store_.id);
  return button;
}

std::string Code_Dialog::text(int field) const {
  const platform::Field* f = store_.field(field);
  return f ? f->text : std::string();
}

bool Code_Dialog::checked(int field) const {
  const platform::Field* f = store_.field(field);
  return f && f->int_value != 0;
}

namespace {

// What a field of length characters holds of text t (a length of 0 or below: all of it).
std::string held_text(const std::string& t, int length) { return length > 0 ? t.substr(0, static_cast<std::size_t>(length)) : t; }

}  // namespace

void Code_Dialog::fill_empty(const std::string& fill, int length) {
  for (platform::Field& f : store_.fields) {
    if (f.kind != platform::Field_Kind::Text) continue;
    // Only the first length characters decide: with length 16, a field of 16 blanks followed by a
    // 5 counts as empty and is replaced whole.
    if (trim(held_text(f.text, length)).empty()) f.text = fill;
  }
}

// Takes the first item of the field and ignores the rest. When the field is empty or the item is
// no number, the result is false and value keeps what it had.
bool Code_Dialog::read(int field, double& value, int length) const {
  const std::string t = text(field);
  const std::vector<std::string> items = free_items(held_text(t, length));
  if (items.empty()) return false;
  const std::optional<double> v = read_real(items[0]);
  if (!v) return false;
  value = *v;
  return true;
}

void dialog_item_allocation_box(Graviel_Job& G) {
  G.Plot_State.info_box = push_kit::Message_Box(" >> Allocation problem: dialog_item !", "Graviel message: ",
                                                platform::Buttons_OK, platform::Icon_Exclamation);
}

int value_row(Code_Dialog& d, const std::string& caption, double value) {
  // The label goes in just before the field, so its number is the returned one - 1;
  // dialog_box_tics_positions uses that to set the label's font.
  d.label(caption, true);
  return d.edit(number_text(value));
}

}  // namespace graviel
