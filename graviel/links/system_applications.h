// The dialog that names the outside programs: the text editor, the web browser and the
// viewers of PostScript, PDF, bitmap, HPGL and CIF files, each with a "Browse" button.
#pragma once

#include "graviel/model/system_applications_types.h"

namespace graviel {

struct Graviel_Job;

// Command 943: click_on_ok tells whether the dialog ended with OK (the caller then saves).
void define_system_applications(Graviel_Job& G);
// The action of a "Browse" button (item 3, 6, ... 21 of the dialog): true from the first file
// chosen through any of them on, for the rest of the run.
bool browse_exe(Graviel_Job& G, int item_number);

}  // namespace graviel
