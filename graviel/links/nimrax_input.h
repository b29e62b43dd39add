// The Nimrax input file (.sat) from the selected points: the main dialog, the commensurate and
// incommensurate propagation-vector dialogs and the file writer. The record keeps the values
// of the last use for as long as the program runs.
#pragma once

#include <string>
#include "graviel/model/nimrax_input_types.h"

namespace graviel {

struct Graviel_Job;

// "Save points for Nimrax" (command 414): the three steps, each after the one before was accepted.
void save_as_nimrax_file(Graviel_Job& G);
// The command with its refusal when no point is selected and no peak found.
void save_points_for_nimrax(Graviel_Job& G);
void dialog_box_nimrax(Graviel_Job& G);
void dialog_box_kvt_0(Graviel_Job& G);
void dialog_box_kvt_1(Graviel_Job& G);
// Asks the file name and writes the file from nimrax_module and the selected points.
void create_sat_file(Graviel_Job& G);
// 0 when text (its first 256 characters) reads as a real of at least 0.0001, else 1.
void verif_edit_box(const std::string& text, int& error);
// The file's text (what create_sat_file writes).
std::string sat_file_text(Graviel_Job& G);

}  // namespace graviel
