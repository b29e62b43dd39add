// Bond-valence parameters: the internal table of d0 and B0 per cation and anion, the species
// tables of a configuration built from it, and pair parameters given as text lines.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "refine_support/ksx_bond_valence.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace KSX_Bond_Valence {
namespace {


// A species word of a parameter line as it is compared: upper case, first four characters.
std::string species_key(const std::string& word) {
  return fixfmt::trimmed(KSX_String_Utilities::u_case(fixfmt::pad(word, 4)));
}

// Index (1-based) of the species equal to key, 0 when none is.
int species_index(const Bvs_Atom_List_Type& A, const std::string& key) {
  const int n = std::min(A.N_Spec, static_cast<int>(A.Species.size()));
  for (int i = 0; i < n; ++i)
    if (fixfmt::trimmed(A.Species[i]) == key) return i + 1;
  return 0;
}

// A free-form real: the whole word must read as a finite number ("nan" and "inf" do not).
bool read_real(const std::string& word, double& v) {
  const std::optional<double> x = number_words::whole_real(word);
  if (!x || !std::isfinite(*x)) return false;
  v = *x;
  return true;
}

const std::string Tables_Not_Set =
    " The species tables are not set for this configuration (call Set_Bvs_Table)";

using detail::set_error;

// The three species tables exist with n rows and columns.
bool tables_sized(int n) {
  return n > 0 && Table_d0.extent(1) == n && Table_d0.extent(2) == n && Table_b.extent(1) == n &&
         Table_b.extent(2) == n && Table_ref.extent(1) == n && Table_ref.extent(2) == n;
}

// The species tables exist with N_Spec rows and columns, and A holds its species and radii.
bool tables_fit(const Bvs_Atom_List_Type& A) {
  const int n = A.N_Spec;
  return tables_sized(n) && static_cast<int>(A.Species.size()) >= n &&
         static_cast<int>(A.Radius.size()) >= n;
}

void build_tables(Bvs_Atom_List_Type& A, const int* N, const std::vector<std::string>* Lines) {
  if (A.N_Spec == 0) {
    set_error(" The number of different species was zero on Table_d0");
    return;
  }
  Table_d0 = ksx::Matrix<double>(A.N_Spec, A.N_Spec);
  Table_b = ksx::Matrix<double>(A.N_Spec, A.N_Spec);
  Table_ref = ksx::Matrix<int>(A.N_Spec, A.N_Spec);
  Table_b.fill(0.37);

  Bvs_Param_Table_Init();
  const std::vector<Bvs_Par_Type>& table = *Bvs_Param_Table;

  for (int i = 1; i <= A.N_Cations; ++i) {
    const std::string cat = fixfmt::trimmed(A.Species[i - 1]);
    auto row = std::find_if(table.begin(), table.end(),
                            [&](const Bvs_Par_Type& r) { return r.cation == cat; });
    if (row != table.end()) {
      for (int j = A.N_Cations + 1; j <= A.N_Spec; ++j) {
        const std::string an = fixfmt::trimmed(A.Species[j - 1]);
        int col = -1;
        for (std::size_t k = 0; k < Bvs_Anion_Table.size(); ++k)
          if (Bvs_Anion_Table[k].Symb == an) {
            col = static_cast<int>(k);
            break;
          }
        if (col < 0) {
          set_error(" Anion not found on the internal list: " + fixfmt::pad(an, 4));
          return;
        }
        Table_d0(i, j) = Table_d0(j, i) = row->d0[col];
        Table_b(i, j) = Table_b(j, i) = row->B0[col];
        Table_ref(i, j) = Table_ref(j, i) = row->ref[col];
      }
    } else if (N && Lines) {
      Set_Bvs_Pair_Params(A, *N, *Lines);
      if (Bvs_Error) return;
    } else {
      set_error(" Cation not found on the internal list: " + fixfmt::pad(cat, 4));
      return;
    }
  }
  Free_Bvs_Param_Table();
}

}  // namespace

void detail::set_error(const std::string& text) {
  Bvs_Error = true;
  Bvs_Error_Text = text.substr(0, 150);
}

