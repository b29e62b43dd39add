/*
 * Turns a menu command number into a peak search, a profile fit or a peak export, and tells the
 * caller whether the number was one of its own. The searches report through an error flag and a
 * message, and the plot is redrawn when they succeed. The fit is a sequence over the shared table
 * G.Fitting.Peak_Fit: a range selection clears it, 40194 fills it with peaks, and 40150 runs the
 * fit on profile 1.
 */
#include "graviel2006/dialogs/peak_commands.h"
#include "graviel2006/text_helpers.h"

#include <sstream>
#include <string>
#include <vector>

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/dialogs/launches.h"
#include "graviel2006/dialogs/peak_search.h"
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

// The dialog convention: a message other than "Cancelled" is shown; true when there was none.
bool shown_ok(bool error, const std::string& message) {
  // A cancel is silent but still returns false, so the caller skips the redraw.
  if (error && trim(message) != "Cancelled") Show_Error_Box(message);
  return !error;
}

void enter_fit_selection(Graviel2006_Job& G) {
  Reset_Peak_Fit_Table(G.Fitting.Peak_Fit);
  int mode = 1;
  Set_MoveMode_Menus(G, mode);
  Set_Status(G, 1, "Select the range for fitting procedure on two Background points");
}

void start_fit(Graviel2006_Job& G) {
  // With no profile loaded the variable is blank, so the box says the fit is not available:
  // slot 1 may still hold the profile of a load that failed, which would be fitted as if loaded
  // (a result from data the program does not hold).
  const std::string var = G.Store.nperfiles < 1 ? std::string() : lower(trim_right(Slot(G, 1).pattern.scat_var));
  // The setup and the run share status: a setup that leaves it nonzero stops the run.
  int status = 0;
  if (var == "2theta") {
    Fit_CW_Setup(G, status);
    if (status == 0) Fit_CW_Run(G, Slot(G, 1).display.file_name, Slot(G, 1).pattern, status);
  } else if (var == "tof") {
    Fit_TOF_Setup(G, status);
    if (status == 0) Fit_TOF_Run(G, Slot(G, 1).display.file_name, Slot(G, 1).pattern, status);
  } else {
    Show_Error_Box("Fitting procedure is not available for this type of data");
  }
}

// The file name comes back from Write_Indexing_Input and goes to Offer_Indexing_Run, so the
// question about the indexing program follows a file written without error.
void save_peaks(Graviel2006_Job& G, const std::string& mode) {
  int status = 0;
  std::string message, file;
  Write_Indexing_Input(G, mode, status, message, &file);
  if (!shown_ok(status != 0, message)) return;
  Offer_Indexing_Run(G, mode, file);
}

}  // namespace

// True means that the number was recognised, not that the work succeeded: a cancelled search or a
// failed export returns true as well.
bool Run_Peak_Command(Graviel2006_Job& G, int command) {
  bool error = false;
  std::string message;
  switch (command) {
    case 40092:
      Search_Peaks_Dialog(G, error, message);
      if (shown_ok(error, message)) Plot_Redraw(G);
      return true;
    case 40180:
      Search_Satellites_Dialog(G, error, message);
      if (shown_ok(error, message)) Plot_Redraw(G);
      return true;
    case 40159:
      Search_Background_Dialog(G, error, message);
      if (shown_ok(error, message)) Plot_Redraw(G);
      return true;
    case 40095:
      enter_fit_selection(G);
      Plot_Redraw(G);
      return true;
    // Starts the range selection again without touching the move mode, which 40095 sets to 1.
    case 40146:
      pk::WMenuSetState(40194, 2, 0);
      Reset_Peak_Fit_Table(G.Fitting.Peak_Fit);
      Set_Status(G, 1, "Select the range for fitting procedure on two Background points");
      Plot_Redraw(G);
      return true;
    case 40099: {
      int mode = 0;
      Set_MoveMode_Menus(G, mode);
      Set_Menus_Single(G);
      Set_Status(G, 1, " ");
      Plot_Redraw(G);
      return true;
    }
    case 40194:
      pk::WMenuSetState(40194, 2, 1);
      Set_Status(G, 1, "Insert or delete peaks can be done before to fit procedure");
      // Search_Fit_Peaks shows its own messages and returns nothing, so the redraw follows a
      // cancel or an error too.
      Search_Fit_Peaks(G);
      Plot_Redraw(G);
      return true;
    case 40150:
      start_fit(G);
      return true;
    case 40010: save_peaks(G, "FreeFormat"); return true;
    case 40098: save_peaks(G, "DicvolFormat"); return true;
    case 40160: save_peaks(G, "ItoFormat"); return true;
    case 40177: save_peaks(G, "drevinFormat"); return true;
    case 40191: save_peaks(G, "TreorFormat"); return true;
    default: return false;
  }
}

}  // namespace graviel2006
