// Fuzz target of the integrated-intensity reader (.int files of F^2, F, flipping ratios and
// powder clusters): the first byte picks the phase's kind (propagation vector, radiation,
// partial structure factors), the rest is the file. A bad file must stop the run with its
// message (Program_Stop), never crash, and a file that is read must leave its reflections within
// the arrays with finite values.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace {
// The refinement job every input is read in, current for the whole process.
tavrel::job::Refinement_Job fuzz_job;
const tavrel::job::Job_Scope fuzz_job_scope(fuzz_job);
}  // namespace

namespace {

constexpr std::size_t Max_Input = 4096;
constexpr int Max_Reflections = 64;

const std::string& folder() {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    const std::string d = std::string(t && *t ? t : "/tmp") + "/ksx_fuzz_int_" + std::to_string(getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void model(int kind) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  J.Control.Pattern_Count = 1;
  Init_Run_Globals(job::Current());
  Init_Reflection_Lists(job::Current());
  J.Run_Dimensions = Run_Dimensions_Type{200, Max_Reflections, 10, 100};
  Deallocate_Global_Arrays(job::Current());
  Allocate_Global_Arrays(job::Current());
  J.Status.Message_Output = [](tavrel::job::Refinement_Job&, const std::string&) {};
  J.Control.Nph = 1;
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  f.Jbt = 0;
  f.Nvk = kind % 2;
  J.Control.Prop_Vectors.Value(1, 1, 1) = 0.5;
  J.Control.Irf(1, 1) = (kind / 2) % 2 ? -4 : 4;
  J.Control.Jtyp(1, 1) = (kind / 4) % 3 - 1;
  f.Ext_Model = (kind / 12) % 5;
  J.Control.Contrib(1, 1) = 1;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P n m a", J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({8.478, 5.398, 6.958}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  J.Status.File_Names(0) = folder() + "/job";
  J.Status.File_Names(1) = folder() + "/job";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  if (size < 1 || size > Max_Input) return 0;
  model(data[0]);
  const std::string path = folder() + "/job.int";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  if (size > 1 && std::fwrite(data + 1, 1, size - 1, out) != size - 1) std::abort();
  std::fclose(out);
  bool stopped = false;
  try {
    Read_Integrated_Intensities(job::Current(), 1, 1);
  } catch (const Program_Stop&) {
    stopped = true;
  }
  Discard_Run_Files(job::Current());
  if (!stopped) {
    const int n = J.Reflections.Int_Stats(1, 1).NREF_INT;
    if (n < 1 || n > Max_Reflections) std::abort();
    for (int i = Max_Reflections - n + 1; i <= Max_Reflections; ++i) {
      if (!std::isfinite(J.Arrays.FOBS(i, 1)) || !std::isfinite(J.Arrays.SIGM(i, 1)) || !std::isfinite(J.Arrays.REFS(i, 4, 1))) std::abort();
      if (J.Arrays.FOBS(i, 1) >= 0.0 && J.Arrays.SIGM(i, 1) < 1.0e-8 && J.Reflections.Int_Data_Type(1, 1) == 0) std::abort();
    }
  }
  std::remove(path.c_str());
  return 0;
}
