// Fuzz target of the CIF reader: the input is a CIF file; the structure reader reads its first
// and second data blocks, and each item reader scans the whole file.
#include <array>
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

  // The second read also claims two lines more than the file holds: lines beyond it count as
  // its end.
  for (int phase = 1; phase <= 2; ++phase) {
    ksx_fuzz::reset_errors();
    si::Cell_Type cell;
    si::SpaceGroup_Type spg;
    si::Xtal_Atom_List_Type atoms;
    si::Read_Cif_Structure(lines, phase == 1 ? n : n + 2, cell, spg, atoms, std::nullopt, phase);
  }

  ksx_fuzz::reset_errors();
  int ini = 1;
  std::array<double, 6> cell{}, std_cell{};
  si::Get_Cif_Cell(lines, ini, n, cell, &std_cell);
  ini = 1;
  std::string text;
  si::Get_Cif_Chem_Name(lines, ini, n, text);
  ini = 1;
  int n_elem = 0;
  std::vector<std::string> elem(8);
  std::vector<double> n_of(8);
  si::Get_Cif_Formula(lines, ini, n, n_elem, elem, &n_of);
  ini = 1;
  si::Get_Cif_Hall(lines, ini, n, text);
  ini = 1;
  si::Get_Cif_HM(lines, ini, n, text);
  ini = 1;
  double wave = 0.0;
  si::Get_Cif_Wave(lines, ini, n, wave);
  ini = 1;
  int n_oper = 0;
  std::vector<std::string> oper(48);
  si::Get_Cif_Symm(lines, ini, n, n_oper, oper);
  ini = 1;
  si::Get_Cif_Title(lines, ini, n, text);
  ini = 1;
  int z = 0;
  si::Get_Cif_Z(lines, ini, n, z);
  ini = 1;
  int n_atoms = 0;
  si::Xtal_Atom_List_Type atoms;
  si::Get_Cif_Atoms(lines, ini, n, n_atoms, atoms);
  return 0;
}
