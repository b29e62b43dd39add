// The whole state of one run of the plotting program: its data blocks, one instance per run,
// passed to the routines that use it. The windowing layer's callbacks reach the run's instance
// through Current_Graviel, set when the run starts.
#pragma once

#include "graviel/fit/corvek.h"
#include "graviel/shell/menu_state.h"
#include "graviel/plot/point_picking.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/sequential_run.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/plot_series_state.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/links/links_state.h"
#include "graviel/tools/molecular_weight.h"

namespace graviel {

struct Graviel_Job {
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
};

// The instance of the run in progress, for the windowing layer's callbacks only.
inline Graviel_Job* Current_Graviel = nullptr;

}  // namespace graviel
