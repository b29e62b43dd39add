// Dialogs choosing the texts written beside the reflection markers: the positions, the d
// spacings, the (hkl) indices or comments, and per phase of a result file.
#pragma once

#include "graviel/plot/reflection_lists.h"  // write_position, show_hkl

namespace graviel {

struct Graviel_Job;


inline constexpr int Reflexion_Text_Dialog_1 = 3731, Reflexion_Text_Dialog_2t_d = 3732,
                     Reflexion_Text_Dialog_3 = 3733;

void reflexion_text_dialog_box1(Graviel_Job& G);
void reflexion_text_dialog_box_2t_d(Graviel_Job& G);
// One row per phase: nb_item is 4 NPHASE + 3; a new count builds the items anew.
void reflexion_text_dialog_box3(Graviel_Job& G, int nb_item);

}  // namespace graviel
