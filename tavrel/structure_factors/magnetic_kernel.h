// The routines and types of magnetic_kernel_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/magnetic_kernel_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// Marks the prepared moments of every phase (or of one phase) as out of date, those of the
// moment variant with tabulated form factors as well.
void Clear_Moments_Ready(job::Refinement_Job& J);
void Clear_Moments_Ready(job::Refinement_Job& J, int phase);

// conj: the opposite chirality (K_Sign of the imaginary part reversed). kvec: the number of the
// propagation vector; absent: IHKL(reflection, pattern).
void Calc_SF_Magnetic(job::Refinement_Job& J, int pattern, int reflection, int phase, int nop, int nat, int atom_offset,
                      int centric, const std::array<double, 3>& hkl, double s2, double& value,
                      bool conj = false, const Magnetic_Domain_Arg* domain = nullptr,
                      std::optional<int> kvec = std::nullopt);
void Calc_SF_Magnetic_Basis(job::Refinement_Job& J, int pattern, int reflection, int phase, int nop, int nat,
                            int atom_offset, int centric, const std::array<double, 3>& hkl,
                            double s2, double& value, bool conj = false,
                            const Magnetic_Domain_Arg* domain = nullptr,
                            std::optional<int> kvec = std::nullopt);
// mperp, when given, receives the interaction vector (components along the unit cell axes,
// times m).
void Calc_SF_Magnetic_Complex(job::Refinement_Job& J, int pattern, int reflection, int phase, int nop, int nat,
                              int atom_offset, int centric, const std::array<double, 3>& hkl,
                              double s2, double& value, bool conj = false,
                              const Magnetic_Domain_Arg* domain = nullptr,
                              Mag_Vector* mperp = nullptr, std::optional<int> kvec = std::nullopt);
// Cones of |Jbt| = 5: hkl_int the integer indices H of the phase factor, hkl = H + k those of
// the projection. nsym and icent are checked only (the model has no symmetry).
void Calc_SF_Magnetic_J5(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat,
                         int atom_offset, int icent, const std::array<int, 3>& hkl_int,
                         const std::array<double, 3>& hkl, double s2, double& value,
                         std::optional<int> kvec = std::nullopt);
// Twins for annealing and simulation: the form factor of atom j is VAR((table_ref - r) nat + j, 2)
// with r the reflection; no derivatives.
void Calc_SF_Magnetic_Pol(job::Refinement_Job& J, int pattern, int table_ref, int reflection, int phase, int nop, int nat,
                          int atom_offset, int centric, const std::array<double, 3>& hkl,
                          double s2, double& value, bool conj = false,
                          const Magnetic_Domain_Arg* domain = nullptr);
void Calc_SF_Magnetic_Basis_Pol(job::Refinement_Job& J, int pattern, int table_ref, int reflection, int phase, int nop,
                                int nat, int atom_offset, int centric,
                                const std::array<double, 3>& hkl, double s2, double& value,
                                bool conj = false, const Magnetic_Domain_Arg* domain = nullptr);

// The magnetic intensity factor of reflection i of pattern p with the kernel the phase's flags
// choose (the reflection routines call it): h the real indices, H the integer ones.
void Magnetic_Intensity(job::Refinement_Job& J, int p, int i, int phase, const std::array<int, 3>& H,
                        const std::array<double, 3>& h, double s2, double& value);

}  // namespace tavrel
