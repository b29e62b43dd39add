// KSX_Symmetry_Tables: the builder of the Wyckoff-position table.
#include "symmetry/ksx_symmetry_tables.h"
#include "symmetry/symmetry_tables_wyckoff_rows.h"

namespace KSX_Symmetry_Tables {

void set_wyckoff_info() {
  if (!Wyckoff_Info) Wyckoff_Info.emplace(Wyckoff_Table_Size);
  std::vector<Wyckoff_Table_Type>& rows = *Wyckoff_Info;
  // The table keeps its storage from call to call; a caller that changed its length gets the
  // 273 rows back as well as their contents.
  if (rows.size() != static_cast<std::size_t>(Wyckoff_Table_Size)) rows.resize(Wyckoff_Table_Size);
  for (int i = 0; i < Wyckoff_Table_Size; ++i) {
    const wyckoff_rows::Row& source = wyckoff_rows::table[i];
    Wyckoff_Table_Type& row = rows[i];
    row.HM_Symbol = source.hm_symbol;
    row.Num_Orbits = source.num_orbits;
    for (int k = 0; k < 26; ++k) {
      const char* text = k < source.num_orbits ? source.orbit_texts[k] : nullptr;
      row.Orbit_Texts[k] = text != nullptr ? text : "";
    }
  }
}

}  // namespace KSX_Symmetry_Tables
