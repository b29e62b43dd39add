// The plot_state header lives in graviel/base/ now; this one is kept for the files outside the
// program that include it.
#pragma once

#include "graviel/base/plot_state.h"
