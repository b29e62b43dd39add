// The state of the refinement cycle. A block of the refinement job.
#pragma once

#include "tavrel/model/cell_sigmas_types.h"
#include "tavrel/model/cycle_state_types.h"
#include "tavrel/model/integrated_kernels_types.h"
#include "tavrel/model/laue_data_types.h"
#include "tavrel/model/profile_functions_types.h"
#include "tavrel/model/restraint_results_types.h"

namespace tavrel::job {

struct Cycle_Data {
  // ---- tavrel/cycle/background.h ----
  // Per pattern: the points whose background the limit set to 0 (their derivatives are 0 too),
  // and the fixed background without the additional profiles, kept before the first cycle when
  // only the profiles' coefficients are refined (empty otherwise).
  std::vector<std::vector<char>> clipped = std::vector<std::vector<char>>(NPATT + 1);
  std::vector<std::vector<double>> fixed_part = std::vector<std::vector<double>>(NPATT + 1);
  // The segment of the interpolated background found for the previous point, where the search
  // for the next point starts.
  int interp_last = 1;

  // ---- tavrel/cycle/cell_sigmas.h ----
  // The last cell (a, b, c, alpha, beta, gamma) and its standard deviations.
  std::array<double, 6> Last_Cell{};
  std::array<double, 6> Last_Cell_Sigmas{};

  // ---- tavrel/cycle/cycle_state.h ----
  int Cycle_Number = 1;              // 1 in the first cycle
  double Weighted_Residual_Sum = 0.0;  // sum over patterns of W x S(w (yo - yc)^2)
  double Run_First_Chi2 = 0.0;       // chi2 of the first cycle of the run (kept once)
  double Condition_Number = 0.0;     // of the last solved normal matrix
  Normal_Eqs_Work Solve_Work;        // work storage of the solution, kept over the cycles
  Agreement_Work_Arrays Agreement_Work;  // work storage of the agreement factors, kept over the cycles
  // Run flags derived by the run conditions and read by the cycle.
  bool Single_Pattern_Format = true;   // the control file has no NPATT line
  bool Integrated_Present = false;     // some phase has |Irf| = 4
  bool Domains_Present = false;        // some phase has N_Domains /= 0
  bool Convergence_By_Shifts = true;   // Least_Squares_On at the start of Refine_LSQ
  // Per pattern: first and last reflection reaching the point being computed, the points
  // computed in the cycle and the points with Bragg contributions.
  ksx::Array<int, 1> Refl_First = ksx::Array<int, 1>(NPATT), Refl_Last = ksx::Array<int, 1>(NPATT);
  ksx::Array<int, 1> Points_Computed = ksx::Array<int, 1>(NPATT), Bragg_Points = ksx::Array<int, 1>(NPATT);
  // Per pattern: the background is refined / read from a file (set before the first cycle).
  ksx::Array<int, 1> Background_Refined = ksx::Array<int, 1>(NPATT), Background_From_File = ksx::Array<int, 1>(NPATT);  // 0 or 1
  // Bragg R and RF factors of each phase in each pattern (Calc_Phase_Rfactors).
  ksx::Array<double, 2> Phase_Bragg_R = ksx::Array<double, 2>(NPHT, NPATT), Phase_RF = ksx::Array<double, 2>(NPHT, NPATT);
  // Margin factor of the excluded-region test of the phase R factors, per pattern.
  ksx::Array<double, 1> Exclusion_Margin = ksx::Array<double, 1>(NPATT);

  // ---- tavrel/cycle/integrated_kernels.h ----
  // Called by the normal equations of integrated data for every observation used: its position,
  // the calculated sum Y of its cluster and the derivatives G(1..NPAR) of Y (G[0] unused).
  std::function<void(int r, double Y, const std::vector<double>& G)> Int_Observation_Hook;
  // Lines of the Fourier list of a merge (Fou 5), gathered until the last phase is written.
  std::vector<std::string> Fourier_Merge_Lines;
  // Values of the last magnetic domain sum of a reflection of integrated data: I(d) and, with
  // chirality, I'(d), d = 1..N.
  std::array<double, Max_Magnetic_Domains + 1> Domain_I{}, Domain_Ic{};

