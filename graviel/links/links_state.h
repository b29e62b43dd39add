// State of the plotting program's links to outside programs: the program table's paths and
// numbers, the after-run choices of the refinement run, the last file of each kind and the
// multi-pattern count of the last control file.
#pragma once

#include <string>
#include "graviel/model/links_state_types.h"

namespace graviel {

struct Graviel_Job;

// The text editor of a settings file that names none: $VISUAL, else $EDITOR, else the
// desktop's opener xdg-open.
std::string default_text_editor();

}  // namespace graviel
