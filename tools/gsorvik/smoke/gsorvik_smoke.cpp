// Screenshot of the data-reduction front-end's dialog on a real (virtual) display with the
// example control file shown; the PNG goes into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "tools/gsorvik/gsorvik_window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gsorvik_smoke <folder for the screenshots>\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("gsorvik.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  pull_kit::WindowOpen("GUI Sorvik Program", 0, 0, 30001);
  pull_kit::WMenuToolbar(30101);
  pull_kit::WDialogLoad(102);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  auto& in = gsorvik::Input;
  gsorvik::Clear_Sorvik_Data(in);
  in.code = "twin";
  in.title = "PbSO4 twinned by a mirror";
  in.cell_given = true;
  in.cell = {8.48f, 5.398f, 6.958f, 90, 90, 90};
  in.space_group = "P n m a";
  in.wave_given = true;
  in.wavelength = 0.8f;
  in.reflection_file = "pbso4_measured.hkl";
  in.format_code = 1;
  in.kvec_given = true;
  in.kvec = {0, 0.5f, 0};
  in.twin = true;
  in.twin_name = "mirror";
  in.diffractometer = "D19";
  in.twin_type = 2;
  in.n_domains = 2;
  in.domains[0] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  in.domains[1] = {1, 0, 0, 0, -1, 0, 0, 0, 1};
  gsorvik::Put_Sorvik_Dialog();
  platform::qt_process_events();
  const std::string png = (out / "gsorvik_dialog.png").string();
  if (!platform::qt_save_dialog_screenshot(102, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const int dark = platform::png_colour_count(png, platform::rgb(0, 0, 0), 60);
  std::printf("dialog 102 %s: %d dark pixels\n", png.c_str(), dark);
  return dark > 100 ? 0 : 1;
}
