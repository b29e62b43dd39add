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

void selection(int mode) { Set_MoveMode_Menus(mode); }

void back_to_single() {
  selection(0);
  Set_Menus_Single();
  Set_Status(1, " ");
  Plot_Redraw();
}

}  // namespace

bool Calculation_Command(int command) {
  switch (command) {
    // Peak detection.
    case 40096: InsertPeak = DeletePeak = false, selection(2), Set_Status(1, "Peaks allocation: "), Plot_Redraw(); return true;
    case 40097: back_to_single(); return true;
    case 40147: Peak_List.peaks.clear(), Plot_Redraw(); return true;
    case 40093: InsertPeak = true, DeletePeak = false, Set_Status(1, "Peaks allocation: Insert peak"); return true;
    case 40094: DeletePeak = true, InsertPeak = false, Set_Status(1, "Peaks allocation: Delete peak"); return true;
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
