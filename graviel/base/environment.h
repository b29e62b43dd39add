// The folders the environment names: the refinement program's folder (TAVREL) and the working folder that the launcher's settings keep.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// Reads TAVREL into tavrel_path_name (final separator dropped), tavrel_getenv and tavrel_dir;
// a blank variable gives tavrel_getenv false.
void read_tavrel_environment(Graviel_Job& G);
// The text trimmed and without one final folder separator ("\" or "/").
std::string drop_final_separator(const std::string& folder);
// The working folder from the launcher's settings (quorbar.set in the TAVREL folder, line
// "LastDirectory ="); nothing changes when the file or the line is missing.
void get_quorbar_working_directory(Graviel_Job& G);

}  // namespace graviel
