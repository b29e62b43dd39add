// Linked into every test program of the refinement program: each test runs in a refinement job
// of its own, built fresh before the test and released after it. Between tests no job is
// current.
#include "tavrel/job/refinement_job.h"
#include "tavrel/testing/fresh_per_test.h"

namespace {

const bool job_per_test =
    tavrel::testing::Append_Fresh_Per_Test<tavrel::job::Refinement_Job, &tavrel::job::Current_Job>();

}  // namespace
