// Fuzz target of the bond-valence program: the input is its KXF file (structure and keyword
// lines), run as the program runs it.
#include "fuzz_input.h"
#include "fuzz_tool_support.h"
#include "text/file_units.h"
#include "tools/valsum/valsum.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ksx_fuzz_tools::enter_scratch("ksx_fuzz_valsum_input");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz_tools::Max_Input) return 0;
  ksx_fuzz_tools::write_input("job.kxf", data, size);
  ksx_fuzz::reset_errors();
  valsum::Main_Valsum({"job"});
  file_units::close_all();
  return 0;
}
