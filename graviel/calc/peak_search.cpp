/*
 * Finds background points and peaks in the part of the shown pattern that lies between the frame's
 * X borders. The driver at the end copies that range, resamples it and differentiates it, then
 * passes the curves to the detection steps. Those steps share their lists through the job:
 * background points in Calc_State, peaks in Graviel_Params, each with a separate count that says
 * how many entries are valid. Background points must come first, because the shoulder threshold,
 * the peak heights and the fit start values are all built on them. An ending without a result
 * pattern clears the search flags, so that flags and loaded patterns agree.
 */
#include "graviel/calc/peak_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/curve_math.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/job/graviel_job.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

namespace {

using Vec = ksx::Array<double, 1>;
constexpr double pi = 3.14159265358979323846;
constexpr int Search_Unit = 72;  // unit of the result files of the search
const std::string procedure_title = "Graviel message: Automatic peaks search procedure:";
const std::string results_title = "Graviel message: Automatic peaks search results:";

void free_background_lists(Graviel_Job& G) {
  G.Calc_State.background_X = Vec();
  G.Calc_State.background_Y = Vec();
  // The count goes with the lists: a count left standing over freed lists would make the
  // subtraction read points that are gone (a read out of range) and the saving of background
  // points offer, and write a count of, points it no longer has.
  G.Calc_State.BG_num = 0;
}

void free_peak_lists(graviel::Graviel_Job& G) {
  G.Graviel_Params.position_pic = Vec();
  G.Graviel_Params.intensite_pic = Vec();
  G.Graviel_Params.background_pic = Vec();
}

// Keeps the peaks whose flag is set, in their order, at the front of the three lists.
void compact_peaks(graviel::Graviel_Job& G, const std::vector<bool>& keep, int& nb) {
  // Copying within the same lists works because kept never passes k, so no entry is overwritten
  // before it is read. With flags true, false, true, peak 3 moves to slot 2 and nb becomes 2. The
  // arrays keep their length, so only nb tells where the valid peaks end.
  int kept = 0;
  for (int k = 1; k <= nb; ++k) {
    if (!keep[k - 1]) continue;
    ++kept;
    G.Graviel_Params.position_pic(kept) = G.Graviel_Params.position_pic(k);
    G.Graviel_Params.intensite_pic(kept) = G.Graviel_Params.intensite_pic(k);
    G.Graviel_Params.background_pic(kept) = G.Graviel_Params.background_pic(k);
  }
  nb = kept;
}

// A search that ends without its result clears the peak-search flag, in the calculations and
// in the dispatcher's copy: left set, the next search would remove a result pattern that was
// never added, which is the loaded data.
void no_search_result(Graviel_Job& G) { G.Calc_State.peaks_search_on = G.Plot_State.peak_search = false; }

// The end of a search with fewer than two background points. The background search flag is
// cleared too, as no background pattern was added: left set, the next search would remove the
// loaded pattern in place of a result that does not exist (the data dropped from the plot).
void too_few_background_points(Graviel_Job& G) {
  free_background_lists(G);
  G.Calc_State.nb_peaks = 0;
  no_search_result(G);
  G.Plot_State.background_search = false;
}

// The title depends on peaks_search_on, so this has to run before too_few_background_points, which
// clears that flag.
void not_enough_background_points(Graviel_Job& G) {
  const std::string title = G.Calc_State.peaks_search_on ? "Graviel message: Peak search procedure:"
                                            : "Graviel message: Background points search procedure";
  calc_message(G, 
      "! Not enough data points to determine correctly background points !\n"
      "   ==> Increase number of data points or change the background threshold",
      title);
}

// Writes the same look to both records of pattern p, so that the set copy and the working copy do
// not differ.
void set_features(graviel::Graviel_Job& G, int p, int colour, int type, double size, int style) {
  for (auto* f : {&G.Graviel_Params.set_pattern(p), &G.Graviel_Params.pattern(p)}) {
    f->color = colour;
    f->type = type;
    f->size = size;
    f->style = style;
  }
}

// Every slot of the store holds a pattern, so the result gets none. The search flags go: left
// standing, the next search would remove the last loaded pattern as if it were this result (the
// user's data dropped from the plot), and the labels would take that pattern for the peaks.
void no_slot_left(Graviel_Job& G) {
  no_search_result(G);
  G.Plot_State.background_search = false;
}

// A new loaded pattern from the lists (sup cleared, Npat one more); false without room.
bool add_result_pattern(graviel::Graviel_Job& G, const Vec& xs, const Vec& ys, int n) {
  // Cleared before the test for room, so sup is 0 whether or not the pattern is added.
  G.Plot_State.sup = 0;
  if (G.Plot_State.Npat + 1 > G.Graviel_Params.MaxCourbes) return false;
  ++G.Plot_State.Npat;
  const int p = G.Plot_State.Npat;
  for (int i = 1; i <= n; ++i) G.Graviel_Params.X(i, p) = xs(i), G.Graviel_Params.Y(i, p) = ys(i);
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Graviel_Params.trace_pattern(p) = 1;
  G.Graviel_Params.data_file(p).format = 1;
  return true;
}

// Start values of the constant-wavelength profile fit from the peaks and the background points.
void prepare_fit(Graviel_Job& G, const Vec& Xdom, int n_dom, int nb_bg) {
  // Reads the background and peak lists, so it must run before the background lists are freed. It
  // needs at least two background points and a final nb_peaks.
  Fit_Start_Values& f = G.Calc_State.fit_start;
  // Starting from a fresh object keeps values of an earlier search out of the new fit.
  f = Fit_Start_Values();
  f.fit_x_min = Xdom(1);
  f.fit_x_max = Xdom(n_dom);
  std::vector<std::pair<double, double>> points;
  // With more than 10 points, each full group of five gives its lowest point, up to 100 groups.
  // For 13 points that is one from 1 to 5 and one from 6 to 10, while 11 to 13 are not used. With
  // 10 or fewer, the first and last points alone define the background.
  if (nb_bg > 10) {
    for (int g = 0; g < nb_bg / 5 && points.size() < 100; ++g) {
      int best = 5 * g + 1;
      for (int i = 5 * g + 2; i <= 5 * g + 5; ++i)
        if (G.Calc_State.background_Y(i) < G.Calc_State.background_Y(best)) best = i;
      points.emplace_back(G.Calc_State.background_X(best), G.Calc_State.background_Y(best));
    }
  } else {
    points.emplace_back(G.Calc_State.background_X(1), G.Calc_State.background_Y(1));
    points.emplace_back(G.Calc_State.background_X(nb_bg), G.Calc_State.background_Y(nb_bg));
  }
  f.fit_nb_background = static_cast<int>(points.size());
  // Layout of the parameters: 9 shared ones, one per background point, then 4 per peak. Two
  // background points and three peaks give 9 + 2 + 12 = 23.
  const int total = 9 + f.fit_nb_background + 4 * G.Calc_State.nb_peaks;
  f.fit_param.assign(total, 0.0);
  f.fit_code.assign(total, 0);
  f.fit_param_name = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti",
                      "W-Caglioti", "Z-parameter", "Eta0-PV", "X-PV"};
  const double start[9] = {0.0, 0.0, 0.0, 0.2, -0.1, 0.2, 0.0, 0.1, 0.0};
  for (int j = 1; j <= 9; ++j) f.fit_param[j - 1] = start[j - 1];
  for (int i = 1; i <= f.fit_nb_background; ++i) {
    f.fit_background_x.push_back(points[i - 1].first);
    f.fit_param[9 + i - 1] = points[i - 1].second;
  }
  for (int k = 1; k <= G.Calc_State.nb_peaks; ++k) {
    // j is the 1-based number of the peak's first parameter. With two background points, peak 1
    // has j = 12, so its position goes to fit_param[11] and its height above background to
    // fit_param[12], whose code is set to 1. The other two slots of the peak stay 0.
    const int j = 10 + f.fit_nb_background + 4 * (k - 1);
    f.fit_param[j - 1] = G.Graviel_Params.position_pic(k);
    f.fit_param[j] = G.Graviel_Params.intensite_pic(k) - G.Graviel_Params.background_pic(k);
    f.fit_code[j] = 1;
  }
  G.Calc_State.npeak = G.Calc_State.nb_peaks;
  // Job type 1 has a single wavelength, hence a ratio of 1 and no second line. The other types
  // take both K-alpha wavelengths from the tables and start the Ka2/Ka1 intensity ratio at 0.5.
  if (G.Plot_State.peak_search_jobtyp == 1) {
    f.fit_mode = 2;
    f.fit_lambda_ratio = 1.0;
  } else {
    f.fit_param[0] = 0.5;
    f.fit_mode = 1;
    f.fit_lambda1 = Kalpha_lambda1[G.Plot_State.peak_search_jobtyp];
    f.fit_lambda2 = Kalpha_lambda2[G.Plot_State.peak_search_jobtyp];
    f.fit_lambda_ratio = f.fit_lambda2 / f.fit_lambda1;
  }
}

