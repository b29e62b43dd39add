// The representation-analysis front-end's window: the job dialog (101) in the main window, its
// menu and tool bar, the runs of modalix and the text window on its output files.
#pragma once

#include <string>
#include <vector>

#include "tools/gmodalix/gmodalix.h"

namespace gmodalix {

// The program's data for its whole run: made by Main_Gmodalix and passed to the routines.
struct Gmodalix_State {
  Gmodalix_Job Job;
  std::string Suite_Folder;  // TAVREL: holds the help pages
  std::string System_Tag = "LINU";
  char Path_Separator = '/';
  std::string Saved_Form;  // the form as last read from or written to the input file
};

// File path and code from the command-line argument: the text before the first "." of the
// file's name (an argument without one is ignored), the code its part after the last separator.
void Get_Gmodalix_Argument(Gmodalix_State& S, const std::string& argument);
void Open_Gmodalix_Window(Gmodalix_State& S);
// Blanks the job; the sublattices flag keeps its state.
void Reset_Gmodalix_Job(Gmodalix_State& S);
void Fill_Gmodalix_Dialog(Gmodalix_State& S);
void Read_Gmodalix_Dialog(Gmodalix_State& S);
// A field-change event: the count of atoms (1020) sizes the atom grid.
void Gmodalix_Count_Changed(int field);
void Browse_Gmodalix_Folder(Gmodalix_State& S);
void Select_Modalix_Smb(Gmodalix_State& S);
// Reads FILE_PATH.smb and puts the job into the dialog; a missing file is told.
void Read_Modalix_Smb(Gmodalix_State& S);
// Asks for a name (a cancel keeps the file path held), then writes CODE.smb.
void Write_Modalix_Smb_As(Gmodalix_State& S);
// CODE.EXT in the kit's text editor.
void View_Modalix_File(Gmodalix_State& S, const std::string& extension);
// Starts program on the run code, hidden, waiting.
// False, told in an error box, when the program could not be started or stopped with an error.
bool Run_Modalix(Gmodalix_State& S, const std::string& program);
void Open_Gmodalix_Help(Gmodalix_State& S);
// One menu or tool-bar command; false when it ends the program.
bool Gmodalix_Command(Gmodalix_State& S, int id);
// The program on S (kept for the caller to look at), or on a state of its own.
int Main_Gmodalix(Gmodalix_State& S, const std::vector<std::string>& args);
int Main_Gmodalix(const std::vector<std::string>& args);

}  // namespace gmodalix
