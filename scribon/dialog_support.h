// Services shared by the editor's dialogs: message boxes, help pages, the message wait of a
// dialog's own loop, field readers, code-cell pairs and the texts titles and labels are made of.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"

namespace scribon {
struct Scribon_State;
}

namespace scribon::dialog_support {

void info_box(const std::string& text);
void error_box(const std::string& text);
// Reads the resolution file named for pattern p with the refinement program's reader; the
// failure's text (the reader's message), blank when the file was read.
std::string read_resolution_file(int p);
// The page of the help folder named in the settings.
void help(const Scribon_State& S, const std::string& page);

// One message of the kit's wait.
struct Dialog_Event {
  int type = 0;
  pull_kit::Win_Message m;
  bool push(int button) const { return type == platform::Event_Push_Button && m.value == button; }
  bool changed() const { return type == platform::Event_Field_Changed; }
  // A field change into field (the field entered).
  bool into(int field) const { return changed() && m.value2 == field; }
  // A change inside one field (field left = field entered).
  bool inside(int field) const { return changed() && m.value == field && m.value2 == field; }
};

// The next message of the kit's wait, whatever dialog it comes from.
Dialog_Event next_message();

// The selected dialog shown semi-modeless, with field-changed messages on.
void show_semi_modeless();

// Field-changed messages on while a dialog runs; the earlier state comes back afterwards.
struct Field_Messages {
  bool was_on;
  Field_Messages();
  ~Field_Messages();
};

// The next message for dialog id or one of its tab pages; push buttons of other dialogs are
// passed over.
inline Dialog_Event next_event(int id, std::initializer_list<int> pages = {}) {
  for (;;) {
    Dialog_Event e = next_message();
    if (e.type == platform::Event_Push_Button && e.m.dialog != 0 && e.m.dialog != id &&
        std::find(pages.begin(), pages.end(), e.m.dialog) == pages.end())
      continue;
    return e;
  }
}

// "Pattern" and the index written with I1 into a two-character place ("*" from 10 on).
inline std::string pattern_word(int i) { return "Pattern " + fixfmt::I(i, 1) + " "; }
// "Pattern " and the number in two characters.
inline std::string pattern_title(int pattern) { return "Pattern " + fixfmt::I(pattern, 2); }
// "Phase " and the number in four characters.
inline std::string phase_title(int phase) { return "Phase " + fixfmt::I(phase, 4); }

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
// no button shows stays while the group still shows its first (the resource's) button and none
// of its buttons was clicked (picked), so that merely opening and closing the dialog does not
// replace such a value by the first button's (the file's value would be lost without the user
// choosing anything).
template <std::size_t N>
int group_value(int first_button, const int (&values)[N], int stored, bool picked = false) {
  const int place = get_radio(first_button);
  const bool shown = std::find(std::begin(values), std::end(values), stored) != std::end(values);
  if (place < 1 || place > static_cast<int>(N) || (!shown && place == 1 && !picked)) return stored;
  return values[place - 1];
}

// The buttons clicked while a dialog runs (a change inside the button), for group_value.
struct Clicked_Buttons {
  std::vector<int> ids;
  void note(const Dialog_Event& e) {
    if (e.changed() && e.m.value == e.m.value2) ids.push_back(e.m.value);
  }
  template <std::size_t N>
  bool any(const int (&buttons)[N]) const {
    for (int b : buttons)
      if (std::find(ids.begin(), ids.end(), b) != ids.end()) return true;
    return false;
  }
};
inline std::string get_string(int field) {
  std::string v;
  pull_kit::WDialogGetString(field, v);
  return v;
}
inline void state(int field, bool on) { pull_kit::WDialogFieldState(field, on ? 1 : 0); }
inline bool enabled(int field) { return pull_kit::WInfoField(field, pull_kit::Field_State) == 1; }

// The value and code into (column, row) of grid as a code cell.
void put_pair(int grid, int column, int row, double value, double code, const std::string& format);
// The value of (column, row) and its check box (column + 1) into value and code; a cell that is
// no number leaves value and raises the kit's error.
void get_pair(int grid, int column, int row, double& value, double& code);
// Re-reads each value column and puts it back with status; cells that are no number are left.
void restatus(int grid, const std::vector<int>& columns, int row, const std::string& status,
              const std::string& format);
// Every odd column up to the grid's column count, rows 1..rows.
void restatus_odd(int grid, int rows, const std::string& status, const std::string& format);
// Clears the kit's error; true when a read since the last clear failed.
void clear_error(Scribon_State& S);
bool read_failed(Scribon_State& S);
// When a read since the last clear failed: the error box with text over dialog, and true.
bool read_failed_with_box(Scribon_State& S, int dialog, const std::string& text);

}  // namespace scribon::dialog_support
