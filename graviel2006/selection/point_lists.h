// The point lists picked on the plot (the peaks, the background points, the range and peaks of a
// profile fit): their edits at a click, and the fit's range and peaks under the names the peak
// search, the fit selection and the fits give them.
#pragma once

#include <string>
#include <vector>

#include "graviel2006/model/peak_fit_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The fit's range, wavelengths and peaks: the two range points (the ends of the fit's linear
// background), the Ka1 and Ka2 wavelengths and the Ka2/Ka1 ratio the constant-wavelength fit
// starts from, and the count and records of the fit peaks. They name the fields of the library's
// fit record, which holds them for both fits.
inline Fit_Background_Point& FitRangeLow(Peak_Fit_Type& fit) { return fit.Fit_Settings.background[0]; }
inline Fit_Background_Point& FitRangeHigh(Peak_Fit_Type& fit) { return fit.Fit_Settings.background[1]; }
inline const Fit_Background_Point& FitRangeLow(const Peak_Fit_Type& fit) { return fit.Fit_Settings.background[0]; }
inline const Fit_Background_Point& FitRangeHigh(const Peak_Fit_Type& fit) { return fit.Fit_Settings.background[1]; }
inline double& FitLambda1(Peak_Fit_Type& fit) { return fit.Fit_Settings.lambda1; }
inline double& FitLambda2(Peak_Fit_Type& fit) { return fit.Fit_Settings.lambda2; }
inline double& FitKaRatio(Peak_Fit_Type& fit) { return fit.Fit_Settings.ratio; }
inline Fit_Peaks_View<Peak_Fit_Type> FitPeaks(Peak_Fit_Type& fit) { return {fit.Fit_Settings.peak_count, fit.Fit_Peak_Table}; }
inline Fit_Peaks_View<const Peak_Fit_Type> FitPeaks(const Peak_Fit_Type& fit) {
  return {fit.Fit_Settings.peak_count, fit.Fit_Peak_Table};
}

// Sorts x(1..n) ascending, applying every exchange to y and, when given, to z.
void Sort_Points_By_X(std::vector<double>& x, std::vector<double>& y, int n,
                      std::vector<double>* z = nullptr);

// One fit peak record from a position, height and background; the FWHM and half-width mark for
// 2theta data, none for time of flight (and no sigma, alpha or beta shift), the words kept for
// other variables.
void fill_fit_peak(Fit_Peak_Record& p, double x, double y, double bg, const std::string& var, double fwhm);

// Point-list edits at a click (data units): insertion with insert alone, removal with remove alone.
void Edit_Peak(Graviel2006_Job& G, double x, double y, bool insert, bool remove);
void Edit_Background_Point(Graviel2006_Job& G, double x, double y, bool insert, bool remove);

// Selection of the fit range (two background points) and then of the fit peaks at a click.
void Select_Fit_Range_Or_Peak(Graviel2006_Job& G, double x, double y, bool tof);

}  // namespace graviel2006
