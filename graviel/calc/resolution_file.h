// The instrumental resolution file (.irf) of the refinement program, as the plotting program
// reads it: its choice (file and kind of resolution function), the reading of the lines it
// needs (constant-wavelength keywords and the line of U V W X Y Z, time-of-flight keywords up
// to END, or the table of 2theta, HG, HL) and the window that lists what was found.
//
// The first line is the title. Every line is left-adjusted; keywords are matched case-sensitively
// at the start; lines beginning with "!" or "#" are comments. Reading errors show a message
// naming the file and the line, clear irf_ok and keep what was read before them.
#pragma once

#include <string>

#include "graviel/model/data_import_types.h"
#include "graviel/model/resolution_file_types.h"
#include "graviel/model/settings_types.h"

namespace graviel {

struct Graviel_Job;

// Reads irf_file_name for the current IRESO; show "yes" / "no" (any other text keeps the last
// choice) tells whether the window is shown at the end.
void read_irf_file(Graviel_Job& G, const std::string& show);
// One to three numbers: the two wavelengths and their ratio (the settings' alpha1,
// alpha2, ratio_I); sets irf_ok.
void read_wave(Graviel_Job& G, const std::string& text);
// The information window of the last read.
void write_irf_info(Graviel_Job& G);

}  // namespace graviel
