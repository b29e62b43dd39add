// The block of plot_state and the types it is made of, without the routines
// (declared in graviel/base/plot_state.h).
#pragma once

#include <array>
#include <string>

#include "graviel/model/text_fonts_types.h"

namespace graviel {

struct Graviel_Job;

// The Y scale in force; the Y-scale routines know linear, LOG, SQRT and Y_Q2 as y_scale_linear,
// y_scale_log, y_scale_sqrt and y_scale_q2.
struct Scale_Y_Type {
  bool linear = true;
  bool LOG = false;
  bool SQRT = false;
  bool Y_Q2 = false;
};

// ---- Format numbers ----
struct File_Format_Numbers {
  int XY = 1, INSTRM_0 = 2, BAXS = 9, GSAS = 11, CPI = 12, PAN = 13, ISIS = 14, RIGAKU = 15,
      DIFFAX = 16;
  int D1B_7W4 = 52;  // multi-counter raw data of instrument 7W4
  int MPD = 53, K53_K86 = 54, UXD_multi = 56;
  int SC_9W6 = 57;   // scans of instrument 9W6
  int XRDML_multi = 58;
  int gvz = -1, XYY = -2, SEQ = -10;
  // The information windows know RAW_start, PROF_start and MIC_start as first_raw_format,
  // first_prf_format and first_mic_format.
  int PAT_start = 1, PAT_end = 16, RAW_start = 51, RAW_end = 58;
  int PROF_start = 100, PROF_end = 106, MIC_start = 201, MIC_end = 204;
};

struct MIC_Format_Numbers {
  int TVMIC = 201, WHP = 202, ASS = 203, IPC = 204;
};

// Kind of the file being read; the TVSEQ members: the curves shown come from a sequential
// summary file, or are sequential hkl, distance or microstructure curves (the redraw knows
// TVSEQ_SEQ, TVSEQ_hkl, TVSEQ_dist, TVSEQ_mic as seq_pattern_file, seq_hkl_file, seq_dist_file,
// seq_mic_file). SC_9W6, a single-crystal scan file, is single_crystal_mode to the data readers;
// MIC, a microstructure file shown, is microstructure_plot to the redraw and the identification;
// CVX, a peak-fitting file of that type shown, is cvx_file_shown to the mouse tools, the legends
// and the reflection labels.
struct File_Type_Switches {
  bool RIETVELD = false, MIC = false, CVX = false, Corvek = false, MPD = false,
       INSTRM14 = false, multi_scans = false, XYY = false, UXD = false, RAW = false,
       SC_9W6 = false, SEQ = false, GVZ = false;
  bool analyser_mode = false;  // a format-51 file (one pattern per analyser) was loaded
  // The data readers know UXD (a UXD file read) as uxd_mode, RAW (the counters of a format-52
  // file) as multicounter_mode and MPD (a format-53 file) as mpd_mode.
  bool TVSEQ_SEQ = false, TVSEQ_hkl = false, TVSEQ_dist = false, TVSEQ_mic = false;
};

// Kind of the profile file loaded; GSAS_bin (a binary GSAS file) is never set by this program.
struct Prof_Fit_Switches {
  bool Corvek = false, Tavrel = false, Rietan2000 = false, Vavude = false, GSAS_bin = false,
       JANA2000_2006 = false, CIF = false, XND = false;
};

struct MIC_Type_Switches {
  bool TVMIC = false, WHP = false, ASS = false, IPC = false;
};

// The extension of the file being loaded, in this record and the two below (udf, csv, jcp,
// xrdml, txt, asc, uxd, dql): the data readers' extension_flags.
struct PAN_File_Switches {
  bool UDF = false, CSV = false, JCP = false, XRDML = false;
};

struct RIGAKU_File_Switches {
  bool TXT = false, ASC = false;
};

struct BAXS_File_Switches {
  bool UXD = false, DQL = false;
};

// Last file chosen per kind.
struct Scroll_Names {
  std::string pattern, selected, raw, rietveld, mic, WHP, ASS, IPC, XYY, buf, gvl, gvz,
      INSTRM14, background, TPL;
  std::string pdf, ps, bmp, hgl, cif;  // the remembered files of the viewers
};

struct TVSEQ_Options {
  std::string mode = "intensity";
};

// ---- Cell tools ----
struct Unit_Cell_Type {
  std::array<double, 6> param{10.0, 10.0, 10.0, 90.0, 90.0, 90.0};
  double volume = 1000.0;
};

struct Write_Switch {
  bool write = false;
  int color = 0;          // red + 256 green + 65536 blue
  Text_Font font;
  double rotation = 0.0;  // degrees
};

// ---- Anode wavelengths (Kalpha1, Kalpha2) in angstroms ----
struct Anode_Wavelengths {
  double Ka1 = 0.0, Ka2 = 0.0;
};

// The plot state of one run (a field of its job).
struct Plot_State_Block {
  // ---- Folders and paths (start-up) ----
  std::string tavrel_path_name, tavrel_dir;
  bool tavrel_getenv = false;
  std::string graviel_path_name, graviel_dir;
  bool graviel_getenv = false;
  std::string data_directory;  // the working folder, ending with the separator
  // Path of graviel.set (settings_file_name to the settings reader).
  std::string graviel_file_setup;
  std::string wdicvol04_file_setup, wtreor90_file_setup;
  std::string log_file_name;
  bool follow_quorbar_folder = false;
  bool skip_exit_message = false;

