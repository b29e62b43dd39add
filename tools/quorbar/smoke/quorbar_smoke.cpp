// Screenshot test of the launcher on a real (virtual) display: starts it on a control file in a
// scratch folder as "quorbar <folder>/abc.pcr" does, saves PNG images of the main window and of
// the dimension and settings dialogs, and checks the selection reached the status bar.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "tools/quorbar/quorbar.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quorbar_smoke <folder for the screenshot>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "quorbar_run";
  fs::remove_all(run);
  fs::create_directories(run / "home");
  std::ofstream(run / "abc.pcr") << "COMM test\n";
  setenv("HOME", (run / "home").c_str(), 1);
  setenv("TAVREL", run.c_str(), 1);

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("quorbar.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  quorbar::Quorbar_State S;
  quorbar::Read_Quorbar_Settings(S);
  quorbar::Get_Quorbar_Arguments(S, {(run / "abc.pcr").string()});
  quorbar::Open_Quorbar_Window(S);
  quorbar::Update_File_Type_Menu();
  quorbar::Update_Tool_Menu(S);
  platform::qt_process_events();
  const std::string png = (out / "quorbar_main_window.png").string();
  if (!platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  pull_kit::WDialogLoad(quorbar::Dimension_Dialog);
  pull_kit::WDialogPutInteger(1048, 50000);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  platform::qt_process_events();
  const std::string dim_png = (out / "quorbar_dimension_dialog.png").string();
  const bool dim = platform::qt_save_dialog_screenshot(quorbar::Dimension_Dialog, dim_png);
  pull_kit::WDialogUnload(quorbar::Dimension_Dialog);
  // The settings dialog with the settings as it fills them.
  pull_kit::WDialogLoad(quorbar::Settings_Dialog);
  pull_kit::WDialogPutString(1011, S.settings.refinement);
  pull_kit::WDialogPutString(1012, S.settings.plotting);
  pull_kit::WDialogPutString(1015, S.settings.browser);
  pull_kit::WDialogPutString(1045, S.settings.prefix);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  platform::qt_process_events();
  const std::string set_png = (out / "quorbar_settings_dialog.png").string();
  const bool set = platform::qt_save_dialog_screenshot(quorbar::Settings_Dialog, set_png);
  pull_kit::WDialogUnload(quorbar::Settings_Dialog);
  const platform::Window* w = platform::window(0);
  std::printf("screenshots %s %s; status: %s\n", png.c_str(), dim_png.c_str(),
              w && w->status_parts.size() == 8 ? w->status_parts[3].text.c_str() : "");
  const bool ok = dim && set && S.code == "abc" && w &&
                  w->status_parts.size() == 8 && w->status_parts[3].text == "abc";
  return ok ? 0 : 1;
}
