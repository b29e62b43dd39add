// Measurements on the shown pattern: the centroid of the peak in the frame, the integration
// between two clicked limits above a straight background, and the least-squares line through a
// microstructural plot.
#pragma once

#include <string>
#include <vector>

namespace graviel {

struct Graviel_Job;

struct Centroid_Result {
  double Xc = 0.0, H = 0.0, G = 0.0, FWHM = 0.0;  // centroid, net height, gross sum, width
  double Xmax = 0.0, Ymax = 0.0, Bmax = 0.0;      // maximum and the background under it
  std::vector<std::string> lines;                 // the twelve report lines
};

struct Integration_Result {
  int n = 0;
  double I = 0.0, P = 0.0, N = 0.0, sigma_I = 0.0;
  double centroid = 0.0, maximum = 0.0, integral_breadth = 0.0;
  double left_background = 0.0, right_background = 0.0;
  std::vector<std::string> lines;
};
struct Measurements_Block {
  Centroid_Result centroid_result;
  Integration_Result integration_result;
  // Kept from call to call: used again when a call finds no maximum or no point past the centroid.
  double previous_Xmax = 0.0, previous_H = 0.0;
};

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
