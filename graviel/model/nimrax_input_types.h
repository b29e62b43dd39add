// The block of nimrax_input and the types it is made of, without the routines
// (declared in graviel/links/nimrax_input.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

struct Nimrax_Input {
  // The 80 is a width that std::string does not enforce, so code filling the title must keep to
  // it.
  std::string title;  // 80
  int Nobser = 0;
  double TOL = 0.0;
  int Nsol = 0, Idat = 0, Ind = 0, K_VT = 0;
  double a = 0.0, b = 0.0, c = 0.0, alpha = 0.0, beta = 0.0, gamma = 0.0, Wavelength = 0.0;
  int IAmax = 0, IBmax = 0, ICmax = 0, NTRIALS = 0, CSYSTEM = 0;
  double delta_A = 0.0, delta_B = 0.0, delta_C = 0.0, delta_ALFA = 0.0, delta_BETA = 0.0, delta_GAMMA = 0.0;
  int Lattice_Type = 0, Harmonics = 0;
  int IAXE = 0, IXY = 0, IZ0 = 0, IYZ = 0, IX0 = 0, IXZ = 0, IY0 = 0, ICOND = 0;
  // The three upper bounds are the only non-zero defaults here: a fresh input spans 0 to 1 on each
  // axis, while its cell and wavelength are still 0.
  double Kx_min = 0.0, Kx_max = 1.0, Ky_min = 0.0, Ky_max = 1.0, Kz_min = 0.0, Kz_max = 1.0;
  int ndiv_a = 0, ndiv_b = 0, ndiv_c = 0;
  double R_admis = 0.0;
  std::string heading;  // 80
};

struct Nimrax_Input_Block {
  Nimrax_Input nimrax_module;
};

// Numbers 3473 to 3476 are taken by the index_inputs dialogs, so this run cannot grow past 3472.
inline constexpr int Nimrax_Dialog = 3470;

inline constexpr int Nimrax_Kvt0_Dialog = 3471;

inline constexpr int Nimrax_Kvt1_Dialog = 3472;

}  // namespace graviel
