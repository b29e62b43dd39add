// The instrumental resolution file (.irf) of the refinement program, as the plotting program
// reads it: its choice (file and kind of resolution function), the reading of the lines it
// needs (constant-wavelength keywords and the line of U V W X Y Z, time-of-flight keywords up
// to END, or the table of 2theta, HG, HL) and the window that lists what was found.
//
// The first line is the title. Every line is left-adjusted; keywords are matched case-sensitively
// at the start; lines beginning with "!" or "#" are comments. Reading errors show a message
// naming the file and the line, clear irf_ok and keep what was read before them.
#pragma once

#include <string>

#include "graviel/import/data_import.h"
#include "graviel/shell/settings.h"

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

// Commands 625 (tag "calc": the resolution curves follow for IRESO 1, -1, 4, 8) and the fit
// dialogs (tag "fit"): file, kind, read with its window.
void select_irf_file(Graviel_Job& G, const std::string& tag);
// Reads irf_file_name for the current IRESO; show "yes" / "no" (any other text keeps the last
// choice) tells whether the window is shown at the end.
void read_irf_file(Graviel_Job& G, const std::string& show);
// One to three numbers: the two wavelengths and their ratio (the settings' default_wavelength,
// lambda2_default, lambda_ratio); sets irf_ok.
void read_wave(Graviel_Job& G, const std::string& text);
// The information window of the last read.
void write_irf_info(Graviel_Job& G);

}  // namespace graviel
