// Fuzz target of the rigid-body converter: the input is its KXF file of molecules, frame
// points and cell, run as the program runs it.
#include "fuzz_tool_support.h"
#include "text/file_units.h"
#include "tools/ruvenda/ruvenda.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ksx_fuzz_tools::enter_scratch("ksx_fuzz_ruvenda_input");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz_tools::Max_Input) return 0;
  ksx_fuzz_tools::write_input("job.kxf", data, size);
  ruvenda::Main_Ruvenda({"job.kxf"});
  file_units::close_all();
  return 0;
}
