// The block of cell_tools and the types it is made of, without the routines
// (declared in graviel/tools/cell_tools.h).
#pragma once

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace graviel {

struct Graviel_Job;

struct Cell_Tools_Block {
  // The space group of the control file read last (defined when its number is nonzero); the
  // hkl tool's record starts from it too, but the hkl generation sets that one to its own group.
  KSX_Crystallographic_Symmetry::SpaceGroup_Type pcr_space_group;
  int sg_info_window = 0;  // the interactive tool's description window
  int sg_pcr_window = 0;   // the control file's group described (command 1004)
  int sg_prompt_window = 0;  // the interactive tool's prompt window
};

}  // namespace graviel
