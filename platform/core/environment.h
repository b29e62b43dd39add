// Process and environment services of the windowing layer: the operating system, environment
// variables, folders, file copies and the process runner. A program is started with an argument
// vector, never through a shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "text/process_runner.h"

namespace platform {

struct OS_Info {
  int type = 0;          // 6 Windows, 2 any other system
  int variant = 0;       // 14 Linux, 0 otherwise
  char separator = '/';
};
OS_Info os_info();

// The value of an environment variable; blank when it is not set.
std::string environment_variable(const std::string& name);
std::string current_folder();
bool change_folder(const std::string& path);
bool file_exists(const std::string& path);
// Copies from to to, replacing to through a temporary file renamed into place.
bool copy_file(const std::string& from, const std::string& to);
bool delete_file(const std::string& path);
// Writes text into path through a temporary file renamed into place; reports it as written.
bool write_text_file(const std::string& path, const std::string& text);
// The system's reason why the last write_text_file failed ("Permission denied", "Is a
// directory"); blank after one that succeeded, and cleared by a hardcopy (whose picture may
// fail before it is written).
inline std::string Write_Error_Text;

// Other programs: the request and result of the library's process starts.
using Process_Request = process_runner::Process_Request;
using Process_Result = process_runner::Process_Result;

// Starts the process through the backend (which the scripted one records).
Process_Result run_process(const Process_Request& request);
// The real start, used by the backends.
inline Process_Result spawn_process(const Process_Request& request) { return process_runner::spawn(request); }

// The last n lines of a program's output that are not blank, each without its trailing blanks
// and carriage return, in their order.
std::vector<std::string> last_lines(const std::string& text, std::size_t n);

// The folder taken for the running program's by the lookups below when it is set (a test stands
// its own folder in for the program's this way); unset, the folder of the running executable.
inline std::optional<std::string> Program_Folder;

// The folder of the suite's programs: Program_Folder when set, else the running executable's.
std::string running_program_folder();

// The suite's own program of that name: the file beside the running program when it is there
// and executable, else the name itself (then looked up on PATH when started). A name with a
// folder is returned unchanged. program_folder, when given, stands for the running program's.
std::string suite_program(const std::string& name,
                          const std::optional<std::string>& program_folder = std::nullopt);
// Whether a suite program can be found: beside the running program or on PATH.
bool suite_program_found(const std::string& name,
                         const std::optional<std::string>& program_folder = std::nullopt);
// Where the first of the folder beside the running program (program_folder, when given) and the
// folders of search_path (a PATH value; not given: $PATH; an empty entry: the current folder)
// that holds one of the named programs, executable, has it: the absolute path of the program
// found, the names tried in their order in each folder; blank when no folder holds one. A name
// with a folder is taken as it is.
std::string suite_program_path(const std::vector<std::string>& names,
                               const std::optional<std::string>& program_folder = std::nullopt,
                               const std::optional<std::string>& search_path = std::nullopt);

// The desktop's text editor: $VISUAL, else $EDITOR, else the desktop's opener xdg-open.
std::string desktop_text_editor();

// The path of a resource file: $KSX_RESOURCES/name, else the resources/ folder beside the
// program or one level above it, or the installed share/tavrel-suite/resources/ one level above
// it, else the source tree's resources/ folder.
std::string find_resource_file(const std::string& name);

}  // namespace platform
