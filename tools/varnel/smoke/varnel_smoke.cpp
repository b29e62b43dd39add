// Screenshot of the powder-pattern calculator's form on a real (virtual) display with the
// template job shown; the PNG goes into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "tools/varnel/varnel_window.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: varnel_smoke <folder for the screenshots>\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("varnel.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  pull_kit::WindowOpen("Powder Pattern Calculator", 0, 0, 30001);
  pull_kit::WMenuToolbar(30101);
  pull_kit::WDialogLoad(102);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  const std::filesystem::path work = std::filesystem::temp_directory_path() / "varnel_smoke";
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);
  auto& d = varnel::Data;
  varnel::Set_Start_Values(d.job);
  varnel::Write_Varnel_Template(d, "SrTiO3_Template.kxf");
  varnel::Read_Varnel_Input(d);
  varnel::Show_Varnel_Job();
  platform::qt_process_events();
  const std::string png = (out / "varnel_form.png").string();
  if (!platform::qt_save_dialog_screenshot(102, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  std::filesystem::remove_all(work);
  const int dark = platform::png_colour_count(png, platform::rgb(0, 0, 0), 60);
  std::printf("dialog 102 %s: %d dark pixels\n", png.c_str(), dark);
  return dark > 100 ? 0 : 1;
}
