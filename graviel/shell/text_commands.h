// The Text menu's switches, colours and fonts of the texts on the plot, the start screen of the
// main window, and what the program leaves behind when it quits (the last folder and file, the
// scratch reflection files, the log's closing lines).
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "graviel/model/text_commands_types.h"

namespace graviel {

struct Graviel_Job;

// The dispatcher cases of the Text menu and of the Tools and Help items built here: command
// number and routine.
const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>>& text_cases();
// The start screen: the program's name and purpose on the empty main window.
void introduction_proc(Graviel_Job& G);
// Writes graviel.dir (the working folder, and the last file with its format when one was
// selected), removes the scratch reflection files and logs the end; before the program stops.
void quit_housekeeping(Graviel_Job& G);
// Writes graviel.dir beside the program's settings: the working folder, then the selected file
// (its bare name when bare_name is set, else as selected) and its format. False when it could
// not be written.
bool write_graviel_dir(Graviel_Job& G, bool bare_name);

}  // namespace graviel
