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

}  // namespace tavrel
