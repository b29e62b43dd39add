// Helpers of graviel-2006's tests: a scratch folder per test and a scripted start of the main
// window with an empty profile store.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "graviel2006/graphics/mouse_modes.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/main_window/main_window.h"
#include "graviel2006/startup/boxes.h"
#include "graviel2006/job/graviel2006_job.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/scratch_folders.h"

namespace graviel2006::testing {

inline std::filesystem::path write_file(const std::filesystem::path& p, const std::string& text) {
  scratch_folders::write_whole(p, text);
  return p;
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A scratch folder (HOME points there too), the scripted backend with the program's resources,
// a fresh program state and the main window in its empty state.
struct Session {
  // The test's own job (the profile store is large: on the heap).
  std::unique_ptr<Graviel2006_Job> job = std::make_unique<Graviel2006_Job>();
  Graviel2006_Job& G = *job;
  std::filesystem::path old, dir;
  explicit Session(const std::string& name, platform::Script script = {}, bool open_window = true)
      : old(std::filesystem::current_path()) {
    dir = std::filesystem::temp_directory_path() / ("graviel2006_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("TAVREL");
    platform::use_scripted_backend(std::move(script));
    pull_kit::Reset_Kit();
    platform::Resources = platform::Resource_Set{};
    EXPECT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/graviel-2006.res", platform::Resources))
        << platform::Resource_Error_Text;
    Reset_Program_State(G);
    // The mouse's edit switches, which commands of an earlier test may have left on.
    G.Mouse_Modes.InsertPeak = G.Mouse_Modes.DeletePeak = G.Mouse_Modes.InsertBackgroundPoint = G.Mouse_Modes.DeleteBackgroundPoint = false;
    G.Plot.Plot_Bitmap = 0;
    if (!open_window) return;
    init_configure(G);
    Set_MultiFile_Titles(G);
    Open_Main_Window(G);
    Close_All_Profiles(G);
    Set_Menus_None(G);
    Plot_Empty(G);
  }
  ~Session() {
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The texts of the error boxes shown so far.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& r : platform::Scripted.of("box"))
      if (r.box.title == "Error Message") out.push_back(r.box.text);
    return out;
  }
};

// The PbSO4 X-ray example copied into dir and refined there by the refinement program itself.
inline platform::Process_Result refine_pbso4_example(const std::filesystem::path& dir) {
  for (const char* f : {"pbso4.pcr", "PBSO4.XRA"})
    std::filesystem::copy_file(std::filesystem::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / f, dir / f);
  platform::Scripted.run_processes = true;
  const platform::Process_Result run = pull_kit::IOsCommand({TAVREL_PROGRAM, "pbso4", "PBSO4.XRA"}, true, true, 120.0);
  platform::Scripted.run_processes = false;
  return run;
}

// A grid of nx points by ny rows: z = i + 10 j, x from 20 in steps of 1.2, rows numbered.
inline void make_grid(Graviel2006_Job& G, int nx, int ny) {
  G.Plot.Grid = Contour_Grid{};
  G.Plot.Grid.nx = nx, G.Plot.Grid.ny = ny;
  for (int i = 0; i < nx; ++i) G.Plot.Grid.Contour_X.push_back(20.0 + 1.2 * i);
  for (int j = 1; j <= ny; ++j) G.Plot.Grid.Contour_Y.push_back(j);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) G.Plot.Grid.Contour_Z.push_back(i + 10.0 * j);
  G.Store.nperfiles = ny;
}

}  // namespace graviel2006::testing
