// Screenshot of the selection dialog on a real (virtual) display, as it opens with the settings
// of a selection file; the PNG goes into the folder given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "selvane_engine.h"
#include "selvane_window.h"

namespace fs = std::filesystem;

// Exit codes tell the failures apart: 2 for a missing folder argument, 1 for any failed step or
// too few dark pixels, 0 for a picture that holds a drawn form.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: selvane_smoke <folder for the screenshots>\n");
    return 2;
  }
  // Made absolute before current_path moves into selvane_run; a relative argument would otherwise
  // point below that folder when the PNG is saved.
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "selvane_run";
  fs::create_directories(run);
  fs::current_path(run);
  // The temporary stream is destroyed at the end of this statement, so the file is complete on
  // disk before Read_Selvane_Kxf opens it.
  std::ofstream("quartz.kxf") << "TITL Quartz test\nFILE quartz.hkl\nSYST H\nCENT N\nCELL 4.913 4.913 5.405 90 90 120\nLAMB 0.71073\n";
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("selvane.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  Selvane::Selvane_State Program;
  Selvane::Init_Selvane(Program);
  Selvane::Get_Selvane_Argument(Program, {"quartz"});
  Selvane::Read_Selvane_Kxf(Program);
  if (Program.Settings.error) return 1;
  pull_kit::WDialogLoad(102);
  pull_kit::WDialogShowInMainWindow();
  Selvane::Show_Selvane_Settings(Program);
  // Lets Qt handle the pending show and paint events, so that the screenshot is taken of a painted
  // form.
  platform::qt_process_events();
  const fs::path png = out / "selvane_dialog.png";
  if (!platform::qt_save_dialog_screenshot(102, png.string())) {
    std::fprintf(stderr, "could not save %s\n", png.string().c_str());
    return 1;
  }
  const int dark = platform::png_colour_count(png.string(), platform::rgb(0, 0, 0), 60);
  std::printf("dialog 102 %s: %d dark pixels\n", png.string().c_str(), dark);
  // A saved PNG is not enough: with 100 dark pixels or fewer the run still fails.
  return dark > 100 ? 0 : 1;
}
