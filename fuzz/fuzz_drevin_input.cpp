// Fuzz target of the propagation-vector search: the input is its keyword file, read as the
// program reads it; an input that reads cleanly is searched on a coarse grid.
#include <algorithm>

#include "fuzz_tool_support.h"
#include "text/file_units.h"
#include "tools/drevin/drevin.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ksx_fuzz_tools::enter_scratch("ksx_fuzz_drevin_input");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz_tools::Max_Input) return 0;
  ksx_fuzz_tools::write_input("job.sat", data, size);
  drevin::Drevin_Input_Type D;
  if (file_units::open(drevin::Report_Unit, "job.kup", file_units::Mode::Replace) != file_units::IO_OK)
    return 0;
  if (!drevin::Read_Drevin_Input(D, "job.sat")) {
    // The cost of a search grows with its grid, not with its faults.
    for (int& n : D.K_Div) n = std::min(n, 3);
    D.Nsol = std::min(D.Nsol, 100);
    drevin::Search_K_Vectors(D);
  }
  file_units::close(drevin::Report_Unit, false);
  return 0;
}
