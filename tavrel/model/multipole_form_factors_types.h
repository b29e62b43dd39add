// Magnetic form factors of atoms that carry a multipolar or orbital description of their
// magnetisation density, the radial integrals they rest on, the refinable spherical form factor
// of MPOL atoms, the extinction factors of the two spin states of polarised-neutron data, and
// the flipping-ratio kernel of such phases.
//
// Atom data: Atom_Typ(atom) selects the kind ("MPOL", "DIPO", "QUAD", "HXAP", "DISP", "MULT";
// "OCTU" counts as multipolar but has no form factor). The form-factor parameters are slots
// 19 .. 64 of Atom_Params; the six integers and the local matrix of a multipolar atom are those
// of its record Multipole_Frame_Lines(Atom_Spc(atom)) (Multipole_Index, below). The magnetic
// species of an atom is |Atom_Species(atom, 2, pattern)|; its <j0>, <j2>, <j4>, <j6>
// coefficient groups (A, a, B, b, C, c, D) are Form_Values 1-7, 8-14, 15-21, 22-28.
//
// Units: s2 = (sin(theta)/lambda)^2 in 1/A^2, Q = 4 pi sin(theta)/lambda in 1/A. Form factors
// of a density model are unscaled (Occ at Q = 0); Calc_Multipole_Terms multiplies them by
// 0.2696 (the magnetic scattering length per Bohr magneton, 1e-12 cm), Calc_Exp_FormFactor
// carries the factor itself.
#pragma once

#include <array>
#include <span>

#include "tavrel/model/control_data_types.h"

namespace tavrel {

// The multipole records of the atoms as the control-file reader keeps them: record
// Multipole_Frame_Lines(Multipole_Index(atom)) holds the frame (angle and axis, or the atoms of
// the frame line), the six integers of the keyword and the local matrix built by the set-up.
using Multipole_Atom_Record = Multipole_Frame_Line;

inline constexpr double Bohr_Radius = 0.52917725;      // A
inline constexpr double Magnetic_Length = 0.2696;      // 1e-12 cm per Bohr magneton

// Derivatives of a form factor by atom-parameter slot 1 .. 64.
struct FF_Derivs {
  std::array<double, 64> v{};
  double& operator()(int slot) { return v[static_cast<std::size_t>(slot - 1)]; }
  double operator()(int slot) const { return v[static_cast<std::size_t>(slot - 1)]; }
  void clear() { v.fill(0.0); }
};

}  // namespace tavrel
