/*
 * Writes the drawing-program input of one phase to the Sch unit, in one of two layouts.
 * Write_Sch_File opens the unit, picks the layout from Jvi and closes the unit again; schakal and
 * struplo just append lines through put, so they must run between the opening and the closing.
 * Both take the atoms from the Nat entries that follow the offset given by atoms_before, with the
 * positions the atom parameters hold at that moment.
 */
#include "tavrel/results/structure_reports.h"

#include <string>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

void put(const std::string& line) { file_units::write_line(Unit::Sch, line); }

// The six fields are 10 wide with 4 decimals and have no separator: a value below 10000 leaves a
// blank in front, a larger one touches its neighbour.
std::string cell_numbers(job::Refinement_Job& J, int p) {
  std::string s;
  for (int j = 1; j <= 6; ++j) s += fixfmt::F(Phase_Cell_Value(J, p, j, 1), 10, 4);
  return s;
}

double coordinate(job::Refinement_Job& J, int k, int slot) { return J.Control.Atom_Params.Value(k, slot); }

std::string xyz(job::Refinement_Job& J, int k) {
  return fixfmt::write("(3f10.5)", coordinate(J, k, Slot_X), coordinate(J, k, Slot_Y), coordinate(J, k, Slot_Z));
}

void schakal(job::Refinement_Job& J, int p) {
  const std::string name = fixfmt::pad(J.Control.Phase_Name(p), 164), symbol = fixfmt::pad(J.Control.Spg_Symbol(p), 20);
  put("TITL " + name.substr(0, 70));
  put("Remark: " + symbol);
  put("CELL " + cell_numbers(J, p));
  const int offset = code_places::atoms_before(J, p), nat = J.Control.Phase_Flags(p).Nat;
  if (nat <= 0) put("");
  for (int k = offset + 1; k <= offset + nat; ++k) put("ATOM " + fixfmt::pad(J.Control.Atom_Label(k), 6) + " " + xyz(J, k));
  const auto& spg = J.Control.Phase_Space_Groups(p);
  for (int j = 1; j <= J.Control.Phase_Flags(p).Nsym && j <= static_cast<int>(spg.Ops.size()); ++j) {
    const auto& op = spg.Ops[static_cast<std::size_t>(j - 1)];
    std::string line = "SYMM ";
    for (int r = 0; r < 3; ++r) {
      // Each row gives its translation and then its three coefficients: a first row x+1/2 becomes
      // 0.500000 followed by 1, 0 and 0.
      line += fixfmt::F(op.Translation[r], 12, 6);
      for (int c = 0; c < 3; ++c) line += fixfmt::I(op.Rotation[r][c], 4);
    }
    put(line);
  }
  if (J.Control.Phase_Flags(p).Cen == 2) put("DUPL  1-X,1-Y,1-Z");
  namespace sym = KSX_Crystallographic_Symmetry;
  // The library answers through shared state, so the error flag is cleared before the call, and
  // the decoded lattice and the flag are copied before the second clearing. That clearing keeps an
  // unknown letter from looking like an error to later users of the library.
  sym::init_err_symm();
  sym::latsym(symbol);
  const sym::Work_Lattice_Type decoded = sym::work_lattice();
  // A letter the library does not know (or Z without its vectors) gives no lattice line.
  const bool known = !sym::Symm_Error;
  sym::init_err_symm();
  if (known && decoded.Work_Num_Lattice > 1) {
    const std::string A = "X, 1/2+Y, 1/2+Z    ", B = "1/2+X, Y, 1/2+Z    ", C = "1/2+X, 1/2+Y, Z    ";
    switch (decoded.Work_Lattice_Index) {
      case 2: put("DUPL " + A); break;
      case 3: put("DUPL " + B); break;
      case 4: put("DUPL " + C); break;
      case 5: put("DUPL 1/2+X, 1/2+Y, 1/2+Z"); break;
      case 6:
        put("DUPL 1/3+X, 2/3+Y, 2/3+Z");
        // Twice the first translation less whole cells: 2/3, 4/3, 4/3 becomes 2/3, 1/3, 1/3.
        put("DUPL 2/3+X, 1/3+Y, 1/3+Z");
        break;
      case 7:
        put("DUPL " + A);
        put("DUPL " + B);
        put("DUPL " + C);
        break;
      default: break;
    }
  }
  put("BOX    0.05  0.05  0.05");
  put("ADD");
  put("END");
}

void struplo(job::Refinement_Job& J, int p) {
  const std::string name = fixfmt::pad(J.Control.Phase_Name(p), 164), symbol = fixfmt::pad(J.Control.Spg_Symbol(p), 20);
  // The lattice letter: the symbol's first character that is neither a blank nor "-".
  const std::size_t at = symbol.find_first_not_of(" -");
  put("TITL " + name.substr(0, 70) + "   " + (at == std::string::npos ? std::string(" ") : symbol.substr(at, 1)));
  put("CELL " + cell_numbers(J, p));
  put("SPGR " + symbol);
  for (const char* line : {"FORM 4", "VIEW 1 0 0", "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20", "OCTA 90 10 2.1 0.1",
                           "TETR 109 10 1.7 0.36", "SHAD -1 ", "BZRR 3.25 !Put here the correct information",
                           "PARA 1 1 1 1 1 1 1 3.3", "END"})
    put(line);
  const int offset = code_places::atoms_before(J, p), nat = J.Control.Phase_Flags(p).Nat;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (int k = offset + 1; k <= offset + nat; ++k) {
    // Four characters of the label are split into element and number: "FE1" gives "FE" and "1 ",
    // "O12" gives "O" and "12 ", and "MN" without a digit gets " 1". Each case makes element,
    // blank and number five characters long, so the coordinates start in the same column.
    const std::string L = fixfmt::pad(J.Control.Atom_Label(k), 4).substr(0, 4);
    std::string E, N;
    if (digit(L[1])) {
      E = L.substr(0, 1);
      N = L.substr(1, 3);
    } else if (digit(L[2])) {
      E = L.substr(0, 2);
      N = L.substr(2, 2);
    } else {
      E = L.substr(0, 2);
      N = " 1";
    }
    put(E + " " + N + xyz(J, k));
  }
}

}  // namespace

void Write_Sch_File(job::Refinement_Job& J, int p) {
  // Cleared first, so that the test after the opening sees an error of this opening and not one
  // left from earlier work.
  J.Status.Run_Error = false;
  Open_Run_File(J, 15, 1, p);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  if (J.Control.Phase_Flags(p).Jvi == 1) schakal(J, p);
  if (J.Control.Phase_Flags(p).Jvi == 2) struplo(J, p);
  Close_Result_File(J, Unit::Sch);
}

}  // namespace tavrel
