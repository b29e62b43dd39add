/*
 * Copies tool bar resources into Window_Toolbars and keeps the button states of both in step.
 * State changes go to the resource as well as the shown copies, so a bar shown later starts with
 * the current states. The backend hears of a change once per affected window, after that window's
 * bars are updated.
 */
#include "platform/core/toolbar.h"

#include "platform/core/backend.h"

namespace platform {

// Separators are passed over, so command 0 finds nothing; with duplicates the first button wins.
Toolbar_Button* Toolbar::button(int command) {
  for (Toolbar_Button& b : buttons)
    if (!b.separator() && b.command == command) return &b;
  return nullptr;
}

namespace {

void set_one(Toolbar_Button& b, Button_State which, bool on) {
  switch (which) {
    case Button_State::Checked: b.checked = on; break;
    case Button_State::Greyed: b.greyed = on; break;
    case Button_State::Hidden: b.hidden = on; break;
  }
}

void set_state(Toolbar& t, int command, Button_State which, bool on) {
  for (Toolbar_Button& b : t.buttons)
    if (!b.separator() && b.command == command) set_one(b, which, on);
}

void tell(int window) {
  if (backend().toolbars_changed) backend().toolbars_changed(window);
}

}  // namespace

bool show_toolbar(int window, int position, int toolbar_id) {
  if (toolbar_id == 0) {
    auto w = Window_Toolbars.find(window);
    // erase gives the number of bars removed, so the backend is told only when a bar was there;
    // removing an absent one still succeeds.
    if (w != Window_Toolbars.end() && w->second.erase(position)) tell(window);
    return true;
  }
  auto it = Resources.toolbars.find(toolbar_id);
  if (it == Resources.toolbars.end()) return false;
  // Blank tips are filled in this copy only; the resource keeps them blank, so each showing looks
  // the strings up again.
  Toolbar t = it->second;
  for (Toolbar_Button& b : t.buttons) {
    if (b.separator() || !b.tip.empty()) continue;
    auto s = Resources.strings.find(b.command);
    if (s != Resources.strings.end()) b.tip = s->second;
  }
  Window_Toolbars[window][position] = std::move(t);
  tell(window);
  return true;
}

void set_toolbar_button(int command, Button_State which, bool on) {
  for (auto& [id, t] : Resources.toolbars) set_state(t, command, which, on);
  for (auto& [window, bars] : Window_Toolbars) {
    bool shown = false;
    for (auto& [pos, t] : bars) {
      if (t.button(command)) shown = true;
      set_state(t, command, which, on);
    }
    if (!shown) continue;
    // Programs set many states at a time, most of them unchanged: the backend may show a state
    // in place rather than build the window's bars anew.
    const Backend& b = backend();
    // True from the hook means the backend has shown the new state itself; otherwise the whole
    // window is refreshed.
    if (b.toolbar_button_changed && b.toolbar_button_changed(window, command)) continue;
    tell(window);
  }
}

void set_toolbar_button_at(int toolbar_id, int position, Button_State which, bool on) {
  auto it = Resources.toolbars.find(toolbar_id);
  if (it == Resources.toolbars.end() || position < 1 || position > static_cast<int>(it->second.buttons.size())) return;
  // Positions count from 1, the vector from 0: position 3 is buttons[2].
  const std::size_t k = static_cast<std::size_t>(position - 1);
  set_one(it->second.buttons[k], which, on);
  for (auto& [window, bars] : Window_Toolbars) {
    bool shown = false;
    for (auto& [pos, t] : bars)
      if (t.id == toolbar_id && k < t.buttons.size()) {
        set_one(t.buttons[k], which, on);
        shown = true;
      }
    if (!shown) continue;
    const Toolbar_Button& b = it->second.buttons[k];
    const Backend& back = backend();
    // A separator has no command by which the backend could find it, so its change always takes
    // the full refresh.
    if (!b.separator() && back.toolbar_button_changed && back.toolbar_button_changed(window, b.command)) continue;
    tell(window);
  }
}

bool toolbar_can_send(int window, int command) {
  auto w = Window_Toolbars.find(window);
  if (w == Window_Toolbars.end()) return false;
  // A greyed or hidden button in one bar does not end the search; another bar of the window may
  // still offer the command.
  for (auto& [pos, t] : w->second)
    if (const Toolbar_Button* b = t.button(command); b && !b->greyed && !b->hidden) return true;
  return false;
}

}  // namespace platform
