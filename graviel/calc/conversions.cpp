#include "graviel/calc/conversions.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "graviel/base/graviel_params.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"

namespace graviel {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 6.283185307179586;
constexpr double four_pi = 12.566370614359172;
constexpr double inv_four_pi = 0.07957747154594767;
// Stored for a d or Q (or a window limit) that cannot be computed from a zero value.
constexpr double no_value = 99.0;

int pattern_count(graviel::Graviel_Job& G) { return G.Plot_State.Npat + G.Plot_State.sup; }
bool drawn(graviel::Graviel_Job& G, int p) { return G.Graviel_Params.trace_pattern(p) != 0; }

// The wavelength (or coefficient) of the lowest-numbered drawn pattern, that of pattern 1 when
// none is drawn.
double first_drawn(graviel::Graviel_Job& G, const ksx::Array<double, 1>& per_pattern) {
  for (int p = 1; p <= pattern_count(G); ++p)
    if (drawn(G, p)) return per_pattern(p);
  return per_pattern(1);
}

// The smallest wavelength of the patterns when two or more are loaded, else pattern 1's.
double smallest_wavelength(graviel::Graviel_Job& G) {
  if (G.Plot_State.Npat < 2) return G.Graviel_Params.longueur_d_onde(1);
  double s = G.Graviel_Params.longueur_d_onde(1);
  for (int p = 2; p <= pattern_count(G); ++p) s = std::min(s, G.Graviel_Params.longueur_d_onde(p));
  return s;
}

void convert_points(graviel::Graviel_Job& G, const std::function<double(double x, int p)>& map) {
  for (int p = 1; p <= pattern_count(G); ++p) {
    if (!drawn(G, p)) continue;
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) G.Graviel_Params.X(i, p) = map(G.Graviel_Params.X(i, p), p);
  }
}

// Both bounds of every excluded region; a decreasing map takes the new lower bound from the old
// upper one.
void convert_regions(Graviel_Job& G, const std::function<double(double)>& map, bool decreasing) {
  for (int j = 1; j <= G.Plot_Driver.nombre_de_regions_exclues; ++j) {
    const double lo = map(G.Graviel_Params.ALOW(j)), hi = map(G.Graviel_Params.AHIGH(j));
    G.Graviel_Params.ALOW(j) = decreasing ? hi : lo;
    G.Graviel_Params.AHIGH(j) = decreasing ? lo : hi;
  }
}

void convert_window(graviel::Graviel_Job& G, const std::function<double(double)>& map, bool decreasing, bool reorder) {
  const double lo = map(G.Plot_State.zoom_Xmin), hi = map(G.Plot_State.zoom_Xmax);
  G.Plot_State.zoom_Xmin = decreasing ? hi : lo;
  G.Plot_State.zoom_Xmax = decreasing ? lo : hi;
  if (reorder && G.Plot_State.zoom_Xmin > G.Plot_State.zoom_Xmax) std::swap(G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax);
}

void end_conversion(graviel::Graviel_Job& G) {
  G.Plot_State.Xmini = G.Plot_State.zoom_Xmin;
  G.Plot_State.Xmaxi = G.Plot_State.zoom_Xmax;
}

// Every drawn pattern among 1..count needs a wavelength; false when one stays missing.
bool wavelength_gate(Graviel_Job& G, int count) {
  for (int p = 1; p <= count; ++p) {
    if (!drawn(G, p)) continue;
    if (G.Graviel_Params.longueur_d_onde(p) < G.Plot_State.eps) {
      if (G.Calc_State.calc_services.select_longueurdonde) G.Calc_State.calc_services.select_longueurdonde(p);
      if (G.Calc_State.wl == 0) return false;
    } else {
      G.Calc_State.wl = 1;
    }
  }
  return true;
}

int single_crystal_count(Graviel_Job& G) { return (G.Data_Import.single_crystal_prf ? 1 : G.Plot_State.Npat) + G.Plot_State.sup; }

