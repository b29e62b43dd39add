// The reader of the settings file graviel.set: the sections that start-up needs (window
// placement, log and sigma options, shifts and tick rows, curve styles, file types, default
// formats of the command line, screen colours, default wavelength) with their defaults when a
// section is absent, and the sigma arrays it creates.
#pragma once

#include "graviel/model/settings_types.h"

namespace graviel {

struct Graviel_Job;

// Reads graviel_file_setup (report: start-up, which may show messages).
void read_graviel_set(Graviel_Job& G, bool report);

}  // namespace graviel
