// Screenshot of the representation-analysis front-end's job dialog on a real (virtual) display
// with a job of one atom shown; the PNG goes into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "tools/gmodalix/gmodalix_window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gmodalix_smoke <folder for the screenshots>\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("gmodalix.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  gmodalix::Open_Gmodalix_Window();
  gmodalix::Job.code = "mnp21m";
  gmodalix::Job.title = "Mn in P 21/m";
  gmodalix::Job.space_group = "P 21/m";
  gmodalix::Job.kvec = {0, 0.5, 0};
  gmodalix::Job.zone_label = "Z";
  gmodalix::Job.polar = 0;
  gmodalix::Job.atom_count = 2;
  gmodalix::Job.atoms[0] = {"Mn1", 0.1, 0.2, 0.3};
  gmodalix::Job.atoms[1] = {"Mn2", 0.4, 0.25, 0.6};
  gmodalix::Fill_Gmodalix_Dialog();
  platform::qt_process_events();
  const std::string png = (out / "gmodalix_dialog.png").string();
  if (!platform::qt_save_dialog_screenshot(101, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const int dark = platform::png_colour_count(png, platform::rgb(0, 0, 0), 60);
  std::printf("dialog 101 %s: %d dark pixels\n", png.c_str(), dark);
  return dark > 100 ? 0 : 1;
}