// The energy gate: the first drawn pattern is asked its coefficient once, which becomes GLB8.
bool energy_gate(Graviel_Job& G) {
  for (int p = 1; p <= single_crystal_count(G); ++p) {
    if (!drawn(G, p) || G.Calc_State.coef_p1 != 0) continue;
    if (G.Calc_State.calc_services.coefficient_passage) G.Calc_State.calc_services.coefficient_passage(p);
    G.Data_Import.GLB8 = G.Graviel_Params.p1(p);
    if (G.Calc_State.coef_p1 == 0) return false;
  }
  return true;
}

// k/x for a point above eps in magnitude, else 99.
double reciprocal(graviel::Graviel_Job& G, double k, double x) { return std::fabs(x) > G.Plot_State.eps ? k / x : no_value; }
// k/x for a region bound or window limit; 99 for one of exactly zero, which k/0 would make
// unbounded (a division by zero).
double bound_reciprocal(double k, double x) { return x != 0.0 ? k / x : no_value; }

// d = lambda / (2 sin theta) for a 2theta above 0.1 degree, else 99.
double two_theta_to_d(double lambda, double x) {
  return std::fabs(x) > 0.1 ? lambda / (2.0 * std::sin(x * pi / 360.0)) : no_value;
}

// 2theta from d; a d of zero gives 180 (the sine would be unbounded).
double d_to_two_theta(graviel::Graviel_Job& G, double lambda, double d) {
  double t = 180.0;
  if (std::fabs(d) > G.Plot_State.eps) bragg_get_2theta(lambda / (2.0 * d), t);
  return t;
}

// Time-of-flight conversion by factor(k) of each pattern's coefficient k; a pattern without one
// is asked, and a refusal stops (patterns converted before stay converted).
// window maps a window limit by the coefficient kf (divided by it towards d).
void tof_conversion(Graviel_Job& G, const std::function<double(double k)>& factor,
                    const std::function<double(double x, double k)>& window) {
  for (int p = 1; p <= pattern_count(G); ++p) {
    if (!drawn(G, p)) continue;
    if (std::fabs(G.Graviel_Params.p1(p)) < G.Plot_State.eps) {
      if (G.Calc_State.calc_services.coefficient_passage) G.Calc_State.calc_services.coefficient_passage(p);
      // A pattern still without a coefficient after the question (the dialog could not be
      // shown, the flag standing from a pattern before) stops too: multiplied by 1/0 its values
      // would all be unbounded (a division by zero).
      if (G.Calc_State.coef_p1 == 0 || std::fabs(G.Graviel_Params.p1(p)) < G.Plot_State.eps) return;
    }
    // The coefficient is known (read with the file or given before): mark it, as the wavelength
    // gate sets wl, so that a pattern whose coefficient came with its file is converted instead
    // of stopping the conversion with nothing done and no dialog shown (the X-space command
    // would fail every time without a word).
    G.Calc_State.coef_p1 = 1;
    const double f = factor(G.Graviel_Params.p1(p));
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) G.Graviel_Params.X(i, p) *= f;
  }
  // Without a coefficient of pattern 1 (or of the first drawn pattern) the regions (or the
  // window) stay as they are: divided by 0 they would be unbounded, multiplied by it all at 0
  // (a division by zero, garbage values).
  const double k1 = G.Graviel_Params.p1(1), kf = first_drawn(G, G.Graviel_Params.p1);
  if (std::fabs(k1) >= G.Plot_State.eps) convert_regions(G, [&](double x) { return x * factor(k1); }, false);
  if (std::fabs(kf) >= G.Plot_State.eps) convert_window(G, [&](double x) { return window(x, kf); }, false, false);
  end_conversion(G);
}

}  // namespace

void bragg_get_2theta(double s, double& two_theta) {
  if (s * s >= 1.0) {
    two_theta = 180.0;
    return;
  }
  two_theta = 2.0 * std::atan2(s, std::sqrt(1.0 - s * s)) * 180.0 / pi;
}

