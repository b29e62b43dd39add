// The block of measurements and the types it is made of, without the routines
// (declared in graviel/calc/measurements.h).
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

}  // namespace graviel
