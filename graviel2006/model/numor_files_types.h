// The data of io/numor_files: the job's block and the types it is made of.
#pragma once

#include <string>

namespace graviel2006 {

// Folder of the numor commands.
struct Numors_Block {
  // The folder where the header viewer writes its scratch file (the current folder followed by the
  // path separator, recorded before the first numor command).
  std::string Working_Folder;
};

// Dialog 182. The results are as the dialog leaves them: instrument blank when cancelled.
struct Harvel_Dialog_Result {
  std::string instrument;
  std::string data_folder;
  int first = 999999, last = 0;
  bool compressed = false, file_only = false;
};

}  // namespace graviel2006
