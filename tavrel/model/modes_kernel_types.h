// Structure factors of phases built from symmetry modes: the positions built for each phase from
// its amplitudes, and the work of the plain sum, kept in the refinement job between calls.
#pragma once

#include <array>
#include <vector>

#include "tavrel/model/control_limits.h"

namespace tavrel {

namespace modes_kernel {

constexpr int Slots = 64;

// Pieces of one atom: the operator sums (a: cosine, b: sine; r: real form factor, i: imaginary)
// and, per slot, their derivatives.
struct Atom_Sums {
  double ar = 0.0, ai = 0.0, br = 0.0, bi = 0.0;
  std::array<double, Slots + 1> dar{}, dai{}, dbr{}, dbi{};
  double w = 0.0, wpp = 0.0, ft = 0.0, fppt = 0.0;
};

struct Mode_Table {
  bool set = false;
  int offset = 0, nat = 0;
  std::vector<double> pos;  // 3 per atom of the phase
  // Per atom and coordinate: the refined amplitudes that move it, with the derivative.
  struct Entry {
    int amplitude;  // 1-based
    double d;
  };
  std::vector<std::vector<Entry>> d;  // 3 per atom
  std::vector<double> inputs;         // reference positions, amplitudes and their numbers
};

}  // namespace modes_kernel

struct Modes_Kernel_Cache {
  std::vector<modes_kernel::Atom_Sums> sums;
  std::vector<modes_kernel::Mode_Table> mode_tables = std::vector<modes_kernel::Mode_Table>(NPHT + 1);  // by phase
  std::vector<double> dpos;
};

}  // namespace tavrel
