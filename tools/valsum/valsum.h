// valsum: distances, bond-length distributions, coordination-polyhedra distortion and
// bond-valence sums of one crystal structure read from CODE.kxf or CODE.cif.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_geometry.h"
#include "formats/ksx_structure_input.h"
#include "refine_support/ksx_bond_valence.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace valsum {

// Distortion of the polyhedron of oppositely charged neighbours around every atom with three
// or more neighbours in the geometry module's coordination table, listed on Lun (console when absent). The
// configuration's atoms are those the table was computed for, in the same order, with their
// species set.
void Calc_Polyhedra_Distortion(const KSX_Bond_Valence::Bvs_Atom_List_Type& Ac,
                               const KSX_Crystallographic_Symmetry::SpaceGroup_Type& SpG,
                               const KSX_Crystal_Metrics::Cell_Type& Cell, int Lun = 6);

// Bond lengths of the geometry module's coordination table of Atoms grouped by ordered pair of chemical elements,
// listed on Lun; Dmax only appears in the header.
void Calc_Bond_Distributions(const KSX_Atoms::Xtal_Atom_List_Type& Atoms, double Dmax, int Lun);

// What the keyword lines of a KXF job ask for, with the values of a job that does not give them.
struct Job_Keywords {
  static constexpr int Max_Bvpar = 15;  // parameter lines kept; later ones are not used
  std::string Title;
  std::vector<std::string> Bvpar_Lines = std::vector<std::string>(Max_Bvpar);
  int N_Bvpar = 0;
  double Dmax = 3.2;
  double Dangl = 0.0;
  double Tolerance = 20.0;
  std::array<int, 3> Map_Grid{32, 32, 32};
  std::string Map_Atom;
  double Map_Range = 4.0;
  bool List_Distances = false, Write_Restraints = false, Polyhedra_Wanted = false,
       Map_Wanted = false, Bvpar_Given = false;
  // The first keyword value that cannot be meant (a distance limit of 0 or below, a value that
  // is no finite number), with its line (from 1): blank when there is none.
  std::string Refusal;
  int Refusal_Line = 0;
};

// Reads the keyword lines (TITL, BVPAR, DMAX, TOL, DISTAN, RESTR, MAP, VDIST) of the first
// N_Lines lines into K; a line that does not read gives the keyword's default values. A TAB is
// a blank. A value that cannot be meant is kept in K.Refusal instead.
void Scan_Keywords(const KSX_Structure_Input::File_Lines_Type& Lines, Job_Keywords& K);

// The program: args are the command-line arguments after the program name. Returns the exit
// status: 0 after a normal end (or a blank code), 1 when the run ended in error.
int Main_Valsum(const std::vector<std::string>& args);

}  // namespace valsum
