#include "platform/core/menu_state.h"

#include "platform/core/backend.h"
#include "platform/core/resources.h"

namespace platform {

namespace {

// Sets the state of the items and popups numbered command among items and their popups';
// the popups greyed or enabled are collected in changed.
void set_in(std::vector<Menu_Item>& items, int command, Menu_State which, bool on,
            std::vector<const Menu_Item*>& changed) {
  for (Menu_Item& m : items) {
    if (m.id == command && m.popup && which == Menu_State::Greyed) {
      m.greyed = on;
      changed.push_back(&m);
    } else if (m.id == command && !m.popup) {
      (which == Menu_State::Checked ? m.checked : m.greyed) = on;
    }
    set_in(m.items, command, which, on, changed);
  }
}

}  // namespace

void set_menu_state(int command, Menu_State which, bool on) {
  std::vector<const Menu_Item*> popups;
  for (auto& [id, menu] : Resources.menus) set_in(menu.items, command, which, on, popups);
  if (backend().popup_changed)
    for (const Menu_Item* p : popups) backend().popup_changed(*p);
  set_toolbar_button(command, which == Menu_State::Checked ? Button_State::Checked : Button_State::Greyed, on);
  changed(0, Change::Menu);
}

}  // namespace platform
