// The data-reduction front-end's window: the control-file dialog (102) in the main window, its
// menu and tool bar, the runs of sorvik and the text window on its output files.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/gsorvik/gsorvik.h"

namespace gsorvik {

// The program's data for its whole run: made by Main_Gsorvik and passed to the routines.
struct Gsorvik_State {
  Sorvik_Input Input;
  std::string System_Tag = "UNIX";
  char Path_Separator = '/';
  std::string Working_Folder;
  std::string Suite_Folder;  // TAVREL: holds the help files
  int Status = 0;  // 0 normal, 1 a dialog check failed, -1 a file failed or Exit: ends the loop
  std::array<std::string, 6> Status_Parts;  // the status bar's six parts
  std::string Saved_Dialog;  // the dialog as last filled from or saved to the control file
};

// Shows the record in dialog 102.
void Put_Sorvik_Dialog(Gsorvik_State& S);
// Takes the record from dialog 102; the first bad field is reported and sets the status to 1.
void Check_Sorvik_Dialog(Gsorvik_State& S);
// Reads the control file into the record; a failure is reported and sets the status to -1.
void Read_Sorvik_Red(Gsorvik_State& S);
// Writes the record; a failure is reported and sets the status to -1.
void Write_Sorvik_Red(Gsorvik_State& S);
void Gsorvik_Menu(Gsorvik_State& S, int id);
void Gsorvik_Field_Changed(Gsorvik_State& S, int value1, int value2);
// The file named (or CODE.EXT) in a text window; an information box when absent.
void View_Sorvik_File(Gsorvik_State& S, const std::string& extension,
                      const std::optional<std::string>& name = std::nullopt);
// The program on S (kept for the caller to look at), or on a state of its own.
int Main_Gsorvik(Gsorvik_State& S, const std::vector<std::string>& args);
int Main_Gsorvik(const std::vector<std::string>& args);

}  // namespace gsorvik
