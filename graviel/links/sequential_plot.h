// The summary file of a sequential refinement (.SEQ) as curves: one per refined quantity, one
// point per refined data file, against the external parameter or the data-file number; the
// selection dialog of the curves shown and the file choice of the sequential plots.
#pragma once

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
  bool TVSEQ_SEQ_shown = false;  // the curves shown are those of a summary file
};

// Commands 919-922: kind "seq", "hkl", "dis" or "mic".
void select_tvseq_file(Graviel_Job& G, const std::string& kind);
// Reads TVSEQ_seq (sequential_run.h) into new curves after the loaded patterns.
void lecture_seq_file(Graviel_Job& G);
void skip_background_box(Graviel_Job& G);
// The store made anew for the sequential curves (1000 curves of 1000 points, the settings
// and colours read again, the parameters at their defaults).
void reset_for_sequential_curves(Graviel_Job& G);
// The lines of a sequential file (end-of-line CR dropped, cut at 256 characters); ok tells
// whether it opened.
std::vector<std::string> sequential_file_lines(const std::string& path, bool& ok);
void dialog_box_select_files_seq(Graviel_Job& G, int ncurves);

}  // namespace graviel
