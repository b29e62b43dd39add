// Cell tools of the Tools menu: the volume of a typed unit cell (command 1007) and the
// description of the space group of the control file read last (command 1004), written by the
// crystallographic library to sg.out and shown in a text window.
#pragma once

#include <string>

#include "graviel/model/cell_tools_types.h"

namespace graviel {

struct Graviel_Job;

// The cell dialog; valid is 1 when six values of at least 1.0e-6 were read.
void get_unit_cell_parameters(Graviel_Job& G, int& valid);
// The volume of unit_cell from its six values.
void volume_calculation(Graviel_Job& G);
void uc_volume(Graviel_Job& G);
// The typed space-group symbol (H-M, Hall or number), trimmed; false when cancelled.
bool select_sg(std::string& symbol);
// "PCR": the control file's space group; its description goes to sg.out and a window. An empty
// text: the interactive tool, which reads one symbol after another typed into its prompt window
// and shows each description until an empty line, then removes sg.out.
void get_spg_info(Graviel_Job& G, const std::string& which);

}  // namespace graviel
