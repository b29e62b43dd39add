// The data of fitting/peak_fit: the job's block and the types it is made of.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <type_traits>

#include "optimization/ksx_optimization_lsq.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "peak_fitting/ksx_peak_fitting.h"

namespace graviel2006 {

// The fit's settings, peak table, state and models are the library's shared peak-fitting core.
using KSX_Peak_Fitting::Fit_Background_Point;
using KSX_Peak_Fitting::Fit_Peak_Record;
using KSX_Peak_Fitting::Max_Fit_Peaks;
using KSX_Peak_Fitting::Peak_Fit_Settings;
using KSX_Peak_Fitting::Peak_Fit_Type;
using KSX_Peak_Fitting::Reset_Peak_Fit_Table;
namespace cw_diffraction_pv = KSX_Peak_Fitting::cw_diffraction_pv;
namespace tof_diffraction = KSX_Peak_Fitting::tof_diffraction;

template <typename Fit>
struct Fit_Peaks_View {
  template <typename T>
  using field = std::conditional_t<std::is_const_v<Fit>, const T, T>;
  field<int>& count;
  field<std::array<Fit_Peak_Record, Max_Fit_Peaks>>& records;
};

struct CW_Fit_Output_Options {
  bool irf = false;
  bool ipc = false;
};

// What an instrumental resolution file gave.
struct IRF_Data_Type {
  std::string title;
  int ireso = 0;
  bool jobt = false, prof = false, thrg = false, wave = false, geom = false, cthm = false,
       rkk = false, asym = false, d2tof = false, twoth = false, tofrg = false, d2tot = false,
       sigma = false, gamma = false, alfbe = false, alfbt = false, instrumental = false;
  int job_type = 0;
  int profile_code = 0;
  std::array<double, 3> profile_shapes{};
  std::array<double, 3> range{};
  std::array<double, 3> wave_values{};
  int geometry_code = 0;
  double geometry_value = 0.0;
  double cthm_value = 0.0, rkk_value = 0.0;
  std::array<double, 2> asym_values{};
  std::array<double, 2> d2tof_values{};
  double twoth_value = 0.0;
  std::array<double, 4> d2tot_values{};
  std::array<double, 3> sigma_values{};
  std::array<double, 3> gamma_values{};
  std::array<double, 4> alfbe_values{};
  std::array<double, 4> alfbt_values{};
  int npoints = 0;
  int nrows = 0;
  std::array<std::array<double, 3>, 60> points{};
  int ninstr = 0;
  std::array<std::array<double, 6>, 2> instr{};  // U, V, W, X, Y, Z
};

// The peak fit, its output options, its question to go on, the resolution data.
struct Fitting_Block {
  // The program's fit: the peaks picked or searched, the set-up's values and the last run.
  Peak_Fit_Type Peak_Fit;
  CW_Fit_Output_Options CW_Output_Options;
  // Asked after a fit that did not converge; true continues. When empty the program asks the user
  // "Convergence not reached!. Do you want continue?" in a Yes/No box.
  std::function<bool()> Ask_Continue_Fit;
  IRF_Data_Type IRF_Data;
};

}  // namespace graviel2006
