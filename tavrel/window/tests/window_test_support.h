// Helpers of the windowed build's tests: a scratch folder and a scripted start of the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/window/main_window.h"
#include "tavrel/window/window_state.h"
#include "text/file_units.h"

namespace tavrel::window::testing {

inline std::filesystem::path scratch(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::current_path() / ("tavrelw_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scripted start of the program in folder dir (HOME points there, so the last-folder file is
// kept there too). The session runs in a program state of its own, current from its start and
// dropped at its end, when the state in use before and the job's hooks are put back. Reach the
// state through Window_State() once the session is made.
struct Window_Session {
  std::filesystem::path old, dir;
  bool remove_folder = false;  // the folder is removed at the end
  Window_Program_State state;
  std::optional<Window_State_Scope> current_state;
  Window_Session(const std::filesystem::path& folder, platform::Script script)
      : old(std::filesystem::current_path()), dir(folder) {
    current_state.emplace(state);
    std::filesystem::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("TAVREL");
    platform::use_scripted_backend(std::move(script));
    pull_kit::Reset_Kit();
    platform::Resources = platform::Resource_Set{};
    EXPECT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/tavrelw.res", platform::Resources))
        << platform::Resource_Error_Text;
    Reset_Window_Program(job::Current());
  }
  ~Window_Session() {
    auto& J = job::Current();
    Reset_Console_Hooks(job::Current());
    J.Status.Message_Style = Message_Form::Console;
    J.Status.Stop_Message_Output = nullptr;
    J.Status.Message_Unit = Screen_Unit;
    Discard_Run_Files(job::Current());
    if (file_units::is_connected(Log_Unit)) file_units::close(Log_Unit);
    current_state.reset();
    std::filesystem::current_path(old);
    std::error_code ec;
    if (remove_folder) std::filesystem::remove_all(dir, ec);
  }
  Window_Session(const Window_Session&) = delete;
  Window_Session& operator=(const Window_Session&) = delete;
  std::string pane_text() const { return platform::Windows[state.Text_Pane].text; }
  // The last plot drawn in the plot pane.
  const std::optional<platform::Plot>& pane_plot() const { return platform::Windows[state.Plot_Pane].plot; }
};

}  // namespace tavrel::window::testing
