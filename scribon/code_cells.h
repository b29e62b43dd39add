// Refinement-code cells of the editor's parameter grids: a value cell coloured by the state of
// its code (fixed, refined, refined under a shared parameter number) and a check box beside it.
// The cells never give out parameter numbers: a newly refined value gets the code 1 and a fixed
// one 0; numbers come from the code decoder when the control data are decoded.
#pragma once

#include <string>
#include <vector>

#include "platform/pull_kit/pull_kit.h"

namespace scribon {

struct Scribon_State;

// Text colours of a value cell (red + 256 green + 65536 blue); the background stays the kit's.
inline constexpr int Colour_Refco = 255, Colour_Refin = 16711680, Colour_Fixed = 0;

// c = sign(m) (10 n + |m|).
double Compose_Code(int n, double m);
// n = NINT(|c|) div 10; m = MOD(c, 10), with the sign of c.
void Split_Code(double c, int& n, double& m);
// "fixed", "refin" or "refco" (refined, its parameter number named by two or more stored codes).
std::string Code_Status(double c);
// -1 when c names no parameter; otherwise how many stored codes name its parameter, minus 1.
int Count_Shared_Uses(double c);

// Puts value into (column, row) of grid coloured by status, with format ("(f12.3)" ...), and the
// check box into column + 1: checked unless the status is "fixed".
void Put_Code_Cell(int grid, int column, int row, double value, const std::string& status,
                   const std::string& format);
// Reads the check box at (column, row) into code: unchecked 0; checked 1 when the code was 0;
// otherwise the code is kept.
void Get_Code_Cell(int grid, int column, int row, double& code);
// The reaction to a field-changed message of a grid (field left = field entered = the grid):
// a click on a check box (its column a multiple of width) re-colours its value cell and sets
// Cell_Code, Cell_Value and Cell_Status; a value that is not a number leaves the row as it was.
void Update_Code_Cell(Scribon_State& S, int width, const std::string& format, const pull_kit::Win_Message& message);

// Lists of the names of the refined parameters of one kind, for the constraints and restraints
// dialogs: "gl" pattern codes, "xl" atom codes, "pa" phase-in-pattern codes, "nv" propagation-
// vector codes. A code counts when NINT(|code|) div 10 is not 0.
struct Refined_Name_List {
  int Count = 0;
  bool Allocated = false;
  std::vector<std::string> Names;  // 20 characters each, in the order of the codes
};
// The list of a kind (the first two characters count, without regard to case); nullptr for
// any other kind.
Refined_Name_List* Refined_List_Of(Scribon_State& S, const std::string& kind);
// Counts the kind's refined codes into its Count; with a count above 0, replaces its list by
// their names in code order (a count of 0 leaves the old list). Other kinds: nothing.
void Build_Refined_Name_List(Scribon_State& S, const std::string& kind);
// Releases the four lists.
void Free_Refined_Name_Lists(Scribon_State& S);

}  // namespace scribon
