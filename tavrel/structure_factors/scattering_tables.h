// The routines and types of scattering_tables_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/scattering_tables_types.h"
#include "tavrel/file_opening.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// pattern p, phase n, nat atoms of the phase, nsc = |Nsc(p)|, wave_index the column (1..5) of
// the anomalous-dispersion table, jtyp = |Jtyp(n, p)| (1 or 3 neutrons, 4 electrons, others
// X-rays).
void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
// Completes additional factor k of pattern p (type 2) from the X-ray table; stops when absent.
void Check_Scattering_Coeffs(job::Refinement_Job& J, int k, int pattern);
// Tabulated species k of pattern p at abscissa x (2000 sin(theta)/lambda); f keeps its value
// when the abscissae are not ascending.
void Interp_FormFactor_Table(job::Refinement_Job& J, int pattern, double x, int k, double& f);
// Scattering factor f (with f') and f'' of species k of pattern p at s2 = (sin(theta)/lambda)^2:
// tabulated or from the Gaussian coefficients; k outside 1..N_SPE is the unit scatterer. With
// electrons set, an electron-diffraction phase (|Jtyp| = 4) converts the X-ray factor.
void species_scattering_factor(job::Refinement_Job& J, int p, int phase, int k, double s2, double& f, double& fpp,
                               bool electrons);

}  // namespace tavrel
