// The block of menu_state and the types it is made of, without the routines
// (declared in graviel/base/menu_state.h).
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
  // A Williamson-Hall or average size-strain plot is shown (whp_mode and ass_mode to the
  // microstructure readers).
  bool WHP_plot = false;
  bool ASS_plot = false;
  int nb_section_to_plot = 0;
  bool corvek_calcul = false;
  bool reflexion_file = false;
};

}  // namespace graviel
