// Menu and tool-bar state of the plotting program: the empty-program state of the menus, the
// states recomputed from what is loaded, and the toggles of the optional tool-bar buttons.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// Item states: 0 enabled, 1 greyed, 8 enabled and checked.
inline constexpr int Item_Enabled = 0;
inline constexpr int Item_Greyed = 1;
inline constexpr int Item_Checked = 8;

// Popup numbers of the submenus that are greyed as a whole.
inline constexpr int Popup_Save_Data_As = 30011;
inline constexpr int Popup_Save_Graphics_As = 30012;
inline constexpr int Popup_Export_Graphics = 30013;
inline constexpr int Popup_Smoothing = 30014;


struct Menu_State_Block {
  // Toggle flags of the powder tool bar (true: shown).
  bool powder_toolbar_enabled = false;
  bool hkl_buttons = false;
  bool dist_buttons = false;
  // Further plot state read by the menu rules.
  bool TV_Xtal = false;
  bool sintheta_plot = false;
  bool WHP_plot = false;
  bool ASS_plot = false;
  int nb_section_to_plot = 0;
  bool corvek_calcul = false;
  bool reflexion_file = false;
};

void update_menu_item(int command, int state);
void redefinition_menus();
void modification_menus(Graviel_Job& G);
void modif_powder_toolbar(Graviel_Job& G);
void modif_toolbar(Graviel_Job& G, const std::string& kind);
// Blanks the main window and hides the optional tool-bar buttons.
void effacer_ecran(Graviel_Job& G);
// The main window's start screen in the background and text colours in force.
void start_screen(Graviel_Job& G);

}  // namespace graviel
