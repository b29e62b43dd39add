/*
 * Changes the x-space of the loaded profiles together and lets the user edit the constants this
 * needs. A menu command enters through Xspace_Command, which either opens a grid of constants or
 * hands a target to Convert_All_Profiles. That function chains at most two per-profile steps,
 * mostly by way of d-space, and leaves 2theta or TOF only after the constants pass a check that
 * may itself open the grid. Wavelengths and TOF constants share the pattern fields wavelength1 and
 * wavelength2, so the dialog number 129 or 135 decides how they are judged.
 */
#include "graviel2006/dialogs/xspace.h"
#include "graviel2006/text_helpers.h"

#include <functional>

#include "graviel2006/dialogs/treatments.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

// Slots count from 1 to nperfiles, so an empty store runs no step.
void for_all(Graviel2006_Job& G, const std::function<void(Diffraction_Pattern&, Profile_Display_Record&)>& step) {
  for (int i = 1; i <= G.Store.nperfiles; ++i) step(Slot(G, i).pattern, Slot(G, i).display);
}

// Loads and fills one of the two constant grids (dialog 129 wavelengths, 135 TOF constants) and
// polls it until OK (true, values stored) or Cancel.
bool run_constant_grid(Graviel2006_Job& G, int dialog) {
  // Both dialogs use the same columns: 1 the file name, 2 wavelength1, 3 wavelength2. Row i
  // belongs to slot i, which the read-back after OK relies on.
  const int grid = dialog == 129 ? 1305 : 1318;
  pk::WDialogLoad(dialog);
  pk::WDialogSelect(dialog);
  pk::WGridRows(grid, G.Store.nperfiles);
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    pk::WGridPutCellString(grid, 1, i, trim_right(Slot(G, i).display.file_name));
    pk::WGridPutCellReal(grid, 2, i, Slot(G, i).pattern.wavelength1);
    pk::WGridPutCellReal(grid, 3, i, Slot(G, i).pattern.wavelength2);
  }
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    const int b = Wait_Dialog_Button(G, dialog);
    // The fill button changes grid cells only; the patterns keep their old constants until OK.
    // Dialog 129 copies one value into column 2 and leaves column 3 alone, while 135 fills both
    // columns.
    if (b == 1328) {
      if (dialog == 129) {
        double w = 0;
        pk::WDialogGetReal(1327, w);
        for (int i = 1; i <= G.Store.nperfiles; ++i) pk::WGridPutCellReal(grid, 2, i, w);
      } else {
        double d1 = 0, d2 = 0;
        pk::WDialogGetReal(1306, d1);
        pk::WDialogGetReal(1307, d2);
        for (int i = 1; i <= G.Store.nperfiles; ++i) pk::WGridPutCellReal(grid, 2, i, d1), pk::WGridPutCellReal(grid, 3, i, d2);
      }
    } else if (b == 1) {
      // The cells must be read before the dialog is unloaded. Cancel skips this loop, so edited
      // cells are dropped.
      for (int i = 1; i <= G.Store.nperfiles; ++i) {
        pk::WGridGetCellReal(grid, 2, i, Slot(G, i).pattern.wavelength1);
        pk::WGridGetCellReal(grid, 3, i, Slot(G, i).pattern.wavelength2);
      }
      pk::WDialogUnload(dialog);
      return true;
    } else if (b == 2) {
      pk::WDialogUnload(dialog);
      return false;
    }
  }
}

// Tests the constants, offers the grid once if one is invalid, then tests again. Only wavelength1
// is looked at: 0.0 is refused as a wavelength (129) but passes as a TOF constant (135), where
// just negative values fail. The message counts only when status is -1, since its heading is set
// even if the second test finds nothing.
void check_constants(Graviel2006_Job& G, int dialog, int& status, std::string& message) {
  auto invalid = [&G, dialog](int i) {
    const double v = Slot(G, i).pattern.wavelength1;
    return dialog == 129 ? v <= 0.0 : v < 0.0;
  };
  status = 0;
  bool any = false;
  // Stops at the first invalid profile; one is enough to open the grid for the whole store.
  for (int i = 1; i <= G.Store.nperfiles && !any; ++i) any = invalid(i);
  if (!any) return;
  if (!run_constant_grid(G, dialog)) {
    status = -1;
    message = "Conversion of xspace cancelled";
    return;
  }
  message = std::string(dialog == 129 ? "Invalid value of wavelength found in:" : "Invalid values of ddt1/dtt2 found for:") + "\r";
  // The change of x-space shows the message from a text of 500 characters: each name is added
  // to the text as cut there, so a name after a blank at the cut takes the blank's place.
  for (int i = 1; i <= G.Store.nperfiles; ++i)
    if (invalid(i)) {
      message = trim_right(message) + trim_right(Slot(G, i).display.file_name) + "\r", status = -1;
      if (message.size() > 500) message.resize(500);
    }
}

const char* const Mixed_Message =
    "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.";

}  // namespace

void Check_Wavelengths(Graviel2006_Job& G, int& status, std::string& message) { check_constants(G, 129, status, message); }
void Check_Dtt_Constants(Graviel2006_Job& G, int& status, std::string& message) { check_constants(G, 135, status, message); }
void Edit_Wavelengths(Graviel2006_Job& G, int& status) { status = run_constant_grid(G, 129) ? 0 : -1; }
void Edit_Dtt_Constants(Graviel2006_Job& G, int& status) { status = run_constant_grid(G, 135) ? 0 : -1; }

