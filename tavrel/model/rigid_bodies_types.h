// Rigid-body phases (structure type 4): groups of atoms placed from an origin, three orientation
// angles and internal coordinates, optionally with TLS tensors, satellites hanging on an atom
// pair of a main group, and molecules given as Z-matrices. The group data live for the whole run
// in the block below; the set-up routines fill them once per phase and cycle (and again whenever
// the parameters of the phase changed since), the structure-factor kernels read them.
//
// Frames: x_fractional = Orth_Cr_cel x_Cartesian, so a reflection h' acts on Cartesian vectors as
// s = Orth_Cr_cel^T h', and Cartesian tensors U go into the exponent as
// beta = 2 pi^2 Orth_Cr_cel U Orth_Cr_cel^T. Angles are radians; rotations act on column vectors,
// R = Rz(phi) Ry(theta) Rz(chi).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "math/ksx_array.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/model/control_limits.h"

namespace tavrel {

using RB_Vec3 = std::array<double, 3>;
using RB_Mat3 = std::array<std::array<double, 3>, 3>;

inline constexpr int Max_RB_Groups = 90;
inline constexpr int Max_RB_Molecules = 90;
inline constexpr int TLS_First_Position = 97;  // positions before the first TLS block

// ---- Molecules of rigid-body phases ----
struct RGB_Molecule_Type {
  std::string Name;        // 80 characters
  int Natoms = 0;
  bool In_Phase = false;
  bool Conn_Known = false;
  std::string Coor_Type;   // "C", "F", "S", "Z"
  std::string Therm_Type;  // 3 characters
  RB_Vec3 Xcentre{}, Orient{};
  std::array<double, 6> T_Tensor{}, L_Tensor{};
  RB_Mat3 S_Tensor{}, Euler{};
  bool Allocated = false;
  std::vector<std::string> AtLabel, AtSpecies;
  std::vector<RB_Vec3> Coor;
  std::vector<double> Biso, Occ;
  std::vector<std::array<int, 3>> Conn;
};

}  // namespace tavrel
