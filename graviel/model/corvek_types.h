// The block of corvek and the types it is made of, without the routines
// (declared in graviel/fit/corvek.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "peak_fitting/ksx_peak_fitting.h"

namespace graviel {

struct Graviel_Job;

// The fit commands' switches, files and fit state.
struct Corvek_Block {
  // Asked after a fit that did not converge; true continues. When empty the program asks
  // "Convergence not reached!. Do you want continue?" in a Yes/No box.
  std::function<bool()> Ask_Continue_Corvek;
  // Switches of the fit commands.
  bool fit_from_pik = false, fit_from_CWL_PIK = false, fit_from_TOF_PIK = false;
  bool corvek_again = false;
  int corvek_selected_point = 0;  // points taken by the fit's mouse selection
  int itype = 0;                  // profile-format code of the fitted pattern
  // The last .PIK/.NEW file chosen and the files the last fit wrote.
  std::string pik_file_name;
  std::string fit_cvx_file, fit_new_file, fit_out_file;
  // The settings, peak table and parameter vector of the fit, shared by the fit commands, the
  // single-peak fits and the .PIK/.NEW files.
  KSX_Peak_Fitting::Peak_Fit_Type peak_fit;
};

// What a .PIK/.NEW file held besides the fit settings and peak table (filled into
// peak_fit.Fit_Settings and peak_fit.Fit_Peak_Table).
struct Pik_Header {
  std::string title, data_file;
  int format = 1;
  bool tof = false;
};

}  // namespace graviel
