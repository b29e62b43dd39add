// The refinement program's run from the plotting program: the control file chosen, its data
// file found, the last-run file and the history kept, the program started and waited for, then
// the run's profile file plotted, the control file edited and the structure viewer started as
// the after-run choices say.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// The folder of the last run (line 1 of tavrel.dir, when that file exists) becomes the data
// folder as the line holds it, with its separator; line 2, the run's code, is read into code
// when it is given. A file that cannot be opened or read is reported; an end of file is not.
void last_tavrel_folder(Graviel_Job& G, std::string* code);
// "Run Tavrel" (command 917).
void run_tavrel(Graviel_Job& G);
// file_name.PCR from the last-run file tavrel.dir and current_file_name the run's profile file;
// Lecture_ok tells whether it succeeded.
void get_dernier_fichier_pcr(Graviel_Job& G);
// Loads and draws the profile file current_file_name (when it exists); disables 703.
void trace_dernier_fichier_prf(Graviel_Job& G);
// The structure viewer on the run's structure file: mode "auto" after a run, else the user's.
void launch_vistrel(Graviel_Job& G, const std::string& mode);

}  // namespace graviel
