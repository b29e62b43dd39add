// The settings file graviel.set: the reader's sections that start-up needs (window placement,
// log and sigma options, shifts and tick rows, curve styles, file types, default formats of the
// command line, screen colours, default wavelength) with their defaults when a section is
// absent, and the sigma arrays it creates.
#pragma once

namespace graviel {

struct Graviel_Job;

// The settings' options, shifts and offsets, default formats, excluded-region colour and
// default wavelengths (a resolution file's WAVE line sets the wavelengths too).
struct Settings_Block {
  bool help_file = false;
  bool pcr_history = false, locked_cursor = false, peak_search_write_d = false;
  bool peak_search_write_2t = false;
  double shift_x = 0.0, shift_y = 0.0, offset_x = 0.0, offset_y = 0.0;
  int default_pattern_format = 1, default_raw_format = 56, default_profile_format = 101;
  int excluded_region_color = 192 + 256 * 192 + 65536 * 192;
  double default_wavelength = 1.540598;  // from the settings file's wavelength section
  double lambda2_default = 1.54439, lambda_ratio = 0.5;
};

// Reads graviel_file_setup (report: start-up, which may show messages).
void read_graviel_set(Graviel_Job& G, bool report);

}  // namespace graviel
