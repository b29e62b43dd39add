// Screenshot test of the windowed refinement program on a real (virtual) display: runs the
// PbSO4 example from the command line as tavrelw does, saves a PNG of the main window into the
// folder given, and checks that the curves of the live plot show by the pixels of their colours.
// Exit status 77 (skipped) when the example's data file is not available.
#include <cstdio>
#include <memory>
#include <filesystem>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/window/main_window.h"
#include "tavrel/window/progress_plot.h"
#include "tavrel/window/window_state.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tavrelw_smoke <folder for the screenshot>\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path run = out / "tavrelw_run";
  const fs::path shared = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.XRA";
  const fs::path own = fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "PBSO4.XRA";
  const fs::path data = fs::exists(shared) ? shared : own;
  if (!fs::exists(data)) {
    std::printf("tavrelw_smoke: PBSO4.XRA is not available; skipped\n");
    return 77;
  }
  fs::remove_all(run);
  fs::create_directories(run);
  fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr", run / "pbso4.pcr");
  fs::copy_file(data, run / "PBSO4.XRA");
  fs::current_path(run);
  setenv("HOME", run.c_str(), 1);

  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("tavrelw.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  // The window's state and the job it keeps for its callbacks between runs (each run builds
  // its own job from it).
  tavrel::window::Window_Program_State window_state;
  const tavrel::window::Window_State_Scope current_state(window_state);
  window_state.Show_Drawing_Now = platform::qt_process_events;
  const auto window_job = std::make_unique<tavrel::job::Refinement_Job>();
  const tavrel::job::Job_Scope current(*window_job);
  tavrel::window::Start_Window(tavrel::job::Current(), {"pbso4", "PBSO4.XRA"});
  platform::qt_process_events();

  const std::string png = (out / "tavrelw_main_window.png").string();
  if (!platform::save_screenshot(0, png)) {
    std::fprintf(stderr, "could not save %s\n", png.c_str());
    return 1;
  }
  const int red = platform::png_colour_count(png, platform::rgb(255, 0, 0));
  const int blue = platform::png_colour_count(png, platform::rgb(0, 0, 255));
  const int green = platform::png_colour_count(png, platform::rgb(0, 128, 0), 30);
  std::printf("screenshot %s: red %d, blue %d, green %d pixels\n", png.c_str(), red, blue, green);
  return red > 50 && blue > 50 && green > 20 ? 0 : 1;
}
