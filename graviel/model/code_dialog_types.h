// Modal dialogs described in code: an ordered list of items (labels, edit fields, check boxes,
// OK and Cancel) shown through the windowing layer, then read back field by field. The dialog
// blocks that keep a dialog between two showings hold one (dialogs/code_dialog.cpp defines it).
#pragma once

#include <functional>
#include <string>

#include "graviel/model/text_fonts_types.h"
#include "platform/core/resources.h"

namespace graviel {

inline constexpr int Dialog_OK = 1;
inline constexpr int Dialog_Cancel = 2;

class Code_Dialog {
 public:
  Code_Dialog(int id, const std::string& caption);
  // Each adder returns the field's number.
  int label(const std::string& text, bool bold = false);
  int edit(const std::string& text, int length = 16);
  // An edit field for a real value with up-down arrows over low to high by step.
  int real_spin(const std::string& text, int length, double low, double high, double step);
  int check(const std::string& caption, bool on);
  // A read-only field showing text (the value display beside a bar).
  int display(const std::string& text, int length = 5);
  int radio(const std::string& caption, int group, bool on);
  // A horizontal bar from low to high with step 1, at value.
  int trackbar(int low, int high, int value);
  // Moves field to (x, y) with the width given, for items that share a row; the next item (or
  // OK and Cancel) then goes 14 units below y.
  void place(int field, int x, int y, int width);
  // The dialog's fields in font f (its face and size), and field in f (its face, size and
  // weight), as a label in the program's bold font.
  void use_font(const Text_Font& f);
  void use_field_font(int field, const Text_Font& f);
  // The items as built (their places).
  const platform::Dialog_Store& store() const { return store_; }
  // OK and Cancel, or OK alone.
  void ok_cancel(bool cancel = true);
  // Shows the dialog; the button that closed it (Dialog_OK, Dialog_Cancel, 0 when none).
  int show();
  // Shows the dialog beside the program until OK or Cancel (a close request counts as Cancel),
  // calling on_change with the field of every change made inside it; the values are then read
  // back as after show().
  int show_live(const std::function<void(int field)>& on_change);
  std::string text(int field) const;
  bool checked(int field) const;
  int value(int field) const;
  // Gives every empty edit field the text fill. A length above 0 judges a field on its first
  // that many characters, all that a field of that length holds.
  void fill_empty(const std::string& fill, int length = 0);
  // Reads edit field field as one list-directed real; false when it does not read. A length
  // above 0 reads only the first that many characters, all that a field of that length holds.
  bool read(int field, double& value, int length = 0) const;

 private:
  platform::Field& add(platform::Field_Kind kind, const std::string& text, int width);
  platform::Dialog_Store store_;
  int next_id_ = 101;
  int row_ = 10;
};

}  // namespace graviel
