// KXF writer: a structure (cell, space group, atoms) as the lines of a KXF file, and the atom
// block alone. The caller owns the unit: nothing here opens, rewinds or closes it.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "formats/ksx_structure_input.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace {

namespace su = KSX_String_Utilities;
namespace cm = KSX_Crystal_Metrics;

// The symbol written on the space-group line. A group without a tabulated number (built from
// operators) has no symbol the reader can build it from: the Hall symbol derived from its
// operators is written instead when the group it builds has the same operators (modulo whole
// cells), so that the file keeps the symmetry.
std::string spgr_symbol(const SpaceGroup_Type& SpG) {
  namespace cs = KSX_Crystallographic_Symmetry;
  if (SpG.Number > 0 || SpG.Multiplicity <= 0) return SpG.HM_Symbol;
  const bool was = cs::Symm_Error;
  const std::string was_text = cs::Symm_Error_Text;
  SpaceGroup_Type g = SpG;
  std::string hall;
  cs::init_err_symm();  // the Hall-symbol writer does not clear the error state itself
  cs::get_hallsymb_from_gener(g, &hall);
  bool ok = !cs::Symm_Error;
  hall = fixfmt::trimmed(hall);
  if (const auto b = hall.find_first_not_of(' '); b != std::string::npos) hall = hall.substr(b);
  ok = ok && !hall.empty() && hall.size() <= 20;
  SpaceGroup_Type rebuilt;
  if (ok) {
    cs::init_err_symm();
    cs::Set_SpaceGroup(hall, rebuilt);
    ok = !cs::Symm_Error && rebuilt.Multiplicity == SpG.Multiplicity;
  }
  const int m = std::min<int>(SpG.Multiplicity, static_cast<int>(SpG.Ops.size()));
  for (int i = 0; ok && i < m; ++i) {
    bool found = false;
    for (int j = 0; !found && j < m; ++j) found = cs::equiv_symop(rebuilt.Ops[j], SpG.Ops[i], "P");
    ok = found;
  }
  cs::Symm_Error = was;
  cs::Symm_Error_Text = was_text;
  return ok ? hall : SpG.HM_Symbol;
}

// Room given to setnum_std; every text it writes fits, the fields below cut nothing shorter.
constexpr int Value_Room = 40;


// A value with its standard deviation in a field of width w. A text that does not fit is
// written whole and followed by a blank: cut at the field it would lose its closing
// parenthesis, and run into the next field it would merge with a following minus sign;
// either way the reader could not read it back.
std::string value_field(double value, double sigma, std::size_t w) {
  std::string text;
  su::setnum_std(value, sigma, text, Value_Room);
  if (text.size() < w) return fixfmt::pad(text, w);
  return text + ' ';
}

// A text field of width w whose content must stay one word: a text that fills the field gets
// a blank after it, so that it does not run into the next one.
std::string word_field(std::string_view text, std::size_t w) {
  if (text.size() < w) return fixfmt::pad(text, w);
  return std::string(text) + ' ';
}

// Lookups of the structure reader that find their keyword anywhere in a line.
bool holds_structure_keyword(std::string_view text) {
  const std::string low = su::l_case(text);
  for (const char* key : {"cell", "spgr", "spaceg"})
    if (low.find(key) != std::string::npos) return true;
  return false;
}

void put(int lun, const std::string& line) { file_units::write_line(lun, line); }

