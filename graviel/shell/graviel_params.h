// The graviel_params header lives in graviel/base/ now; this one is kept for the files outside the
// program that include it.
#pragma once

#include "graviel/base/graviel_params.h"
