// Fuzz target of the GSAS powder data reader: the input bytes are written to a scratch file and
// read as the banks of two patterns (the second continues in the same file). A stop of the run
// (Program_Stop) is the reader's answer to a bad file, not a crash; a bank that reads must hold
// its stated number of points within the column.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/gsas_reader.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "text/file_units.h"

namespace {
// The refinement job every input is read in, current for the whole process.
tavrel::job::Refinement_Job fuzz_job;
const tavrel::job::Job_Scope fuzz_job_scope(fuzz_job);
}  // namespace

namespace {

std::string scratch_name() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/ksx_fuzz_gsas_" + std::to_string(getpid()) + ".gsa";
}

void set_up_once() {
  auto& J = tavrel::job::Current();
  static bool done = false;
  if (done) return;
  done = true;
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  J.Run_Dimensions = tavrel::Run_Dimensions_Type{2000, 10, 10, 10};
  J.Control.Pattern_Count = 2;
  tavrel::Allocate_Global_Arrays(tavrel::job::Current());
  tavrel::Init_Run_Globals(tavrel::job::Current());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& J = tavrel::job::Current();
  if (size > ksx_fuzz::Max_Input) return 0;
  static const std::string path = scratch_name();
  set_up_once();

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  // Only the fields the reader reads are set: the whole reset of the control data would cost
  // more than the reading.
  J.Control.Job(1) = 0;
  J.Control.Job(2) = -1;  // the second bank as time of flight: the other record layout
  J.Control.TOF_Range1(2) = 2.0;
  J.Control.TOF_Range2(2) = 50000.0;
  J.Files.GSAS_BINTYP.clear();
  J.Files.GSAS_COEFFS.fill(0.0);
  if (file_units::open(tavrel::Unit::Data, path, file_units::Mode::Read) != file_units::IO_OK) std::abort();
  tavrel::data_file::reset_input(J);
  try {
    // The first pattern searches the heading; the second continues behind the first bank.
    for (int p = 1; p <= 2; ++p) {
      J.Files.Data_File_Open = p == 1 ? 0 : -1;
      tavrel::Read_GSAS_Data(J, p);
      const int n = J.Control.NPTS(p);
      if (n < 0 || n > J.Run_Dimensions.MaxPOINT) std::abort();
    }
  } catch (const tavrel::Program_Stop&) {
    // A stop is the reader's answer to a file it cannot use.
  }
  file_units::close(tavrel::Unit::Data);
  J.Files.Data_File_Open = 0;
  std::remove(path.c_str());
  return 0;
}
