// The set-up dialog of the constant-wavelength peak fit.
#include <algorithm>
#include <cstdio>
#include <vector>
#include "graviel2006/graphics/dialog_messages.h"
#include <string>

#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/dialogs.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {

namespace pk = pull_kit;

namespace {

constexpr int Dialog_CW = 170;

// Gives a row number in two places, as a Fortran I2 field would: 7 becomes " 7", 12 stays "12" and
// 100 becomes "**".
std::string two_digits(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "%2d", i);
  return i < 100 ? std::string(b) : std::string("**");
}

// Serves both the first filling of the dialog and the refresh after a resolution file, so it must
// show the settings as they stand at the call.
void put_wavelength(Graviel2006_Job& G) {
  const auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  pk::WGridPutCellReal(1614, 1, 1, s.lambda1);
  pk::WGridPutCellReal(1614, 2, 1, s.lambda2);
  pk::WGridPutCellReal(1614, 3, 1, s.ratio);
  pk::WGridPutCellCheckBox(1614, 4, 1, s.ratio_flag);
}

void put_asymmetry(Graviel2006_Job& G) {
  const auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  pk::WGridPutCellReal(1619, 1, 1, s.S_L);
  pk::WGridPutCellCheckBox(1619, 2, 1, s.asymmetry_flags[0]);
  pk::WGridPutCellReal(1619, 3, 1, s.D_L);
  pk::WGridPutCellCheckBox(1619, 4, 1, s.asymmetry_flags[1]);
}

// Parameter j has its value in column 2j+1 and its flag in 2j+2, so j = 5 uses columns 11 and 12.
// With flags false the check boxes keep what the user has ticked.
void put_profile(Graviel2006_Job& G, bool flags) {
  const auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  for (int j = 0; j < 6; ++j) {
    pk::WGridPutCellReal(1615, 2 * j + 1, 1, s.profile[j]);
    if (flags) pk::WGridPutCellCheckBox(1615, 2 * j + 2, 1, s.profile_flags[j]);
  }
}

// The fit needs its background line and at least one peak: false, with the error shown and
// status -1, when either is missing.
bool selection_complete(Graviel2006_Job& G, int& status) {
  const auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  // Both end points must be defined. The background is tested before the peaks, so a user who
  // lacks both sees one box at a time.
  if (!s.background[0].defined || !s.background[1].defined) {
    Show_Error_Box("ERROR: The background line is not yet selected!");
    status = -1;
    return false;
  }
  if (s.peak_count == 0) {
    Show_Error_Box("ERROR: No peak has been selected!");
    status = -1;
    return false;
  }
  return true;
}

// The background line's two points and their refinement flags in row 1 of grid.
void put_background(Graviel2006_Job& G, int grid) {
  // The CW grid 1624 and the TOF grid 1052 share this layout; both set-up functions read the
  // values back from columns 1, 2, 4 and 5 and the flags from 3 and 6.
  const auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  pk::WGridPutCellReal(grid, 1, 1, s.background[0].x);
  pk::WGridPutCellReal(grid, 2, 1, s.background[0].y);
  pk::WGridPutCellCheckBox(grid, 3, 1, s.background_flags[0]);
  pk::WGridPutCellReal(grid, 4, 1, s.background[1].x);
  pk::WGridPutCellReal(grid, 5, 1, s.background[1].y);
  pk::WGridPutCellCheckBox(grid, 6, 1, s.background_flags[1]);
}

