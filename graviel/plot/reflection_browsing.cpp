// Browsing the reflections one by one (reflection_browsing.h).
#include "graviel/plot/reflection_browsing.h"

#include <limits>
#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/reflection_lists.h"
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

// What the reflections being browsed belong to.
enum class Source { None, Profile, Fitted_Peaks, Crystal, Microstructure };

// The reflection pattern of the data shown and its kind (pattern 0 when there is none). The
// previous step asks for the fitted peaks before a single-crystal result, the next step after.
Source reflection_source(Graviel_Job& G, int& j, bool forward) {
  const auto drawn = [&G](int p) { return G.Graviel_Params.trace_pattern.extent(1) >= p && G.Graviel_Params.trace_pattern(p) != 0; };
  // Slot 4 holds reflections only when the file has four curves: a profile file without
  // reflections has three, and slot 4 is then the derived pattern; browsed as reflections, it
  // would list records of reflections the file does not have (a plainly wrong list).
  const bool profile = rietveld_prf(G) || (G.Plot_State.file_type.RIETVELD && G.Plot_State.Npat >= 4 &&
                                          (G.Plot_State.prof_fit_type.JANA2000_2006 || G.Plot_State.prof_fit_type.Rietan2000 ||
                                           G.Plot_State.prof_fit_type.CIF));
  j = 0;
  if (drawn(4) && profile && !G.Data_Import.single_crystal_prf) {
    j = 4;
    return Source::Profile;
  }
  const bool peaks = drawn(5) && cvx_file_shown(G);
  j = 1;
  if (forward && G.Data_Import.single_crystal_prf) return Source::Crystal;
  if (peaks) {
    j = 5;
    return Source::Fitted_Peaks;
  }
  if (G.Data_Import.single_crystal_prf) return Source::Crystal;
  if (G.Plot_State.file_type.MIC) return Source::Microstructure;
  j = 0;
  return Source::None;
}

// A point without a reflection record gives blank texts: its record would be read past the
// table (a read out of range).
const Reflection_Record& record(Graviel_Job& G, int i) {
  static const Reflection_Record none{};
  return i >= 1 && i <= G.Graviel_Params.H_ref.extent(1) ? G.Graviel_Params.H_ref(i) : none;
}

void write_line(Graviel_Job& G, Source source, int i, int j) {
  const Reflection_Record& h = record(G, i);
  std::string k;
  // A phase or vector number outside the table of vectors gives a blank K, as a vector number
  // of 0 does: its text would be read out of range (a crash).
  if (h.i_vk >= 1 && h.i_phase >= 1 && h.i_phase <= G.Graviel_Params.vecteur_k.extent(1) && h.i_vk <= G.Graviel_Params.vecteur_k.extent(2))
    k = trim(G.Graviel_Params.vecteur_k(h.i_phase, h.i_vk));
  const std::string number = fixfmt::X(1) + fixfmt::I(i, 6) + fixfmt::X(1);
  const std::string tail = fixfmt::X(3) + trim(h.hkl) + fixfmt::X(1) + fixfmt::I(h.i_phase, 2) + fixfmt::X(4) + k;
  auto value = [](double v) { return fixfmt::F(v, 12, 4); };
  switch (source) {
    case Source::Profile:
      affichage_info_reflexions(G, number + value(G.Graviel_Params.X(i, j)) + tail + (G.Plot_State.prof_fit_type.CIF ? k_columns(h) : ""), 128);
      break;
    case Source::Crystal: {
      std::string line = number + value(G.Graviel_Params.X(i, j)) + fixfmt::X(1) + value(G.Graviel_Params.Y(i, j));
      if (G.Data_Import.plot_intensity_stl) line += fixfmt::X(1) + value(G.Graviel_Params.Y(i, j + 1));
      affichage_info_reflexions(G, line + tail, 128);
      break;
    }
    case Source::Fitted_Peaks: {
      // A fitted peak without its record gives zeros, for the same reason.
      const bool known = i <= static_cast<int>(G.Pattern_Readers.cvx_peaks.size());
      const Cvx_Peak peak = known ? G.Pattern_Readers.cvx_peaks[static_cast<std::size_t>(i - 1)] : Cvx_Peak{};
      affichage_info_reflexions_cvx(G, number + fixfmt::F(G.Graviel_Params.X(i, 5), 10, 4) + fixfmt::X(3) + fixfmt::F(peak.intensity, 10, 2) +
                                           fixfmt::F(peak.fwhm, 8, 4) + fixfmt::F(peak.eta, 8, 4),
                                    128);
      break;
    }
    case Source::Microstructure:
      affichage_info_reflexions(G, number + value(G.Graviel_Params.X(i, 1)) + fixfmt::X(1) + value(G.Graviel_Params.Y(i, 1)) + fixfmt::X(5) + fixfmt::pad(h.hkl, 256), 128);
      break;
    case Source::None:
      break;
  }
}