void decalage_angulaire(Graviel_Job& G, double two_theta, double& shift) {
  shift = G.Data_Import.GLB1 + G.Data_Import.GLB8 * std::cos(two_theta * pi / 360.0) + G.Data_Import.GLB9 * std::sin(two_theta * pi / 180.0);
}

void calcul_tof(Graviel_Job& G, double tof, double& u, double& d) {
  const double z1 = G.Data_Import.GLB1, z2 = G.Data_Import.GLB8, z3 = G.Data_Import.GLB9;
  u = 0.0;
  d = 0.0;
  if (tof < 0.1) return;
  // A slope whose square is 0 (0 itself, or one so small that its square underflows) would divide
  // r by zero, and d with it: no d.
  if (z2 * z2 == 0.0) return;
  const double r = z3 / (z2 * z2);
  if (std::fabs(r) <= 1.0E-4) {
    u = tof - z1;
  } else {
    const double disc = 1.0 - 4.0 * r * (z1 - tof);
    if (disc < 0.0) return;  // no real d for this time of flight
    const double s = std::sqrt(disc);
    const double t_minus = (-1.0 - s) / (2.0 * r);
    const double t_plus = (z1 - tof) / (r * t_minus);
    u = t_plus > 0.0 ? t_plus : t_minus;
  }
  d = u / z2;
}

void multiplication_x(Graviel_Job& G, double f) {
  convert_points(G, [&](double x, int) { return x * f; });
  convert_regions(G, [&](double x) { return x * f; }, false);
  convert_window(G, [&](double x) { return x * f; }, false, false);
  end_conversion(G);
}

void passage_2theta_q(Graviel_Job& G) {
  if (!wavelength_gate(G, pattern_count(G))) return;
  auto q = [&G](double lambda, double x) {
    return x > G.Plot_State.eps ? four_pi * std::sin(x * pi / 360.0) / lambda : 0.0;
  };
  convert_points(G, [&](double x, int p) { return q(G.Graviel_Params.longueur_d_onde(p), x); });
  // With no drawn pattern the reference is pattern 1's wavelength; without one the regions and
  // the window stay as they are: divided by a wavelength of 0 they would be unbounded (a division
  // by zero).
  const double lf = first_drawn(G, G.Graviel_Params.longueur_d_onde);
  if (lf >= G.Plot_State.eps) {
    convert_regions(G, [&](double x) { return std::max(0.0, q(lf, x)); }, false);
    convert_window(G, [&](double x) { return q(lf, x); }, false, false);
  }
  end_conversion(G);
}

void passage_q_2theta(Graviel_Job& G) {
  if (!wavelength_gate(G, single_crystal_count(G))) return;
  auto t = [](double lambda, double x) {
    double r = 0.0;
    bragg_get_2theta(lambda * x / four_pi, r);
    return r;
  };
  convert_points(G, [&](double x, int p) { return t(G.Graviel_Params.longueur_d_onde(p), x); });
  const double l1 = G.Graviel_Params.longueur_d_onde(1), ls = smallest_wavelength(G);
  convert_regions(G, [&](double x) { return t(l1, x); }, false);
  convert_window(G, [&](double x) { return t(ls, x); }, false, false);
  end_conversion(G);
}

void passage_2theta_d(Graviel_Job& G) {
  if (!wavelength_gate(G, pattern_count(G))) return;
  convert_points(G, [&](double x, int p) { return two_theta_to_d(G.Graviel_Params.longueur_d_onde(p), x); });
  const double l1 = G.Graviel_Params.longueur_d_onde(1), lf = first_drawn(G, G.Graviel_Params.longueur_d_onde);
  // Bounds and limits below 0.1 degree are raised to it first.
  auto bound_d = [](double lambda, double x) {
    return lambda / (2.0 * std::sin(std::max(x, 0.1) * pi / 360.0));
  };
  convert_regions(G, [&](double x) { return bound_d(l1, x); }, true);
  convert_window(G, [&](double x) { return bound_d(lf, x); }, true, true);
  end_conversion(G);
}

