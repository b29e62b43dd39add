// Structure part of a KXF file: cell, space group and atoms of one phase block.
#include <algorithm>
#include <array>
#include <string>

#include "formats/ksx_structure_input.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace {

namespace su = KSX_String_Utilities;
namespace sym = KSX_Crystallographic_Symmetry;
namespace cm = KSX_Crystal_Metrics;

constexpr int Max_Phases = 20;

std::string left_adjusted_lower(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : su::l_case(s.substr(p));
}

void set_error(const std::string& text) {
  Input_Error = true;
  Input_Error_Text = text.substr(0, 150);
}

}  // namespace

void Read_KXF_Structure(const std::vector<std::string>& Given_Lines, int N_Lines, Cell_Type& Cell,
                        SpaceGroup_Type& SpG, Xtal_Atom_List_Type& Atoms,
                        std::optional<std::string> CarType, std::optional<int> Phase,
                        Job_Description_Type* Job) {
  // A TAB separates the words of a line as a blank does. Kept in its word, a TAB after the ATOM
  // keyword would make the label the keyword's tail, the species the label and the first number
  // the species: the atom would stand at other coordinates, read without an error.
  std::vector<std::string> Lines = Given_Lines;
  for (std::string& line : Lines) std::replace(line.begin(), line.end(), '\t', ' ');
  Init_Err_Input();
  if (Job) *Job = Job_Description_Type{};
  KSX_Atoms::Free_Atom_List(Atoms);
  Atoms.N_Atoms = 0;

  const int n_lines = std::max(0, std::min<int>(N_Lines, static_cast<int>(Lines.size())));

  // Phase table: entry j starts phase j, entry j + 1 ends it.
  std::array<int, Max_Phases + 1> table{};
  table.fill(n_lines);
  table[0] = 1;
  int n_atom_lines = 0, n_phase_lines = 0;
  for (int i = 1; i <= n_lines; ++i) {
    const std::string line = left_adjusted_lower(Lines[i - 1]);
    if (line.rfind("atom", 0) == 0) ++n_atom_lines;
    if (line.rfind("phase_", 0) == 0) {
      if (n_phase_lines < Max_Phases + 1) table[n_phase_lines] = i;
      ++n_phase_lines;
    }
  }

  if (n_atom_lines > 0) KSX_Atoms::Init_Atom_List(n_atom_lines, Atoms);

  const int j = Phase.value_or(1);
  if (j < 1 || j > Max_Phases) {
    set_error(" Phase number " + std::to_string(j) + " outside 1 to 20 in the KXF lines");
    return;
  }
  const int first = table[j - 1];
  const int last = table[j];

  if (Job) Read_KXF_Job(Lines, first, last, *Job);

  // Cell (clears the error state).
  Get_KXF_Cell(Lines, first, last, Cell, CarType ? *CarType : std::string("A"));
  if (Input_Error) return;

  // Space group (clears the error state).
  std::string spgr;
  Get_KXF_Spgr(Lines, first, last, spgr);
  if (Input_Error) return;
  if (spgr.size() > 20) spgr.resize(20);
  sym::Set_SpaceGroup(spgr, SpG);

  if (n_atom_lines == 0) return;

  Get_KXF_Atom_List(Lines, first, last, Atoms);
  if (Input_Error) return;

  for (int k = 0; k < Atoms.N_Atoms; ++k) {
    Xtal_Atom_Type& a = Atoms.Atom[static_cast<std::size_t>(k)];
    a.Mult = sym::get_multip_pos(a.X, SpG);
    // A group that failed to build has no positions: leave the occupancy as read.
    if (a.Occ < 1.0e-5 && SpG.Multiplicity > 0)
      a.Occ = static_cast<double>(a.Mult) / static_cast<double>(SpG.Multiplicity);
    if (a.Thermal_Type == "aniso") {
      // The standard deviations go with their values: betas kept with U- or B-scale deviations
      // would be written back to the digits those deviations ask for, losing digits of the
      // betas on every write and read (the conversion is a positive factor each).
      if (a.U_Kind == "u_ij") {
        a.U = cm::convert_u_betas(a.U, Cell);
        a.U_Sigma = cm::convert_u_betas(a.U_Sigma, Cell);
      } else if (a.U_Kind == "b_ij") {
        a.U = cm::convert_b_betas(a.U, Cell);
        a.U_Sigma = cm::convert_b_betas(a.U_Sigma, Cell);
      }
      a.U_Kind = "beta";
    }
  }
}

}  // namespace KSX_Structure_Input
