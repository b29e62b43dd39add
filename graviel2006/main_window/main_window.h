// The main window of graviel-2006: its start-up, its message loop and the dispatcher of its commands.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace graviel2006 {

struct Graviel2006_Job;

// The program's settings at start: titles, window size, helper programs, file names.
void init_configure(Graviel2006_Job& G);
// The suite's folder, the settings folder and the last folders and control file of the settings.
void Read_Configuration(Graviel2006_Job& G);
// Puts the whole program state back to its start (tests and a fresh start), the hooks set.
void Reset_Program_State(Graviel2006_Job& G);
// Sets the hooks of model/program_hooks_types.h to the dialogs and launches of the program.
void Set_Program_Hooks(Graviel2006_Job& G);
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
// The main window's numor commands; false for any other command.
bool Run_Numor_Command(Graviel2006_Job& G, int command);
// The numor folder: the current directory (with a final separator) the first time, kept after.
void Numor_Directory_Setup(Graviel2006_Job& G);
// One event of the main window; false when the program is to end.
bool Ihand_WinRoot(Graviel2006_Job& G, int type, int value, double x = 0, double y = 0);

}  // namespace graviel2006
