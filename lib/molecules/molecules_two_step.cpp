// The conversions that pass through Cartesian coordinates in two steps.
#include <string>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"

namespace KSX_Molecular_Crystals {

namespace {

using namespace detail;

// Runs the two steps on a copy of Molecule after the opening tests; with tested, a step that
// leaves the error state set ends the conversion with its "(I)" or "(II)" message and nothing
// delivered.
template <class First, class Second>
void two_step(Molecule_Type& Molecule, Molecule_Type* Out, char source, const std::string& name,
              const std::string& type_message, const std::string& atoms_message, bool tested,
              First first, Second second) {
  // No test of the arrays here: the first step makes its own before it reads an atom.
  if (!open_frame(Molecule, Out, source, type_message, atoms_message, false, false)) return;
  // Both steps work in place on this copy, so a failing step cannot leave the caller's molecule
  // half converted.
  Molecule_Type work = Molecule;
  first(work);
  // The flag is global and is not reset on entry, so an error left by an earlier call ends a
  // tested conversion here although its first step went well, unless that step cleared the flag.
  if (tested && Molecule_Error) {
    // This text replaces the message set by the step itself. Out needs no clearing, since
    // open_frame emptied it before the steps ran.
    set_error("Error in " + name + ": Intermediate procedure fail (I)!");
    return;
  }
  second(work);
  if (tested && Molecule_Error) {
    set_error("Error in " + name + ": Intermediate procedure fail (II)!");
    return;
  }
  // With tested false a failed step also reaches this point, so the record delivered can still
  // carry the letter of an earlier stage.
  deliver(work, Molecule, Out);
}

}  // namespace

// Callers have to check the error flag and Coordinates_Type: an unplaced molecule comes out as
// Cartesian, with the message of Cartesian_to_Fractional.
void Zmatrix_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell,
                           Molecule_Type* Molecule_Out) {
  two_step(
      Molecule, Molecule_Out, 'Z', "Zmatrix_to_Fractional",
      "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
      "Error in Zmatrix_to_Fractional: No atoms found", false,
      [](Molecule_Type& w) { Zmatrix_to_Cartesian(w); },
      [&](Molecule_Type& w) { Cartesian_to_Fractional(w, Cell); });
}

// The second step needs a molecule placed in the crystal; an unplaced one ends with the "(II)"
// message.
void Spherical_to_Fractional(Molecule_Type& Molecule, const Cell_Type& Cell,
                             Molecule_Type* Molecule_Out) {
  two_step(
      Molecule, Molecule_Out, 'S', "Spherical_to_Fractional",
      "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
      "Error in Spherical_to_Fractional: No atoms are defined", true,
      [](Molecule_Type& w) { Spherical_to_Cartesian(w); },
      [&](Molecule_Type& w) { Cartesian_to_Fractional(w, Cell); });
}

void Zmatrix_to_Spherical(Molecule_Type& Molecule, Molecule_Type* Molecule_Out) {
  two_step(
      Molecule, Molecule_Out, 'Z', "Zmatrix_to_Spherical",
      "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
      "Error in Zmatrix_to_Spherical: No atoms are defined", true,
      [](Molecule_Type& w) { Zmatrix_to_Cartesian(w); },
      [](Molecule_Type& w) { Cartesian_to_Spherical(w); });
}

void Fractional_to_Spherical(Molecule_Type& Molecule, const Cell_Type& Cell,
                             Molecule_Type* Molecule_Out) {
  two_step(
      Molecule, Molecule_Out, 'F', "Fractional_to_Spherical",
      "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Spherical: No atoms are defined", true,
      [&](Molecule_Type& w) { Fractional_to_Cartesian(w, Cell); },
      [](Molecule_Type& w) { Cartesian_to_Spherical(w); });
}

// The cell serves both steps: it turns the fractions into lengths, then lets Cartesian_to_Zmatrix
// move Centre to the first atom, without which a placed molecule with that atom off the origin is
// refused. Fewer than three atoms end with "(II)".
void Fractional_to_Zmatrix(Molecule_Type& Molecule, const Cell_Type& Cell,
                           Molecule_Type* Molecule_Out) {
  two_step(
      Molecule, Molecule_Out, 'F', "Fractional_to_Zmatrix",
      "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
      "Error in Fractional_to_Zmatrix: No atoms are defined", true,
      [&](Molecule_Type& w) { Fractional_to_Cartesian(w, Cell); },
      [&](Molecule_Type& w) { Cartesian_to_Zmatrix(w, nullptr, &Cell); });
}

}  // namespace KSX_Molecular_Crystals
