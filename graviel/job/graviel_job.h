// The whole state of one run of the plotting program: its data blocks, one instance per run,
// passed to the routines that use it. The windowing layer's callbacks reach the run's instance
// through Current_Graviel, set when the run starts. The blocks are declared in model/, one
// header a unit, without the routines; the routines of a unit are declared in its own header.
#pragma once

#include "graviel/model/appearance_dialogs_types.h"
#include "graviel/model/batch_mode_types.h"
#include "graviel/model/calc_commands_types.h"
#include "graviel/model/calc_dialogs_types.h"
#include "graviel/model/calc_state_types.h"
#include "graviel/model/cell_tools_types.h"
#include "graviel/model/command_file_types.h"
#include "graviel/model/command_line_types.h"
#include "graviel/model/corvek_types.h"
#include "graviel/model/crystallinity_types.h"
#include "graviel/model/data_import_types.h"
#include "graviel/model/data_writers_types.h"
#include "graviel/model/dispatcher_types.h"
#include "graviel/model/edit_files_types.h"
#include "graviel/model/format_dialogs_types.h"
#include "graviel/model/frame_dialogs_types.h"
#include "graviel/model/graviel_params_types.h"
#include "graviel/model/help_texts_types.h"
#include "graviel/model/hkl_generation_types.h"
#include "graviel/model/hklrama_types.h"
#include "graviel/model/identification_types.h"
#include "graviel/model/index_inputs_types.h"
#include "graviel/model/info_windows_types.h"
#include "graviel/model/legend_dialogs_types.h"
#include "graviel/model/legends_types.h"
#include "graviel/model/links_state_types.h"
#include "graviel/model/locked_cursor_types.h"
#include "graviel/model/log_status_types.h"
#include "graviel/model/measurements_types.h"
#include "graviel/model/menu_state_types.h"
#include "graviel/model/molecular_weight_types.h"
#include "graviel/model/nimrax_input_types.h"
#include "graviel/model/output_files_types.h"
#include "graviel/model/pattern_arithmetic_types.h"
#include "graviel/model/pattern_readers_types.h"
#include "graviel/model/peak_editing_types.h"
#include "graviel/model/plot_dialogs_types.h"
#include "graviel/model/plot_driver_types.h"
#include "graviel/model/plot_files_types.h"
#include "graviel/model/plot_series_state_types.h"
#include "graviel/model/plot_state_types.h"
#include "graviel/model/program_hooks_types.h"
#include "graviel/model/point_picking_types.h"
#include "graviel/model/raw_readers_types.h"
#include "graviel/model/reflection_lists_types.h"
#include "graviel/model/reflexion_text_dialogs_types.h"
#include "graviel/model/resolution_file_types.h"
#include "graviel/model/resolution_types.h"
#include "graviel/model/saving_dialogs_types.h"
#include "graviel/model/selection_dialogs_types.h"
#include "graviel/model/sequential_distances_types.h"
#include "graviel/model/sequential_hkl_types.h"
#include "graviel/model/sequential_plot_types.h"
#include "graviel/model/sequential_run_types.h"
#include "graviel/model/settings_suite_types.h"
#include "graviel/model/settings_types.h"
#include "graviel/model/startup_types.h"
#include "graviel/model/system_applications_types.h"
#include "graviel/model/text_commands_types.h"
#include "graviel/model/text_fonts_types.h"
#include "graviel/model/view_commands_types.h"
#include "graviel/model/x_space_types.h"
#include "graviel/model/y_scales_types.h"

