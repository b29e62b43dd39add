// The command line of the plotting program: a data file to show at once (its format from the
// extension, or given as a number with it, and optionally the selected pattern), the word last,
// a buffer list or a command file; the extension-to-format table and the load by format number.
#pragma once

#include <string>
#include "graviel/model/command_line_types.h"
#include "graviel/plotfiles/file_commands.h"

namespace graviel {

struct Graviel_Job;

void ligne_commande(Graviel_Job& G);
// The format number of a file name's extension; number unchanged when the name has no ".".
void get_numero_format(Graviel_Job& G, const std::string& name, int& number);
void plot_from_cmd(Graviel_Job& G, bool ok);
// The warning for a data file of the command line or a command file that cannot be read, naming
// it: " ==> <name> does not exist in the current directory" when nothing of that name is there,
// " ==> <name> cannot be read (<reason>)" when it is no file that can be read (a folder, a FIFO,
// a symbolic-link loop); blank when it can be read.
std::string unreadable_data_file(const std::string& name);

}  // namespace graviel
