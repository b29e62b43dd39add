// The block of reflexion_text_dialogs and the types it is made of, without the routines
// (declared in graviel/dialogs/reflexion_text_dialogs.h).
#pragma once

#include <optional>
#include <vector>

#include "graviel/model/code_dialog_types.h"
#include "graviel/model/reflection_lists_types.h"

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

}  // namespace graviel
