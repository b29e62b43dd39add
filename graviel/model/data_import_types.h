// The block of data_import and the types it is made of, without the routines
// (declared in graviel/import/data_import.h).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graviel/model/plot_driver_types.h"
#include "graviel/model/plot_state_types.h"
#include "graviel/model/text_fonts_types.h"

namespace graviel {

struct Graviel_Job;

// ---- State of the import ----
struct Data_Import_Block {
  std::ifstream data_unit;         // the data file being loaded ("unit 1")
  int data_line = 0;               // number of the line of data_unit read last
  double x_start = 0.0, x_end = 0.0, x_step = 0.0;
  bool keep_sigmas = false;        // sigY keeps one column per pattern
  bool multi_column = false;       // one file gave several Y columns
  bool user_legends = false;       // the axis legends are fixed, not recomputed
  // A single-crystal result file and its plot type; the redraw, the menu rules, the calculations
  // and the identification know single_crystal_prf as TV_Xtal, plot_f2calc_f2obs as
  // F2calc_F2obs_plot, plot_intensity_stl as sintheta_plot and plot_flipping_ratio as
  // Flipping_ratio_plot.
  bool single_crystal_prf = false, plot_intensity_stl = false, plot_f2calc_f2obs = false,
       plot_flipping_ratio = false;
  bool raw_data_loaded = false;
  std::string current_folder;      // folder of the file last chosen
  // Copies kept when pattern 1 is loaded (or a bank drawn alone is chosen); the loader knows
  // reference_2theta and reference_tof together as reference_units. The file commands know
  // reference_npts, reference_2theta, reference_tof, reference_title, reference_format,
  // reference_name and reference_set_name as tmp_npts, tmp_data_2theta, tmp_data_tof,
  // tmp_legende_principale, tmp_file_format, tmp_file_name and tmp_fichier_reduit.
  int reference_npts = 0;
  bool reference_2theta = true, reference_tof = false;
  std::string reference_title, reference_name;
  int reference_format = 0;
  std::string reference_set_name;  // name of the file last chosen in a file dialog
  int selected_BANK = 0;           // the bank of a multi-bank file drawn alone

  // ---- Result files ----
  // prf_loaded: the refinement program's profile file (format 101) is loaded; a profile file of
  // any format shown is file_type.RIETVELD.
  bool result_file_loaded = false, prf_loaded = false, fit_profile_loaded = false,
       cvx_loaded = false, jana_loaded = false, pat_loaded = false, gra_loaded = false,
       cif_loaded = false, xnd_loaded = false, xnd_reflections = false;
  bool refinement_prf_mode = false, keep_x_window = false;
  // The listing of the folder's profile files for the previous/next buttons: the toolbar
  // commands (and, for prf_browse, the redraw) know prf_browse as multi_prf_in_folder,
  // n_prf_in_folder as nb_prf_in_folder and prf_file_list as prf_file_name, and step the folder
  // entry as index_prf.
  bool prf_browse = false;
  int n_prf_in_folder = 0, prf_index = 0;
  std::vector<std::string> prf_file_list;
  int n_phases = 0;
  // Zero shift of 2theta data (z1, z2 cos theta, z3 sin 2theta) or the time-of-flight
  // calibration (zero, dtt1, dtt2) of a profile file; one set for the readers and the calculations.
  double GLB1 = 0.0, GLB8 = 0.0, GLB9 = 0.0;
  bool wavelength_known = false, tof_constants_known = false;
  bool exclude_cell_from_title = false;
  double x_plot_min = 0.0, x_plot_max = 0.0;  // X window of a result plot
  double difference_offset = 0.0;
  // Last-write time of the profile file when it was read (the pointer re-reads a rewritten file).
  std::filesystem::file_time_type prf_file_time{};
};

}  // namespace graviel
