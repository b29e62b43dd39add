// State of the calculations of the plotting program, one block per run: the conversion gates,
// the profile-plot layout, the calculated-curve title, the peak-search thresholds and lists; and
// the services the calculations ask of the shell (dialogs of the option unit, the log).
//
// The services are function slots that the shell fills at start-up; an empty slot answers as a
// cancelled dialog (nothing is asked, nothing changes), so the calculations never call into a
// window that does not exist.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graviel/model/calc_state_types.h"
#include "graviel/model/data_import_types.h"
#include "graviel/model/menu_state_types.h"
#include "graviel/model/plot_driver_types.h"
#include "graviel/model/plot_state_types.h"
#include "math/ksx_array.h"

namespace graviel {

struct Graviel_Job;

// Short name of pattern p's file: its name without the folder.
std::string short_file_name(Graviel_Job& G, int p);
// Appends a line to the log when the log is on and the shell gave the service.
void calc_log(Graviel_Job& G, const std::string& line);
// The message box of the calculations (OK button); its answer goes to info_box.
void calc_message(Graviel_Job& G, const std::string& text, const std::string& title);

}  // namespace graviel
