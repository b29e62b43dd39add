// Apparent size (.siz) and maximum strain (.str) of a phase along every direction of space on a
// 1 degree grid of polar and azimuthal angles, with standard deviations from the refined
// parameters, and the same surface as a binary 61^3 map (.bin) for the map viewer.
#pragma once

#include <string>

#include "math/ksx_array.h"

#include "tavrel/job/refinement_job.h"

namespace tavrel {

void Write_Siz_File(job::Refinement_Job& J, int q, int n);
void Write_Str_File(job::Refinement_Job& J, int q, int n);
// table(theta 0..90, phi 0..360) of the surface, already scaled to at most 1; kind "size" or
// "strain"; the file is stem + ".bin".
void Write_Size_Strain_Bin(job::Refinement_Job& J, const ksx::Array<double, 2>& table, const std::string& kind, const std::string& stem,
                           int q);

}  // namespace tavrel
