// Small services shared by the editor's dialogs: message boxes, help pages, the event wait of a
// dialog's own loop and the texts its titles and labels are made of.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>

#include "platform/pull_kit/pull_kit.h"
#include "scribon/editor_state.h"
#include "text/fixed_format.h"

namespace scribon::dialog_support {

inline void info_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Information, 1, text, "Information Message");
}

inline void error_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, text, "Error Message");
}

inline void help(const std::string& page) {
  pull_kit::WHelpFile(fixfmt::trimmed(Editor_State.Help_Dir) + page);
}

// One message of the kit's wait.
struct Dialog_Event {
  int type = 0;
  pull_kit::Win_Message m;
  bool push(int button) const { return type == platform::Event_Push_Button && m.value == button; }
  bool changed() const { return type == platform::Event_Field_Changed; }
  // A field change into field (the field entered).
  bool into(int field) const { return changed() && m.value2 == field; }
};

// The next message for dialog id or one of its tab pages; push buttons of other dialogs are
// passed over.
inline Dialog_Event next_event(int id, std::initializer_list<int> pages = {}) {
  for (;;) {
    Dialog_Event e;
    pull_kit::WMessage(e.type, e.m);
    if (e.type == platform::Event_Push_Button && e.m.dialog != 0 && e.m.dialog != id &&
        std::find(pages.begin(), pages.end(), e.m.dialog) == pages.end())
      continue;
    return e;
  }
}

// "Pattern" and the index written with I1 into a two-character place ("*" from 10 on).
inline std::string pattern_word(int i) { return "Pattern " + fixfmt::I(i, 1); }

// A text moved left (leading blanks removed) and cut to n characters.
inline std::string left_cut(const std::string& s, std::size_t n) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : fixfmt::trimmed(s.substr(b).substr(0, n));
}

inline int get_int(int field) {
  int v = 0;
  pull_kit::WDialogGetInteger(field, v);
  return v;
}
inline double get_real(int field, double old) {
  double v = old;
  pull_kit::WDialogGetReal(field, v);
  return v;
}
inline int get_check(int field) {
  int v = 0;
  pull_kit::WDialogGetCheckBox(field, v);
  return v;
}
inline int get_radio(int field) {
  int v = 0;
  pull_kit::WDialogGetRadioButton(field, v);
  return v;
}
inline int get_option(int field) {
  int v = 0;
  pull_kit::WDialogGetOption(field, v);
  return v;
}
// The value a radio group stores: the value of the button on, except that a stored value which
// no button shows stays while the group still shows its first (the resource's) button.
template <std::size_t N>
int group_value(int first_button, const int (&values)[N], int stored) {
  const int place = get_radio(first_button);
  const bool shown = std::find(std::begin(values), std::end(values), stored) != std::end(values);
  if (place < 1 || place > static_cast<int>(N) || (!shown && place == 1)) return stored;
  return values[place - 1];
}
inline std::string get_string(int field) {
  std::string v;
  pull_kit::WDialogGetString(field, v);
  return v;
}
inline void state(int field, bool on) { pull_kit::WDialogFieldState(field, on ? 1 : 0); }

}  // namespace scribon::dialog_support
