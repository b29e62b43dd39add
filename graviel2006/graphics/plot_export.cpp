// Print and graphics-file export of the plot.
#include "graviel2006/graphics/plot_export.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <string>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {

namespace pk = pull_kit;

namespace {


// The stamp in the units in force (the page's 0..1200 across, 0..800 up): the program's title
// and version in blue, right-aligned on 99 % of the width at 2 % of the height, its characters
// 0.006 of the page wide and 0.015 high, in font 101 with the text style left as it was.
void stamp_text(Graviel2006_Job& G) {
  const std::string text = trim_right(G.Config.ProgramTitle) + " " + trim_right(G.Config.ProgramVersion);
  pk::IGrColour(pk::WRGB(0, 0, 255));
  pk::IGrCharJustify("R");
  pk::WGrTextFont(101, std::nullopt, 0.006, 0.015);
  pk::IGrCharOut(1200.0 - 0.01 * 1200.0, 0.0 + 0.02 * 800.0, text);
}

// The layer's hardcopy is the picture drawn into the window meanwhile: once it is written, the
// window shows the plot it showed before (a shown fit included), without the page's sizes and
// the stamp.
void restore_window(Graviel2006_Job& G) { draw_shown_plot(G); }

// The plot of the current mode, redrawn into the hardcopy; a fit the window shows stays shown
// there once the hardcopy is written.
void redraw_into_hardcopy(Graviel2006_Job& G) {
  const auto shown = G.Plot.Shown_Fit;
  Plot_Redraw(G);
  G.Plot.Shown_Fit = shown;
}

}  // namespace

// A file the hardcopy did not write: its name and the system's reason when there is one, so
// that a failed export never passes as done (failure reported as success).
void Report_Hardcopy_Not_Written(const std::string& name) {
  const std::string reason = platform::Write_Error_Text.empty() ? "" : " (" + platform::Write_Error_Text + ")";
  Show_Error_Box(" => Error writing file: " + trim_right(name) + reason);
}

void Draw_Hardcopy_Title(Graviel2006_Job& G) {
  pk::IGrArea(0.0, 0.0, 1.0, 1.0);
  pk::IGrUnits(0.0, 0.0, 1200.0, 800.0);
  stamp_text(G);
}

bool Start_PostScript_Hardcopy(Graviel2006_Job& G, std::string* chosen) {
  std::string name = "filename.ps";
  if (G.Config.OpSysCode == "LINU" || G.Config.OpSysCode == "MACO") {
    pk::IGrHardCopySelect(1, 2);
    pk::WHardCopyOptions(name);
    // The name is kept whole, not cut to the 250 characters of the export name: a cut name is
    // another file, which would be written over without being asked, and the file chosen would
    // not be written.
    if (trim(name).empty()) {
      Show_Error_Box("Incorrect Filename");
      return false;
    }
    // The name less its trailing blanks, a leading blank being part of it.
    name = trim_right(name);
    // A loaded data file is never written over by the printout (damage to an input).
    if (Export_Refused(G, name)) return false;
    // The kit takes the file chosen in its options dialog when the hardcopy starts.
    pk::IGrHardCopy(name);
    if (chosen) *chosen = name;
  } else if (G.Config.OpSysCode == "WIND") {
    pk::IGrHardCopySelect(1, 10);
    std::string none;
    pk::WHardCopyOptions(none);
    pk::IGrHardCopy(" ");
    if (chosen) chosen->clear();  // the printer
  } else {
    Show_Error_Box("Error detecting the Operating System");
    return false;
  }
  return true;
}

void Export_PostScript(Graviel2006_Job& G) {
  std::string name;
  if (!Start_PostScript_Hardcopy(G, &name)) return;
  redraw_into_hardcopy(G);
  Draw_Hardcopy_Title(G);
  pk::IGrHardCopy("S");
  restore_window(G);
  if (!name.empty() && !pk::Hardcopy_Written()) Report_Hardcopy_Not_Written(name);
}

bool Choose_Graphics_File(Graviel2006_Job& G, std::string& name) {
  pk::WDialogLoad(122);
  if (G.Config.OpSysCode != "WIND") pk::WDialogFieldState(1285, 0);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    pk::WDialogUnload();
    return false;
  }
  int which = 0;
  pk::WDialogGetRadioButton(1020, which);
  pk::WDialogUnload();
  constexpr int drivers[6] = {2, 3, 6, 8, 9, 11};
  if (which < 1 || which > 6) return false;
  pk::IGrHardCopySelect(1, drivers[which - 1]);
  name = "filename";
  pk::WHardCopyOptions(name);
  // Kept whole, not cut to 250 characters: a cut name would write over another file unasked.
  if (trim(name).empty()) {
    Show_Error_Box("Incorrect Filename ");
    return false;
  }
  name = trim_right(name);
  // A loaded data file is never written over by the graphics file (damage to an input).
  return !Export_Refused(G, name);
}

bool Start_Graphics_File_Hardcopy(Graviel2006_Job& G, std::string* chosen) {
  std::string name;
  if (!Choose_Graphics_File(G, name)) return false;
  pk::IGrHardCopy(name);
  if (chosen) *chosen = name;
  return true;
}

void Export_Graphics(Graviel2006_Job& G) {
  std::string name;
  if (!Start_Graphics_File_Hardcopy(G, &name)) return;
  redraw_into_hardcopy(G);
  stamp_text(G);
  pk::IGrHardCopy("S");
  restore_window(G);
  if (!pk::Hardcopy_Written()) Report_Hardcopy_Not_Written(name);
}

}  // namespace graviel2006
