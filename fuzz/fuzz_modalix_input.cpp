// Fuzz target of the representation-analysis program's input reader: the input is a job file,
// run as a whole job (irreps, sites, representations, basis functions) in a scratch folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "modalix/modalix_data.h"
#include "text/file_units.h"

namespace {
constexpr std::size_t Max_Input = 4096;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / "modalix_fuzz_input";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > Max_Input) return 0;
  {
    std::ofstream out("job.smb", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A fresh job a run, with no console lines.
  const auto job = std::make_unique<Modalix::Modalix_Job>();
  job->Main.Console_Quiet = true;
  Modalix::Modalix_Main({"modalix", "job"}, *job);
  file_units::close_all();
  return 0;
}
