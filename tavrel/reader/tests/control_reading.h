// Reading a control file in a test: the run's names for the job "job" with the messages
// captured, the reading itself with a failure that names where the reader stopped, and the
// arrays freed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace tavrel::testing {

// Names the job "job" with no data files, single-job mode.
inline void name_control_job() {
  auto& J = job::Current();
  J.Status.File_Names.fill("");
  J.Status.File_Names(0) = "job";
  J.Status.Data_Ext.fill("");
  J.Status.Seq_Mode = 0;
}

// Captures the messages into messages and names the job.
inline void start_control_reading(std::vector<std::string>& messages) {
  job::Current().Status.Message_Output = [&messages](job::Refinement_Job&, const std::string& l) { messages.push_back(l); };
  name_control_job();
}

// The same with the messages discarded.
inline void start_control_reading() {
  job::Current().Status.Message_Output = [](job::Refinement_Job&, const std::string&) {};
  name_control_job();
}

inline void end_control_reading() {
  job::Current().Status.Message_Output = nullptr;
  file_units::close(Pcr_Unit);
  Deallocate_Global_Arrays(job::Current());
}

// Reads the file as the control file; the failure names the line the reader stopped at.
inline void read_control(const std::string& file) {
  auto& J = job::Current();
  ASSERT_EQ(file_units::open(Pcr_Unit, file, file_units::Mode::Read), file_units::IO_OK);
  Read_Control_File(J);
  file_units::close(Pcr_Unit);
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << file << ": " << (J.Reader.Pcr_Messages.empty() ? std::string() : J.Reader.Pcr_Messages[0])
                          << " at line " << J.Reader.Input.Next << ": "
                          << (J.Reader.Input.Next > 0 ? J.Reader.Input.Lines[J.Reader.Input.Next - 1] : "");
}

}  // namespace tavrel::testing
