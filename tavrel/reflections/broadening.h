// Anisotropic strain and size broadening and reflection-dependent peak shifts of a reflection.
#pragma once

#include <array>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

using Metric3 = std::array<std::array<double, 3>, 3>;

// Strain variance coefficient of tan^2 theta and its 15 derivatives.
void STRAIN(job::Refinement_Job& J, int pattern, int refl, double h, double k, double l, int phase, double& value,
            double q, const Metric3& gstar, std::array<double, 15>& deriv);
// Lorentzian size term and its 9 derivatives.
void Calc_Aniso_Size(job::Refinement_Job& J, int pattern, int refl, int wave, double h, double k, double l, int phase,
                     double& value, double q, const Metric3& gstar, std::array<double, 9>& deriv);
// Peak shift (degrees 2theta) and its 21 derivatives.
void Calc_Aniso_Shift(job::Refinement_Job& J, int pattern, int refl, int wave, double h, double k, double l, int phase,
                      double g, double& value, double q, const Metric3& gstar,
                      std::array<double, 21>& deriv);

}  // namespace tavrel
