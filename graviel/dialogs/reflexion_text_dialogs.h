// Dialogs choosing the texts written beside the reflection markers: the positions, the d
// spacings, the (hkl) indices or comments, and per phase of a result file.
#pragma once

#include <optional>
#include <vector>

#include "graviel/dialogs/code_dialog.h"
#include "graviel/plot/reflection_lists.h"  // write_position, show_hkl

namespace graviel {

struct Graviel_Job;

// The dialogs, built at their first call and shown later as the last OK left them, with their
// items.
struct Reflexion_Text_Dialogs_Block {
  std::optional<Code_Dialog> dialog1;
  int box = 0;
  std::optional<Code_Dialog> dialog_2t_d;
  int pos = 0, dd = 0;
  std::optional<Code_Dialog> dialog3;
  int tmp_nb_item = -1;     // the item count dialog3 was built for
  std::vector<int> boxes;   // three per phase
};

inline constexpr int Reflexion_Text_Dialog_1 = 3731, Reflexion_Text_Dialog_2t_d = 3732,
                     Reflexion_Text_Dialog_3 = 3733;

void reflexion_text_dialog_box1(Graviel_Job& G);
void reflexion_text_dialog_box_2t_d(Graviel_Job& G);
// One row per phase: nb_item is 4 n_phases + 3; a new count builds the items anew.
void reflexion_text_dialog_box3(Graviel_Job& G, int nb_item);

}  // namespace graviel
