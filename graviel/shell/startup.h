// Start-up of the plotting program: the folders named by the environment, the settings paths,
// the last working folder and the array limits, and the main routine's fixed sequence.
#pragma once

#include <string>

namespace graviel {

// Reads TAVREL into tavrel_path_name (final separator dropped), tavrel_getenv and tavrel_dir.
void read_tavrel_environment();
// The text trimmed and without one final folder separator ("\" or "/").
std::string drop_final_separator(const std::string& folder);

}  // namespace graviel
