// The windowed refinement program.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/qt/qt_backend.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/window/main_window.h"
#include "tavrel/window/progress_plot.h"
#include "text/file_units.h"

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary files of its results behind.
  file_units::remove_temporaries_on_signals();
  platform::use_qt_backend(argc, argv);
  if (!platform::load_program_resources("tavrelw.res")) {
    std::fprintf(stderr, "%s\n", platform::Resource_Error_Text.c_str());
    return 1;
  }
  tavrel::window::Window_State().Show_Drawing_Now = platform::qt_process_events;
  // The job the window keeps for its callbacks between runs; each run builds its own from it.
  const auto window_job = std::make_unique<tavrel::job::Refinement_Job>();
  const tavrel::job::Job_Scope current(*window_job);
  return tavrel::window::Main_Window(std::vector<std::string>(argv + 1, argv + argc));
}