void passage_d_2theta(Graviel_Job& G) {
  if (!wavelength_gate(G, pattern_count(G))) return;
  convert_points(G, [&](double x, int p) { return d_to_two_theta(G, G.Graviel_Params.longueur_d_onde(p), x); });
  const double l1 = G.Graviel_Params.longueur_d_onde(1), ls = smallest_wavelength(G);
  convert_regions(G, [&](double x) { return d_to_two_theta(G, l1, x); }, true);
  convert_window(G, [&](double x) { return d_to_two_theta(G, ls, x < G.Plot_State.eps ? 0.0 : x); }, true, false);
  end_conversion(G);
}

void passage_d_q_q_d(Graviel_Job& G) {
  convert_points(G, [&](double x, int) { return reciprocal(G, two_pi, x); });
  convert_regions(G, [&](double x) { return bound_reciprocal(two_pi, x); }, true);
  convert_window(G, [&](double x) { return bound_reciprocal(two_pi, x < G.Plot_State.eps ? 0.0 : x); }, true, true);
  end_conversion(G);
}

void passage_q_stl(Graviel_Job& G) {
  convert_points(G, [&](double x, int) { return x * inv_four_pi; });
  convert_regions(G, [&](double x) { return x * inv_four_pi; }, false);
  convert_window(G, [&](double x) { return x * inv_four_pi; }, false, false);
  end_conversion(G);
}

void passage_stl_q(Graviel_Job& G) {
  convert_points(G, [&](double x, int) { return four_pi * x; });
  convert_regions(G, [&](double x) { return four_pi * x; }, false);
  convert_window(G, [&](double x) { return four_pi * x; }, false, false);
  end_conversion(G);
}

void passage_stl_d_d_stl(Graviel_Job& G) {
  // 99 for a value of zero: a region bound of 0 would be unbounded (a division by zero).
  auto half_inverse = [](double x) { return x != 0.0 ? 1.0 / (2.0 * x) : no_value; };
  convert_points(G, [&](double x, int) { return half_inverse(x); });
  convert_regions(G, half_inverse, true);
  convert_window(G, half_inverse, true, true);
  end_conversion(G);
}

void passage_tof_d(Graviel_Job& G) {
  tof_conversion(G, [](double k) { return 1.0 / k; }, [](double x, double k) { return x / k; });
}

void passage_d_tof(Graviel_Job& G) {
  tof_conversion(G, [](double k) { return k; }, [](double x, double k) { return x * k; });
}

void passage_energy_q(Graviel_Job& G) {
  if (!energy_gate(G)) return;
  // Only the first drawn pattern is asked its coefficient: a further one without it keeps its
  // values, which 1/0 would make unbounded (a division by zero); so do the regions and window
  // without pattern 1's.
  convert_points(G, [&](double x, int p) {
    return std::fabs(G.Graviel_Params.p1(p)) >= G.Plot_State.eps ? two_pi * x * (1.0 / G.Graviel_Params.p1(p)) : x;
  });
  const double k1 = G.Graviel_Params.p1(1);
  if (std::fabs(k1) >= G.Plot_State.eps) {
    convert_regions(G, [&](double x) { return x * (two_pi / k1); }, false);
    convert_window(G, [&](double x) { return x * (two_pi / k1); }, false, false);
  }
  end_conversion(G);
}

void passage_q_energy(Graviel_Job& G) {
  if (!energy_gate(G)) return;
  convert_points(G, [&](double x, int p) { return G.Graviel_Params.p1(p) * x / two_pi; });
  const double k1 = G.Graviel_Params.p1(1);
  convert_regions(G, [&](double x) { return x * (k1 / two_pi); }, false);
  convert_window(G, [&](double x) { return x * (k1 / two_pi); }, false, false);
  end_conversion(G);
}

void passage_energy_d_d_energy(Graviel_Job& G) {
  if (!energy_gate(G)) return;
  convert_points(G, [&](double x, int p) { return x > 0.0 ? G.Graviel_Params.p1(p) / x : x; });
  const double k1 = G.Graviel_Params.p1(1);
  convert_regions(G, [&](double x) { return bound_reciprocal(k1, x); }, true);
  convert_window(G, [&](double x) { return bound_reciprocal(k1, x < G.Plot_State.eps ? 0.0 : x); }, true, true);
  end_conversion(G);
}

