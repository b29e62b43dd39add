// The block of y_scales and the types it is made of, without the routines
// (declared in graviel/plot/y_scales.h).
#pragma once

#include <functional>
#include <string>

namespace graviel {

struct Graviel_Job;

struct Y_Scales_Block {};

}  // namespace graviel
