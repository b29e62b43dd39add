// Peak fitting of graviel-2006: the fit set-ups and runs on the library's peak-fitting core (the
// constant-wavelength pseudo-Voigt Ka1/Ka2 doublets and the time-of-flight peaks), with the
// listing _pf.out and resolution table _pf.IRF, and the reader of instrumental resolution files
// (.irf) whose values the set-ups take over.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <type_traits>

#include "optimization/ksx_optimization_lsq.h"
#include "peak_fitting/ksx_peak_fitting.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "graviel2006/model/peak_fit_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The set-up dialog of the time-of-flight fit; background and profile cells that cannot be read
// keep the dialog open. status 0 on OK, -1 when refused or cancelled.
void Fit_TOF_Setup(Graviel2006_Job& G, int& status);

// Runs the time-of-flight fit on pattern as Fit_CW_Run does (no resolution table); refused with
// a message when the d-to-TOF coefficient is 0.
void Fit_TOF_Run(Graviel2006_Job& G, const std::string& name, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                 int& status);

// The set-up dialog of the constant-wavelength fit: shows the settings and the peak table,
// takes back what the user typed and lays the parameter vector. status 0 on OK, -1 when it was
// refused or cancelled.
void Fit_CW_Setup(Graviel2006_Job& G, int& status);

// Runs the constant-wavelength fit on pattern (profile 1 of the store): writes base_pf.out,
// fits, appends resolution rows to base_pf.IRF with the IRF option, sets the calculated profile
// and writes the refined values back. status becomes 1 when nothing could be fitted or a file
// could not be written (the message has then been shown); it is left unchanged otherwise.
void Fit_CW_Run(Graviel2006_Job& G, const std::string& name, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                int& status);

// The base name of a fit's files: name cut before its last "." when it stands at position 2 or
// later, else the whole trimmed name.
std::string Fit_Base_Name(const std::string& name);

// Root of f between a and b by Brent's method; bracketed is false when f(a) and f(b) have the
// same strict sign (the search runs all the same). Returns the last estimate.
double Brent_Root(const std::function<double(double)>& f, double a, double b, double tolerance,
                  bool& bracketed);
double TCH_Eta_Residual(double q, double eta_target);
double TCH_FWHM_Residual(double hg, double h_target, double hl);

// Reads name + ".irf" into IRF_Data; error 0 when read, 1 when the file could not be opened or
// its first line read (the message has then been shown).
void Load_IRF_File(Graviel2006_Job& G, const std::string& name, int& error);

}  // namespace graviel2006
