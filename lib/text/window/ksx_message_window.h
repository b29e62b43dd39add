// KSX_Message_Window: the window form of the library's message module, carried by the windowed
// programs in place of the console form (KSX_Console_Messages). Its calls take their optional
// unit, routine and stop arguments the way the console form does and write to units through
// the same file-unit service; the boxes and the "Info Window" go through the windowing layer.
//
// Every line written to a unit is one record that begins with a blank. The box is shown first;
// the lines are written after it closes.
#pragma once

#include <optional>
#include <string>

namespace KSX_Message_Window {

struct Info_Window_State_Type {
  int Handle = -1;    // the layer's handle of the "Info Window" child; -1 while none exists
  bool Open = false;  // true while the window is open
};
inline Info_Window_State_Type Info_Window_State;

// Box 0, 4, 1 titled "Information Message"; on the unit: a blank line, a blank and the message
// without trailing blanks, a blank line (a blank line is a record of two blanks).
void Show_Info_Box(const std::string& message, std::optional<int> unit = std::nullopt);

// Box 3, 2, 1 with the title (cut to 80 characters; blank when absent). Which button closed it
// is the layer's WInfoDialog(Exit_Button).
void Show_Question_Box(const std::string& message, std::optional<std::string> title = std::nullopt);

// Box 0, 3, 1 titled "Warning Message"; on the unit: " ****", " **** WARNING: " and the
// message, " ****".
void Show_Warning_Box(const std::string& message, std::optional<int> unit = std::nullopt);

// Box 3, 1, 1 with the title (cut to 80 characters; blank when absent).
void Show_Stop_Box(const std::string& message, std::optional<std::string> title = std::nullopt);

// Box 0, 3, 1 titled "Error Message"; on the unit: " ****", " **** ERROR: " and the message,
// " ****", a blank line, with a routine " **** Subroutine: " and its name, and when stop is
// given and true an empty line, " **** The Program Will Stop Here." and the end of the program
// with exit status 1 (open files closed and kept). Without a unit the stop flag has no effect.
void Show_Error_Box(const std::string& message, std::optional<int> unit = std::nullopt,
                    std::optional<std::string> routine = std::nullopt,
                    std::optional<bool> stop = std::nullopt);

// Appends the text without trailing blanks, as one line ending in CR LF, to the "Info Window",
// opening the window first (half the screen height high; a text editor for style 0 or 1).
void Append_Info_Window(const std::string& text, std::optional<int> style = std::nullopt);

// Closes the "Info Window" when it is open and resets Info_Window_State.
void Close_Info_Window();

// A close request of window `handle`: when that is the open "Info Window", it is closed (and
// nothing else) and the result is true.
bool Close_Info_Window_On_Request(int handle);

}  // namespace KSX_Message_Window
