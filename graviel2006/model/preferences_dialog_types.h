// The data of dialogs/preferences_dialog: the job's block and the types it is made of.
#pragma once

#include <optional>

#include "graviel2006/model/preferences_types.h"

namespace graviel2006 {

// The preferences being edited on the dialog.
struct Preferences_Dialog_Block {
  Display_Preferences Working_Prefs;
};

}  // namespace graviel2006
