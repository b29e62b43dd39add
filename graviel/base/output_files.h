// The one check of every file the program writes: during a command-file run no result replaces
// a file the run reads (the command file, a data file) or another result of the run under
// another name (a symbolic or hard link onto it). Outside a run nothing is recorded and every
// name may be written.
#pragma once

#include <string>

#include "graviel/model/output_files_types.h"
#include "text/file_units.h"

namespace graviel {

struct Graviel_Job;

// Starts the record of a run (nothing read or written yet); end_output_check drops it.
void begin_output_check(Graviel_Job& G);
void end_output_check(Graviel_Job& G);
// Records a file the run reads (a blank name is skipped).
void note_input(Graviel_Job& G, const std::string& name);
// Records a file the run has written (by a writer other than open_output_unit).
void note_output(Graviel_Job& G, const std::string& name);
// Blank when name may be written, else why not: "it is the file <input> read in this run" or
// "it is the file <output> written in this run". The same name written again is no clash.
std::string output_clash_text(Graviel_Job& G, const std::string& name);
// Opens name on unit in mode after that check and records it as an output: the file_units
// status. A refused name gives IO_Open_Failed without touching the file; output_failure_reason
// then says why.
int open_output_unit(Graviel_Job& G, int unit, const std::string& name, file_units::Mode mode);
// Why the last open or close of unit failed: the refusal of the check, else the system's reason.
std::string output_failure_reason(Graviel_Job& G, int unit);
// platform::write_text_file and platform::copy_file (onto to) after the check, the result
// recorded as an output; a refused name is not touched, false, and platform::Write_Error_Text
// says why.
bool write_output_text(Graviel_Job& G, const std::string& path, const std::string& text);
bool copy_output_file(Graviel_Job& G, const std::string& from, const std::string& to);

}  // namespace graviel
