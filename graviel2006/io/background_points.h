// The background points picked on the graph and their file (.bgr).
#pragma once

#include <string>
#include <utility>
#include <vector>
#include "graviel2006/model/background_points_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// Asks for a .bgr file and writes the selected points there under a header naming profile 1.
// status 0 and the file name in message when written; -1 and the reason otherwise ("Cancelled"
// when the user left the selector or refused to overwrite).
void Write_Background_Points(Graviel2006_Job& G, int& status, std::string& message);

}  // namespace graviel2006
