// Fuzz target of the SHELX reader: the input is a .ins/.res file; the structure reader reads it
// and each card reader scans the whole file.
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

  // Read twice: with the file's number of lines, and with two lines more than it holds (lines
  // beyond it count as its end).
  for (const int count : {n, n + 2}) {
    ksx_fuzz::reset_errors();
    si::Cell_Type cell;
    si::SpaceGroup_Type spg;
    si::Xtal_Atom_List_Type atoms;
    si::Read_Shx_Structure(lines, count, cell, spg, atoms);
  }

  ksx_fuzz::reset_errors();
  int ini = 1;
  std::array<double, 6> cell{}, std_cell{};
  double lambda = 0.0;
  int z = 0;
  si::Get_Shx_Cell(lines, ini, n, cell, &std_cell, &lambda, &z);
  ini = 1;
  int n_elem = 0;
  std::vector<std::string> elem(15);
  std::vector<double> n_of(15);
  si::Get_Shx_Sfac_Unit(lines, ini, n, n_elem, elem, &n_of);
  ini = 1;
  int n_fvar = 1;
  std::vector<double> fvar(10);
  si::Get_Shx_Fvar(lines, ini, n, n_fvar, fvar);
  ini = 1;
  int latt = 0;
  si::Get_Shx_Latt(lines, ini, n, latt);
  ini = 1;
  int n_symm = 0;
  std::vector<std::string> symm(24);
  si::Get_Shx_Symm(lines, ini, n, n_symm, symm);
  ini = 1;
  std::string title;
  si::Get_Shx_Title(lines, ini, n, title);

  // The atoms with the cards read above, as the structure reader passes them.
  si::Cell_Type c;
  KSX_Crystal_Metrics::set_crystal_cell({10.0, 10.0, 10.0}, {90.0, 90.0, 90.0}, c);
  elem.resize(static_cast<std::size_t>(n_elem > 0 && n_elem <= 15 ? n_elem : 0));
  si::Xtal_Atom_List_Type atoms;
  si::Get_Shx_Atoms(lines, 1, n, n_fvar, fvar, elem, c, atoms);
  return 0;
}
