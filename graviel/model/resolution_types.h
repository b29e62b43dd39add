// The block of resolution and the types it is made of, without the routines
// (declared in graviel/calc/resolution.h).
#pragma once

#include <string>

#include "graviel/model/data_import_types.h"

namespace graviel {

struct Graviel_Job;

// Shared cells of the pseudo-Voigt relations: the total width H, the Lorentzian width HL and the
// mixing parameter eta, read by feta and fgau.
struct Pseudo_Voigt_Cells {
  double H = 0.0, HL = 0.0, eta = 0.0;
};

// The resolution parameters (kept for the life of the program) and the 2theta ranges of the two
// commands, kept between calls.
struct Resolution_Block {
  int IRESO = 0;
  double my_U = 0.0, my_V = 0.0, my_W = 0.0, my_X = 0.0, my_Y = 0.0, my_Z = 0.0;
  int npts_IRF = 0;  // points of X_IRESO_4, HG_IRESO_4, HL_IRESO_4 (graviel_params.h)
  bool IRF_known = false;
  bool resolution_given = false;  // the settings gave the user's resolution parameters
  double fwhm_tth_min = 0.0, fwhm_tth_max = 0.0;
  double irf_tth_min = 0.0, irf_tth_max = 0.0;
  bool caglioti_IRF = false, NPROF7_IRF = false;  // legend flags of the resolution curves
  Pseudo_Voigt_Cells pv_cells;
};

}  // namespace graviel
