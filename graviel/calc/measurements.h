// Measurements on the shown pattern: the centroid of the peak in the frame, the integration
// between two clicked limits above a straight background, and the least-squares line through a
// microstructural plot.
#pragma once

#include <string>
#include <vector>
#include "graviel/model/measurements_types.h"

namespace graviel {

struct Graviel_Job;

// The centroid of the shown pattern over the frame's X range; marks drawn in context.
void calcul_centroide(Graviel_Job& G, int context);
// Integration of the shown pattern between points i1 and i2 (ordered in place) above the line
// through the two levels clicked (points 1 and 2 of pattern Npat + 1).
void calcul_integration(Graviel_Job& G, int& i1, int& i2);
// Opens gvl_integration.int for appending with its header (the integration command), closes it.
void open_integration_file(Graviel_Job& G, const std::string& name = "gvl_integration.int");
void close_integration_file(Graviel_Job& G);

// Command 626: the line through the chosen points of the shown pattern.
void linear_fit(Graviel_Job& G);
// Least squares y = intercept + slope x over the points i (0-based) with flag[i] set; weighted by
// 1/sig^2 when weighted. False when fewer than three points or a single abscissa take part.
bool line_fit(const std::vector<double>& x, const std::vector<double>& y,
              const std::vector<double>& sig, const std::vector<bool>& flag, bool weighted,
              double& intercept, double& slope, double& sig_intercept, double& sig_slope,
              double& chi2);
void affichage_info_linear_fit(Graviel_Job& G, double intercept, double slope, double chi2);

}  // namespace graviel
