// Fuzz target of the reciprocal-space viewer's job file: the input is the KXF job, read as the
// Open command reads it (data files it names are looked for in the scratch folder); the error
// boxes are answered at once.
#include "fuzz_tool_support.h"
#include "platform/core/backend.h"
#include "text/file_units.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ksx_fuzz_tools::enter_scratch("ksx_fuzz_zendrel_input");
  platform::Backend b;
  b.name = "fuzz";
  b.message_box = [](const platform::Box_Request&) { return platform::Answer_Yes; };
  platform::set_backend(std::move(b));
  // A reflection file and an angles file for the jobs that name them.
  ksx_fuzz_tools::write_input("refl.hkl", reinterpret_cast<const std::uint8_t*>("1 0 0 10 1\n0 1 1 5 1 0.5\n"), 26);
  ksx_fuzz_tools::write_input("angles.dat", reinterpret_cast<const std::uint8_t*>("20 10 30 40\n"), 12);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz_tools::Max_Input) return 0;
  ksx_fuzz_tools::write_input("job.kxf", data, size);
  zendrel::INIT_GLOBAL_PARAMETERS();
  zendrel::Input_File = "job.kxf";
  zendrel::READ_INPUT_FILE();
  if (!zendrel::Error_Flag && zendrel::Angles_Mode) zendrel::REFLEC_ANG_3D();
  file_units::close_all();
  return 0;
}
