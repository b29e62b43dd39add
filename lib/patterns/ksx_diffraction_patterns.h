// KSX_Diffraction_Patterns: one measured powder pattern in a record, its readers (by mode keyword,
// by file extension, multi-bank files), its writers, and the treatments of a loaded pattern (peak
// width, merging on a common step, background points and files, noisy points).
//
// Readers take the file unit of a text file opened for reading (file_units) and leave it open;
// Read_Diffraction_Pattern and Read_Pattern_Multi open and close the file themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KSX_Diffraction_Patterns {

// One powder pattern. The arrays hold elements 1..npts of the pattern at [0..npts-1]; a reader may
// allocate them for a larger capacity. sigma holds variances (sigma squared), not deviations.
struct Diffraction_Pattern {
  std::string title;         // 180
  std::string pattern_kind;  // 20: "neutrons_cw", "xrays_cw", "neutrons_tof", ...
  std::string scat_var;      // 20: "2theta", "TOF", ...
  std::string legend_y;      // 30
  std::string source_label;  // 20: format number and mode, or the instrument
  std::string file_name;     // 512
  std::string file_path;     // 512, ending in "\"
  double xmin = 0.0;
  double xmax = 0.0;
  double ymin = 0.0;
  double ymax = 0.0;
  double extra_value = 0.0;
  double monitor = 0.0;
  double norm_monitor = 0.0;
  double count_time = 0.0;
  double step = 0.0;
  double t_sample = 0.0;
  double t_setting = 0.0;
  int npts = 0;
  bool constant_step = false;
  bool y_present = false;
  bool ycalc_present = false;
  bool bgr_present = false;
  bool sigma_present = false;
  bool x_allocated = false;
  bool y_allocated = false;
  bool ycalc_allocated = false;
  bool bgr_allocated = false;
  bool sigma_allocated = false;
  bool status_allocated = false;
  double wavelength1 = 0.0;
  double wavelength2 = 0.0;
  double ratio21 = 0.0;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> sigma;
  std::vector<int> point_status;
  std::vector<double> ycalc;
  std::vector<double> bgr;
  std::vector<int> n_contrib;
};

// Module error state: set by a routine that fails, tested by the caller after each call.
inline bool Pattern_Error = false;
inline std::string Pattern_Error_Text;  // at most 150 characters
// Where a reader met a bad file: its name and the line number (0 when the failure is not tied to
// a line). Set together with the error by the readers; cleared by Reset_Pattern_Error.
inline std::string Pattern_Error_File;
inline int Pattern_Error_Line = 0;
// The system's reason when a file could not be opened for writing (blank otherwise): it stands
// on a line of its own after the message. Cleared by Reset_Pattern_Error.
inline std::string Pattern_Error_Reason;

// Largest point count an allocation accepts: a damaged header must not ask for gigabytes.
inline constexpr int Max_Pattern_Points = 2000000;

// ---- Record ----
// Allocates the seven arrays for npts points (the record's npts when absent; a given count is
// stored first). Fails with " Attempt to allocate Diffraction_Pattern with 0-dimension " for a
// count below 1, leaving the arrays as they were.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, std::optional<int> npts = std::nullopt);
// Frees part of the arrays: "DATA", "DATAS", "RIETV" or "GRAPH" (any case); other texts do nothing.
void Release_Pattern_Arrays(Diffraction_Pattern& pattern, std::string_view mode);
void Reset_Pattern_Error();
// True when the directory exists (with or without a final "\"); false for a blank name.
bool Directory_Exists(std::string_view directory);
// The error text followed by the file and line where it arose, when they are known.
std::string Pattern_Error_Message();

// ---- Reading by mode and multi-pattern files ----
void Read_Diffraction_Pattern(std::string_view filename, Diffraction_Pattern& pattern,
                              std::optional<std::string_view> mode = std::nullopt);
// npat: on entry the number of records offered, on return from an ISIS read the banks read.
void Read_Pattern_Multi(std::string_view filename, std::vector<Diffraction_Pattern>& patterns, int& npat,
                        std::optional<std::string_view> mode = std::nullopt);
void Read_Pattern_ISIS(int unit, std::vector<Diffraction_Pattern>& patterns, int& npat);

// ---- Format readers (open unit, positioned at its start) ----
void Read_Pattern_Free(int unit, Diffraction_Pattern& pattern);
// tof: "TOF" and an optional bank digit, for time-of-flight data.
void Read_Pattern_GSAS(int unit, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> tof = std::nullopt);
void Read_Pattern_QA7(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Old_QA7(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_QB3(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_NLS(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_K53(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_HRPT(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_TimeVar(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_Socabim(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_CSV(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_JCP(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_UDF(int unit, Diffraction_Pattern& pattern);
void Read_Pattern_XRDML(int unit, Diffraction_Pattern& pattern);

// Fills bgr from a file of points: mode "POL" (polynomial coefficients) or "INT" (points joined
// by straight lines); only the first three characters of the mode count.
void Read_Background_File(std::string_view filename, std::string_view mode, Diffraction_Pattern& pattern);

// ---- Writers (an existing file is replaced) ----
void Write_Pattern_Integer_Counts(std::string_view filename, const Diffraction_Pattern& pattern);
// With var present (any text) the standard deviations follow the intensities.
void Write_Pattern_Counts(std::string_view filename, const Diffraction_Pattern& pattern,
                          std::optional<std::string_view> var = std::nullopt);
void Write_Pattern_XYSigma(std::string_view filename, const Diffraction_Pattern& pattern);

// ---- Treatments ----
// Full width at half maximum of the peak at x0 (window in x units on each side, 0.5 when
// absent); -1.0 on failure.
double Peak_Half_Width(const Diffraction_Pattern& pattern, double x0, double ypeak, double ybgr,
                       std::optional<double> window = std::nullopt);
// Merges the active patterns of patterns[0..n-1] on the smallest step, each scaled to norm (the
// largest ymax when absent).
void Resample_Pattern(const std::vector<Diffraction_Pattern>& patterns, int n, const std::vector<bool>& active,
                      Diffraction_Pattern& new_pattern, std::optional<double> norm = std::nullopt);
void Set_Background_Points(Diffraction_Pattern& pattern, int n_iter, int h,
                           std::optional<double> x_low = std::nullopt, std::optional<double> x_high = std::nullopt);
// bg_values and bg_positions hold n points, ascending; a point at xmax may be appended to both.
void Set_Background_Inter(Diffraction_Pattern& pattern, std::vector<double>& bg_values,
                          std::vector<double>& bg_positions, int n);
void Set_Background_Poly(Diffraction_Pattern& pattern, double x0, const std::vector<double>& coefficients, int n);
// Replaces isolated spikes by the mean of their neighbours; with report true writes
// NoisyPoints.inf in the current directory.
void Noisy_Points_Report(Diffraction_Pattern& pattern, int& n_noisy, std::optional<bool> report = std::nullopt);

}  // namespace KSX_Diffraction_Patterns