// Shows its own message on failure, so a caller that gets false only has to reset the search
// state.
bool write_background_file(Graviel_Job& G, int nb_bg, int q) {
  if (open_output_unit(G, Search_Unit, "background.xy", file_units::Mode::Replace) != file_units::IO_OK) {
    calc_message(G, " Problem opening the 'background.xy' file: please check file properties.",
                 procedure_title);
    return false;
  }
  int st = file_units::write_line(
      Search_Unit, "! Data file: " + std::string(fixfmt::trim_right(G.Graviel_Params.data_file(q).name)));
  // Written only if the first line went through, so st keeps the first failure.
  if (st == 0) st = file_units::write_line(Search_Unit, "! Format:    " + fixfmt::I(G.Graviel_Params.data_file(q).format, 4));
  if (st != 0) {
    file_units::close(Search_Unit, false);
    calc_message(G, " Problem writing in the 'background.xy' file: please check file properties ! ",
                 procedure_title);
    return false;
  }
  file_units::write_line(Search_Unit, "! position      background_value");
  for (int j = 1; j <= nb_bg; ++j)
    file_units::write_line(Search_Unit, fixfmt::F(G.Calc_State.background_X(j), 15, 5) + fixfmt::F(G.Calc_State.background_Y(j), 15, 5));
  // The file is whole only once closed into place; a failure there is told and ends the search,
  // rather than reporting a file that was not written as found.
  if (file_units::close(Search_Unit) != file_units::IO_OK) {
    calc_message(G, " Problem writing in the 'background.xy' file: please check file properties ! ",
                 procedure_title);
    return false;
  }
  return true;
}

