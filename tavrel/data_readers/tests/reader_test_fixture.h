// Fixture of the data-reader and resolution tests: a scratch folder to run in, captured
// messages, freshly allocated and reset control data, the listing open on its unit, and the
// readers' state cleared before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/resolution/resolution_file_state.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace tavrel::testing {

class Reader_Test : public ::testing::Test {
 protected:
  Reader_Test(std::string prefix, Run_Dimensions_Type dims) : prefix_(std::move(prefix)), dims_(dims) {}

  void SetUp() override {
    auto& J = job::Current();
    scratch_ = std::make_unique<Scratch_Folder>(prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    console_ = std::make_unique<Captured_Console>();
    clear_state();
    J.Run_Dimensions = dims_;
    J.Control.Pattern_Count = 3;
    Allocate_Global_Arrays(J);
    Init_Run_Globals(J);
    ASSERT_EQ(file_units::open(Unit::Listing, "job.out", file_units::Mode::Write), file_units::IO_OK);
  }
  void TearDown() override {
    auto& J = job::Current();
    clear_state();
    J.Run_Dimensions = Standard_Dimensions;
    J.Control.Pattern_Count = 1;
    console_.reset();
    scratch_.reset();
  }

  // The text of the stop that call ends with ("" when it returns).
  template <class Call>
  static std::string stop_text(Call&& call) {
    try {
      call();
    } catch (const Program_Stop& s) {
      return s.Text;
    }
    return "";
  }
  // The listing written so far.
  std::string listing() {
    file_units::flush(Unit::Listing);
    return read_file("job.out");
  }
  // Whether a message line holds part.
  bool said(const std::string& part) const {
    for (const auto& l : console_->lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<Captured_Console> console_;

 private:
  static void clear_state() {
    auto& J = job::Current();
    file_units::close_all();
    J.Files.Data_File_Open = 0;
    J.Files.Bank_Number = 0;
    J.Files.Irf_Kept_Open = false;
    J.Status.Run_Error = false;
    Deallocate_Global_Arrays(J);
  }

  std::string prefix_;
  Run_Dimensions_Type dims_;
  std::unique_ptr<Scratch_Folder> scratch_;
};

// Fixture of the pattern-format tests: no data-file names yet, "job" as the run's code, columns
// of 7000 points.
class Pattern_Test : public Reader_Test {
 protected:
  explicit Pattern_Test(std::string prefix) : Reader_Test(std::move(prefix), Run_Dimensions_Type{7000, 50, 10, 10}) {}
  void SetUp() override {
    auto& J = job::Current();
    Reader_Test::SetUp();
    J.Status.File_Names.fill(std::string());
    J.Status.Data_Ext.fill(std::string());
    J.Status.File_Names(0) = "job";
    J.Files.Tof_Ralf = false;
  }
  // Pattern p reads file name + ext with format ins; job is the pattern's Job.
  void use(int p, const std::string& name, const std::string& ext, int ins, int job = 0) {
    auto& J = job::Current();
    J.Status.File_Names(p) = name;
    J.Status.Data_Ext(p) = ext;
    J.Control.Ins(p) = ins;
    J.Control.Job(p) = job;
  }
  // The text of the stop that reading pattern p ends with ("" when it reads).
  std::string stop_of(int p) {
    return stop_text([p] { Read_Pattern_Data(job::Current(), p); });
  }
};

// A line written through a printf format.
inline std::string fmt(const char* format, auto... v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, v...);
  return buf;
}

}  // namespace tavrel::testing
