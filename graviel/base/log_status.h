// The log of the plotting program (a text window titled "Log file:" and the file graviel.log,
// written line by line) and the layouts of the main window's status bar.
#pragma once

#include <string>
#include <vector>
#include "graviel/model/log_status_types.h"

namespace platform {
struct Window;
}

namespace graviel {

struct Graviel_Job;

// Appends one message to the log window and the log file (a line beginning with ">" follows an
// empty line; a blank text writes one blank).
void write_log_file(Graviel_Job& G, const std::string& text);

// Sets the window's position and size in pixels from place, by the screen's size.
void place_window(platform::Window& w, const Screen_Place& place);

// Opens a text window (a child editor window) titled title holding text at place, in the
// monospaced font when asked, at points when not 0; its handle.
int text_window(const std::string& title, const std::string& text, const Screen_Place& place,
                bool monospaced = false, int points = 0);
// The contents of file name, read as Windows-1252, for a text window ("" when unreadable).
std::string file_window_text(const std::string& name);
// Shows file name in a text window of its own, replacing the one of handle when open.
void replace_file_window(int& handle, const std::string& title, const std::string& name, const Screen_Place& place);
void general_status_bar(Graviel_Job& G);
void new_status(Graviel_Job& G);
void clear_status(Graviel_Job& G);
// Shows the status items on the main window's status bar.
void set_status_bar(Graviel_Job& G);
// Sets the text of status field n (from 1) and shows the bar.
void set_status_item(Graviel_Job& G, int n, const std::string& text);

}  // namespace graviel
