// Shared steps of the pattern-format fuzz targets: the input bytes as the data file of two
// patterns that name it (the second continues in the same file where a format holds banks),
// read through Read_Pattern_Data. A stop of the run (Program_Stop) is the reader's answer to a
// bad file, not a crash; a pattern that reads must hold its points within the column.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace ksx_fuzz {

inline void read_as_pattern_file(const std::string& tag, const std::uint8_t* data, std::size_t size, int ins,
                                 const std::string& ext) {
  // The job the patterns are read into: one for the process, made current at the first input.
  static tavrel::job::Refinement_Job fuzz_job;
  static const tavrel::job::Job_Scope fuzz_job_scope(fuzz_job);
  auto& J = tavrel::job::Current();
  static bool done = false;
  if (!done) {
    done = true;
    J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
    J.Run_Dimensions = tavrel::Run_Dimensions_Type{2000, 10, 10, 10};
    J.Control.Pattern_Count = 2;
    tavrel::Allocate_Global_Arrays(tavrel::job::Current());
    tavrel::Init_Run_Globals(tavrel::job::Current());
  }
  const char* dir = std::getenv("TMPDIR");
  const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/ksx_fuzz_" + tag + "_" + std::to_string(getpid());
  const std::string path = base + ext;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  // Only the fields the readers read are set: the whole reset of the control data would cost
  // more than the reading.
  for (int p = 1; p <= 2; ++p) {
    J.Status.File_Names(p) = base;
    J.Status.Data_Ext(p) = ext;
    J.Control.Ins(p) = ins;
    J.Control.Job(p) = 0;
    J.Control.Ste(p) = 1;
    J.Control.TOF_Range1(p) = 0.0;
    J.Control.TOF_Range2(p) = 0.0;
  }
  J.Files.Data_File_Open = 0;
  J.Files.Tof_Ralf = false;
  J.Status.Run_Error = false;
  try {
    for (int p = 1; p <= 2; ++p) {
      tavrel::Read_Pattern_Data(J, p);
      const int n = J.Control.NPTS(p);
      if (n > J.Run_Dimensions.MaxPOINT) std::abort();
    }
  } catch (const tavrel::Program_Stop&) {
    // A stop is the reader's answer to a file it cannot use.
  }
  file_units::close(tavrel::Unit::Data);
  J.Files.Data_File_Open = 0;
  std::remove(path.c_str());
}

}  // namespace ksx_fuzz
