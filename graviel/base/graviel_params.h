// The plotting program's data-sized arrays: the loaded patterns (X and Y per point and pattern),
// the per-pattern records and display features, the reflection list, the excluded regions and
// the fixed tables of file types, outside programs, user programs and web links.
//
// The limits MaxCourbes (patterns), MaxPoints (points per pattern) and MaxRefl (reflections)
// size them. allocate_arrays creates arrays 1-51 to the current limits (releasing any that
// exist); deallocate_arrays releases them and the on-demand arrays; a failed creation calls
// write_err, which reports the array, releases everything and stops the program (Program_Stop).
//
// Every array is indexed from 1. Pattern k has nombre_de_points(k) points, held in column k of
// X and Y from row 1 on (the point index varies fastest).
//
// Re-creation protocol for a caller that needs other limits: deallocate_arrays, set new limits,
// allocate_arrays, then restore what it needs (read_graviel_set, definition_couleurs,
// init_param; call_reread_settings below the shell). Every content is lost at each re-creation.
#pragma once

#include <array>
#include <string>

#include "graviel/model/graviel_params_types.h"
#include "math/ksx_array.h"

namespace graviel {

struct Graviel_Job;

void allocate_arrays(Graviel_Job& G);

void allocate_tmp_arrays(Graviel_Job& G);

void deallocate_arrays(Graviel_Job& G);

// The allocation-failure exit: message box "Graviel message: memory allocation:", release, stop.
[[noreturn]] void write_err(Graviel_Job& G, const std::string& name);

// Classifies entry i (1..N_Programs) of the outside-program table: a Windows program keeps its
// nb_dos_arg; a console kind ending in "(n)" takes n file arguments (clamped to 0..3); else 0.
void windows_or_dos_version(Graviel_Job& G, int i);

// Creates sigY (MaxPoints x columns) and sigma, raw_sigma (MaxCourbes), all zero / false,
// releasing any that exist (the settings reader and the readers that re-create the arrays).
void allocate_sigma_arrays(Graviel_Job& G, int columns);

// Makes the point arrays (X, Y, sigY, code and the scratch arrays) hold n points per pattern:
// when n is above MaxPoints they are created again with n rows, keeping what they hold, and
// MaxPoints becomes n. False, with the arrays and MaxPoints as they were, when n is above
// Max_Store_Points or the memory cannot be had.
bool enlarge_point_arrays(Graviel_Job& G, long long n);

}  // namespace graviel
