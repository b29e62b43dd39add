// Test set-up of the plotting program: the scripted backend with a script, the resources, the
// arrays to small limits, the defaults and the settings' defaults, and the main window.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/dialogs/saving_dialogs.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/links/sequential_hkl.h"
#include "graviel/plot/peak_editing.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/plot_series_state.h"
#include "graviel/plot/reflection_lists.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/testing/all_units.h"
#include "graviel/shell/startup.h"
#include "graviel/tools/molecular_weight.h"
#include "platform/core/backend.h"
#include "platform/core/resources.h"
#include "platform/push_kit/push_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/scratch_folders.h"

namespace graviel_test {

namespace fs = std::filesystem;

// A scratch folder of the test, emptied at its start and removed at its end.
inline fs::path scratch(const std::string& name) {
  return scratch_folders::make(fs::temp_directory_path() /
                               ("graviel_test_" + name + "_" + std::to_string(::getpid())));
}

inline void write_file(const fs::path& p, const std::string& text) { scratch_folders::write_whole(p, text); }

// The test's own job of the program (on the heap), the windowing callbacks' current one while it
// lives.
struct Test_Job {
  std::unique_ptr<graviel::Graviel_Job> job = std::make_unique<graviel::Graviel_Job>();
  graviel::Graviel_Job& G = *job;
  Test_Job() { graviel::Current_Graviel = &G; }
  ~Test_Job() {
    if (graviel::Current_Graviel == &G) graviel::Current_Graviel = nullptr;
  }
  Test_Job(const Test_Job&) = delete;
  Test_Job& operator=(const Test_Job&) = delete;
};

// The program in its start-up state with the given limits and no settings file.
inline void start(graviel::Graviel_Job& G, platform::Script script, int max_patterns = 6, int max_points = 200, int max_refl = 100) {
  using namespace graviel;
  platform::use_scripted_backend(std::move(script));
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::load_program_resources("graviel.res")) << platform::Resource_Error_Text;
  ::unsetenv("GRAVIEL");
  ::unsetenv("TAVREL");
  ::unsetenv("HOME");  // no settings folder either, unless a test gives one
  ::unsetenv("VISUAL");  // the desktop's opener is the editor, unless a test names one
  ::unsetenv("EDITOR");
  // State that the commands of an earlier test leave behind and the start-up below does not set
  // again, back at its first values.
  G.Plot_State.run_Graviel_by_command_line = G.Plot_State.run_graviel_by_command_file = G.Plot_State.fichier_tampon = false;
  G.Plot_Driver.focus = false;
  G.Calc_State.peak_critere = 0.02;
  G.Calc_State.shoulder_critere = 2.0;
  G.Calc_State.background_critere = 0.05;
  G.Molecular_Weight.mw_weight = G.Molecular_Weight.mw_atoms = 0.0;
  G.Molecular_Weight.mw_n_types = 0;
  G.Molecular_Weight.mw_formula.clear();
  G.Pattern_Readers.gsas_x_kind = 0;
  G.Pattern_Readers.mean_counters = 1.0;
  G.Pattern_Readers.cvx_peaks.clear();
  G.Pattern_Readers.tof_loaded = false;
  G.Resolution_File.irf_tof_fit = Irf_Tof_Fit{};  // no resolution file read yet: a time-of-flight fit asks for one
  G.Calc_Commands.fit_file_name.clear();  // no fit yet: the reload reads the current pattern's file
  G.Calc_Commands.fit_file_format = 0;
  G.Saving_Dialogs.nb_item_multi = 0;  // the column dialogs are built afresh, their ticks from the drawn patterns
  G.Data_Import.raw_data_loaded = G.Data_Import.multi_column = G.Data_Import.user_legends = false;
  G.Data_Import.single_crystal_prf = G.Data_Import.plot_intensity_stl = G.Data_Import.plot_f2calc_f2obs = G.Data_Import.plot_flipping_ratio = G.Resolution.caglioti_IRF = G.Resolution.NPROF7_IRF = false;
  G.Data_Import.result_file_loaded = G.Data_Import.prf_loaded = G.Data_Import.fit_profile_loaded = G.Data_Import.cvx_loaded = G.Data_Import.jana_loaded = G.Data_Import.pat_loaded = G.Data_Import.gra_loaded =
      G.Data_Import.cif_loaded = G.Data_Import.xnd_loaded = G.Data_Import.xnd_reflections = false;
  G.Data_Import.refinement_prf_mode = G.Data_Import.keep_x_window = false;
  G.Menu_State.reflexion_file = false;
  G.Plot_State.indices_hkl.write = G.Reflection_Lists.write_position = G.Settings.peak_search_write_d = false;
  G.Raw_Readers.step_time = 0.0;
  G.Sequential_Hkl.TVSEQ_list = {};
  G.Plot_State.file_type.TVSEQ_hkl = G.Plot_State.file_type.TVSEQ_mic = false;
  // The step scan of the last reader: a start above 180 would make the next load time of flight.
  G.Data_Import.x_start = G.Data_Import.x_end = G.Data_Import.x_step = 0.0;
  G.Data_Import.n_phases = 0;
  G.Raw_Readers.mic_reflection = 0;
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  G.Plot_Series.total_shift_x = G.Plot_Series.total_shift_y = G.Plot_Series.total_offset_x = G.Plot_Series.total_offset_y = 0.0;
  G.Plot_Series.shift_X_input = G.Plot_Series.shift_Y_input = false;
  G.Plot_Series.X_line_value = G.Plot_Series.Y_line_value = 0.0;
  G.Plot_Series.draw_vert_line = G.Plot_Series.draw_horiz_line = false;
  G.Plot_Series.lines_3d = false;
  G.Plot_Series.lines3D_step = 0;
  // No pointer mode of an earlier test is in force: the default pointer takes the mouse.
  G.Calc_State.create_Background = G.Calc_State.select_points = G.Calc_State.integration = G.Peak_Editing.add_peaks = G.Peak_Editing.remove_peaks = false;
  G.Plot_Driver.modif_curseur = false;
  platform::Events = platform::Event_Queue{};  // no event an earlier test left queued
  G.Plot_Series.common_color = 0;
  deallocate_arrays(G);
  G.Graviel_Params.MaxCourbes = max_patterns;
  G.Graviel_Params.MaxPoints = max_points;
  G.Graviel_Params.MaxRefl = max_refl;
  allocate_arrays(G);
  allocate_tmp_arrays(G);
  init_param(G);
  G.Plot_State.graviel_file_setup.clear();
  read_graviel_set(G, false);
  definition_couleurs(G);
  G.Plot_State.file_type = File_Type_Switches{};
  G.Data_Import.keep_sigmas = false;
  G.Text_Fonts.legend_main.text.clear();
  G.Text_Fonts.legend_X.text.clear();
  G.Text_Fonts.legend_Y.text.clear();
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  G.Data_Import.prf_browse = false;
  G.Plot_State.log_file = false;
  G.Log_Status.log_file_window = 0;
  platform::Window w;
  w.kind = platform::Window_Kind::Main;
  w.title = "Graviel";
  w.menu = Main_Menu;
  platform::open_window(w);
  general_status_bar(G);
  redefinition_menus();
}

