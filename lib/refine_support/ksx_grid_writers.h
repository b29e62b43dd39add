// Writers of results for outside visualisation programs: a density grid over a box of the
// cell as a VTK XML structured grid (.vts), and a structure expanded to the whole unit cell as
// a Protein Data Bank file (.pdb). Each call writes its file completely; an existing file of
// the same name is replaced only when the new one has been written in full. A caller that puts
// several results in place together passes held_unit: the written file is then left on its
// open Replace unit (its number in *held_unit, 0 when nothing was written), and the caller's
// file_units::close of that unit puts it in place or drops it.
#pragma once

#include <string>
#include <string_view>

#include "formats/ksx_atoms.h"
#include "math/ksx_array.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Grid_Writers {

// Module error state: set when a file cannot be written or the grid is missing or inconsistent,
// so that a file that was not written does not pass for one that was.
inline bool Grid_Writers_Error = false;
inline std::string Grid_Writers_Error_Text;  // at most 150 characters

// Writes Name (trailing blanks removed) + ".vts". rho(ix,iy,iz) on an nx x ny x nz grid; the
// points run from x1 in steps (x2-x1)/nx along a, likewise along b and c.
void Write_Density_Vts(const ksx::Array<double, 3>& rho, const KSX_Crystal_Metrics::Cell_Type& Cell,
                       double x1, double x2, double y1, double y2, double z1, double z2,
                       std::string_view Name, int* held_unit = nullptr);
// The same for a grid that may be absent (nullptr): absence is reported, no file is written.
void Write_Density_Vts(const ksx::Array<double, 3>* rho, const KSX_Crystal_Metrics::Cell_Type& Cell,
                       double x1, double x2, double y1, double y2, double z1, double z2,
                       std::string_view Name, int* held_unit = nullptr);

// Writes Name (trailing blanks removed) + ".pdb" with every atom expanded to its distinct
// positions in the unit cell.
void Write_Structure_Pdb(const KSX_Crystal_Metrics::Cell_Type& Cell,
                         const KSX_Crystallographic_Symmetry::SpaceGroup_Type& Group,
                         const KSX_Atoms::Xtal_Atom_List_Type& Atoms, std::string_view Name,
                         int* held_unit = nullptr);

}  // namespace KSX_Grid_Writers
