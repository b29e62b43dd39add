// The command dispatcher of the plotting program: every menu, tool-bar and key command reaches
// rw_control with its number; a number without a case is reported ("Command not yet
// implemented"), and the kit's own numbers (bit 16384) are left to the kit.
#pragma once

#include <optional>
#include <string>
#include "graviel/model/dispatcher_types.h"
#include "graviel/plotfiles/file_commands.h"

namespace graviel {

struct Graviel_Job;

// True when the program handled the command, false when the kit applies its own default.
bool rw_control(Graviel_Job& G, int id);
// True for the windowing kit's own command numbers (the bit of value 16384 set): the kit
// handles them.
bool is_kit_command(int id);
// True when the dispatcher has a case of its own for command id.
bool command_has_case(int id);
// The close check of the main window: asks "Do you really want to quit Graviel?" and ends the
// message loop on Yes; a command file's run ends it without asking.
void shutdown_check(Graviel_Job& G);
// The program's reset: the arrays re-created to the settings' limits, the defaults, the
// settings, the curve features, the menus and the blank window.
void reinitialisation(Graviel_Job& G);

// ---- File commands ----
void open_pattern_file(Graviel_Job& G);   // 101
void open_rietveld_file(Graviel_Job& G);  // 103
void open_buffer_file(Graviel_Job& G);    // 110
void view_file(Graviel_Job& G);           // 115
void load_setting_file(Graviel_Job& G);   // 128
void print_plot(Graviel_Job& G);          // 130

}  // namespace graviel
