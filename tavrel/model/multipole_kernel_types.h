// Multipole structure-factor kernel: the per-atom sums of the last reflection, kept in the
// refinement job.
#pragma once

#include <array>
#include <complex>
#include <vector>

#include "tavrel/model/multipole_form_factors_types.h"

namespace tavrel {

namespace multipole_kernel {

// Per-atom sums that the derivatives of the magnetic structure factor need.
struct Atom_Sums {
  double fm = 0.0;         // occ DW f_M
  bool mpol = false;
  std::complex<double> op_sum{};  // sum over operators of T e^(i phi) (MPOL atoms)
  // Structural derivatives: d(sum)/dx_c and d(sum)/dbeta_j of the nuclear and magnetic sums,
  // and the factors that multiply them (occ DW S and occ DW f_M).
  std::complex<double> fn{}, n_sum{}, m_sum{};
  std::array<std::complex<double>, 3> n_dx{}, m_dx{};
  std::array<std::complex<double>, 6> n_db{}, m_db{};
  FF_Derivs dmpol{};  // d f_M / dp of an MPOL atom
  std::array<std::complex<double>, 64> dF{};  // sum over operators of T e^(i phi) dF/dp
};

}  // namespace multipole_kernel

struct Multipole_Kernel_Cache {
  std::vector<multipole_kernel::Atom_Sums> sums;
};

}  // namespace tavrel
