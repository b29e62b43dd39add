// Cell tools of the Tools menu: the volume of a typed unit cell (command 1007) and the
// description of the space group of the control file read last (command 1004), written by the
// crystallographic library to sg.out and shown in a text window.
#pragma once

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace graviel {

// The space group of the control file read last (defined when its number is nonzero).
inline KSX_Crystallographic_Symmetry::SpaceGroup_Type pcr_space_group;
inline int sg_info_window = 0;

// The cell dialog; valid is 1 when six values of at least 1.0e-6 were read.
void get_unit_cell_parameters(int& valid);
// The volume of unit_cell from its six values.
void volume_calculation();
void uc_volume();
// "PCR": the control file's space group; its description goes to sg.out and a window.
void get_spg_info(const std::string& which);

}  // namespace graviel
