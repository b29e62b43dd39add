// Rigid-body structure-factor kernel: the work of the last reflection computed (the atoms' sums,
// read by the derivatives that follow), kept in the refinement job.
#pragma once

#include <array>
#include <vector>

#include "tavrel/model/rigid_bodies_types.h"

namespace tavrel::rigid_body_kernel {

// Atom kinds of the kernel.
enum Kind { Free = 0, TLS = 1, Group = 2 };

struct Atom_Work {
  Kind kind = Free;
  int group = 0;      // group of the atom (0 for a free atom)
  int tls = 0;        // TLS group whose tensors apply
  RB_Vec3 x{}, r{};   // fractional position; position from the TLS centre (Cartesian)
  std::array<double, 6> beta{};
  double f = 1.0, fpp = 0.0, tiso = 1.0, occ = 1.0;
  double C = 0.0, S = 0.0;
  std::array<double, 3> dCx{}, dSx{}, dCr{}, dSr{};
  std::array<double, 6> dCb{}, dSb{};
  std::array<double, 21> dCt{}, dSt{};
};

struct Kernel_Work {
  std::vector<Atom_Work> atoms;
};

}  // namespace tavrel::rigid_body_kernel
