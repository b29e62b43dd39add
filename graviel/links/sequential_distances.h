// The distances of a sequential run: the list file of one phase's distance reports, one
// distance chosen and plotted against the data-file number, and the previous / next steps.
#pragma once

#include <string>
#include "graviel/model/sequential_distances_types.h"

namespace graviel {

struct Graviel_Job;

// origin "?" (the file chosen in the selector) or the suffix "_<k>.dis" of phase k.
void lecture_seq_dist(Graviel_Job& G, const std::string& origin);
void seq_dist_list_dialog_box(Graviel_Job& G, const std::string& origin);
void read_seq_dis_file(Graviel_Job& G);
void plot_next_dist(Graviel_Job& G, int step);

}  // namespace graviel
