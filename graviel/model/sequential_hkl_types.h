// The block of sequential_hkl and the types it is made of, without the routines
// (declared in graviel/links/sequential_hkl.h).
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
  std::string mode = "intensity";  // the quantity of the curves: "intensity", "position" or "fwhm"
};

}  // namespace graviel