void shift_calc(Graviel_Job& G, const std::string& axis, double delta) {
  const std::string a(fixfmt::trim_right(axis));
  if (a != "X" && a != "Y") return;
  auto& v = a == "X" ? G.Graviel_Params.X : G.Graviel_Params.Y;
  int k = 1;
  for (int p = 2; p <= pattern_count(G); ++p) {
    if (drawn(G, p))
      for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) v(i, p) += k * delta;
    ++k;
  }
}

void offset_calc(Graviel_Job& G, const std::string& axis, double value, int p) {
  const std::string a(fixfmt::trim_right(axis));
  if (a != "X" && a != "Y") return;
  auto& v = a == "X" ? G.Graviel_Params.X : G.Graviel_Params.Y;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) v(i, p) += value;
}

namespace {

bool in_excluded_region(Graviel_Job& G, double x) {
  for (int j = 1; j <= G.Plot_Driver.nombre_de_regions_exclues; ++j)
    if (x >= G.Graviel_Params.ALOW(j) && x <= G.Graviel_Params.AHIGH(j)) return true;
  return false;
}

}  // namespace

void position_y3y4(Graviel_Job& G) {
  double ymin = 1.0E9, ymax = -1.0E9;
  const int n = G.Graviel_Params.nombre_de_points(1);
  for (int i = 1; i <= n; ++i) {
    if (G.Plot_Driver.nombre_de_regions_exclues > 0 && in_excluded_region(G, G.Graviel_Params.X(i, 1))) continue;
    if (!(G.Plot_State.zoom_Xmin < G.Graviel_Params.X(i, 1) && G.Graviel_Params.X(i, 1) < G.Plot_State.zoom_Xmax)) continue;
    ymax = std::max(ymax, G.Graviel_Params.Y(i, 1));
    ymin = std::min(ymin, G.Graviel_Params.Y(i, 1));
  }
  if (ymin > ymax) {  // nothing observed in the window: lay out from the whole pattern
    for (int i = 1; i <= n; ++i) {
      ymax = std::max(ymax, G.Graviel_Params.Y(i, 1));
      ymin = std::min(ymin, G.Graviel_Params.Y(i, 1));
    }
    if (ymin > ymax) ymin = ymax = 0.0;
  }
  const double range = ymax - ymin;
  G.Calc_State.decalage_difference = ymin - 0.2 * (1.0 + G.Plot_State.prf_diff_shift * G.Data_Import.n_phases) * range;
  if (G.Graviel_Params.MaxCourbes >= 3)
    for (int i = 1; i <= n; ++i) G.Graviel_Params.Y(i, 3) = G.Graviel_Params.Y(i, 1) - G.Graviel_Params.Y(i, 2) + G.Calc_State.decalage_difference;
  if (G.Graviel_Params.MaxCourbes < 4) return;
  // Slot 4 of a GRA file or of an XND file without reflections holds the file's fourth column,
  // not ticks: its Y are left as read. Tick heights there would replace a loaded curve with
  // values taken from reflection records that file does not have (a plainly wrong curve).
  if ((!G.Data_Import.single_crystal_prf && !G.Calc_State.rietveld_gra && !G.Calc_State.rietveld_xnd) || (G.Calc_State.rietveld_xnd && G.Calc_State.XND_hkl_exist)) {
    // Ticks beyond the reflection records have no phase to read (a read out of range).
    for (int k = 1; k <= G.Graviel_Params.nombre_de_points(4) && k <= G.Graviel_Params.H_ref.extent(1); ++k) {
      const int ph = G.Graviel_Params.H_ref(k).i_phase;
      G.Graviel_Params.Y(k, 4) = ph == 1 ? ymin - range / G.Plot_State.tics_shift : ymin - G.Plot_State.tics_interval * ph * range / G.Plot_State.tics_shift;
    }
  }
}

}  // namespace graviel
