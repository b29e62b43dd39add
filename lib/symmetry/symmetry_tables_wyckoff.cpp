// KSX_Symmetry_Tables: the builder of the Wyckoff-position table.
#include <vector>

#include "symmetry/ksx_symmetry_tables.h"
#include "symmetry/symmetry_tables_wyckoff_rows.h"

namespace KSX_Symmetry_Tables {

// Creates the table on the first call only and then rewrites each row in place from the constant
// rows, so repeated calls leave the same contents.
void set_wyckoff_info() {
  if (!Wyckoff_Info) Wyckoff_Info.emplace(Wyckoff_Table_Size);
  std::vector<Wyckoff_Table_Type>& table = *Wyckoff_Info;
  for (int i = 0; i < Wyckoff_Table_Size; ++i) {
    const wyckoff_rows::Row& source = wyckoff_rows::table[i];
    Wyckoff_Table_Type& row = table[i];
    row.HM_Symbol = source.hm_symbol;
    row.Num_Orbits = source.num_orbits;
    for (int k = 0; k < 26; ++k) {
      // Slots past num_orbits end up empty instead of keeping an older text.
      const char* text = k < source.num_orbits ? source.orbit_texts[k] : nullptr;
      if (text != nullptr) row.Orbit_Texts[k] = text;
      else row.Orbit_Texts[k].clear();
    }
  }
}

}  // namespace KSX_Symmetry_Tables
