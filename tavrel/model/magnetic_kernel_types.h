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

// One magnetic domain: its integer matrix P, the translation that goes with it, and the mode
// character ("T": the indices are transformed by P^T; any other: the structure is transformed).
struct Magnetic_Domain_Arg {
  std::array<std::array<int, 3>, 3> P{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::optional<std::array<double, 3>> shift;
  std::optional<char> mode;
};

using Mag_Vector = std::array<std::complex<double>, 3>;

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

// The moments of each phase prepared for the kernels, and the cone axes (index by phase). The
// moment variant with tabulated form factors keeps components and readiness flags of its own,
// cleared together with Moments_Ready.
struct Magnetic_Kernel_Cache {
  std::vector<magnetic_kernel::Prepared_Phase> prepared = std::vector<magnetic_kernel::Prepared_Phase>(NPHT + 1);
  std::vector<magnetic_kernel::Prepared_Phase> prepared_pol = std::vector<magnetic_kernel::Prepared_Phase>(NPHT + 1);
  std::vector<int> ready_pol = std::vector<int>(NPHT + 1, 0);
  std::vector<magnetic_kernel::Cone_Axis> cones = std::vector<magnetic_kernel::Cone_Axis>(NPHT + 1);
};

}  // namespace tavrel
