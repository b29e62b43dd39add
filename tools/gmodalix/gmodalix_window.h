// The representation-analysis front-end's window: the job dialog (101) in the main window, its
// menu and tool bar, the runs of modalix and the text window on its output files.
#pragma once

#include <string>
#include <vector>

#include "tools/gmodalix/gmodalix.h"

namespace gmodalix {

// The program's data for its whole run.
inline Gmodalix_Job Job;
inline std::string Suite_Folder;  // TAVREL: holds the help pages
inline std::string System_Tag = "LINU";
inline char Path_Separator = '/';

// File path and code from the command-line argument: the text before the first "." of the
// file's name (an argument without one is ignored), the code its part after the last separator.
void Get_Gmodalix_Argument(const std::string& argument);
void Open_Gmodalix_Window();
// Blanks the job; the sublattices flag keeps its state.
void Reset_Gmodalix_Job();
void Fill_Gmodalix_Dialog();
void Read_Gmodalix_Dialog();
// A field-change event: the count of atoms (1020) sizes the atom grid.
void Gmodalix_Count_Changed(int field);
void Browse_Gmodalix_Folder();
void Select_Modalix_Smb();
// Reads FILE_PATH.smb and puts the job into the dialog; a missing file is told.
void Read_Modalix_Smb();
// Asks for a name (a cancel keeps the file path held), then writes CODE.smb.
void Write_Modalix_Smb_As();
// CODE.EXT in the kit's text editor.
void View_Modalix_File(const std::string& extension);
// Starts program on the run code, hidden, waiting.
void Run_Modalix(const std::string& program);
void Open_Gmodalix_Help();
// One menu or tool-bar command; false when it ends the program.
bool Gmodalix_Command(int id);
int Main_Gmodalix(const std::vector<std::string>& args);

}  // namespace gmodalix