// Asks for a resolution file, shows its name in field name_field and loads it; true when it
// loaded.
bool pick_irf(Graviel2006_Job& G, int name_field) {
  std::string name;
  pk::WSelectFile("Instrumental Resolution Files|*.irf|", 0, name, "Graviel: TOF Fitting Procedure");
  // A selection that was not confirmed blanks the name field and loads nothing, so the callers
  // leave their settings alone.
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) {
    pk::WDialogPutString(name_field, " ");
    return false;
  }
  name = fixfmt::trimmed(name);
  pk::WDialogPutString(name_field, name);
  if (name.empty()) return false;
  // The loader gets the name without its extension, while the dialog field shows it in full:
  // "lab.irf" is loaded as "lab". The comparison is case-sensitive, so "lab.IRF" is passed on
  // whole.
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".irf") == 0) name.resize(name.size() - 4);
  int error = 0;
  Load_IRF_File(G, name, error);
  return error == 0;
}

// "Load IRF file": takes over the wavelengths, the asymmetry and the instrumental widths.
void load_irf(Graviel2006_Job& G) {
  if (!pick_irf(G, 1632)) return;
  auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  // Each group is taken over only if its flag in IRF_Data is set; the others keep their present
  // values. The settings change at once, not on OK, and the matching grid is then redrawn from
  // them.
  if (G.Fitting.IRF_Data.wave) {
    s.lambda1 = G.Fitting.IRF_Data.wave_values[0], s.lambda2 = G.Fitting.IRF_Data.wave_values[1], s.ratio = G.Fitting.IRF_Data.wave_values[2];
    put_wavelength(G);
  }
  if (G.Fitting.IRF_Data.asym) {
    s.S_L = G.Fitting.IRF_Data.asym_values[0], s.D_L = G.Fitting.IRF_Data.asym_values[1];
    put_asymmetry(G);
  }
  if (G.Fitting.IRF_Data.instrumental) {
    const auto& u = G.Fitting.IRF_Data.instr[0];  // U, V, W, X, Y, Z
    // The last three widths are stored in reverse: the order U, V, W, X, Y, Z becomes U, V, W, Z,
    // Y, X. The flags are not redrawn.
    s.profile = {u[0], u[1], u[2], u[5], u[4], u[3]};
    put_profile(G, false);
  }
}

// Waits for OK (1) or Cancel (2, also the window's close) in dialog id and gives which,
// repainting the plot when it is exposed and loading a resolution file on its button meanwhile.
int wait_ok_or_cancel(Graviel2006_Job& G, int id, void (*load)(Graviel2006_Job&)) {
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    Next_Dialog_Message(G, id, type, m);
    // Turning a close request into button 2 lets it take the same path as Cancel. Buttons other
    // than 1, 2 and 1050 are ignored and the wait goes on.
    if (type == platform::Event_Close_Request) type = platform::Event_Push_Button, m.value = 2;
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 1050) {
      load(G);
      continue;
    }
    if (m.value == 1 || m.value == 2) return m.value;
  }
}

}  // namespace

