// The whole state of one run of graviel-2006: its data blocks, one instance per run, passed to
// the routines that use it (the windowing layer's callbacks capture it).
#pragma once

#include "graviel2006/dialogs/indexing_inputs.h"
#include "graviel2006/dialogs/launches.h"
#include "graviel2006/dialogs/peak_search.h"
#include "graviel2006/dialogs/preferences_dialog.h"
#include "graviel2006/dialogs/smoothing.h"
#include "graviel2006/dialogs/treatments.h"
#include "graviel2006/fitting/peak_fit.h"
#include "graviel2006/generic/generic_graphics.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006/graphics/model3d.h"
#include "graviel2006/graphics/mouse_modes.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/quick_view.h"
#include "graviel2006/graphics/reflection_generator.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/io/numor_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/startup/program_state.h"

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
};

}  // namespace graviel2006
