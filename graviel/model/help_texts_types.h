// The block of help_texts and the types it is made of, without the routines
// (declared in graviel/plot/help_texts.h).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Help_Texts_Block {
  int Graviel_ins_window = 0, graviel_news_window = 0, tavrel_news_window = 0, tavrel_ins_window = 0,
             windic_ins_window = 0, treor_ins_window = 0, nimrax_ins_window = 0;
  // Command 1122 "Settings": the settings file in a text window titled "Graviel.set: " + its
  // path; when it is missing, a message and the limits in force (the arrays' dimensions and
  // whether the sigma arrays are kept) drawn in a window titled "Graviel settings:".
  int graviel_set_window = 0;
};

}  // namespace graviel
