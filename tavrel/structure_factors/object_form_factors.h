// Form factors of user-supplied objects (shaped scatterers, harmonic objects, refined anomalous
// terms): the complex form factor at the rotated indices hr of one operator and its
// derivatives with respect to the atom's 64 parameter slots.
#pragma once

#include <array>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

using Object_Derivs = std::array<double, 64>;

// Every object code except "SASH".
void Get_Object_FF(job::Refinement_Job& J, int pattern, int phase, int species, int atom, double s2,
                   const std::array<double, 3>& hr, double& ffr, double& ffi,
                   Object_Derivs* dffr = nullptr, Object_Derivs* dffi = nullptr);
// "SASH" objects.
void Calc_Object_Harmonics(job::Refinement_Job& J, int pattern, int phase, int species, int atom, double s2,
                           const std::array<double, 3>& hr, double& ffr, double& ffi,
                           Object_Derivs* dffr = nullptr, Object_Derivs* dffi = nullptr);

}  // namespace tavrel
