// Molecule records: emptying and sizing, the error state, and the storing step that every
// conversion shares.
#include <algorithm>
#include <string>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"

namespace KSX_Molecular_Crystals {

void Init_Molecule_Record(Molecule_Type& Molecule, std::optional<int> N) {
  // Assigning a fresh record drops all former content, so a missing or non-positive N leaves a
  // record without arrays.
  Molecule = Molecule_Type{};
  if (!N || *N <= 0) return;
  const auto n = static_cast<std::size_t>(*N);
  // The count and the arrays are set together. A new per-atom array has to be sized here and added
  // to for_each_atom_array, or moving atoms would leave it behind.
  Molecule.N_Atoms = *N;
  Molecule.Atom_Label.assign(n, std::string());
  Molecule.Atom_Species.assign(n, std::string());
  Molecule.Atom_Tag.assign(n, 0);
  Molecule.Atom_Spare_Pair.assign(n, {});
  Molecule.Atom_Coord.assign(n, {});
  Molecule.Atom_Coord_Codes.assign(n, {});
  Molecule.Atom_Coord_Aux.assign(n, {});
  Molecule.Atom_Biso.assign(n, 0.0);
  Molecule.Atom_Biso_Codes.assign(n, 0.0);
  Molecule.Atom_Biso_Aux.assign(n, 0);
  Molecule.Atom_Occ.assign(n, 0.0);
  Molecule.Atom_Occ_Codes.assign(n, 0.0);
  Molecule.Atom_Occ_Aux.assign(n, 0);
  Molecule.Atom_Spare.assign(n, 0);
  Molecule.Atom_Spare_List1.assign(n, {});
  Molecule.Atom_Spare_List2.assign(n, {});
  Molecule.Atom_Connectivity.assign(n, {});
}

void Reset_Molecule_Error() {
  Molecule_Error = false;
  Molecule_Error_Text.clear();
}

namespace detail {

void set_error(std::string_view text) {
  // The flag stays up until Reset_Molecule_Error, and a later error replaces the text of an
  // earlier one.
  Molecule_Error = true;
  Molecule_Error_Text = std::string(text.substr(0, 150));
}

void empty_with_nul(Molecule_Type& m) {
  m = Molecule_Type{};
  m.Molecule_Name.assign(80, '\0');
  m.Rotation_Type.assign(1, '\0');
  m.Coordinates_Type.assign(1, '\0');
  m.Thermal_Type.assign(3, '\0');
}

bool arrays_hold_atoms(const Molecule_Type& m) {
  bool ok = true;
  // A negative count is taken as 0; cast directly, it would become a huge unsigned number.
  const auto need = static_cast<std::size_t>(std::max(m.N_Atoms, 0));
  for_each_atom_array(m, [&](const auto& v) { ok = ok && v.size() >= need; });
  return ok;
}

void deliver(const Molecule_Type& work, Molecule_Type& Molecule, Molecule_Type* Out) {
  // With Out given, Molecule stays untouched. Out is emptied before the copy, so work must not be
  // the same object.
  if (Out) {
    Init_Molecule_Record(*Out, work.N_Atoms);
    *Out = work;
  } else {
    Molecule = work;
  }
}

}  // namespace detail

}  // namespace KSX_Molecular_Crystals
