// Helpers shared by the symmetry-aware distance searches of the geometry module: the search of
// the images of an atom within a distance limit and the listing of the operators combined with
// the inversion centre. Not part of the module's interface.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/structure_geometry_detail.h"
#include "symmetry/cell_checks.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Structure_Geometry::search_detail {

// Number of atoms whose records the list really holds.
inline int atoms_held(const Xtal_Atom_List_Type& atoms) {
  const auto held = static_cast<long long>(atoms.Atom.size());
  return static_cast<int>(
      std::clamp<long long>(atoms.N_Atoms, 0, std::min<long long>(held, INT_MAX)));
}

// Length of the Cartesian vector m d.
inline double cart_length(const Mat3& m, const Vec3& d) {
  double s = 0.0;
  for (int r = 0; r < 3; ++r) {
    const double v = m[r][0] * d[0] + m[r][1] * d[1] + m[r][2] * d[2];
    s += v * v;
  }
  return std::sqrt(s);
}

// Visits the images xs + c + t (c a centring vector of the list, t a whole-cell translation)
// that lie within dmax of xi, in the order t1, t2, t3 ascending with the centring vectors
// innermost. The slab test (|x' - xi| times the plane spacing 1/a* on each axis) rejects the far
// ones cheaply; an image within 0.001 (sum of the fractional differences) of a position in
// accepted, or closer than 0.001 Angstrom to xi, is skipped. Each other image goes to
// visit(x', c + t, d): true appends x' to accepted and goes on, false ends the search, whose
// result is then false.
//
// The translations are searched around the image itself, not over a fixed range about the
// origin, so that atoms near the cell edges or with coordinates outside [0, 1) find every
// neighbour, whatever the operator and the obliquity of the cell.
template <class Visit>
bool search_images(const Vec3& xi, const Vec3& xs, std::span<const Vec3> centring, double dmax,
                   const Cell_Type& cell, std::vector<Vec3>& accepted, Visit&& visit) {
  // A cell that cannot be (no positive volume) holds no images: its translation ranges would
  // be without bound.
  if (centring.empty() || !cell_checks::possible_cell(cell.cell_len, cell.cell_ang)) return true;
  Vec3 cmin = centring[0], cmax = centring[0];
  for (const auto& c : centring)
    for (int a = 0; a < 3; ++a) {
      cmin[a] = std::min(cmin[a], c[a]);
      cmax[a] = std::max(cmax[a], c[a]);
    }
  std::array<int, 3> lo{}, hi{};
  for (int a = 0; a < 3; ++a) {
    // A point within dmax differs by at most dmax a* in the fractional coordinate along a.
    const double reach = dmax * cell.rcell_len[a];
    if (!geometry_detail::translation_range(xi[a], xs[a], cmin[a], cmax[a], reach, lo[a], hi[a]))
      return true;
  }
  const Vec3 w = {1.0 / cell.rcell_len[0], 1.0 / cell.rcell_len[1], 1.0 / cell.rcell_len[2]};
  for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
    for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
      for (int t3 = lo[2]; t3 <= hi[2]; ++t3)
        for (const auto& c : centring) {
          const Vec3 tn = {c[0] + t1, c[1] + t2, c[2] + t3};
          const Vec3 xp = {xs[0] + tn[0], xs[1] + tn[1], xs[2] + tn[2]};
          if (std::abs(xp[0] - xi[0]) * w[0] > dmax || std::abs(xp[1] - xi[1]) * w[1] > dmax ||
              std::abs(xp[2] - xi[2]) * w[2] > dmax)
            continue;
          const bool seen = std::any_of(accepted.begin(), accepted.end(), [&](const Vec3& p) {
            return std::abs(p[0] - xp[0]) + std::abs(p[1] - xp[1]) + std::abs(p[2] - xp[2]) <=
                   0.001;
          });
          if (seen) continue;
          const double d =
              cart_length(cell.Cr_Orth_cel, {xp[0] - xi[0], xp[1] - xi[1], xp[2] - xi[2]});
          if (!(d <= dmax) || d < 0.001) continue;
          if (!visit(xp, tn, d)) return false;
          accepted.push_back(xp);
        }
  return true;
}

// The operators first..last combined with the inversion centre, two to a line (odd numbers in
// columns 1-34, even ones in 36-70, each cut to its columns), at most twelve lines of 80
// characters; the line after the last completed one is written too.
inline void list_inversion_operators(int unit, const SpaceGroup_Type& spg, int first, int last,
                                     bool empty_line_before = true) {
  file_units::write_line(unit, fixfmt::write(empty_line_before ? "(/,a)" : "(a)",
                                             " => Symmetry operators combined with inversion centre:"));
  std::array<std::string, 12> buffer;
  buffer.fill(std::string(80, ' '));
  int line = 0;  // 0-based current line
  // A group record with a negative operator count names no operator before the first.
  for (int k = std::max(first, 1); k <= last && line < 12; ++k) {
    const std::string text = fixfmt::write("(a,i2,a,a)", " => SYMM(", k, "): ",
                                           fixfmt::trim_right(spg.Op_Texts[k - 1]));
    if (k % 2 == 1) {
      buffer[line].replace(0, 34, fixfmt::pad(text, 34));
    } else {
      buffer[line].replace(35, 35, fixfmt::pad(text, 35));
      ++line;
    }
  }
  const int n = std::min(line + 1, 12);
  for (int l = 0; l < n; ++l) file_units::write_line(unit, buffer[l]);
}

}  // namespace KSX_Structure_Geometry::search_detail
