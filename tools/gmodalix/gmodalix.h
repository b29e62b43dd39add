// The representation-analysis front-end: its job, the input file CODE.smb that modalix reads,
// and the start of modalix on it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/front_end/front_end.h"

namespace gmodalix {

struct Gmodalix_Atom {
  std::string label;  // 4 characters at most
  double x = 0, y = 0, z = 0;
};

struct Gmodalix_Job {
  std::string argument;
  std::string file_path;
  std::string code;
  std::string working_folder;
  std::string title;
  std::string space_group;  // symbol, or generators (operators holding commas)
  std::array<double, 3> kvec{0, 0, 0};
  std::string zone_label;
  int polar = 1;
  int in_unit_cell = 0;
  int sublattices = 0;
  int atom_count = 0;  // 0 to 10
  std::array<Gmodalix_Atom, 10> atoms{};
  int check_failed = 0;
  // The file as read, each line with the item it holds, and the lines the job as read would be
  // written as: what is written back keeps every line of the file that was not edited.
  std::vector<front_end::Keyed_Line> file_lines;
  std::vector<front_end::Keyed_Line> written_as_read;
};

// Reads FILE_PATH.smb into the job; returns the message to show ("" when none).
std::string Read_Modalix_Smb(Gmodalix_Job& job);
// The file's text as written on Save and Run: the file read with the edited items written anew,
// or the front-end's own layout for a new job.
std::string Modalix_Smb_Text(const Gmodalix_Job& job);
// Writes CODE.smb (temporary file renamed into place); on failure returns
// " => Error writing file: NAME" and the earlier file stays.
std::string Write_Modalix_Smb(const Gmodalix_Job& job);
// Starts program with the run code (the code, or the file path when it is blank) as its one
// argument, through an argument vector, hidden, and waits; returns why it could not start.
std::string Run_Modalix(const Gmodalix_Job& job, const std::string& program);

}  // namespace gmodalix
