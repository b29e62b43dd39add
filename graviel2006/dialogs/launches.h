// Programs, documents and pages started from the main window: the suite's programs on the files
// of the current control file, the indexing programs, the editor, console, explorer, browser
// and PDF reader, each with an argument vector (never through a shell), and the About box.
#pragma once

#include <string>
#include <vector>

#include "graviel2006/model/mouse_modes_types.h"
#include "graviel2006/model/launches_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The companion file of the current control file with ending (blank when there is none).
std::string Companion_File(Graviel2006_Job& G, const std::string& ending);
// The argument vector of a launch command of the main window (empty when it starts nothing
// without a further answer); for the file selectors' commands the chosen file is file.
std::vector<std::string> Launch_Arguments(Graviel2006_Job& G, int command, const std::string& file = "");
// One launch command of the main window; false when command is none of them.
bool Launch_Command(Graviel2006_Job& G, int command);
// After a peak file was written in format: the question and the run of its program.
void Offer_Indexing_Run(Graviel2006_Job& G, const std::string& format, const std::string& file);

// The About box (dialog 103), shown over the window owner (0 the main window).
void About_Dialog(Graviel2006_Job& G, int owner = 0);
// Messages of the internal editor window and of the clipboard dialog 128.
void Ihand_TextEditor(Graviel2006_Job& G, int type, int value);
void Ihand_ClipBoard(Graviel2006_Job& G, int type, int value);

}  // namespace graviel2006
