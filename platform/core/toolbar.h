// Tool bars: rows of buttons (a bitmap or a text, with a tool tip) that send command numbers
// as menu items do. A tool bar resource lists its buttons; a window shows tool bars at
// numbered positions, each a copy of its resource whose button states follow the program.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/images.h"

namespace platform {

struct Toolbar_Button {
  int command = 0;      // 0 for a separator
  std::string text;     // shown when there is no image, or its file cannot be read
  std::string bitmap;   // image file, found beside the resource file
  std::string tip;      // tool tip; blank: the string table's text of the command
  std::string status;   // status-bar text while the pointer is on it; blank: the tip
  bool checked = false;
  bool greyed = false;
  bool hidden = false;  // a hidden separator draws no line
  std::string key;      // keyboard shortcut, as "PgUp" (the kit's key-sequence text); blank none
  int bitmap_id = 0;    // "bitmap N": bitmap resource N (0 none)
  Standard_Image standard = Standard_Image::None;  // "standard X": a standard tool-bar image
  bool separator() const { return command == 0; }
};

struct Toolbar {
  int id = 0;
  int button_width = 0, button_height = 0;  // pixels; 0 the kit's default
  std::vector<Toolbar_Button> buttons;
  Toolbar_Button* button(int command);
};

// The tool bars each window shows, by window handle and position.
inline std::map<int, std::map<int, Toolbar>> Window_Toolbars;

// Shows the tool bar resource toolbar_id at position of window (0 removes the bar there); false
// when there is no such resource. Tips left blank take the string table's text.
bool show_toolbar(int window, int position, int toolbar_id);
// Sets a state of every button that sends command, in the shown bars and in the resource.
enum class Button_State { Checked, Greyed, Hidden };
void set_toolbar_button(int command, Button_State which, bool on);
// Sets a state of the button at position (1 the first, separators counted) of tool bar resource
// toolbar_id, in the resource and in the shown bars made from it; this addresses separators too.
// Nothing happens for a position the bar does not have.
void set_toolbar_button_at(int toolbar_id, int position, Button_State which, bool on);
// Whether a shown tool bar of window has an enabled, visible button sending command.
bool toolbar_can_send(int window, int command);

}  // namespace platform
