// Values that the structure-factor routines keep from one call to the next, kept in the
// refinement job: the radial integrals of the multipole and orbital form factors (reused while
// the symmetry copies of an atom are evaluated in a row), and the magnetic phases of modulated
// structures already reduced to their fractional part.
#pragma once

#include <array>
#include <vector>

#include "tavrel/model/control_limits.h"

namespace tavrel {

namespace mult_disp_form_factors {
// The radial integral of one term, for its Slater power, exponent and length of Q.
struct Term_Cache {
  bool valid = false;
  int n = 0;
  double zeta = 0.0, Q = 0.0, jv = 0.0, jd = 0.0;
};
}  // namespace mult_disp_form_factors

struct Mult_Disp_Cache {
  std::array<mult_disp_form_factors::Term_Cache, 6> cache{};  // by term
};

namespace orbital_form_factors {
// The integrals of orders 0, 2, .., 2l for an orbital and s2.
struct Radial_Cache {
  bool valid = false;
  int l = 0, rm = 0, pattern = 0, species = 0;
  double zeff = 0.0, s2 = 0.0;
  std::array<double, 4> jv{}, jd{};
};
}  // namespace orbital_form_factors

struct Orbital_Cache {
  orbital_form_factors::Radial_Cache cache{};
};

struct Modulated_Kernel_Cache {
  std::vector<char> phases_reduced = std::vector<char>(NPHT + 1, 0);  // by phase: 1 once reduced
};

}  // namespace tavrel
