// Linked into the test programs of the other programs that work on the refinement program's
// data model (the control-file editor, the readers shared with other programs): one refinement
// job, current from the first test to the last, as in the program that the tests stand for.
#include <memory>

#include <gtest/gtest.h>

#include "tavrel/job/refinement_job.h"

namespace {

class Job_Per_Process : public ::testing::Environment {
 public:
  void SetUp() override {
    job_ = std::make_unique<tavrel::job::Refinement_Job>();
    tavrel::job::Current_Job = job_.get();
  }
  void TearDown() override {
    tavrel::job::Current_Job = nullptr;
    job_.reset();
  }

 private:
  std::unique_ptr<tavrel::job::Refinement_Job> job_;
};

// Registered before main runs the tests; GoogleTest owns the environment.
const bool job_per_process = [] {
  ::testing::AddGlobalTestEnvironment(new Job_Per_Process);
  return true;
}();

}  // namespace
