// Atomic data and the molecular-weight tool: the element table (symbols and atomic weights of
// atomic numbers 1 to 103 and of deuterium in slot 201) and the command that asks, type by
// type, the symbols and counts of a molecule's atoms and lists their weights, percentages, the
// formula and the molecular weight in a window of its own. Each answer is a line typed into that
// window; a read that gets no line ends the command with the window left open.
#pragma once

#include <array>
#include <string>

namespace graviel {

struct Graviel_Job;

// Fills the table (slots 104 to 200 stay empty) and upper-cases every symbol.
void definition_data(Graviel_Job& G);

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

// Command 1008.
void molecular_weight(Graviel_Job& G);
// Closes the tool's window when it is open (the program's reset).
void close_molecular_weight_window(Graviel_Job& G);

}  // namespace graviel
