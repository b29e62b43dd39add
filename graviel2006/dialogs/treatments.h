// Dialogs that work on the set of loaded profiles: excluded regions, deletion, sorting, offsets,
// scaling, shift and normalisation.
#pragma once

#include <string>
#include <vector>

namespace graviel2006 {

// One integer per loaded profile (1 ticked), filled by the offset and scaling dialogs.
inline std::vector<int> Profile_Ticks;

void Add_Excluded_Region(double from, double to, int& status, std::string& message);
void Fill_Excluded_Region_Tree();
void Admin_Excluded_Regions();
void Delete_Profiles();
void Sort_Profiles();
void Offset_Align_Profiles(bool& manual, std::vector<int>& ticks, int& status, std::string& message);
void Scale_X_Profiles(bool& manual, std::vector<int>& ticks, int& status, std::string& message);
void Scale_Y_Profiles(bool& manual, std::vector<int>& ticks, int& status, std::string& message);
void Shift_Profiles(int& status, std::string& message);
void Normalize_Profiles(int& status, std::string& message);

// The next push button of a shown dialog (a close request counts as Cancel, 2); repaints of the
// main window are served meanwhile.
int Wait_Dialog_Button(int id);

// Runs the dialog of a main-window command and renews the plot.
void Run_Treatment_Command(int command);

}  // namespace graviel2006
