// Conversions between the scattering variables of the plotting program (2theta in degrees, time
// of flight in microseconds, energy in keV, Q = 2 pi/d, d in angstroms, sin theta/lambda and
// 1/d), the single-value helpers (2theta from sin theta, zero shift, d from a calibrated time of
// flight), and the shifts, offsets and Rietveld-plot positions of the drawn curves.
//
// A whole-set conversion rewrites in place the X of every drawn pattern with its own wavelength
// or coefficient, the bounds of the excluded regions (with pattern 1's) and the X limits of the
// plot window, then copies the window to the X extrema. Y, sigY and the point order are never
// touched. A conversion that needs a wavelength or coefficient asks for a missing one first and
// returns at once (wl or coef_p1 left 0) when the user gives none.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

void bragg_get_2theta(double s, double& two_theta);
void decalage_angulaire(Graviel_Job& G, double two_theta, double& shift);
void calcul_tof(Graviel_Job& G, double tof, double& u, double& d);
void multiplication_x(Graviel_Job& G, double f);

void passage_2theta_q(Graviel_Job& G);
void passage_q_2theta(Graviel_Job& G);
void passage_2theta_d(Graviel_Job& G);
void passage_d_2theta(Graviel_Job& G);
void passage_d_q_q_d(Graviel_Job& G);
void passage_q_stl(Graviel_Job& G);
void passage_stl_q(Graviel_Job& G);
void passage_stl_d_d_stl(Graviel_Job& G);
void passage_tof_d(Graviel_Job& G);
void passage_d_tof(Graviel_Job& G);
void passage_energy_q(Graviel_Job& G);
void passage_q_energy(Graviel_Job& G);
void passage_energy_d_d_energy(Graviel_Job& G);

// Staggers the drawn patterns 2..N by (p - 1) delta along "X" or "Y" (any other axis: nothing).
void shift_calc(Graviel_Job& G, const std::string& axis, double delta);
// Moves pattern p by value along "X" or "Y", drawn or not.
void offset_calc(Graviel_Job& G, const std::string& axis, double value, int p);
// Places the difference curve (pattern 3) and the reflection ticks (pattern 4) of a Rietveld plot
// below the observed pattern (1) as it shows in the plot window.
void position_y3y4(Graviel_Job& G);

}  // namespace graviel
