// Start-up of the plotting program: the folders named by the environment, the settings paths,
// the last working folder and the array limits, the main window and the main routine's fixed
// sequence (kit, folders and limits, arrays, defaults, settings, colours, command line, window
// and message loop).
#pragma once

#include <string>
#include <vector>
#include "graviel/model/startup_types.h"

namespace graviel {

struct Graviel_Job;

// The suite's settings folder, $HOME/.tvs, created when missing; blank when there is no home
// folder or the folder cannot be created.
std::string settings_folder();
// Reads TAVREL into tavrel_path_name (final separator dropped), tavrel_getenv and tavrel_dir;
// without the variable the settings folder is used.
void read_tavrel_environment(Graviel_Job& G);
// The text trimmed and without one final folder separator ("\" or "/").
std::string drop_final_separator(const std::string& folder);
void read_dimensions(Graviel_Job& G);
void get_dimensions_arrays(Graviel_Job& G);
// The working folder from the launcher's settings (quorbar.set in the TAVREL folder, line
// "LastDirectory ="); nothing changes when the file or the line is missing.
void get_quorbar_working_directory(Graviel_Job& G);
// The menu entries and tool-bar tips whose texts come from the settings: the user files, user
// programs and web links, the refinement program's name, the help-files check and the
// profile-file buttons of the default profile format.
void settings_menu_texts(Graviel_Job& G);
// Makes the powder (55 records) or the single-crystal (19 records) tool bar the main window's.
void set_powder_toolbar(Graviel_Job& G);
void set_single_crystal_toolbar(Graviel_Job& G);
// Builds the main window (menus, status bar, tool bar, log header) and, unless the command line
// drives the program, runs the message loop.
int rw_main(Graviel_Job& G);
// The message loop of the main window: its close request asks the quit question (Exit_Command),
// the close button of a result or text window closes that window only.
void graviel_message_loop();
// True when the arguments are one command file (a name ending in ".cmd", in any case).
bool names_command_file(const std::vector<std::string>& args);
// The main routine on the run's job: returns the exit status (a stop of the program gives 1).
int graviel_main(Graviel_Job& G, const std::vector<std::string>& args);
// The same on a job of its own (on the heap), the windowing callbacks' current one meanwhile.
int graviel_main(const std::vector<std::string>& args);
// The start-up steps up to the command line (folders, arrays, defaults, settings, colours).
void start_up(Graviel_Job& G);

}  // namespace graviel
