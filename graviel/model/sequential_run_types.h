// The block of sequential_run and the types it is made of, without the routines
// (declared in graviel/links/sequential_run.h).
#pragma once

#include <string>

#include "graviel/model/raw_readers_types.h"

namespace graviel {

struct Graviel_Job;

inline constexpr int Sequential_Dialog = 3478;

struct Sequential_Run_Block {
  std::string SEQ_dat_code, SEQ_dat_extension = ".dat";
  int SEQ_nb_datafile = 0;
  std::string SEQ_dat_file, SEQ_hkl_file, SEQ_dis_file, SEQ_mic_file, SEQ_script_file;
  // The summary file and the list files of the last sequential run.
  std::string TVSEQ_seq, TVSEQ_hkl, TVSEQ_dist;
};

}  // namespace graviel
