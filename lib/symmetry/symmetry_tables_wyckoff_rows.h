// Constant rows of the Wyckoff-position table, shared by the table's builder (set_wyckoff_info)
// and the file that holds the rows. Not part of the module's interface.
#pragma once

#include <array>

#include "symmetry/ksx_symmetry_tables.h"

namespace KSX_Symmetry_Tables::wyckoff_rows {

// One row as constant data: the texts after the first num_orbits are null.
struct Row {
  const char* hm_symbol;
  int num_orbits;
  std::array<const char*, 26> orbit_texts;
};

// Rows 1 to 273 of Wyckoff_Info, row i in table[i-1].
extern const std::array<Row, Wyckoff_Table_Size> table;

}  // namespace KSX_Symmetry_Tables::wyckoff_rows
