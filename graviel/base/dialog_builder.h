// Dialogs described in code as an ordered list of items: item n of the list is field 100 + n
// of the dialog, OK is button 1 and Cancel button 2 (the closing buttons of the kit).
#pragma once

#include <optional>
#include <string>

#include "graviel/model/text_fonts_types.h"
#include "platform/core/resources.h"

namespace graviel {

struct Dialog_In_Code {
  platform::Dialog_Store store;
  int next_y = 5;
  explicit Dialog_In_Code(int id, const std::string& caption, int width);
  // Adds item n (its field id is 100 + n) at (x, y) with the width given.
  platform::Field& add(int n, platform::Field_Kind kind, const std::string& text, int x, int y, int width,
                       int group = 0);
  // OK and Cancel at y (or the two captions given); registers the dialog in the program's
  // resources (replacing an earlier one).
  void finish(int y, const std::string& second = "Cancel", const std::string& first = "OK");
  // The same with OK at (ok_x, y) and Cancel at (cancel_x, y), where the dialog's item list
  // places them.
  void finish_at(int y, int ok_x, int cancel_x);
  // A box without OK and Cancel: registered with the height given (replacing an earlier one) and
  // shown beside the program (modeless).
  void show_modeless(int height);
};

// The dialog's fields in the stored font f (its face and size), and field f in the stored font
// given (its face, size and weight), as the headings in the bold font.
void set_dialog_font(platform::Dialog_Store& store, const Text_Font& f);
void set_dialog_font(Dialog_In_Code& d, const Text_Font& f);
void set_field_font(platform::Field& field, const Text_Font& f);

// Unloads dialog id when it is loaded.
void close_if_loaded(int id);

// The field id of item n.
constexpr int item(int n) { return 100 + n; }

// The text of a number in a dialog field (the program's variable format, trimmed).
std::string number_text(double v);
// The text of item n, and its check box as 1 (on) or 0, of the dialog selected.
std::string get_text(int n);
int get_on(int n);
// Shows the dialog registered as id (modal); the radio chosen among count starting at item first
// (1-based), 0 when it was not closed with OK. shown, when given, takes the radio that is on when
// the dialog is left, however it is left (0 when none is).
int radio_choice(int id, int first, int count, int* shown = nullptr);
// The first word of text as a real or an integer; none when it is blank or not a number.
std::optional<double> first_real(const std::string& text);
std::optional<int> first_int(const std::string& text);

}  // namespace graviel
