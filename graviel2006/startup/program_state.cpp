#include "graviel2006/startup/program_state.h"

#include <algorithm>
#include <utility>
#include "graviel2006/graphics/reflection_generator.h"
#include "graviel2006/io/preferences.h"

#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {

Profile_Slot& Slot(int i) {
  if (static_cast<int>(Profiles.size()) < i) Profiles.resize(static_cast<std::size_t>(i));
  return Profiles[static_cast<std::size_t>(i - 1)];
}

void Init_Pattern(Diffraction_Pattern& pattern) { pattern = Diffraction_Pattern{}; }

void Init_Profile_Record(Profile_Display_Record& record) { record = Profile_Display_Record{}; }

void Copy_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& target) { target = source; }
void Copy_Profile_Record(const Profile_Display_Record& source, Profile_Display_Record& target) { target = source; }
void Swap_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b) { std::swap(a, b); }
void Swap_Profile_Records(Profile_Display_Record& a, Profile_Display_Record& b) { std::swap(a, b); }

void Sort_Profile_Slots(int mode, std::vector<double>& key) {
  if (mode != 1 && mode != 2) return;
  const int n = std::min(nperfiles, static_cast<int>(key.size()));
  for (int pass = 1; pass <= n; ++pass)
    for (int j = 1; j < n; ++j) {
      const double a = key[static_cast<std::size_t>(j - 1)], b = key[static_cast<std::size_t>(j)];
      if (!(mode == 1 ? a > b : b > a)) continue;
      Swap_Patterns(Slot(j).pattern, Slot(j + 1).pattern);
      Swap_Profile_Records(Slot(j).display, Slot(j + 1).display);
      std::swap(key[static_cast<std::size_t>(j - 1)], key[static_cast<std::size_t>(j)]);
    }
}

void Resize_Pattern_Arrays(Diffraction_Pattern& pattern) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, pattern.npts));
  for (auto* v : {&pattern.x, &pattern.y, &pattern.ycalc})
    if (!v->empty()) v->resize(n, 0.0);
}

void Set_Status(int part, const std::string& text) {
  if (part < 1 || part > 5) return;
  Status_Parts[static_cast<std::size_t>(part - 1)] = text;
  // Always the main window's bar, whichever window is the current output window.
  platform::set_status_text(0, part, text);
}

void Close_All_Profiles() {
  for (int i = 1; i <= nperfiles && i <= static_cast<int>(Profiles.size()); ++i) {
    Init_Pattern(Slot(i).pattern);
    Init_Profile_Record(Slot(i).display);
  }
  nperfiles = 0;
  PRF_Loaded = false;
  ProfilePRFactive = 0;
  Shown_Profiles.assign(Max_Profiles, true);
  PRF_Curve_Switches = {true, true, true};
  Raw_Efficiency_Flag = false;
  View_Target_At_Centre = false;
  pull_kit::WMenuSetState(40111, 2, 0);
  Set_Status(3, " ");
  Set_Status(4, " ");
  Shift_Offsets = {0.0, 0.0};
  Numor_Data_Flag = false;
}

void Reset_Program_State() {
  Profiles.clear();
  nperfiles = 0;
  ProfilePRFactive = 0;
  PRF_Loaded = false;
  Shown_Profiles.assign(Max_Profiles, true);
  PRF_Curve_Switches = {true, true, true};
  Shift_Offsets = {0.0, 0.0};
  Multi_File_Set_Loaded = false;
  Data_Format_Number = 1;
  Plot_Mode = "none";
  xspace = "----";
  MoveMode = 0;
  SelectionMode = 0;
  NumorDataDir.clear();
  NumorDataDirSet = false;
  NGenRefl = 0;
  GenRefl.clear();
  GenCell = {5, 5, 5, 90, 90, 90};
  GenSpaceGroup = "P b m n";
  GenCrystalSystem.clear();
  HKLGenShown = false;
  X_Axis_Label.clear();
  Y_Axis_Label.clear();
  Recent_Files = {"-", "-", "-", "-", "-"};
  Status_Parts = {};
  Limits = Plot_Limits{};
  Set_Default_Preferences();
  View_Rotation = 0.0;
  View_Elevation = 22.0;
  Window_Width = 800;
  Window_Height = 500;
  Current_Control_File.clear();
  Last_Data_File.clear();
}

}  // namespace graviel2006
