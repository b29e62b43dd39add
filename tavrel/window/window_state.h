// Program-wide state of the windowed refinement build: where it runs, where message lines go,
// the two panes of the main window and the command text of a sequential series. The main
// window sets it at start-up and from its menu; the run-file selection, the run driver, the
// progress plot and the window messages read it. One thread: nothing is locked.
//
// The system code ("WIN", "LIN", "MAC") is the run state's OS_Tag (tavrel/run_state.h), which the
// shared refinement code reads; the windowed build's own four-letter tag is Window_OS_Tag.
#pragma once

#include <string>

namespace tavrel::window {

inline std::string Window_OS_Tag;       // "WIND" on Windows, "UNIX" elsewhere
inline char Dir_Separator = '/';        // the system's folder separator
inline std::string Suite_Folder;        // TAVREL (Windows) or HOME, ending with the separator
inline std::string Start_Folder;        // the working folder, ending with the separator
inline std::string Sequential_Command;  // command text of a sequential series (blank: dialog)
inline int Text_Pane = 0;               // view-only pane that receives the message lines
inline int Plot_Pane = 0;               // pane of the live progress plot

// Splits path at its last Dir_Separator: folder up to and including it (blank without one),
// name the rest without trailing blanks.
void Split_Path(const std::string& path, std::string& name, std::string& folder);

// The system code of the windowed build ("WIN", "LIN" or "MAC"), the run state's OS_Tag.
std::string OS_Code();

}  // namespace tavrel::window
