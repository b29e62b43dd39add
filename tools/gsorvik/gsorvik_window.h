// The data-reduction front-end's window: the control-file dialog (102) in the main window, its
// menu and tool bar, the runs of sorvik and the text window on its output files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/gsorvik/gsorvik.h"

namespace gsorvik {

// The program's data for its whole run.
inline Sorvik_Input Input;
inline std::string System_Tag = "UNIX";
inline char Path_Separator = '/';
inline std::string Working_Folder;
inline std::string Suite_Folder;  // TAVREL: holds the help files
inline int Status = 0;  // 0 normal, 1 a dialog check failed, -1 a file failed or Exit: ends the loop

// Shows the record in dialog 102.
void Put_Sorvik_Dialog();
// Takes the record from dialog 102; the first bad field is reported and sets the status to 1.
void Check_Sorvik_Dialog();
// Reads the control file into the record; a failure is reported and sets the status to -1.
void Read_Sorvik_Red();
// Writes the record; a failure is reported and sets the status to -1.
void Write_Sorvik_Red();
void Gsorvik_Menu(int id);
void Gsorvik_Field_Changed(int value1, int value2);
// The file named (or CODE.EXT) in a text window; an information box when absent.
void View_Sorvik_File(const std::string& extension, const std::optional<std::string>& name = std::nullopt);
int Main_Gsorvik(const std::vector<std::string>& args);

}  // namespace gsorvik
