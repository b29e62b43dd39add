// Fuzz target of the KXF reader: the input is a KXF file; the structure reader reads its first
// and second phases with the job description, and the item readers scan the whole file.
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
    si::Job_Description_Type job;
    si::Read_KXF_Structure(lines, phase == 1 ? n : n + 2, cell, spg, atoms, std::nullopt, phase,
                           &job);
  }

  ksx_fuzz::reset_errors();
  si::Job_Description_Type job;
  si::Read_KXF_Job(lines, 1, n, job);
  si::Xtal_Atom_List_Type atoms;
  si::Get_KXF_Atom_List(lines, 1, n, atoms);
  si::Point_Set_Type points;
  si::Get_KXF_Point_Set(lines, 1, n, points);
  si::Cell_Type cell;
  si::Get_KXF_Cell(lines, 1, n, cell);
  double l1 = 0.0, l2 = 0.0, ratio = 0.0, smin = 0.0, smax = 0.0;
  si::Get_KXF_Wave(lines, 1, n, l1, l2, ratio);
  si::Get_KXF_Rngsl(lines, 1, n, smin, smax);
  std::string spgr;
  si::Get_KXF_Spgr(lines, 1, n, spgr);
  si::Get_KXF_Spgr(lines, 1, n, spgr, std::string("1"));
  std::array<std::array<double, 3>, 3> m{};
  std::array<double, 3> orig{};
  si::Get_KXF_Trans(lines, 1, n, m, orig);
  return 0;
}
