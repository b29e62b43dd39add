// Nuclear structure-factor kernel: F of one reflection of one phase for X-rays, neutrons or
// electrons, its squared modulus (Friedel-averaged for powders, A^2 + B^2 for single-crystal F^2
// data), optionally its phase angle, and the derivatives of the squared modulus with respect to
// the refined x, y, z, Biso, Occ and betas of the phase's atoms.
//
// Every structure-factor kernel takes the same ten arguments: pattern p, reflection i (of
// ASFA, BSFA, FHASEN), phase, Nsym, Nat, the number of atoms of the earlier phases, Cen, the
// reflection h (reals, a propagation vector already added), s2 = (sin(theta)/lambda)^2, and the
// result (here m^2 |F|^2, m the centring count times 2 for Cen 2). Derivatives are added to
// DERIV at the parameter numbers of the atoms' slots, with the sign of their codes, when
// parameters are refined (Nref_Par), |Cry| < 2 and the phase's structure is not fixed.
//
// The sum runs over the whole group: for Cen 2 over the Nsym operators with the cosine terms
// doubled by m; for a group whose inversion centre is off the origin (Cen 0) over the Nsym
// operators and their inverted copies (stored after them in the space-group record).
//
// The operator loop is evaluated on blocks of eight atoms, four to a vector, with a sine and cosine of our own (the
// phase reduced exactly in cycles, a polynomial on [-pi/4, pi/4]); the sums over the atoms are
// taken lane by lane over the blocks. Results agree with a plain sum of std::cos and std::sin
// to rounding, and are the same from call to call and inside or outside a pass.
#pragma once

#include <array>

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// A pass of kernel calls over the reflections of a pattern during which neither the atoms (values,
// parameter numbers, codes) nor the pattern's scattering tables change (the intensity pass of a
// cycle, the generation of a reflection list): the kernel compares its tables of a phase with
// the data model once per pass instead of once per call. Passes nest; outside a pass every call
// makes the comparison. The kernel keeps its tables for one thread.
class SF_Nuclear_Pass {
 public:
  explicit SF_Nuclear_Pass(job::Refinement_Job& J);
  ~SF_Nuclear_Pass();
  SF_Nuclear_Pass(const SF_Nuclear_Pass&) = delete;
  SF_Nuclear_Pass& operator=(const SF_Nuclear_Pass&) = delete;

 private:
  job::Refinement_Job& J_;
};

// The lattice centring count by which the kernels scale their sums over the operators: that
// of the phase's space group, or, for a phase given by its listed operators (which leave the
// centring copies out), that of its symbol as the phase's symmetry block gives it.
double Phase_Lattice_Count(job::Refinement_Job& J, int phase);

void Calc_SF_Nuclear(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                     const std::array<double, 3>& h, double s2, double& result);

// The kernel of the optimised calculation modes: the same sums with the operator loop in single
// precision (eight atoms to a register, single-precision sine, cosine and exponential), for
// results that agree with Calc_SF_Nuclear to single precision. The scattering factors, the
// squared modulus, the phase angle and the derivatives are formed in double from those sums.
// Derivatives are taken for every |Cry| but 2 (the searches).
void Calc_SF_Nuclear_Fast(job::Refinement_Job& J, int pattern, int reflection, int phase, int nsym, int nat,
                          int offset, int cen, const std::array<double, 3>& h, double s2, double& result);

}  // namespace tavrel
