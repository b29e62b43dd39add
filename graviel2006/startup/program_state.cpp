#include "graviel2006/startup/program_state.h"

#include "graviel2006/graphics/reflection_generator.h"

#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {

Profile_Slot& Slot(int i) {
  if (static_cast<int>(Profiles.size()) < i) Profiles.resize(static_cast<std::size_t>(i));
  return Profiles[static_cast<std::size_t>(i - 1)];
}

void Init_Pattern(Diffraction_Pattern& pattern) { pattern = Diffraction_Pattern{}; }

void Init_Profile_Record(Profile_Display_Record& record) { record = Profile_Display_Record{}; }

void Set_Status(int part, const std::string& text) {
  if (part < 1 || part > 5) return;
  Status_Parts[static_cast<std::size_t>(part - 1)] = text;
  std::string line;
  for (std::size_t i = 0; i < Status_Parts.size(); ++i) line += (i ? " | " : "") + Status_Parts[i];
  if (platform::Window* w = platform::window(0)) {
    w->status = line;
    platform::changed(0, platform::Change::Status);
  }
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
  Graph_Prefs = Graph_Preferences{};
  View_Rotation = 0.0;
  View_Elevation = 22.0;
  Window_Width = 800;
  Window_Height = 500;
  Current_Control_File.clear();
  Last_Data_File.clear();
}

}  // namespace graviel2006
