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
  File_Names.fill("");
  File_Names(0) = "job";
  Data_Ext.fill("");
  Seq_Mode = 0;
}

// Captures the messages into messages and names the job.
inline void start_control_reading(std::vector<std::string>& messages) {
  Message_Output = [&messages](const std::string& l) { messages.push_back(l); };
  name_control_job();
}

// The same with the messages discarded.
inline void start_control_reading() {
  Message_Output = [](const std::string&) {};
  name_control_job();
}

inline void end_control_reading() {
  Message_Output = nullptr;
  file_units::close(Pcr_Unit);
  Deallocate_Global_Arrays();
}

// Reads the file as the control file; the failure names the line the reader stopped at.
inline void read_control(const std::string& file) {
  ASSERT_EQ(file_units::open(Pcr_Unit, file, file_units::Mode::Read), file_units::IO_OK);
  Read_Control_File();
  file_units::close(Pcr_Unit);
  ASSERT_EQ(Pcr_Error, 0) << file << ": " << (Pcr_Messages.empty() ? std::string() : Pcr_Messages[0])
                          << " at line " << pcr::Input.Next << ": "
                          << (pcr::Input.Next > 0 ? pcr::Input.Lines[pcr::Input.Next - 1] : "");
}

}  // namespace tavrel::testing
