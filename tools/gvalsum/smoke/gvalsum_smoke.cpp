// Screenshot of the bond-valence front-end's job dialog on a real (virtual) display with the
// example job loaded; the PNG goes into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "tools/gvalsum/gvalsum_window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gvalsum_smoke <folder for the screenshots>\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("gvalsum.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  gvalsum::Open_Gvalsum_Window();
  gvalsum::Job.code = "fluorite";
  gvalsum::Job.title = "Fluorite CaF2";
  gvalsum::Job.space_group = "F m -3 m";
  gvalsum::Job.cell = "5.4625 5.4625 5.4625 90 90 90";
  gvalsum::Job.distances = 1;
  gvalsum::Job.atom_count = 2;
  gvalsum::Job.atom_strings = {"Ca1   Ca2+    0.00   0.00   0.00   0.50  0.0208333",
                               "F1    F1-     0.25   0.25   0.25   0.70  0.0416667"};
  gvalsum::Fill_Gvalsum_Dialog();
  platform::qt_process_events();
  const std::string png = (out / "gvalsum_dialog.png").string();
  if (!platform::qt_save_dialog_screenshot(101, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const int dark = platform::png_colour_count(png, platform::rgb(0, 0, 0), 60);
  std::printf("dialog 101 %s: %d dark pixels\n", png.c_str(), dark);
  return dark > 100 ? 0 : 1;
}
