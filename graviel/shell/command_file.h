// The command-file language of the plotting program: a text file of one keyword per line, with
// up to ten free-format arguments, that loads, subtracts, converts, shifts, fits and writes
// patterns and pictures without dialogs.
#pragma once

#include <string>
#include "graviel/model/command_file_types.h"
#include "graviel/plotfiles/data_writers.h"

namespace graviel {

struct Graviel_Job;

// Runs the command file name line by line; an error ends it with a message naming the file and
// the line. False when it did not exist or an error ended it.
bool run_command_file(Graviel_Job& G, const std::string& name);
// Orders two limits: exchanges them when a > b.
void permut_real(double& a, double& b);
// Writes the current pattern (num_file_on_screen) as X, Y columns beside its data file without
// asking ("CMD" mode), Y times factor; tag marks the kind ("SUBSTRACT": a difference curve).
// The file written, blank when nothing was written.
std::string save_as_xy_file(Graviel_Job& G, const std::string& mode, const std::string& tag, double factor);

}  // namespace graviel
