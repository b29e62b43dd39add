// Fuzz target of the refinement program's control-file reader: the input is a control file,
// read as the program reads it. A stop of the program (its typed exception) is an orderly end,
// not a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace {
// The refinement job every input is read in, current for the whole process.
tavrel::job::Refinement_Job fuzz_job;
const tavrel::job::Job_Scope fuzz_job_scope(fuzz_job);
}  // namespace

namespace {

constexpr std::size_t Max_Input = 4096;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A scratch folder with a small dimension file keeps the per-input allocation cheap.
  const auto dir = std::filesystem::temp_directory_path() / "tavrel_fuzz_control_file";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::ofstream("tavrel.dim") << "MaxPOINT = 2000 !\nMaxREFLX = 2000 !\nMaxPARAM = 100 !\n"
                                 "MaxOVERL = 100 !\n";
  // The data files the multi-pattern seeds name.
  for (const char* name : {"PBSO4.CWN", "neutrons.dat", "xrays.dat"}) std::ofstream(name) << "";
  tavrel::job::Current().Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& J = tavrel::job::Current();
  if (size > Max_Input) return 0;
  {
    std::ofstream out("job.pcr", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  J.Status.File_Names(0) = "job";
  J.Status.File_Names(1) = "job";  // never ask on the console
  J.Status.Run_Error = false;
  J.Reader.Pcr_Error = 0;
  J.Reader.Pcr_Messages.clear();
  if (file_units::open(tavrel::Pcr_Unit, "job.pcr", file_units::Mode::Read) != file_units::IO_OK)
    return 0;
  try {
    tavrel::Read_Control_File(J);
  } catch (const tavrel::Program_Stop&) {
  }
  file_units::close_all();
  return 0;
}
