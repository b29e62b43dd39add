// Linked into every benchmark program: the refinement job its benchmarks run in, current for the
// whole process (a job that Main_Console runs is built from it and hands its results back).
#include "tavrel/job/refinement_job.h"

namespace {

tavrel::job::Refinement_Job bench_job;
const tavrel::job::Job_Scope bench_job_scope(bench_job);

}  // namespace