// Must run after the filters, since it writes the first nb_peaks entries as the final result. As
// with the background file, the message is shown here and false only asks the caller to clean up.
bool write_peak_file(Graviel_Job& G, int q) {
  if (open_output_unit(G, Search_Unit, "peak.aps", file_units::Mode::Replace) != file_units::IO_OK) {
    calc_message(G, " Problem opening the 'peak.aps' file: please check the file properties.",
                 "Graviel messga: Automatic peaks search procedure:");
    return false;
  }
  int st = file_units::write_line(Search_Unit, "! " + pattern_name(G, q));
  if (st == 0) st = file_units::write_line(Search_Unit, "! peak_position   peak_intensity   background");
  if (st != 0) {
    file_units::close(Search_Unit, false);
    calc_message(G, " Problem writing in the 'peak.aps' file: please check the file properties.",
                 procedure_title);
    return false;
  }
  for (int k = 1; k <= G.Calc_State.nb_peaks; ++k)
    file_units::write_line(Search_Unit, fixfmt::F(G.Graviel_Params.position_pic(k), 15, 5) +
                                            fixfmt::F(G.Graviel_Params.intensite_pic(k), 15, 5) +
                                            fixfmt::F(G.Graviel_Params.background_pic(k), 15, 5));
  // As for background.xy: a file not put in place is not reported as the search's result.
  if (file_units::close(Search_Unit) != file_units::IO_OK) {
    calc_message(G, " Problem writing in the 'peak.aps' file: please check the file properties.",
                 procedure_title);
    return false;
  }
  return true;
}

