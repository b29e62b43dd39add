// Program-wide state of graviel-2006: the store of loaded profiles, the switches that say how they
// are shown, the start-up configuration and the plot limits. Single-threaded, as the program is.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "patterns/ksx_diffraction_patterns.h"
#include "graviel2006/model/program_state_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// Slot i (1-based); the store grows to hold it.
Profile_Slot& Slot(Graviel2006_Job& G, int i);
// Empties the store and puts every display switch back to its start value.
void Close_All_Profiles(Graviel2006_Job& G);
// Fresh records for one slot.
void Init_Pattern(Diffraction_Pattern& pattern);
void Init_Profile_Record(Profile_Display_Record& record);
// Deep copies and exchanges of records (nothing is shared between slots afterwards).
void Copy_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& target);
void Copy_Profile_Record(const Profile_Display_Record& source, Profile_Display_Record& target);
void Swap_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b);
void Swap_Profile_Records(Profile_Display_Record& a, Profile_Display_Record& b);
// Orders slots 1..nperfiles by key[i-1] (mode 1 ascending, 2 descending, any other nothing) with
// passes of exchanges of neighbours; equal keys keep their order; the keys move with the slots.
void Sort_Profile_Slots(Graviel2006_Job& G, int mode, std::vector<double>& key);
// Leaves x, y and ycalc (where present) with exactly npts entries.
void Resize_Pattern_Arrays(Diffraction_Pattern& pattern);

// Sets one part (1..5) of the main window's status bar.
void Set_Status(Graviel2006_Job& G, int part, const std::string& text);

}  // namespace graviel2006
