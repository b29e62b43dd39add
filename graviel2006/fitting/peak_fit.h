// Peak fitting of graviel-2006: the settings and peak table shared by the fit set-ups and runs,
// the constant-wavelength fit (pseudo-Voigt Ka1/Ka2 doublets with axial-divergence asymmetry on
// a linear background) with its listing _pf.out and resolution table _pf.IRF, and the reader of
// instrumental resolution files (.irf) whose values the set-ups take over.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "optimization/ksx_optimization_lsq.h"
#include "patterns/ksx_diffraction_patterns.h"

namespace graviel2006 {

inline constexpr int Max_Fit_Peaks = 100;

struct Fit_Background_Point {
  double x = 0.0;
  double y = 0.0;
  bool defined = false;
};

struct Peak_Fit_Settings {
  int peak_count = 0;
  int cycles = 30;
  int ratio_flag = 0;
  std::array<int, 2> background_flags{};
  std::array<int, 2> asymmetry_flags{};
  std::array<int, 6> profile_flags{};
  double d_to_tof = 0.0;
  std::array<Fit_Background_Point, 2> background{};
  double S_L = 0.0, D_L = 0.0;
  double lambda1 = 0.0, lambda2 = 0.0, ratio = 0.0;
  // Constant wavelength: U, V, W, Z, Eta0, X; time of flight: alpha, beta, Sig-2, Sig-1, Sig-0, eta.
  std::array<double, 6> profile{};
};

// One record of the fit peak table. Constant wavelength uses position, height, width (the
// FWHM shift), eta_shift and the first four refine flags; time of flight also the alpha and beta
// shifts and six flags (position, intensity, sigma, alpha, beta, eta shifts).
struct Fit_Peak_Record {
  std::string label;  // 10
  double position = 0.0;
  double height = 0.0;
  double width = 0.0;
  double eta_shift = 0.0;
  double alpha_shift = 0.0;
  double beta_shift = 0.0;
  int use = 1;
  std::array<int, 6> refine{1, 1, 1, 0, 0, 0};
  // Marks of the peak search and the fit selection: the peak, and its half-width point
  // (position - FWHM/2, background + half the net height).
  bool marked = false, half_marked = false;
  double mark_x = 0.0, mark_y = 0.0;
};

struct CW_Fit_Output_Options {
  bool irf = false;
  bool ipc = false;
};

inline Peak_Fit_Settings Fit_Settings;
inline std::array<Fit_Peak_Record, Max_Fit_Peaks> Fit_Peak_Table{};
inline CW_Fit_Output_Options CW_Output_Options;
inline KSX_Optimization_LSQ::Lsq_Conditions Fit_Conditions;
inline KSX_Optimization_LSQ::Lsq_State Fit_State;
// Ratio lambda 2 / lambda 1 of the constant-wavelength model.
inline double Fit_Lambda_Ratio = 1.0;
// The reduced chi-square of the last fit.
inline double Fit_Chi2 = 0.0;
// Asked after a fit that did not converge; true continues. When empty the program asks the user
// "Convergence not reached!. Do you want continue?" in a Yes/No box.
inline std::function<bool()> Ask_Continue_Fit;

// Resets the fit state: cycles 30, background points undefined, no peaks, every peak record
// used with position, intensity and width refined, all values and other flags 0.
void Reset_Peak_Fit_Table();

namespace cw_diffraction_pv {
// Blanks the names of Fit_State and names the constant-wavelength vector for nb background
// points and npk peaks.
void set_nampar(int nb, int npk);
// Lays the settings and the used peaks of the table into Fit_State (values, codes, names) with
// two background points, as the set-up does after its checks. Peak intensities are taken from
// the height fields (which hold integrated intensities between set-up and run).
void Lay_CW_Vector();
// The model of the fit: y at abscissa x (2theta) of work point i (1-based) for the free values;
// with derivatives, those of the refined parameters in vector order.
void Fit_CW_Model(int i, double x, double& y, const std::vector<double>& values,
                  std::vector<double>* derivatives);
}  // namespace cw_diffraction_pv

namespace tof_diffraction {
// Names the time-of-flight vector for nb background points and npk peaks.
void set_nampar(int nb, int npk);
// Lays the settings (alpha, beta, Sig-2, Sig-1, Sig-0, eta) and the used peaks (position,
// intensity, sigma, alpha, beta and eta shifts; the sigma shift is the width field) into Fit_State.
void Lay_TOF_Vector();
// The model of the fit at time of flight x: back-to-back exponentials convolved with a
// pseudo-Voigt whose Gaussian variance follows Sig-2 d^4 + Sig-1 d^2 + Sig-0.
void Fit_TOF_Model(int i, double x, double& y, const std::vector<double>& values,
                   std::vector<double>* derivatives);
}  // namespace tof_diffraction

// The set-up dialog of the time-of-flight fit; background and profile cells that cannot be read
// keep the dialog open. status 0 on OK, -1 when refused or cancelled.
void Fit_TOF_Setup(int& status);

// Runs the time-of-flight fit on pattern as Fit_CW_Run does (no resolution table); refused with
// a message when the d-to-TOF coefficient is 0.
void Fit_TOF_Run(const std::string& name, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
                 int& status);

// The set-up dialog of the constant-wavelength fit: shows the settings and the peak table,
// takes back what the user typed and lays the parameter vector. status 0 on OK, -1 when it was
// refused or cancelled.
void Fit_CW_Setup(int& status);

// Runs the constant-wavelength fit on pattern (profile 1 of the store): writes base_pf.out,
// fits, appends resolution rows to base_pf.IRF with the IRF option, sets the calculated profile
// and writes the refined values back. status becomes 1 when nothing could be fitted or a file
// could not be written (the message has then been shown); it is left unchanged otherwise.
void Fit_CW_Run(const std::string& name, KSX_Diffraction_Patterns::Diffraction_Pattern& pattern,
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

// What an instrumental resolution file gave.
struct IRF_Data_Type {
  std::string title;
  int ireso = 0;
  bool jobt = false, prof = false, thrg = false, wave = false, geom = false, cthm = false,
       rkk = false, asym = false, d2tof = false, twoth = false, tofrg = false, d2tot = false,
       sigma = false, gamma = false, alfbe = false, alfbt = false, instrumental = false;
  int job_type = 0;
  int profile_code = 0;
  std::array<double, 3> profile_shapes{};
  std::array<double, 3> range{};
  std::array<double, 3> wave_values{};
  int geometry_code = 0;
  double geometry_value = 0.0;
  double cthm_value = 0.0, rkk_value = 0.0;
  std::array<double, 2> asym_values{};
  std::array<double, 2> d2tof_values{};
  double twoth_value = 0.0;
  std::array<double, 4> d2tot_values{};
  std::array<double, 3> sigma_values{};
  std::array<double, 3> gamma_values{};
  std::array<double, 4> alfbe_values{};
  std::array<double, 4> alfbt_values{};
  int npoints = 0;
  int nrows = 0;
  std::array<std::array<double, 3>, 60> points{};
  int ninstr = 0;
  std::array<std::array<double, 6>, 2> instr{};  // U, V, W, X, Y, Z
};
inline IRF_Data_Type IRF_Data;

// Reads name + ".irf" into IRF_Data; error 0 when read, 1 when the file could not be opened or
// its first line read (the message has then been shown).
void Load_IRF_File(const std::string& name, int& error);

}  // namespace graviel2006
