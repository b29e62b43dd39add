// The Y scales of the plot (y_scales.h).
#include "graviel/plot/y_scales.h"

#include <cmath>
#include <limits>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/plot_driver.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

template <class F>
void for_each_y(graviel::Graviel_Job& G, F f) {
  const int n = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  for (int p = 1; p <= n; ++p)
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p) && i <= G.Graviel_Params.Y.extent(1); ++i) f(G.Graviel_Params.Y(i, p), G.Graviel_Params.X(i, p));
}

// Undoes the current transform, also when it is the one about to be applied: the template
// command re-applies the square root and the raw-data opening the logarithm while that scale is
// current, and a second root or logarithm of the stored values would be a plainly wrong plot.
void undo_current(Graviel_Job& G) {
  if (G.Plot_State.scale_Y.SQRT) {
    for_each_y(G, [](double& y, double) { y = y > 0.0 ? y * y : -y * y; });
  } else if (G.Plot_State.scale_Y.LOG) {
    for_each_y(G, [](double& y, double) { y = std::exp(y); });
  } else if (G.Plot_State.scale_Y.Y_Q2) {
    // At X = 0 the stored value is 0 and stays 0.
    for_each_y(G, [](double& y, double x) { y = x != 0.0 ? y / (x * x) : 0.0; });
  }
  G.Plot_State.scale_Y = Scale_Y_Type{false, false, false, false};
}

void finish(Graviel_Job& G, const std::string& mode) {
  if (refinement_profile_shown(G)) position_y3y4(G);
  get_ymin_ymax(G);
  if (mode.compare(0, 4, "plot") == 0) dessin(G);
}

}  // namespace

void get_ymin_ymax(Graviel_Job& G) {
  calcul_yextrema_range(G);
  double lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
  for (int p = 1; p <= G.Graviel_Params.Y.extent(2); ++p)
    for (int i = 1; i <= G.Graviel_Params.Y.extent(1); ++i) {
      lo = std::min(lo, G.Graviel_Params.Y(i, p));
      hi = std::max(hi, G.Graviel_Params.Y(i, p));
    }
  G.Plot_State.Ymini = lo;
  G.Plot_State.Ymaxi = hi;
  G.Plot_State.user_zoom_ymin = G.Plot_State.Ymini;
  G.Plot_State.user_zoom_ymax = G.Plot_State.Ymaxi;
}

void linear_y_scale(Graviel_Job& G, const std::string& mode) {
  undo_current(G);
  G.Plot_State.scale_Y.linear = true;
  G.Text_Fonts.legend_Y.text = G.Plot_State.legend_intensity;
  finish(G, mode);
}

void sqrt_y_scale(Graviel_Job& G, const std::string& mode) {
  undo_current(G);
  for_each_y(G, [](double& y, double) { y = y > 0.0 ? std::sqrt(y) : -std::sqrt(std::fabs(y)); });
  G.Plot_State.scale_Y.SQRT = true;
  // The shown legend holds 256 characters: a full intensity legend leaves no room for the "]".
  G.Text_Fonts.legend_Y.text = ("SQRT[" + trim(G.Plot_State.legend_intensity).substr(0, 251) + "]").substr(0, 256);
  finish(G, mode);
}

void log_y_scale(Graviel_Job& G, const std::string& mode) {
  if (G.Plot_State.Ymini < 0.0 && !refinement_profile_shown(G)) {
    G.Plot_State.info_box = push_kit::Message_Box(" >> At least one point has a negative Y value: LOG(Y) can not be calculated !",
                                     "Graviel message: From linear to LOG scale:", platform::Buttons_OK,
                                     platform::Icon_Exclamation);
    return;
  }
  undo_current(G);
  for_each_y(G, [](double& y, double) { y = y > 1.0e-5 ? std::log(y) : 0.0; });
  G.Plot_State.scale_Y.LOG = true;
  G.Text_Fonts.legend_Y.text = ("log[" + trim(G.Plot_State.legend_intensity).substr(0, 252) + "]").substr(0, 256);
  finish(G, mode);
}

void y_q2_scale(Graviel_Job& G, const std::string& mode) {
  undo_current(G);
  for_each_y(G, [](double& y, double x) { y *= x * x; });
  G.Plot_State.scale_Y.Y_Q2 = true;
  G.Text_Fonts.legend_Y.text = "Y(Q).Q**2";
  finish(G, mode);
}

void read_with_linear_y(Graviel_Job& G, const std::function<void(Graviel_Job&)>& read) {
  const Scale_Y_Type kept = G.Plot_State.scale_Y;
  if (!kept.linear) linear_y_scale(G, "no_plot");
  read(G);
  const bool ok = G.Plot_State.Lecture_ok;
  if (kept.SQRT) sqrt_y_scale(G, "no_plot");
  if (kept.LOG) log_y_scale(G, "no_plot");
  if (kept.Y_Q2) y_q2_scale(G, "no_plot");
  G.Plot_State.Lecture_ok = ok;
}

}  // namespace graviel
