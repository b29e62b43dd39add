// The reflections of a sequential run: the list file of the reflection lists, one reflection
// and one quantity (intensity, position or FWHM) plotted against the temperature or the file
// order, and the previous / next steps.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

inline constexpr int Hkl_List_Dialog = 3483;

struct Seq_Reflections {
  int nb_ref = 0;
  int selected_hkl = 0;
};
struct Sequential_Hkl_Block {
  Seq_Reflections TVSEQ_list;
  bool TVSEQ_hkl_shown = false;  // the curves shown are sequential hkl curves
  bool TVSEQ_mic_shown = false;  // the curves shown are sequential microstructure curves
  std::string mode = "intensity";  // the quantity of the curves: "intensity", "position" or "fwhm"
};

// origin "?" (the file chosen in the selector) or the suffix "_<k>.hkl" of phase k.
void lecture_tvseq_hkl_list(Graviel_Job& G, const std::string& origin);
void hkl_list_dialog_box(Graviel_Job& G, const std::string& origin);
void read_tvseq_hkl_file(Graviel_Job& G);
void plot_following_hkl(Graviel_Job& G, int step);

}  // namespace graviel
