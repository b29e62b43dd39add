// Files opened in the text editor, the indexing programs and Nimrax started on their input
// files, the settings file edited and the help file shown.
#pragma once

#include <string>

namespace graviel {

// Commands 903-909: kind "*.*", "*.pcr", "*.pik", "*.dic", "*.inp", "*.ito" or "*.sat".
void edit_file(const std::string& kind);
// Commands 910-913: the user file type n (1-4).
void edit_user_file(int n);
// Command 914.
void edit_graviel_set();
// Commands 923-926.
void calcul_dicvol();
void calcul_treor();
void calcul_ito();
void calcul_nimrax();
// Command 1125.
void graviel_hlp();

}  // namespace graviel
