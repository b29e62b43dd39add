// Chemical formulas and formula weights of atom lists, molecular crystals and molecules.
#include <string>
#include <vector>

#include "molecules/ksx_molecular_crystals.h"
#include "reflections/ksx_scattering_tables.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Molecular_Crystals {

namespace {

namespace st = KSX_Scattering_Tables;
namespace su = KSX_String_Utilities;

// Formula of the two-character element symbols, counted per record of the element table. A
// source that holds atoms (has_atoms) sets the element table up and releases it, even when it
// yields no symbol (molecules of no atoms).
void formula_of(bool has_atoms, const std::vector<std::string>& symbols, std::string& formula,
                double* weight, std::size_t length) {
  // The output text is emptied first, so a source without atoms returns an empty formula and a
  // weight of 0 without setting up the element table.
  formula.clear();
  if (!has_atoms) {
    if (weight) *weight = 0.0;
    return;
  }
  st::Init_Chem_Table();
  const auto& table = *st::Chem_Table;
  // One counter per table record, so equal symbols add up wherever they stand in the list, and the
  // formula comes out in table order, not in atom order.
  std::vector<int> count(table.size(), 0);
  for (const auto& s : symbols) {
    // Case and padding are levelled before the comparison, so "c" and "C " both count as "C". A
    // symbol that matches no record is passed over and adds nothing to formula or weight.
    const std::string key = fixfmt::trimmed(su::u_case(fixfmt::pad(s, 2)));
    for (std::size_t r = 0; r < table.size(); ++r)
      if (table[r].symbol == key) {
        ++count[r];
        break;
      }
  }
  double total = 0.0;
  for (std::size_t r = 0; r < table.size(); ++r) {
    if (count[r] == 0) continue;
    std::string sym = table[r].symbol;
    if (sym.size() > 1) sym = sym.substr(0, 1) + su::l_case(sym.substr(1));
    // The count is written right-justified and its leading blanks removed: two atoms of CL give
    // "Cl2". A single atom still gets its 1, as in "C1".
    std::string number = fixfmt::I(count[r], 5);
    number = number.substr(number.find_first_not_of(' '));
    formula = fixfmt::trimmed(formula) + sym + number;
    // Cutting the text does not stop the sum: the weight goes on covering the elements that no
    // longer fit into length characters.
    if (formula.size() > length) formula.resize(length);
    total += count[r] * table[r].atomic_weight;
  }
  // table refers to the data released here, so both the text and the total must be finished before
  // this call.
  st::Free_Chem_Table();
  if (weight) *weight = total;
}

}  // namespace

void Get_Atom_List_Formula(const Xtal_Atom_List_Type& Atoms, std::string& Formula,
                           double* Form_Weight, std::size_t Formula_Length) {
  std::vector<std::string> symbols;
  for (int k = 0; k < Atoms.N_Atoms && k < static_cast<int>(Atoms.Atom.size()); ++k)
    symbols.push_back(Atoms.Atom[static_cast<std::size_t>(k)].Chem_Symbol);
  formula_of(Atoms.N_Atoms > 0, symbols, Formula, Form_Weight, Formula_Length);
}

void Get_Molcrys_Formula(const Molecular_Crystal_Type& Crystal, std::string& Formula,
                         double* Form_Weight, std::size_t Formula_Length) {
  std::vector<std::string> symbols;
  // Both the announced number and the size of the array bound the loop. Free atoms give their
  // chemical symbol, the atoms of molecules their species text.
  for (int k = 0; k < Crystal.N_Free && k < static_cast<int>(Crystal.Free_Atoms.size()); ++k)
    symbols.push_back(Crystal.Free_Atoms[static_cast<std::size_t>(k)].Chem_Symbol);
  for (int k = 0; k < Crystal.N_Mol && k < static_cast<int>(Crystal.Molecules.size()); ++k) {
    const Molecule_Type& m = Crystal.Molecules[static_cast<std::size_t>(k)];
    for (int i = 0; i < m.N_Atoms; ++i)
      symbols.push_back(fixfmt::pad(m.Atom_Species[static_cast<std::size_t>(i)], 2));
  }
  formula_of(Crystal.N_Free > 0 || Crystal.N_Mol > 0, symbols, Formula, Form_Weight,
             Formula_Length);
}

void Get_Molecule_Formula(const Molecule_Type& Molecule, std::string& Formula,
                          double* Form_Weight, std::size_t Formula_Length) {
  std::vector<std::string> symbols;
  for (int i = 0; i < Molecule.N_Atoms; ++i) {
    std::string sym;
    // The species goes through the symbol lookup of the scattering tables first, while
    // Get_Molcrys_Formula passes the species text on as it stands.
    st::Lookup_Chem_Symbol(Molecule.Atom_Species[static_cast<std::size_t>(i)], sym);
    symbols.push_back(sym);
  }
  formula_of(Molecule.N_Atoms > 0, symbols, Formula, Form_Weight, Formula_Length);
}

}  // namespace KSX_Molecular_Crystals
