// The files of one run of a program: those it reads and those it writes. Every output is checked
// against them before it is written, so that no result replaces a file the run reads or another
// result of the run under another name (a symbolic or hard link onto it, another spelling of its
// path): same_file decides. The same name written again is no clash.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/file_units.h"

namespace file_units {

struct Run_Files {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  // The last open refused by the check: its unit and why (blank when the last was not refused).
  int refused_unit = -1;
  std::string refusal;
};

// What an output would replace: an input or another output of the run (file blank: nothing).
struct Output_Clash {
  std::string file;
  bool input = false;
};

// Records a file the run reads, or has written or is to write (a blank name is skipped; names
// are trimmed, an output is recorded once).
void note_input(Run_Files& F, const std::string& name);
void note_output(Run_Files& F, const std::string& name);

Output_Clash output_clash(const Run_Files& F, const std::string& name);

// Blank when name may be written, else why not: "it is the file <input> read in this run" or
// "it is the file <output> written in this run".
std::string output_clash_text(const Run_Files& F, const std::string& name);

// Checks each of names in turn and records it as an output: the refusal of the first that
// clashes (output_clash_text, after the name: "<name>: it is the file ..."), blank when none
// does. For a run that names its results before it writes any.
std::string check_outputs(Run_Files& F, const std::vector<std::string>& names);

// open() of name on unit after the check, name recorded as an output: a refused name gives
// IO_Open_Failed without touching the file, and output_failure_reason then says why.
int open_output(Run_Files& F, int unit, const std::string& name, Mode mode, Access access = Access::Sequential);

// Why the last open or close of unit failed: the refusal of the check, else the system's reason.
std::string output_failure_reason(const Run_Files& F, int unit);

// The refusal of the check of unit's last open in brackets after a blank (" (it is the file ...
// read in this run)"), blank when that open was not refused: for a writer's own message.
std::string refusal_text(const Run_Files& F, int unit);

// For an export of a window: blank when name may be written, else why not: "it is the file
// <open> open in the window" for the first of open_files (blank names skipped) that name is
// (a link, a hard link or another spelling of it included). Saving the open file itself is the
// editor's job and no export.
std::string open_file_clash_text(const std::vector<std::string>& open_files, const std::string& name);

// replace_file() of path after the check, path recorded as an output; a refused path gives
// IO_Open_Failed without touching the file and reason (when given) the refusal.
int replace_output_file(Run_Files& F, const std::string& path, std::string_view text, std::string* reason = nullptr);

}  // namespace file_units
