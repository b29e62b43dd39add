/*
 * Carries out menu commands by number, switching the plot between single, peak and background
 * selection and emptying the peak or background list. Entering a selection clears both of its edit
 * flags; a later insert or delete command sets one flag and clears its partner, so these commands
 * never leave both on.
 */
#include "graviel2006/dialogs/calculation_commands.h"

#include <string>

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/dialogs/launches.h"
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

void selection(Graviel2006_Job& G, int mode) { Set_MoveMode_Menus(G, mode); }

// Shared by 40097 and 40139, so leaving either selection restores mode 0, the single menus and a
// blank status text before the redraw.
void back_to_single(Graviel2006_Job& G) {
  selection(G, 0);
  Set_Menus_Single(G);
  Set_Status(G, 1, " ");
  Plot_Redraw(G);
}

}  // namespace

bool Calculation_Command(Graviel2006_Job& G, int command) {
  // The comma operators run from left to right, so flags, mode and status are already set when
  // Plot_Redraw runs.
  switch (command) {
    // Peak detection.
    case 40096: G.Mouse_Modes.InsertPeak = G.Mouse_Modes.DeletePeak = false, selection(G, 2), Set_Status(G, 1, "Peaks allocation: "), Plot_Redraw(G); return true;
    case 40097: back_to_single(G); return true;
    // Empties the list only; the selection mode and the edit flags stay as they are, as with
    // 40148.
    case 40147: G.Indexing.PeakList.peaks.clear(), Plot_Redraw(G); return true;
    case 40093: G.Mouse_Modes.InsertPeak = true, G.Mouse_Modes.DeletePeak = false, pull_kit::WCursorShape(platform::Cursor_Cross), Set_Status(G, 1, "Peaks allocation: Insert peak"); return true;
    case 40094: G.Mouse_Modes.DeletePeak = true, G.Mouse_Modes.InsertPeak = false, pull_kit::WCursorShape(platform::Cursor_Cross), Set_Status(G, 1, "Peaks allocation: Delete peak"); return true;
    // Background.
    case 40138: G.Mouse_Modes.InsertBackgroundPoint = G.Mouse_Modes.DeleteBackgroundPoint = false, selection(G, 3), Set_Status(G, 1, "Background allocation: "), Plot_Redraw(G); return true;
    case 40139: back_to_single(G); return true;
    case 40148: G.Background.BackgroundPoints.clear(), Plot_Redraw(G); return true;
    case 40144: G.Mouse_Modes.InsertBackgroundPoint = true, G.Mouse_Modes.DeleteBackgroundPoint = false, pull_kit::WCursorShape(platform::Cursor_Cross), Set_Status(G, 1, "Background allocation: Insert point"); return true;
    case 40145: G.Mouse_Modes.DeleteBackgroundPoint = true, G.Mouse_Modes.InsertBackgroundPoint = false, pull_kit::WCursorShape(platform::Cursor_Cross), Set_Status(G, 1, "Background allocation: Delete point"); return true;
    // No state has been touched here, so the caller can still try the number elsewhere.
    default: return false;
  }
}

}  // namespace graviel2006
