// The commands that change how the patterns are shown: the Plot menu's switches, frame width and
// excluded regions, the Options menu's Y scales, grid and colours, the Rietveld-plot switches
// and reload, and the tool bar's steps of the plotted range.
#pragma once

#include <functional>
#include <utility>
#include <vector>
#include "graviel/model/view_commands_types.h"

namespace graviel {

struct Graviel_Job;

// The dispatcher cases of these commands: command number and routine.
const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>>& view_cases();
// Steps the plotted range as tool-bar button id (2001..2012) does, and redraws.
void move_plot_range(Graviel_Job& G, int id);

}  // namespace graviel
