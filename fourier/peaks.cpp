// Peak search of the map, the occupancy of each peak's site, and the peak table of the peaks
// file and the listing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "fourier/units.h"
#include "maps/ksx_density_maps.h"
#include "refine_support/ksx_console_messages.h"
#include "text/fixed_format.h"

namespace fourier {

namespace {

namespace fu = file_units;
namespace CS = KSX_Crystallographic_Symmetry;
using Rot = std::array<std::array<int, 3>, 3>;

int det(const Rot& r) {
  return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
         r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

Rot negated(Rot r) {
  for (auto& row : r)
    for (int& v : row) v = -v;
  return r;
}

// The symmetry of a Patterson map: the rotations of the group with the inversion added, without
// glide and screw translations, each with the centring translations of the lattice. Its search
// box halves every axis that the diagonal operators can turn over independently of the axes
// already halved, so that every position has an image inside it.
CS::SpaceGroup_Type patterson_group(const CS::SpaceGroup_Type& G) {
  std::vector<Rot> proper;
  const int m = std::clamp(G.Multiplicity, 1, static_cast<int>(G.Ops.size()));
  for (int n = 0; n < m; ++n) {
    const Rot r = det(G.Ops[static_cast<std::size_t>(n)].Rotation) < 0 ? negated(G.Ops[static_cast<std::size_t>(n)].Rotation)
                                                                         : G.Ops[static_cast<std::size_t>(n)].Rotation;
    if (std::find(proper.begin(), proper.end(), r) == proper.end()) proper.push_back(r);
  }
  CS::SpaceGroup_Type P = G;
  const int nl = std::max(G.Num_Lattice, 1);
  const int np = static_cast<int>(proper.size());
  const int total = std::min(2 * np * nl, static_cast<int>(P.Ops.size()));
  for (int k = 0; k < total; ++k) {
    const int c = k / (2 * np), s = (k / np) % 2, p = k % np;
    CS::SymOp_Type& o = P.Ops[static_cast<std::size_t>(k)];
    o.Rotation = s == 0 ? proper[static_cast<std::size_t>(p)] : negated(proper[static_cast<std::size_t>(p)]);
    o.Translation = G.Num_Lattice > 0 ? G.Lattice_Trans[static_cast<std::size_t>(c)] : std::array<double, 3>{};
  }
  P.Num_Ops = np;
  P.Multiplicity = total;
  P.Centred = 2;
  P.Centre_Coord = {0.0, 0.0, 0.0};
  P.Wyckoff = {};
  P.Op_Texts.fill("?");
  // Sign patterns of the diagonal rotations.
  std::vector<std::array<int, 3>> signs;
  for (int k = 0; k < 2 * np; ++k) {
    const Rot& r = P.Ops[static_cast<std::size_t>(k)].Rotation;
    if (r[0][1] == 0 && r[0][2] == 0 && r[1][0] == 0 && r[1][2] == 0 && r[2][0] == 0 && r[2][1] == 0)
      signs.push_back({r[0][0], r[1][1], r[2][2]});
  }
  std::vector<int> halved;
  for (int q = 0; q < 3; ++q) {
    std::vector<int> axes = halved;
    axes.push_back(q);
    std::vector<int> patterns;
    for (const auto& sg : signs) {
      int code = 0;
      for (int a : axes) code = 2 * code + (sg[static_cast<std::size_t>(a)] < 0 ? 1 : 0);
      if (std::find(patterns.begin(), patterns.end(), code) == patterns.end()) patterns.push_back(code);
    }
    if (static_cast<int>(patterns.size()) == (1 << axes.size())) halved.push_back(q);
  }
  for (int q = 0; q < 3; ++q) P.Asym_Unit[static_cast<std::size_t>(q)] = {0.0, 1.0};
  for (int q : halved) P.Asym_Unit[static_cast<std::size_t>(q)] = {0.0, 0.5};
  return P;
}

}  // namespace

void Write_Map_Peaks() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  R.peaks.clear();
  R.npeaks_found = 0;
  if (R.npeaks <= 0) {
    Step_Error("Number of peaks to found is zero");
    return;
  }
  // No map has more peaks than grid points: the table is never made larger, so that a huge
  // number asked for does not exhaust the memory for records no search can fill (a crash).
  const double points = static_cast<double>(R.rho.extent(1)) * R.rho.extent(2) * R.rho.extent(3);
  if (R.npeaks > points) R.npeaks = static_cast<int>(points);
  // A Patterson map has the symmetry of its Patterson group, not that of the space group: the
  // space group's glides and screws would move its peaks onto images where the map has none and
  // reject true peaks as their copies.
  const bool patterson = R.kind == 4 || R.kind == 5;
  const CS::SpaceGroup_Type group = patterson ? patterson_group(R.spg) : R.spg;
  // One search in bands of 1 % of the map's largest magnitude, holes found like peaks; the peaks
  // are kept in the order found.
  ksx::Array<double, 2> found(4, std::max(R.npeaks, 1));
  int n_found = R.npeaks;
  KSX_Density_Maps::Search_Density_Peaks(R.rho, group, R.cell, n_found, found, true);
  std::vector<std::array<double, 4>> list;
  for (int p = 1; p <= n_found; ++p) list.push_back({found(1, p), found(2, p), found(3, p), found(4, p)});
  if (static_cast<int>(list.size()) > R.npeaks) list.resize(static_cast<std::size_t>(R.npeaks));
  const int n = static_cast<int>(list.size());
  R.npeaks_found = n;
  R.npeaks = n;
  for (const auto& q : list) {
    const std::array<double, 3> x{q[0], q[1], q[2]};
    R.peaks.push_back({x[0], x[1], x[2], CS::get_occ_site(x, group), q[3]});
  }
  if (fu::open_output(R.files, Peaks_Unit, R.peaks_file, fu::Mode::Replace) != fu::IO_OK) {
    Step_Open_Error("Opening the Peaks Information File: " + fixfmt::trimmed(R.peaks_file), Peaks_Unit);
    return;
  }
  // The table stays in its temporary file until the run has succeeded (Close_Fourier_Files).
  Write_Peaks_Table(Peaks_Unit);
}

void Write_Peaks_Table(int unit) {
  const Fourier_Run_Type& R = Fourier_Run;
  using fixfmt::F;
  fu::write_line(unit, std::string(7, ' ') + "Number of Peaks = " + fixfmt::I(R.npeaks_found, 5));
  fu::write_line(unit, " ");
  std::string head(60, ' ');
  const std::pair<int, const char*> heads[] = {{8, "Peak"}, {16, "x/a"}, {26, "y/b"}, {36, "z/c"}, {45, "Occ"}, {54, "Density"}};
  for (const auto& [col, text] : heads) head.replace(static_cast<std::size_t>(col - 1), std::string(text).size(), text);
  fu::write_line(unit, fixfmt::trimmed(head));
  fu::write_line(unit, " ");
  for (int p = 0; p < R.npeaks_found && p < static_cast<int>(R.peaks.size()); ++p) {
    const std::array<double, 5>& k = R.peaks[static_cast<std::size_t>(p)];
    fu::write_line(unit, fixfmt::A("Pk_" + std::to_string(p + 1), 11) + F(k[0], 10, 4) + F(k[1], 10, 4) + F(k[2], 10, 4) +
                             F(k[3], 10, 4) + F(k[4], 10, 4));
  }
}

}  // namespace fourier
