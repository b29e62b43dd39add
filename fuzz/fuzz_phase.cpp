// Fuzz target of the control-file phase reader: the input is a refinement control file; its
// first, second and 21st phases are read (the last beyond the phases the reader locates).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"

namespace si = KSX_Structure_Input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz::Max_Input) return 0;
  const std::vector<std::string> lines = ksx_fuzz::to_lines(data, size);
  const int n = static_cast<int>(lines.size());

  for (const int phase : {1, 2, 21}) {
    ksx_fuzz::reset_errors();
    si::Cell_Type cell;
    si::SpaceGroup_Type spg;
    si::Xtal_Atom_List_Type atoms;
    si::Read_Pcr_Structure(lines, n, cell, spg, atoms, std::nullopt, phase);
  }
  return 0;
}
