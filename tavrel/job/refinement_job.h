// The refinement job: the control data, the run dimensions, the dynamic arrays and the run's
// state, one block a member. The routines take the job as an argument and pass it on.
// Current_Job points at the job being run (or at the one a program keeps between its runs).
// Current() reads it where no caller has the job to pass: in the refinement program where a run
// starts (the entry points, the sequential mode, a reader's end-of-file hook); in the editor,
// which keeps one job for its whole session, in every dialog handler and editing routine (the
// windowing kit calls them with no job); and in tests. Everywhere else the job is passed.
#pragma once

#include <cassert>

#include "tavrel/model/dimensions_types.h"
#include "tavrel/job/control_data.h"
#include "tavrel/job/current_scope.h"
#include "tavrel/job/run_arrays.h"
#include "tavrel/job/reader_data.h"
#include "tavrel/job/code_data.h"
#include "tavrel/job/setup_data.h"
#include "tavrel/job/reflection_data.h"
#include "tavrel/job/structure_data.h"
#include "tavrel/job/cycle_data.h"
#include "tavrel/job/listing_data.h"
#include "tavrel/job/result_data.h"
#include "tavrel/job/search_data.h"
#include "tavrel/job/file_state.h"
#include "tavrel/job/job_status.h"
#include "tavrel/job/kernel_caches.h"
#include "tavrel/job/profile_state.h"

namespace tavrel::job {

struct Refinement_Job {
  Run_Dimensions_Type Run_Dimensions{};
  Control_Data_Arrays Control;
  Run_Arrays Arrays;
  Reader_Data Reader;
  Code_Data Codes;
  Setup_Data Setup;
  Reflection_Data Reflections;
  Structure_Data Structure;
  Cycle_Data Cycle;
  Listing_Data Listing;
  Result_Data Results;
  Search_Data Search;
  File_State Files;
  Job_Status Status;
  Kernel_Caches Caches;
  Profile_State Profile;
};

// The job being run; null when none is.
inline Refinement_Job* Current_Job = nullptr;

inline Refinement_Job& Current() {
  assert(Current_Job != nullptr && "no refinement job is current");
  return *Current_Job;
}

// Makes a job the current one while it lives; the job current before is current again after.
using Job_Scope = Current_Scope<Refinement_Job, &Current_Job>;

}  // namespace tavrel::job