// Fills dialog 170 from the fit settings, waits, reads the cells back into the same settings and
// lays out the parameter vector. Status is 0 only if this runs to the end; a missing selection,
// Cancel or an unreadable group of settings gives -1.
void Fit_CW_Setup(Graviel2006_Job& G, int& status) {
  status = 0;
  if (!selection_complete(G, status)) return;
  auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  pk::WDialogLoad(Dialog_CW);
  pk::WDialogPutInteger(1612, s.cycles);
  // The output options are not remembered between calls: both start off, and the radio button read
  // after OK sets the first (2), the second (3) or neither (1).
  G.Fitting.CW_Output_Options = {};
  pk::WDialogPutRadioButton(1621);
  put_background(G, 1624);
  put_wavelength(G);
  put_profile(G, true);
  put_asymmetry(G);
  // The table shows at least five rows. With two peaks, rows 3 to 5 exist only as filler and are
  // set to cell state 2 below; with five or more peaks that loop does nothing.
  const int rows = std::max(5, s.peak_count);
  pk::WGridRows(1625, rows);
  for (int i = 1; i <= s.peak_count; ++i) {
    const auto& p = G.Fitting.Peak_Fit.Fit_Peak_Table[i - 1];
    pk::WGridPutCellCheckBox(1625, 1, i, p.use);
    pk::WGridPutCellReal(1625, 2, i, p.position);
    pk::WGridPutCellCheckBox(1625, 3, i, p.refine[0]);
    // Column 4 shows a product, not the bare height: height 100 and width 0.2 appear as 100 *
    // 1.6064467 * 0.2 = 32.128934.
    pk::WGridPutCellReal(1625, 4, i, p.height * 1.6064467 * p.width);
    pk::WGridPutCellCheckBox(1625, 5, i, p.refine[1]);
    pk::WGridPutCellReal(1625, 6, i, p.width);
    pk::WGridPutCellCheckBox(1625, 7, i, p.refine[2]);
    pk::WGridPutCellReal(1625, 8, i, p.eta_shift);
    pk::WGridPutCellCheckBox(1625, 9, i, p.refine[3]);
  }
  for (int i = s.peak_count + 1; i <= 5; ++i)
    for (int c = 1; c <= 9; ++c) pk::WGridStateCell(1625, c, i, 2);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  if (wait_ok_or_cancel(G, Dialog_CW, load_irf) == 2) {
    status = -1;
    pk::WDialogUnload();
    return;
  }
  // Closes the dialog as well as reporting, so a refused group ends the set-up. Groups read before
  // it have already been stored in the settings.
  auto refuse = [&](const std::string& text) {
    Show_Error_Box(text);
    status = -1;
    pk::WDialogUnload();
  };
  auto& v = G.Fitting.Peak_Fit.Fit_State;
  pk::WDialogGetInteger(1612, s.cycles);
  G.Fitting.Peak_Fit.Fit_Conditions.icyc = s.cycles;
  int radio = 1;
  pk::WDialogGetRadioButton(1621, radio);
  G.Fitting.CW_Output_Options = {radio == 2, radio == 3};
  // Called for its effect alone: an error left from earlier must not be counted against the
  // background cells read next.
  pk::InfoError(1);
  pk::WGridGetCellReal(1624, 1, 1, s.background[0].x);
  pk::WGridGetCellReal(1624, 2, 1, s.background[0].y);
  pk::WGridGetCellReal(1624, 4, 1, s.background[1].x);
  pk::WGridGetCellReal(1624, 5, 1, s.background[1].y);
  if (pk::InfoError(1) != 0) return refuse(" Error in the limits of Background definitions!");
  pk::WGridGetCellCheckBox(1624, 3, 1, s.background_flags[0]);
  pk::WGridGetCellCheckBox(1624, 6, 1, s.background_flags[1]);
  pk::WGridGetCellReal(1614, 1, 1, s.lambda1);
  pk::WGridGetCellReal(1614, 2, 1, s.lambda2);
  pk::WGridGetCellReal(1614, 3, 1, s.ratio);
  if (pk::InfoError(1) != 0) return refuse(" Error in the wavelength fields!");
  pk::WGridGetCellCheckBox(1614, 4, 1, s.ratio_flag);
  // The six values are read and tested as one group before their flags, so a refusal here leaves
  // the profile flags unchanged.
  for (int j = 0; j < 6; ++j) pk::WGridGetCellReal(1615, 2 * j + 1, 1, s.profile[j]);
  if (pk::InfoError(1) != 0) return refuse(" Errors in the Profiles parameters!");
  for (int j = 0; j < 6; ++j) pk::WGridGetCellCheckBox(1615, 2 * j + 2, 1, s.profile_flags[j]);
  pk::WGridGetCellReal(1619, 1, 1, s.S_L);
  pk::WGridGetCellReal(1619, 3, 1, s.D_L);
  if (pk::InfoError(1) != 0) return refuse(" Errors in the Asymmetry parameters!");
  pk::WGridGetCellCheckBox(1619, 2, 1, s.asymmetry_flags[0]);
  pk::WGridGetCellCheckBox(1619, 4, 1, s.asymmetry_flags[1]);
  // A bad row does not refuse the dialog. Its peak is switched off with its refinement flags
  // cleared, and the loop goes on to the next row; peak_count stays the same.
  for (int i = 1; i <= s.peak_count; ++i) {
    auto& p = G.Fitting.Peak_Fit.Fit_Peak_Table[i - 1];
    pk::WGridGetCellReal(1625, 2, i, p.position);
    pk::WGridGetCellReal(1625, 4, i, p.height);
    pk::WGridGetCellReal(1625, 6, i, p.width);
    pk::WGridGetCellReal(1625, 8, i, p.eta_shift);
    if (pk::InfoError(1) != 0) {
      Show_Error_Box(" Error in the Peak parameters on line: " + two_digits(i) + "!");
      p.use = 0;
      p.refine = {0, 0, 0, 0, 0, 0};
      continue;
    }
    pk::WGridGetCellCheckBox(1625, 1, i, p.use);
    // Flags m = 0 to 3 come from columns 3, 5, 7 and 9. Here refine[3] belongs to eta_shift,
    // whereas the TOF table pairs eta_shift with refine[5], so the index has no fixed meaning
    // across the two fits.
    for (int m = 0; m < 4; ++m) pk::WGridGetCellCheckBox(1625, 3 + 2 * m, i, p.refine[m]);
  }
  // Must follow the reading of the cells, since it is given the whole Peak_Fit state with the
  // settings and peaks just stored.
  cw_diffraction_pv::Lay_CW_Vector(G.Fitting.Peak_Fit);
  (void)v;
  pk::WDialogUnload();
  status = 0;
}

