// Fuzz target of the reader of Laue and monochromatic intensity files and the assignment of
// its observations to unique reflections: the first byte picks the optional columns (ivk,
// phase code), the rest is the file. A bad file must stop the program in order (its typed
// exception), never crash or write outside the arrays.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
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
  const auto dir = std::filesystem::temp_directory_path() / "tavrel_fuzz_laue_intensities";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  tavrel::job::Current().Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  if (size < 1 || size > Max_Input) return 0;
  {
    std::ofstream out("job.int", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  J.Control.Pattern_Count = 1;
  Init_Run_Globals(job::Current());
  J.Run_Dimensions = {400, 60, 20, 20};  // room for a few dozen observations
  Deallocate_Global_Arrays(job::Current());
  Allocate_Global_Arrays(job::Current());
  J.Control.Nph = 1;
  J.Control.Uni(1) = 10;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Irf(1, 1) = 4;
  J.Control.Phase_Flags(1).Nvk = data[0] % 2;
  J.Reader.Laue_Multiphase(1) = (data[0] / 2) % 2;
  J.Control.Phase_Flags(1).Jbt = (data[0] / 4) % 2 == 0 ? 0 : 10;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({8.48, 5.40, 6.96}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  J.Control.Thmin(1) = 0.05;
  J.Control.Thmax(1) = 0.6;
  J.Control.Delta_SinTL(1) = 0.01;
  J.Control.Lambda_min(1) = 0.8;
  J.Control.Lambda_max(1) = 3.2;
  J.Control.Laue_Sets(1) = 1;
  J.Control.Intensity_File_Names(1) = {"job.int"};
  try {
    Start_Laue_Patterns(J);
    Read_Laue_Intensities(J, 1, 1);
    Assign_Laue_Lambda(J);
  } catch (const Program_Stop&) {
  }
  file_units::close_all();
  return 0;
}
