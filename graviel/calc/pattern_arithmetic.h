// Calculations on the loaded patterns as wholes: their sum, difference and average as the
// calculated curve (slot Npat + 1, announced by sup = 1), the multiplication of a pattern's X and
// Y by two factors, the derivative, the conventional and the Fourier smoothing of the shown
// pattern, the change of wavelength of a 2theta pattern and the normalisation of the selected
// patterns to a given maximum.
#pragma once

#include <string>
#include "graviel/model/pattern_arithmetic_types.h"

namespace graviel {

struct Graviel_Job;

void addition(Graviel_Job& G);
// mode "CMD": from a command file (no dialog, first minus second selected pattern).
void soustraction(Graviel_Job& G, const std::string& mode);
void moyenne(Graviel_Job& G);
void enter_coef(Graviel_Job& G, int p);

void calcul_derivative(Graviel_Job& G);
void calcul_smoothing(Graviel_Job& G);
void calcul_fourier_filtering(Graviel_Job& G);
// Low-pass Fourier filter of y(1..n) with a window of pts points; y has room for nmax values.
void smooft(Graviel_Job& G, double* y, int n, double pts, int nmax);

void change_wave_length(Graviel_Job& G);
void data_normalization(Graviel_Job& G);

// The short file name of pattern p (the label its loader gave it), trimmed.
std::string pattern_name(Graviel_Job& G, int p);
// Names the calculated curve in slot N.
void name_calculated_curve(Graviel_Job& G, int N, const std::string& short_name);

// The text of a value for a dialog field, as the shell's number edit writes it: an integer edit
// of a whole value, else fixed point.
std::string calc_field_text(double v);
// Reads one real in free format from a field; false when the text is not a number.
bool read_real_field(const std::string& text, double& v);

}  // namespace graviel