namespace graviel {

// Holds its data blocks by value, so they are built in the order written here, destroyed in the
// reverse order and live as long as the run's instance. A header that just passes the job by
// reference can forward declare the struct, as edit_files.h does, and avoid these includes. A copy
// of the struct would be a second, separate state: a change made through it would not reach the
// run, so routines take a reference.
struct Graviel_Job {
  Corvek_Block Corvek;
  Molecular_Weight_Block Molecular_Weight;
  // Remembers the last input file per indexing program (file_name.DIC, TREOR, ITO), which the file
  // dialogs offer as their default, and the number and program string that execute receives.
  Links_Block Links;
  Plot_Files_Block Plot_Files;
  Plot_Series_Block Plot_Series;
  Identification_Block Identification;
  Sequential_Run_Block Sequential_Run;
  Sequential_Plot_Block Sequential_Plot;
  // select_point_X and select_point_Y are read from index 1 when the points were not found by the
  // automatic search.
  Point_Picking_Block Point_Picking;
  Menu_State_Block Menu_State;
  Cell_Tools_Block Cell_Tools;
  Hklrama_Block Hklrama;
  Settings_Suite_Block Settings_Suite;
  Reflection_Lists_Block Reflection_Lists;
  Peak_Editing_Block Peak_Editing;
  Sequential_Hkl_Block Sequential_Hkl;
  Sequential_Distances_Block Sequential_Distances;
  // Carries the indexing editors' values from one call to the next; no_wave takes the wavelength
  // when no curve is on screen.
  Index_Inputs_Block Index_Inputs;
  Saving_Dialogs_Block Saving_Dialogs;
  Appearance_Dialogs_Block Appearance_Dialogs;
  Measurements_Block Measurements;
  // Holds the handles of the help windows; close_help sets a handle back to 0.
  Help_Texts_Block Help_Texts;
  Data_Writers_Block Data_Writers;
  Pattern_Readers_Block Pattern_Readers;
  // error_bars has to be put back by the .XYY reader after it re-dimensions the store.
  Raw_Readers_Block Raw_Readers;
  Dispatcher_Block Dispatcher;
  Command_Line_Block Command_Line;
  Command_File_Block Command_File;
  Crystallinity_Block Crystallinity;
  X_Space_Block X_Space;
  Startup_Block Startup;
  Calc_Commands_Block Calc_Commands;
  View_Commands_Block View_Commands;
  Batch_Mode_Block Batch_Mode;
  Frame_Dialogs_Block Frame_Dialogs;
  Legend_Dialogs_Block Legend_Dialogs;
  Selection_Dialogs_Block Selection_Dialogs;
  // help_files decides whether a help text opens before an input dialog.
  Text_Commands_Block Text_Commands;
  Y_Scales_Block Y_Scales;
  Output_Files_Block Output_Files;
  Hkl_Generation_Block Hkl_Generation;
  Nimrax_Input_Block Nimrax_Input;
  Legends_Block Legends;
  Calc_Dialogs_Block Calc_Dialogs;
  System_Applications_Block System_Applications;
  Pattern_Arithmetic_Block Pattern_Arithmetic;
  Locked_Cursor_Block Locked_Cursor;
  Resolution_File_Block Resolution_File;
  Plot_Driver_Block Plot_Driver;
  Format_Dialogs_Block Format_Dialogs;
  // One last path serves the user file types together, so the dialog for type 2 starts from the
  // file last edited as type 1.
  Edit_Files_Block Edit_Files;
  Reflexion_Text_Dialogs_Block Reflexion_Text_Dialogs;
  Plot_Dialogs_Block Plot_Dialogs;
  Log_Status_Block Log_Status;
  Info_Windows_Block Info_Windows;
  // legend_main.text gives the indexing editors their default title.
  Text_Fonts_Block Text_Fonts;
  // The .XYY reader saves current_folder before it re-dimensions the store and writes it back
  // afterwards.
  Data_Import_Block Data_Import;
  Settings_Block Settings;
  Resolution_Block Resolution;
  // npeak and selected_points_number are tested together before an indexing editor opens: one of
  // them above 0 is enough.
  Calc_State_Block Calc_State;
  // num_file_on_screen counts curves from 1, with 0 for none, so it must be range-checked before
  // it indexes a table.
  Plot_State_Block Plot_State;
  // The tables are addressed from 1: X(i, k) is point i of pattern k, within MaxPoints and
  // MaxCourbes.
  Graviel_Params_Block Graviel_Params;
  Program_Hooks_Block Program_Hooks;  // set by the shell (install_program_hooks)
};

// The instance of the run in progress, for the windowing layer's callbacks only.
inline Graviel_Job* Current_Graviel = nullptr;

}  // namespace graviel
