/*
 * Switches menu items, tool bars and mouse messages as the main window passes from one plot mode
 * to another. Each Set_Menus function records the mode with common, picks the bars, then greys or
 * frees items by group through plot_state and kinds. Several items are set more than once on the
 * way, so the last call decides and the order matters. G.Store.Plot_Mode carries the mode from one
 * call to the next.
 */
#include "graviel2006/startup/menu_states.h"

#include <initializer_list>
#include <string>

#include "graviel2006/startup/program_state.h"
#include "platform/core/backend.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

// Under Grey the value 1 makes an item usable and 0 greys it, the reverse of what the name
// suggests.
constexpr int Grey = 1, Check = 2;

void set(std::initializer_list<int> items, bool enabled) {
  for (int item : items) pull_kit::WMenuSetState(item, Grey, enabled ? 1 : 0);
}
void tick(std::initializer_list<int> items, bool on) {
  for (int item : items) pull_kit::WMenuSetState(item, Check, on ? 1 : 0);
}

// Plot mode text, status pane 5, mouse messages, the arrow cursor.
void common(Graviel2006_Job& G, const std::string& mode, bool mouse) {
  G.Store.Plot_Mode = mode;
  // A drag begun in the previous mode must not carry on in the new one.
  G.Mouse_Modes.Mouse_Drag_Phase = 0;
  Set_Status(G, 5, mode);
  pull_kit::WCursorShape(platform::Cursor_Arrow);
  pull_kit::WMessageEnable(platform::Event_Mouse_Down, mouse ? 1 : 0);
  pull_kit::WMessageEnable(platform::Event_Mouse_Move, mouse ? 1 : 0);
  pull_kit::WMessageEnable(platform::Event_Mouse_Up, 0);
}

void toolbars(int main_bar, bool second) {
  pull_kit::WMenuToolbar(main_bar, 1);
  pull_kit::WMenuToolbar(second ? 30104 : 0, 4);
}

// Some of these numbers also stand in Cmd in the header; a renumbered command has to change in
// both places.
const std::initializer_list<int> opening = {40014, 40016, 40015, 40157};
const std::initializer_list<int> saving = {40009, 40122, 40044};
// Usable in the multi state alone, whereas profile_ops serve single and multi.
const std::initializer_list<int> set_ops = {40141, 40026, 40158, 40100, 40101, 40123};
const std::initializer_list<int> profile_ops = {40149, 40124, 40115, 40105, 40102, 40023, 40025, 40037,
                                                40110, 40151, 40034, 40162, 40163, 40035, 40020};

// The columns of the plot states: which of the kinds of plot stay usable.
void plot_state(bool open, bool save, bool focus, bool multi_ops, bool single_ops, bool fit_toggles) {
  set(opening, open);
  set(saving, save);
  set({40021}, focus);
  set(set_ops, multi_ops);
  set(profile_ops, single_ops);
  set({40113}, false);
  set({40006}, open);
  set({40024, 40091, 40120}, fit_toggles);
  set({40154}, single_ops);
}

// A multi-profile state greys the command of the plot it already shows: Set_Menus_Graph3D passes
// g3d false and the other four true.
void kinds(bool g2d, bool g3d, bool contour, bool surf, bool gl) {
  set({40027}, g2d);
  set({40028}, g3d);
  set({40031}, contour);
  set({40125}, surf);
  set({40022}, gl);
}

}  // namespace

