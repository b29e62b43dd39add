// The block of sequential_distances and the types it is made of, without the routines
// (declared in graviel/links/sequential_distances.h).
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
};

}  // namespace graviel
