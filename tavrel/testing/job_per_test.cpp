// Linked into every test program of the refinement program: each test runs in a refinement job
// of its own, built fresh before the test and released after it, so that no test sees what an
// earlier test of the same process left in the job, whatever order the tests run in. Between
// tests no job is current.
#include <memory>

#include <gtest/gtest.h>

#include "tavrel/job/refinement_job.h"

namespace {

class Job_Per_Test : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    job_ = std::make_unique<tavrel::job::Refinement_Job>();
    tavrel::job::Current_Job = job_.get();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    tavrel::job::Current_Job = nullptr;
    job_.reset();
  }
  std::unique_ptr<tavrel::job::Refinement_Job> job_;
};

// Registered before main runs the tests; GoogleTest owns the listener.
const bool job_per_test = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Job_Per_Test);
  return true;
}();

}  // namespace
