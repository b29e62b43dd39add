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
  for (int r = 1; r <= G.Plot_Driver.nombre_de_regions_exclues && r <= ALOW.extent(1); ++r)
    if (x >= ALOW(r) && x <= AHIGH(r)) return true;
  return false;
}

void write_line(Graviel_Job& G, int i, int j) {
  const Reflection_Record& h = i <= H_ref.extent(1) ? H_ref(i) : Reflection_Record{};
  std::string k;
  if (h.i_vk >= 1 && h.i_phase >= 1 && h.i_phase <= vecteur_k.extent(1) && h.i_vk <= vecteur_k.extent(2))
    k = trim(vecteur_k(h.i_phase, h.i_vk));
  affichage_info_reflexions(G, fixfmt::X(1) + fixfmt::I(i, 6) + fixfmt::X(1) + fixfmt::F(X(i, j), 12, 4) +
                                fixfmt::X(3) + trim(h.hkl) + fixfmt::X(1) + fixfmt::I(h.i_phase, 2) +
                                fixfmt::X(4) + k,
                            128);
}

// One step: forward true for the next reflection (in the order of 2theta; reversed in d).
void browse(Graviel_Job& G, bool forward) {
  G.Plot_Driver.click_on_tic = true;
  const int j = 4;
  if (!(rietveld_prf(G) && trace_pattern(j) && !G.Menu_State.TV_Xtal)) return;
  const int m = Npat + 1;
  if (sup_file == 0 || m > MaxCourbes) return;
  const int n = nombre_de_points(j);
  if (n < 1) return;
  const bool d_space = X_space == 3;
  const bool upward = forward != d_space;  // towards larger X
  double x0 = upward ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  if (nombre_de_points(m) >= 1 && trim(data_file(m).name) == trim(Marker_Name)) x0 = X(nombre_de_points(m), m);
  const bool test_regions = G.Plot_Driver.nombre_de_regions_exclues > 0 && !G.Plot_Driver.plot_in_excluded_regions;
  int cur = 0;
  for (int t = 0; t < n && cur == 0; ++t) {
    const int i = forward ? t + 1 : n - t;
    const double x = X(i, j);
    if (test_regions && excluded(G, x)) continue;
    if (x < G.Plot_Driver.first_X || x > G.Plot_Driver.last_X) continue;
    if (upward ? x >= x0 + eps : x <= x0 - eps) cur = i;
  }
  if (cur == 0) {
    cur = forward ? n : 1;
  } else {
    write_line(G, cur, j);
    // Reflections at the same position follow in the direction of the step.
    if (forward) {
      for (int k = cur + 1; k <= n && (d_space ? X(k, j) >= X(k - 1, j) : X(k, j) <= X(k - 1, j)); ++k) {
        cur = k;
        write_line(G, cur, j);
      }
    } else {
      for (int k = cur - 1; k >= 1 && (d_space ? X(k, j) <= X(k + 1, j) : X(k, j) >= X(k + 1, j)); --k) {
        cur = k;
        write_line(G, cur, j);
      }
    }
  }
  sup = 1;
  X(1, m) = X(cur, j);
  Y(1, m) = Y(cur, j);
  longueur_d_onde(m) = longueur_d_onde(1);
  pattern(m).type = PRF_pattern(j).type;
  pattern(m).size = PRF_pattern(j).size;
  if (PRF_pattern(j).color != Red) pattern(m).color = Red;
  pattern(m).style = 0;
  nombre_de_points(m) = 1;
  trace_pattern(m) = 1;
  data_file(m).name = Marker_Name;
  // The marker without recomputing the plot window.
  const bool z = zoom;
  zoom = true;
  dessin(G);
  zoom = z;
}

}  // namespace

void affichage_reflexion_precedente(Graviel_Job& G) { browse(G, false); }
void affichage_reflexion_suivante(Graviel_Job& G) { browse(G, true); }

}  // namespace graviel
