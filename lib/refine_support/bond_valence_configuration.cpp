// Bond-valence configurations: setting up and releasing them, the module's error state, and
// the analysis of the atoms into ionic species with their radii and bond-valence occupancies.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "reflections/ksx_scattering_tables.h"
#include "refine_support/ksx_bond_valence.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace KSX_Bond_Valence {
namespace {

// Most species one configuration can hold.
constexpr int Max_Species = 50;


// Species symbol of an element (upper case) and a non-zero integer charge: "FE+3", "O-2".
std::string species_symbol(const std::string& element, long q) {
  std::string charge;
  if (q >= -9 && q <= 9) {
    // The classic two-character field, its first character replaced by "+" for cations.
    charge = fixfmt::I(q, 2);
    if (q >= 1) charge[0] = '+';
  } else {
    // Charges of ten and more keep all their digits (such species are in no table).
    charge = (q > 0 ? "+" : "-") + std::to_string(std::labs(q));
  }
  return KSX_String_Utilities::pack_string(element + charge);
}

// Element and charge of a species symbol; false when the symbol has no sign.
bool split_species(const std::string& symb, std::string& element, long& charge) {
  std::size_t pos = symb.find('+');
  if (pos == std::string::npos) pos = symb.find('-');
  if (pos == std::string::npos) return false;
  element = symb.substr(0, pos);
  std::size_t end = pos + 1;
  while (end < symb.size() && symb[end] >= '0' && symb[end] <= '9') ++end;
  if (end == pos + 1) return false;
  const std::optional<int> n = number_words::whole_int(std::string_view(symb).substr(pos + 1, end - pos - 1));
  if (!n) return false;  // a charge too big for an int
  charge = symb[pos] == '-' ? -static_cast<long>(*n) : *n;
  return true;
}

// The atom's chemical symbol as the module compares it: upper case, two characters.
std::string atom_element(const Xtal_Atom_Type& atom) {
  return fixfmt::trimmed(KSX_String_Utilities::u_case(fixfmt::pad(atom.Chem_Symbol, 2)));
}

}  // namespace

void Reset_Bvs_Error() {
  Bvs_Error = false;
  Bvs_Error_Text.clear();
}

void Alloc_Bvs_Atom_List(int n, Bvs_Atom_List_Type& A) {
  A.Num_Atoms = n;
  A.N_Spec = 0;
  A.N_Anions = 0;
  A.N_Cations = 0;
  A.Tol = 20.0;
  A.N_Atoms_UCell = 0.0;
  // An array kept from an earlier set-up is reused; it grows when it is too short for n atoms,
  // so that records 1..n always exist.
  const std::size_t need = static_cast<std::size_t>(std::max(n, 0));
  if (A.Atom.size() < need) A.Atom.resize(need);
  for (std::size_t i = 0; i < need; ++i) KSX_Atoms::Init_Atom_Record(A.Atom[i]);
}

void Free_Bvs_Atom_List(Bvs_Atom_List_Type& A) {
  A.Atom = std::vector<Xtal_Atom_Type>{};
  A.Num_Atoms = 0;
  A.N_Spec = 0;
  A.N_Anions = 0;
  A.N_Cations = 0;
}

void Set_Bvs_Species(Bvs_Atom_List_Type& A, std::optional<int> Mult, std::optional<double> Tol) {
  if (A.Num_Atoms == 0) return;
  if (!detail::check_atom_array(A)) return;
  const int n = std::max(A.Num_Atoms, 0);

  if (Tol) A.Tol = *Tol;

  // Bond-valence occupancies. With the general multiplicity the occupancies are scaled so that
  // the reference atom is fully occupied. The reference is the first atom whose scaled
  // occupancy is non-zero: a first atom of zero occupancy (or multiplicity) gives no scale
  // (dividing by it would make every occupancy infinite or NaN).
  double ref_scale = 0.0;
  if (Mult) {
    for (int i = 0; i < n && ref_scale == 0.0; ++i) {
      const Xtal_Atom_Type& a = A.Atom[i];
      if (a.Mult != 0) ref_scale = a.Occ * (static_cast<double>(*Mult) / a.Mult);
    }
  }
  A.N_Atoms_UCell = 0.0;
  for (int i = 0; i < n; ++i) {
    Xtal_Atom_Type& a = A.Atom[i];
    double f = 1.0;
    if (ref_scale != 0.0) f = a.Mult != 0 ? (static_cast<double>(*Mult) / a.Mult) / ref_scale : 0.0;
    a.Aux_Var[0] = a.Occ * f;
    a.Aux_Var[1] = a.Occ_Sigma * f;
    A.N_Atoms_UCell += a.Mult * a.Aux_Var[0];
  }

  // Species of the atoms, in order of appearance, until the lists hold Max_Species.
  std::vector<std::string> cations;
  std::vector<std::string> anions;
  for (int i = 0; i < n; ++i) {
    const Xtal_Atom_Type& a = A.Atom[i];
    const long q = std::lround(a.Charge);
    if (q == 0) {
      Bvs_Error = true;
      Bvs_Error_Text = " The Atom " + fixfmt::pad(a.Label, 10) + "has not charge";
      return;
    }
    const std::string symb = species_symbol(atom_element(a), q);
    std::vector<std::string>& list = q < 0 ? anions : cations;
    if (std::find(list.begin(), list.end(), symb) == list.end()) list.push_back(symb);
    if (static_cast<int>(cations.size() + anions.size()) >= Max_Species) break;
  }

  A.N_Cations = static_cast<int>(cations.size());
  A.N_Anions = static_cast<int>(anions.size());
  A.N_Spec = A.N_Cations + A.N_Anions;
  KSX_Math_General::sort_strings(cations);
  KSX_Math_General::sort_strings(anions);
  A.Species = cations;
  A.Species.insert(A.Species.end(), anions.begin(), anions.end());

  // Radii: cations from the element table (0.8 when it knows none), anions from the module's
  // own list (0 for an anion it does not know; Set_Bvs_Table reports such an anion).
  A.Radius.assign(A.N_Spec, 0.0);
  for (int i = 0; i < A.N_Spec; ++i) {
    std::string element;
    long charge = 0;
    if (!split_species(A.Species[i], element, charge)) continue;
    if (i < A.N_Cations) {
      double r = 0.0;
      KSX_Scattering_Tables::Lookup_Ionic_Radius(element, static_cast<int>(charge), r);
      A.Radius[i] = r < 0.01 ? 0.8 : r;
    } else {
      for (const Bvs_Anion_Type& an : Bvs_Anion_Table)
        if (an.Symb == A.Species[i]) {
          A.Radius[i] = an.Radius;
          break;
        }
    }
  }

  // Species index of every atom: the first species of the same element and charge.
  for (int i = 0; i < n; ++i) {
    Xtal_Atom_Type& a = A.Atom[i];
    const std::string element = atom_element(a);
    const long q = std::lround(a.Charge);
    for (int j = 0; j < A.N_Spec; ++j) {
      std::string e;
      long c = 0;
      if (split_species(A.Species[j], e, c) && e == element && c == q) {
        a.Aux_Index[0] = j + 1;
        break;
      }
    }
  }
}

}  // namespace KSX_Bond_Valence
