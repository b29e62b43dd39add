// Dialogs that work on the set of loaded profiles: excluded regions, deletion, sorting, offsets,
// scaling, shift and normalisation.
#pragma once

#include <string>
#include <vector>
#include "graviel2006/model/treatments_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

void Add_Excluded_Region(Graviel2006_Job& G, double from, double to, int& status, std::string& message);
void Fill_Excluded_Region_Tree(Graviel2006_Job& G);
void Admin_Excluded_Regions(Graviel2006_Job& G);
void Delete_Profiles(Graviel2006_Job& G);
void Sort_Profiles(Graviel2006_Job& G);
void Offset_Align_Profiles(Graviel2006_Job& G, bool& manual, std::vector<int>& ticks, int& status, std::string& message);
void Scale_X_Profiles(Graviel2006_Job& G, bool& manual, std::vector<int>& ticks, int& status, std::string& message);
void Scale_Y_Profiles(Graviel2006_Job& G, bool& manual, std::vector<int>& ticks, int& status, std::string& message);
void Shift_Profiles(Graviel2006_Job& G, int& status, std::string& message);
void Normalize_Profiles(Graviel2006_Job& G, int& status, std::string& message);

// The next push button of a shown dialog (a close request counts as Cancel, 2); repaints of the
// main window are served meanwhile.
int Wait_Dialog_Button(Graviel2006_Job& G, int id);

// Runs the dialog of a main-window command and renews the plot.
void Run_Treatment_Command(Graviel2006_Job& G, int command);

}  // namespace graviel2006