// The first (as stored) and the second (converted) anisotropic line of an atom.
void put_aniso(int lun, const Xtal_Atom_Type& a, const Cell_Type* cell) {
  const std::string kind = fixfmt::trimmed(a.U_Kind);
  std::string first, second;
  std::array<double, 6> u{}, s{};
  if (kind == "u_ij") {
    first = "U_ij  ";
    second = "!Beta  ";
    if (cell) {
      u = cm::convert_u_betas(a.U, *cell);
      s = cm::convert_u_betas(a.U_Sigma, *cell);
    }
  } else if (kind == "beta") {
    first = "Beta   ";
    second = "!U_ij  ";
    if (cell) {
      u = cm::convert_betas_u(a.U, *cell);
      s = cm::convert_betas_u(a.U_Sigma, *cell);
    }
  } else {
    return;  // "b_ij" and "none" write nothing more
  }
  for (int k = 0; k < 6; ++k) first += value_field(a.U[k], a.U_Sigma[k], 14);
  put(lun, first);
  if (!cell) return;
  for (int k = 0; k < 6; ++k) second += value_field(u[k], s[k], 14);
  put(lun, second);
}

void put_atom_block(int lun, const Xtal_Atom_List_Type& atoms, const Cell_Type* cell) {
  const int n = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atom.size()));
  if (atoms.N_Atoms <= 0 || n <= 0) {
    put(lun, "!  No atoms ...");
    return;
  }
  put(lun,
      "!      Atom    Type         x/a           y/b           z/c           Biso          Occ"
      "          Spin    Charge    Info");
  for (int i = 0; i < n; ++i) {
    const Xtal_Atom_Type& a = atoms.Atom[static_cast<std::size_t>(i)];
    const std::string label = fixfmt::trimmed(std::string_view(a.Label).substr(0, std::min<std::size_t>(10, a.Label.size())));
    // A label of ten characters would run into the chemical symbol and the numbers would then
    // be read one place off (the symbol taken for the species, a coordinate for Biso): such a
    // label is followed by a blank.
    const std::string symbol = fixfmt::trimmed(std::string_view(a.Chem_Symbol).substr(0, std::min<std::size_t>(2, a.Chem_Symbol.size())));
    std::string line = "Atom   " + word_field(label, 10) + fixfmt::pad(symbol, 2) + std::string(5, ' ');
    for (int k = 0; k < 3; ++k) line += value_field(a.X[k], a.X_Sigma[k], 14);
    line += value_field(a.Biso, a.Biso_Sigma, 14);
    line += value_field(a.Occ, a.Occ_Sigma, 14);
    line += fixfmt::F(a.Moment, 8, 2);
    line += fixfmt::F(a.Charge, 8, 2);
    line += "   # " + fixfmt::pad(a.Info, 40);
    put(lun, line);
    if (fixfmt::trimmed(a.Thermal_Type) == "aniso") put_aniso(lun, a, cell);
  }
}

}  // namespace

void Write_KXF(int Lun, const Cell_Type& Cell, const SpaceGroup_Type& SpG,
               const Xtal_Atom_List_Type& Atoms, std::optional<std::string> Title) {
  // A title holding "cell" or "spgr" would be taken for the cell or space-group line by the
  // reader's lookups, and the structure written could not be read back; such a title goes
  // after those two lines.
  const bool title_first = Title && !holds_structure_keyword(*Title);
  if (title_first) put(Lun, "TITLE " + fixfmt::trimmed(*Title));
  put(Lun, "!  Automatically generated KXF file (Write_KXF)");
  put(Lun, "!  ");
  std::string cell = "Cell ";
  for (int k = 0; k < 3; ++k) cell += value_field(Cell.cell_len[k], Cell.cell_len_std[k], 12);
  for (int k = 0; k < 3; ++k) cell += value_field(Cell.cell_ang[k], Cell.cell_ang_std[k], 12);
  put(Lun, cell);
  put(Lun, "Spgr  " + fixfmt::pad(spgr_symbol(SpG), 20));
  if (Title && !title_first) put(Lun, "TITLE " + fixfmt::trimmed(*Title));
  put_atom_block(Lun, Atoms, &Cell);
}

void Write_KXF_Atoms(const Xtal_Atom_List_Type& Atoms, std::optional<int> Lun,
                     const Cell_Type* Cell) {
  put_atom_block(Lun.value_or(file_units::Stdout_Unit), Atoms, Cell);
}

}  // namespace KSX_Structure_Input