  // ---- tavrel/cycle/laue_data.h ----
  // ---- Counts and sums of the observations, per phase and pattern ----
  ksx::Array<int, 2> Nref_Obs = ksx::Array<int, 2>(NPHT, NPATT);  // observations stored
  ksx::Array<int, 2> Nobs_Int = ksx::Array<int, 2>(NPHT, NPATT), Nobs_Int_Main = ksx::Array<int, 2>(NPHT, NPATT), Nobs_Int_Sat = ksx::Array<int, 2>(NPHT, NPATT);
  ksx::Array<double, 2> Sum_F2_Obs = ksx::Array<double, 2>(NPHT, NPATT), Sum_F2_Obs_Main = ksx::Array<double, 2>(NPHT, NPATT),
      Sum_F2_Obs_Sat = ksx::Array<double, 2>(NPHT, NPATT);
  ksx::Array<double, 2> Sum_F2w_Obs = ksx::Array<double, 2>(NPHT, NPATT), Sum_F2w_Obs_Main = ksx::Array<double, 2>(NPHT, NPATT),
      Sum_F2w_Obs_Sat = ksx::Array<double, 2>(NPHT, NPATT);
  ksx::Array<double, 2> Sum_F_Obs = ksx::Array<double, 2>(NPHT, NPATT), Sum_F_Obs_Main = ksx::Array<double, 2>(NPHT, NPATT),
      Sum_F_Obs_Sat = ksx::Array<double, 2>(NPHT, NPATT);
  ksx::Array<double, 2> Mean_Variance = ksx::Array<double, 2>(NPHT, NPATT);
  ksx::Array<double, 2> Chi2_Int = ksx::Array<double, 2>(NPHT, NPATT);  // chi2 of the phase's last agreement pass
  ksx::Array<int, 1> Laue_Files_Read = ksx::Array<int, 1>(NPATT);   // logical: the pattern's files were read
  // ---- Unique reference reflections of the Laue phases (L = 1 .. N_Laue_Phases) ----
  std::array<int, NPHT + 1> Laue_Phase_Flag{};
  std::array<int, NPHT + 1> Laue_Ref_Count{};
  int N_Laue_Phases = 0;
  int Max_Laue_Ref = 0, Max_Laue_Count = 0;
  std::vector<Laue_Ref_List> Laue_Refs;  // index L - 1
  // ---- Per-observation listing arrays (index k = 1 .. Laue_Obs_Count) ----
  int Laue_Obs_Count = 0;
  std::vector<double> Laue_Obs_Lambda, Laue_Obs_Flux, Laue_Obs_Eff, Laue_Obs_Ext, Laue_Obs_Abs;
  std::vector<std::array<int, 3>> Laue_Obs_Hkl;
  // ---- Wavelength histogram of the current pattern ----
  std::array<double, 100> Lambda_Bins{};
  std::array<int, 100> Lambda_Histogram{};
  // Points of the fixed histogram spectrum of a pattern (Inc_Spect = 2): wavelengths in
  // Spectrum_Lambda, flux values in BK(1..n, p).
  ksx::Array<int, 1> Spectrum_Points = ksx::Array<int, 1>(NPATT);
  // ---- Run state of the corrections ----
  bool Extinction_Warning_Flag = false;
  std::string Extinction_Warning_Text;  // 120 characters
  // ---- Agreement factors of the integrated data (laue_rfactors.cpp) ----
  // Largest |Dif/sig| of the last pass in mode 0; the final pass lists the observations beyond
  // 0.6 of it in the file of bad reflections.
  double max_dif_sig = 0.0;

  // ---- tavrel/cycle/profile_functions.h ----
  Profile_Context_Type Profile_Context;
  // Mixing parameter eta of the pseudo-Voigt kinds, or the exponent m of the Pearson VII, of the
  // reflection being evaluated, per phase and pattern: Peak_Eta(phase, pattern).
  ksx::Matrix<double> Peak_Eta = ksx::Matrix<double>(NPHT, NPATT);
  // Eta of the right half for code 11, per phase and pattern.
  ksx::Matrix<double> Peak_Eta_Right = ksx::Matrix<double>(NPHT, NPATT);
  // Written by Pearson_VII_Norm, per phase and pattern.
  ksx::Matrix<Pearson_VII_Consts_Type> Pearson_VII_Consts = ksx::Matrix<Pearson_VII_Consts_Type>(NPHT, NPATT);
  Numerical_Profile_Table_Type Numerical_Profile_Table;

  // ---- tavrel/cycle/restraint_results.h ----
  // Restraint_Sums(kind, phase); cleared by Apply_Distance_Restraints for each phase.
  ksx::Array<Restraint_Stats, 2> Restraint_Sums = ksx::Array<Restraint_Stats, 2>(3, NPHT);
  // Sum over the linear restraints of (chi2 / sigma^2) (Vobs - Vcal)^2 (Apply_Linear_Restraints).
  double Linear_Restraint_Sum = 0.0;
};

}  // namespace tavrel::job
