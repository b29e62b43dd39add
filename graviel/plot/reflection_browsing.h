// Browsing the reflections of a refinement's profile plot one by one in the order of their
// position: each step lists the next (or previous) reflection inside the X window, with those at
// exactly the same position, in the reflection window and marks it with a one-point pattern in
// slot Npat+1, named "selected_(hkl) ", which also remembers where the browsing stands.
#pragma once

namespace graviel {

struct Graviel_Job;

void affichage_reflexion_precedente(Graviel_Job& G);
void affichage_reflexion_suivante(Graviel_Job& G);

}  // namespace graviel
