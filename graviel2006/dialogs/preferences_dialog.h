// The preferences dialog: the environment settings, the titles of the plots, the Quick View
// colours and the contour settings edited on a working copy, applied, saved and loaded.
#pragma once

#include <optional>

#include "graviel2006/model/preferences_types.h"
#include "graviel2006/model/preferences_dialog_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

void Preferences_Dialog(Graviel2006_Job& G, std::optional<int> owner = std::nullopt);
void Fill_Preferences_Dialog(Graviel2006_Job& G);
// The "Profile PRF" tab from the working copy, with the PRF profile the plot shows.
void PutFieldSubD_Pref_PRF(Graviel2006_Job& G);
void Pref_Field_Changed(Graviel2006_Job& G, int field, int current_field);
void Pref_Button_Pressed(Graviel2006_Job& G, int button);
// The standard fill colours of the working copy for its colour count.
void Set_Palette_A(Graviel2006_Job& G);

}  // namespace graviel2006
