// The bond-valence front-end's window: the job dialog (101) in the main window, its menu and
// tool bar, the runs of valsum and the text window on its output files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/gvalsum/gvalsum.h"

namespace gvalsum {

// The program's data for its whole run: made by Main_Gvalsum and passed to the routines.
struct Gvalsum_State {
  Gvalsum_Job Job;
  std::string Suite_Folder;  // TAVREL: holds the help pages
  std::string System_Tag = "LINU";
  char Path_Separator = '/';
  std::string Saved_Form;  // the form as last read from or written to the job file
};

void Open_Gvalsum_Window(Gvalsum_State& S);
void Fill_Gvalsum_Dialog(Gvalsum_State& S);
void Read_Gvalsum_Dialog(Gvalsum_State& S);
// A field-change event: the counts of atoms (1020) and parameters (1025) resize their grids.
void Gvalsum_Count_Changed(Gvalsum_State& S, int field);
void Browse_Gvalsum_Folder(Gvalsum_State& S);
void Select_Valsum_Kxf(Gvalsum_State& S);
// Reads the job file named by the file path and puts the job into the dialog, with the reader's
// message in the error box.
void Read_Valsum_Kxf(Gvalsum_State& S);
// Asks for a new name (a cancel keeps the code), writes the job file and shows the job.
void Write_Valsum_Kxf_As(Gvalsum_State& S);
// Asks for a CIF and makes CODE_kxf.kxf from it; a cancel blanks the code.
void Import_CIF_To_Kxf(Gvalsum_State& S);
// The output file CODE.EXT (or the name given) in a text window; an information box when absent.
void View_Valsum_File(Gvalsum_State& S, const std::string& extension,
                      const std::optional<std::string>& name = std::nullopt);
// Starts program on the run code, hidden, waiting, with the running dialog shown meanwhile.
// False, told in an error box, when the program could not be started or stopped with an error.
bool Run_Valsum(Gvalsum_State& S, const std::string& program);
void Open_Gvalsum_Help(Gvalsum_State& S);
// One menu or tool-bar command; false when it ends the program.
bool Gvalsum_Command(Gvalsum_State& S, int id);
int Main_Gvalsum(const std::vector<std::string>& args);

}  // namespace gvalsum
