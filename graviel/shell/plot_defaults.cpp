// Start values of the plot state (plot_defaults.h).
#include "graviel/calc/calc_state.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/plot_state.h"
#include "graviel/shell/plot_defaults.h"
#include "graviel/shell/startup.h"

#include "platform/core/environment.h"
#include "text/fixed_format.h"

namespace graviel {

namespace {

void set_legends(graviel::Graviel_Job& G) {
  const std::string A = "\xC5";    // angstrom sign
  const std::string deg = "\xB0";  // degree sign
  G.Plot_State.legend_2theta = "2 Theta (deg.)";
  G.Plot_State.legend_tof = "t.o.f. (microsec.)";
  G.Plot_State.legend_energy = "Energy (Kev)";
  G.Plot_State.legend_q = "Q (" + A + "-1)";
  G.Plot_State.legend_d = "d (" + A + ")";
  G.Plot_State.legend_stl = "sinTheta / lambda (" + A + "-1)";
  G.Plot_State.legend_s = "s=1/d (" + A + "-1)";
  G.Plot_State.legend_F2obs = "F2obs";
  G.Plot_State.legend_F2calc = "F2calc";
  G.Plot_State.legend_ref_numor = "reflection number";
  G.Plot_State.legend_file_order = "File order";
  G.Plot_State.legend_ext_parameter = "External parameter";
  G.Plot_State.legend_phi = "Phi (deg.)";
  G.Plot_State.legend_omega = "Omega (deg.)";
  G.Plot_State.legend_bragg_position = "Bragg position";
  G.Plot_State.legend_fwhm = "FWHM (" + deg + ")";
  G.Plot_State.legend_distance = "distance (" + A + ")";
  G.Plot_State.legend_size = "size (" + A + ")";
  G.Plot_State.legend_strain = "strain (%% x10000)";
  G.Plot_State.legend_flipping_ratio = "Flipping ratio I+/I-";
  G.Plot_State.WHP_X_legende = "d* (A-1)";
  G.Plot_State.WHP_Y_legende = "Beta* x1000 (A-1)";
  G.Plot_State.ASS_X_legende = "beta* / d*2 (A)";
  G.Plot_State.ASS_Y_legende = "(beta* / d*)2 ";
  G.Plot_State.legend_buf_text.clear();
  G.Plot_State.gvl_legende.clear();
  G.Plot_State.experiment_date.clear();
  G.Plot_State.RGB_color.clear();
  G.Plot_State.legend_neutron = "Neutrons count (a.u.)";
  G.Plot_State.legend_intensity = "Intensity (arb. units)";
}

template <class T, int R>
void fill_if(ksx::Array<T, R>& a, const T& v) {
  a.fill(v);
}

}  // namespace

void init_param(Graviel_Job& G) {
  install_program_hooks(G);  // the calls up from the lower folders
  G.Raw_Readers.cps_asked = G.Raw_Readers.cps_display = false;  // the UXD counts question is asked again
  read_tavrel_environment(G);
  // From GRAVIEL only: unlike start-up, the TAVREL folder is no fallback here.
  G.Plot_State.graviel_path_name = platform::environment_variable("GRAVIEL");
  if (!fixfmt::trimmed(G.Plot_State.graviel_path_name).empty()) {
    G.Plot_State.graviel_getenv = true;
    G.Plot_State.graviel_path_name = drop_final_separator(G.Plot_State.graviel_path_name);
    G.Plot_State.log_file_name = fixfmt::trimmed(G.Plot_State.graviel_path_name) + path_separator() + "graviel.log";
  } else {
    G.Plot_State.graviel_path_name.clear();
    G.Plot_State.graviel_getenv = false;
    G.Plot_State.log_file_name = "graviel.log";
  }

  G.Plot_State.run_Graviel_by_command_line = false;
  G.Plot_State.run_graviel_by_command_file = false;
  G.Plot_State.fichier_tampon = false;
  G.Plot_State.scale_Y = Scale_Y_Type{};
  G.Plot_State.X_space = 1;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen = 0;
  G.Plot_State.Num_file_format = 1;
  G.Plot_State.current_file_name.clear();
  G.Plot_State.PRF_reduit.clear();  // no profile file read since
  G.Plot_State.Lecture_ok = false;
  G.Plot_State.ier = G.Plot_State.info_box = 0;
  G.Plot_State.click_on_ok = false;
  G.Plot_State.sup = G.Plot_State.sup_file = 0;
  G.Plot_Files.fichier_gvz_comm = false;  // no pattern with one text per point
  G.Plot_Files.special_pat = 0;
  G.Plot_State.log_file = false;
  G.Plot_State.multi_pattern = false;
  G.Plot_State.multi_pat = G.Plot_State.index_prf = 0;
  G.Plot_State.PRF_buttons = false;
  G.Plot_State.nb_det_moy = 1.0;
  G.Plot_State.SEQ_first_numor = G.Plot_State.SEQ_last_numor = -1;
  G.Plot_State.SEQ_create_script = G.Plot_State.SEQ_run_TV = G.Plot_State.SEQ_skip_background = true;
  G.Plot_State.TVSEQ.mode = "intensity";
  G.Plot_State.data_2theta = true;
  G.Plot_State.data_tof = G.Plot_State.data_energy = G.Plot_State.data_single_crystal = false;
  G.Plot_State.unit_cell = Unit_Cell_Type{};
  G.Plot_State.plot_in_positive_order = G.Plot_State.plot_fit = G.Plot_State.plot_equiF2_line = G.Plot_State.hidden_part = true;
  G.Text_Fonts.legend_filename.write = G.Plot_State.grad_X.write = G.Plot_State.grad_Y.write = true;
  G.Plot_State.indices_hkl.write = false;
  G.Plot_State.grad_auto_X = G.Plot_State.grad_auto_Y = true;
  G.Plot_State.auto_Xmin = G.Plot_State.auto_Xmax = G.Plot_State.auto_Ymin = G.Plot_State.auto_Ymax = true;
  G.Plot_State.auto_first_grad_X = G.Plot_State.auto_first_grad_Y = G.Plot_State.auto_last_grad_X = G.Plot_State.auto_last_grad_Y = true;
  G.Plot_State.X_line_down = G.Plot_State.X_line_up = G.Plot_State.Y_line_left = G.Plot_State.Y_line_right = true;
  G.Plot_State.nb_iter = G.Plot_State.common_pen_width = G.Plot_State.peak_search_jobtyp = 1;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  // What kind of plot is shown, the sections drawn and the profile-fit mouse mode: none yet.
  G.Data_Import.single_crystal_prf = G.Menu_State.WHP_plot = G.Menu_State.ASS_plot = false;
  G.Menu_State.corvek_calcul = G.Menu_State.reflexion_file = false;
  G.Menu_State.nb_section_to_plot = 0;
  // No points picked and no peaks found yet: the quit check and the save commands offer none.
  G.Calc_State.selected_points_number = G.Calc_State.BG_num = G.Calc_State.npeak = 0;
  G.Plot_State.Xmini = G.Plot_State.Ymini = G.Plot_State.zoom_Xmin = G.Plot_State.zoom_Ymin = G.Plot_State.user_zoom_xmin = G.Plot_State.user_zoom_ymin = 1.0E9;
  G.Plot_State.Xmaxi = G.Plot_State.Ymaxi = G.Plot_State.zoom_Xmax = G.Plot_State.zoom_Ymax = G.Plot_State.user_zoom_xmax = G.Plot_State.user_zoom_ymax = G.Plot_State.max_sigY = -1.0E9;
  G.Plot_State.delta_x = G.Plot_State.delta_y = G.Plot_State.delta_x_zoom = G.Plot_State.delta_y_zoom = -1.0;
  G.Plot_Driver.X_range = G.Plot_Driver.Y_range = -1.0;  // the first redraw takes the pseudo-3D reference ranges
  G.Plot_State.zoom = G.Plot_Driver.focus = false;
  G.Plot_Series.lines_3d = false;
  G.Plot_Series.lines3D_step = G.Plot_Series.common_color = 0;
  G.Reflection_Lists.write_position = false;
  G.Frame_Dialogs.orientation_paysage = false;  // a portrait page
  G.View_Commands.plot_zero_difference = G.View_Commands.reload_PRF = false;
  G.Plot_Driver.plot_in_excluded_regions = false;
  G.Plot_State.prf_diff_shift = 0.1875;
  G.Plot_State.tics_shift = 20.0;
  G.Plot_State.tics_interval = 1.0;
  G.Plot_State.eps = 1.0E-6;
  G.Plot_State.file_format = File_Format_Numbers{};
  G.Plot_State.MIC_format = MIC_Format_Numbers{};
  G.Plot_State.file_type = File_Type_Switches{};
  G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  G.Plot_State.MIC_type = MIC_Type_Switches{};
  G.Plot_State.PAN_file = PAN_File_Switches{};
  G.Plot_State.RIGAKU_file = RIGAKU_File_Switches{};
  G.Plot_State.BAXS_file = BAXS_File_Switches{};
  G.Plot_State.scroll_name = Scroll_Names{};
  G.Plot_State.wave_cu_Ka = {1.5406, 1.54439};
  G.Plot_State.wave_mo_Ka = {0.70926, 0.71354};
  G.Plot_State.wave_co_Ka = {1.78892, 1.79285};
  G.Plot_State.wave_fe_Ka = {1.93608, 1.94002};
  set_legends(G);

  // Per-pattern start values.
  fill_if(G.Graviel_Params.data_file, File_Record{});
  fill_if(G.Graviel_Params.MIC_Format_Fichier, 0);
  fill_if(G.Graviel_Params.nombre_de_points, 0);
  fill_if(G.Graviel_Params.my_diffracto, 0);
  fill_if(G.Graviel_Params.Moniteur, 0.0);
  fill_if(G.Graviel_Params.step_size, 0.0);
  fill_if(G.Graviel_Params.longueur_d_onde, 0.0);
  fill_if(G.Graviel_Params.p1, 0.0);
  fill_if(G.Graviel_Params.temperature, 0.0);
  fill_if(G.Graviel_Params.TV_format, -99);
  fill_if(G.Graviel_Params.Xmin, 1.0E9);
  fill_if(G.Graviel_Params.Ymin, 1.0E9);
  fill_if(G.Graviel_Params.Xmax, -1.0E9);
  fill_if(G.Graviel_Params.Ymax, -1.0E9);
  fill_if(G.Graviel_Params.trace_pattern, Logical{1});
  fill_if(G.Graviel_Params.trace_section, Logical{1});
  G.Plot_State.SEQ_dis.fill(std::string());
}

void init_param_unattended(Graviel_Job& G) {
  const bool by_command_file = G.Plot_State.run_graviel_by_command_file;
  const bool by_command_line = G.Plot_State.run_Graviel_by_command_line;
  init_param(G);
  if (by_command_file) {
    G.Plot_State.run_graviel_by_command_file = true;
    G.Plot_State.run_Graviel_by_command_line = by_command_line;
  }
}

}  // namespace graviel
