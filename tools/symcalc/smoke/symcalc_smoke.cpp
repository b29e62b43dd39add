// Screenshot of the symmetry calculator's dialog on a real (virtual) display after a group has
// been set and its symbols listed, and of its whole main window; the PNGs go into the folder
// given. The dialog's captions and grid rows show whole, and no blank view lies under it.
#include "platform/pull_kit/pull_kit.h"
#include "symcalc.h"
#include "tools/front_end/front_end_smoke.h"

int main(int argc, char** argv) {
  return front_end::save_dialog_screenshot(argc, argv, "symcalc", 102, "symcalc_dialog.png", [] {
    Symcalc::Open_Symmetry_Calculator_Window();
    pull_kit::WDialogPutString(1008, "P 21/c");
    Symcalc::Go_Space_Group();
    Symcalc::Show_Operator_Symbol();
  });
}
