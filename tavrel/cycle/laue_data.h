// Laue and monochromatic integrated-intensity data (patterns with Uni = 10): the observations'
// counts and sums per phase and pattern, the unique reference reflections of every Laue phase,
// the per-observation listing arrays and the wavelength histogram, and the operations that read,
// assign, calculate and rate these observations.
//
// Storage of the observations: in pattern p the observations of phase ph occupy the reflection
// arrays at indices base+1 .. base+Nref_Obs(ph, p), base = max(0, MaxREFLX - sum of Nref_Obs(q, p)
// over q <= ph); the first observation read is at the top of the block.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/control_data/control_data.h"

namespace tavrel {

// ---- Counts and sums of the observations, per phase and pattern ----
inline ksx::Array<int, 2> Nref_Obs(NPHT, NPATT);  // observations stored
inline ksx::Array<int, 2> Nobs_Int(NPHT, NPATT), Nobs_Int_Main(NPHT, NPATT), Nobs_Int_Sat(NPHT, NPATT);
inline ksx::Array<double, 2> Sum_F2_Obs(NPHT, NPATT), Sum_F2_Obs_Main(NPHT, NPATT),
    Sum_F2_Obs_Sat(NPHT, NPATT);
inline ksx::Array<double, 2> Sum_F2w_Obs(NPHT, NPATT), Sum_F2w_Obs_Main(NPHT, NPATT),
    Sum_F2w_Obs_Sat(NPHT, NPATT);
inline ksx::Array<double, 2> Sum_F_Obs(NPHT, NPATT), Sum_F_Obs_Main(NPHT, NPATT),
    Sum_F_Obs_Sat(NPHT, NPATT);
inline ksx::Array<double, 2> Mean_Variance(NPHT, NPATT);
inline ksx::Array<double, 2> Chi2_Int(NPHT, NPATT);  // chi2 of the phase's last agreement pass
inline ksx::Array<int, 1> Laue_Files_Read(NPATT);   // logical: the pattern's files were read

// ---- Unique reference reflections of the Laue phases (L = 1 .. N_Laue_Phases) ----
inline std::array<int, NPHT + 1> Laue_Phase_Flag{};
inline std::array<int, NPHT + 1> Laue_Ref_Count{};
inline int N_Laue_Phases = 0;
inline int Max_Laue_Ref = 0, Max_Laue_Count = 0;
struct Laue_Ref_List {
  std::vector<std::array<int, 3>> Hkl;
  std::vector<int> Ivk;
  std::vector<double> Stl;      // ascending
  std::vector<char> Measured;   // logical
  std::vector<double> F2calc;
};
inline std::vector<Laue_Ref_List> Laue_Refs;  // index L - 1
// The Laue list index L of a phase with Laue_Phase_Flag set (its rank among those phases).
int Laue_Index(int ph);
// The list of Laue phase L (1-based).
inline Laue_Ref_List& Laue_List(int L) { return Laue_Refs[static_cast<std::size_t>(L - 1)]; }

// ---- Per-observation listing arrays (index k = 1 .. Laue_Obs_Count) ----
inline int Laue_Obs_Count = 0;
inline std::vector<double> Laue_Obs_Lambda, Laue_Obs_Flux, Laue_Obs_Eff, Laue_Obs_Ext, Laue_Obs_Abs;
inline std::vector<std::array<int, 3>> Laue_Obs_Hkl;

// ---- Wavelength histogram of the current pattern ----
inline std::array<double, 100> Lambda_Bins{};
inline std::array<int, 100> Lambda_Histogram{};
inline constexpr const char* Lambda_Histogram_File = "exp_wavelength_histogram.dat";

// Points of the fixed histogram spectrum of a pattern (Inc_Spect = 2): wavelengths in
// Spectrum_Lambda, flux values in BK(1..n, p).
inline ksx::Array<int, 1> Spectrum_Points(NPATT);

// ---- Run state of the corrections ----
inline bool Extinction_Warning_Flag = false;
inline std::string Extinction_Warning_Text;  // 120 characters

// Clears the counts, sums, lists and flags of the previous job (start of the set-up of a job).
void Init_Laue_Data();

// Bottom index - 1 of the block of phase ph in pattern p.
int Laue_Block_Base(int ph, int p);

// Reads the intensity files of pattern p for phase ph (|Irf| = 4, Uni = 10). A file that
// cannot be opened, a data line that cannot be read, an observation with zero sigma or more
// observations than the arrays hold stop the run with the file's name and line.
void Read_Laue_Intensities(int p, int ph);

// Builds the reference lists of the Laue phases and links every observation to its reference
// reflection (KR), writing the histogram of the observed wavelengths.
void Assign_Laue_Lambda();
void Write_Lambda_Histogram(int p);

// Set-up stage of the integrated patterns: the run flags of the cycle, the files of every
// phase with |Irf| = 4 in a pattern with Uni = 10, and the assignment to wavelengths.
void Prepare_Laue_Patterns();

// F^2 of one reflection of phase ph; DERIV receives dF^2/dx.
void Calc_Refl_Int_Laue(int p, int i, int ph, int nsym, int nat, int n0, int cen,
                        const std::array<int, 3>& h, const std::array<double, 3>& hr, double s2,
                        double& f2, int v);
// Corr of observation i (Lorentz factor, extinction, incident spectrum, detector efficiency):
// CORR(i, p), and the relative derivatives d ln Corr / dx into DERIV.
void Incident_Spectrum_Interpolate(int p, int i, int ph, const std::array<double, 3>& hr, double s,
                                   double lambda, double f2, int k);

// Scale ratios sum(Iobs) / sum(Icalc) per phase (index 1..Nph of ratio).
void Calc_Int_Scale_Ratio(int p, std::vector<double>& ratio);

// The variance and factor q of the weight of an accepted observation (cycle form).
void Laue_Weight_Terms(int p, int ph, double io, double sigma, double ic, double s, double& v,
                       double& q);

}  // namespace tavrel
