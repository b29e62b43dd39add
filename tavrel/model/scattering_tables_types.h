// Scattering tables of a run: per pattern, the chemical species the atoms of all phases scatter
// as, with the numbers the structure-factor kernels need for that pattern's radiation, and the
// species of every atom.
//
// Set_Scattering_Tables is called once for every phase of every pattern (phases in ascending
// order within a pattern) after the library's element, X-ray form-factor, anomalous-dispersion
// and magnetic form-factor tables are built; it lists the species it enters on the listing
// (unit 7) and stops the run (Program_Stop) when a code is not found or a 17th species would
// be needed. Every entered species has all 60 values cleared first, so a neutron species never
// carries coefficients of an earlier run.
#pragma once

#include <array>
#include <string>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"
#include "tavrel/model/file_opening_types.h"

namespace tavrel {

inline constexpr int N_SPE = 16;   // species of one pattern
inline constexpr int N_FORM = 60;  // values of one species

// The 15 codes of user-supplied objects: 1-8 nuclear or X-ray objects, 9 MPOL, 10-15 multipoles.
inline const std::array<std::string, 15> Object_Codes = {"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                         "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                         "QUAD", "HXAP", "OCTU", "DISP", "MULT"};

// pattern p, phase n, nat atoms of the phase, nsc = |Nsc(p)|, wave_index the column (1..5) of
// the anomalous-dispersion table, jtyp = |Jtyp(n, p)| (1 or 3 neutrons, 4 electrons, others
// X-rays).
void Set_Scattering_Tables(int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
// Completes additional factor k of pattern p (type 2) from the X-ray table; stops when absent.
void Check_Scattering_Coeffs(int k, int pattern);
// Tabulated species k of pattern p at abscissa x (2000 sin(theta)/lambda); f keeps its value
// when the abscissae are not ascending.
void Interp_FormFactor_Table(int pattern, double x, int k, double& f);
// Scattering factor f (with f') and f'' of species k of pattern p at s2 = (sin(theta)/lambda)^2:
// tabulated or from the Gaussian coefficients; k outside 1..N_SPE is the unit scatterer. With
// electrons set, an electron-diffraction phase (|Jtyp| = 4) converts the X-ray factor.
void species_scattering_factor(int p, int phase, int k, double s2, double& f, double& fpp,
                               bool electrons);

}  // namespace tavrel
