// Browsing the reflections one by one (reflection_browsing.h).
#include "graviel/plot/reflection_browsing.h"

#include <limits>
#include <string>

#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/shell/graviel_job.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "text/fixed_format.h"

namespace graviel {
namespace {

constexpr int Red = 255;
const std::string Marker_Name = "selected_(hkl) ";

bool excluded(Graviel_Job& G, double x) {
  for (int r = 1; r <= G.Plot_Driver.nombre_de_regions_exclues && r <= G.Graviel_Params.ALOW.extent(1); ++r)
    if (x >= G.Graviel_Params.ALOW(r) && x <= G.Graviel_Params.AHIGH(r)) return true;
  return false;
}

void write_line(Graviel_Job& G, int i, int j) {
  const Reflection_Record& h = i <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(i) : Reflection_Record{};
  std::string k;
  if (h.i_vk >= 1 && h.i_phase >= 1 && h.i_phase <= G.Graviel_Params.vecteur_k.extent(1) && h.i_vk <= G.Graviel_Params.vecteur_k.extent(2))
    k = trim(G.Graviel_Params.vecteur_k(h.i_phase, h.i_vk));
  affichage_info_reflexions(G, fixfmt::X(1) + fixfmt::I(i, 6) + fixfmt::X(1) + fixfmt::F(G.Graviel_Params.X(i, j), 12, 4) +
                                fixfmt::X(3) + trim(h.hkl) + fixfmt::X(1) + fixfmt::I(h.i_phase, 2) +
                                fixfmt::X(4) + k,
                            128);
}

// One step: forward true for the next reflection (in the order of 2theta; reversed in d).
void browse(Graviel_Job& G, bool forward) {
  G.Plot_Driver.click_on_tic = true;
  const int j = 4;
  if (!(rietveld_prf(G) && G.Graviel_Params.trace_pattern(j) && !G.Menu_State.TV_Xtal)) return;
  const int m = G.Plot_State.Npat + 1;
  if (G.Plot_State.sup_file == 0 || m > G.Graviel_Params.MaxCourbes) return;
  const int n = G.Graviel_Params.nombre_de_points(j);
  if (n < 1) return;
  const bool d_space = G.Plot_State.X_space == 3;
  const bool upward = forward != d_space;  // towards larger X
  double x0 = upward ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  if (G.Graviel_Params.nombre_de_points(m) >= 1 && trim(G.Graviel_Params.data_file(m).name) == trim(Marker_Name)) x0 = G.Graviel_Params.X(G.Graviel_Params.nombre_de_points(m), m);
  const bool test_regions = G.Plot_Driver.nombre_de_regions_exclues > 0 && !G.Plot_Driver.plot_in_excluded_regions;
  int cur = 0;
  for (int t = 0; t < n && cur == 0; ++t) {
    const int i = forward ? t + 1 : n - t;
    const double x = G.Graviel_Params.X(i, j);
    if (test_regions && excluded(G, x)) continue;
    if (x < G.Plot_Driver.first_X || x > G.Plot_Driver.last_X) continue;
    if (upward ? x >= x0 + G.Plot_State.eps : x <= x0 - G.Plot_State.eps) cur = i;
  }
  if (cur == 0) {
    cur = forward ? n : 1;
  } else {
    write_line(G, cur, j);
    // Reflections at the same position follow in the direction of the step.
    if (forward) {
      for (int k = cur + 1; k <= n && (d_space ? G.Graviel_Params.X(k, j) >= G.Graviel_Params.X(k - 1, j) : G.Graviel_Params.X(k, j) <= G.Graviel_Params.X(k - 1, j)); ++k) {
        cur = k;
        write_line(G, cur, j);
      }
    } else {
      for (int k = cur - 1; k >= 1 && (d_space ? G.Graviel_Params.X(k, j) <= G.Graviel_Params.X(k + 1, j) : G.Graviel_Params.X(k, j) >= G.Graviel_Params.X(k + 1, j)); --k) {
        cur = k;
        write_line(G, cur, j);
      }
    }
  }
  G.Plot_State.sup = 1;
  G.Graviel_Params.X(1, m) = G.Graviel_Params.X(cur, j);
  G.Graviel_Params.Y(1, m) = G.Graviel_Params.Y(cur, j);
  G.Graviel_Params.longueur_d_onde(m) = G.Graviel_Params.longueur_d_onde(1);
  G.Graviel_Params.pattern(m).type = G.Graviel_Params.PRF_pattern(j).type;
  G.Graviel_Params.pattern(m).size = G.Graviel_Params.PRF_pattern(j).size;
  if (G.Graviel_Params.PRF_pattern(j).color != Red) G.Graviel_Params.pattern(m).color = Red;
  G.Graviel_Params.pattern(m).style = 0;
  G.Graviel_Params.nombre_de_points(m) = 1;
  G.Graviel_Params.trace_pattern(m) = 1;
  G.Graviel_Params.data_file(m).name = Marker_Name;
  // The marker without recomputing the plot window.
  const bool z = G.Plot_State.zoom;
  G.Plot_State.zoom = true;
  dessin(G);
  G.Plot_State.zoom = z;
}

}  // namespace

void affichage_reflexion_precedente(Graviel_Job& G) { browse(G, false); }
void affichage_reflexion_suivante(Graviel_Job& G) { browse(G, true); }

}  // namespace graviel
