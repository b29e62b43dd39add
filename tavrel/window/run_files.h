// Choice of the run files for "Load" in normal mode: the control file (a ".new" file is adopted
// as the control file), whether the run needs a separate data file, and that data file, found by
// its expected names or chosen in a dialog. The folder of the control file becomes Start_Folder
// and the working folder, and the control-file code is left without its folder; a data file
// of another folder keeps its folder in its name, so that the control file is still found.
#pragma once

#include <string>

namespace tavrel::window {

// True when the user cancelled one of the two file dialogs.
bool Select_Run_Files();

// The data file of pattern 1 by its expected names (code.dat, .uxd, .int, 1.int, .udf, .csv,
// .xrdml): sets the stem and extension of pattern 1 and returns true at the first that exists.
bool Find_Expected_Data_File(const std::string& code);

// The data-file dialog, opened in the working folder (initial: the name proposed there): on
// confirmation the chosen file without its extension becomes the stem of pattern 1 (its bare
// name in the working folder, else with its folder) and its whole extension the extension; a
// name without a dot keeps the extension. The working folder stays. False when cancelled.
bool Choose_Data_File(const std::string& initial);

}  // namespace tavrel::window
