// Front layer for the programs written for the command-dispatching kit: the program builds its
// main window and menus, registers one dispatcher and runs the message loop, which calls the
// dispatcher with the command number of every menu, tool-bar or key command.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/backend.h"

namespace push_kit {

using Dispatcher = std::function<void(int command)>;

// Opens the main window with the menu resource menu_id.
void Open_Main_Window(const std::string& title, int width, int height, int menu_id);
void Set_Dispatcher(Dispatcher d);
// Calls the dispatcher for every menu event until the window is closed or Quit_Loop is called.
// A close request calls close_command's dispatch when given (the program's quit check), else ends.
void Run_Message_Loop(std::optional<int> close_command = std::nullopt);
void Quit_Loop();

void Set_Status_Text(const std::string& text);
void Check_Menu_Item(int command, bool checked);
void Grey_Menu_Item(int command, bool greyed);

// Message box of this kit's shape: the answer (platform::Answer_*).
int Message_Box(const std::string& text, const std::string& caption, int buttons, int icon);
// Open and save dialogs; nullopt when cancelled.
std::optional<std::string> Open_File_Dialog(const std::string& title, const std::string& filter,
                                            const std::string& start = "");
std::optional<std::string> Save_File_Dialog(const std::string& title, const std::string& filter,
                                            const std::string& start = "");

// Hardcopy of the main window. Start_Print begins a print job; the program then draws its
// picture into the main window; End_Print sends that picture to the printer chosen in the print
// dialog (a PDF file where no printer is present) and tells whether it went. Write_Hpgl_File
// writes the main window's picture as HPGL (the same layout whatever the page orientation).
bool Start_Print(const std::string& title);
bool End_Print();
bool Write_Hpgl_File(const std::string& path);

}  // namespace push_kit
