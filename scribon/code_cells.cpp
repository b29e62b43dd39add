// Refinement-code cells: code arithmetic, the status of a code against every code stored in the
// control data, and the value/check-box pairs of the parameter grids.
#include "scribon/code_cells.h"
#include "scribon/scribon_state.h"

#include <cmath>

#include "tavrel/control_data/control_data.h"

namespace scribon {

namespace {

// NINT rounds half away from zero, as std::lround does.
int parameter_of(double c) { return static_cast<int>(std::lround(std::fabs(c))) / 10; }

// How many stored codes name parameter n (a stored code x names trunc(|x| / 10); 0 names none).
// The scan covers the atoms, the propagation vectors, the phase-in-pattern and the pattern codes
// of the phases and patterns in use.
int stored_uses(int n) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  int count = 0;
  auto add = [&](double x) {
    const int p = static_cast<int>(std::fabs(x) / 10.0);
    if (p != 0 && p == n) ++count;
  };
  // Only the atoms, vectors and patterns that the arrays hold are counted: a larger count in the
  // control data would read past the arrays' ends.
  int atoms = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) atoms += J.Control.Phase_Flags(ph).Nat;
  atoms = std::min(atoms, NATS);
  for (int a = 1; a <= atoms; ++a)
    for (int s = 1; s <= NAT_P; ++s) add(J.Control.Atom_Params.Code(a, s));
  for (int ph = 1; ph <= J.Control.Nph; ++ph)
    for (int v = 1; v <= std::min(J.Control.Phase_Flags(ph).Nvk, Max_Prop_Vectors); ++v)
      for (int c = 1; c <= 3; ++c) add(J.Control.Prop_Vectors.Code(c, v, ph));
  const int patterns = std::min(J.Control.Pattern_Count, NPATT);
  for (int pat = 1; pat <= patterns; ++pat)
    for (int ph = 1; ph <= J.Control.Nph; ++ph)
      for (int s = 1; s <= MPAR; ++s) add(J.Control.Phase_Pattern_Params.Code(ph, s, pat));
  // The 223 pattern codes that carry names (the records hold more values than that).
  for (int pat = 1; pat <= patterns; ++pat)
    for (int s = 1; s <= 223; ++s) add(J.Control.Pattern_Params.Code(s, pat));
  return count;
}

int colour_of(const std::string& status) {
  if (status == "refco") return Colour_Refco;
  if (status == "refin") return Colour_Refin;
  return Colour_Fixed;
}

}  // namespace

double Compose_Code(int n, double m) { return (m < 0 ? -1.0 : 1.0) * (10.0 * n + std::fabs(m)); }

void Split_Code(double c, int& n, double& m) {
  n = parameter_of(c);
  m = std::fmod(c, 10.0);
}

std::string Code_Status(double c) {
  if (std::fabs(c) <= 0.001) return "fixed";
  const int n = parameter_of(c);
  if (n == 0) return "refin";
  return stored_uses(n) >= 2 ? "refco" : "refin";
}

int Count_Shared_Uses(double c) {
  const int n = parameter_of(c);
  if (n == 0) return -1;
  return stored_uses(n) - 1;
}

void Put_Code_Cell(int grid, int column, int row, double value, const std::string& status,
                   const std::string& format) {
  pull_kit::WGridColourCell(grid, column, row, colour_of(status), -1);
  pull_kit::WGridPutCellReal(grid, column, row, value, format);
  pull_kit::WGridPutCellCheckBox(grid, column + 1, row, status == "fixed" ? 0 : 1);
}

void Get_Code_Cell(int grid, int column, int row, double& code) {
  int box = 0;
  pull_kit::WGridGetCellCheckBox(grid, column, row, box);
  if (box == 0)
    code = 0.0;
  else if (std::fabs(code) < 0.001)
    code = 1.0;
}

void Update_Code_Cell(Scribon_State& S, int width, const std::string& format, const pull_kit::Win_Message& message) {
  const int grid = message.value;
  const int column = message.column_left, row = message.row_left;
  if (column != message.column_entered || row != message.row_entered) return;
  // A width of 0 would divide by zero.
  if (width == 0 || column % width != 0) return;
  Get_Code_Cell(grid, column, row, S.Cells.Cell_Code);
  pull_kit::InfoError(1);
  double value = S.Cells.Cell_Value;
  pull_kit::WGridGetCellReal(grid, column - 1, row, value);
  if (pull_kit::InfoError(1) != 0) return;
  S.Cells.Cell_Value = value;
  S.Cells.Cell_Status = Code_Status(S.Cells.Cell_Code);
  Put_Code_Cell(grid, column - 1, row, S.Cells.Cell_Value, S.Cells.Cell_Status, format);
}

}  // namespace scribon
