// The bond-valence front-end: its job (what the dialog edits), the job file CODE.kxf that valsum
// reads, and the start of valsum on it.
#pragma once

#include <string>
#include <vector>

#include "tools/front_end/front_end.h"

namespace gvalsum {

struct Gvalsum_Job {
  std::string argument;
  std::string file_path;  // job file without its extension, folder included
  std::string code;       // job file without folder and extension
  std::string working_folder;
  std::string title;
  std::string space_group;
  std::string cell;
  std::string dmax_text = "  3.200  0.000";
  std::string tolerance_text = "   20.00";
  int distances = 0;
  int restraints = 0;
  int map = 0;
  std::string map_text;
  int atom_count = 0;
  std::vector<std::string> atom_strings;
  int parameter_count = 0;
  std::vector<std::string> parameter_strings;
  int parameters_given = 0;
  int check_failed = 0;
  // The job file as read, each line with the item it holds, and the lines the job as read would
  // be written as: what is written back keeps every line of the file that was not edited.
  std::vector<front_end::Keyed_Line> file_lines;
  std::vector<front_end::Keyed_Line> written_as_read;
};

// Blanks the job; the map flag keeps its state.
void Reset_Gvalsum_Job(Gvalsum_Job& job);

// File path and code from a name given on the command line or by a file selector: the file path
// is the name up to its last "." (the whole name without one), the code its part after the last
// separator.
void Set_Names_From_File(Gvalsum_Job& job, const std::string& name, char separator = '/');

// File path and code from the command-line argument: the file path is the text before the first
// "." of the file's name (an argument without one is ignored), the code its part after the last separator.
void Get_Gvalsum_Argument(Gvalsum_Job& job, const std::string& argument, char separator = '/');

// Reads CODE.kxf in the current folder into the job; the existence test uses the file path.
// Returns the message to show ("" when none).
std::string Read_Valsum_Kxf(Gvalsum_Job& job);

// The job file's text as written on Save and Run: the file read with the edited items written
// anew, or the front-end's own layout for a new job.
std::string Valsum_Kxf_Text(const Gvalsum_Job& job);
// Writes CODE.kxf in the current folder (temporary file renamed into place); on failure returns
// " => Error writing file: NAME" and the earlier file stays.
std::string Write_Valsum_Kxf(const Gvalsum_Job& job);

// Makes CODE_kxf.kxf from the CIF named (with its extension): its title line, the structure,
// "DISTANCE" and "DMAX   3.200  0.000"; code and file path become CODE_kxf. Returns the
// message to show ("" when none); on a failed read code and file path stay as derived.
std::string Import_CIF_To_Kxf(Gvalsum_Job& job, const std::string& cif_name);

// Starts program with the run code as its one argument (an argument vector, no shell), hidden,
// and waits for it; returns why it could not start ("" when it ran).
std::string Run_Valsum(const Gvalsum_Job& job, const std::string& program);

}  // namespace gvalsum
