// Molecule blocks of KXF files: every block of a file's lines read into the molecules of a
// molecular crystal, XYZ_FRAME lines that place a molecule on three points, and a whole
// structure file read into a molecular crystal.
#include <algorithm>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/ksx_structure_input.h"
#include "molecules/ksx_molecule_files.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace {

namespace mc = KSX_Molecular_Crystals;
namespace su = KSX_String_Utilities;

constexpr std::size_t Molecule_Line_Width = 132;

std::string adjusted_upper(const std::string& line) {
  const auto p = line.find_first_not_of(' ');
  std::string s = p == std::string::npos ? std::string() : line.substr(p);
  if (s.size() > Molecule_Line_Width) s.resize(Molecule_Line_Width);
  return su::u_case(s);
}

// A line that may start a molecule block: not blank, not a comment, "MOLE" anywhere in it.
bool is_molecule_line(const std::string& line) {
  const std::string s = adjusted_upper(line);
  return !s.empty() && s[0] != '!' && s.find("MOLE") != std::string::npos;
}

// XYZ_FRAME x1 y1 z1 x2 y2 z2 x3 y3 z3: the molecule's origin at the third point and its axes
// those of the frame of the three points. A line without nine numbers is ignored.
void apply_frame(const std::string& line, const mc::Cell_Type& cell, mc::Molecule_Type& mol) {
  const auto p = line.find_first_not_of(' ');
  std::string text = p == std::string::npos || line.size() < p + 9 ? std::string() : line.substr(p + 9);
  std::replace(text.begin(), text.end(), ',', ' ');
  std::vector<double> v(9, 0.0);
  std::vector<int> iv(9, 0);
  int n = 0;
  su::GETNUM(text, v, iv, n);
  if (n < 9) return;
  const mc::Vec3 p1{v[0], v[1], v[2]}, p2{v[3], v[4], v[5]}, p3{v[6], v[7], v[8]};
  double phi = 0.0, theta = 0.0, chi = 0.0;
  KSX_Structure_Geometry::Get_Molecule_Frame_Angles(p1, p2, p3, cell.Cr_Orth_cel, phi, theta, chi,
                                                    nullptr, std::string("D"));
  // The frame's angles are polar angles; a molecule of Euler angles gets the same rotation in
  // its own convention, so that the matrix built from its angles is the frame.
  if (mol.Rotation_Type == "E") {
    phi -= 90.0;
    chi += 90.0;
  }
  mol.Orientation = {phi, theta, chi};
  mol.Centre = p3;
  mc::Euler_Matrix_From_Angles(mol.Rotation_Type, phi, theta, chi, mol.Euler_Matrix);
  mol.In_Crystal = true;
  mol.Euler_Matrix_Set = true;
}

}  // namespace

void Get_KXF_Molecule(const std::vector<std::string>& Lines, int N_Lines,
                      Molecular_Crystal_Type& Crystal) {
  const int n = std::min(N_Lines, static_cast<int>(Lines.size()));
  if (n < 1) return;
  const int count = static_cast<int>(
      std::count_if(Lines.begin(), Lines.begin() + n, is_molecule_line));
  if (count == 0) return;
  Crystal.Molecules.assign(static_cast<std::size_t>(count), mc::Molecule_Type{});
  Crystal.N_Mol = count;

  int i = 1;
  for (int k = 1; k <= count; ++k) {
    mc::Molecule_Type& mol = Crystal.Molecules[static_cast<std::size_t>(k - 1)];
    int next = i;
    while (next <= n && !is_molecule_line(Lines[next - 1])) ++next;
    int search = i;
    if (next <= n) {
      mc::Read_Molecule_Lines(Lines, i, n, mol);
      Input_Error = mc::Molecule_Error;
      Input_Error_Text = mc::Molecule_Error_Text;
      if (Input_Error) {
        Crystal.N_Mol = k - 1;
        Crystal.Molecules.resize(static_cast<std::size_t>(k - 1));
        return;
      }
      // The block ends on line i; its last line is not looked at again: searched from i, a
      // block of no atoms (its MOLE line the last read) or a last atom labelled MOLE... would
      // be read a second time as the next molecule, a molecule the file does not hold.
      search = i + 1;
    }
    for (int j = search; j <= n; ++j) {
      const std::string s = adjusted_upper(Lines[j - 1]);
      if (s.compare(0, 9, "XYZ_FRAME") == 0) {
        apply_frame(Lines[j - 1], Crystal.Cell, mol);
        i = j + 1;
        break;
      }
      if (s.compare(0, 4, "MOLE") == 0) {
        i = j;
        break;
      }
      i = j;
    }
  }
}

void Read_Molecular_Crystal_File(const std::string& File_Name, Molecular_Crystal_Type& Crystal,
                                 std::optional<std::string> Mode, std::optional<int> Phase,
                                 Job_Description_Type* Job_Info, File_Lines_Type* File_List,
                                 std::optional<std::string> Frame) {
  Crystal = Molecular_Crystal_Type{};
  File_Lines_Type lines;
  Xtal_Atom_List_Type atoms;
  Read_Xtal_Structure_File(File_Name, Crystal.Cell, Crystal.Space_Group, atoms, Mode, Phase,
                           Job_Info, &lines, Frame);
  if (File_List) *File_List = lines;
  std::string key = "   ";
  if (Mode) key = su::l_case(Mode->substr(0, std::min<std::size_t>(3, Mode->size())));
  if (key != "cif" && key != "pcr" && key != "shx") Get_KXF_Molecule(lines.Line, lines.N_Lines, Crystal);
  if (Input_Error) return;
  Crystal.N_Free = atoms.N_Atoms;
  if (Crystal.N_Free > 0)
    Crystal.Free_Atoms.assign(atoms.Atom.begin(), atoms.Atom.begin() + Crystal.N_Free);
  const auto& len = Crystal.Cell.cell_len;
  if (len[0] > 0.0 && len[1] > 0.0 && len[2] > 0.0)
    for (auto& m : Crystal.Molecules) m.In_Crystal = true;
}

}  // namespace KSX_Structure_Input
