// Fuzz target of the molecule-block readers: the input is a KXF file; every molecule block is
// read from the lines, and the KXF reader collects the blocks into a molecular crystal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "molecules/ksx_molecular_crystals.h"
#include "molecules/ksx_molecule_files.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace mc = KSX_Molecular_Crystals;
namespace si = KSX_Structure_Input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz::Max_Input) return 0;
  const std::vector<std::string> lines = ksx_fuzz::to_lines(data, size);
  const int n = static_cast<int>(lines.size());

  // Block after block from the top, as a caller walks a file of molecules.
  int start = 1;
  for (int guard = 0; start <= n && guard < 64; ++guard) {
    ksx_fuzz::reset_errors();
    mc::Reset_Molecule_Error();
    mc::Molecule_Type mol;
    const int before = start;
    mc::Read_Molecule_Lines(lines, start, n, mol);
    if (mc::Molecule_Error || start < before) break;
    ++start;
  }

  ksx_fuzz::reset_errors();
  mc::Reset_Molecule_Error();
  si::Molecular_Crystal_Type crystal;
  KSX_Crystal_Metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, crystal.Cell);
  si::Get_KXF_Molecule(lines, n, crystal);
  return 0;
}
