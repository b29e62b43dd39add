// The block of index_inputs and the types it is made of, without the routines
// (declared in graviel/links/index_inputs.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

// The values of the DICVOL06 dialog, kept from use to use.
struct Dicvol_Values {
  int N = 0, ITYPE = 0, JC = 0, JT = 0, JH = 0, JO = 0, JM = 0, JTR = 0;
  double AMAX = 25.0, BMAX = 25.0, CMAX = 25.0, VOLMIN = 0.0, VOLMAX = 2500.0, BEMIN = 90.0, BEMAX = 125.0;
  double WAVE = 1.540598, POIMOL = 0.0, DENS = 0.0, DELDEN = 0.0, EPS = 0.0, FOM = 10.0;
  int N_IMP = 0, ZERO_search = 0, ZERO_refinement = 0, DV06_option = 0;
};

struct Index_Inputs_Block {
  // The TREOR choice and the zero shifts of the ITO and McMaille inputs, kept from use to use.
  int treor_choice = 0;
  double ito_zero = 0.0, mcmaille_zero = 0.0;
  std::optional<Dicvol_Values> dicvol;  // set at the first DICVOL06 dialog
  double no_wave = 0.0;  // the wavelength the dialogs show and set when no pattern is on screen
  bool logical_info = false;  // the result of the last copy of the search background (not reported)
};

inline constexpr int Dicvol_Dialog = 3473;

inline constexpr int Treor_Dialog = 3474;

inline constexpr int Ito_Dialog = 3475;

inline constexpr int Mcmaille_Dialog = 3476;

}  // namespace graviel
