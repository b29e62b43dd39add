// Screenshot test of the windowed Fourier program on a real (virtual) display: starts it without
// a file, as a user does, and saves a PNG image of the main window with its menus, toolbar and
// start screen into the folder given; checks that only the commands of a fresh start are usable.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fourier/ombrel/ombrel_shell.h"
#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ombrel_smoke <folder for the screenshot>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "ombrel_run";
  fs::remove_all(run);
  fs::create_directories(run);
  fs::current_path(run);
  // A home of its own, so that no settings or last folder of the machine's user are used.
  ::setenv("HOME", run.c_str(), 1);
  ::unsetenv("TAVREL");

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("ombrel.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  ombrel::Start_Ombrel({});
  platform::qt_process_events();
  const std::string png = (out / "ombrel_start_screen.png").string();
  if (!platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  using namespace ombrel;
  for (int id : {Cmd::Edit, Cmd::Calculations, Cmd::Plot, Cmd::Save, Cmd::Fourier_Program, Cmd::Output_Fourier})
    if (Menu_Item_Enabled(id)) {
      std::fprintf(stderr, "command %d is usable at a fresh start\n", id);
      return 1;
    }
  if (!Menu_Item_Enabled(Cmd::Open) || !Menu_Item_Enabled(Cmd::New)) {
    std::fprintf(stderr, "New or Open is not usable at a fresh start\n");
    return 1;
  }
  std::printf("saved %s\n", png.c_str());
  return 0;
}
