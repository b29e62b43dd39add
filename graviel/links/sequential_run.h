// The refinement program's sequential mode over a numbered series of data files: the dialog,
// the numbering of the series, the backup and final copies of the control file, the optional
// script, the run, and the list files gathered from the per-file results.
#pragma once

#include <string>

#include "graviel/import/raw_readers.h"

namespace graviel {

struct Graviel_Job;

inline constexpr int Sequential_Dialog = 3478;

struct Sequential_Run_Block {
  std::string SEQ_dat_code, SEQ_dat_extension = ".dat";
  int SEQ_nb_datafile = 0;
  std::string SEQ_dat_file, SEQ_hkl_file, SEQ_dis_file, SEQ_mic_file, SEQ_script_file;
  // The summary file and the list files of the last sequential run.
  std::string TVSEQ_seq, TVSEQ_hkl, TVSEQ_dist;
  std::string legend_X_text;  // the external parameter's name (the X legend of the results plot)
};

// Command 918.
void run_tv_seq(Graviel_Job& G);
// The dialog: the four answers ("y"/"n") and the four plot flags; sets click_on_ok.
void get_tvseq_arguments(Graviel_Job& G, char& prf, char& hkl, char& mic, char& dis, int& plot_results, int& plot_hkl,
                         int& plot_dist, int& plot_mic);
// The edit format "(a,iN,a)" of n and its digit count N (9 below 1 or above 99999999).
void forma(int n, std::string& fmt, int& digits);

}  // namespace graviel
