// Values of the stacked (pseudo-3D) plots, their joining lines and the reference lines, shared by
// the drawing and the option dialogs that set them.
#pragma once

#include "graviel/model/plot_series_state_types.h"

namespace graviel {

struct Graviel_Job;

}  // namespace graviel
