// What the structure-factor routines keep from one call to the next: the tables and moments
// prepared for each phase, the set-ups of its rigid groups, molecules and objects, and the work
// storage that one call leaves for the next. A block of the refinement job: a fresh job starts
// with all of it empty, as a fresh process did.
#pragma once

#include "tavrel/model/form_factor_caches_types.h"
#include "tavrel/model/magnetic_kernel_types.h"
#include "tavrel/model/modes_kernel_types.h"
#include "tavrel/model/multipole_kernel_types.h"
#include "tavrel/model/nuclear_kernel_types.h"
#include "tavrel/model/object_form_factors_types.h"
#include "tavrel/model/rgb_molecules_types.h"
#include "tavrel/model/rigid_body_groups_types.h"
#include "tavrel/model/rigid_body_kernel_types.h"

namespace tavrel::job {

struct Kernel_Caches {
  Magnetic_Kernel_Cache Magnetic;              // magnetic_kernel.cpp
  nuclear_kernel::Work Nuclear;                // nuclear_kernel.cpp
  rigid_body_kernel::Kernel_Work Rigid_Body;   // rigid_body_kernel.cpp
  Rigid_Groups_Cache Rigid_Groups;             // rigid_body_groups.cpp
  RGB_Molecules_Cache RGB_Molecules;           // rgb_molecules.cpp
  Object_Form_Factors_Cache Objects;           // object_form_factors.cpp
  Modes_Kernel_Cache Modes;                    // modes_kernel.cpp
  Multipole_Kernel_Cache Multipole;            // multipole_kernel.cpp
  Modulated_Kernel_Cache Modulated;            // modulated_kernel.cpp
  Mult_Disp_Cache Mult_Disp;                   // mult_disp_form_factors.cpp
  Orbital_Cache Orbital;                       // orbital_form_factors.cpp
};

}  // namespace tavrel::job
