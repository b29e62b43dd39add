// The Y scales of the plot: linear, signed square root, natural logarithm and Y.X^2 (Y(Q).Q^2
// with X in Q). A scale is applied in place to the stored Y of every pattern (sigmas untouched),
// after the current one has been undone; exactly one of the flags of scale_Y is set. A mode
// beginning with "plot" redraws at the end. A routine called while its own scale is current
// leaves the values of that scale (it is undone before it is applied again).
#pragma once

#include <functional>
#include <string>
#include "graviel/model/y_scales_types.h"

namespace graviel {

struct Graviel_Job;

void linear_y_scale(Graviel_Job& G, const std::string& mode);
void sqrt_y_scale(Graviel_Job& G, const std::string& mode);
void log_y_scale(Graviel_Job& G, const std::string& mode);
void y_q2_scale(Graviel_Job& G, const std::string& mode);
// Y limits after a change: the Y range in the X window, and the extrema over every slot of Y.
void get_ymin_ymax(Graviel_Job& G);

// Runs the reading of a pattern file with the stored Y back on the linear scale, then applies
// the scale in force again, so that new data always arrive untransformed.
void read_with_linear_y(Graviel_Job& G, const std::function<void(Graviel_Job&)>& read);

}  // namespace graviel