// Serves both ways of ending empty: nothing detected, or every candidate dropped by the filters.
void no_peak_ending(Graviel_Job& G) {
  calc_message(G, " ! No peak detected !", results_title);
  G.Plot_State.sup = 0;
  no_search_result(G);
  // The services are optional callbacks, so each one is tested before it is called.
  if (G.Calc_State.calc_services.close_peaks_window) G.Calc_State.calc_services.close_peaks_window();
  free_background_lists(G);
  G.Calc_State.selected_points_number = G.Calc_State.nb_peaks = 0;
}

}  // namespace

// nb_bg carries the number of slices in and the number of points found out. Each slice offers its
// lowest data point, which is accepted only if the first derivative hardly changes around it. X
// and Y are the data points, while D1 lies on the resampled grid of m points.
void recherche_du_bruit_de_fond(Graviel_Job& G, const Vec& X, const Vec& Y, int n_dom, const Vec& D1, int m,
                                int& nb_bg) {
  const int slots = nb_bg;
  // S is the largest change of the derivative over two grid steps anywhere in the range. It makes
  // the flatness test relative, so background_critere does not depend on the intensity scale.
  double S = 0.0;
  for (int i = 2; i <= m - 1; ++i) S = std::max(S, std::fabs(D1(i - 1) - D1(i + 1)));
  int found = 0;
  // The scan runs from 2 to n_dom - 1, so the chosen point has a neighbour on both sides for the
  // mean taken below.
  int p = 2;
  for (int j = 1; j <= slots; ++j) {
    // Upper edge of slice j. A range of 10 to 50 in 4 slices has edges at 20, 30, 40 and 50.
    const double xj = X(1) + (1.0 / slots) * (X(n_dom) - X(1)) * j;
    double lowest = 0.0;
    int i_min = 0;  // an empty slice gives no candidate
    int k = p;
    for (; k <= n_dom - 1 && X(k) < xj; ++k)
      if (i_min == 0 || Y(k) < lowest) lowest = Y(k), i_min = k;
    if (k <= n_dom - 1) p = k;
    if (i_min == 0) continue;
    // The grid has half the mean step of the data, so for evenly spaced data point i falls on grid
    // point 2i - 1. For i_min = 7 the three values are D1(12), D1(13) and D1(14). The highest
    // index, 2 * (n_dom - 1), equals m and stays in range.
    const double a = D1(2 * i_min - 2), b = D1(2 * i_min - 1), c = D1(2 * i_min);
    const double spread = std::max({a, b, c}) - std::min({a, b, c});
    if (spread < S * G.Calc_State.background_critere && found < G.Calc_State.background_X.extent(1)) {
      ++found;
      G.Calc_State.background_X(found) = X(i_min);
      // The mean of three neighbours is stored in place of the lowest value itself, which would
      // pull the background down to the bottom of the noise.
      G.Calc_State.background_Y(found) = (Y(i_min - 1) + Y(i_min) + Y(i_min + 1)) * (1.0 / 3.0);
    }
  }
  // Fewer than two points cannot carry a background curve. The message is given here, and the
  // caller clears the lists and flags when it sees the count.
  nb_bg = found;
  if (nb_bg < 2) not_enough_background_points(G);
}

