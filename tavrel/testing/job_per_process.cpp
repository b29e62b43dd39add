// Linked into the test programs of the other programs that work on the refinement program's
// data model (the control-file editor, the readers shared with other programs): one refinement
// job, current from the first test to the last, as in the program that the tests stand for.
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "tavrel/job/refinement_job.h"

namespace {

class Job_Per_Process : public ::testing::Environment {
 public:
  void SetUp() override {
    job_ = std::make_unique<tavrel::job::Refinement_Job>();
    scope_.emplace(*job_);
  }
  void TearDown() override {
    scope_.reset();
    job_.reset();
  }

 private:
  std::unique_ptr<tavrel::job::Refinement_Job> job_;
  std::optional<tavrel::job::Job_Scope> scope_;
};

// Registered before main runs the tests; GoogleTest owns the environment.
const bool job_per_process = [] {
  ::testing::AddGlobalTestEnvironment(new Job_Per_Process);
  return true;
}();

}  // namespace
