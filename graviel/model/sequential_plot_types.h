// The block of sequential_plot and the types it is made of, without the routines
// (declared in graviel/links/sequential_plot.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

inline constexpr int Skip_Background_Dialog = 3479;

inline constexpr int Select_Seq_Dialog = 3480;

struct Sequential_Plot_Block {
  bool SEQ_file_order = false;
  std::string SEQ_first_datafile, SEQ_last_datafile;
  bool select_files = false;
};

struct Dialog_In_Code;

}  // namespace graviel
