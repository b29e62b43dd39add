// Menu and tool-bar state of the plotting program: the empty-program state of the menus, the
// states recomputed from what is loaded, and the toggles of the optional tool-bar buttons.
#pragma once

#include <string>
#include "graviel/model/menu_state_types.h"

namespace graviel {

struct Graviel_Job;

void update_menu_item(int command, int state);
void redefinition_menus();
void modification_menus(Graviel_Job& G);
void modif_powder_toolbar(Graviel_Job& G);
void modif_toolbar(Graviel_Job& G, const std::string& kind);
// Makes the powder (55 records) or the single-crystal (19 records) tool bar the main window's.
void set_powder_toolbar(Graviel_Job& G);
void set_single_crystal_toolbar(Graviel_Job& G);

}  // namespace graviel
