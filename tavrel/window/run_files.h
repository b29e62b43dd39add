// Choice of the run files for "Load" in normal mode: the control file (a ".new" file is adopted
// as the control file), whether the run needs a separate data file, and that data file, found by
// its expected names or chosen in a dialog. The folder of a file chosen in a dialog becomes
// Start_Folder and the working folder; the names are left without their folder.
#pragma once

#include <string>

#include "tavrel/job/refinement_job.h"

namespace tavrel::window {

// The control-file code of a file name: cut before its last dot when what follows it is "pcr"
// in one of the four forms pcr, PCR, Pcr and PCr; any other name is the code whole.
std::string window_control_code(const std::string& name);

// True when the user cancelled one of the two file dialogs.
bool Select_Run_Files(job::Refinement_Job& J);

// The data file of pattern 1 by its expected names (code.dat, .uxd, .int, 1.int, .udf, .csv,
// .xrdml): sets the stem and extension of pattern 1 and returns true at the first that exists.
bool Find_Expected_Data_File(job::Refinement_Job& J, const std::string& code);

// The data-file dialog (initial: the name proposed): on confirmation the chosen file's folder
// becomes Start_Folder and the working folder, its name without the extension the stem of
// pattern 1 and its extension (cut to 6 characters) the extension; a name without a dot keeps
// the extension. False when cancelled.
bool Choose_Data_File(job::Refinement_Job& J, const std::string& initial);

}  // namespace tavrel::window
