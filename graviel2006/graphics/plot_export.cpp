// Print and graphics-file export of the plot.
#include "graviel2006/graphics/plot_export.h"
#include "graviel2006/generic/text_helpers.h"

#include <string>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/startup.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {

namespace pk = pull_kit;

namespace {

// The stamp text, right-aligned at 99 % of the width and 2 % of the height: the kit aligns text
// on its left end, so the text starts one character width (0.006 of the page) per character
// to the left.
void stamp_text() {
  const std::string text = trim(Program_Title) + " " + trim(Version_Text);
  pk::IGrColour(255 * 65536);  // blue
  const double width = 0.006 * 1200.0 * static_cast<double>(text.size());
  pk::IGrCharOut(1188.0 - width, 16.0, text);
}

}  // namespace

void Draw_Hardcopy_Title() {
  pk::IGrArea(0.0, 0.0, 1.0, 1.0);
  pk::IGrUnits(0.0, 0.0, 1200.0, 800.0);
  stamp_text();
}

bool Start_PostScript_Hardcopy() {
  std::string name = "filename.ps";
  if (OS_Tag == "LINU" || OS_Tag == "MACO") {
    pk::IGrHardCopySelect(1, 2);
    pk::WHardCopyOptions(name);
    if (trim(name).empty()) {
      Show_Error_Box("Incorrect Filename");
      return false;
    }
    // The kit takes the file chosen in its options dialog when the hardcopy starts.
    pk::IGrHardCopy(trim(name));
  } else if (OS_Tag == "WIND") {
    pk::IGrHardCopySelect(1, 10);
    std::string none;
    pk::WHardCopyOptions(none);
    pk::IGrHardCopy(" ");
  } else {
    Show_Error_Box("Error detecting the Operating System");
    return false;
  }
  return true;
}

void Export_PostScript() {
  if (!Start_PostScript_Hardcopy()) return;
  Plot_Redraw();
  Draw_Hardcopy_Title();
  pk::IGrHardCopy("S");
}

bool Start_Graphics_File_Hardcopy() {
  pk::WDialogLoad(122);
  if (OS_Tag != "WIND") pk::WDialogFieldState(1285, 0);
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
  std::string name = "filename";
  pk::WHardCopyOptions(name);
  if (trim(name).empty()) {
    Show_Error_Box("Incorrect Filename ");
    return false;
  }
  pk::IGrHardCopy(trim(name));
  return true;
}

void Export_Graphics() {
  if (!Start_Graphics_File_Hardcopy()) return;
  Plot_Redraw();
  stamp_text();
  pk::IGrHardCopy("S");
}

}  // namespace graviel2006