namespace {

constexpr int Dialog_TOF = 178;

void put_tof_profile(Graviel2006_Job& G, bool values_only_sig) {
  const auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  for (int j = 0; j < 6; ++j) {
    // After a resolution file only entries 2 to 4 are redrawn, in columns 5, 7 and 9, because
    // load_tof_irf replaces no others.
    if (values_only_sig && (j < 2 || j > 4)) continue;
    pk::WGridPutCellReal(1053, 2 * j + 1, 1, s.profile[j]);
    if (!values_only_sig) pk::WGridPutCellCheckBox(1053, 2 * j + 2, 1, s.profile_flags[j]);
  }
}

// The TOF counterpart of load_irf, run by wait_ok_or_cancel on button 1050. The three sigma values
// go to profile entries 2 to 4, and both groups are stored at once, before OK.
void load_tof_irf(Graviel2006_Job& G) {
  if (!pick_irf(G, 1035)) return;
  auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  if (G.Fitting.IRF_Data.d2tof) {
    s.d_to_tof = G.Fitting.IRF_Data.d2tof_values[0];
    pk::WDialogPutReal(1631, s.d_to_tof);
  }
  if (G.Fitting.IRF_Data.sigma) {
    s.profile[2] = G.Fitting.IRF_Data.sigma_values[0];
    s.profile[3] = G.Fitting.IRF_Data.sigma_values[1];
    s.profile[4] = G.Fitting.IRF_Data.sigma_values[2];
    put_tof_profile(G, true);
  }
}

}  // namespace

