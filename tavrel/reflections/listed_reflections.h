// Set-up of a reflection read from a user reflection list: the reflection enters the pattern's
// list once for each wavelength whose position lies in the accepted range, with every value a
// generated reflection receives (packed word, multiplicity, position, intensity factor, initial
// widths, instrumental terms, special-reflection marks and the structure-factor data of the
// line). The body of the reading loop of the reflection-list reader.
#pragma once

#include <array>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// The numbers of one line of a reflection file.
struct Listed_Reflection_Line {
  int h = 0, k = 0, l = 0, ivk = 0, mult = 1;
  double X = 0.0, Y = 0.0;  // intensity data (FHASEN coefficient, observed value)
  double A = 0.0, B = 0.0;  // fixed real and imaginary parts (Irf = 3)
  std::array<double, 3> H{};  // real indices, propagation vector added
  double s = 0.0;             // sin(theta)/lambda
};

// n: the reflections already in the pattern's list, raised by the entries added. rho: the
// pattern's density factor for starting intensities.
void setup_listed_reflection(job::Refinement_Job& J, const Listed_Reflection_Line& line, int pattern, int phase,
                             double x_min, double x_max, double rho, int& n);

}  // namespace tavrel
