// Running the refinement program on the user's files and reading back its calculated pattern.
#pragma once

#include <string>
#include <vector>

namespace graviel2006 {

struct Graviel2006_Job;

// The argument vector of a single run: the program by its name (as the system finds it), code,
// data word; a console build is started in the console prefix's program with "lprompt" after
// the names.
std::vector<std::string> Refinement_Command(Graviel2006_Job& G, const std::string& code, const std::string& data_word);
// Does the control file name its data files itself (or only calculate a pattern)?
bool Control_File_Needs_No_Data(const std::string& pcr_file);
// Single run: 0 when its .prf was loaded into a new slot, -1 otherwise.
void Run_Refinement(Graviel2006_Job& G, int& status);
// Sequential run: the answer words of dialog 151; status 0 on OK, -1 (message "Cancelled").
void Sequential_Refinement_Setup(Graviel2006_Job& G, std::string& answer, int& status, std::string& message);
// A program of the suite: the suite folder, the separator and the name (a blank folder leaves
// the separator and the name).
std::string Suite_Program_Path(Graviel2006_Job& G, const std::string& name);
// The argument vector of a sequential run from the answer line.
std::vector<std::string> Sequential_Command(Graviel2006_Job& G, const std::string& answer);

}  // namespace graviel2006
