// The command line of the plotting program: a data file to show at once (its format from the
// extension, or given as a number with it, and optionally the selected pattern), the word last,
// a buffer list or a command file; the extension-to-format table and the load by format number.
#pragma once

#include <string>

namespace graviel {

inline int command_line_format = 0;

void ligne_commande();
// The format number of a file name's extension; number unchanged when the name has no ".".
void get_numero_format(const std::string& name, int& number);
void test_format(int number, int& ok);
void lecture_fichier_cmd(int number, int& error);
void plot_from_cmd(bool ok);

}  // namespace graviel
