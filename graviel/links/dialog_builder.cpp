// Dialogs described in code (dialog_builder.h).
#include "graviel/links/dialog_builder.h"

#include "platform/core/dialogs.h"

namespace graviel {

// The dialog exists just in store until finish registers it; fields added after finish do not
// reach the registered copy.
Dialog_In_Code::Dialog_In_Code(int id, const std::string& caption, int width) {
  store.id = id;
  store.caption = caption;
  store.width = width;
}

// Returns the stored field, not the local f, so that a caller can set int_value or max_length on
// it. Use the reference before the next add, which may move the fields.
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
  if (y + 14 > next_y) next_y = y + 14;
  return store.fields.back();
}

void Dialog_In_Code::finish(int y, const std::string& second) {
  platform::Field ok;
  ok.id = 1;
  ok.kind = platform::Field_Kind::Button;
  ok.text = "OK";
  ok.x = store.width / 2 - 60;
  ok.y = y;
  ok.width = 40;
  ok.height = 14;
  ok.default_button = true;
  // Copied after the OK button is complete, so both share row and size.
  platform::Field cancel = ok;
  cancel.id = 2;
  cancel.text = second;
  cancel.x = store.width / 2 + 20;
  cancel.default_button = false;
  store.fields.push_back(ok);
  store.fields.push_back(cancel);
  store.height = y + 20;
  platform::unload_dialog(store.id);
  platform::Resources.dialogs[store.id] = store;
}

}  // namespace graviel
