// Screenshot of the symmetry calculator's dialog on a real (virtual) display after a group has
// been set and its symbols listed; the PNG goes into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>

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
  platform::qt_process_events();
  const std::string png = (out / "symcalc_dialog.png").string();
  if (!platform::qt_save_dialog_screenshot(102, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const int dark = platform::png_colour_count(png, platform::rgb(0, 0, 0), 60);
  std::printf("dialog 102 %s: %d dark pixels\n", png.c_str(), dark);
  return dark > 100 ? 0 : 1;
}
