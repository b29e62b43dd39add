// Automatic search of peaks, shoulders, satellites and background points on a profile and the
// dialogs that run it.
#pragma once

#include <string>
#include <vector>

#include "patterns/ksx_diffraction_patterns.h"
#include "graviel2006/model/peak_search_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// Searches pattern within x_low..x_high. mode "background" finds background points and writes
// background.xy; "satellites" searches the residual y - ycalc + bgr; any other text peaks and
// shoulders, written to peak.aps. Both files go to the current folder. A failure leaves result
// as it was and sets PeakDetect_Error.
void Auto_Peak_Detect(Graviel2006_Job& G, const KSX_Diffraction_Patterns::Diffraction_Pattern& pattern, double x_low,
                      double x_high, const std::string& mode, Search_Result& result);

// The search dialogs: error false when the list was replaced, else true with the message
// ("Cancelled" for a cancel). A search that finds more than Max_Search_Peaks peaks (or
// Max_Background_Points points) leaves the list as it was and says so in the message.
void Search_Peaks_Dialog(Graviel2006_Job& G, bool& error, std::string& message);
void Search_Satellites_Dialog(Graviel2006_Job& G, bool& error, std::string& message);
void Search_Background_Dialog(Graviel2006_Job& G, bool& error, std::string& message);
// The fit range becomes the plotted window, then the peak search fills the fit peak table.
void Search_Fit_Peaks(Graviel2006_Job& G);

}  // namespace graviel2006
