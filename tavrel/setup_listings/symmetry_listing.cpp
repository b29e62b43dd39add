#include "tavrel/setup_listings/symmetry_listing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace symm = KSX_Crystallographic_Symmetry;
using fixfmt::F;
using fixfmt::I;

using Rotation = std::array<std::array<int, 3>, 3>;

// Rotation code of an operator: +-k (k 1..24) a cubic rotation, +-(24 + k) a hexagonal one.
int rotation_code(const Rotation& r) {
  int code = 0;
  symm::searchop(r, 1, 36, code);
  symm::init_err_symm();
  return code;
}

Rotation rotation_of_code(int code) {
  const int k = std::abs(code);
  Rotation r = symm::rotation_table[static_cast<std::size_t>(k - 1)];
  if (code < 0)
    for (auto& row : r)
      for (int& v : row) v = -v;
  return r;
}

// Row of the code in the cubic (1..48) or hexagonal (1..24) table.
int table_row(int code) {
  const int k = std::abs(code);
  if (k <= 24) return code > 0 ? k : k + 24;
  return code > 0 ? k - 24 : k - 24 + 12;
}

std::string rotation_text(int row, bool hexagonal) {
  std::string seitz;
  symm::get_seitz(row, {0.0, 0.0, 0.0}, seitz, hexagonal);
  const std::size_t b = seitz.find('{'), e = seitz.find('|');
  if (b == std::string::npos || e == std::string::npos || e <= b) return std::string();
  return "(" + seitz.substr(b + 1, e - b - 1) + ")";
}

void line(int unit, const std::string& text) { file_units::write_line(unit, fixfmt::trim_right(text)); }

}  // namespace

void Write_Symmetry_Listing(job::Refinement_Job& J, int phase, int unit) {
  Phase_Flags_Type& f = J.Control.Phase_Flags(phase);
  const symm::SpaceGroup_Type& spg = J.Control.Phase_Space_Groups(phase);
  int nsym = 0;
  bool hexagonal = false;  // numbering of the point operations: hexagonal or cubic table
  if (f.Isy != 0) {
    line(unit, "");
    line(unit, " => Symmetry operators read from file");
    line(unit, "");
    line(unit, "  => NUMSPG:" + I(f.Laue, 3) + " NMAGR:" + I(f.MagMat, 3));
    line(unit, "");
    line(unit, " -> The multiplicity of the general position is:" + I(f.Nsym, 4));
    line(unit, " -> The structure is treated as" +
                   fixfmt::A(f.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric", 20));
    hexagonal = f.Laue >= 8 && f.Laue <= 12;
    nsym = f.Nsym;
  } else {
    f.Laue = symm::get_laue_num(spg.Laue);
    // A centre away from the origin (code 0) is treated through the full operator list, as the
    // control-file reader does: Cen is never 0.
    f.Cen = std::max(1, spg.Centred);
    const std::string symbol = fixfmt::trimmed(J.Control.Space_Group_Symbol(phase));
    line(unit, "");
    line(unit, " => Symmetry information on space group: " + fixfmt::A(symbol, 20));
    if (spg.Number == 0) {
      std::string msg = " Space Group Symbol " + symbol + " is illegal: reflections cannot be generated!";
      Write_Message_Stop(J, msg.substr(0, 132), true);
    }
    symm::latsym(symbol);
    symm::init_err_symm();
    line(unit, " -> The multiplicity of the general position is:" + I(spg.Multiplicity, 4));
    line(unit, " -> The space group is " + fixfmt::trimmed(spg.Centre).substr(0, 25));
    line(unit, " -> Lattice type" + fixfmt::A(spg.Bravais, 51));
    line(unit, " -> Reduced set of symmetry operators:");
    line(unit, "");
    hexagonal = spg.Hexagonal;
    nsym = spg.Num_Ops;
  }
  if (f.Isy != 0) line(unit, "");
  line(unit, "  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
  nsym = std::clamp(nsym, 0, static_cast<int>(spg.Ops.size()));
  for (int n = 1; n <= nsym; ++n) {
    const symm::SymOp_Type& op = spg.Ops[static_cast<std::size_t>(n - 1)];
    const int code = rotation_code(op.Rotation);
    std::string symbol, rot;
    int row = 0;
    if (code != 0) {
      row = table_row(code);
      symm::get_symel(rotation_of_code(code), symbol, hexagonal);
      rot = rotation_text(row, hexagonal);
      symm::init_err_symm();
    }
    line(unit, I(n, 4) + ": (" + I(row, 2) + ") " + fixfmt::A(fixfmt::trimmed(symbol), 14) + " --> " +
                   fixfmt::A(rot, 14) + " + {" + F(op.Translation[0], 8, 4) + F(op.Translation[1], 8, 4) +
                   F(op.Translation[2], 8, 4) + "}");
  }
}

}  // namespace tavrel
