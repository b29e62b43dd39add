// Run-conditions set-up: turns the control data of one job into the conditions of the run. It
// reads the observed data, prepares the starting backgrounds, lists each phase's conditions,
// atoms and symmetry, has the reflections generated and the scattering tables set, decides the
// names of the refined parameters, checks the normal matrix and the capacities and chooses the
// calculation modes, writing the section "CONDITIONS OF THIS RUN" of the listing as it goes.
// Fatal conditions stop through Write_Message_Stop; a code error leaves Pcr_Error > 0 with its
// Pcr_Messages, and the run driver stops on it.
#pragma once

#include "tavrel/job/refinement_job.h"

namespace tavrel {

void Set_Run_Conditions(job::Refinement_Job& J);

}  // namespace tavrel
