// Linked into every test program of the refinement program: each test runs in a refinement job
// of its own, built fresh before the test and released after it. Between tests no job is
// current. The axial-divergence profile's quadrature tables, which the run set-up prepares once
// per program run, are ready at the start of every test as they are after the set-up.
#include "refine_support/ksx_powderprofiles_finger.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/testing/fresh_per_test.h"

namespace {

class Asymmetry_Tables_Ready : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    if (!KSX_PowderProfiles_Finger::tables_ready) KSX_PowderProfiles_Finger::init_prof_val();
  }
};

const bool job_per_test =
    tavrel::testing::Append_Fresh_Per_Test<tavrel::job::Refinement_Job, &tavrel::job::Current_Job>();
const bool tables_per_test = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Asymmetry_Tables_Ready);
  return true;
}();

}  // namespace
