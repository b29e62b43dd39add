#include "graviel2006/dialogs/calculation_commands.h"

#include <string>

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/dialogs/launches.h"
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/startup.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void selection(int mode) { Set_MoveMode_Menus(mode); }

void back_to_single() {
  selection(0);
  Set_Menus_Single();
  Set_Status(1, " ");
  Plot_Redraw();
}

const char* const Fit_Range_Prompt = "Select the range for fitting procedure on two Background points";

// Profile 1's scattering variable chooses the fit.
void start_fit() {
  const std::string v = lower(trim(Slot(1).pattern.scat_var.substr(0, 20)));
  int status = 0;
  if (v == "2theta") {
    Fit_CW_Setup(status);
    if (status == 0) Fit_CW_Run(Slot(1).display.name, Slot(1).pattern, status);
  } else if (v == "tof") {
    Fit_TOF_Setup(status);
    if (status == 0) Fit_TOF_Run(Slot(1).display.name, Slot(1).pattern, status);
  } else {
    Show_Error_Box("Fitting procedure is not available for this type of data");
  }
}

void save_peaks(const char* format) {
  int status = 0;
  std::string message, file;
  Write_Indexing_Input(format, status, message, &file);
  if (status != 0) {
    if (trim(message) != "Cancelled") Show_Error_Box(message);
    return;
  }
  Offer_Indexing_Run(format, file);
}

}  // namespace

bool Calculation_Command(int command) {
  switch (command) {
    // Profile fitting.
    case 40095: Reset_Peak_Fit_Table(), selection(1), Set_Status(1, Fit_Range_Prompt), Plot_Redraw(); return true;
    case 40099: back_to_single(); return true;
    case 40194: pk::WMenuSetState(40194, 2, 1), Set_Status(1, "Insert or delete peaks can be done before to fit procedure"), Plot_Redraw(); return true;
    case 40146: pk::WMenuSetState(40194, 2, 0), Reset_Peak_Fit_Table(), Set_Status(1, Fit_Range_Prompt), Plot_Redraw(); return true;
    case 40150: start_fit(); return true;
    // Peak detection.
    case 40096: InsertPeak = DeletePeak = false, selection(2), Set_Status(1, "Peaks allocation: "), Plot_Redraw(); return true;
    case 40097: back_to_single(); return true;
    case 40147: Peak_List.peaks.clear(), Plot_Redraw(); return true;
    case 40093: InsertPeak = true, DeletePeak = false, Set_Status(1, "Peaks allocation: Insert peak"); return true;
    case 40094: DeletePeak = true, InsertPeak = false, Set_Status(1, "Peaks allocation: Delete peak"); return true;
    // Save peaks.
    case 40010: save_peaks("FreeFormat"); return true;
    case 40098: save_peaks("DicvolFormat"); return true;
    case 40160: save_peaks("ItoFormat"); return true;
    case 40177: save_peaks("drevinFormat"); return true;
    case 40191: save_peaks("TreorFormat"); return true;
    // Background.
    case 40138: InsertBackgroundPoint = DeleteBackgroundPoint = false, selection(3), Set_Status(1, "Background allocation: "), Plot_Redraw(); return true;
    case 40139: back_to_single(); return true;
    case 40148: Selected_Background_Points.clear(), Plot_Redraw(); return true;
    case 40144: InsertBackgroundPoint = true, DeleteBackgroundPoint = false, Set_Status(1, "Background allocation: Insert point"); return true;
    case 40145: DeleteBackgroundPoint = true, InsertBackgroundPoint = false, Set_Status(1, "Background allocation: Delete point"); return true;
    default: return false;
  }
}

}  // namespace graviel2006
