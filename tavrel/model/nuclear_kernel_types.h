// Nuclear structure-factor kernel: the tables it keeps of each phase met and its work storage,
// kept in the refinement job from one call to the next.
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace tavrel::nuclear_kernel {

// Atoms go eight to a block, held as two halves of four doubles: one 256-bit register each, so
// that the operator loop keeps its vectors (and their selects) in registers. Without
// derivatives both halves go through one operator loop (four sine and cosine chains in flight).
constexpr int Lanes = 8;
constexpr int Half = 4;

// One block of Lanes atoms (padding lanes have zero weight and zero coordinates).
struct Atom_Block {
  double x[Lanes], y[Lanes], z[Lanes];
  std::array<std::array<double, 6>, Lanes> beta;
  std::array<int, Lanes> op_first, op_last;  // operator range (1-based, reduced set)
  double occ[Lanes];
  int fidx[Lanes], tidx[Lanes];  // entries in the reflection's factors: f and f'', T_iso
  bool aniso = false;      // some lane has non-zero betas
  bool masked = false;     // some lane takes only part of the operators
  bool beta_deriv = false;  // some lane needs the beta accumulators
};

// Accumulated pieces of one block (kept for the derivatives): cosine and sine sums, and for each derivative slot (x, y, z,
// then the six betas) the pieces G (of the cosine sum) and H (of the sine sum).
struct Block_Sums {
  double w[Lanes], wpp[Lanes], ft[Lanes], fppt[Lanes];  // weights, and without the occupancy
  double ar[Lanes], br[Lanes];
  double G[9][Lanes], H[9][Lanes];
};

struct Op_Row {
  double h1, h2, h3, ht;  // h R and h t
  int reduced;            // number of the operator in the reduced set (1..Nsym)
};

// The same in single precision for the fast kernel (ht taken modulo whole cycles).
struct Op_Row_F {
  float h1, h2, h3, ht;
  int reduced;
};

// A derivative of an atom's slot: where it goes in DERIV and with which sign.
struct Deriv_Entry {
  int value;   // index into the table of values (block, slot, lane)
  int number;  // parameter number
  double sign;
};

// The atoms of one phase as the kernel reads them: the blocks, the species of the atoms packed
// for the reflection's factors, and the derivatives to add. The atom tables are rebuilt when
// the phase, the pattern or any atom value they hold differs from the copy taken when they were
// built, the derivative list when a parameter number or code changed; the species table is
// built again with every comparison (it reads the pattern's scattering tables). Inside a
// pass (SF_Nuclear_Pass) the comparison is made once per phase and pass, else at every call.
struct Phase_Tables {
  int key_p = -1, key_phase = -1, key_offset = -1, key_nat = -1, key_nred = -1;
  bool key_deriv = false;
  bool checked = false;        // compared with the data model in the current pass
  std::vector<double> snap_d;  // x, y, z, Biso, Occ, betas of the atoms
  std::vector<int> snap_i;     // In, Fin, N_t, species, beta parameter numbers
  std::vector<int> snap_num;      // with derivatives: parameter numbers of the slots
  std::vector<double> snap_code;  // and their codes
  std::vector<Atom_Block> blocks;
  std::vector<double> biso;  // distinct Biso values, padded to Lanes
  // Factor table: nu species (coefficients by Gaussian, eight species to a block), then a
  // unit entry, then one entry per object atom.
  int nu = 0;
  bool electrons = false;
  std::vector<double> sp_a[4], sp_b[4], sp_c, sp_c0, sp_dfp;  // per species, padded
  std::vector<std::pair<int, int>> tabulated;                   // (entry, species)
  std::vector<std::pair<int, int>> objects;                     // (entry, atom of the phase)
  std::vector<int> object_species;
  std::vector<double> fpp;  // f'' of every entry
  std::vector<double> fpp_atoms;  // f'' of every atom, padded to the blocks
  std::vector<Deriv_Entry> derivs;
  std::vector<int> used;  // the species of the entries
};

// Work storage kept between calls: the tables of the phases met so far and per-reflection
// scratch arrays.
struct Work {
  std::vector<Phase_Tables> tables;
  int pass_depth = 0;
  std::vector<Block_Sums> sums;
  std::vector<Op_Row> ops;
  std::vector<Op_Row_F> ops_f;
  std::vector<double> f, tiso, dvals;
  std::vector<double> fa, ta;  // f and T_iso of every atom
};

}  // namespace tavrel::nuclear_kernel
