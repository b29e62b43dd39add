// SHELX instruction writer: a structure as an .ins file that a solution or refinement run can
// start from.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats/structure_output_detail.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace {

namespace su = KSX_String_Utilities;

using output_detail::write_report_file;


// Appends a fixed-point field. A value that fills its field gets a blank in front, so that it
// cannot run into the number before it (120.000 after 90.000 would read as one word).
void add_field(std::string& line, const std::string& field) {
  if (!line.empty() && line.back() != ' ' && !field.empty() && field.front() != ' ') line += ' ';
  line += field;
}

int lattice_number(std::string_view letter) {
  const std::string l = fixfmt::trimmed(letter);
  if (l == "P") return 1;
  if (l == "I") return 2;
  if (l == "R") return 3;
  if (l == "F") return 4;
  if (l == "A") return 5;
  if (l == "B") return 6;
  if (l == "C") return 7;
  return 1;
}

}  // namespace

void Write_Shx_Ins(const std::string& File_Name, int Job, const std::string& Title,
                   double Lambda, int Z, const Cell_Type& Cell, const SpaceGroup_Type& SpG,
                   const Xtal_Atom_List_Type& Atoms) {
  std::vector<std::string> lines;
  lines.push_back("TITL " + fixfmt::trimmed(Title));

  std::string cell = "CELL ";
  add_field(cell, fixfmt::F(Lambda, 8, 5));
  for (int k = 0; k < 3; ++k) add_field(cell, fixfmt::F(Cell.cell_len[k], 8, 4));
  for (int k = 0; k < 3; ++k) add_field(cell, fixfmt::F(Cell.cell_ang[k], 7, 3));
  lines.push_back(cell);

  std::string zerr = "ZERR " + fixfmt::I(Z, 3) + "     ";
  for (int k = 0; k < 3; ++k) add_field(zerr, fixfmt::F(Cell.cell_len_std[k], 8, 4));
  for (int k = 0; k < 3; ++k) add_field(zerr, fixfmt::F(Cell.cell_ang_std[k], 7, 3));
  lines.push_back(zerr);

  // LATT is negative for an acentric group, positive for a centre at the origin; a centre off
  // the origin (and a group that was never built) cannot be written as SHELX cards.
  int sign = 0;
  if (SpG.Centred == 1) sign = -1;
  else if (SpG.Centred == 2) sign = 1;
  if (sign == 0) {
    lines.push_back(" ERROR: Origin not at -1 ");
    write_report_file(File_Name, lines);
    return;
  }
  lines.push_back("LATT " + fixfmt::I(sign * lattice_number(SpG.Lattice_Letter), 2));

  const int n_ops = std::min<int>(SpG.Num_Ops, static_cast<int>(SpG.Op_Texts.size()));
  for (int k = 2; k <= n_ops; ++k)
    lines.push_back("SYMM " + fixfmt::pad(su::u_case(SpG.Op_Texts[static_cast<std::size_t>(k - 1)]), 40));

  lines.push_back("SFAC ");
  lines.push_back("UNIT ");

  switch (Job) {
    case 0:
      lines.push_back("PATT ");
      break;
    case 1:
      lines.push_back("TREF ");
      break;
    case 2: {
      lines.push_back("L.S. 10");
      lines.push_back("FVAR 1.0");
      lines.push_back("WGHT 0.2");
      lines.push_back("FMAP 2");
      const int n = std::min<int>(Atoms.N_Atoms, static_cast<int>(Atoms.Atom.size()));
      for (int i = 0; i < n; ++i) {
        const Xtal_Atom_Type& a = Atoms.Atom[static_cast<std::size_t>(i)];
        // Occ + 10 marks the occupation factor as fixed.
        std::string line = fixfmt::pad(a.Label, 4) + fixfmt::I(0, 3);
        for (int k = 0; k < 3; ++k) add_field(line, fixfmt::F(a.X[k], 11, 5));
        add_field(line, fixfmt::F(a.Occ + 10.0, 11, 5));
        lines.push_back(line);
      }
      break;
    }
    default:
      break;
  }
  lines.push_back("HKLF 4");
  lines.push_back("END ");
  // The file stays attached to its unit after a good write. It is written whole and moved into
  // place first, then attached again at its end, so that it is complete on disk meanwhile.
  const int lun = write_report_file(File_Name, lines);
  if (lun >= 0) file_units::open(lun, std::string(fixfmt::trim_right(File_Name)), file_units::Mode::Append);
}

}  // namespace KSX_Structure_Input
