// Fuzz target of the bond-valence program: the input is its KXF file (structure and keyword
// lines), run as the program runs it.
#include <cmath>
#include <string>

#include "fuzz_input.h"
#include "fuzz_structure_file.h"
#include "fuzz_tool_support.h"
#include "text/file_units.h"
#include "tools/valsum/valsum.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ksx_fuzz_tools::enter_scratch("ksx_fuzz_valsum_input");
  return 0;
}

namespace {

// The cost of a run grows with what it is asked to list and map and with the number of atoms
// in a cubic angstrom, not with its faults: jobs whose keywords, read as the program reads them,
// ask for a map of more than 16^3 points or a range above 4 A (a MAP line that does not read asks
// for 32^3 points), a distance or angle limit above 4 A, or whose cell has an edge below 3 A are
// left out; a crash does not need a larger job to show.
bool job_too_large(const char* name) {
  const ksx_fuzz_tools::Structure_File file = ksx_fuzz_tools::read_structure_file(name);
  valsum::Job_Keywords k;
  valsum::Scan_Keywords(file.lines, k);
  const auto& g = k.Map_Grid;
  if (k.Map_Wanted && (!(std::abs(double(g[0]) * g[1] * g[2]) <= 4096) || !(std::abs(k.Map_Range) <= 4.0)))
    return true;
  if (!(std::abs(k.Dmax) <= 4.0) || !(std::abs(k.Dangl) <= 4.0)) return true;
  for (double edge : file.cell.cell_len)
    if (edge != 0.0 && !(std::abs(edge) >= 3.0)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz_tools::Max_Input) return 0;
  ksx_fuzz_tools::write_input("job.kxf", data, size);
  if (job_too_large("job.kxf")) return 0;
  ksx_fuzz::reset_errors();
  valsum::Main_Valsum({"job"});
  file_units::close_all();
  return 0;
}