// One step: forward true for the next reflection (in the order of 2theta; reversed in d).
void browse(Graviel_Job& G, bool forward) {
  G.Plot_Driver.click_on_tic = true;
  int j = 0;
  const Source source = reflection_source(G, j, forward);
  if (source == Source::None) return;
  const int m = G.Plot_State.Npat + 1;
  // A full store has no slot Npat+1: the marker would be written past the arrays.
  if (G.Plot_State.sup_file == 0 || m > G.Graviel_Params.MaxCourbes) return;
  const int n = G.Graviel_Params.nombre_de_points(j);
  // No reflection: the next step would read the marker from point 0 (out of range, crash), the
  // previous step from point 1, which the pattern does not hold (a marker at no reflection).
  if (n < 1) return;
  const bool d_space = G.Plot_State.X_space == 3;
  const bool upward = forward != d_space;  // towards larger X
  double x0 = upward ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  // From the last point of the derived pattern, whatever it holds; before the first reflection
  // of the step when it holds none.
  if (G.Graviel_Params.nombre_de_points(m) >= 1 && G.Graviel_Params.nombre_de_points(m) <= G.Graviel_Params.X.extent(1))
    x0 = G.Graviel_Params.X(G.Graviel_Params.nombre_de_points(m), m);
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
    write_line(G, source, cur, j);
    // Reflections at the same position follow in the direction of the step, for the files of
    // the profile formats: the powder profiles and the single-crystal results of format 101.
    const bool same_position = source == Source::Profile || source == Source::Crystal;
    if (same_position && forward) {
      for (int k = cur + 1; k <= n && (d_space ? G.Graviel_Params.X(k, j) >= G.Graviel_Params.X(k - 1, j) : G.Graviel_Params.X(k, j) <= G.Graviel_Params.X(k - 1, j)); ++k) {
        cur = k;
        write_line(G, source, cur, j);
      }
    } else if (same_position) {
      for (int k = cur - 1; k >= 1 && (d_space ? G.Graviel_Params.X(k, j) <= G.Graviel_Params.X(k + 1, j) : G.Graviel_Params.X(k, j) >= G.Graviel_Params.X(k + 1, j)); --k) {
        cur = k;
        write_line(G, source, cur, j);
      }
    }
  }
  G.Plot_State.sup = 1;
  G.Graviel_Params.X(1, m) = G.Graviel_Params.X(cur, j);
  G.Graviel_Params.Y(1, m) = G.Graviel_Params.Y(cur, j);
  G.Graviel_Params.longueur_d_onde(m) = G.Graviel_Params.longueur_d_onde(1);
  // The marker takes the reflection pattern's marker from the table its kind is drawn with.
  const Curve_Features& own = source == Source::Fitted_Peaks     ? G.Graviel_Params.CVX_pattern(j)
                              : source == Source::Microstructure ? G.Graviel_Params.MIC_pattern(j)
                                                                 : G.Graviel_Params.PRF_pattern(j);
  if (source == Source::Crystal && !G.Data_Import.plot_intensity_stl) {
    G.Graviel_Params.PRF_pattern(m).type = 5;
    G.Graviel_Params.PRF_pattern(m).size = G.Graviel_Params.PRF_pattern(j).size;
  } else {
    G.Graviel_Params.pattern(m).type = own.type;
    G.Graviel_Params.pattern(m).size = own.size;
  }
  if (own.color != Red) G.Graviel_Params.pattern(m).color = Red;
  G.Graviel_Params.pattern(m).style = 0;
  G.Graviel_Params.nombre_de_points(m) = 1;
  G.Graviel_Params.trace_pattern(m) = 1;
  G.Graviel_Params.data_file(m).name = Marker_Name;
  // The marker without a full redraw, drawn over the picture in the drawing order: the plot
  // window stays.
  trace_patterns_in_drawing_order(G);
}

}  // namespace

void affichage_reflexion_precedente(Graviel_Job& G) { browse(G, false); }
void affichage_reflexion_suivante(Graviel_Job& G) { browse(G, true); }

}  // namespace graviel
