// The main window's start screen and its blank state (start_screen.h).
#include "graviel/shell/start_screen.h"

#include "graviel/base/menu_state.h"
#include "graviel/job/graviel_job.h"
#include "graviel/shell/text_commands.h"
#include "platform/core/backend.h"

namespace graviel {

void effacer_ecran(Graviel_Job& G) {
  G.Menu_State.powder_toolbar_enabled = G.Menu_State.hkl_buttons = G.Plot_State.PRF_buttons = G.Menu_State.dist_buttons = true;
  modif_powder_toolbar(G);
  modif_toolbar(G, "hkl");
  modif_toolbar(G, "prf");
  modif_toolbar(G, "dist");
  blank_main_window(G);  // an empty paint cycle: the plot area is left blank
}

void blank_main_window(Graviel_Job& G) {
  if (platform::Window* w = platform::window(0)) {
    // The empty window shows the background screen colour of the settings.
    if (G.Plot_State.back_screen_color >= 0)
      w->drawing.clear_to(G.Plot_State.back_screen_color);
    else
      w->drawing.clear();
    w->plot.reset();
    platform::changed(0, platform::Change::Drawing);
  }
}

void start_screen(Graviel_Job& G) {
  blank_main_window(G);
  introduction_proc(G);  // the start screen while no pattern is drawn
}

}  // namespace graviel