// The main window made by the start-up, without its message loop.
inline void open_main_window(graviel::Graviel_Job& G) {
  G.Plot_State.run_Graviel_by_command_line = true;
  graviel::rw_main(G);
  G.Plot_State.run_Graviel_by_command_line = false;
}

// The texts of the message boxes shown so far.
inline std::vector<std::string> box_texts() {
  std::vector<std::string> t;
  for (const platform::Record& r : platform::Scripted.of("box")) t.push_back(r.box.text);
  return t;
}

// A click of mouse button which (1 left, 3 right) at window fraction (fx, fy) of the main plot,
// fy from the bottom.
inline void button(graviel::Graviel_Job& G, int which, double fx, double fy) {
  platform::Event e;
  e.value = which;
  e.x = fx;
  e.y = 1.0 - fy;
  e.type = platform::Event_Mouse_Down;
  graviel::main_window_mouse(G, e);
  e.type = platform::Event_Mouse_Up;
  graviel::main_window_mouse(G, e);
}

// The lines of the text window of handle (none when it is closed).
inline std::vector<std::string> lines_of(int handle) {
  std::vector<std::string> v;
  if (const platform::Window* w = platform::window(handle)) {
    std::istringstream in(w->text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
  }
  return v;
}

// The dialog that call shows, as built, answered with Cancel.
template <class Call>
platform::Dialog_Store shown_dialog(Call call) {
  platform::Backend& b = platform::backend();
  const auto shown = b.run_dialog;
  platform::Dialog_Store seen;
  b.run_dialog = [&seen](platform::Dialog_Store& d) {
    seen = d;
    return 2;
  };
  call();
  b.run_dialog = shown;
  return seen;
}

}  // namespace graviel_test
