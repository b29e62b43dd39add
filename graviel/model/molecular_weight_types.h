// The block of molecular_weight and the types it is made of, without the routines
// (declared in graviel/tools/molecular_weight.h).
#pragma once

#include <array>
#include <string>

namespace graviel {

struct Graviel_Job;

inline constexpr int MW_Max_Types = 10;
struct MW_Atom_Type {
  std::string symbol;  // as typed, 4 characters at most, upper case (second letter lowered)
  double count = 0.0;
  int slot = 0;  // element slot found (1-based)
  double atomic_percent = 0.0, weight_percent = 0.0;
};
struct Molecular_Weight_Block {
  // ---- Module atomic_data ----
  std::array<std::string, 201> element_symbol;  // slot n at [n-1], upper case
  std::array<double, 201> atomic_weight;
  // ---- Molecular weight ----
  int mw_window = 0;  // the tool's window (0 when none)
  std::string mw_formula;
  std::array<MW_Atom_Type, MW_Max_Types> mw_types;
  int mw_n_types = 0;
  double mw_weight = 0.0, mw_atoms = 0.0;
};

}  // namespace graviel
