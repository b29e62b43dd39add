// Help, news and information texts: the documents of the docs folder of the GRAVIEL (or TAVREL)
// folder shown read-only in text windows, one section of the help text next to a dialog, and the
// About box.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;


// Shows the section of graviel.ins from the line beginning with start_key (compared over
// start_length characters) to the line before the one beginning with end_key.
void graviel_ins_text(Graviel_Job& G, const std::string& start_key, const std::string& end_key, int start_length, int end_length);
void graviel_ins(Graviel_Job& G);
void graviel_news(Graviel_Job& G);
void tavrel_news(Graviel_Job& G);
void tavrel_ins_affichage(Graviel_Job& G);
void windic_ins_affichage(Graviel_Job& G);
void treor_ins_affichage(Graviel_Job& G);
void nimrax_ins_affichage(Graviel_Job& G);
struct Help_Texts_Block {
  int Graviel_ins_window = 0, graviel_news_window = 0, tavrel_news_window = 0, tavrel_ins_window = 0,
             windic_ins_window = 0, treor_ins_window = 0, nimrax_ins_window = 0;
  // Command 1122 "Settings": the settings file in a text window titled "Graviel.set: " + its
  // path; when it is missing, a message and the limits in force (the arrays' dimensions and
  // whether the sigma arrays are kept) drawn in a window titled "Graviel settings:".
  int graviel_set_window = 0;
};
void graviel_set(Graviel_Job& G);
void text_about_graviel(Graviel_Job& G);

}  // namespace graviel
