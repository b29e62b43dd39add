// Front layer for the programs written for the command-dispatching kit: the program builds its
// main window and menus, registers one dispatcher and runs the message loop, which calls the
// dispatcher with the command number of every menu, tool-bar or key command.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/text_marks.h"

namespace push_kit {

using Dispatcher = std::function<void(int command)>;

// Opens the main window with the menu resource menu_id.
void Open_Main_Window(const std::string& title, int width, int height, int menu_id);
void Set_Dispatcher(Dispatcher d);
// Calls the dispatcher for every menu event until the window is closed or Quit_Loop is called.
// A close request of the main window calls close_command's dispatch when given (the program's
// quit check), else ends the loop; that of another window closes that window only.
void Run_Message_Loop(std::optional<int> close_command = std::nullopt);
void Quit_Loop();
// Mouse presses, releases and moves in the program's windows go to this handler (none: they
// are dropped); the event carries the window and the position in its drawing units.
using Mouse_Handler = std::function<void(const platform::Event& e)>;
void Set_Mouse_Handler(Mouse_Handler h);
// The push buttons and field changes of dialogs left open beside the program (modeless and
// semi-modeless) go to this handler (none: they are dropped); the event names the dialog.
using Dialog_Handler = std::function<void(const platform::Event& e)>;
void Set_Dialog_Handler(Dialog_Handler h);
// The end of a text-mark drag over text window (Event_Text_Marked, the window's mark set) goes
// to handler, which usually copies the marked text and clears the mark; none: dropped. The
// handler goes with the window when it closes.
using Text_Mark_Handler = std::function<void(const platform::Event& e)>;
void Set_Text_Mark_Handler(int window, Text_Mark_Handler h);
using platform::cancel_drag_mark;
using platform::copy_to_clipboard;

void Set_Status_Text(const std::string& text);
void Check_Menu_Item(int command, bool checked);
void Grey_Menu_Item(int command, bool greyed);

// Message box of this kit's shape: the answer (platform::Answer_*).
int Message_Box(const std::string& text, const std::string& caption, int buttons, int icon);
// Open and save dialogs; nullopt when cancelled. flags: File_Request's (backend.h).
std::optional<std::string> Open_File_Dialog(const std::string& title, const std::string& filter,
                                            const std::string& start = "");
std::optional<std::string> Save_File_Dialog(const std::string& title, const std::string& filter,
                                            const std::string& start = "", int flags = 0);

// Tool bars, colour and font selectors, timers.

// Defines tool bar toolbar_id from its buttons, left to right (command 0 a separator), in place
// of a resource of that number; button_width and button_height in pixels (0 the default).
void Define_Toolbar(int toolbar_id, std::vector<platform::Toolbar_Button> buttons, int button_width = 0,
                    int button_height = 0);
// Shows tool bar toolbar_id on the main window at position (1 the first); 0 removes the bar
// there. A button sends its command to the dispatcher as a menu item does; Check_Menu_Item and
// Grey_Menu_Item set the buttons of the same command too.
void Show_Toolbar(int toolbar_id, int position = 1);
// Button states: 4 shown and usable, 8 hidden.
inline constexpr int Toolbar_Item_Shown = 4;
inline constexpr int Toolbar_Item_Hidden = 8;
void update_toolbar_item(int command, int state);
// The button at position (1 the first, separators counted) of tool bar toolbar_id: a separator
// can be hidden and shown this way too.
void update_toolbar_item(int toolbar_id, int position, int state);

// Colour selector: the chosen colour (red in the lowest byte), or -1 when cancelled. Without a
// starting colour it opens at the colour it returned last (grey at its first use).
int choose_color(const std::string& title);
int choose_color(const std::string& title, int initial);
// Font selector for window: the handle of the chosen font (platform::font_of), or 0 when
// cancelled; rotation (degrees) is kept with the font.
int choose_font(int window, std::optional<double> rotation, const std::string& title);

// Timer number (8192 or above, apart from the command numbers) sends its number to the
// dispatcher every milliseconds until stopped.
void Start_Timer(int number, int milliseconds);
void Stop_Timer(int number);
// Hardcopy of the main window. Start_Print begins a print job; the program then draws its
// picture into the main window; End_Print sends that picture to the printer chosen in the print
// dialog (a PDF file where no printer is present) and tells whether it went. Write_Hpgl_File
// writes the main window's picture as HPGL (the same layout whatever the page orientation).
bool Start_Print(const std::string& title);
bool End_Print();
bool Write_Hpgl_File(const std::string& path);

// Status-bar fields, cursors, pop-up menus.

// Divides the main window's status bar into fields of the widths (ten-thousandths of the
// window's width, -1 the rest) and styles (0 plain, 1 sunken); Set_Status_Field writes field n
// (from 1).
void Set_Status_Fields(const std::vector<int>& widths, const std::vector<int>& styles = {});
void Set_Status_Field(int field, const std::string& text);
// The standard cursors of this kit.
// Resize_West_East and Resize_North_South: the edge-resize cursors.
enum class Cursor { Arrow, Cross, Resize, Busy, Resize_West_East, Resize_North_South };
void Set_Cursor(Cursor c);
// Opens menu resource menu as a pop-up menu next to x, y (the window's drawing units); the item
// chosen reaches the dispatcher as a menu command.
void Popup_Menu(int window, int menu, double x, double y);

// Window icons, windows brought to the front.

// Shows the program's icon resource icon (by its name, e.g. "graviel_icon") as the window's
// icon; false, and the window keeps its icon, when there is no such window or icon.
bool Set_Window_Icon(int window, const std::string& icon);
// Brings the window to the front and gives it the focus; false when it does not exist.
bool Set_Foreground(int window);

// Windows by handle: whether one is open; closing one (nothing when it is not open).
bool window_exists(int window);
void destroy_window(int window);
// Mouse capture: the window takes every mouse press, release and move, also with the pointer
// outside it, until released (or closed); a release by a window not holding it does nothing.
void capture_mouse_events(int window);
void release_mouse_events(int window);

}  // namespace push_kit