  // ---- Command-line modes ----
  bool run_Graviel_by_command_line = false;
  bool run_graviel_by_command_file = false;
  // A buffer list is being loaded: the caller has set the slot to fill (counts_fixed to the data
  // readers).
  bool fichier_tampon = false;

  // ---- Current file, patterns and status ----
  // The data readers know these as data_file_name (current_file_name), data_format
  // (Num_file_format), n_patterns (Npat), n_loaded (nb_pattern_to_plot), active_pattern
  // (num_file_on_screen), read_ok (Lecture_ok), io_status (ier), n_extra_patterns (sup),
  // extra_slot_free (sup_file) and log_enabled (log_file).
  int Npat = 0;                 // number of the pattern last read
  int nb_pattern_to_plot = 0;   // patterns of a buffer list / patterns to draw
  int num_file_on_screen = 0;   // selected pattern
  std::string current_file_name;
  int Num_file_format = 1;      // format number of the current data file
  bool Lecture_ok = false;      // the last reading step succeeded
  int ier = 0;                  // last input/output status: 0 ok, <0 end of file, >0 error
  int info_box = 0;             // answer of the last message box
  bool click_on_ok = false;     // the last dialog was confirmed
  int sup = 0;                  // a calculated curve follows the loaded patterns
  int sup_file = 0;             // room for one
  bool log_file = false;        // the log is on
  bool multi_pattern = false;   // a profile file with several patterns
  int multi_pat = 0;
  int index_prf = 0;
  bool PRF_buttons = false;

  // ---- X space and Y scale ----
  int X_space = 1;  // 1 2theta (codes of the X-space commands)
  Scale_Y_Type scale_Y;

  // ---- Kind of the data ----
  // The data readers know these as x_is_2theta, x_is_tof, x_is_energy and x_is_scan.
  bool data_2theta = true;
  bool data_tof = false;
  bool data_energy = false;
  bool data_single_crystal = false;

  File_Format_Numbers file_format;
  MIC_Format_Numbers MIC_format;

  File_Type_Switches file_type;
  Prof_Fit_Switches prof_fit_type;
  MIC_Type_Switches MIC_type;
  PAN_File_Switches PAN_file;
  RIGAKU_File_Switches RIGAKU_file;
  BAXS_File_Switches BAXS_file;

  Scroll_Names scroll_name;
  // The name (without folder) of the profile file read last: blank until one was read.
  std::string PRF_reduit;

  // ---- Command-line default formats of the settings file ----
  int my_cmd_line_default_format_dat = 0;
  int my_cmd_line_default_format_uxd = 0;
  int my_cmd_line_default_format_prf = 0;

  // ---- Sequential runs ----
  double nb_det_moy = 1.0;
  int SEQ_first_numor = -1, SEQ_last_numor = -1;
  bool SEQ_create_script = true, SEQ_run_TV = true, SEQ_skip_background = true;
  TVSEQ_Options TVSEQ;
  std::array<std::string, 1000> SEQ_dis;  // distance labels, 30 characters each

