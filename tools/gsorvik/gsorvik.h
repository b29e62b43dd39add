// The data-reduction front-end: the control data of one run, read from and written to the
// control file that sorvik reads, and the start of sorvik on it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/front_end/front_end.h"

namespace gsorvik {

using Mat9 = std::array<float, 9>;  // a 3x3 matrix row by row

struct Sorvik_Input {
  std::string code;
  std::string file_name;
  std::string title;
  std::string reflection_file;
  std::string output_code;
  bool cell_given = false;
  std::array<float, 6> cell{};
  std::string space_group;
  bool wave_given = false;
  float wavelength = 0;
  int format_code = 0;
  bool trans_given = false;
  Mat9 trans{};
  bool friedel = true;
  bool scale_given = false;
  float scale = 0;
  bool tol_given = false;
  float tolerance = 0;
  float warn = 0;
  bool kvec_given = false;
  std::array<float, 3> kvec{};
  bool domain_average = false;
  bool powder = false;
  bool twin = false;
  std::string twin_name;
  std::string diffractometer;
  int twin_type = 0;
  bool domain_group_given = false;
  std::string domain_group;
  bool ub_given = false;
  Mat9 ub{};
  bool ub_trf_given = false;
  Mat9 ub_trf{};
  int n_domains = 0;
  std::array<Mat9, 24> domains{};
  // Lines of the twin block that the front-end does not hold (comments, TWIN_rot, others); they
  // go back into the block, before TWIN_end, when the block is written anew.
  std::vector<std::string> twin_other_lines;
  // The control file as read, each line with the item it holds, and the lines the record as read
  // is written as: Save keeps every line whose item was not edited (none for a new file).
  std::vector<front_end::Keyed_Line> file_lines;
  std::vector<front_end::Keyed_Line> written_as_read;
};

void Clear_Sorvik_Data(Sorvik_Input& in);
// Reads in.file_name into in (not reset first) and keeps its lines; returns the error message
// ("" when it read).
std::string Read_Sorvik_Red(Sorvik_Input& in);
// The control file's text as written on Save: the file read with only the edited items rewritten,
// or the front-end's own layout when no file was read.
std::string Sorvik_Red_Text(const Sorvik_Input& in);
// Writes in.file_name (temporary file renamed into place); returns the error message. What was
// written becomes the file as read, and the output code follows its OUTFIL line.
std::string Write_Sorvik_Red(Sorvik_Input& in);
// Starts program with the control file's code as its one argument (argument vector, no shell), in the
// current folder, and waits; returns why it could not start.
std::string Run_Sorvik(const Sorvik_Input& in, const std::string& program);

}  // namespace gsorvik
