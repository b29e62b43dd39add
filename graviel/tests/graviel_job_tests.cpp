// The program's state as one job: two jobs side by side keep their own data.
#include <memory>

#include "graviel/base/graviel_params.h"
#include "graviel/calc/hkl_generation.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/fit/corvek.h"
#include "graviel/plot/info_windows.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/tools/crystallinity.h"
#include "graviel/testing/all_units.h"
#include "graviel_fixture.h"

namespace {

using namespace graviel;
namespace fs = std::filesystem;

TEST(GravielJob, TwoRunsSideBySideKeepTheirOwnData) {
  const auto a = std::make_unique<Graviel_Job>(), b = std::make_unique<Graviel_Job>();
  const fs::path dir = graviel_test::scratch("job");
  const fs::path pik = dir / "two.pik";
  graviel_test::write_file(pik, "TITLE t\nDATA d.xy\nJOB CW\nWAVE 1.54 1.54 0 0\nBACKGROUND 10 1 1 12 1 1\nPEAKS 2\n"
                                "10.5 100 0 0 1 1 1 1\n11.5 50 0 0 1 1 1 1\n");
  Pik_Header h;
  ASSERT_EQ(Read_PIK_File(*a, pik.string(), h), "");
  a->Corvek.corvek_again = true;
  a->Corvek.pik_file_name = pik.string();
  b->Corvek.corvek_selected_point = 3;
  EXPECT_EQ(a->Corvek.peak_fit.Fit_Settings.peak_count, 2);
  EXPECT_EQ(b->Corvek.peak_fit.Fit_Settings.peak_count, 0);
  EXPECT_FALSE(b->Corvek.corvek_again);
  EXPECT_TRUE(b->Corvek.pik_file_name.empty());
  EXPECT_EQ(a->Corvek.corvek_selected_point, 0);
  // The second job's file is read into it alone.
  graviel_test::write_file(pik, "TITLE t\nDATA d.xy\nJOB CW\nWAVE 1.54 1.54 0 0\nBACKGROUND 10 1 1 12 1 1\nPEAKS 1\n"
                                "11 100 0 0 1 1 1 1\n");
  ASSERT_EQ(Read_PIK_File(*b, pik.string(), h), "");
  EXPECT_EQ(b->Corvek.peak_fit.Fit_Settings.peak_count, 1);
  EXPECT_EQ(a->Corvek.peak_fit.Fit_Settings.peak_count, 2);
  EXPECT_DOUBLE_EQ(a->Corvek.peak_fit.Fit_Peak_Table[1].position, 11.5);
  // The program table, menu switches and plot series of one job are not the other's.
  a->Links.Tavrel = "mytavrel";
  a->Data_Import.single_crystal_prf = true;
  a->Plot_Series.total_shift_x = 2.5;
  EXPECT_EQ(b->Links.Tavrel, "tavrelw");
  EXPECT_FALSE(b->Data_Import.single_crystal_prf);
  EXPECT_EQ(b->Plot_Series.total_shift_x, 0.0);
  a->Peak_Editing.add_peaks = true;
  a->Settings_Suite.last_gvz_file = "a.gvz";
  EXPECT_FALSE(b->Peak_Editing.add_peaks);
  EXPECT_TRUE(b->Settings_Suite.last_gvz_file.empty());
  // The cell a control file gave is kept by its own job, for its own hkl list tool: a file
  // without one copies that job's.
  read_pcr_file(*a, std::string(KSX_EXAMPLES_DIR) + "/pbso4_xray/pbso4.pcr", "CELL");
  EXPECT_EQ(a->Hkl_Generation.hkl_generation_parameters.hkl_cell[0], 8.48);
  graviel_test::write_file(dir / "m.pcr", "! lambda1  Lambda2    Ratio\n 1.540560 1.544390 0.5\n");
  read_pcr_file(*b, (dir / "m.pcr").string(), "CELL");
  EXPECT_EQ(b->Hkl_Generation.hkl_generation_parameters.hkl_cell[0], 0.0);
  EXPECT_EQ(a->Hkl_Generation.hkl_generation_parameters.hkl_cell[0], 8.48);
  EXPECT_EQ(a->Pattern_Readers.cell_parameters[0], 8.48);
  read_pcr_file(*a, (dir / "m.pcr").string(), "CELL");
  EXPECT_EQ(a->Hkl_Generation.hkl_generation_parameters.hkl_cell[0], 8.48);
  // The readers' answers and flags of one run are not the other's.
  a->Raw_Readers.cps_asked = a->Raw_Readers.cps_display = true;
  a->Raw_Readers.step_time = 2.0;
  a->Raw_Readers.seq_mic_file_name = "a_seq.mic";
  a->Pattern_Readers.gsas_x_kind = -1;
  a->Pattern_Readers.cvx_peaks.resize(3);
  EXPECT_FALSE(b->Raw_Readers.cps_asked);
  EXPECT_FALSE(b->Raw_Readers.cps_display);
  EXPECT_EQ(b->Raw_Readers.step_time, 0.0);
  EXPECT_TRUE(b->Raw_Readers.seq_mic_file_name.empty());
  EXPECT_EQ(b->Pattern_Readers.gsas_x_kind, 0);
  EXPECT_TRUE(b->Pattern_Readers.cvx_peaks.empty());
  // The placed texts, the info windows and the log and status bar of one run are not the other's.
  a->Text_Fonts.legend_main.text = "PbSO4";
  a->Text_Fonts.legend_X.position_X = 0.3;
  a->Info_Windows.peaks_window = 7;
  a->Log_Status.log_file_window = 5;
  a->Log_Status.status_items.resize(6);
  EXPECT_TRUE(b->Text_Fonts.legend_main.text.empty());
  EXPECT_DOUBLE_EQ(b->Text_Fonts.legend_X.position_X, 0.6);
  EXPECT_EQ(b->Info_Windows.peaks_window, 0);
  EXPECT_EQ(b->Log_Status.log_file_window, 0);
  EXPECT_TRUE(b->Log_Status.status_items.empty());
  // The frame mapping and excluded-region count of one run's plot are not the other's.
  a->Plot_Driver.frame_left = 0.2;
  a->Plot_Driver.nombre_de_regions_exclues = 2;
  EXPECT_DOUBLE_EQ(b->Plot_Driver.frame_left, 0.15);
  EXPECT_EQ(b->Plot_Driver.nombre_de_regions_exclues, 0);
  // The data file being read, its line count and the loaded-result flags are the run's own.
  ASSERT_TRUE(reopen_data_unit(*a, pik.string()));
  std::string line;
  ASSERT_TRUE(read_line(*a, a->Data_Import.data_unit, line));
  a->Data_Import.prf_loaded = true;
  EXPECT_EQ(a->Data_Import.data_line, 1);
  EXPECT_FALSE(b->Data_Import.data_unit.is_open());
  EXPECT_EQ(b->Data_Import.data_line, 0);
  EXPECT_FALSE(b->Data_Import.prf_loaded);
  // A resolution file's WAVE line sets its own run's wavelengths.
  read_wave(*a, "1.2 1.3 0.4");
  EXPECT_EQ(a->Settings.alpha1, 1.2);
  EXPECT_EQ(b->Settings.alpha1, 1.540598);
  EXPECT_EQ(b->Settings.alpha2, 1.54439);
  EXPECT_EQ(b->Settings.ratio_I, 0.5);
  EXPECT_TRUE(a->Resolution_File.irf_ok);
  EXPECT_FALSE(b->Resolution_File.irf_ok);
  EXPECT_FALSE(b->Resolution_File.irf_values.WAVE_read);
  a->Resolution.IRESO = 1;
  a->Resolution.my_U = 0.01;
  a->Resolution.irf_tth_max = 150.0;
  EXPECT_EQ(b->Resolution.IRESO, 0);
  EXPECT_EQ(b->Resolution.my_U, 0.0);
  EXPECT_EQ(b->Resolution.irf_tth_max, 0.0);
  a->Resolution.caglioti_IRF = true;
  EXPECT_FALSE(b->Resolution.caglioti_IRF);
  // The result windows by name, and the wavelength the indexing dialogs keep with no pattern shown.
  a->Calc_Commands.text_windows["search results"] = 4;
  a->Index_Inputs.no_wave = 1.54;
  EXPECT_TRUE(b->Calc_Commands.text_windows.empty());
  EXPECT_EQ(b->Index_Inputs.no_wave, 0.0);
  // The search thresholds and the background points of one run are not the other's.
  a->Calc_State.peak_critere = 0.5;
  a->Calc_State.BG_num = 4;
  a->Calc_State.background_X = ksx::Array<double, 1>(4);
  a->Calc_State.sup_comment = "! calc";
  EXPECT_DOUBLE_EQ(b->Calc_State.peak_critere, 0.02);
  EXPECT_EQ(b->Calc_State.BG_num, 0);
  EXPECT_EQ(b->Calc_State.background_X.extent(1), 0);
  EXPECT_TRUE(b->Calc_State.sup_comment.empty());
  // The pattern arrays, their limits and the plot state are each run's own.
  a->Graviel_Params.MaxCourbes = 2, a->Graviel_Params.MaxPoints = 10, a->Graviel_Params.MaxRefl = 5;
  b->Graviel_Params.MaxCourbes = 3, b->Graviel_Params.MaxPoints = 20, b->Graviel_Params.MaxRefl = 5;
  allocate_arrays(*a);
  allocate_arrays(*b);
  a->Graviel_Params.X(1, 1) = 5.0;
  a->Graviel_Params.nombre_de_points(1) = 1;
  a->Plot_State.Npat = 1;
  a->Plot_State.unit_cell.param[0] = 4.0;
  a->Plot_State.run_graviel_by_command_file = true;
  a->Calc_State.fit_start.fit_x_min = 20.0;
  a->Resolution.pv_cells.eta = 0.3;
  EXPECT_EQ(b->Graviel_Params.X.extent(1), 20);
  EXPECT_EQ(b->Graviel_Params.X(1, 1), 0.0);
  EXPECT_EQ(b->Graviel_Params.nombre_de_points(1), 0);
  EXPECT_EQ(b->Plot_State.Npat, 0);
  EXPECT_EQ(b->Plot_State.unit_cell.param[0], 10.0);
  EXPECT_FALSE(b->Plot_State.run_graviel_by_command_file);
  EXPECT_EQ(b->Calc_State.fit_start.fit_x_min, 0.0);
  EXPECT_EQ(b->Resolution.pv_cells.eta, 0.0);
  deallocate_arrays(*b);
  EXPECT_EQ(a->Graviel_Params.X(1, 1), 5.0);
  deallocate_arrays(*a);
}

// The lower folders reach the program's reset, settings, main window, redraw, fits and dialogs
// through the job's hooks: the defaults of every start set them, and a job without them does
// nothing there.
TEST(GravielJob, TheStartSetsTheCallsUpAndAJobWithoutThemDoesNothing) {
  {
    const auto bare = std::make_unique<Graviel_Job>();
    bare->Plot_State.Npat = 3;
    call_reinitialisation(*bare);
    call_shutdown_check(*bare);
    call_reread_settings(*bare);
    EXPECT_EQ(call_rw_main(*bare), 0);
    call_dessin(*bare);
    call_display_file_infos(*bare);
    call_cwl_corvek_proc(*bare, 1, 0.5, 0.5);
    call_tof_corvek_proc(*bare, 1, 0.5, 0.5);
    call_crystallinity_rate(*bare);
    call_dialog_box_x_space(*bare);
    EXPECT_EQ(bare->Plot_State.Npat, 3);  // no reset ran
  }
  graviel_test::Test_Job test_job;
  Graviel_Job& G = test_job.G;
  graviel_test::start(G, platform::Script{});
  const Program_Hooks_Block& h = G.Program_Hooks;
  EXPECT_EQ(h.reinitialisation, &reinitialisation);
  EXPECT_EQ(h.shutdown_check, &shutdown_check);
  EXPECT_EQ(h.rw_main, &rw_main);
  EXPECT_EQ(h.dessin, &dessin);
  EXPECT_EQ(h.display_file_infos, &display_file_infos);
  EXPECT_EQ(h.cwl_corvek_proc, &cwl_corvek_proc);
  EXPECT_EQ(h.tof_corvek_proc, &tof_corvek_proc);
  EXPECT_EQ(h.crystallinity_rate, &crystallinity_rate);
  EXPECT_EQ(h.dialog_box_x_space, &dialog_box_x_space);
  ASSERT_NE(h.reread_settings, nullptr);
  // The settings read again from below (a store made again) give back the curve features of the
  // settings file and the defaults of the plot state.
  G.Plot_State.Npat = 2;
  G.Graviel_Params.pattern(1).color = G.Graviel_Params.set_pattern(1).color + 1;
  call_reread_settings(G);
  EXPECT_EQ(G.Graviel_Params.pattern(1).color, G.Graviel_Params.set_pattern(1).color);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_NE(G.Program_Hooks.reread_settings, nullptr);
  // The defaults come after the settings file and put back the start values of what it gives;
  // a command file's run stays one.
  const auto dir = graviel_test::scratch("reread");
  graviel_test::write_file(dir / "graviel.set", "[OPTIONS]\nwrite_log_file=y\n\n[SHIFT AND OFFSET]\nprf_diff_shift=0.25\n");
  const std::string kept_setup = G.Plot_State.graviel_file_setup;
  G.Plot_State.graviel_file_setup = (dir / "graviel.set").string();
  G.Plot_State.run_graviel_by_command_file = G.Plot_State.run_Graviel_by_command_line = true;
  call_reread_settings(G);
  EXPECT_FALSE(G.Plot_State.log_file);
  EXPECT_EQ(G.Plot_State.prf_diff_shift, 0.1875);
  EXPECT_TRUE(G.Plot_State.run_graviel_by_command_file);
  EXPECT_TRUE(G.Plot_State.run_Graviel_by_command_line);
  G.Plot_State.run_graviel_by_command_file = G.Plot_State.run_Graviel_by_command_line = false;
  G.Plot_State.log_file = false;
  G.Plot_State.graviel_file_setup = kept_setup;
  graviel_test::fs::remove_all(dir);
  // The reset reached from below empties the plot as the dispatcher's own does, and the
  // parameters of the last fit with it.
  G.Plot_State.Npat = 2;
  G.Corvek.peak_fit.Fit_State.pv[0] = 3.5;
  G.Corvek.peak_fit.Fit_State.code.back() = 1;
  // A Williamson-Hall plot of three sections in a profile-fit selection: none of it after a reset.
  G.Menu_State.WHP_plot = G.Menu_State.corvek_calcul = true;
  G.Menu_State.nb_section_to_plot = 3;
  call_reinitialisation(G);
  EXPECT_EQ(G.Plot_State.Npat, 0);
  EXPECT_EQ(G.Corvek.peak_fit.Fit_State.pv[0], 0.0);
  EXPECT_EQ(G.Corvek.peak_fit.Fit_State.code.back(), 0);
  EXPECT_FALSE(G.Menu_State.WHP_plot);
  EXPECT_FALSE(G.Menu_State.corvek_calcul);
  EXPECT_EQ(G.Menu_State.nb_section_to_plot, 0);
  deallocate_arrays(G);
}

}  // namespace
