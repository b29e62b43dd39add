// Peak-profile fitting shared by the plotting programs: the settings and peak table of a fit,
// the constant-wavelength model (pseudo-Voigt Ka1/Ka2 doublets with axial-divergence asymmetry
// on a linear background between two points) and the time-of-flight model (back-to-back
// exponentials convolved with a pseudo-Voigt), the parameter vectors they refine through the
// library's Marquardt fit, the run of the cycles and the listing of the starting values.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "optimization/ksx_optimization_lsq.h"
#include "refine_support/ksx_powderprofiles_finger.h"

namespace KSX_Peak_Fitting {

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

namespace cw_diffraction_pv {
// Per-pass quantities of one peak component (Ka1 or Ka2).
struct Component {
  double intensity = 0.0, twoth = 0.0, fwhm = 0.0, eta = 0.0, dtt = 1.0;
  std::array<double, 4> wf{};  // width factors of U, V, W, Z
};

// What the constant-wavelength model keeps from one evaluation to the next: the full vector and
// the peak components of the pass, the background points' range and the switches of the run.
struct CW_Model_State_Type {
  std::vector<double> full;
  int first_peak = 12;
  int doublet = 1;
  std::array<double, 2> bx{};
  std::vector<Component> ka1, ka2;
  bool use_asym = false, use_hps = false;
};
}  // namespace cw_diffraction_pv

namespace tof_diffraction {
// What the time-of-flight model keeps from one evaluation to the next.
struct TOF_Model_State_Type {
  std::vector<double> full;
  std::array<double, 2> bx{};
  std::vector<std::array<double, 4>> var;  // per peak: sigma2, and the factors d^4, d^2, 1
  bool lorentz = false;  // some peak has (or refines) a Lorentzian fraction
};
}  // namespace tof_diffraction

// One fit: its settings and peak table, the least-squares conditions and parameter vector, and
// what the models keep between evaluations. The caller holds it and passes it to every routine
// below, so that two fits into two records keep each one's values.
struct Peak_Fit_Type {
  Peak_Fit_Settings Fit_Settings;
  std::array<Fit_Peak_Record, Max_Fit_Peaks> Fit_Peak_Table{};
  KSX_Optimization_LSQ::Lsq_Conditions Fit_Conditions;
  KSX_Optimization_LSQ::Lsq_State Fit_State;
  // Ratio lambda 2 / lambda 1 of the constant-wavelength model.
  double Fit_Lambda_Ratio = 1.0;
  // The reduced chi-square of the last run.
  double Fit_Chi2 = 0.0;
  cw_diffraction_pv::CW_Model_State_Type cw;
  tof_diffraction::TOF_Model_State_Type tof;
};

// Resets the settings and the peak table of fit: cycles 30, background points undefined, no
// peaks, every peak record used with position, intensity and width refined, all values and other
// flags 0.
void Reset_Peak_Fit_Table(Peak_Fit_Type& fit);

// The used peaks of the table.
int Used_Peak_Count(const Peak_Fit_Type& fit);

// The observations of a run: the points strictly inside the fitted range, their counts, the
// weights 1 / variance (1 where the variance is not positive) and the calculated values.
struct Fit_Work {
  std::vector<double> x, y, w, yc;
  int size() const { return static_cast<int>(x.size()); }
};
Fit_Work Work_Points(const std::vector<double>& x, const std::vector<double>& y,
                     const std::vector<double>& variance, int npts, double x1, double x2);

namespace cw_diffraction_pv {
// Blanks the names of Fit_State and names the constant-wavelength vector for nb background
// points and npk peaks.
void set_nampar(Peak_Fit_Type& fit, int nb, int npk);
// Lays the settings and the used peaks of the table into Fit_State (values, codes, names) with
// two background points, as the set-up does after its checks. Peak intensities are taken from
// the height fields (which hold integrated intensities between set-up and run).
void Lay_CW_Vector(Peak_Fit_Type& fit);
// The model of the fit: y at abscissa x (2theta) of work point i (1-based) for the free values;
// with derivatives, those of the refined parameters in vector order.
void Fit_CW_Model(Peak_Fit_Type& fit, int i, double x, double& y, const std::vector<double>& values,
                  std::vector<double>* derivatives);
// Readies the model for a run of the vector in Fit_State: the range of the background points,
// the count of refined values and the asymmetry switches.
void Prepare_CW_Run(Peak_Fit_Type& fit);
// The Marquardt cycles (written to unit lun) on the work points, asking ask_continue after a
// fit that did not converge; then the model once more at the final values into work.yc, so that
// the widths of the peaks are theirs.
void Run_CW_Cycles(Peak_Fit_Type& fit, Fit_Work& work, int lun, const std::function<bool()>& ask_continue);
// The FWHM and eta of the Ka1 component of used peak k (0-based) at the last evaluation.
void Peak_Shape(const Peak_Fit_Type& fit, int k, double& fwhm, double& eta);
// The refined values back into the settings and the peak table (the next starting values).
void Store_CW_Results(Peak_Fit_Type& fit);
// The starting values of the run in the listing layout; subtitle is the second heading line.
void Write_CW_Listing(const Peak_Fit_Type& fit, int u, const std::string& title, const std::string& subtitle, int npk);
}  // namespace cw_diffraction_pv

namespace tof_diffraction {
// Names the time-of-flight vector for nb background points and npk peaks.
void set_nampar(Peak_Fit_Type& fit, int nb, int npk);
// Lays the settings (alpha, beta, Sig-2, Sig-1, Sig-0, eta) and the used peaks (position,
// intensity, sigma, alpha, beta and eta shifts; the sigma shift is the width field) into Fit_State.
void Lay_TOF_Vector(Peak_Fit_Type& fit);
// The model of the fit at time of flight x: back-to-back exponentials convolved with a
// pseudo-Voigt whose Gaussian variance follows Sig-2 d^4 + Sig-1 d^2 + Sig-0.
void Fit_TOF_Model(Peak_Fit_Type& fit, int i, double x, double& y, const std::vector<double>& values,
                   std::vector<double>* derivatives);
void Prepare_TOF_Run(Peak_Fit_Type& fit);
void Run_TOF_Cycles(Peak_Fit_Type& fit, Fit_Work& work, int lun, const std::function<bool()>& ask_continue);
// The FWHM of the Gaussian part (2.35482 times the root of the variance with its shift) and the
// eta of used peak k (0-based) at the values in Fit_State.
void Peak_Shape(const Peak_Fit_Type& fit, int k, double& fwhm, double& eta);
void Store_TOF_Results(Peak_Fit_Type& fit);
void Write_TOF_Listing(const Peak_Fit_Type& fit, int u, const std::string& title, const std::string& subtitle, int npk);
}  // namespace tof_diffraction

}  // namespace KSX_Peak_Fitting