// Error starts true and is cleared only on the last line, so each early return reports a refusal
// through message. The current space is read once, before a step runs, and chooses the chain for
// the whole store.
void Convert_All_Profiles(Graviel2006_Job& G, const std::string& target, bool& error, std::string& message) {
  error = true;
  const std::string cur = trim_right(G.Store.xspace);
  const std::string unknown = "Graviel in unknown xspace : " + cur;
  if (cur == target) {
    message = "Same xspace...";
    return;
  }
  using Step = void (*)(Diffraction_Pattern&, Profile_Display_Record&);
  // Step a is required, b may be null. One profile goes through both steps before the next begins.
  auto run = [&G](Step a, Step b) {
    for_all(G, [&](Diffraction_Pattern& p, Profile_Display_Record& r) {
      a(p, r);
      if (b) b(p, r);
    });
  };
  // Away from 2theta or TOF the constants are checked first; a failed check converts nothing.
  auto checked = [&](Step b) {
    // Constants accepted with OK stay in the patterns even when this second test still fails and
    // no profile is converted.
    int status = 0;
    if (cur == "2theta") Check_Wavelengths(G, status, message);
    else Check_Dtt_Constants(G, status, message);
    if (status != 0) return false;
    run(cur == "2theta" ? Conv_2Theta_To_D : Conv_TOF_To_D, b);
    return true;
  };
  // The way back to 2theta or TOF needs one common origin, so mixed profiles are refused here; d-,
  // q- and s-space stay open to them. From q-space to 2theta, for example, each profile runs
  // Conv_Q_To_D and then Conv_D_To_2Theta.
  if (target == "2theta" || target == "TOF") {
    const bool to_2theta = target == "2theta";
    if (G.View.Limits.MixedScatVar) {
      message = Mixed_Message;
      return;
    }
    const Step out = to_2theta ? Conv_D_To_2Theta : Conv_D_To_TOF;
    if (cur == (to_2theta ? "TOF" : "2theta")) {
      message = to_2theta ? "Fault in Graviel: Impossible to convert TOF -> 2theta"
                          : "Fault in Graviel: Impossible to convert 2theta -> TOF";
      return;
    }
    if (cur == "mono") {
      message = "Conversion not possible";
      return;
    }
    if (cur == "d-space") run(out, nullptr);
    else if (cur == "q-space") run(Conv_Q_To_D, out);
    else if (cur == "s-space") run(Conv_S_To_D, out);
    else {
      message = unknown;
      return;
    }
  } else if (target == "d-space" || target == "q-space" || target == "s-space") {
    // Null means that the chain ends at d-space: 2theta to d-space runs Conv_2Theta_To_D alone,
    // 2theta to q-space adds Conv_D_To_Q.
    const Step out = target == "d-space" ? nullptr : target == "q-space" ? Conv_D_To_Q : Conv_D_To_S;
    if (cur == "2theta" || cur == "TOF") {
      if (!checked(out)) return;
    } else if (cur == "mono") {
      message = target == "s-space" ? "Conversion not posible" : "Conversion not possible";
      return;
    } else if (cur == "d-space") {
      // Out cannot be null here, because d-space to d-space has already returned as the same
      // space.
      run(out, nullptr);
    } else if (cur == "q-space") {
      run(target == "d-space" ? Conv_Q_To_D : Conv_Q_To_S, nullptr);
    } else if (cur == "s-space") {
      run(target == "d-space" ? Conv_S_To_D : Conv_S_To_Q, nullptr);
    } else {
      message = target == "q-space" ? "Graviel in unknown xspace  : " + cur : unknown;
      return;
    }
  } else {
    message = "Unknown Xspace target";
    return;
  }
  Set_Xspace_Labels(G, target);
  error = false;
}

// True means that the command belongs to this menu, not that it succeeded: a cancelled grid or a
// refused conversion gives true as well.
bool Xspace_Command(Graviel2006_Job& G, int command) {
  std::string target;
  switch (command) {
    case 40042: target = "2theta"; break;
    case 40043: target = "TOF"; break;
    case 40017: target = "d-space"; break;
    case 40089: target = "q-space"; break;
    case 40081: target = "s-space"; break;
    case 40087: {
      int status = 0;
      Edit_Wavelengths(G, status);
      return true;
    }
    case 40088: {
      int status = 0;
      Edit_Dtt_Constants(G, status);
      return true;
    }
    default: return false;
  }
  // Refusing here shows the box without the replot below, which otherwise follows even a failed
  // conversion.
  if ((command == 40042 || command == 40043) && G.View.Limits.MixedScatVar) {
    Show_Error_Box(Mixed_Message);
    return true;
  }
  bool error = true;
  std::string message;
  Convert_All_Profiles(G, target, error, message);
  if (error) Show_Error_Box(message);
  // Usable in the contour and 3-D plots too, where the plain remake would stop the program.
  Plot_ReMake_From_Any_Mode(G);
  return true;
}

}  // namespace graviel2006
