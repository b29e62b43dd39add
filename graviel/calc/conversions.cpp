#include "graviel/calc/conversions.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "graviel/calc/calc_state.h"
#include "graviel/shell/graviel_job.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/plot_state.h"
#include "text/fixed_format.h"

namespace graviel {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 6.283185307179586;
constexpr double four_pi = 12.566370614359172;
constexpr double inv_four_pi = 0.07957747154594767;
// Stored for a d or Q (or a window limit) that cannot be computed from a zero value.
constexpr double no_value = 99.0;

int pattern_count() { return Npat + sup; }
bool drawn(int p) { return trace_pattern(p) != 0; }

// The wavelength (or coefficient) of the lowest-numbered drawn pattern, that of pattern 1 when
// none is drawn.
double first_drawn(const ksx::Array<double, 1>& per_pattern) {
  for (int p = 1; p <= pattern_count(); ++p)
    if (drawn(p)) return per_pattern(p);
  return per_pattern(1);
}

// The smallest wavelength of the patterns when two or more are loaded, else pattern 1's.
double smallest_wavelength() {
  if (Npat < 2) return longueur_d_onde(1);
  double s = longueur_d_onde(1);
  for (int p = 2; p <= pattern_count(); ++p) s = std::min(s, longueur_d_onde(p));
  return s;
}

void convert_points(const std::function<double(double x, int p)>& map) {
  for (int p = 1; p <= pattern_count(); ++p) {
    if (!drawn(p)) continue;
    for (int i = 1; i <= nombre_de_points(p); ++i) X(i, p) = map(X(i, p), p);
  }
}

// Both bounds of every excluded region; a decreasing map takes the new lower bound from the old
// upper one.
void convert_regions(Graviel_Job& G, const std::function<double(double)>& map, bool decreasing) {
  for (int j = 1; j <= G.Plot_Driver.nombre_de_regions_exclues; ++j) {
    const double lo = map(ALOW(j)), hi = map(AHIGH(j));
    ALOW(j) = decreasing ? hi : lo;
    AHIGH(j) = decreasing ? lo : hi;
  }
}

void convert_window(const std::function<double(double)>& map, bool decreasing, bool reorder) {
  const double lo = map(zoom_Xmin), hi = map(zoom_Xmax);
  zoom_Xmin = decreasing ? hi : lo;
  zoom_Xmax = decreasing ? lo : hi;
  if (reorder && zoom_Xmin > zoom_Xmax) std::swap(zoom_Xmin, zoom_Xmax);
}

void end_conversion() {
  Xmini = zoom_Xmin;
  Xmaxi = zoom_Xmax;
}

// Every drawn pattern among 1..count needs a wavelength; false when one stays missing.
bool wavelength_gate(Graviel_Job& G, int count) {
  for (int p = 1; p <= count; ++p) {
    if (!drawn(p)) continue;
    if (longueur_d_onde(p) < eps) {
      if (calc_services.select_longueurdonde) calc_services.select_longueurdonde(p);
      if (G.Calc_State.wl == 0) return false;
    } else {
      G.Calc_State.wl = 1;
    }
  }
  return true;
}

int single_crystal_count(Graviel_Job& G) { return (G.Menu_State.TV_Xtal ? 1 : Npat) + sup; }

// The energy gate: the first drawn pattern is asked its coefficient once, which becomes GLB8.
bool energy_gate(Graviel_Job& G) {
  for (int p = 1; p <= single_crystal_count(G); ++p) {
    if (!drawn(p) || G.Calc_State.coef_p1 != 0) continue;
    if (calc_services.coefficient_passage) calc_services.coefficient_passage(p);
    G.Data_Import.GLB8 = p1(p);
    if (G.Calc_State.coef_p1 == 0) return false;
  }
  return true;
}

double reciprocal(double k, double x) { return std::fabs(x) > eps ? k / x : no_value; }

// d = lambda / (2 sin theta) for a 2theta above 0.1 degree, else 99.
double two_theta_to_d(double lambda, double x) {
  return std::fabs(x) > 0.1 ? lambda / (2.0 * std::sin(x * pi / 360.0)) : no_value;
}

// 2theta from d; a d of zero gives 180 (the sine would be unbounded).
double d_to_two_theta(double lambda, double d) {
  double t = 180.0;
  if (std::fabs(d) > eps) bragg_get_2theta(lambda / (2.0 * d), t);
  return t;
}

// Time-of-flight conversion by factor(k) of each pattern's coefficient k; a pattern without one
// is asked, and a refusal stops (patterns converted before stay converted).
void tof_conversion(Graviel_Job& G, const std::function<double(double k)>& factor) {
  for (int p = 1; p <= pattern_count(); ++p) {
    if (!drawn(p)) continue;
    if (std::fabs(p1(p)) < eps) {
      if (calc_services.coefficient_passage) calc_services.coefficient_passage(p);
      if (G.Calc_State.coef_p1 == 0 || std::fabs(p1(p)) < eps) return;
    }
    G.Calc_State.coef_p1 = 1;  // the coefficient is known, as wl after the wavelength gate
    const double f = factor(p1(p));
    for (int i = 1; i <= nombre_de_points(p); ++i) X(i, p) *= f;
  }
  const double k1 = p1(1), kf = first_drawn(p1);
  if (std::fabs(k1) >= eps) convert_regions(G, [&](double x) { return x * factor(k1); }, false);
  if (std::fabs(kf) >= eps) convert_window([&](double x) { return x * factor(kf); }, false, false);
  end_conversion();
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
  if (tof < 0.1 || std::fabs(z2) < 1.0E-12) return;  // no calibration slope: no d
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
  convert_points([&](double x, int) { return x * f; });
  convert_regions(G, [&](double x) { return x * f; }, false);
  convert_window([&](double x) { return x * f; }, false, false);
  end_conversion();
}

void passage_2theta_q(Graviel_Job& G) {
  if (!wavelength_gate(G, pattern_count())) return;
  auto q = [](double lambda, double x) {
    return x > eps ? four_pi * std::sin(x * pi / 360.0) / lambda : 0.0;
  };
  convert_points([&](double x, int p) { return q(longueur_d_onde(p), x); });
  const double lf = first_drawn(longueur_d_onde);
  if (lf >= eps) {
    convert_regions(G, [&](double x) { return std::max(0.0, q(lf, x)); }, false);
    convert_window([&](double x) { return q(lf, x); }, false, false);
  }
  end_conversion();
}

void passage_q_2theta(Graviel_Job& G) {
  if (!wavelength_gate(G, single_crystal_count(G))) return;
  auto t = [](double lambda, double x) {
    double r = 0.0;
    bragg_get_2theta(lambda * x / four_pi, r);
    return r;
  };
  convert_points([&](double x, int p) { return t(longueur_d_onde(p), x); });
  const double l1 = longueur_d_onde(1), ls = smallest_wavelength();
  convert_regions(G, [&](double x) { return t(l1, x); }, false);
  convert_window([&](double x) { return t(ls, x); }, false, false);
  end_conversion();
}

void passage_2theta_d(Graviel_Job& G) {
  if (!wavelength_gate(G, pattern_count())) return;
  convert_points([&](double x, int p) { return two_theta_to_d(longueur_d_onde(p), x); });
  const double l1 = longueur_d_onde(1), lf = first_drawn(longueur_d_onde);
  // Bounds and limits below 0.1 degree are raised to it first.
  auto bound_d = [](double lambda, double x) {
    return lambda / (2.0 * std::sin(std::max(x, 0.1) * pi / 360.0));
  };
  convert_regions(G, [&](double x) { return bound_d(l1, x); }, true);
  convert_window([&](double x) { return bound_d(lf, x); }, true, true);
  end_conversion();
}

void passage_d_2theta(Graviel_Job& G) {
  if (!wavelength_gate(G, pattern_count())) return;
  convert_points([&](double x, int p) { return d_to_two_theta(longueur_d_onde(p), x); });
  const double l1 = longueur_d_onde(1), ls = smallest_wavelength();
  convert_regions(G, [&](double x) { return d_to_two_theta(l1, x); }, true);
  convert_window([&](double x) { return d_to_two_theta(ls, x < eps ? 0.0 : x); }, true, false);
  end_conversion();
}

void passage_d_q_q_d(Graviel_Job& G) {
  convert_points([&](double x, int) { return reciprocal(two_pi, x); });
  convert_regions(G, [&](double x) { return reciprocal(two_pi, x); }, true);
  convert_window([&](double x) { return reciprocal(two_pi, x < eps ? 0.0 : x); }, true, true);
  end_conversion();
}

void passage_q_stl(Graviel_Job& G) {
  convert_points([&](double x, int) { return x * inv_four_pi; });
  convert_regions(G, [&](double x) { return x * inv_four_pi; }, false);
  convert_window([&](double x) { return x * inv_four_pi; }, false, false);
  end_conversion();
}

void passage_stl_q(Graviel_Job& G) {
  convert_points([&](double x, int) { return four_pi * x; });
  convert_regions(G, [&](double x) { return four_pi * x; }, false);
  convert_window([&](double x) { return four_pi * x; }, false, false);
  end_conversion();
}

void passage_stl_d_d_stl(Graviel_Job& G) {
  auto half_inverse = [](double x) { return x != 0.0 ? 1.0 / (2.0 * x) : no_value; };
  convert_points([&](double x, int) { return half_inverse(x); });
  convert_regions(G, half_inverse, true);
  convert_window(half_inverse, true, true);
  end_conversion();
}

void passage_tof_d(Graviel_Job& G) {
  tof_conversion(G, [](double k) { return 1.0 / k; });
}

void passage_d_tof(Graviel_Job& G) {
  tof_conversion(G, [](double k) { return k; });
}

void passage_energy_q(Graviel_Job& G) {
  if (!energy_gate(G)) return;
  convert_points([&](double x, int p) {
    return std::fabs(p1(p)) >= eps ? two_pi * x * (1.0 / p1(p)) : x;
  });
  const double k1 = p1(1);
  if (std::fabs(k1) >= eps) {
    convert_regions(G, [&](double x) { return x * (two_pi / k1); }, false);
    convert_window([&](double x) { return x * (two_pi / k1); }, false, false);
  }
  end_conversion();
}

void passage_q_energy(Graviel_Job& G) {
  if (!energy_gate(G)) return;
  convert_points([&](double x, int p) { return p1(p) * x / two_pi; });
  const double k1 = p1(1);
  convert_regions(G, [&](double x) { return x * (k1 / two_pi); }, false);
  convert_window([&](double x) { return x * (k1 / two_pi); }, false, false);
  end_conversion();
}

void passage_energy_d_d_energy(Graviel_Job& G) {
  if (!energy_gate(G)) return;
  convert_points([&](double x, int p) { return x > 0.0 ? p1(p) / x : x; });
  const double k1 = p1(1);
  convert_regions(G, [&](double x) { return reciprocal(k1, x); }, true);
  convert_window([&](double x) { return reciprocal(k1, x < eps ? 0.0 : x); }, true, true);
  end_conversion();
}

void shift_calc(const std::string& axis, double delta) {
  const std::string a(fixfmt::trim_right(axis));
  if (a != "X" && a != "Y") return;
  auto& v = a == "X" ? X : Y;
  int k = 1;
  for (int p = 2; p <= pattern_count(); ++p) {
    if (drawn(p))
      for (int i = 1; i <= nombre_de_points(p); ++i) v(i, p) += k * delta;
    ++k;
  }
}

void offset_calc(const std::string& axis, double value, int p) {
  const std::string a(fixfmt::trim_right(axis));
  if (a != "X" && a != "Y") return;
  auto& v = a == "X" ? X : Y;
  for (int i = 1; i <= nombre_de_points(p); ++i) v(i, p) += value;
}

namespace {

bool in_excluded_region(Graviel_Job& G, double x) {
  for (int j = 1; j <= G.Plot_Driver.nombre_de_regions_exclues; ++j)
    if (x >= ALOW(j) && x <= AHIGH(j)) return true;
  return false;
}

}  // namespace

void position_y3y4(Graviel_Job& G) {
  double ymin = 1.0E9, ymax = -1.0E9;
  const int n = nombre_de_points(1);
  for (int i = 1; i <= n; ++i) {
    if (G.Plot_Driver.nombre_de_regions_exclues > 0 && in_excluded_region(G, X(i, 1))) continue;
    if (!(zoom_Xmin < X(i, 1) && X(i, 1) < zoom_Xmax)) continue;
    ymax = std::max(ymax, Y(i, 1));
    ymin = std::min(ymin, Y(i, 1));
  }
  if (ymin > ymax) {  // nothing observed in the window: lay out from the whole pattern
    for (int i = 1; i <= n; ++i) {
      ymax = std::max(ymax, Y(i, 1));
      ymin = std::min(ymin, Y(i, 1));
    }
    if (ymin > ymax) ymin = ymax = 0.0;
  }
  const double range = ymax - ymin;
  G.Calc_State.decalage_difference = ymin - 0.2 * (1.0 + prf_diff_shift * G.Data_Import.n_phases) * range;
  if (MaxCourbes >= 3)
    for (int i = 1; i <= n; ++i) Y(i, 3) = Y(i, 1) - Y(i, 2) + G.Calc_State.decalage_difference;
  if (MaxCourbes < 4) return;
  // Slot 4 of a GRA file or of an XND file without reflections holds the fourth column.
  if ((!G.Menu_State.TV_Xtal && !G.Calc_State.rietveld_gra && !G.Calc_State.rietveld_xnd) || (G.Calc_State.rietveld_xnd && G.Calc_State.XND_hkl_exist)) {
    for (int k = 1; k <= nombre_de_points(4) && k <= H_ref.extent(1); ++k) {
      const int ph = H_ref(k).i_phase;
      Y(k, 4) = ph == 1 ? ymin - range / tics_shift : ymin - tics_interval * ph * range / tics_shift;
    }
  }
}

}  // namespace graviel
