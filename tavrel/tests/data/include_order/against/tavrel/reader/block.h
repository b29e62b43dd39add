// A reader header that calls into the cycle.
#pragma once

#include "tavrel/cycle/refine.h"
