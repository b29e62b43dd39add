// Check marks and grey states of menu entries set by the program at run time, shared by both
// kits' fronts.
#pragma once

namespace platform {

enum class Menu_State { Checked, Greyed };

// Sets the state of the menu items numbered command in every menu resource and of the tool-bar
// buttons of that command. Greying also reaches a popup of that number, which greys (or
// enables) the popup as a whole; a popup has no check mark. The backend is told.
void set_menu_state(int command, Menu_State which, bool on);

}  // namespace platform
