// The program-wide names of the fields declared with scattering_tables_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/structure_factors/scattering_tables_types.h"
#include "tavrel/file_opening.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& N_Species = ::tavrel::job::Default_Job.Structure.N_Species;
inline auto& Species_Code = ::tavrel::job::Default_Job.Structure.Species_Code;
inline auto& Dfp = ::tavrel::job::Default_Job.Structure.Dfp;
inline auto& Dfpp = ::tavrel::job::Default_Job.Structure.Dfpp;
inline auto& Form_Values = ::tavrel::job::Default_Job.Structure.Form_Values;
inline auto& Form_S = ::tavrel::job::Default_Job.Structure.Form_S;
inline auto& Form_Points = ::tavrel::job::Default_Job.Structure.Form_Points;
inline auto& Atom_Species = ::tavrel::job::Default_Job.Structure.Atom_Species;
}  // namespace tavrel
