// The commands of the Calculations, Points selection and X space menus, and the services the
// calculations ask of the shell (their dialogs, the log, the result windows, the plot).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "graviel/model/calc_commands_types.h"

namespace graviel {

struct Graviel_Job;

// Fills every slot of calc_services with the shell's dialogs, windows and drawing.
void install_calc_services(Graviel_Job& G);

// Reads the current data file again, keeping the excluded regions and the current pattern.
void reload_data_file(Graviel_Job& G);
// Closes the result text windows of the calculations (the reset does).
void close_result_windows(Graviel_Job& G);
// The dispatcher cases of these menus: command number and routine.
const std::vector<std::pair<int, std::function<void(Graviel_Job&)>>>& calculation_cases();

// A few of the cases, called by the command-file language as well.
void enter_wavelength(Graviel_Job& G);        // 501
void automatic_peak_search(Graviel_Job& G);   // 401
void automatic_background(Graviel_Job& G);    // 404

}  // namespace graviel
