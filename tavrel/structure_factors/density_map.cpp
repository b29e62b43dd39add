// The magnetisation-density map of a phase: the densities of its multipolar and orbital atoms
// around their own positions, moved to every symmetry copy on the grid, written as a binary map
// file (the layout of the Fourier-map programs, without peaks) and as a VTK structured grid.
#include <algorithm>
#include <cmath>
#include <string>

#include "formats/ksx_atoms.h"
#include "refine_support/ksx_grid_writers.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "tavrel/structure_factors/multipole_densities.h"
#include "text/file_units.h"

namespace tavrel {

namespace {

// Map header state kept between calls.
const std::string Map_Title = " Magnetization Density map";
const std::string Map_Version = "04.06";
// One whole cell in fractions of its axes. The density routines and the limits written to the map
// both take it from here, which keeps them in step.
constexpr std::array<std::array<double, 2>, 3> Map_Limits = {{{0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}}};

// Cuts or pads with blanks to exactly width bytes; an empty text gives a field of blanks.
void write_fixed(int unit, const std::string& s, std::size_t width) {
  std::string t = s.substr(0, std::min(width, s.size()));
  t.resize(width, ' ');
  file_units::write_bytes(unit, t.data(), t.size());
}

int free_unit() {
  for (int u = 60; u < 1000; ++u)
    if (!file_units::is_connected(u)) return u;
  return 999;
}

// The counting loop and the filling loop of the map both use this test, so the atom list is filled
// exactly to its size.
bool keyword_atom(const std::string& t) {
  return t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "OCTU" || t == "DISP" || t == "MULT" ||
         t == "MPOL";
}

}  // namespace

// Puts the densities of atoms q+1 to q+Nat on one grid, spreads them over the cell with the
// group's operators into a second grid, and writes that one twice. Grid sizes given by the caller
// are used as they are and have to be at least 2, since n - 1 is both a divisor and a modulus.
void Write_Density_Map(job::Refinement_Job& J, int p, int q, int Nat, std::optional<std::array<int, 3>> sizes) {
  const KSX_Crystal_Metrics::Cell_Type& cell = J.Control.Phase_Cells(p);
  const KSX_Crystallographic_Symmetry::SpaceGroup_Type& spg = J.Control.Phase_Space_Groups(p);
  int Na, Nb, Nc;
  if (sizes) {
    Na = (*sizes)[0];
    Nb = (*sizes)[1];
    Nc = (*sizes)[2];
  } else {
    // Five points per unit of length, held between 32 and 61: a length of 5 gives 25 and so 32, 8
    // gives 40, and 20 gives 100 and so 61.
    auto n = [](double len) { return std::max(std::min(static_cast<int>(5.0 * len), 61), 32); };
    Na = n(cell.cell_len[0]);
    Nb = n(cell.cell_len[1]);
    Nc = n(cell.cell_len[2]);
  }
  // Two grids are needed: adding the copies into the grid being read would move values a second
  // time.
  Density_Grid atom_grid = Make_Density_Grid(Na, Nb, Nc);
  Density_Grid cell_grid = Make_Density_Grid(Na, Nb, Nc);

  int count = 0;
  for (int a = q + 1; a <= q + Nat; ++a)
    if (keyword_atom(J.Control.Atom_Typ(a))) ++count;
  KSX_Atoms::Xtal_Atom_List_Type list;
  KSX_Atoms::Init_Atom_List(count, list);
  const std::array<double, 2> xl = Map_Limits[0], yl = Map_Limits[1], zl = Map_Limits[2];
  int next = 0;
  for (int a = q + 1; a <= q + Nat; ++a) {
    const std::string& t = J.Control.Atom_Typ(a);
    if (!keyword_atom(t)) continue;
    KSX_Atoms::Xtal_Atom_Type& rec = list.Atom[static_cast<std::size_t>(next++)];
    // The label is cut to 6 characters, then filled with blanks to the 10 of the record.
    std::string lab = J.Control.Atom_Label(a).substr(0, 6);
    lab.resize(10, ' ');
    rec.Label = lab;
    for (int k = 0; k < 3; ++k) rec.X[static_cast<std::size_t>(k)] = J.Control.Atom_Params.Value(a, k + 1);
    if (t == "DIPO") Calc_Dipo_Density(J, p, a, xl, yl, zl, Na, Nb, Nc, atom_grid);
    else if (t == "DISP") Calc_Disp_Density(J, p, a, xl, yl, zl, Na, Nb, Nc, atom_grid);
    else if (t == "QUAD") Calc_Quad_Density(J, p, a, xl, yl, zl, Na, Nb, Nc, atom_grid);
    else if (t == "HXAP") Calc_Hxap_Density(J, p, a, xl, yl, zl, Na, Nb, Nc, atom_grid);
    else if (t == "MULT") Calc_Mult_Density(J, p, a, xl, yl, zl, Na, Nb, Nc, atom_grid);
  }

  // Symmetrisation: each operator moves the grid values; translations in whole grid steps.
  auto steps = [](double t, int n) { return static_cast<int>((std::lround(24.0 * t) * (n - 1)) / 24); };
  // The C++ remainder keeps the sign, so n is added before the second one: -3 with n = 40 gives
  // 37.
  auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
  // The last plane of each axis is the first one of the next cell. It is left out here, since it
  // would count the same density twice.
  for (int i = 0; i <= Na - 2; ++i)
    for (int j = 0; j <= Nb - 2; ++j)
      for (int k = 0; k <= Nc - 2; ++k) {
        const double v = atom_grid(i, j, k);
        for (int o = 0; o < spg.Multiplicity; ++o) {
          const auto& op = spg.Ops[static_cast<std::size_t>(o)];
          const auto& R = op.Rotation;
          // The rotation acts on grid indices, so axes that it mixes need the same number of
          // points for a copy to land on its node. The translation becomes whole steps: 0.5 with
          // 41 points is 12 * 40 / 24 = 20.
          const int u = R[0][0] * i + R[0][1] * j + R[0][2] * k + steps(op.Translation[0], Na);
          const int w = R[1][0] * i + R[1][1] * j + R[1][2] * k + steps(op.Translation[1], Nb);
          const int x = R[2][0] * i + R[2][1] * j + R[2][2] * k + steps(op.Translation[2], Nc);
          // Values are added, because several operators or several atoms can reach the same node.
          cell_grid(wrap(u, Na - 1), wrap(w, Nb - 1), wrap(x, Nc - 1)) += v;
        }
      }
  // Periodic repeat of the first planes.
  for (int i = 0; i < Na; ++i)
    for (int j = 0; j < Nb; ++j) cell_grid(i, j, Nc - 1) = cell_grid(i, j, 0);
  // Each copy runs over the full range of the other axes, including the planes filled just before.
  // Edges and corners are thus right at the end: the far corner gets the value of (0, 0, 0)
  // through the three steps.
  for (int i = 0; i < Na; ++i)
    for (int k = 0; k < Nc; ++k) cell_grid(i, Nb - 1, k) = cell_grid(i, 0, k);
  for (int j = 0; j < Nb; ++j)
    for (int k = 0; k < Nc; ++k) cell_grid(Na - 1, j, k) = cell_grid(0, j, k);

  std::string base = J.Status.File_Names(0);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  // The phase number keeps the maps of several phases apart. The same base names the binary map
  // and the VTK grid.
  base += "_dens_" + std::to_string(p);
  const int unit = free_unit();
  const std::string bin = base + ".bin";
  // A map that cannot be written ends the run, naming the file.
  if (Open_Output_Unit(J, unit, bin, file_units::Mode::Replace, file_units::Access::Stream) != file_units::IO_OK) {
    const std::string reason = J.Files.Run_File_Clash ? J.Files.Run_File_Reason : file_units::failure_reason(unit);
    Write_Message_Stop(J, " => Error opening the spin-density file " + bin + ": " + reason, true);
  }
  {
    using namespace file_units;
    // The file has no tags: a reader finds each item by its position, so the order, width and type
    // of every write below are the format. A field added, dropped or widened shifts all that
    // follows.
    write_fixed(unit, Map_Title, 80);
    write_fixed(unit, Map_Version, 5);
    KSX_Crystal_Metrics::write_bin_crystal_cell(cell, unit);
    KSX_Crystallographic_Symmetry::write_bin_spacegroup(spg, unit);
    KSX_Atoms::Save_Bin_Atom_List(list, unit);
    for (int f = 0; f < 4; ++f) write_fixed(unit, "", 150);
    for (int c = 0; c < 9; ++c) write_i32(unit, 0);
    write_i32(unit, 0);
    for (float v : {2.0f, 2.0f, 0.0f}) write_f32(unit, v);
    for (float v : {0.0f, 0.0f}) write_f32(unit, v);
    write_i32(unit, 1);
    for (float v : {0.0f, 1.0f}) write_f32(unit, v);
    write_f32(unit, 2.0f);
    write_i32(unit, 0);
    for (int n : {Na, Nb, Nc}) write_i32(unit, n);
    for (float v : {1.0f, 5.0f}) write_f32(unit, v);
    for (const auto& lim : Map_Limits) {
      write_f32(unit, static_cast<float>(lim[0]));
      write_f32(unit, static_cast<float>(lim[1]));
    }
    // The step is 1/(n - 1) because both ends of the axis are on the grid: 41 points give 0.025.
    for (int n : {Na, Nb, Nc}) write_f32(unit, static_cast<float>(1.0 / (n - 1)));
    for (float v : {5.0f, 0.0f}) write_f32(unit, v);
    // The third index runs fastest, and the repeated last planes are written too, matching the
    // sizes given above.
    for (int i = 0; i < Na; ++i)
      for (int j = 0; j < Nb; ++j)
        for (int k = 0; k < Nc; ++k) write_f32(unit, static_cast<float>(cell_grid(i, j, k)));
    // The result of the close is tested, as a write error may show only when the last data go out.
    if (file_units::close(unit) != IO_OK)
      Write_Message_Stop(J, " => Error writing the spin-density file " + bin + ": " + failure_reason(unit), true);
  }
  KSX_Grid_Writers::Write_Density_Vts(cell_grid, cell, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, base);
  // The writer reports failure through a module flag and text, so they are read right after the
  // call.
  if (KSX_Grid_Writers::Grid_Writers_Error) Write_Message_Stop(J, KSX_Grid_Writers::Grid_Writers_Error_Text, true);
}

}  // namespace tavrel
