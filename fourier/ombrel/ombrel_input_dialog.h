// The input dialog of the job ("Input Data" with its eight pages), the Edit commands that open
// it on one page and the New command.
#pragma once

#include <optional>
#include <string>

namespace ombrel {

struct Ombrel_Job;

// Runs the dialog: no page for a new job (every page in its initial mode), -1 for the Title
// command, or the page to show. cancelled tells whether the user cancelled; modified is set
// when a page (or -1) was given and the dialog ended with OK.
void Edit_Fourier_Input(Ombrel_Job& O, std::optional<int> page);
void Edit_Input_Page(Ombrel_Job& O, int page);
void New_Fourier_Input(Ombrel_Job& O);

// The pages, each in one mode (only the first letter counts, in any case): init, write, read,
// modify (with the field that changed) or button.
// The mode's letter in lower case ('i', 'w', 'r', 'm', 'b'), a blank for an empty mode.
char Input_Page_Mode(const std::string& mode);
void Data_Files_Page(Ombrel_Job& O, const std::string& mode);
void Cell_Page(Ombrel_Job& O, const std::string& mode);
void Space_Group_Page(Ombrel_Job& O, const std::string& mode, int changed = 0);
void Fourier_Page(Ombrel_Job& O, const std::string& mode, int changed = 0);
void Atoms_Page(Ombrel_Job& O, const std::string& mode, int changed = 0);
void Reflections_Page(Ombrel_Job& O, const std::string& mode);
void Peaks_Page(Ombrel_Job& O, const std::string& mode, int changed = 0);
void Output_Page(Ombrel_Job& O, const std::string& mode, int changed = 0);

}  // namespace ombrel
