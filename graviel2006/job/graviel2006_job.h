// The whole state of one run of graviel-2006: its data blocks, one instance per run, passed to
// the routines that use it (the windowing layer's callbacks capture it). Each block is declared
// in its folder's header under model/, so the job needs none of the folders' routines.
#pragma once

#include "graviel2006/model/background_points_types.h"
#include "graviel2006/model/detector_viewer_types.h"
#include "graviel2006/model/generic_graphics_types.h"
#include "graviel2006/model/indexing_inputs_types.h"
#include "graviel2006/model/launches_types.h"
#include "graviel2006/model/model3d_types.h"
#include "graviel2006/model/mouse_modes_types.h"
#include "graviel2006/model/numor_files_types.h"
#include "graviel2006/model/peak_fit_types.h"
#include "graviel2006/model/peak_search_types.h"
#include "graviel2006/model/plot_types.h"
#include "graviel2006/model/preferences_dialog_types.h"
#include "graviel2006/model/preferences_types.h"
#include "graviel2006/model/program_hooks_types.h"
#include "graviel2006/model/program_state_types.h"
#include "graviel2006/model/quick_view_types.h"
#include "graviel2006/model/reflection_generator_types.h"
#include "graviel2006/model/smoothing_types.h"
#include "graviel2006/model/treatments_types.h"

namespace graviel2006 {

struct Graviel2006_Job {
  Profile_Store_Block Store;
  Configuration_Block Config;
  View_Block View;
  Generic_Graphics_Block Generic_Graphics;
  Indexing_Block Indexing;
  Treatments_Block Treatments;
  Peak_Search_Block Peak_Search;
  Smoothing_Block Smoothing;
  Launches_Block Launches;
  Preferences_Dialog_Block Preferences_Dialog;
  Preferences_Block Preferences;
  Background_Block Background;
  Numors_Block Numors;
  Reflection_Generator_Block Reflection_Generator;
  Model3D_Block Model3D_View;
  Plot_Block Plot;
  Detector_Viewer_Block Detector;
  Quick_View_Block Quick_View;
  Mouse_Modes_Block Mouse_Modes;
  Fitting_Block Fitting;
  Program_Hooks_Block Hooks;
};

}  // namespace graviel2006
