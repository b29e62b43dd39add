// Help, news and information texts: the documents of the docs folder of the GRAVIEL (or TAVREL)
// folder shown read-only in text windows, one section of the help text next to a dialog, and the
// About box.
#pragma once

#include <string>

#include "graviel/model/help_texts_types.h"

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
void graviel_set(Graviel_Job& G);
void text_about_graviel(Graviel_Job& G);

}  // namespace graviel