// Works like Fit_CW_Setup on dialog 178, but unreadable background or profile values return the
// user to the open dialog instead of ending the set-up. Cancel can therefore follow a failed OK,
// and values read by then remain in the settings.
void Fit_TOF_Setup(Graviel2006_Job& G, int& status) {
  status = 0;
  if (!selection_complete(G, status)) return;
  auto& s = G.Fitting.Peak_Fit.Fit_Settings;
  pk::WDialogLoad(Dialog_TOF);
  pk::WDialogPutInteger(1051, s.cycles);
  pk::WDialogPutReal(1631, s.d_to_tof);
  put_background(G, 1052);
  put_tof_profile(G, false);
  pk::WGridRows(1630, std::max(5, s.peak_count));
  for (int i = 1; i <= s.peak_count; ++i) {
    const auto& p = G.Fitting.Peak_Fit.Fit_Peak_Table[i - 1];
    // This order must match refine[m] and the pointer list used for reading back. Entry m has its
    // value in column 2+2m and its flag in 3+2m, so eta_shift (m = 5) uses columns 12 and 13.
    const double vals[6] = {p.position, p.height, p.width, p.alpha_shift, p.beta_shift, p.eta_shift};
    pk::WGridPutCellCheckBox(1630, 1, i, p.use);
    for (int m = 0; m < 6; ++m) {
      pk::WGridPutCellReal(1630, 2 + 2 * m, i, vals[m]);
      pk::WGridPutCellCheckBox(1630, 3 + 2 * m, i, p.refine[m]);
    }
  }
  for (int i = s.peak_count + 1; i <= 5; ++i)
    for (int c = 1; c <= 13; ++c) pk::WGridStateCell(1630, c, i, 2);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    if (wait_ok_or_cancel(G, Dialog_TOF, load_tof_irf) == 2) {
      status = -1;
      pk::WDialogUnload();
      return;
    }
    // Background and profile errors keep the dialog open for correction.
    pk::InfoError(1);
    pk::WDialogGetInteger(1051, s.cycles);
    G.Fitting.Peak_Fit.Fit_Conditions.icyc = s.cycles;
    pk::WDialogGetReal(1631, s.d_to_tof);
    pk::WGridGetCellReal(1052, 1, 1, s.background[0].x);
    pk::WGridGetCellReal(1052, 2, 1, s.background[0].y);
    pk::WGridGetCellReal(1052, 4, 1, s.background[1].x);
    pk::WGridGetCellReal(1052, 5, 1, s.background[1].y);
    pk::WGridGetCellCheckBox(1052, 3, 1, s.background_flags[0]);
    pk::WGridGetCellCheckBox(1052, 6, 1, s.background_flags[1]);
    // This one test also covers the cycle count and the d_to_tof field, since both are read after
    // the error was last asked for.
    if (pk::InfoError(1) != 0) {
      Show_Error_Box("Background values were undefined! Please check it!");
      continue;
    }
    for (int j = 0; j < 6; ++j) {
      pk::WGridGetCellReal(1053, 2 * j + 1, 1, s.profile[j]);
      pk::WGridGetCellCheckBox(1053, 2 * j + 2, 1, s.profile_flags[j]);
    }
    if (pk::InfoError(1) != 0) {
      Show_Error_Box("Profiles values were undefined! Please check it!");
      continue;
    }
    break;
  }
  // Peaks are read only once the dialog values have been accepted, so a bad row no longer reopens
  // the dialog: its peak is switched off and the rest are still read.
  for (int i = 1; i <= s.peak_count; ++i) {
    auto& p = G.Fitting.Peak_Fit.Fit_Peak_Table[i - 1];
    // Pointers let one loop write the six fields in place, in the order in which they were shown.
    double* vals[6] = {&p.position, &p.height, &p.width, &p.alpha_shift, &p.beta_shift, &p.eta_shift};
    for (int m = 0; m < 6; ++m) pk::WGridGetCellReal(1630, 2 + 2 * m, i, *vals[m]);
    if (pk::InfoError(1) != 0) {
      Show_Error_Box(" Error in the Peak parameters on line: " + two_digits(i) + "!");
      p.use = 0;
      p.refine = {0, 0, 0, 0, 0, 0};
      continue;
    }
    pk::WGridGetCellCheckBox(1630, 1, i, p.use);
    for (int m = 0; m < 6; ++m) pk::WGridGetCellCheckBox(1630, 3 + 2 * m, i, p.refine[m]);
  }
  tof_diffraction::Lay_TOF_Vector(G.Fitting.Peak_Fit);
  pk::WDialogUnload();
  status = 0;
}

}  // namespace graviel2006