// Greys every mode-dependent item first, then frees those of the chosen mode. A mode outside 0 to
// 3 is still stored but frees none of them.
void Set_MoveMode_Menus(Graviel2006_Job& G, int& mode) {
  tick({40024, 40091, 40120}, false);
  set({40095, 40099, 40194, 40146, 40150, 40096, 40097, 40092, 40180, 40147, 40093, 40094, 40008, 40138,
       40139, 40159, 40148, 40144, 40145, 40002, 40154},
      false);
  G.Store.SelectionMode = mode;
  G.Store.MoveMode = 0;
  switch (mode) {
    case 0: set({40091, 40096, 40120, 40138, 40095}, true); break;
    case 1: tick({40024}, true), set({40099, 40194, 40146, 40150}, true); break;
    case 2:
      tick({40091}, true), set({40097, 40092, 40147, 40093, 40094, 40008}, true);
      if (G.Store.ProfilePRFloaded) set({40180}, true);
      break;
    case 3: tick({40120}, true), set({40139, 40159, 40148, 40144, 40145, 40002}, true); break;
    default: break;
  }
  // Plot_Mode is now "calculation", so the next Set_Menus_Single or Set_Menus_Multi sees a change
  // and sets its tool bars again.
  common(G, "calculation", true);
  set(opening, false);
  set({40009, 40122, 40044, 40021}, true);
  set({40141, 40149, 40124, 40115, 40105, 40113, 40026, 40102, 40027, 40028, 40031, 40125, 40022, 40023,
       40025, 40037, 40110, 40151, 40034, 40158, 40006, 40100, 40101, 40162, 40123, 40163, 40035, 40020,
       40154},
      false);
}

void Set_Menus_None(Graviel2006_Job& G) {
  int zero = 0;
  // Must come first: it ends in the calculation state with mouse messages on, which the calls
  // below replace.
  Set_MoveMode_Menus(G, zero);
  G.Store.xspace = "----";
  // Close_All_Profiles resets only slots 1 to nperfiles, so it has to run before this; with the
  // count already 0 the old records would stay.
  G.Store.nperfiles = 0;
  G.Store.ProfilePRFactive = 0;
  G.Store.ProfilePRFloaded = false;
  G.View.Limits.MixedScatVar = false;
  G.Store.xaxis_label.clear();
  G.Store.yaxis_label.clear();
  common(G, "none", false);
  toolbars(30101, false);
  plot_state(true, false, false, false, false, false);
  kinds(false, false, false, false, false);
  tick({40024, 40091, 40120}, false);
  set({40095, 40096, 40138}, true);
  set({40099, 40150, 40194, 40146, 40097, 40092, 40180, 40147, 40093, 40094, 40008, 40139, 40159, 40148,
       40144, 40145, 40002, 40042, 40043, 40017, 40089, 40081, 40087, 40088},
      false);
}

// A repeated call in single mode leaves the tool bars alone but still empties the peak-fit table.
void Set_Menus_Single(Graviel2006_Job& G) {
  // Read before common overwrites Plot_Mode; afterwards the comparison would always be true.
  const bool again = G.Store.Plot_Mode == "single";
  common(G, "single", true);
  if (!again) toolbars(30102, true);
  plot_state(true, true, true, false, true, true);
  kinds(false, false, false, false, false);
  // A new single plot starts its profile fit from nothing.
  Reset_Peak_Fit_Table(G.Fitting.Peak_Fit);
}

void Set_Menus_Multi(Graviel2006_Job& G) {
  const bool again = G.Store.Plot_Mode == "multi";
  common(G, "multi", true);
  if (!again) toolbars(30103, true);
  plot_state(true, true, true, true, true, false);
  kinds(false, true, true, true, true);
  set({40095, 40099, 40150}, false);
}

void Set_Menus_Graph2DContour(Graviel2006_Job& G) {
  common(G, "graph2dcontour", true);
  toolbars(30103, false);
  // Only the saving group stays on; 40006 is greyed along with the opening commands.
  plot_state(false, true, false, false, false, false);
  kinds(true, true, false, true, true);
  set({40095, 40099, 40150}, false);
}

void Set_Menus_Graph3D(Graviel2006_Job& G) {
  common(G, "graph3d", true);
  toolbars(30103, false);
  plot_state(false, true, false, false, false, false);
  kinds(true, false, true, true, true);
  set({40095, 40099, 40150}, false);
}

void Set_Menus_Graph3DSurf(Graviel2006_Job& G) {
  common(G, "graph3dsurf", true);
  toolbars(30103, false);
  plot_state(false, true, false, false, false, false);
  kinds(true, true, true, false, true);
  set({40095, 40099, 40150}, false);
}

}  // namespace graviel2006
