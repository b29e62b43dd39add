// The resolution menu's commands: the width curves of the instrumental resolution over a
// 2theta range, asked in the resolution dialogs (unless a diffractometer preset gives them),
// written to their files and loaded as patterns, and the choice and reading of a resolution file.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// Command 623: caglioti.xy, loaded as a pattern.
void fwhm_calculation(Graviel_Job& G);
// Command 624 (IRESO 1, -1, 4 or 8): the three width files, loaded as three patterns.
void irf_calculation(Graviel_Job& G);
// Commands 625 (tag "calc": the resolution curves follow for IRESO 1, -1, 4, 8) and the fit
// dialogs (tag "fit"): file, kind, read with its window.
void select_irf_file(Graviel_Job& G, const std::string& tag);

}  // namespace graviel