// Collects zero crossings first, then the shoulders of each side, and sorts them together at the
// end. Thresholds come from the curve itself: peaks are measured against the largest swing,
// shoulders against the derivative's noise at the background points.
void new_recherche_de_pics(Graviel_Job& G, const Vec& X, const Vec& Y, const Vec& D1, const Vec& D2, int m,
                           int& nb, int nb_bg) {
  // Height of the derivative's fall around a zero crossing, from the local maximum on the left to
  // the local minimum on the right. For values 1, 4, 2, -3, -5, -2 with i at the 2, it climbs back
  // to 4, goes on to -5 and returns 9.
  auto swing = [&](int i) {
    int a = i;
    while (a - 1 >= 2 && D1(a - 1) > D1(a)) --a;
    int b = i + 1;
    while (b + 1 <= m - 1 && D1(b + 1) < D1(b)) ++b;
    return D1(a) - D1(b);
  };
  // Strict signs on both sides guarantee that D1(i + 1) - D1(i) is not zero, which the
  // interpolation below divides by.
  auto is_maximum = [&](int i) { return D1(i) > 0.0 && D1(i + 1) < 0.0; };
  double R_peak = -1.0E30;
  for (int i = 2; i <= m - 2; ++i)
    if (is_maximum(i)) R_peak = std::max(R_peak, swing(i));
  std::vector<double> pos, inten;
  for (int i = 2; i <= m - 2; ++i) {
    if (!is_maximum(i) || !(swing(i) > R_peak * G.Calc_State.peak_critere)) continue;
    // Linear interpolation of the zero of the derivative, then of the intensity at the same place.
    // With X = 20.00 and 20.02, D1 = 3 and -1, the peak lies at 20.015. Intensities of 100 and 104
    // then give 103.
    const double x0 = X(i) - D1(i) * (X(i + 1) - X(i)) / (D1(i + 1) - D1(i));
    pos.push_back(x0);
    inten.push_back(Y(i) + (Y(i + 1) - Y(i)) * (x0 - X(i)) / (X(i + 1) - X(i)));
  }
  // Noise is the largest spread of the derivative over seven grid points around a background
  // point, where the curve should be flat.
  double R_noise = -1.0E30;
  for (int j = 1; j <= nb_bg; ++j) {
    // Used when no grid point up to m - 3 lies past the background point. Keeping k between 4 and
    // m - 3 holds the window k - 3 to k + 3 inside 1 to m.
    int k = m - 3;
    for (int t = 4; t <= m - 3; ++t)
      if (X(t) > G.Calc_State.background_X(j)) {
        k = t;
        break;
      }
    double lo = D1(k - 3), hi = D1(k - 3);
    for (int t = k - 2; t <= k + 3; ++t) lo = std::min(lo, D1(t)), hi = std::max(hi, D1(t));
    R_noise = std::max(R_noise, hi - lo);
  }
  // Shoulders on the high-X side: a strict seven-point maximum of a negative derivative.
  for (int i = 4; i <= m - 3; ++i) {
    if (!(D1(i) < 0.0 && D1(i - 3) < D1(i - 2) && D1(i - 2) < D1(i - 1) && D1(i - 1) < D1(i) &&
          D1(i) > D1(i + 1) && D1(i + 1) > D1(i + 2) && D1(i + 2) > D1(i + 3)))
      continue;
    // Follows the derivative down to its next minimum. The depth of that drop must exceed the
    // noise level times shoulder_critere, or the turn is taken for noise.
    int k = i;
    while (k + 1 <= m - 2 && D1(k + 1) <= D1(k)) ++k;
    if (!(std::fabs(D1(k) - D1(i)) > R_noise * G.Calc_State.shoulder_critere)) continue;
    // The shoulder is placed where the second derivative reaches its next local minimum, the
    // strongest downward bend. This is a grid point, with no interpolation.
    int s = i;
    while (s + 1 <= m - 2 && D2(s + 1) <= D2(s)) ++s;
    pos.push_back(X(s));
    inten.push_back(Y(s));
  }
  // Shoulders on the low-X side: a strict seven-point minimum of a positive derivative.
  for (int i = 4; i <= m - 3; ++i) {
    if (!(D1(i) > 0.0 && D1(i - 3) > D1(i - 2) && D1(i - 2) > D1(i - 1) && D1(i - 1) > D1(i) &&
          D1(i) < D1(i + 1) && D1(i + 1) < D1(i + 2) && D1(i + 2) < D1(i + 3)))
      continue;
    // Mirror image of the search above: both walks go to lower X, first up to the preceding
    // maximum of the derivative, then to the minimum of the second derivative.
    int k = i;
    while (k - 1 >= 3 && D1(k - 1) >= D1(k)) --k;
    if (!(std::fabs(D1(k) - D1(i)) > R_noise * G.Calc_State.shoulder_critere)) continue;
    int s = i;
    while (s - 1 >= 3 && D2(s - 1) <= D2(s)) --s;
    pos.push_back(X(s));
    inten.push_back(Y(s));
  }
  nb = static_cast<int>(pos.size());
  // The lists are replaced only when too short, so their length can exceed nb.
  if (G.Graviel_Params.position_pic.extent(1) < nb) G.Graviel_Params.position_pic = Vec(nb);
  if (G.Graviel_Params.intensite_pic.extent(1) < nb) G.Graviel_Params.intensite_pic = Vec(nb);
  // Shoulders were appended after the true maxima. The doublet search compares neighbours in the
  // list and relies on this order by position.
  if (nb > 0) classement_par_ordre_croissant(pos.data(), inten.data(), nb);
  for (int k = 1; k <= nb; ++k) G.Graviel_Params.position_pic(k) = pos[k - 1], G.Graviel_Params.intensite_pic(k) = inten[k - 1];
}

