// Start values of the plot state (init_param) and the copy of the settings file's curve
// features into the working ones (definition_couleurs).
#include "graviel/calc/calc_state.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_job.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/startup.h"

#include "platform/core/environment.h"
#include "text/fixed_format.h"

namespace graviel {

char path_separator() { return platform::os_info().separator; }

namespace {

void set_legends() {
  const std::string A = "\xC5";    // angstrom sign
  const std::string deg = "\xB0";  // degree sign
  legend_2theta = "2 Theta (deg.)";
  legend_tof = "t.o.f. (microsec.)";
  legend_energy = "Energy (Kev)";
  legend_q = "Q (" + A + "-1)";
  legend_d = "d (" + A + ")";
  legend_stl = "sinTheta / lambda (" + A + "-1)";
  legend_s = "s=1/d (" + A + "-1)";
  legend_F2obs = "F2obs";
  legend_F2calc = "F2calc";
  legend_ref_numor = "reflection number";
  legend_file_order = "File order";
  legend_ext_parameter = "External parameter";
  legend_phi = "Phi (deg.)";
  legend_omega = "Omega (deg.)";
  legend_bragg_position = "Bragg position";
  legend_fwhm = "FWHM (" + deg + ")";
  legend_distance = "distance (" + A + ")";
  legend_size = "size (" + A + ")";
  legend_strain = "strain (%% x10000)";
  legend_flipping_ratio = "Flipping ratio I+/I-";
  WHP_X_legende = "d* (A-1)";
  WHP_Y_legende = "Beta* x1000 (A-1)";
  ASS_X_legende = "beta* / d*2 (A)";
  ASS_Y_legende = "(beta* / d*)2 ";
  legend_buf_text.clear();
  gvl_legende.clear();
  experiment_date.clear();
  RGB_color.clear();
  legend_neutron = "Neutrons count (a.u.)";
  legend_intensity = "Intensity (arb. units)";
}

template <class T, int R>
void fill_if(ksx::Array<T, R>& a, const T& v) {
  a.fill(v);
}

}  // namespace

void init_param(Graviel_Job& G) {
  G.Raw_Readers.cps_asked = G.Raw_Readers.cps_display = false;  // the UXD counts question is asked again
  read_tavrel_environment();
  graviel_path_name = platform::environment_variable("GRAVIEL");
  // As at start-up: without GRAVIEL the TAVREL folder, or else the settings folder.
  if (fixfmt::trimmed(graviel_path_name).empty()) graviel_path_name = tavrel_path_name;
  if (!fixfmt::trimmed(graviel_path_name).empty()) {
    graviel_getenv = true;
    graviel_path_name = drop_final_separator(graviel_path_name);
    log_file_name = fixfmt::trimmed(graviel_path_name) + path_separator() + "graviel.log";
  } else {
    graviel_path_name.clear();
    graviel_getenv = false;
    log_file_name = "graviel.log";
  }

  run_Graviel_by_command_line = false;
  run_graviel_by_command_file = false;
  fichier_tampon = false;
  scale_Y = Scale_Y_Type{};
  X_space = 1;
  Npat = nb_pattern_to_plot = num_file_on_screen = 0;
  Num_file_format = 1;
  current_file_name.clear();
  Lecture_ok = false;
  ier = info_box = 0;
  click_on_ok = false;
  sup = sup_file = 0;
  G.Plot_Files.fichier_gvz_comm = false;  // no pattern with one text per point
  G.Plot_Files.special_pat = 0;
  log_file = false;
  multi_pattern = false;
  multi_pat = index_prf = 0;
  PRF_buttons = false;
  nb_det_moy = 1.0;
  SEQ_first_numor = SEQ_last_numor = -1;
  SEQ_create_script = SEQ_run_TV = SEQ_skip_background = true;
  TVSEQ.mode = "intensity";
  data_2theta = true;
  data_tof = data_energy = data_single_crystal = false;
  unit_cell = Unit_Cell_Type{};
  plot_in_positive_order = plot_fit = plot_equiF2_line = hidden_part = true;
  G.Text_Fonts.legend_filename.write = grad_X.write = grad_Y.write = true;
  indices_hkl.write = false;
  grad_auto_X = grad_auto_Y = true;
  auto_Xmin = auto_Xmax = auto_Ymin = auto_Ymax = true;
  auto_first_grad_X = auto_first_grad_Y = auto_last_grad_X = auto_last_grad_Y = true;
  X_line_down = X_line_up = Y_line_left = Y_line_right = true;
  nb_iter = common_pen_width = peak_search_job = 1;
  peak_search = background_search = false;
  // No points picked and no peaks found yet: the quit check and the save commands offer none.
  G.Calc_State.selected_points_number = G.Calc_State.BG_num = G.Calc_State.npeak = 0;
  Xmini = Ymini = zoom_Xmin = zoom_Ymin = user_zoom_xmin = user_zoom_ymin = 1.0E9;
  Xmaxi = Ymaxi = zoom_Xmax = zoom_Ymax = user_zoom_xmax = user_zoom_ymax = max_sigY = -1.0E9;
  delta_x = delta_y = delta_x_zoom = delta_y_zoom = -1.0;
  G.Plot_Driver.X_range = G.Plot_Driver.Y_range = -1.0;  // the first redraw takes the pseudo-3D reference ranges
  zoom = false;
  prf_diff_shift = 0.1875;
  tics_shift = 20.0;
  tics_interval = 1.0;
  eps = 1.0E-6;
  file_format = File_Format_Numbers{};
  MIC_format = MIC_Format_Numbers{};
  file_type = File_Type_Switches{};
  prof_fit_type = Prof_Fit_Switches{};
  MIC_type = MIC_Type_Switches{};
  PAN_file = PAN_File_Switches{};
  RIGAKU_file = RIGAKU_File_Switches{};
  BAXS_file = BAXS_File_Switches{};
  scroll_name = Scroll_Names{};
  Cu_anode = {1.5406, 1.54439};
  Mo_anode = {0.70926, 0.71354};
  Co_anode = {1.78892, 1.79285};
  Fe_anode = {1.93608, 1.94002};
  set_legends();

  // Per-pattern start values.
  fill_if(data_file, File_Record{});
  fill_if(MIC_Format_Fichier, 0);
  fill_if(nombre_de_points, 0);
  fill_if(my_diffracto, 0);
  fill_if(Moniteur, 0.0);
  fill_if(step_size, 0.0);
  fill_if(longueur_d_onde, 0.0);
  fill_if(p1, 0.0);
  fill_if(temperature, 0.0);
  fill_if(TV_format, -99);
  fill_if(Xmin, 1.0E9);
  fill_if(Ymin, 1.0E9);
  fill_if(Xmax, -1.0E9);
  fill_if(Ymax, -1.0E9);
  fill_if(trace_pattern, Logical{1});
  fill_if(trace_section, Logical{1});
  SEQ_dis.fill(std::string());
}

void definition_couleurs() {
  for (int k = 1; k <= pattern.extent(1) && k <= set_pattern.extent(1); ++k)
    pattern(k) = set_pattern(k);
  for (int k = 1; k <= 4 && k <= PRF_pattern.extent(1) && k <= set_PRF_pattern.extent(1); ++k)
    PRF_pattern(k) = set_PRF_pattern(k);
  // All five records of a peak-fitting plot: the fifth (its reflection positions) is read with
  // the others and would otherwise never be drawn with what the settings give.
  for (int k = 1; k <= 5 && k <= CVX_pattern.extent(1) && k <= set_CVX_pattern.extent(1); ++k)
    CVX_pattern(k) = set_CVX_pattern(k);
  for (int k = 1; k <= MIC_pattern.extent(1) && k <= set_MIC_pattern.extent(1); ++k)
    MIC_pattern(k) = set_MIC_pattern(k);
}

}  // namespace graviel
