// The plotting program's side of the refinement status and stop-request file tavrel.tmp: the
// status reader and the stop request. The place and the reading of the line are shared with
// the windowed refinement program (tavrel/window/stop_request_file.h).
#pragma once

#include <string>

namespace graviel {

// The file's path: in the folder named by TAVREL (read afresh), else in the current folder.
std::string tavrel_tmp_path();
// 0 running (no file, or "WAITING COMMAND"), 1 "NORMAL END OF TAVREL", -1 any other line.
void lecture_tavrel_tmp(int& status);
// Replaces the file with the line "TAVREL STOP REQUIRED"; returns false (the button action).
bool stop_refinement();
// Replaces the file with the line "WAITING COMMAND" (before the stop is offered).
void write_waiting_command();

inline constexpr int Reading_Data_Box = 3484;

// The modeless box shown while a file is loaded: mode "read" ("Graviel is reading the data"),
// "process" ("Processing data for plot. Please wait ...") or any other ("Reading and process
// the data"), titled with the current file and ":". It replaces an earlier one.
void create_reading_data_box(const std::string& mode);
// Closes the reading-data box when it is open.
void close_reading_data_box();

}  // namespace graviel
