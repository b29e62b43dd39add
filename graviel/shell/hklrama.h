// The automatic sequence of single-crystal scans (toolbar "rewind", "stop", "forward"): one scan
// after another, a second apart, until the user presses "Stop HKLrama" or, for numbered
// single-scan files, the next file is missing.
#pragma once

#include <string>
#include "graviel/model/hklrama_types.h"

namespace graviel {

struct Graviel_Job;

// "rewind" (step -1), "forward" (+1) or "stop" (step 0, the command ends at once).
void hklrama(Graviel_Job& G, const std::string& command);
// The Stop button: closes its box and sets the stop flag.
void proc_stop_hklrama(Graviel_Job& G);

}  // namespace graviel
