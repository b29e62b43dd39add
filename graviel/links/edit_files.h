// Files opened in the text editor, the indexing programs and Nimrax started on their input
// files, the settings file edited and the help file shown.
#pragma once

#include <array>
#include <string>

#include "graviel/model/edit_files_types.h"
#include "graviel/model/graviel_params_types.h"

namespace graviel {

struct Graviel_Job;

// Commands 903-909: kind "*.*", "*.pcr", "*.pik", "*.dic", "*.inp", "*.ito" or "*.sat".
void edit_file(Graviel_Job& G, const std::string& kind);
// Commands 910-913: the user file type n (1-4).
void edit_user_file(Graviel_Job& G, int n);
// Command 914.
void edit_graviel_set(Graviel_Job& G);
// Commands 923-926.
void calcul_dicvol(Graviel_Job& G);
void calcul_treor(Graviel_Job& G);
void calcul_ito(Graviel_Job& G);
void calcul_nimrax(Graviel_Job& G);
// Command 1125.
void graviel_hlp(Graviel_Job& G);

}  // namespace graviel
