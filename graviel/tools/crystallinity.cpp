// Crystallinity rate of a polymer pattern (crystallinity.h).
#include "graviel/tools/crystallinity.h"

#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/point_picking.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

void crystallinity_procedure(Graviel_Job& G) {
  if (G.Plot_State.log_file) write_log_file(G, "> Determination of the crystallinity rate of a polymer");
  G.Calc_State.select_points = G.Menu_State.corvek_calcul = G.Calc_State.integration = false;
  G.Corvek.corvek_selected_point = 0;  // the profile fit's peak marking ends too
  G.Crystallinity.calcul_crystallinity_rate = true;
  G.Calc_State.selected_points_number = 0;
  G.Calc_State.create_Background = true;
  new_status(G);
  dessin(G);
  G.Calc_State.peaks_search_on = G.Plot_State.peak_search = false;  // the dispatcher's copy too
  G.Plot_State.background_search = true;
  G.Calc_State.auto_background_search = false;
  if (G.Plot_State.log_file) write_log_file(G, "   . background points selection");
}

void crystallinity_rate(Graviel_Job& G) {
  const int m = G.Calc_State.background_X.extent(1);
  double sb = 0.0, st = 0.0;
  if (m >= 2 && G.Plot_State.Npat >= 1) {
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(1); ++i) {
      const double x = G.Graviel_Params.X(i, 1);
      if (x < G.Calc_State.background_X(1) || x > G.Calc_State.background_X(m)) continue;
      // The segment holding the point; a point on a background abscissa belongs to the first
      // segment that ends or starts there, so that every point in range counts once.
      for (int j = 1; j < m; ++j) {
        const double x0 = G.Calc_State.background_X(j), x1 = G.Calc_State.background_X(j + 1);
        if (x < x0 || x > x1 || x1 <= x0) continue;
        sb += G.Calc_State.background_Y(j) + (G.Calc_State.background_Y(j + 1) - G.Calc_State.background_Y(j)) * (x - x0) / (x1 - x0);
        st += G.Graviel_Params.Y(i, 1);
        break;
      }
    }
  }
  if (st != 0.0) {
    G.Calc_State.info_text = " > Estimated crystallinity rate of polymer: " + fixfmt::F(1.0 - sb / st, 6, 2);
  } else {
    G.Calc_State.info_text = " > Crystallinity rate not defined: no data point inside the background range";
  }
  G.Plot_State.info_box = push_kit::Message_Box(trim(G.Calc_State.info_text), "Graviel message: ", platform::Buttons_OK,
                                   platform::Icon_Information);
  // The background window as the clicked background points made it (not an automatic search's).
  if (G.Info_Windows.background_window != 0) {
    platform::Window* w = platform::window(G.Info_Windows.background_window);
    if (w && w->title == Clicked_Background_Title) {
      w->text += "\n" + fixfmt::pad(G.Calc_State.info_text, 256) + "\n";
      platform::changed(G.Info_Windows.background_window, platform::Change::Text);
    }
  }
  G.Crystallinity.calcul_crystallinity_rate = false;
  dessin(G);
}

}  // namespace graviel
