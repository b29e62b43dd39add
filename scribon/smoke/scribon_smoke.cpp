// Screenshot test of the editor on a real (virtual) display: starts it on the PbSO4 example as
// "scribon pbso4.pcr" does, saves PNG images of the main window, of the main dialog and of the
// output-option dialog into the folder given, and checks that the control file was read and its counts are in the status bar.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/editor.h"
#include "scribon/editor_shell.h"
#include "tavrel/control_data/control_data.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scribon_smoke <folder for the screenshot>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "scribon_run";
  fs::remove_all(run);
  fs::create_directories(run);
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", run / "pbso4.pcr");
  fs::current_path(run);

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("scribon.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  scribon::Start_Editor({"pbso4.pcr"});
  platform::qt_process_events();

  const std::string png = (out / "scribon_main_window.png").string();
  if (!platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const std::string dialog_png = (out / "scribon_main_dialog.png").string();
  if (!platform::qt_save_dialog_screenshot(scribon::Main_Dialog, dialog_png)) {
    std::fprintf(stderr, "could not save %s\n", dialog_png.c_str());
    return 1;
  }
  // The output-option dialog filled from the control file, as the Output button shows it.
  scribon::Load_Output_Dialog();
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  platform::qt_process_events();
  const std::string output_png = (out / "scribon_output_dialog.png").string();
  const bool output_shown = platform::qt_save_dialog_screenshot(326, output_png);
  pull_kit::WDialogUnload(326);
  if (!output_shown) {
    std::fprintf(stderr, "could not save %s\n", output_png.c_str());
    return 1;
  }
  // The seven buttons of the main dialog are enabled once the file is read: dark caption pixels.
  const int dark = platform::png_colour_count(dialog_png, platform::rgb(0, 0, 0), 60);
  std::printf("main dialog %s: %d dark pixels\n", dialog_png.c_str(), dark);
  std::printf("screenshot %s; status: %s | %s | %s\n", png.c_str(), scribon::Status_Parts[0].c_str(),
              scribon::Status_Parts[1].c_str(), scribon::Status_Parts[2].c_str());
  const bool read = scribon::Editor_State.File_Code == "pbso4" && tavrel::Nph >= 1 &&
                    scribon::Status_Parts[1] == "Profiles:  1";
  return read && dark > 200 ? 0 : 1;
}