  Unit_Cell_Type unit_cell;  // the program's current cell (current_cell to the cell tools)

  // ---- Drawing options ----
  bool plot_in_positive_order = true, plot_fit = true, plot_equiF2_line = true,
              hidden_part = true;
  // Graduations of each axis and the (hkl) indices (written at 90 degrees). The frame drawing
  // knows write, color and font of grad_X (grad_Y) as x_labels_shown, x_label_colour and
  // x_graduation_font (y_...); the reflection labels know write, font, color and rotation of
  // indices_hkl as show_hkl, hkl_font, hkl_colour and hkl_angle.
  Write_Switch grad_X, grad_Y, indices_hkl{false, 0, {}, 90.0};
  bool grad_auto_X = true, grad_auto_Y = true;
  bool auto_Xmin = true, auto_Xmax = true, auto_Ymin = true, auto_Ymax = true;
  bool auto_first_grad_X = true, auto_first_grad_Y = true;
  bool auto_last_grad_X = true, auto_last_grad_Y = true;
  bool X_line_down = true, X_line_up = true, Y_line_left = true, Y_line_right = true;
  // peak_search_jobtyp: 1 single peaks, 2 to 5 the Cu, Mo, Co, Fe K-alpha doublets; the peak
  // search and its wavelength table know it as doublet_type.
  int nb_iter = 1, common_pen_width = 1, peak_search_jobtyp = 1;
  bool peak_search = false, background_search = false;

  // ---- Extrema and zoom (1.0E9 / -1.0E9 mean no data yet) ----
  double Xmini = 1.0E9, Ymini = 1.0E9, Xmaxi = -1.0E9, Ymaxi = -1.0E9;
  double zoom_Xmin = 1.0E9, zoom_Ymin = 1.0E9, zoom_Xmax = -1.0E9, zoom_Ymax = -1.0E9;
  double user_zoom_xmin = 1.0E9, user_zoom_ymin = 1.0E9;
  double user_zoom_xmax = -1.0E9, user_zoom_ymax = -1.0E9;
  double max_sigY = -1.0E9;
  double delta_x = -1.0, delta_y = -1.0, delta_x_zoom = -1.0, delta_y_zoom = -1.0;
  bool zoom = false;  // a zoom window is in force

  // ---- Profile plots ----
  double prf_diff_shift = 0.1875;  // shift of the difference curve
  // Tick-row placement: shift of the first phase's reflection ticks and interval between the
  // rows of successive phases; the settings, the plot files and the tics dialog know the pair as
  // tics_space (1) and (2).
  double tics_shift = 20.0;
  double tics_interval = 1.0;

  double eps = 1.0E-6;  // comparison tolerance (store_eps to the data and settings readers)

  // The cell tools know the K-alpha1 of copper, wave_cu_Ka.Ka1, as kalpha_lambda1.
  Anode_Wavelengths wave_cu_Ka{1.5406, 1.54439};
  Anode_Wavelengths wave_mo_Ka{0.70926, 0.71354};
  Anode_Wavelengths wave_co_Ka{1.78892, 1.79285};
  Anode_Wavelengths wave_fe_Ka{1.93608, 1.94002};

  // ---- Colours of the screen (settings file) ----
  int back_screen_color = -1, back_text_color = -1, back_plot_color = -1, frame_color = -1;

  // ---- Axis legends (Windows-1252: 0xC5 is the angstrom sign, 0xB0 the degree sign) ----
  std::string legend_2theta, legend_tof, legend_energy, legend_q, legend_d, legend_stl,
      legend_s, legend_F2obs, legend_F2calc, legend_ref_numor, legend_file_order,
      legend_ext_parameter, legend_phi, legend_omega, legend_bragg_position, legend_fwhm,
      legend_distance, legend_size, legend_strain, legend_flipping_ratio, WHP_X_legende,
      WHP_Y_legende, ASS_X_legende, ASS_Y_legende, legend_buf_text, gvl_legende,
      experiment_date, RGB_color, legend_neutron, legend_intensity;
};

}  // namespace graviel
