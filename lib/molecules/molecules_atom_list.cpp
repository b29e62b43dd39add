// Molecules and molecular crystals as ordinary atom lists.
#include <string>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"
#include "reflections/ksx_scattering_tables.h"

namespace KSX_Molecular_Crystals {

namespace {

using namespace detail;

// Runs the conversion from the molecule's letter to target on work; false when it needs a cell
// that is not there or when the error state is set after it.
bool convert(Molecule_Type& work, char target, const Cell_Type* cell) {
  // Only a one-letter type is recognised. An empty or longer one becomes a blank, which matches no
  // branch, so the coordinates stay as they are.
  const char source = work.Coordinates_Type.size() == 1 ? work.Coordinates_Type[0] : ' ';
  // Every branch that dereferences cell asks this first, since cell may be null.
  auto need_cell = [&]() {
    if (cell) return true;
    set_error("You need the Cell_Type on this routine");
    return false;
  };
  bool ran = true;
  switch (target) {
    case 'C':
      if (source == 'F') {
        if (!need_cell()) return false;
        Fractional_to_Cartesian(work, *cell);
      } else if (source == 'S') {
        Spherical_to_Cartesian(work);
      } else if (source == 'Z') {
        Zmatrix_to_Cartesian(work);
      } else {
        // Reached when the molecule is already Cartesian or its letter is unknown; neither counts
        // as a failure.
        ran = false;
      }
      break;
    case 'F':
      if (source == 'C' || source == 'S' || source == 'Z') {
        if (!need_cell()) return false;
        if (source == 'C') Cartesian_to_Fractional(work, *cell);
        if (source == 'S') Spherical_to_Fractional(work, *cell);
        if (source == 'Z') Zmatrix_to_Fractional(work, *cell);
      } else {
        ran = false;
      }
      break;
    case 'S':
      if (source == 'C') {
        Cartesian_to_Spherical(work);
      } else if (source == 'F') {
        if (!need_cell()) return false;
        Fractional_to_Spherical(work, *cell);
      } else if (source == 'Z') {
        Zmatrix_to_Spherical(work);
      } else {
        ran = false;
      }
      break;
    case 'Z':
      if (source == 'C') {
        // The cell goes on as a pointer that may be null, so this branch does not demand one.
        Cartesian_to_Zmatrix(work, nullptr, cell);
      } else if (source == 'F') {
        if (!need_cell()) return false;
        Fractional_to_Zmatrix(work, *cell);
      } else if (source == 'S') {
        Spherical_to_Zmatrix(work, nullptr, cell);
      } else {
        ran = false;
      }
      break;
    default:
      ran = false;
  }
  // The error state counts only if a conversion ran. An error set earlier does not reject a
  // molecule that needed no conversion.
  return !(ran && Molecule_Error);
}

}  // namespace

void Molecule_To_Atom_List(const Molecule_Type& Molecule, Xtal_Atom_List_Type& Atoms,
                           std::optional<std::string> Coord_Type, const Cell_Type* Cell) {
  // The list is emptied before anything can fail, so a molecule without atoms or a refused
  // conversion leaves N_Atoms at 0.
  KSX_Atoms::Free_Atom_List(Atoms);
  Atoms.N_Atoms = 0;
  if (Molecule.N_Atoms <= 0) return;
  char target = 'F';
  // The first nonblank character decides and its case matters: " C" asks for Cartesian, while
  // "frac" gives 'f', which matches no case and lists the coordinates unconverted. Without
  // Coord_Type the target is fractional, which needs a cell unless the molecule is already
  // fractional.
  if (Coord_Type) {
    const auto p = Coord_Type->find_first_not_of(' ');
    target = p == std::string::npos ? ' ' : (*Coord_Type)[p];
  }
  // The conversions change their argument in place, so they get a copy and the const input keeps
  // its coordinates.
  Molecule_Type work = Molecule;
  if (!convert(work, target, Cell)) return;
  bool err = false;
  KSX_Atoms::Init_Atom_List(work.N_Atoms, Atoms, &err);
  if (err) return;
  for (int k = 0; k < work.N_Atoms; ++k) {
    const auto i = static_cast<std::size_t>(k);
    Xtal_Atom_Type& a = Atoms.Atom[i];
    a.Label = work.Atom_Label[i];
    a.Species = work.Atom_Species[i];
    KSX_Scattering_Tables::Lookup_Chem_Symbol(work.Atom_Species[i], a.Chem_Symbol);
    a.Active = true;
    a.Z = work.Atom_Tag[i];
    a.Mult = 1;
    a.X = work.Atom_Coord[i];
    a.X_Code = work.Atom_Coord_Codes[i];
    a.X_Index = work.Atom_Coord_Aux[i];
    a.Occ = work.Atom_Occ[i];
    a.Occ_Code = work.Atom_Occ_Codes[i];
    a.Occ_Index = work.Atom_Occ_Aux[i];
    a.Biso = work.Atom_Biso[i];
    a.Biso_Code = work.Atom_Biso_Codes[i];
    a.Biso_Index = work.Atom_Biso_Aux[i];
    a.U_Kind = "none";
    a.Thermal_Type = "isotr";
  }
}

// Free atoms come first, then the molecules in their stored order: 2 free atoms and placed
// molecules of 5 and 3 atoms give 10 records.
void Molcrys_To_Atom_List(const Molecular_Crystal_Type& Crystal, Xtal_Atom_List_Type& Atoms) {
  KSX_Atoms::Free_Atom_List(Atoms);
  Atoms.N_Atoms = 0;
  // A negative count of free atoms is taken as none.
  const int n_free =
      std::max(0, std::min(Crystal.N_Free, static_cast<int>(Crystal.Free_Atoms.size())));
  std::vector<Xtal_Atom_Type> listed(Crystal.Free_Atoms.begin(), Crystal.Free_Atoms.begin() + n_free);
  const int n_mol = std::min(Crystal.N_Mol, static_cast<int>(Crystal.Molecules.size()));
  for (int k = 0; k < n_mol; ++k) {
    const Molecule_Type& m = Crystal.Molecules[static_cast<std::size_t>(k)];
    // A molecule not placed in the crystal is skipped without an error.
    if (m.N_Atoms <= 0 || !m.In_Crystal) continue;
    Xtal_Atom_List_Type work;
    Molecule_To_Atom_List(m, work, std::string("F"), &Crystal.Cell);
    // An error ends the loop but not the list: the free atoms and the molecules before this one
    // are still delivered, so a caller has to look at Molecule_Error to notice a short list.
    if (Molecule_Error) break;
    listed.insert(listed.end(), work.Atom.begin(), work.Atom.end());
  }
  // The list holds the atoms listed, no reserved records behind them.
  Atoms.N_Atoms = static_cast<int>(listed.size());
  // The count is taken before this move, because listed cannot be relied on for its size
  // afterwards.
  Atoms.Atom = std::move(listed);
}

}  // namespace KSX_Molecular_Crystals
