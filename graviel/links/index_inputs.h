// The input files of the outside indexing programs written from the current point list: the
// steps the editors share (title, file name, comment lines, point lines, report, edit and run)
// and the DICVOL06 editor.
#pragma once

#include <optional>
#include <string>
#include <vector>
#include "graviel/model/index_inputs_types.h"

namespace graviel {

struct Graviel_Job;

// "Save points for DICVOL06" (command 410): the dialog, the .dic file, the edit and run offers.
void dialog_box_dicvol06(Graviel_Job& G);
// The command with its refusal when no point is selected and no peak found.
void save_points_for_dicvol(Graviel_Job& G);

// "Save points for TREOR" (411), "Save points for ITO" (412), "Save points for McMaille" (413).
void dialog_box_treor(Graviel_Job& G);
void dialog_box_ito(Graviel_Job& G);
void dialog_box_mcmaille(Graviel_Job& G);
// The commands with their refusals (no point list, too few points, not in 2theta).
void save_points_for_treor(Graviel_Job& G);
void save_points_for_ito(Graviel_Job& G);
void save_points_for_mcmaille(Graviel_Job& G);

// ---- Shared steps ----
// The refusal of a point-saving command: text in a box titled "Graviel message: " with the
// exclamation icon, and with the log on the same text after " => " and a line of one blank.
void point_refusal(Graviel_Job& G, const std::string& text);
// The input file's name: the current pattern's bare file name cut before its first ".",
// followed by ext, in the working folder.
std::string index_input_path(Graviel_Job& G, const std::string& ext);
// The comment lines of the data file, its format and (by the kind of peak search chosen, peak_search_jobtyp) the wavelengths.
std::string index_comment_lines(Graviel_Job& G, double wave);
// ISUP (0, 1 or 2) and the point lines, k(2X,F12.5) each.
int index_point_code(Graviel_Job& G);
std::string index_point_lines(Graviel_Job& G);
// Writes text to path, reports "<name> file has been created", closes the editor's help window
// (when one is given and still open), then offers to edit the file and to run the program
// number / path on it.
bool write_index_input(Graviel_Job& G, const std::string& path, const std::string& text, const std::string& program_name,
                       int number, const std::string& program, int* help_window = nullptr);

}  // namespace graviel
