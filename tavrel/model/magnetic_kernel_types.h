// Magnetic structure-factor kernels: for one reflection h = H + k of a magnetic phase, the
// magnetic structure-factor vector M (per conventional cell), its component perpendicular to
// the scattering vector and the intensity factor m^2 |M_perp|^2, with the derivatives of that
// square with respect to the phase's refined atom parameters added to DERIV.
//
// The kernels share the kernel contract of the nuclear kernel (pattern, reflection, phase,
// number of operators, atoms of the phase, atoms of the earlier phases, centric code, the real
// indices h, s2 = (sin(theta)/lambda)^2, result). Moments are Fourier components: a real part
// R and an imaginary part I along the unit vectors of the cell axes (Jbt >= 1), or as modulus
// and two angles in the Cartesian frame (Jbt <= 0); basis-function coefficients (Isy = -2);
// an elliptical component Mr, Mi in a plane given by Chi, Phi, Theta (Hel = 2); or cones written
// out atom by atom (|Jbt| = 5).
//
// The centring count and the inversion enter once, through the phase factor m = nlat (x 2 for
// a centrosymmetric phase): the operator sums themselves are never doubled. An inversion that
// carries time reversal (nuclear and magnetic phases) pairs (r, m) with (-r, -m): the pair
// gives 2i sin of the phase angle.
#pragma once

#include <array>
#include <complex>
#include <optional>
#include <vector>

#include "math/ksx_array.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

void Clear_Moments_Ready();

// One magnetic domain: its integer matrix P, the translation that goes with it, and the mode
// character ("T": the indices are transformed by P^T; any other: the structure is transformed).
struct Magnetic_Domain_Arg {
  std::array<std::array<int, 3>, 3> P{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::optional<std::array<double, 3>> shift;
  std::optional<char> mode;
};

using Mag_Vector = std::array<std::complex<double>, 3>;

// conj: the opposite chirality (K_Sign of the imaginary part reversed). kvec: the number of the
// propagation vector; absent: IHKL(reflection, pattern).
void Calc_SF_Magnetic(int pattern, int reflection, int phase, int nop, int nat, int atom_offset,
                      int centric, const std::array<double, 3>& hkl, double s2, double& value,
                      bool conj = false, const Magnetic_Domain_Arg* domain = nullptr,
                      std::optional<int> kvec = std::nullopt);
void Calc_SF_Magnetic_Basis(int pattern, int reflection, int phase, int nop, int nat,
                            int atom_offset, int centric, const std::array<double, 3>& hkl,
                            double s2, double& value, bool conj = false,
                            const Magnetic_Domain_Arg* domain = nullptr,
                            std::optional<int> kvec = std::nullopt);
// mperp, when given, receives the interaction vector (components along the unit cell axes,
// times m).
void Calc_SF_Magnetic_Complex(int pattern, int reflection, int phase, int nop, int nat,
                              int atom_offset, int centric, const std::array<double, 3>& hkl,
                              double s2, double& value, bool conj = false,
                              const Magnetic_Domain_Arg* domain = nullptr,
                              Mag_Vector* mperp = nullptr, std::optional<int> kvec = std::nullopt);
// Cones of |Jbt| = 5: hkl_int the integer indices H of the phase factor, hkl = H + k those of
// the projection. nsym and icent are checked only (the model has no symmetry).
void Calc_SF_Magnetic_J5(int pattern, int reflection, int phase, int nsym, int nat,
                         int atom_offset, int icent, const std::array<int, 3>& hkl_int,
                         const std::array<double, 3>& hkl, double s2, double& value,
                         std::optional<int> kvec = std::nullopt);
// Twins for annealing and simulation: the form factor of atom j is VAR((table_ref - r) nat + j, 2)
// with r the reflection; no derivatives.
void Calc_SF_Magnetic_Pol(int pattern, int table_ref, int reflection, int phase, int nop, int nat,
                          int atom_offset, int centric, const std::array<double, 3>& hkl,
                          double s2, double& value, bool conj = false,
                          const Magnetic_Domain_Arg* domain = nullptr);
void Calc_SF_Magnetic_Basis_Pol(int pattern, int table_ref, int reflection, int phase, int nop,
                                int nat, int atom_offset, int centric,
                                const std::array<double, 3>& hkl, double s2, double& value,
                                bool conj = false, const Magnetic_Domain_Arg* domain = nullptr);

// The magnetic intensity factor of reflection i of pattern p with the kernel the phase's flags
// choose (the reflection routines call it): h the real indices, H the integer ones.
void Magnetic_Intensity(int p, int i, int phase, const std::array<int, 3>& H,
                        const std::array<double, 3>& h, double s2, double& value);

// What the magnetic kernels keep between calls (kept in the refinement job).
namespace magnetic_kernel {

// Per atom of a phase: the crystallographic components of the real and imaginary parts and
// their derivatives with respect to the moment parameters (index by kind: spherical moments
// 0 modulus, 1 phi, 2 theta; complex moments 0 Mr or Mi, 1 Chi, 2 Phi, 3 Theta).
struct Prepared_Atom {
  std::array<double, 3> R{}, I{};
  std::array<std::array<double, 3>, 4> dR{}, dI{};
};
struct Prepared_Phase {
  std::vector<Prepared_Atom> atoms;
};

// J5: the cone axis of the phase and its two derivatives, in fractional components.
struct Cone_Axis {
  std::array<double, 3> d{}, dphi{}, dtheta{};
};

}  // namespace magnetic_kernel

// The moments of each phase prepared for the kernels, and the cone axes (index by phase).
struct Magnetic_Kernel_Cache {
  std::vector<magnetic_kernel::Prepared_Phase> prepared = std::vector<magnetic_kernel::Prepared_Phase>(NPHT + 1);
  std::vector<magnetic_kernel::Cone_Axis> cones = std::vector<magnetic_kernel::Cone_Axis>(NPHT + 1);
};

}  // namespace tavrel
