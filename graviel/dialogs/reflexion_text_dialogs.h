// Dialogs choosing the texts written beside the reflection markers: the positions, the d
// spacings, the (hkl) indices or comments, and per phase of a result file.
#pragma once

#include <optional>
#include <vector>

#include "graviel/dialogs/code_dialog.h"
#include "graviel/model/reflection_lists_types.h"
#include "graviel/model/reflexion_text_dialogs_types.h"

namespace graviel {

struct Graviel_Job;

void reflexion_text_dialog_box1(Graviel_Job& G);
void reflexion_text_dialog_box_2t_d(Graviel_Job& G);
// One row per phase: nb_item is 4 n_phases + 3; a new count builds the items anew.
void reflexion_text_dialog_box3(Graviel_Job& G, int nb_item);

}  // namespace graviel
