// Profile fitting of the plotting program (commands 612, 614 and 615) on the library's
// peak-fitting core: single and multiple peaks of constant-wavelength (pseudo-Voigt Ka1/Ka2
// doublets) and time-of-flight data (back-to-back exponentials with a pseudo-Voigt), started
// from peaks picked with the mouse, from the automatic peak search or from a .PIK/.NEW file.
//
// A fit writes, beside the file it started from (the .PIK file, else the data file), BASE_pf.out
// (the starting values and the cycles), BASE.CVX (the fitted range: observed, calculated,
// difference and background, and the fitted peaks with their intensities, FWHM and eta, the
// layout that the profile readers read back as format 100; its first two lines name the data
// file and its format, for the reload) and BASE.NEW (the .PIK layout holding
// the refined values, to fit again from); the CVX file is then shown.
//
// .PIK/.NEW layout, one keyword a line (blank lines and lines beginning with "!" are comments):
//   TITLE text                    DATA data-file name          FORMAT data format
//   JOB CW | TOF                  CYCLES n
//   WAVE lambda1 lambda2 ratio ratio-flag            (constant wavelength)
//   ASYM S_L flag D_L flag                           (constant wavelength)
//   D2TOF d-to-TOF coefficient                       (time of flight)
//   PROFILE six values, each followed by its flag    (U V W Z Eta0 X, or alpha beta Sig-2 Sig-1 Sig-0 eta)
//   BACKGROUND x1 y1 flag1 x2 y2 flag2
//   PEAKS n, then n lines: constant wavelength position intensity FWHM-shift eta-shift and four
//     flags; time of flight position intensity sigma2-shift alpha-shift beta-shift eta-shift and
//     six flags.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "graviel/model/corvek_types.h"
#include "peak_fitting/ksx_peak_fitting.h"

namespace graviel {

struct Graviel_Job;

// Reads a .PIK/.NEW file into the fit settings and table; "" when read, else the message naming
// the file and the line.
std::string Read_PIK_File(Graviel_Job& G, const std::string& name, Pik_Header& header);
// Writes the fit settings and table in the .PIK layout through a temporary file; "" or the
// message " => Error writing file: NAME (reason)".
std::string Write_PIK_File(Graviel_Job& G, const std::string& name, const Pik_Header& header);
// Writes the lines to name through a temporary file renamed into place; "" or the message
// " => Error writing file: NAME (reason)".
std::string write_fit_file(Graviel_Job& G, const std::string& name, const std::vector<std::string>& lines);

// The constant-wavelength fit (commands 612 and 614): with fit_from_pik from a chosen .PIK/.NEW
// file, with peak_search from the peaks found, with corvek_again from the last fit's values,
// else from the mouse selection; sets Npat, nb_pattern_to_plot and sup_file.
void cwl_corvek_procedure(Graviel_Job& G, const std::string& text, int mode);
// The same for time-of-flight data (commands 612 and 615).
void tof_corvek_procedure(Graviel_Job& G);

// Fits pattern p with the settings and peak table laid before and writes base_pf.out, base.CVX
// and base.NEW; the CVX file is then shown. A batch run asks nothing (a fit that has not
// converged ends with its cycles) and keeps the patterns shown. "" or the message of the failure.
std::string run_peak_fit(Graviel_Job& G, bool tof, const Pik_Header& h, const std::string& data, const std::string& base, int p,
                         bool batch);

// The automatic fit of one peak (kind "") or of one K-alpha1/K-alpha2 doublet of an anode ("CU",
// "MO", "CO", "FE": the two wavelengths of the anode, the intensity ratio 0.5) in the displayed X
// range of the current pattern, its result shown; a failure is shown in a box. The command-mode
// kinds "CMD", "CMD_CU", "CMD_MO", "CMD_CO", "CMD_FE" fit between zoom_Xmin and zoom_Xmax, show no
// box and keep the patterns. "" or the message of the failure.
std::string fit_single_peak_procedure(Graviel_Job& G, const std::string& kind);

// The start of the fit's peak selection by mouse (612 without peaks to start from): the other
// pointer modes off, no point taken, the prompt in the status bar, the plot drawn again.
void start_mouse_selection(Graviel_Job& G);
// Mouse handlers of the fit's peak selection (installed while corvek_calcul is set): a left
// click takes the left background point, the next ones the peaks (their tops), a right click the
// right background point, ends the selection and fits.
void cwl_corvek_proc(Graviel_Job& G, int event, double fx, double fy);
void tof_corvek_proc(Graviel_Job& G, int event, double fx, double fy);

}  // namespace graviel

namespace graviel {
// Commands 614 (constant wavelength) and 615 (time of flight): a fit from a .PIK/.NEW file after
// the reset of the program.
void fit_from_pik_command(Graviel_Job& G, bool tof);
}  // namespace graviel
