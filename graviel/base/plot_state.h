// The plot state of the plotting program: folders and settings paths, the current file and
// format, the X space and Y scale, the zoom and extrema, the switches of the tools and the texts
// of the axes. init_param (shell/plot_defaults.h) gives it its start values (start-up and every
// reset); definition_couleurs copies the curve features of the settings file into the working ones.
#pragma once

#include <array>
#include <string>

#include "graviel/model/plot_state_types.h"
#include "graviel/model/text_fonts_types.h"

namespace graviel {

struct Graviel_Job;

// Switches on the kind of profile file of format number 100-106 (100 Corvek, 101 the refinement
// program, 102 JANA, 103 Rietan, 104 Vavude, 105 CIF, any other XND); the others stay as they are.
void switch_on_profile_kind(Prof_Fit_Switches& kind, int number);
// Copies the curve features of the settings file into the working features.
void definition_couleurs(Graviel_Job& G);

// The folder separator of the system ("\" on Windows).
char path_separator();

}  // namespace graviel
