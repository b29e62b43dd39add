// The point lists picked on the plot: the range and peaks of a profile fit under the names the
// peak search, the fit selection and the fits give them.
#pragma once

#include "graviel2006/model/peak_fit_types.h"

namespace graviel2006 {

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

}  // namespace graviel2006
