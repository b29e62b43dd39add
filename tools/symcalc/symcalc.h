// symcalc: answers symmetry questions on one current space group in one dialog (102).
#pragma once

#include <string>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace Symcalc {

// The current group; empty (number 0, no operators) until the user sets one.
inline KSX_Crystallographic_Symmetry::SpaceGroup_Type Current_Group = [] {
  KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
  g.Number = 0;
  return g;
}();

void Go_Space_Group();
void Group_From_Generators();
// The symbol of the symmetry element of an operator text such as "x,y,z" (60 characters at most).
void Get_SymSymbol_Text(const std::string& text, std::string& symbol);
void Show_Operator_Symbol();
void Show_Wyckoff_Positions();
void Show_Systematic_Extinctions();
void Show_Space_Group_Info();
void Show_Atom_Orbit();
// Handles one dialog event; false on a close request.
bool Handle_Event(int type, int value, int value2);
// The main window with dialog 102 as its client area, and field-change events on.
void Open_Symmetry_Calculator_Window();
int Main_Symmetry_Calculator();

}  // namespace Symcalc
