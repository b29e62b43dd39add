#include <gtest/gtest.h>

#include <memory>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "tavrel/search/global_search.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "test_support.h"

namespace tavrel {
namespace {

using job::Default_Job;
using job::Refinement_Job;

TEST(RefinementJob, OldNamesAreTheDefaultJobsFields) {
  auto& J = job::Job();
  const struct {
    const char* name;
    const void* old_name;
    const void* field;
  } cases[] = {
      {"NPTS", &J.Control.NPTS, &Default_Job.Control.NPTS},
      {"Job", &J.Control.Job, &Default_Job.Control.Job},
      {"Atom_Params", &J.Control.Atom_Params, &Default_Job.Control.Atom_Params},
      {"Run_Dimensions", &J.Run_Dimensions, &Default_Job.Run_Dimensions},
      {"REFS", &J.Arrays.REFS, &Default_Job.Arrays.REFS},
      {"Memory_Limit", &J.Arrays.Memory_Limit, &Default_Job.Arrays.Memory_Limit},
      {"Plot_Range", &J.Reader.Plot_Range, &Default_Job.Reader.Plot_Range},
      {"pcr::Input", &J.Reader.Input, &Default_Job.Reader.Input},
      {"Current_Cycle", &J.Cycle.Current_Cycle, &Default_Job.Cycle.Current_Cycle},
      {"Group_Count", &J.Structure.Group_Count, &Default_Job.Structure.Group_Count},
      {"Cost_Label", &J.Search.Cost_Label, &Default_Job.Search.Cost_Label},
      {"Run_Error_Text", &J.Status.Run_Error_Text, &Default_Job.Status.Run_Error_Text},
      {"OS_Tag", &J.Status.OS_Tag, &Default_Job.Status.OS_Tag},
  };
  for (const auto& c : cases) EXPECT_EQ(c.old_name, c.field) << c.name;
  // Names that were already second names of a field follow it.
  EXPECT_EQ(&J.Control.Pattern_Flag, &Default_Job.Control.Pattern_Flag);
  EXPECT_EQ(&J.Control.Phase_Refl_Count, &Default_Job.Control.Phase_Refl_Count);
  EXPECT_EQ(&job::Job(), &Default_Job);
}

TEST(RefinementJob, AllocationAndResetWorkOnTheJob) {
  auto& J = job::Job();
  testing::Reset_Model_State();
  Deallocate_Global_Arrays();
  J.Run_Dimensions = {100, 40, 7, 9};
  J.Control.Num_Patterns = 2;
  Allocate_Global_Arrays();
  Refinement_Job& j = job::Job();
  EXPECT_EQ(j.Arrays.Y.extent(1), 100);
  EXPECT_EQ(j.Arrays.Y.extent(2), 2);
  EXPECT_EQ(j.Arrays.REFS.extent(1), 40);
  EXPECT_EQ(j.Arrays.RJAC.extent(1), 7);
  EXPECT_EQ(j.Arrays.TANN.size(), 9u);
  EXPECT_GT(j.Arrays.Allocated_Memory, 0);

  j.Control.Lambda1(1) = 0.7;
  j.Control.Ratio(2) = 0.3;
  j.Arrays.Y(5, 2) = 12.5;
  Init_Run_Globals();
  EXPECT_EQ(j.Control.Lambda1(1), 1.54056);
  EXPECT_EQ(j.Control.Ratio(2), 0.0);
  EXPECT_EQ(j.Arrays.Y(5, 2), 0.0);
  EXPECT_EQ(j.Arrays.Y.extent(1), 100);  // the reset keeps the allocation

  Deallocate_Global_Arrays();
  EXPECT_EQ(j.Arrays.Y.size(), 0u);
  EXPECT_EQ(j.Arrays.Allocated_Memory, 0);
  J.Run_Dimensions = Standard_Dimensions;
  J.Control.Num_Patterns = 1;
  testing::Reset_Model_State();
}

TEST(RefinementJob, JobOnTheHeapStartsFromTheDeclaredValuesAndIsItsOwn) {
  auto& J = job::Job();
  testing::Reset_Model_State();
  const double default_lambda = J.Control.Lambda1(1);
  const std::string default_tag = J.Status.OS_Tag;
  const int default_cycle = J.Cycle.Current_Cycle;

  auto j = std::make_unique<Refinement_Job>();
  EXPECT_EQ(j->Run_Dimensions.MaxPOINT, Standard_Dimensions.MaxPOINT);
  EXPECT_EQ(j->Run_Dimensions.MaxPARAM, Standard_Dimensions.MaxPARAM);
  EXPECT_EQ(j->Control.Num_Patterns, 1);
  ASSERT_EQ(j->Control.Pattern_Flag.size(), static_cast<std::size_t>(NPATT));
  for (int p = 1; p <= NPATT; ++p) EXPECT_EQ(j->Control.Pattern_Flag(p), 1) << p;
  EXPECT_EQ(j->Control.Atom_Params.Value.extent(1), NATS);
  EXPECT_EQ(j->Arrays.Y.size(), 0u);  // the dynamic arrays wait for the allocation
  EXPECT_EQ(j->Cycle.Current_Cycle, 1);
  EXPECT_EQ(j->Status.OS_Tag, "LIN");
  EXPECT_EQ(j->Search.Cost_Label, "<R-factor(F2)> ");
  EXPECT_EQ(j->Structure.Group_Setup_Cycle, -1);
  EXPECT_FALSE(j->Status.Run_Error);

  j->Control.Lambda1(1) = 0.5;
  j->Status.OS_Tag = "WIN";
  j->Cycle.Current_Cycle = 7;
  j->Run_Dimensions.MaxPOINT = 3;
  EXPECT_EQ(J.Control.Lambda1(1), default_lambda);
  EXPECT_EQ(J.Status.OS_Tag, default_tag);
  EXPECT_EQ(J.Cycle.Current_Cycle, default_cycle);
  EXPECT_EQ(&job::Job(), &Default_Job);
}

}  // namespace
}  // namespace tavrel
