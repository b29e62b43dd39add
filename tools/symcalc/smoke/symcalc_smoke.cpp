// Screenshot of the symmetry calculator's dialog on a real (virtual) display after a group has
// been set and its symbols listed, and of its whole main window; the PNGs go into the folder
// given. The dialog's captions and grid rows show whole, and no blank view lies under it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "symcalc.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: symcalc_smoke <folder for the screenshots>\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("symcalc.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  Symcalc::Open_Symmetry_Calculator_Window();
  pull_kit::WDialogPutString(1008, "P 21/c");
  Symcalc::Go_Space_Group();
  Symcalc::Show_Operator_Symbol();
  // Half a second for the window to settle: the window system places it and its bars.
  pull_kit::IOsWait(50);
  const std::string png = (out / "symcalc_dialog.png").string();
  if (!platform::qt_save_dialog_screenshot(102, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const int dark = platform::png_colour_count(png, platform::rgb(0, 0, 0), 60);
  std::printf("dialog 102 %s: %d dark pixels\n", png.c_str(), dark);
  bool whole = true;
  for (int field : platform::qt_cut_fields(102, platform::Cut_Rows)) {
    std::fprintf(stderr, "dialog 102: field %d is cut\n", field);
    whole = false;
  }
  const std::string window_png = (out / "symcalc_main_window.png").string();
  if (!platform::save_screenshot(0, window_png)) {
    std::fprintf(stderr, "could not save %s\n", window_png.c_str());
    return 1;
  }
  const int blank = platform::qt_blank_main_view_height();
  if (blank > 0) std::fprintf(stderr, "the main window shows a blank view %d pixels high under its form\n", blank);
  return dark > 100 && whole && blank == 0 ? 0 : 1;
}
