// Two commands of the Tools and external-applications menus: a buffer file listing the files of
// one extension in the working folder, and a terminal window opened there.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// Asks the extension of the files (get_extension_box), writes data_EXT.buf in data_directory
// listing the files of that extension there, one name a line (names sorted, the extension
// compared without regard to case), says so in a box titled "Graviel", then asks "Edit buffer
// file ?" (the answer goes to info_box) and opens it in the editor on Yes. A folder without such
// files is said and nothing is written; a write error is reported. Returns the buffer file
// written (blank: none).
std::string create_buffer_file(Graviel_Job& G);

// Opens a terminal window (x-terminal-emulator) in data_directory, started with an argument
// vector.
void open_dos_window(Graviel_Job& G);

// Opens data_directory in the desktop's file manager (xdg-open with the folder).
void open_file_manager(Graviel_Job& G);

// Starts the first desktop calculator found on the search path (gnome-calculator, kcalc,
// galculator, mate-calc, xcalc); none found is a message naming them.
void run_calculator(Graviel_Job& G);

}  // namespace graviel
