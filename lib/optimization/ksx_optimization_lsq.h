// KSX_Optimization_LSQ: least-squares fitting of a model with adjustable parameters. The
// Levenberg-Marquardt minimisers (analytic or forward-difference Jacobian) with their drivers on
// the parameter records, and the Marquardt curvature-matrix fitting of weighted observations,
// with standard deviations, correlations and listings.
//
// Parameters have a full index i = 1..np in Lsq_State (element i is pv[i-1]); the free ones
// (code != 0), taken in increasing i, have a compact index j = 1..npvar, by which the
// minimisers, Lsq_Free_Names and the two matrices are addressed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "math/ksx_array.h"

namespace KSX_Optimization_LSQ {

inline constexpr int Lsq_Max_Par = 1500;

// How to fit and how it went.
struct Lsq_Conditions {
  bool constr = false;   // Marquardt: box constraints on the relative change of a parameter
  bool reached = false;  // the last fit met its convergence test
  int corrmax = 50;      // correlations above this (per cent) are listed
  int nfev = 0;
  int njev = 0;
  int icyc = 0;    // Marquardt: cycles; Levenberg-Marquardt: maximum function evaluations
  int npvar = 0;   // number of free parameters
  int iw = 0;      // 1: weights replaced by 1/yc at every derivative pass (Marquardt)
  int nprint = 0;  // Levenberg-Marquardt print interval
  double tol = 0.0;
  double percent = 0.0;  // box-constraint limit in per cent
};

// The parameters: values, standard deviations, derivatives, refinement codes and names.
struct Lsq_State {
  int np = 0;
  std::vector<double> pv = std::vector<double>(Lsq_Max_Par);
  std::vector<double> spv = std::vector<double>(Lsq_Max_Par);
  std::vector<double> dpv = std::vector<double>(Lsq_Max_Par);
  std::vector<int> code = std::vector<int>(Lsq_Max_Par);
  std::vector<std::string> nampar = std::vector<std::string>(Lsq_Max_Par);  // 40 characters
};

// Observations of marquardt_fit_v2 (element i is x[i-1]).
struct Lsq_Data {
  int nobs = 0;
  int nobs_alloc = 0;  // kept for the record layout; not read by the module
  std::vector<double> x, y, sw, yc;
};

// Module data of the last fit, one instance in the program, shared by every driver and listing
// (single-threaded: one fit at a time, and its listing before the next fit starts).
// Names of the free parameters by compact index (25 characters).
inline std::vector<std::string> Lsq_Free_Names = std::vector<std::string>(Lsq_Max_Par);
// Curvature and correlation matrices, Lsq_Max_Par x Lsq_Max_Par, given their size by the first
// fit (Allocate_Lsq_Matrices); only the leading npvar x npvar block is meaningful.
inline ksx::Matrix<double> Lsq_Curvature;
inline ksx::Matrix<double> Lsq_Correlation;
// Marquardt family: free values and deviations (compact), new values and shifts (full index),
// and the working copy of the state that curfit_v2 hands to the model.
inline std::vector<double> Lsq_Free_Values = std::vector<double>(Lsq_Max_Par);
inline std::vector<double> Lsq_Free_Sigmas = std::vector<double>(Lsq_Max_Par);
inline std::vector<double> Lsq_New_Values = std::vector<double>(Lsq_Max_Par);
inline std::vector<double> Lsq_Shifts = std::vector<double>(Lsq_Max_Par);
inline Lsq_State Lsq_Work_State;

inline bool Lsq_Error = false;
inline std::string Lsq_Error_Text;

// Gives the two matrices their full size (done by every driver).
void Allocate_Lsq_Matrices();

// ---- Levenberg-Marquardt core ----

// Residuals (iflag 1) or Jacobian (iflag 2, fjac(i, j) = d fvec(i) / d x(j)) at x; iflag 0 is
// the print call. A negative iflag set by the function stops the minimisation.
using Lmder_Fcn = std::function<void(int m, int n, const std::vector<double>& x,
                                     std::vector<double>& fvec, ksx::Matrix<double>& fjac,
                                     int& iflag)>;
// Residuals at x for iflag 1 and 2 (2: the evaluations of the difference Jacobian); 0 prints.
using Lmdif_Fcn = std::function<void(int m, int n, const std::vector<double>& x,
                                     std::vector<double>& fvec, int& iflag)>;

// Machine precision of the stopping tests and of the difference step (2^-23), and the smallest
// positive magnitude of lmpar (2^-126).
inline constexpr double Lsq_Epsmch = 1.1920928955078125e-07;
inline constexpr double Lsq_Dwarf = 1.1754943508222875e-38;

// Results of lmder and lmdif beyond the published 0..8 (negative: set by the model function):
// residuals at the starting point, or a Jacobian, that hold a NaN or an infinity. A trial point
// whose residuals are not finite is a step that failed: the step bound shrinks and x stays.
inline constexpr int Lsq_Info_Residuals_Not_Finite = 9;
inline constexpr int Lsq_Info_Jacobian_Not_Finite = 10;

// x, fvec and the work vectors hold n and m elements (they are given those sizes when smaller);
// fjac is m x n. ipvt holds the pivot columns, 1-based. Mode 2 (caller's scale factors) cannot
// pass factors through this interface and is taken as mode 1.
void lmder(const Lmder_Fcn& fcn, int m, int n, std::vector<double>& x, std::vector<double>& fvec,
           ksx::Matrix<double>& fjac, double ftol, double xtol, double gtol, int maxfev, int mode,
           double factor, int nprint, int& info, int& nfev, int& njev, std::vector<int>& ipvt);
void lmdif(const Lmdif_Fcn& fcn, int m, int n, std::vector<double>& x, std::vector<double>& fvec,
           double ftol, double xtol, double gtol, int maxfev, double epsfcn, int mode,
           double factor, int nprint, int& info, int& nfev, ksx::Matrix<double>& fjac,
           std::vector<int>& ipvt);
// r is n x n (upper triangle of R in; the strict lower triangle receives S).
void lmpar(int n, ksx::Matrix<double>& r, const std::vector<int>& ipvt,
           const std::vector<double>& diag, const std::vector<double>& qtb, double delta,
           double& par, std::vector<double>& x, std::vector<double>& sdiag);
void qrfac(int m, int n, ksx::Matrix<double>& a, bool pivot, std::vector<int>& ipvt,
           std::vector<double>& rdiag, std::vector<double>& acnorm);
void qrsolv(int n, ksx::Matrix<double>& r, const std::vector<int>& ipvt,
            const std::vector<double>& diag, const std::vector<double>& qtb,
            std::vector<double>& x, std::vector<double>& sdiag);
void fdjac2(const Lmdif_Fcn& fcn, int m, int n, std::vector<double>& x,
            const std::vector<double>& fvec, ksx::Matrix<double>& fjac, int& iflag,
            double epsfcn);

// ---- Levenberg-Marquardt drivers ----

// Fit the free parameters of vs; chi2 = |fvec|^2 / max(1, m - n) (the norm itself when it is
// 1e5 or more). infout receives one message line; residuals, when given, the final residuals.
void lm_der(const Lmder_Fcn& model, int m, Lsq_Conditions& c, Lsq_State& vs, double& chi2,
            bool unused, std::string& infout, std::vector<double>* residuals = nullptr);
void lm_dif(const Lmdif_Fcn& model, int m, Lsq_Conditions& c, Lsq_State& vs, double& chi2,
            std::string& infout, std::vector<double>* residuals = nullptr);
// Correlations above corrmax and the final parameter list of the last fit, to unit lun;
// Lsq_Correlation is turned into per cent.
void info_lsq_lm(double chi2, int lun, const Lsq_Conditions& c, const Lsq_State& vs);
void lmder1(const Lmder_Fcn& fcn, int m, int n, std::vector<double>& x, std::vector<double>& fvec,
            ksx::Matrix<double>& fjac, double tol, int nprint, int& info, std::vector<int>& ipvt);
void lmdif1(const Lmdif_Fcn& fcn, int m, int n, std::vector<double>& x, std::vector<double>& fvec,
            double tol, int nprint, int& info, std::vector<int>& ipvt);

// ---- Marquardt fitting ----

// Model of marquardt_fit_v1 for observation i (called for i = 1..nobs in order): ycalc at xv for
// the free values (compact order); with derivatives, also d ycalc / d values(j) for j = 1..npvar.
using Marquardt_Model_V1 = std::function<void(int i, double xv, double& ycalc,
                                              const std::vector<double>& values,
                                              std::vector<double>* derivatives)>;
// Model of marquardt_fit_v2: ycalc at xv for state.pv; with want_derivatives, also
// state.dpv(i) = d ycalc / d pv(i) for every free parameter i.
using Marquardt_Model_V2 = std::function<void(int i, double xv, double& ycalc, Lsq_State& state,
                                              std::optional<bool> want_derivatives)>;

// Weighted sum of squares divided by dof.
double fchisq(int dof, int nobs, const std::vector<double>& y, const std::vector<double>& w,
              const std::vector<double>& yc);
// Sets back the free parameters whose change exceeds percent per cent of their value.
// The parameters set back get their new value and shift reset and "-*" after their name in
// Lsq_Free_Names.
void box_constraints(std::vector<double>& values, std::vector<double>& sigmas, bool& fixed,
                     const Lsq_Conditions& c, const Lsq_State& vs);

// One Marquardt cycle; ifail 0 done, 1 no improvement, 2 singular matrix. The matrices (and, for
// curfit_v2, the new values and shifts) are left in the module data.
void curfit_v1(const Marquardt_Model_V1& model, const std::vector<double>& x,
               const std::vector<double>& y, std::vector<double>& w, int nobs,
               const Lsq_Conditions& c, std::vector<double>& values, std::vector<double>& sigmas,
               double& lambda, std::vector<double>& yc, double& chi2, int& ifail, int& ntrials);
void curfit_v2(const Marquardt_Model_V2& model, Lsq_Data& d, const Lsq_Conditions& c,
               Lsq_State& vs, double& lambda, double& chi2, int& ifail, int& ntrials);

// Whole fits, listed on unit lun; text, when given, receives one line per cycle (it is given
// icyc + 1 lines when shorter).
void marquardt_fit_v1(const Marquardt_Model_V1& model, const std::vector<double>& x,
                      const std::vector<double>& y, std::vector<double>& w,
                      std::vector<double>& yc, int nobs, Lsq_Conditions& c, Lsq_State& vs,
                      int lun, double& chi2, std::vector<std::string>* text = nullptr);
void marquardt_fit_v2(const Marquardt_Model_V2& model, Lsq_Data& d, Lsq_Conditions& c,
                      Lsq_State& vs, int lun, double& chi2,
                      std::vector<std::string>* text = nullptr);

// ---- Fit listings ----

// Parameter table of cycle k (vs holds the old values; the names, shifts and new values are the
// module's).
void output_cyc(int k, int lun, double chi2, const Lsq_State& vs);
// Final listing of a Marquardt fit; with write_curve, also the file LM_fit.xy in the working
// folder. The last argument is accepted and not used.
void info_lsq_output(double chi2, double lambda, int nobs, const std::vector<double>& x,
                     const std::vector<double>& y, const std::vector<double>& yc,
                     const std::vector<double>& w, int lun, const Lsq_Conditions& c,
                     const Lsq_State& vs, std::optional<bool> write_curve = std::nullopt,
                     std::optional<bool> unused = std::nullopt);

}  // namespace KSX_Optimization_LSQ
