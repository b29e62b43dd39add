// ruvenda: molecules of a KXF file converted between fractional, Cartesian, spherical and
// Z-matrix coordinates, placed in the frame of three points and written as rigid-body atom
// blocks of the control file (.tpcr).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "molecules/ksx_molecular_crystals.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace ruvenda {

using Molecule_Type = KSX_Molecular_Crystals::Molecule_Type;
using Vec3 = std::array<double, 3>;

inline constexpr int Max_Molecules = 10;
inline constexpr int Input_Unit = 21;
inline constexpr int Report_Unit = 22;

// State of a run: made by the main routine and passed to the routines.
struct Ruvenda_State {
  std::string Input_Name;
  std::string Report_Name;
  bool No_Input = false;
  std::vector<Molecule_Type> Molecules;  // in file order, at most 10
  int N_Molecules = 0;
  std::array<bool, Max_Molecules> Has_XYZ_Frame{};
  std::array<Vec3, Max_Molecules> P1{}, P2{}, P3{};
  // Input lines (1-based) of each molecule's atoms and of its XYZ_Frame line, for messages.
  std::array<std::vector<int>, Max_Molecules> Atom_Lines{};
  std::array<int, Max_Molecules> Frame_Line{};
  bool Cell_Given = false;
  KSX_Crystal_Metrics::Cell_Type Cell;
  // Work molecules of the conversions.
  Molecule_Type Mol_F, Mol_C, Mol_S, Mol_Z;
};

// Every molecule of R converted and listed on the report unit, with the rigid-body
// blocks of those placed in a frame. Returns blank, or the line that names the input line whose
// values give no finite result (a frame, or coordinates that overflow): the run must then stop.
std::string Convert_Molecule_Coordinates(Ruvenda_State& R);

// The rigid-body blocks (spherical, Cartesian, Z-matrix) of R's current work molecules, all but
// the one whose conversion failed last (1 fractional, 2 spherical, 3 Cartesian, 4 Z-matrix).
void Write_Rigid_Body_Tpcr(const Ruvenda_State& R, int Failed_Conversion);

// The program: args are the command-line arguments after the program name. Returns the exit
// status: 0 after a normal end, 1 when the input cannot be used or a file is not written.
int Main_Ruvenda(const std::vector<std::string>& args);

}  // namespace ruvenda
