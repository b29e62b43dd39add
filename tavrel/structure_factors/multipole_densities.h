// Magnetisation densities of multipolar and orbital atoms on a grid over the cell, and the
// density map of a phase written as a binary map file and a VTK structured grid.
#pragma once

#include <array>
#include <optional>

#include "math/ksx_array.h"

namespace tavrel::job {
struct Refinement_Job;
}  // namespace tavrel::job

namespace tavrel {

// A density grid G(i, j, k), i = 0 .. Na - 1, j = 0 .. Nb - 1, k = 0 .. Nc - 1.
using Density_Grid = ksx::Array<double, 3>;
Density_Grid Make_Density_Grid(int Na, int Nb, int Nc);

// Each member adds the density of atom a of the phase around its own position (nearest image)
// at the grid points i <= Na - 2, j <= Nb - 2, k <= Nc - 2; point (i, j, k) lies at
// x0 + (x1 - x0) i / (Na - 1) and likewise along b and c. The atom's local frame and radial
// powers are those of its multipole record. Densities are per cubic angstrom, so that their
// integral over the cell is the atom's population (times its occupancy).
void Calc_Dipo_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G);
void Calc_Quad_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G);
void Calc_Hxap_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G);
void Calc_Disp_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G);
void Calc_Mult_Density(job::Refinement_Job& J, int phase, int atom, const std::array<double, 2>& xl,
                       const std::array<double, 2>& yl, const std::array<double, 2>& zl, int Na,
                       int Nb, int Nc, Density_Grid& G);

// Normalised hydrogen-like radial function R_nl(r) with effective charge zeta (r in angstrom,
// R in angstrom^(-3/2)).
double Hydrogenic_Radial_Value(int l, int n, double zeta, double r);

// Writes <code>_dens_<phase>.bin and .vts of phase p (atoms q+1 .. q+Nat): the density of its
// multipolar and orbital atoms over the whole cell, symmetrised with the space-group operators.
// Without sizes the grid has int(5 a), int(5 b), int(5 c) points, each within 32 .. 61.
void Write_Density_Map(job::Refinement_Job& J, int p, int q, int Nat, std::optional<std::array<int, 3>> sizes = std::nullopt);

}  // namespace tavrel
