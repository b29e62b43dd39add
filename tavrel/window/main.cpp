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
#include "tavrel/window/window_state.h"
#include "text/file_units.h"

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary files of its results behind.
  file_units::remove_temporaries_on_signals();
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
  return tavrel::window::Main_Window(std::vector<std::string>(argv + 1, argv + argc));
}