// Evaluates a spline through the background points at each peak. background_pic must already have
// room for nb values.
void bruit_de_fond_pic(Graviel_Job& G, int nb, int nb_bg) {
  std::vector<double> y2(nb_bg);
  derivee_seconde(G.Calc_State.background_X.data(), G.Calc_State.background_Y.data(), nb_bg, y2.data());
  for (int k = 1; k <= nb; ++k) {
    if (G.Graviel_Params.position_pic(k) <= G.Calc_State.background_X(1)) {
      // The spline has no support at or below the first background point. The negative value marks
      // the peak, and verif_intensite drops it.
      G.Graviel_Params.background_pic(k) = -1.0;
      continue;
    }
    double v = 0.0;
    splint(G.Calc_State.background_X.data(), G.Calc_State.background_Y.data(), nb_bg, y2.data(), G.Graviel_Params.position_pic(k), v);
    G.Graviel_Params.background_pic(k) = v;
  }
}

// Keeps a peak only if five grid points around it all lie above the background by the fraction
// peak_critere. With 0.1 and a background of 200 the floor is 220, and a single value of 215 is
// enough to reject the peak.
void verif_intensite(Graviel_Job& G, const Vec& X, const Vec& Y, int m, int& nb) {
  std::vector<bool> keep(nb, false);
  for (int k = 1; k <= nb; ++k) {
    if (G.Graviel_Params.background_pic(k) < 0.0) {
      if (G.Calc_State.calc_services.write_results_line)
        G.Calc_State.calc_services.write_results_line("  X= " + fixfmt::F(G.Graviel_Params.position_pic(k), 15, 5) +
                                         " :   >> negative background value !");
      continue;
    }
    // i becomes the first grid point past the peak, so j is the one at or just before it. The
    // limits 4 and m - 1 for i keep j - 2 to j + 2 within 1 to m.
    int i = m - 1;
    for (int t = 4; t <= m - 2; ++t)
      if (X(t) > G.Graviel_Params.position_pic(k)) {
        i = t;
        break;
      }
    const int j = i - 1;
    const double floor = (G.Calc_State.peak_critere + 1.0) * G.Graviel_Params.background_pic(k);
    bool stands_out = true;
    for (int t = j - 2; t <= j + 2; ++t) stands_out = stands_out && Y(t) > floor;
    keep[k - 1] = stands_out;
  }
  compact_peaks(G, keep, nb);
}

// Drops a peak that looks like the K-alpha2 companion of the one before it. Needs peaks sorted by
// position, with their backgrounds filled in.
void search_doublets(Graviel_Job& G, int& nb) {
  if (nb < 2) return;
  // Expected ratio of the two wavelengths for each job type. By Bragg's law, lines from the same
  // planes have sines of theta in this ratio. Entry 0 is only a filler, as the index is clamped to
  // 1 to 5.
  const double ratio[6] = {0.0, 1.0, 1.0025, 1.006, 1.0022, 1.0022};
  const double r = ratio[std::clamp(G.Plot_State.peak_search_jobtyp, 1, 5)];
  std::vector<bool> keep(nb, true);
  for (int k = 2; k <= nb; ++k) {
    const double sin_ratio =
        std::sin(G.Graviel_Params.position_pic(k) * pi / 360.0) / std::sin(G.Graviel_Params.position_pic(k - 1) * pi / 360.0);
    // Heights are compared above background, since a high background would push the ratio of raw
    // intensities towards 1.
    const double h_prev = G.Graviel_Params.intensite_pic(k - 1) - G.Graviel_Params.background_pic(k - 1);
    if (h_prev == 0.0) continue;  // no height to compare with: not a companion
    const double h_ratio = (G.Graviel_Params.intensite_pic(k) - G.Graviel_Params.background_pic(k)) / h_prev;
    // For job type 2, peaks at 40.00 and 40.10 degrees two-theta have a sine ratio of about
    // 1.0024, close to 1.0025. With heights of 1000 and 480 the height ratio is 0.48, so the
    // second is dropped. Removal waits until the loop is over, so each peak is compared with its
    // original neighbour.
    if (std::fabs(sin_ratio - r) < 0.005 && std::fabs(h_ratio - 0.5) < 0.2) keep[k - 1] = false;
  }
  compact_peaks(G, keep, nb);
}

