// The routines and types of laue_data_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include <vector>

#include "tavrel/model/laue_data_types.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The list of Laue phase L (1-based).
inline Laue_Ref_List& Laue_List(job::Refinement_Job& J, int L) { return J.Cycle.Laue_Refs[static_cast<std::size_t>(L - 1)]; }
}  // namespace tavrel

namespace tavrel {

// The Laue list index L of a phase with Laue_Phase_Flag set (its rank among those phases).
int Laue_Index(job::Refinement_Job& J, int ph);

// Clears the counts, sums, lists and flags of the previous job (start of the set-up of a job).
void Init_Laue_Data(job::Refinement_Job& J);

// Bottom index - 1 of the block of phase ph in pattern p.
int Laue_Block_Base(job::Refinement_Job& J, int ph, int p);

// Reads the intensity files of pattern p for phase ph (|Irf| = 4, Uni = 10). A line that
// cannot be read ends its file's data; a file that cannot be opened, such a line followed by a
// readable data line, a stored line that cannot be stored or more observations than the arrays
// hold stop the run with the file's name and line.
void Read_Laue_Intensities(job::Refinement_Job& J, int p, int ph);

// The incident spectrum at wavelength lambda of pattern p (x on the pattern's wavelength range,
// x0 that of Lambda_norm, T_n the Chebyshev polynomials). Chebyshev_Sum: S = sum c_n (T_n(x) -
// T_n(x0)), n = 1..N, with dS(n) = T_n(x) - T_n(x0); Flux_Chebyshev: flux = exp(-S) with
// dflux(n) = -flux (T_n(x) - T_n(x0)); Flux_Knots: the flux interpolated between the knots of
// the pattern's spectrum parameters, with the refinement numbers and weights of the two knot
// values (0, 0 for one not refined), ok false and flux 1 outside the knots.
void Chebyshev_Sum(job::Refinement_Job& J, double lambda, int N, int p, const std::vector<double>& c, double& S,
                   std::vector<double>* dS = nullptr);
void Flux_Chebyshev(job::Refinement_Job& J, int p, double lambda, int N, const std::vector<double>& c, double& flux,
                    std::vector<double>* dflux = nullptr);
void Flux_Knots(job::Refinement_Job& J, int p, double lambda, double& flux, int& j1, double& w1, int& j2, double& w2, bool& ok);

// Builds the reference lists of the Laue phases and links every observation to its reference
// reflection (KR), writing the histogram of the observed wavelengths.
void Assign_Laue_Lambda(job::Refinement_Job& J);
void Write_Lambda_Histogram(job::Refinement_Job& J, int p);

// Start of the integrated patterns in the set-up, before the phases read their intensity
// files: the run flags of the cycle, the cleared counts and the fixed spectra of the patterns
// with Uni = 10.
void Start_Laue_Patterns(job::Refinement_Job& J);

// F^2 of one reflection of phase ph; DERIV receives dF^2/dx.
void Calc_Refl_Int_Laue(job::Refinement_Job& J, int p, int i, int ph, int nsym, int nat, int n0, int cen,
                        const std::array<int, 3>& h, const std::array<double, 3>& hr, double s2,
                        double& f2, int v);
// Corr of observation i (Lorentz factor, extinction, incident spectrum, detector efficiency):
// CORR(i, p), and the relative derivatives d ln Corr / dx into DERIV.
void Incident_Spectrum_Interpolate(job::Refinement_Job& J, int p, int i, int ph, const std::array<double, 3>& hr, double s,
                                   double lambda, double f2, int k);

// Scale ratios sum(Iobs) / sum(Icalc) per phase (index 1..Nph of ratio).
void Calc_Int_Scale_Ratio(job::Refinement_Job& J, int p, std::vector<double>& ratio);

// The variance and factor q of the weight of an accepted observation (cycle form).
void Laue_Weight_Terms(job::Refinement_Job& J, int p, int ph, double io, double sigma, double ic, double s, double& v,
                       double& q);

}  // namespace tavrel
