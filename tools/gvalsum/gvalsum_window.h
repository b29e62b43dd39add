// The bond-valence front-end's window: the job dialog (101) in the main window, its menu and
// tool bar, the runs of valsum and the text window on its output files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/gvalsum/gvalsum.h"

namespace gvalsum {

// The program's data for its whole run.
inline Gvalsum_Job Job;
inline std::string Suite_Folder;  // TAVREL: holds the help pages
inline std::string System_Tag = "LINU";
inline char Path_Separator = '/';

void Open_Gvalsum_Window();
void Fill_Gvalsum_Dialog();
void Read_Gvalsum_Dialog();
// A field-change event: the counts of atoms (1020) and parameters (1025) resize their grids.
void Gvalsum_Count_Changed(int field);
void Browse_Gvalsum_Folder();
void Select_Valsum_Kxf();
// Reads the job file named by the file path and puts the job into the dialog, with the reader's
// message in the error box.
void Read_Valsum_Kxf();
// Asks for a new name (a cancel keeps the code), writes the job file and shows the job.
void Write_Valsum_Kxf_As();
// Asks for a CIF and makes CODE_kxf.kxf from it; a cancel blanks the code.
void Import_CIF_To_Kxf();
// The output file CODE.EXT (or the name given) in a text window; an information box when absent.
void View_Valsum_File(const std::string& extension, const std::optional<std::string>& name = std::nullopt);
// Starts program on the run code, hidden, waiting, with the running dialog shown meanwhile.
void Run_Valsum(const std::string& program);
void Open_Gvalsum_Help();
// One menu or tool-bar command; false when it ends the program.
bool Gvalsum_Command(int id);
int Main_Gvalsum(const std::vector<std::string>& args);

}  // namespace gvalsum
