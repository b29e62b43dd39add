// The block of pattern_readers and the types it is made of, without the routines
// (declared in graviel/import/pattern_readers.h).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

// The fitted peaks of a profile-fit (.CVX) file.
struct Cvx_Peak {
  double intensity = 0.0, fwhm = 0.0, eta = 0.0;
};

struct Pattern_Readers_Block {
  // Kind of the GSAS data in the store: 0 none, 1 constant wavelength, -1 time of flight.
  int gsas_x_kind = 0;
  // Mean of the counter column of the last format 3 or format 7 file.
  double mean_counters = 1.0;
  // The fitted peaks of the last profile-fit (.CVX) file.
  std::vector<Cvx_Peak> cvx_peaks;
  // The loader's flags of a multi-bank load.
  bool tof_loaded = false;
  // ---- Reflection list and control file ----
  // The reflection-list reader knows the write switch of indices_hkl (Plot_State) as
  // reflection_texts_on, reflexion_file (Menu_State) as reflection_file_loaded and the setting
  // peak_search_write_2t as write_2t.
  bool hkl_file_loaded = false;          // a reflection list is loaded, for the redraw's hkl buttons; cleared on reset
  std::array<double, 6> cell_parameters{};  // a, b, c, alpha, beta, gamma
  // ---- Single-crystal profile files ----
  bool dialog_ok = false;  // the plot-type dialog was confirmed
  bool sort_by_x = false;  // the reflections are sorted by increasing X
};

}  // namespace graviel