void automatic_search(Graviel_Job& G) {
  free_peak_lists(G);
  free_background_lists(G);
  const int q = G.Plot_State.num_file_on_screen;
  // A current pattern outside the store counts as one of no point: its count would be read out
  // of the store's range. The search then ends with its message on too few points.
  const bool in_store = q >= 1 && q <= G.Graviel_Params.MaxCourbes;
  const int n = in_store ? std::max(0, G.Graviel_Params.nombre_de_points(q)) : 0;
  Vec Xdom(n), Ydom(n);
  int n_dom = 0;
  for (int i = 1; i <= n; ++i)
    if (G.Graviel_Params.X(i, q) >= G.Plot_Driver.borne_inf_x && G.Graviel_Params.X(i, q) <= G.Plot_Driver.borne_sup_x) {
      ++n_dom;
      Xdom(n_dom) = G.Graviel_Params.X(i, q);
      Ydom(n_dom) = G.Graviel_Params.Y(i, q);
    }
  G.Graviel_Params.position_pic = Vec(n_dom);
  G.Graviel_Params.intensite_pic = Vec(n_dom);
  // The number of slices grows with the square root of the number of points: 900 points give 30
  // slices, and so at most 30 background points.
  const int slots = static_cast<int>(std::sqrt(static_cast<double>(n_dom)));
  G.Calc_State.background_X = Vec(slots);
  G.Calc_State.background_Y = Vec(slots);
  // The count is tested first, so Xdom(1) is not read from an empty range. Five points give m = 8,
  // enough for the seven-point windows, and a range of zero width would give a step of 0.
  if (n_dom < 5 || Xdom(n_dom) == Xdom(1)) {  // too few points for the derivative windows
    not_enough_background_points(G);
    too_few_background_points(G);
    return;
  }
  // The spline routines and the slicing need X in increasing order.
  if (G.Plot_State.X_space == 3) classement_par_ordre_croissant(Xdom.data(), Ydom.data(), n_dom);
  Vec Y2(n_dom);
  derivee_seconde(Xdom.data(), Ydom.data(), n_dom, Y2.data());
  // Half the mean spacing of the data. Five points from 10 to 14 give a step of 0.5 and 9 grid
  // points.
  G.Calc_State.step = 0.5 * (Xdom(n_dom) - Xdom(1)) / (n_dom - 1);
  const int n_inter = 2 * n_dom - 1;
  Vec X_inter(n_inter), Y_inter(n_inter);
  for (int i = 1; i <= n_inter - 1; ++i) {
    X_inter(i) = Xdom(1) + (i - 1) * G.Calc_State.step;
    splint(Xdom.data(), Ydom.data(), n_dom, Y2.data(), X_inter(i), Y_inter(i));
  }
  // The last point is copied from the data, so that rounding in the multiplied steps cannot carry
  // it past the end of the range.
  X_inter(n_inter) = Xdom(n_dom);
  Y_inter(n_inter) = Ydom(n_dom);
  // From here on Y2 belongs to the resampled curve and no longer to the data points.
  Y2 = Vec(n_inter);
  derivee_seconde(X_inter.data(), Y_inter.data(), n_inter, Y2.data());
  Vec Y1(n_inter);
  const int m = n_inter - 1;
  derivee_premiere(X_inter.data(), Y_inter.data(), m, Y1.data(), Y2.data());
  // Only Y1 is smoothed here. Y2 had to stay unsmoothed for derivee_premiere, and its own
  // smoothing waits until peaks are really wanted.
  smoothing_proc(Y1.data(), m, G.Plot_State.nb_iter);

  int nb_bg = slots;
  recherche_du_bruit_de_fond(G, Xdom, Ydom, n_dom, Y1, m, nb_bg);
  if (nb_bg < 2) {
    too_few_background_points(G);
    return;
  }
  if (!write_background_file(G, nb_bg, q)) {
    no_search_result(G);
    G.Plot_State.background_search = false;
    return;
  }
  if (G.Calc_State.calc_services.write_background_window) G.Calc_State.calc_services.write_background_window(nb_bg);

  // Background mode ends in this block, after its file is written. On success background_search
  // stays set, because the result pattern now exists.
  if (G.Plot_State.background_search) {
    if (!add_result_pattern(G, G.Calc_State.background_X, G.Calc_State.background_Y, nb_bg)) {
      no_slot_left(G);
      return;
    }
    name_calculated_curve(G, G.Plot_State.Npat, "background");
    set_features(G, G.Plot_State.Npat, 32768, 5, 3.0, 1);
    return;
  }

  smoothing_proc(Y2.data(), m, G.Plot_State.nb_iter);
  new_recherche_de_pics(G, X_inter, Y_inter, Y1, Y2, m, G.Calc_State.nb_peaks, nb_bg);
  if (G.Calc_State.nb_peaks == 0) return no_peak_ending(G);
  // The order of the next steps matters: backgrounds first, then the filter that removes peaks
  // marked negative, then the doublet test, which needs true heights above background.
  G.Graviel_Params.background_pic = Vec(G.Calc_State.nb_peaks);
  bruit_de_fond_pic(G, G.Calc_State.nb_peaks, nb_bg);
  verif_intensite(G, X_inter, Y_inter, m, G.Calc_State.nb_peaks);
  if (G.Plot_State.peak_search_jobtyp != 1) search_doublets(G, G.Calc_State.nb_peaks);
  if (G.Calc_State.nb_peaks == 0) return no_peak_ending(G);

  // The file comes before the pattern, so a failure here leaves no pattern behind and the flags
  // can simply be cleared.
  if (!write_peak_file(G, q)) {
    no_search_result(G);
    G.Plot_State.background_search = false;
    free_background_lists(G);
    return;
  }
  if (!add_result_pattern(G, G.Graviel_Params.position_pic, G.Graviel_Params.intensite_pic, G.Calc_State.nb_peaks)) {
    // Without a free slot the search still goes on: the peaks are in the file, and they are still
    // listed, announced and offered to the fit.
    no_slot_left(G);
  } else {
    G.Graviel_Params.data_file(G.Plot_State.Npat).name =
        (std::string(fixfmt::trim_right(G.Plot_State.data_directory)) + "peak.aps").substr(0, 256);
    G.Graviel_Params.data_file(G.Plot_State.Npat).title = "peaks.aps";
    set_features(G, G.Plot_State.Npat, 32768, 1, 0.0, 4);
  }
  if (G.Calc_State.calc_services.write_peaks_window) G.Calc_State.calc_services.write_peaks_window(G.Calc_State.nb_peaks);
  calc_message(G, fixfmt::I(G.Calc_State.nb_peaks, 3) + " peaks have been found", results_title);
  // Above 100 peaks the start values are not prepared and menu item 612 is greyed. Exactly 100
  // still goes on to the fit.
  if (G.Calc_State.nb_peaks > 100) {
    calc_message(G, "! Number of peaks is greater than 100: automatic fit will not be allowed !",
                 "Graviel Warning !");
    push_kit::Grey_Menu_Item(612, true);
    return;
  }
  // Has to precede the freeing of the background lists, which it reads.
  prepare_fit(G, Xdom, n_dom, nb_bg);
  free_background_lists(G);
  G.Calc_State.selected_points_number = G.Calc_State.nb_peaks;
}

}  // namespace graviel
