// The distances of a sequential run: the list file of one phase's distance reports, one
// distance chosen and plotted against the data-file number, and the previous / next steps.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

inline constexpr int Distance_List_Dialog = 3482;

struct Seq_Distances {
  int nb_dist = 0;
  int selected_dist = 0;
  std::string dist[1000];  // the list texts, 30 characters each
};
struct Sequential_Distances_Block {
  Seq_Distances SEQ_dis_list;
  bool TVSEQ_dist_shown = false;  // the curves shown are sequential distance curves
};

// origin "?" (the file chosen in the selector) or the suffix "_<k>.dis" of phase k.
void lecture_seq_dist(Graviel_Job& G, const std::string& origin);
void seq_dist_list_dialog_box(Graviel_Job& G, const std::string& origin);
void read_seq_dis_file(Graviel_Job& G);
void plot_next_dist(Graviel_Job& G, int step);

}  // namespace graviel