bool detail::check_coordination_table(const Coord_Table_Type& Table, int n) {
  if (n <= 0 || (Table.Coord_N_Atoms >= n && static_cast<int>(Table.Coord_Count.size()) >= n))
    return true;
  set_error(" The coordination table does not hold the atoms of the configuration");
  return false;
}

bool detail::check_species_tables(const Bvs_Atom_List_Type& A) {
  if (tables_fit(A)) return true;
  set_error(Tables_Not_Set);
  return false;
}

bool detail::species_in_tables(int e) {
  return e >= 1 && e <= Table_d0.extent(1) && e <= Table_d0.extent(2) && e <= Table_b.extent(1) &&
         e <= Table_b.extent(2);
}

bool detail::check_atom_array(const Bvs_Atom_List_Type& A) {
  if (A.Num_Atoms <= static_cast<int>(A.Atom.size())) return true;
  set_error(" The configuration holds fewer atom records than Num_Atoms");
  return false;
}

const std::vector<Bvs_Par_Type>& bvs_param_table_rows() {
  static const std::vector<Bvs_Par_Type> rows = [] {
    std::vector<Bvs_Par_Type> table(detail::Bvs_Param_Data.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      const detail::Bvs_Param_Row& r = detail::Bvs_Param_Data[i];
      table[i].cation = std::string(r.cation);
      table[i].d0 = r.d0;
      table[i].B0 = r.B0;
      table[i].ref = r.ref;
    }
    return table;
  }();
  return rows;
}

void Bvs_Param_Table_Init() { Bvs_Param_Table.emplace(); }

void Free_Bvs_Param_Table() { Bvs_Param_Table.reset(); }

void Set_Bvs_Table(Bvs_Atom_List_Type& A) {
  build_tables(A, nullptr, nullptr);
}

void Set_Bvs_Table(Bvs_Atom_List_Type& A, int N, const std::vector<std::string>& Lines) {
  build_tables(A, &N, &Lines);
}

void Set_Bvs_Pair_Params(Bvs_Atom_List_Type& A, int N, const std::vector<std::string>& Lines) {
  const int n = std::min(N, static_cast<int>(Lines.size()));
  for (int l = 0; l < n; ++l) {
    std::vector<std::string> words(5);
    int count = 0;
    KSX_String_Utilities::getword(Lines[l], words, count);
    count = std::min(count, 5);
    if (count <= 0) continue;
    for (std::string& w : words) w = fixfmt::trimmed(fixfmt::pad(w, 10));
    if (count < 3) {
      set_error("Cation-Anion d0 and B0 parameters must be provided");
      return;
    }
    const int ic = A.N_Spec == 0 ? 0 : species_index(A, species_key(words[0]));
    const int ia = A.N_Spec == 0 ? 0 : species_index(A, species_key(words[1]));
    if (ic == 0 || ia == 0) {
      set_error("The given Cation or Anion cannot be found in the atom list");
      return;
    }
    const int p = std::min(ic, ia);
    const int q = std::max(ic, ia);
    if (p > A.N_Cations) {
      set_error("A given cation is not found in the atom list");
      return;
    }
    // A number that does not read leaves the pair as it was and is reported like a missing one.
    double d0 = 0.0;
    double b0 = 0.0;
    const bool has_b0 = count >= 4;
    if (!read_real(words[2], d0) || (has_b0 && !read_real(words[3], b0))) {
      set_error("Cation-Anion d0 and B0 parameters must be provided");
      return;
    }
    // The valences divide by B0: a B0 of zero would give infinite or NaN bond valences and sums.
    if (has_b0 && b0 == 0.0) {
      set_error(" The B0 parameter of a cation-anion pair must not be zero: " + fixfmt::trimmed(Lines[l]));
      return;
    }
    // Writing a pair into tables not built for this configuration would go out of their range.
    if (!tables_sized(A.N_Spec)) {
      set_error(Tables_Not_Set);
      return;
    }
    Table_d0(p, q) = Table_d0(q, p) = d0;
    // Without a B0 word the pair keeps the B0 it has (0.37 or that of the internal table).
    if (has_b0) Table_b(p, q) = Table_b(q, p) = b0;
    Table_ref(p, q) = Table_ref(q, p) = 0;
  }
}

}  // namespace KSX_Bond_Valence
