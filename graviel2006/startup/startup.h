// Start-up of graviel-2006 and its message loop.
#pragma once

#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace graviel2006 {

struct Graviel2006_Job;

// Boxes of the program: error, information and a Yes/No question (No preselected); the
// question returns true for Yes; it shows the question symbol unless another icon is given
// (the overwrite questions show the stop symbol).
void Show_Error_Box(const std::string& message);
void Show_Info_Box(const std::string& message);
bool Ask_Yes_No(const std::string& message, const std::string& title, int icon = platform::Icon_Question);
// Stops the program after an internal inconsistency.
[[noreturn]] void Fault(const std::string& message);

// Command-line words and window size (steps before the window opens).
void Read_Command_Line(Graviel2006_Job& G, const std::vector<std::string>& args);
// Opens the main window with its menus, tool bar and status bar.
void Open_Main_Window(Graviel2006_Job& G);
// The whole start-up: configuration, preferences, window, the command-line file.
void Start_Program(Graviel2006_Job& G, const std::vector<std::string>& args);
// Waits for events and hands them to their window; returns when the exit command ends the run.
int Message_Loop(Graviel2006_Job& G);
// Start-up and message loop.
int Main_Program(Graviel2006_Job& G, const std::vector<std::string>& args);
// The same on a fresh job of its own.
int Main_Program(const std::vector<std::string>& args);
// The numor folder: the current directory (with a final separator) the first time, kept after.
void Numor_Directory_Setup(Graviel2006_Job& G);
// One event of the main window; false when the program is to end.
bool Ihand_WinRoot(Graviel2006_Job& G, int type, int value, double x = 0, double y = 0);

}  // namespace graviel2006
