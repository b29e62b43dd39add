// The block of raw_readers and the types it is made of, without the routines
// (declared in graviel/import/raw_readers.h).
#pragma once

#include <string>

#include "graviel/model/settings_types.h"

namespace KSX_Pattern_Layouts {
struct Sc_Scan;
}

namespace graviel {

struct Graviel_Job;

struct Raw_Readers_Block {
  // ---- State of these readers ----
  // The format dialogs know cps_asked as uxd_type and cps_display as data_CPS.
  bool cps_asked = false;    // the ".UXD data:" question was answered for this run
  bool cps_display = false;  // UXD counts are shown per second
  double step_time = 0.0;    // UXD counting time per step, kept from scan to scan
  std::string work_text;     // the measurement date of the last UXD file
  bool philips_multiscan = false;  // an old Philips file gave several scans
  bool open_request = true;        // the File command may go on with the file chosen
  // ---- Multicolumn .XYY files ----
  bool error_bars = false;  // draw error bars (menu entry 213)
  // ---- Multiscan normalisation ----
  int normalisation_window = 0;  // the report window, replaced by every call
  // ---- Powder CIF profiles (result format 105) ----
  int n_refinement_prf = 0;   // diffractograms listed by the file
  int cif_pattern_index = 0;  // profile loops met in several-diffractogram mode
  int cif_next_line = 0;      // lines of the file read up to the end of the last profile
  // ---- Single-crystal scans (9W6) ----
  bool reuse_slot = false;  // the scans of one file are in the store; the tools step through them
  // ---- Microstructure files (formats 201 to 204) ----
  // The file gave h, k, l for every point (hkl_indices to the text commands, the identification
  // and the reflection-text dialogs).
  bool hkl_columns = false;
  // ---- Sequential microstructure results ----
  int n_mic_reflections = 0;      // reflections of the list
  int mic_reflection = 0;         // the reflection chosen
  std::string mic_quantity;       // "Size" or "Max_strain"
  bool seq_mic_mode = false;      // the store shows sequential microstructure results
  std::string seq_mic_file_name;  // the sequential microstructure file (TVSEQ_mic)
};

}  // namespace graviel
