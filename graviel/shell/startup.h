// Start-up of the plotting program: the folders named by the environment, the settings paths,
// the last working folder and the array limits, the main window and the main routine's fixed
// sequence (kit, folders and limits, arrays, defaults, settings, colours, command line, window
// and message loop).
#pragma once

#include <string>
#include <vector>
#include "graviel/base/environment.h"
#include "graviel/base/menu_state.h"
#include "graviel/model/startup_types.h"

namespace graviel {

struct Graviel_Job;

// Sets the job's hooks (model/program_hooks_types.h) to the program's routines; init_param
// runs it, so every start sets them.
void install_program_hooks(Graviel_Job& G);
void read_dimensions(Graviel_Job& G);
void get_dimensions_arrays(Graviel_Job& G);
// The menu entries and tool-bar tips whose texts come from the settings: the user files, user
// programs and web links, the refinement program's name, the help-files check and the
// profile-file buttons of the default profile format.
void settings_menu_texts(Graviel_Job& G);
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
