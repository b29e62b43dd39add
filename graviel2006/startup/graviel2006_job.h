// The job of graviel-2006 with the routines of its blocks, for the programs beside it
// (benchmarks, fuzz targets) that take them from here; the program's own sources include
// graviel2006/job/graviel2006_job.h and the headers of the routines they call.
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
#include "graviel2006/job/graviel2006_job.h"
#include "graviel2006/startup/program_state.h"
