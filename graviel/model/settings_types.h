// The block of settings and the types it is made of, without the routines
// (the reader is declared in graviel/shell/settings_reader.h).
#pragma once

namespace graviel {

struct Graviel_Job;

// The settings' options, shifts and offsets, default formats, excluded-region colour and
// default wavelengths (a resolution file's WAVE line sets the wavelengths too).
struct Settings_Block {
  bool help_file = false;
  // pcr_history (keep a history of the control files run) is PCR_history to the refinement run
  // and the dispatcher; peak_search_write_d (the d-spacing after a found peak's position) is
  // show_peak_d to the reflection labels.
  bool pcr_history = false, locked_cursor = false, peak_search_write_d = false;
  bool peak_search_write_2t = false;
  double shift_x = 0.0, shift_y = 0.0, offset_x = 0.0, offset_y = 0.0;
  int my_PAT_default_format = 1, my_RAW_data_default_format = 56, my_PROF_default_format = 101;
  int excluded_region_color = 192 + 256 * 192 + 65536 * 192;
  double alpha1 = 1.540598;  // from the settings file's wavelength section
  double alpha2 = 1.54439, ratio_I = 0.5;
  double wavelength_4 = 0.0;  // the fourth value of that line, kept as given
};

}  // namespace graviel
