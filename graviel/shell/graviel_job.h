// The whole state of one run of the plotting program: its data blocks, one instance per run,
// passed to the routines that use it. The windowing layer's callbacks reach the run's instance
// through Current_Graviel, set when the run starts.
#pragma once

#include "graviel/fit/corvek.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/plot/help_texts.h"
#include "graviel/calc/measurements.h"
#include "graviel/dialogs/appearance_dialogs.h"
#include "graviel/dialogs/saving_dialogs.h"
#include "graviel/links/index_inputs.h"
#include "graviel/links/sequential_distances.h"
#include "graviel/links/sequential_hkl.h"
#include "graviel/plot/peak_editing.h"
#include "graviel/plot/reflection_lists.h"
#include "graviel/settings/settings_suite.h"
#include "graviel/shell/hklrama.h"
#include "graviel/tools/cell_tools.h"
#include "graviel/shell/menu_state.h"
#include "graviel/plot/point_picking.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/sequential_run.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/plot_series_state.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/links/links_state.h"
#include "graviel/tools/molecular_weight.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/command_line.h"
#include "graviel/shell/command_file.h"
#include "graviel/tools/crystallinity.h"
#include "graviel/plot/x_space.h"
#include "graviel/shell/startup.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/shell/view_commands.h"
#include "graviel/shell/batch_mode.h"
#include "graviel/dialogs/frame_dialogs.h"
#include "graviel/dialogs/legend_dialogs.h"
#include "graviel/dialogs/selection_dialogs.h"
#include "graviel/shell/text_commands.h"
#include "graviel/plot/y_scales.h"
#include "graviel/shell/option_dialogs.h"
#include "graviel/calc/hkl_generation.h"
#include "graviel/links/nimrax_input.h"
#include "graviel/plot/legends.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/links/system_applications.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/plot/locked_cursor.h"
#include "graviel/calc/resolution_file.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/dialogs/format_dialogs.h"
#include "graviel/links/edit_files.h"
#include "graviel/dialogs/reflexion_text_dialogs.h"
#include "graviel/dialogs/plot_dialogs.h"
#include "graviel/shell/log_status.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/text_fonts.h"
#include "graviel/import/data_import.h"
#include "graviel/shell/settings.h"
#include "graviel/calc/resolution.h"
#include "graviel/calc/calc_state.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/graviel_params.h"

namespace graviel {

// Gathers the state of a run into one object by holding each block by value, so a routine handed a
// Graviel_Job& reaches any block without separate globals, and what it changes is seen by the next
// routine given the same object. rw_control and the file commands receive it this way. Callbacks
// that cannot be given the reference go through Current_Graviel, which is null until it is pointed
// at an instance and does not own it, so that instance must outlive its last use there. A copy of
// the struct would be a second, separate state, with the pointer still on the first.
struct Graviel_Job {
  // Members are constructed in declaration order and destroyed in reverse, so this block is built
  // first and destroyed last. The struct declares no constructor, so an unnamed brace list would
  // fill the blocks by position, the first value going to Corvek and the second to
  // Molecular_Weight; moving a member changes both orders.
  Corvek_Block Corvek;
  Molecular_Weight_Block Molecular_Weight;
  Links_Block Links;
  Plot_Files_Block Plot_Files;
  Plot_Series_Block Plot_Series;
  Identification_Block Identification;
  Sequential_Run_Block Sequential_Run;
  Sequential_Plot_Block Sequential_Plot;
  Point_Picking_Block Point_Picking;
  Menu_State_Block Menu_State;
  Cell_Tools_Block Cell_Tools;
  Hklrama_Block Hklrama;
  Settings_Suite_Block Settings_Suite;
  Reflection_Lists_Block Reflection_Lists;
  Peak_Editing_Block Peak_Editing;
  Sequential_Hkl_Block Sequential_Hkl;
  Sequential_Distances_Block Sequential_Distances;
  Index_Inputs_Block Index_Inputs;
  Saving_Dialogs_Block Saving_Dialogs;
  Appearance_Dialogs_Block Appearance_Dialogs;
  Measurements_Block Measurements;
  Help_Texts_Block Help_Texts;
  Data_Writers_Block Data_Writers;
  Pattern_Readers_Block Pattern_Readers;
  Raw_Readers_Block Raw_Readers;
  // Holding a block by value needs its complete type before this point. dispatcher.h only
  // forward-declares Graviel_Job and takes it by reference, which lets it be included above the
  // struct; inline code in that header could not touch the members. Dispatcher_Block itself
  // reaches this point through that header's own includes.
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
  Text_Commands_Block Text_Commands;
  Y_Scales_Block Y_Scales;
  Option_Dialogs_Block Option_Dialogs;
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
  Edit_Files_Block Edit_Files;
  Reflexion_Text_Dialogs_Block Reflexion_Text_Dialogs;
  Plot_Dialogs_Block Plot_Dialogs;
  Log_Status_Block Log_Status;
  Info_Windows_Block Info_Windows;
  Text_Fonts_Block Text_Fonts;
  Data_Import_Block Data_Import;
  // A separate object from Settings_Suite above, with its own type, so assigning one of the two
  // blocks does not assign the other.
  Settings_Block Settings;
  Resolution_Block Resolution;
  Calc_State_Block Calc_State;
  Plot_State_Block Plot_State;
  // Built after the other blocks and destroyed before them, so no earlier block's constructor may
  // read values from here, and no earlier block's destructor may either.
  Graviel_Params_Block Graviel_Params;
};

// The instance of the run in progress, for the windowing layer's callbacks only.
inline Graviel_Job* Current_Graviel = nullptr;

}  // namespace graviel
