// The reflections of a sequential run: the list file of the reflection lists, one reflection
// and one quantity (intensity, position or FWHM) plotted against the temperature or the file
// order, and the previous / next steps.
#pragma once

#include <string>
#include "graviel/model/sequential_hkl_types.h"

namespace graviel {

struct Graviel_Job;

// origin "?" (the file chosen in the selector) or the suffix "_<k>.hkl" of phase k.
void lecture_tvseq_hkl_list(Graviel_Job& G, const std::string& origin);
void hkl_list_dialog_box(Graviel_Job& G, const std::string& origin);
void read_tvseq_hkl_file(Graviel_Job& G);
void plot_following_hkl(Graviel_Job& G, int step);

}  // namespace graviel
