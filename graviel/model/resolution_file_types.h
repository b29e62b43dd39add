// The block of resolution_file and the types it is made of, without the routines
// (declared in graviel/calc/resolution_file.h).
#pragma once

#include <string>

#include "graviel/model/data_import_types.h"
#include "graviel/model/settings_types.h"

namespace graviel {

struct Graviel_Job;

// A keyword line's text and whether it was read.
struct Irf_Text {
  std::string text;
  bool read = false;
};

// What the last reads found (kept until the next read or the end of the program).
struct Irf_Values {
  Irf_Text JOBT, THRG, CTHM, RKK, GEOM, PROF, TOFRG, D2TOF, TWOTH;
  bool ASYM_read = false;
  double S_L = 0.0, D_L = 0.0;
  double Dtt1 = 0.0;  // the D2TOF number
  double Sig2 = 0.0, Sig1 = 0.0, Sig0 = 0.0;
  double Gamma2 = 0.0, Gamma1 = 0.0, Gamma0 = 0.0;
  double Alpha0 = 0.0, Beta0 = 0.0, Alpha1 = 0.0, Beta1 = 0.0;
  double ALFBT[4] = {0.0, 0.0, 0.0, 0.0};
  bool WAVE_read = false;
};

// The fit's time-of-flight start values taken from the file.
struct Irf_Tof_Fit {
  double Dtt1 = 0.0, Sig2 = 0.0, Sig1 = 0.0, Sig0 = 0.0;
};

// The resolution file chosen, what its last read found and the reader's choices kept between reads.
struct Resolution_File_Block {
  Irf_Values irf_values;
  std::string irf_file_name;  // the resolution file chosen last
  bool irf_ok = false;        // the last read (or read_wave) succeeded
  int IRF_IRESO_window = 0;   // the information window (0 when none)
  Irf_Tof_Fit irf_tof_fit;
  bool show_window = false;  // the caller's last "yes" / "no"
};

}  // namespace graviel
